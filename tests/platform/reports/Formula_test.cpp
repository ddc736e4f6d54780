// The formula language on the texts the documents build, the selection forms
// they use, and the quoting of user text.
#include "platform/reports/EReportError.h"
#include "platform/reports/Formula.h"

#include <gtest/gtest.h>

namespace {

// Fields of one fixture row, looked up without case.
class RowContext : public TFormulaContext {
public:
    // Keys have to be written in lower case as "alias.field", because FieldValue lowers the name
    // it is asked for before the lookup. A key with a capital letter would not be found, and the
    // field would read as an empty value.
    std::map<QString, TFormulaValue> Row;
    int Page = 1;
    TFormulaValue FieldValue(const QString& Alias, const QString& Field) override
    {
        // The lookup inserts a default TFormulaValue for a key that is not there, so an unknown
        // field does not fail. The IsNull({buchung.Fehlt}) case depends on that default counting
        // as null.
        return Row[(Alias + QLatin1Char('.') + Field).toLower()];
    }
    // The texts in these tests refer to no other formula, so an empty value is enough.
    TFormulaValue FormulaValue(const QString&) override { return {}; }
    TFormulaValue SpecialValue(const QString& Name) override
    {
        // The name is compared in lower case, so the engine has to hand it over lowered. Any other
        // special name yields 7, which is how TotalPageCount becomes 7 in "Seite 1 von 7".
        return TFormulaValue::FromNumber(Name == QLatin1String("pagenumber") ? Page : 7);
    }
    // A fixed day keeps CurrentDate comparisons repeatable. The selection test has one row on this
    // very day and one on the day after.
    TDateTime Today() const override { return EncodeDate(2025, 6, 15); }
};

TFormulaValue Num(double V) { return TFormulaValue::FromNumber(V); }
TFormulaValue Str(const QString& V) { return TFormulaValue::FromString(V); }
TFormulaValue Bool(bool V) { return TFormulaValue::FromBool(V); }

// One formula text with the results expected of it. Value is what the whole formula yields.
// Variables need not list each assigned name: the HKP case also sets Gesamt but does not check it.
struct CallerCase {
    const char* Name;
    QString Text;
    std::map<QString, TFormulaValue> Variables;  // lower-case names
    TFormulaValue Value;
};

// The caller formulas as the documents build them: declarations, CR between
// statements, "." as decimal separator, a title or a literal as the last part.
std::vector<CallerCase> CallerCases()
{
    const QString CR = QStringLiteral("\r");
    // The rows also pin rules of the language. An assignment yields its value, so "Seitenweise:=
    // True;" as the last statement makes the formula True, and a trailing semicolon or CR does not
    // change that. Names match without case: KofuFlag is declared, KoFuFlag is assigned, and both
    // are kofuflag. Labor and Festzuschuss are assigned without a declaration. Inside a string a
    // doubled quote stands for one quote, in the single-quoted form as well ('it''s' is it's).
    return {
        {"JumboPerPage", "BooleanVar Seitenweise;" + CR + "Seitenweise:= True;", {{"seitenweise", Bool(true)}}, Bool(true)},
        {"CostInquiryTitle",
         "BooleanVar GesMax;" + CR + "BooleanVar GesStd;" + CR + "BooleanVar KoFuFlag;" + CR + "GesMax:= True;" + CR
             + "GesStd:= False;" + CR + "KoFuFlag:= True;" + CR + "\"Kostenanfrage\"",
         {{"gesmax", Bool(true)}, {"gesstd", Bool(false)}, {"kofuflag", Bool(true)}},
         Str("Kostenanfrage")},
        {"LabOrderKofuSpelledTwoWays",
         "NumberVar ParamGes;" + CR + "NumberVar ParamMat;" + CR + "BooleanVar KofuFlag;" + CR + "ParamGes:= 2;" + CR
             + "ParamMat:= 0;" + CR + "KoFuFlag:= False;" + CR + "\"Laborauftrag\"" + CR,
         {{"paramges", Num(2)}, {"parammat", Num(0)}, {"kofuflag", Bool(false)}},
         Str("Laborauftrag")},
        {"CalculationWithHeading",
         "BooleanVar KoFuFlag;" + CR + "StringVar MKVText;" + CR + "NumberVar SummeOhneMwst;" + CR
             + "SummeOhneMwst:= 123.45;" + CR + "KoFuFlag:= False;" + CR + "MKVText:= \"(Mehrkosten)\";" + CR,
         {{"summeohnemwst", Num(123.45)}, {"mkvtext", Str("(Mehrkosten)")}},
         Str("(Mehrkosten)")},
        {"HkpLastWithoutSemicolon",
         "NumberVar PraxisKasse;" + CR + "NumberVar Gesamt;" + CR + "StringVar BemaPos;" + CR + "StringVar Begruendung;" + CR
             + "PraxisKasse := 1234.500000;" + CR + "Gesamt := 2000.000000;" + CR + "BemaPos := \"19, 20a\";" + CR
             + "Begruendung := \"Zahn 11 \"\"nicht erhaltungswürdig\"\"\"",
         {{"praxiskasse", Num(1234.5)}, {"bemapos", Str("19, 20a")}, {"begruendung", Str("Zahn 11 \"nicht erhaltungswürdig\"")}},
         Str("Zahn 11 \"nicht erhaltungswürdig\"")},
        {"PatientInfoBlankLinesAndDoubleBlanks",
         "NumberVar Leistung;" + CR + "StringVar Text;" + CR + CR + "NumberVar  K_Honorar;" + CR + "BooleanVar Langform;" + CR
             + "WhilePrintingRecords;" + CR + "bNeueSummen := True;" + CR + "Labor    := 10.000000;" + CR
             + "Festzuschuss    := 300.250000;" + CR + "K_Honorar := 0.000000;" + CR + "Langform := False",
         {{"k_honorar", Num(0)}, {"langform", Bool(false)}, {"labor", Num(10)}, {"festzuschuss", Num(300.25)}},
         Bool(false)},
        {"CoverSheetSlogan", "StringVar Slogan;" + CR + "WhilePrintingRecords;" + CR + "Slogan:= \"Lächeln!\"" + CR,
         {{"slogan", Str("Lächeln!")}}, Str("Lächeln!")},
        {"AnnexLanguage",
         "StringVar Sprache;" + CR + "BooleanVar LogoLabor;" + CR + "WhilePrintingRecords;" + CR + "Sprache:= \"EN\";" + CR
             + "LogoLabor:= True;" + CR,
         {{"sprache", Str("EN")}, {"logolabor", Bool(true)}}, Bool(true)},
        {"ComparisonEmptyLanguage", "StringVar Sprache;\rBooleanVar KoFuFlag;\rWhilePrintingRecords;\rSprache:= \"\";\rKoFuFlag:= True;\r",
         {{"sprache", Str("")}, {"kofuflag", Bool(true)}}, Bool(true)},
        {"FlyerLiteralHeading", "\"Implantatversorgung\"", {}, Str("Implantatversorgung")},
        {"FlyerLiteralBoolean", "True", {}, Bool(true)},
        {"PatientDataFlag", "BooleanVar KoFuFlag;\rKoFuFlag:= False;\r", {{"kofuflag", Bool(false)}}, Bool(false)},
        {"RecallTitle", "\"Aktuelle Fälligkeit\"", {}, Str("Aktuelle Fälligkeit")},
        {"LineFeedsAndSingleQuotes", "StringVar A;\r\nA := 'it''s';\n\nA", {{"a", Str("it's")}}, Str("it's")},
    };
}

class CallerFormula : public testing::TestWithParam<CallerCase> {};

TEST_P(CallerFormula, ParsesSetsItsVariablesAndYieldsItsLastExpression)
{
    const CallerCase& C = GetParam();
    // A new context for each case, so no variable is left over from another formula.
    RowContext Context;
    const TFormula F = TFormula::Parse(C.Text, QStringLiteral("Bereich"));
    // Evaluate has to run before the loop below, since the assignments take effect in the context
    // only during evaluation.
    EXPECT_EQ(F.Evaluate(Context), C.Value);
    for (const auto& [Name, Value] : C.Variables)
        EXPECT_EQ(Context.Variables()[Name], Value) << Name.toStdString();
}

// The case name becomes part of the test's name. GoogleTest accepts only letters, digits and
// underscores there and wants each name once, so a new row needs a unique name without blanks or
// hyphens.
INSTANTIATE_TEST_SUITE_P(Documents, CallerFormula, testing::ValuesIn(CallerCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Formula, ReportFormulasComputeShowTheGermanWayAndCallFunctions)
{
    // One context serves all cases. That works because these formulas only read fields and assign
    // no variables.
    RowContext C;
    C.Row["bzeilen.betrag"] = Num(1234.5);
    C.Row["buchung.datum"] = TFormulaValue::FromDate(EncodeDate(2025, 12, 31));
    C.Row["buchung.name"] = Str("  Müller ");
    // Numbers are written with a dot in the formula but shown with a comma and dots between
    // thousands: 1234.5 becomes "1.234,50", and doubled without decimals "2.469". Division keeps
    // its fraction and binds tighter than plus: 3 + 10 / 4 is 5.5. Mid counts from 1, so
    // characters 5 and 6 of "Quorbel" are "be", and with "Quo" in front the result is "Quobe". The
    // date sum is 2025 * 100 + 12 + 31 = 202543.
    struct {
        QString Text;
        TFormulaValue Expected;
    } Cases[] = {
        {"ToText({bzeilen.Betrag}, 2)", Str("1.234,50")},
        {"ToText({bzeilen.Betrag} * 2, 0)", Str("2.469")},
        {"ToText({buchung.Datum}, \"dd.MM.yyyy\")", Str("31.12.2025")},
        {"\"Stand: \" & {buchung.Datum}", Str("Stand: 31.12.2025")},
        {"Round(2.345, 2)", Num(2.35)},
        {"Abs(-3) + 10 / 4", Num(5.5)},
        {"UpperCase(Trim({buchung.Name}))", Str("MÜLLER")},
        {"Length(Trim({buchung.Name}))", Num(6)},
        {"Left(\"Quorbel\", 3) + Mid(\"Quorbel\", 5, 2)", Str("Quobe")},
        {"Year({buchung.Datum}) * 100 + Month({buchung.Datum}) + Day({buchung.Datum})", Num(202543)},
        {"if {bzeilen.Betrag} > 1000 then \"teuer\" else \"günstig\"", Str("teuer")},
        {"IsNull({buchung.Fehlt})", Bool(true)},
        {"\"Seite \" + ToText(PageNumber, 0) + \" von \" + ToText(TotalPageCount, 0)", Str("Seite 1 von 7")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text.toStdString());
        EXPECT_EQ(TFormula::Parse(Case.Text, QStringLiteral("Test")).Evaluate(C), Case.Expected);
    }
}

TEST(Formula, SelectionFormsSelectTheRightRows)
{
    struct Row {
        int Sonder, OhneMwst;
        QString Datum;  // ISO
    };
    // The values sit close to the limits used below. The dates lie just before and just after 1
    // January 1950, on the context's today and one day later, while Sonder runs from 0 to 3 so
    // that each list or range picks known rows.
    const std::vector<Row> Rows = {{0, 0, "1949-12-31"}, {1, 1, "1950-01-02"}, {2, 0, "2025-06-15"}, {3, 2, "2025-06-16"}};
    // Selected holds indexes into Rows. "in 2 to 2" includes both ends and so takes the row with
    // Sonder 2. The date case drops row 0 (1949) and row 3 (the day after today) but keeps row 2,
    // because <= includes today. No row matches booking 4712, since the loop gives each of them
    // 4711.
    struct {
        QString Selection;
        std::vector<int> Selected;
    } Cases[] = {
        {"{buchung.Buchungs-Nr}=4711 and {bzeilen.Sonder} in [0, 1]", {0, 1}},
        {"{buchung.Buchungs-Nr}=4711 and {bzeilen.Sonder} in 2 to 2", {2}},
        {"{buchung.Buchungs-Nr}=4711 and {bzeilen.Sonder} in [3, 4, 5, 6]", {3}},
        {"{buchung.Buchungs-Nr}=4711\rand not ({ARTIKEL1.ohneMWST} > 0)", {0, 2}},
        {"({Recall.NextRecall} > Date (1950, 1, 1)) and ({Recall.NextRecall} <= CurrentDate)", {1, 2}},
        {"", {0, 1, 2, 3}},
        {"{buchung.Buchungs-Nr}=4712", {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Selection.toStdString());
        const TFormula F = TFormula::Parse(Case.Selection, QStringLiteral("Datensatzauswahl"));
        std::vector<int> Selected;
        for (size_t I = 0; I < Rows.size(); ++I) {
            RowContext C;
            // The hyphen belongs to the field name: between braces "Buchungs-Nr" is one name, not
            // a subtraction.
            C.Row["buchung.buchungs-nr"] = Num(4711);
            C.Row["bzeilen.sonder"] = Num(Rows[I].Sonder);
            C.Row["artikel1.ohnemwst"] = Num(Rows[I].OhneMwst);
            TDateTime D = 0;
            IsoToDateTime(Rows[I].Datum, D);
            C.Row["recall.nextrecall"] = TFormulaValue::FromDate(D);
            // An empty selection means all rows. IsEmpty is asked first, so an empty formula is
            // not evaluated for a Boolean it does not have.
            if (F.IsEmpty() || F.Evaluate(C).AsBool())
                Selected.push_back(static_cast<int>(I));
        }
        EXPECT_EQ(Selected, Case.Selected);
    }
}

TEST(Formula, JumboSelectionOfGroupAndSymbolRanges)
{
    const TFormula F = TFormula::Parse(QStringLiteral("({GZSGruppe.Position} in 2 to 2) and ({GZSJumSym.Position} in 1 to 3) and "
                                                      "({GZSJumZeil.Teleskop} = 1) and (({GZSJumZeil.FunAest} = 0) or "
                                                      "({GZSJumZeil.FunAest} = 9) or False)"),
                                       QStringLiteral("Datensatzauswahl"));
    // The first two rows meet the condition at the lower and upper end of the symbol range and
    // through each branch of the or-term. Each further row breaks exactly one part: group 1,
    // symbol 4, Teleskop 0, and FunAest 5, which is neither 0 nor 9. The closing "or False" must
    // not change the outcome.
    struct {
        int Gruppe, Symbol, Teleskop, FunAest;
        bool Selected;
    } Rows[] = {{2, 1, 1, 0, true}, {2, 3, 1, 9, true}, {1, 1, 1, 0, false}, {2, 4, 1, 0, false},
                {2, 2, 0, 0, false}, {2, 2, 1, 5, false}};
    for (const auto& R : Rows) {
        RowContext C;
        C.Row["gzsgruppe.position"] = Num(R.Gruppe);
        C.Row["gzsjumsym.position"] = Num(R.Symbol);
        C.Row["gzsjumzeil.teleskop"] = Num(R.Teleskop);
        C.Row["gzsjumzeil.funaest"] = Num(R.FunAest);
        EXPECT_EQ(F.Evaluate(C).AsBool(), R.Selected) << R.Gruppe << "/" << R.Symbol << "/" << R.FunAest;
    }
    // The three terms are the two ranges and Teleskop = 1, where an equality counts as a range
    // with equal ends.
    EXPECT_EQ(F.RangeTerms().size(), 3u);  // the or-term stays with the per-record check
}

TEST(Formula, StringKeySelectionCarriesItsBoundToTheEngine)
{
    const TFormula F = TFormula::Parse(QStringLiteral("{PATIENT.PatNummer}=\"A-17\" and {bzeilen.Sonder} in 2 to 5 and "
                                                      "not ({ARTIKEL1.ohneMWST} > 0)"),
                                       QStringLiteral("Datensatzauswahl"));
    const auto Terms = F.RangeTerms();
    // The size is asserted, not just expected, because the lines below index the terms and would
    // read past the end of a shorter list.
    ASSERT_EQ(Terms.size(), 2u);  // the negated term is checked per record only
    // Alias and field come back in the spelling of the formula, not lowered as for the context's
    // lookup.
    EXPECT_EQ(Terms[0].Alias, QStringLiteral("PATIENT"));
    EXPECT_EQ(Terms[0].Field, QStringLiteral("PatNummer"));
    // An equality gives the same value for both bounds, here the string "A-17"; "2 to 5" gives 2
    // and 5. Both bounds are dereferenced, so each of these terms has to have them set.
    EXPECT_EQ(*Terms[0].Low, Str("A-17"));
    EXPECT_EQ(*Terms[0].High, Str("A-17"));
    EXPECT_EQ(*Terms[1].Low, Num(2));
    EXPECT_EQ(*Terms[1].High, Num(5));
}

TEST(Formula, ParseErrorsNameTheFormulaLineAndColumn)
{
    struct {
        QString Text;
        QString Expected;
    } Cases[] = {
        {"NumberVar x;\rx := ;", "Formel \"Bereich\", Zeile 2, Spalte 6"},
        {"\"offen", "Formel \"Bereich\", Zeile 1, Spalte 1"},
        {"{buchung.Name} = \"A\" und", "Formel \"Bereich\", Zeile 1, Spalte 22"},
        {"x := (1 + 2", "Formel \"Bereich\", Zeile 1, Spalte 12"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text.toStdString());
        try {
            TFormula::Parse(Case.Text, QStringLiteral("Bereich"));
            ADD_FAILURE() << "parsed";
        } catch (const EReportError& E) {
            // Only the start of the message is compared, so the explanation after the position may
            // be reworded freely.
            EXPECT_TRUE(E.Message().startsWith(Case.Expected)) << E.Message().toStdString();
        }
    }
}

// User text between the double quotes of a formula: a quote in it used to end
// the string and the rest ran as formula code.
TEST(Formula, QuotedUserTextStaysOneStringAndRunsNoCode)
{
    // Text without a double quote comes back unchanged, including semicolons and umlauts.
    EXPECT_EQ(QuoteFormulaString(QStringLiteral("Lächeln; ohne Anführung")), QStringLiteral("Lächeln; ohne Anführung"));
    const QString CR = QStringLiteral("\r");
    RowContext C;
    const QString Slogan = QStringLiteral("Sagen Sie \"Cheese\"");
    // The caller still writes the enclosing quotes itself; QuoteFormulaString supplies only what
    // goes between them. Parsing and evaluating must give back exactly the text that went in.
    const TFormula F = TFormula::Parse("StringVar Slogan;" + CR + "WhilePrintingRecords;" + CR + "Slogan:= \""
                                           + QuoteFormulaString(Slogan) + "\"" + CR,
                                       QStringLiteral("Slogan"));
    EXPECT_EQ(F.Evaluate(C), Str(Slogan));

    RowContext Attack;
    // This text holds a quote, an assignment and another quote. Placed between the quotes as it
    // is, it would end the string, set Langform and open a new string.
    const QString Text = QStringLiteral("\"; Langform := True; \"");
    const TFormula G = TFormula::Parse("BooleanVar Langform;" + CR + "StringVar Werbetext;" + CR + "Werbetext:= \""
                                           + QuoteFormulaString(Text) + "\";",
                                       QStringLiteral("Werbetext"));
    EXPECT_EQ(G.Evaluate(Attack), Str(Text));
    // Langform is declared but not assigned, so it must still have the initial False of a
    // BooleanVar. True would mean that the assignment inside the text had been carried out.
    EXPECT_EQ(Attack.Variables()["langform"], Bool(false));
}

TEST(Formula, TextTemplatesEmbedFieldsFormulasAndExpressions)
{
    RowContext C;
    C.Page = 3;
    C.Row["buchung.name"] = Str("Schäfer");
    // Each pair of braces is evaluated on its own, be it a field, a special value or a whole
    // expression, and the text between them is kept as it stands. Page 3 comes from the context,
    // and 7 is its answer for TotalPageCount.
    const TTextTemplate T = TTextTemplate::Parse(QStringLiteral("{buchung.Name}: Seite {PageNumber} von {TotalPageCount}, "
                                                                "{ToText(1234.5, 2)}"),
                                                 QStringLiteral("Text"));
    EXPECT_EQ(T.Evaluate(C), QStringLiteral("Schäfer: Seite 3 von 7, 1.234,50"));
}

} // namespace

namespace {

// Takes the piece as a QString, so that the literals around a call are joined as strings.
QString Repeated(const QString& Piece, int Times)
{
    return Piece.repeated(Times);
}

// Report files come from outside: a formula nested thousands of levels deep
// used to run the recursive parser (or, for a long chain of operators, the
// evaluation) off the end of the stack and take the program down.
TEST(Formula, NestingBeyondTheBoundIsRefusedNamingTheFormula)
{
    const int Deep = 10000;
    // Each row goes deep by another construct of the language, so that no single one can escape
    // the bound. The last row shows where it lies: MaxFormulaNesting brackets around a 1 are
    // already one step too many.
    struct {
        const char* Row;
        QString Text;
    } Cases[] = {
        {"brackets", Repeated("(", Deep) + "1" + Repeated(")", Deep)},
        {"signs", Repeated("-", 100000) + "1"},
        {"not", Repeated("not ", 100000) + "true"},
        {"lists", "1 in " + Repeated("[", Deep) + "1" + Repeated("]", Deep)},
        {"calls", Repeated("Abs(", Deep) + "1" + Repeated(")", Deep)},
        {"assignments", Repeated("x := ", Deep) + "1"},
        {"if", Repeated("if true then ", Deep) + "1"},
        {"operator chain", "1" + Repeated(" + 1", 100000)},
        {"and chain", "true" + Repeated(" and true", 100000)},
        {"just past the bound", Repeated("(", MaxFormulaNesting) + "1" + Repeated(")", MaxFormulaNesting)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Row);
        try {
            TFormula::Parse(Case.Text, QStringLiteral("Tief"));
            ADD_FAILURE() << "parsed";
        } catch (const EFormulaTooDeep& E) {
            // The column is left open because it depends on the construct and on the value of the
            // bound.
            EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Formel \"Tief\", Zeile 1, Spalte "))) << E.Message().toStdString();
            EXPECT_TRUE(E.Message().contains(QStringLiteral("mehr als"))) << E.Message().toStdString();
        }
    }
}

TEST(Formula, NestingWithinTheBoundParsesAndComputes)
{
    RowContext Row;
    // Half the bound leaves room for constructs that use more than one level each.
    const int Levels = MaxFormulaNesting / 2;
    // The signs row is right only while Levels is even: with 100 levels, 99 minus signs turn 1
    // into -1, but with 101 levels the 100 signs would cancel out. Keep MaxFormulaNesting
    // divisible by 4 or adapt the row. The chain adds 1 to 1 MaxFormulaChain - 2 times, which
    // makes MaxFormulaChain - 1.
    struct {
        const char* Row;
        QString Text;
        TFormulaValue Expected;
    } Cases[] = {
        {"brackets", Repeated("(", Levels) + "1" + Repeated(")", Levels), Num(1)},
        {"signs", Repeated("-", Levels - 1) + "1", Num(-1)},
        {"calls", Repeated("Abs(", Levels) + "-2" + Repeated(")", Levels), Num(2)},
        {"operator chain", "1" + Repeated(" + 1", MaxFormulaChain - 2), Num(MaxFormulaChain - 1)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Row);
        EXPECT_EQ(TFormula::Parse(Case.Text, QStringLiteral("Tief")).Evaluate(Row), Case.Expected);
    }
}

}  // namespace
