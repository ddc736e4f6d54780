/*
 * Runs a report definition: reads its rows, joins, selects and sorts them, and lays them out as
 * pages, with sheet cells and the rows read as further results. TRun holds what the whole run
 * shares, such as sources, parsed formulas, variables and the page position; TLevel holds the
 * records of the report or of one sub-report and answers what formulas ask. The TRun constructor
 * checks the texts and collects the fields to read, then Gather fills the main level, and Paginate
 * walks it. Rows come through a TDataProvider, from tables or from saved data. Printing the total
 * page count makes the layout run twice.
 */
#include "platform/reports/ReportRun.h"

#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/imaging/Graphic.h"
#include "platform/imaging/Zlib.h"
#include "platform/os/FileNames.h"
#include "platform/os/Format.h"
#include "platform/reports/EReportError.h"
#include "platform/reports/Formula.h"
#include "platform/reports/ReportText.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// ---------------------------------------------------------------------------
// Walking the definition

using TLevelVisitor = std::function<void(const TReportDefinition&, int Ordinal)>;

// The order of this walk fixes the order in which ForEachLevel meets sub-reports, and so their
// numbers and source keys. Changing it would make keys in saved data or in a caller's file list
// point to other sub-reports.
void ForEachSection(const TReportDefinition& R, const std::function<void(const TReportSection&, const QString&)>& F)
{
    for (const auto& S : R.ReportHeader) F(S, QStringLiteral("Berichtskopf"));
    for (const auto& S : R.PageHeader) F(S, QStringLiteral("Seitenkopf"));
    for (size_t I = 0; I < R.Groups.size(); ++I) {
        F(R.Groups[I].Header, QStringLiteral("Gruppenkopf %1").arg(I + 1));
        F(R.Groups[I].Footer, QStringLiteral("Gruppenfuß %1").arg(I + 1));
    }
    for (const auto& S : R.Details) F(S, QStringLiteral("Details"));
    for (const auto& S : R.PageFooter) F(S, QStringLiteral("Seitenfuß"));
    for (const auto& S : R.ReportFooter) F(S, QStringLiteral("Berichtsfuß"));
}

// The report first, then its sub-reports depth first; the ordinal numbers
// them in that order (0 is the report itself).
void ForEachLevel(const TReportDefinition& R, const TLevelVisitor& F, int& Next)
{
    // The number is taken before descending, so a parent comes before its sub-reports. With two
    // sub-reports, the first holding one of its own, the first gets 1, the inner one 2 and the
    // second 3.
    F(R, Next++);
    ForEachSection(R, [&](const TReportSection& S, const QString&) {
        for (const auto& O : S.Objects)
            for (const auto& Sub : O.Subreport)
                ForEachLevel(Sub, F, Next);
    });
}

// The alias "Kunde" stays "Kunde" in the report itself and becomes "1/Kunde" in the first
// sub-report, so equal aliases on different levels do not collide.
QString KeyOf(int Ordinal, const QString& Alias)
{
    return Ordinal == 0 ? Alias : QStringLiteral("%1/%2").arg(Ordinal).arg(Alias);
}

// Lists the texts of one level, without those inside its sub-reports. Both the check before a run
// and the collection of fields live on this list: a new kind of formula text missing here would
// not be checked, and its fields might not be read.
void LevelTexts(const TReportDefinition& R, const QString& Prefix, std::vector<TReportText>& Out)
{
    auto Add = [&](const QString& Text, const QString& Name, bool Template = false) {
        // A blank text means that nothing was set, so it is left out instead of being parsed.
        if (!Text.trimmed().isEmpty())
            Out.push_back({Text, Prefix + Name, Template});
    };
    Add(R.Selection, QStringLiteral("Datensatzauswahl"));
    for (const auto& F : R.Formulas)
        Add(F.Text, F.Name);
    for (const auto& S : R.Sources)
        for (const auto& L : S.Links)
            Add(L.Parent, QStringLiteral("Verknüpfung %1.%2").arg(S.Alias, L.Field));
    for (const auto& G : R.Groups)
        Add(G.By, QStringLiteral("Gruppierung"));
    ForEachSection(R, [&](const TReportSection& S, const QString& Name) {
        Add(S.Suppress, Name + QStringLiteral(" (Unterdrücken)"));
        Add(S.NewPageBefore, Name + QStringLiteral(" (Neue Seite davor)"));
        Add(S.NewPageAfter, Name + QStringLiteral(" (Neue Seite danach)"));
        for (size_t I = 0; I < S.Objects.size(); ++I) {
            const TReportObject& O = S.Objects[I];
            const QString On = QStringLiteral("%1, Objekt %2").arg(Name).arg(I + 1);
            Add(O.Suppress, On + QStringLiteral(" (Unterdrücken)"));
            Add(O.Expr, On);
            Add(O.Currency, On + QStringLiteral(" (Währung)"));
            if (O.Kind == TObjectKind::Text || O.Kind == TObjectKind::Memo)
                Add(O.Text, On, true);
            // The parent side of a sub-report link is evaluated on this level, so it is listed
            // here; its Field belongs to the sub-report.
            for (const auto& L : O.Links)
                Add(L.Parent, On + QStringLiteral(" (Verknüpfung %1)").arg(L.Field));
        }
    });
}

} // namespace

// The key of an entry is the one PathOf looks up in the caller's DataFiles.
std::vector<TReportDataFile> ReportDataFiles(const TReportDefinition& Report)
{
    std::vector<TReportDataFile> Files;
    int Next = 0;
    ForEachLevel(Report, [&](const TReportDefinition& R, int Ordinal) {
        for (const auto& S : R.Sources)
            Files.push_back({KeyOf(Ordinal, S.Alias), S.Alias, S.Database, S.Table});
    }, Next);
    return Files;
}

std::vector<TReportText> ReportTexts(const TReportDefinition& Report)
{
    std::vector<TReportText> Out;
    int Next = 0;
    ForEachLevel(Report, [&](const TReportDefinition& R, int Ordinal) {
        LevelTexts(R, Ordinal == 0 ? QString() : QStringLiteral("Unterbericht %1: ").arg(Ordinal), Out);
    }, Next);
    return Out;
}

// The parsed results are dropped; what counts is the exception a bad text raises. It covers the
// sub-reports too, so their errors show before any row is read.
void CheckReportFormulas(const TReportDefinition& Report)
{
    for (const TReportText& T : ReportTexts(Report)) {
        if (T.Template)
            TTextTemplate::Parse(T.Text, T.Name);
        else
            TFormula::Parse(T.Text, T.Name);
    }
}

namespace {

// ---------------------------------------------------------------------------
// Rows

using TRow = std::vector<QVariant>;

// The data of one source for the whole run. A sub-report printed several times gets a new TLevel
// each time, but the same key leads back to this object.
struct TSourceData {
    QString Key;
    const TReportSource* Def = nullptr;
    // Also the column order of Rows and Delivered, so the list has to be complete before the first
    // fetch.
    QStringList Fields;                 // the fields the report uses, as written first
    // Records refer to rows by index, so rows may be appended but not removed or reordered during
    // a run.
    std::vector<TRow> Rows;             // every row fetched in this run
    std::vector<TRow> Delivered;        // once each, for the saved data
    // A row read repeatedly, such as a lookup hit by many records or a sub-report laid out twice,
    // enters Delivered once because its id is already here.
    std::set<qint64> DeliveredIds;

    int FieldIndex(const QString& Name) const
    {
        for (int I = 0; I < Fields.size(); ++I)
            if (Fields[I].compare(Name, Qt::CaseInsensitive) == 0)
                return I;
        return -1;
    }
};

TFormulaValue ToFormulaValue(const QVariant& V)
{
    switch (V.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::QString: return TFormulaValue::FromString(V.toString());
    case QMetaType::Bool: return TFormulaValue::FromBool(V.toBool());
    case QMetaType::QDateTime: return TFormulaValue::FromDate(FromQDateTime(V.toDateTime()));
    case QMetaType::QDate: return TFormulaValue::FromDate(FromQDate(V.toDate()));
    case QMetaType::QByteArray: return TFormulaValue::FromString(QString::fromUtf8(V.toByteArray()));
    default: return TFormulaValue::FromNumber(V.toDouble());
    }
}

// Bounds are inclusive and a missing one is open: 10 to 20 keeps both 10 and 20. Fields are
// compared without their alias, so the caller must pass terms of this source alone.
bool RowMatches(const TSourceData& S, const TRow& Row, const std::vector<TRangeTerm>& Terms)
{
    for (const TRangeTerm& T : Terms) {
        const int I = S.FieldIndex(T.Field);
        // A field that was not collected has no column to compare, so its term is passed over.
        // CollectFields therefore adds the link fields, or a link would match every row.
        if (I < 0)
            continue;
        const TFormulaValue V = ToFormulaValue(Row[I]);
        if ((T.Low && CompareFormulaValues(V, *T.Low) < 0) || (T.High && CompareFormulaValues(V, *T.High) > 0))
            return false;
    }
    return true;
}

// An implementation has to add one id for each row it appends, in the same order, because
// TLevel::Fetch pairs them by position. The columns follow S.Fields.
class TDataProvider {
public:
    virtual ~TDataProvider() = default;
    // Appends the rows of S that meet Terms (all on S's own fields) to Out;
    // Ids identify each row within its table.
    virtual void Fetch(TSourceData& S, const std::vector<TRangeTerm>& Terms, std::vector<TRow>& Out,
                       std::vector<qint64>& Ids) = 0;
};

// Brings a constant from a formula into the field's own type, as an index range needs it.
QVariant EngineValue(const TFormulaValue& V, const TField& F)
{
    QVariant Raw;
    switch (V.Kind) {
    case TFormulaValue::Null: return {};
    case TFormulaValue::String: Raw = V.Str; break;
    case TFormulaValue::Boolean: Raw = V.AsBool(); break;
    case TFormulaValue::Date: Raw = V.Num; break;
    case TFormulaValue::Number:
        // Formula numbers are doubles. A whole one such as 5.0 goes on as the integer 5 unless the
        // field is a float or currency field; 2.5 stays a double.
        Raw = V.Num == std::floor(V.Num) && F.DataType() != ftFloat && F.DataType() != ftCurrency
                  ? QVariant(static_cast<qint64>(V.Num)) : QVariant(V.Num);
        break;
    }
    return F.Convert(Raw);
}

// Reads from database tables and keeps them open for the run, since links and sub-reports fetch
// from the same source again and again.
class TEngineProvider : public TDataProvider {
public:
    TEngineProvider(TSession& Session, const TReportRunOptions& Options) : Session(Session), Options(Options) {}

    void Fetch(TSourceData& S, const std::vector<TRangeTerm>& Terms, std::vector<TRow>& Out,
               std::vector<qint64>& Ids) override
    {
        TTable& T = Table(S);
        std::vector<TField*> Fields;
        for (const QString& Name : S.Fields) {
            TField* F = T.FindField(Name);
            if (!F)
                throw EReportError(QStringLiteral("Das Feld \"%1\" fehlt in der Tabelle \"%2\" (Alias %3)")
                                       .arg(Name, T.TableName(), S.Def->Alias));
            Fields.push_back(F);
        }
        // The range has to stand before First, which then begins at the first row inside it.
        ApplyRange(T, Terms);
        for (T.First(); !T.Eof(); T.Next()) {
            TRow Row;
            Row.reserve(Fields.size());
            for (TField* F : Fields)
                Row.push_back(F->Value());
            // The range covers the leading fields of one index at best; the remaining terms are
            // checked here.
            if (!RowMatches(S, Row, Terms))
                continue;
            Out.push_back(std::move(Row));
            Ids.push_back(T.GetBookmark().Id);
        }
    }

private:
    TSession& Session;
    const TReportRunOptions& Options;
    // Kept by source key, not by table name, so two aliases of one table have separate cursors and
    // ranges.
    std::map<QString, std::unique_ptr<TTable>> Tables;

    // A file named by the caller for this key comes first, then the caller's folder for sources of
    // the database "Daruze", and last the table name as the report has it.
    QString PathOf(const TSourceData& S) const
    {
        const auto It = Options.DataFiles.find(S.Key);
        if (It != Options.DataFiles.end() && !It->second.isEmpty())
            return It->second;
        if (S.Def->Database.compare(QLatin1String("Daruze"), Qt::CaseInsensitive) == 0 && !Options.DataFilesLocation.isEmpty())
            return JoinPath(Options.DataFilesLocation, S.Def->Table);
        return S.Def->Table;
    }
    TTable& Table(const TSourceData& S)
    {
        auto& T = Tables[S.Key];
        if (T)
            return *T;
        const QString Path = NativePath(PathOf(S));
        T = std::make_unique<TTable>(&Session);
        // A path is split into folder and file name; a bare table name is looked up in the
        // report's database.
        if (Path.contains(QLatin1Char('/'))) {
            const QFileInfo Info(Path);
            T->SetDatabaseName(Info.path());
            T->SetTableName(Info.fileName());
        } else {
            T->SetDatabaseName(S.Def->Database);
            T->SetTableName(Path);
        }
        try {
            T->ReadOnly = true;
            T->Open();
        } catch (const std::exception& E) {
            throw EReportError(QStringLiteral("Die Tabelle \"%1\" (Alias %2) kann nicht geöffnet werden: %3")
                                   .arg(Path, S.Def->Alias, QString::fromUtf8(E.what())));
        }
        // ApplyRange chooses among these definitions, so they are loaded once after opening.
        T->IndexDefsUpdate();
        return *T;
    }
    // The index whose leading fields the terms fix longest; the next field may
    // carry a range. The walk then reads only the rows inside.
    static void ApplyRange(TTable& T, const std::vector<TRangeTerm>& Terms)
    {
        // A field fixed to one value scores 2, a range 1. With A = 5 and B from 1 to 9, an index
        // on A and B scores 3 and beats one on A alone with 2.
        int BestScore = 0;
        QString BestFields;
        QVariantList BestStart, BestEnd;
        for (const TIndexDef& Ix : T.IndexDefs) {
            // The key of an expression index is a computed value, so bounds on plain fields do not
            // apply to it.
            if (Ix.Options & ixExpression)
                continue;
            QVariantList Start, End;
            int Score = 0;
            try {
                for (const QString& Name : Ix.FieldList()) {
                    const TRangeTerm* Term = FindTerm(Terms, Name);
                    if (!Term)
                        break;
                    const TField& F = T.FieldByName(Name);
                    const bool Equal = Term->Low && Term->High && CompareFormulaValues(*Term->Low, *Term->High) == 0;
                    if (Equal) {
                        Start << EngineValue(*Term->Low, F);
                        End << Start.last();
                        Score += 2;
                        continue;
                    }
                    // A range needs both ends here; a bound on one side is left to RowMatches.
                    // Whatever this field gives, the loop ends, because fields behind one that is
                    // not fixed no longer mark a connected stretch of the index.
                    if (Term->Low && Term->High && !(Ix.Options & ixDescending)) {
                        Start << EngineValue(*Term->Low, F);
                        End << EngineValue(*Term->High, F);
                        Score += 1;
                    }
                    break;
                }
            } catch (const std::exception&) {
                continue;  // a constant the field cannot take: the selection alone decides
            }
            if (Score > BestScore) {
                BestScore = Score;
                BestFields = Ix.Fields;
                BestStart = Start;
                BestEnd = End;
            }
        }
        // The table may still carry the range and index of the previous fetch; without clearing
        // them rows would be missing.
        if (BestScore == 0) {
            T.CancelRange();
            if (!T.IndexName().isEmpty() || !T.IndexFieldNames().isEmpty())
                T.SetIndexName(QString());
            return;
        }
        // The index comes first, since the range values belong to its leading fields.
        if (T.IndexFieldNames() != BestFields)
            T.SetIndexFieldNames(BestFields);
        T.SetRange(BestStart, BestEnd);
    }
    static const TRangeTerm* FindTerm(const std::vector<TRangeTerm>& Terms, const QString& Field)
    {
        // The first term on a field wins. In a linked fetch that may be a bound from the selection
        // instead of the link value; RowMatches still applies both.
        for (const TRangeTerm& T : Terms)
            if (T.Field.compare(Field, Qt::CaseInsensitive) == 0)
                return &T;
        return nullptr;
    }
};

// Serves the rows stored in the report. A source that was not saved yields no rows, and a field
// that was not saved reads as Null.
class TSavedProvider : public TDataProvider {
public:
    explicit TSavedProvider(const TSavedData& Saved) : Saved(Saved) {}

    void Fetch(TSourceData& S, const std::vector<TRangeTerm>& Terms, std::vector<TRow>& Out,
               std::vector<qint64>& Ids) override
    {
        const TSavedRows* Rows = nullptr;
        for (const auto& R : Saved.Sources)
            if (R.Alias.compare(S.Key, Qt::CaseInsensitive) == 0)
                Rows = &R;
        if (!Rows)
            return;
        // For each used field its column in the saved rows, or -1; the saved order may differ from
        // the order in S.Fields.
        std::vector<int> Map;
        for (const QString& F : S.Fields) {
            int Found = -1;
            for (int I = 0; I < Rows->Fields.size() && Found < 0; ++I)
                if (Rows->Fields[I].compare(F, Qt::CaseInsensitive) == 0)
                    Found = I;
            Map.push_back(Found);
        }
        for (size_t I = 0; I < Rows->Rows.size(); ++I) {
            TRow Row;
            for (int M : Map)
                Row.push_back(M >= 0 ? Rows->Rows[I][M] : QVariant());
            if (!RowMatches(S, Row, Terms))
                continue;
            Out.push_back(std::move(Row));
            // The position in the saved list serves as the id, as it stays the same for every
            // fetch of the run.
            Ids.push_back(static_cast<qint64>(I));
        }
    }

private:
    const TSavedData& Saved;
};

// ---------------------------------------------------------------------------
// The run

struct TBand {
    // Positions are in millimetres from the top left corner of the band until Put moves them onto
    // the page.
    std::vector<TPageItem> Items;
    double Height = 0;
    // Set when an item reaches below the section's designed height. A band that has not grown
    // moves to the next page whole; a grown one may be split.
    bool Grown = false;
};

void Offset(std::vector<TPageItem>& Items, double Dx, double Dy)
{
    for (TPageItem& I : Items)
        I.Rect.translate(Dx, Dy);
}

class TRun;

class TLevel : public TFormulaContext {
public:
    TLevel(TRun& Run, const TReportDefinition& Def, int Ordinal);

    TRun& Run;
    const TReportDefinition& Def;
    int Ordinal;
    // In the order of Def.Sources, so one index serves both lists and the columns of a record.
    std::vector<TSourceData*> Sources;
    // A record holds one row index per source, -1 where there is none: {4, -1} is row 4 of the
    // first source without a match in the second.
    std::vector<std::vector<int>> Records;
    // Parallel to Records, with one value per group from the outermost inwards; filled by Sort.
    std::vector<std::vector<TFormulaValue>> GroupKeys;
    int Current = -1;
    // Join, Select and Sort point this at the record in hand without touching Current, and must
    // clear FormulaCache themselves when they do.
    const std::vector<int>* CurrentRow = nullptr;

    // Cached formula results belong to one record, so the cache goes with it. An index outside the
    // records leaves no current record, and fields then read as Null.
    void SetCurrent(int I)
    {
        Current = I;
        CurrentRow = I >= 0 && I < static_cast<int>(Records.size()) ? &Records[I] : nullptr;
        FormulaCache.clear();
    }
    int SourceIndex(const QString& Alias) const
    {
        for (size_t I = 0; I < Def.Sources.size(); ++I)
            if (Def.Sources[I].Alias.compare(Alias, Qt::CaseInsensitive) == 0)
                return static_cast<int>(I);
        return -1;
    }
    QVariant RawField(const QString& Alias, const QString& Field) const
    {
        const int S = SourceIndex(Alias);
        if (S < 0)
            throw EReportError(QStringLiteral("Unbekannter Alias \"%1\" in {%1.%2}").arg(Alias, Field));
        // No current record, or a source without a matching row in it: the field is Null, not an
        // error.
        if (!CurrentRow || (*CurrentRow)[S] < 0)
            return {};
        // The column is not checked here; it exists because CollectFields registered the fields
        // named in the level's texts before the run.
        return Sources[S]->Rows[(*CurrentRow)[S]][Sources[S]->FieldIndex(Field)];
    }
    TFormulaValue FieldValue(const QString& Alias, const QString& Field) override
    {
        return ToFormulaValue(RawField(Alias, Field));
    }
    TFormulaValue FormulaValue(const QString& Name) override;
    TFormulaValue SpecialValue(const QString& Name) override;
    std::map<QString, TFormulaValue>& Variables() override;
    TDateTime Today() const override;

    TFormulaValue Eval(const QString& Text, const QString& Name = QStringLiteral("Ausdruck"));
    // A blank condition is false, so a section without a suppress text prints and one without a
    // page break text causes none.
    bool Condition(const QString& Text) { return !Text.trimmed().isEmpty() && Eval(Text).AsBool(); }

    void Gather(const std::vector<TRangeTerm>& Extra);

private:
    std::map<QString, TFormulaValue> FormulaCache;
    // The formulas being worked out at the moment, from the first caller down to the present one.
    std::set<QString> Evaluating;
    std::vector<TRangeTerm> TermsOf(const std::vector<TRangeTerm>& All, const QString& Alias) const;
    void Fetch(int Source, const std::vector<TRangeTerm>& Terms, std::vector<int>& Rows);
    void Join(int Source, const std::vector<TRangeTerm>& Terms);
    void Select();
    void Sort();
};

class TRun {
public:
    TRun(const TReportDefinition& Def, const TReportRunOptions& Options);
    TReportRunResult Execute();
    int Gather();
    std::vector<TReportSourceUse> SourceUses() const;

    const TReportRunOptions& Options;
    std::map<QString, std::unique_ptr<TSourceData>> SourceData;
    std::unique_ptr<TDataProvider> Provider;
    std::map<QString, TFormulaValue> Variables;
    std::map<QString, QString> FormulaTexts;         // lower-case name -> text, for the report itself
    std::map<QString, TFormulaValue> CallerValues;   // formulas the job passed, evaluated once
    std::map<QString, TFormula> Parsed;
    std::map<QString, TTextTemplate> Templates;
    QString SectionFamily;
    double SectionSize = 0;
    TDateTime PrintDate = 0;
    int PageNumber = 1, TotalPages = 0;
    bool TotalAsked = false;

    // The text is the key, so equal formulas share one parse and keep the name of their first use
    // for messages. The returned reference stays valid while nested formulas add entries, because
    // std::map does not move its elements.
    const TFormula& Formula(const QString& Text, const QString& Name)
    {
        auto It = Parsed.find(Text);
        if (It == Parsed.end())
            It = Parsed.emplace(Text, TFormula::Parse(Text, Name)).first;
        return It->second;
    }
    const TTextTemplate& Template(const QString& Text)
    {
        auto It = Templates.find(Text);
        if (It == Templates.end())
            It = Templates.emplace(Text, TTextTemplate::Parse(Text, QStringLiteral("Text"))).first;
        return It->second;
    }
    // Def is kept from the first call. Keys are lower-cased, so the spelling of an alias in a
    // formula does not matter.
    TSourceData& Source(const QString& Key, const TReportSource& Def)
    {
        auto& S = SourceData[Key.toLower()];
        if (!S) {
            S = std::make_unique<TSourceData>();
            S->Key = Key;
            S->Def = &Def;
        }
        return *S;
    }
    // The section font replaces the object's own before the family is mapped, so it is mapped like
    // any other.
    TReportFont Font(TReportFont F) const
    {
        if (!SectionFamily.isEmpty())
            F.Family = SectionFamily;
        if (SectionSize > 0)
            F.Size = SectionSize;
        F.Family = MapFontFamily(F.Family);
        return F;
    }
    double PageWidth() const { return Size.width() - Left - Right; }

    // Layout
    // Cells (when given) receives the values of the section's text objects.
    TBand BuildBand(TLevel& L, const TReportSection& S, int GroupLevel, std::vector<TSheetCell>* Cells = nullptr);
    // GroupLevel is 0 for the outermost group and -1 for sections outside the groups; details get
    // the innermost level.
    void WalkLevel(TLevel& L, const std::function<void(const TReportSection&, int GroupLevel)>& Emit,
                   bool WithHeader = true);

private:
    const TReportDefinition& Def;
    QSizeF Size;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    TReportPages Pages;
    TReportSheet Sheet;
    // Both count from the top edge of the paper, margins included.
    double Y = 0, BodyBottom = 0;
    double BodyRoom = 0;  // the height a page without the report header leaves for the body
    // PageHasBody keeps a page break from leaving a page with nothing but headers. PendingNewPage
    // holds back a break after a section until another section follows, so the report does not end
    // on an empty page.
    bool PageHasBody = false, PendingNewPage = false;
    std::unique_ptr<TLevel> Main;
    std::vector<std::unique_ptr<TLevel>> SubLevels;

    void CollectFields(const TReportDefinition& R, int Ordinal);
    void UseField(const TReportDefinition& R, int Ordinal, const QString& Alias, const QString& Field);
    int OrdinalOf(const TReportDefinition& Sub) const;
    void SetUpPage();
    void SetUpFormulas();
    void EvaluateCallerFormulas();
    void Paginate();
    void StartPage();
    void FinishPage();
    void Place(const TReportSection& S, int GroupLevel);
    void Put(TBand& Band);
    std::pair<TBand, TBand> Split(const TBand& Band, double Avail) const;
    void AddObject(TLevel& L, const TReportObject& O, int GroupLevel, TBand& Band, std::vector<TSheetCell>* Cells);
    void AddText(const TReportObject& O, const QString& Text, TBand& Band) const;
    void AddPicture(TLevel& L, const TReportObject& O, TBand& Band) const;
    void AddSubreport(TLevel& L, const TReportObject& O, TBand& Band);
    TFormulaValue Summary(TLevel& L, const TReportObject& O, int GroupLevel);
    // Value and Symbol receive the field's value and its currency symbol.
    QString FieldText(TLevel& L, const TReportObject& O, TFormulaValue& Value, QString& Symbol);
    TSavedData SavedData() const;
};

// --- TLevel -----------------------------------------------------------------

TLevel::TLevel(TRun& R, const TReportDefinition& D, int O) : Run(R), Def(D), Ordinal(O)
{
    // Levels of the same sub-report share these objects and append their rows to them.
    for (const auto& S : Def.Sources)
        Sources.push_back(&Run.Source(KeyOf(Ordinal, S.Alias), S));
}

// One set of variables serves all levels, so a sub-report's formulas work on the same values as
// the report's.
std::map<QString, TFormulaValue>& TLevel::Variables()
{
    return Run.Variables;
}

// The current date, not PrintDate, which formulas reach through SpecialValue.
TDateTime TLevel::Today() const
{
    return Date();
}

TFormulaValue TLevel::Eval(const QString& Text, const QString& Name)
{
    return Run.Formula(Text, Name).Evaluate(*this);
}

TFormulaValue TLevel::FormulaValue(const QString& Name)
{
    const QString Key = Name.toLower();
    // Values from the caller belong to the report itself; a formula of the same name in a
    // sub-report is worked out on its own. While the caller's formulas are still being evaluated,
    // one not yet stored falls through to its text below.
    if (Ordinal == 0) {
        auto C = Run.CallerValues.find(Key);
        if (C != Run.CallerValues.end())
            return C->second;
    }
    auto It = FormulaCache.find(Key);
    if (It != FormulaCache.end())
        return It->second;
    const TReportFormula* F = nullptr;
    for (const auto& Candidate : Def.Formulas)
        if (Candidate.Name.compare(Name, Qt::CaseInsensitive) == 0)
            F = &Candidate;
    if (!F)
        throw EReportError(QStringLiteral("Die Formel {@%1} gibt es im Bericht nicht").arg(Name));
    // If A names B and B names A, the second request for A finds its key still here; without this
    // check the recursion would run until the nesting limit.
    if (Evaluating.count(Key))
        throw EReportError(QStringLiteral("Die Formel {@%1} verweist auf sich selbst").arg(Name));
    // Each formula that names the next is one more level of recursion.
    if (Evaluating.size() >= size_t(MaxFormulaNesting))
        throw EFormulaTooDeep(QStringLiteral("Die Formel {@%1} ruft Formeln über mehr als %2 Ebenen auf")
                                  .arg(Name).arg(MaxFormulaNesting));
    Evaluating.insert(Key);
    // A text given for the run replaces the one in the definition, again for the report itself and
    // not for sub-reports.
    const QString Text = Ordinal == 0 && Run.FormulaTexts.count(Key) ? Run.FormulaTexts[Key] : F->Text;
    TFormulaValue V;
    try {
        V = Eval(Text, F->Name);
    } catch (...) {
        // Left in place, the key would make the next evaluation of this formula look like a
        // circular reference.
        Evaluating.erase(Key);
        throw;
    }
    Evaluating.erase(Key);
    // Kept until the current record changes, so a formula used by several objects is worked out
    // once per record.
    return FormulaCache[Key] = V;
}

TFormulaValue TLevel::SpecialValue(const QString& Name)
{
    if (Name == QLatin1String("pagenumber"))
        return TFormulaValue::FromNumber(Run.PageNumber);
    if (Name == QLatin1String("totalpagecount")) {
        // The first pass does not know the total and shows the current page number instead; the
        // flag makes Execute lay out again with the real count.
        Run.TotalAsked = true;
        return TFormulaValue::FromNumber(Run.TotalPages > 0 ? Run.TotalPages : Run.PageNumber);
    }
    if (Name == QLatin1String("printdate"))
        return TFormulaValue::FromDate(Run.PrintDate);
    if (Name == QLatin1String("printtime"))
        return TFormulaValue::FromString(FormatDateTime(QStringLiteral("hh:nn:ss"), Now()));
    // Any other name yields the record number, counted from 1.
    return TFormulaValue::FromNumber(Current + 1);
}

// RowMatches looks at field names alone, so a term of another source with an equal field name must
// not get through.
std::vector<TRangeTerm> TLevel::TermsOf(const std::vector<TRangeTerm>& All, const QString& Alias) const
{
    std::vector<TRangeTerm> Out;
    for (const TRangeTerm& T : All)
        if (T.Alias.compare(Alias, Qt::CaseInsensitive) == 0)
            Out.push_back(T);
    return Out;
}

void TLevel::Fetch(int Source, const std::vector<TRangeTerm>& Terms, std::vector<int>& Rows)
{
    TSourceData& S = *Sources[Source];
    std::vector<TRow> Out;
    std::vector<qint64> Ids;
    Run.Provider->Fetch(S, TermsOf(Terms, S.Def->Alias), Out, Ids);
    for (size_t I = 0; I < Out.size(); ++I) {
        // insert reports whether the id is new. The copy has to be made before the row is moved
        // away below.
        if (S.DeliveredIds.insert(Ids[I]).second)
            S.Delivered.push_back(Out[I]);
        Rows.push_back(static_cast<int>(S.Rows.size()));
        S.Rows.push_back(std::move(Out[I]));
    }
}

// A link by plain fields carries a bound on one side to the other, so that
// a selection on the detail's booking number also narrows the bookings read.
std::vector<TRangeTerm> Propagate(std::vector<TRangeTerm> Terms, const TReportDefinition& Def)
{
    // Accepts a lone field reference: "{Kunde.Nr}" gives Kunde and Nr, while "{Kunde.Nr} + 1" or a
    // reference with @ or ? does not match, since its bound could not be carried over unchanged.
    static const QRegularExpression PlainField(QStringLiteral("^\\s*\\{\\s*([^.{}@?]+)\\.([^{}]+)\\}\\s*$"));
    // The second round lets a bound found late in the first one travel on over a link that had
    // already been passed.
    for (int Round = 0; Round < 2; ++Round)
        for (const auto& S : Def.Sources)
            for (const auto& L : S.Links) {
                const auto M = PlainField.match(L.Parent);
                if (!M.hasMatch())
                    continue;
                const QString PAlias = M.captured(1).trimmed(), PField = M.captured(2).trimmed();
                // A side that already has a term keeps it, which also stops a bound from being
                // handed back and forth.
                auto Has = [&](const QString& A, const QString& F) {
                    return std::any_of(Terms.begin(), Terms.end(), [&](const TRangeTerm& T) {
                        return T.Alias.compare(A, Qt::CaseInsensitive) == 0 && T.Field.compare(F, Qt::CaseInsensitive) == 0;
                    });
                };
                // The count is taken first so that the loop does not run over the terms it adds.
                const size_t Count = Terms.size();
                for (size_t I = 0; I < Count; ++I) {
                    // A copy, because push_back may move the vector's contents while the bounds
                    // are still being read.
                    const TRangeTerm T = Terms[I];
                    if (T.Alias.compare(S.Alias, Qt::CaseInsensitive) == 0 && T.Field.compare(L.Field, Qt::CaseInsensitive) == 0
                        && !Has(PAlias, PField))
                        Terms.push_back({PAlias, PField, T.Low, T.High});
                    else if (T.Alias.compare(PAlias, Qt::CaseInsensitive) == 0 && T.Field.compare(PField, Qt::CaseInsensitive) == 0
                             && !Has(S.Alias, L.Field))
                        Terms.push_back({S.Alias, L.Field, T.Low, T.High});
                }
            }
    return Terms;
}

// Builds the records in a fixed order: main source, joins, selection, sorting. Extra brings the
// link values of a parent report in the same form as bounds from the selection.
void TLevel::Gather(const std::vector<TRangeTerm>& Extra)
{
    Records.clear();
    const TFormula& Selection = Run.Formula(Ordinal == 0 && Run.Options.Selection ? *Run.Options.Selection : Def.Selection,
                                            QStringLiteral("Datensatzauswahl"));
    // These bounds merely reduce what is read; Select still evaluates the whole selection on each
    // record.
    std::vector<TRangeTerm> Terms = Selection.RangeTerms();
    Terms.insert(Terms.end(), Extra.begin(), Extra.end());
    Terms = Propagate(Terms, Def);
    const int N = static_cast<int>(Def.Sources.size());
    int MainSource = -1;
    // The first source without a parent supplies the records; without one the level stays empty.
    for (int I = 0; I < N && MainSource < 0; ++I)
        if (Def.Sources[I].Parent.isEmpty())
            MainSource = I;
    if (MainSource < 0)
        return;
    std::vector<int> MainRows;
    Fetch(MainSource, Terms, MainRows);
    for (int R : MainRows) {
        std::vector<int> Record(N, -1);
        Record[MainSource] = R;
        Records.push_back(std::move(Record));
    }
    // Sources are joined in the order of the definition. A link that names a source joined later
    // would find -1 there and read Null.
    for (int I = 0; I < N; ++I)
        if (I != MainSource)
            Join(I, Terms);
    Select();
    Sort();
}

void TLevel::Join(int Source, const std::vector<TRangeTerm>& Terms)
{
    const TReportSource& S = Def.Sources[Source];
    std::vector<std::vector<int>> Joined;
    std::vector<int> Single;
    if (S.Parent.isEmpty())  // a table read for its first row, such as the practice's parameters
        Fetch(Source, Terms, Single);
    for (auto& Record : Records) {
        std::vector<int> Rows;
        if (S.Parent.isEmpty()) {
            // Every record gets the same first row of a source without links, which is why it is
            // fetched once before the loop.
            if (!Single.empty())
                Rows.push_back(Single.front());
        } else {
            // The parent expressions read the fields of the record being extended, so it has to be
            // current with an empty cache.
            CurrentRow = &Record;
            FormulaCache.clear();
            std::vector<TRangeTerm> LinkTerms = Terms;
            for (const auto& L : S.Links) {
                const TFormulaValue V = Eval(L.Parent, QStringLiteral("Verknüpfung %1.%2").arg(S.Alias, L.Field));
                // Equal bounds on both sides ask for exactly the linked value, which ApplyRange
                // can turn into an index lookup.
                LinkTerms.push_back({S.Alias, L.Field, V, V});
            }
            Fetch(Source, LinkTerms, Rows);
            // A lookup adds at most one row, so it cannot multiply the records.
            if (S.Kind == TLinkKind::Lookup && Rows.size() > 1)
                Rows.resize(1);
        }
        // An outer link keeps the record with -1 in this column; a plain link without a match
        // drops it.
        if (Rows.empty() && (S.Outer || S.Parent.isEmpty()))
            Rows.push_back(-1);
        // One record comes out per matching row: an order with three items becomes three records
        // that repeat the order's columns.
        for (int R : Rows) {
            Joined.push_back(Record);
            Joined.back()[Source] = R;
        }
    }
    // The pointer refers into the list that is replaced next, so it is cleared first.
    CurrentRow = nullptr;
    Records = std::move(Joined);
}

void TLevel::Select()
{
    const QString Text = Ordinal == 0 && Run.Options.Selection ? *Run.Options.Selection : Def.Selection;
    // Without a selection all joined records stay.
    if (Text.trimmed().isEmpty())
        return;
    std::vector<std::vector<int>> Kept;
    for (auto& Record : Records) {
        CurrentRow = &Record;
        FormulaCache.clear();
        // The joined record is complete now, so conditions across several sources can be decided.
        if (Eval(Text, QStringLiteral("Datensatzauswahl")).AsBool())
            Kept.push_back(Record);
    }
    CurrentRow = nullptr;
    Records = std::move(Kept);
}

// Orders the records by the group values first and the sources' sort fields after them. Equal
// group values thus lie next to each other, which WalkLevel and Summary rely on.
void TLevel::Sort()
{
    struct TKeyed {
        std::vector<TFormulaValue> Keys;
        std::vector<int> Record;
    };
    // Runs parallel to the keys below: groups first, then sorts source by source. Both loops must
    // keep that same order.
    std::vector<bool> Descending;
    for (const auto& G : Def.Groups)
        Descending.push_back(G.Descending);
    for (const auto& S : Def.Sources)
        for (const auto& Sort : S.Sorts)
            Descending.push_back(Sort.Descending);
    std::vector<TKeyed> Keyed;
    for (auto& Record : Records) {
        CurrentRow = &Record;
        FormulaCache.clear();
        TKeyed K{{}, Record};
        for (const auto& G : Def.Groups)
            K.Keys.push_back(Eval(G.By, QStringLiteral("Gruppierung")));
        for (const auto& S : Def.Sources)
            for (const auto& Sort : S.Sorts)
                K.Keys.push_back(FieldValue(S.Alias, Sort.Field));
        Keyed.push_back(std::move(K));
    }
    CurrentRow = nullptr;
    // Stable, so records with equal keys keep the order in which they were joined.
    std::stable_sort(Keyed.begin(), Keyed.end(), [&](const TKeyed& A, const TKeyed& B) {
        for (size_t I = 0; I < A.Keys.size(); ++I) {
            const int C = CompareFormulaValues(A.Keys[I], B.Keys[I]);
            if (C != 0)
                return Descending[I] ? C > 0 : C < 0;
        }
        return false;
    });
    Records.clear();
    GroupKeys.clear();
    for (auto& K : Keyed) {
        Records.push_back(K.Record);
        // Only the leading group part of the keys is kept; the sort fields have done their work.
        GroupKeys.emplace_back(K.Keys.begin(), K.Keys.begin() + static_cast<long>(Def.Groups.size()));
    }
}

// --- TRun -------------------------------------------------------------------

QSizeF PaperSize(const TReportPage& Page, std::optional<TOrientation> Override, std::optional<QSizeF> PaperOverride)
{
    const TPaper Paper = Page.Paper;
    // Sizes are upright, in millimetres. A size from the caller wins over the paper in the
    // definition.
    QSizeF S = PaperOverride                ? *PaperOverride
               : Paper == TPaper::A5     ? QSizeF(148, 210)
               : Paper == TPaper::Letter ? QSizeF(215.9, 279.4)
                                         : QSizeF(210, 297);
    // This turns the caller's size as well, so it is expected upright: 210 by 297 becomes 297 by
    // 210.
    if (Override.value_or(Page.Orientation) == TOrientation::Landscape)
        S.transpose();
    return S;
}

TRun::TRun(const TReportDefinition& D, const TReportRunOptions& O) : Options(O), Def(D)
{
    // Parse errors come before anything else, so the steps below work on texts that are known to
    // parse.
    CheckReportFormulas(Def);
    int Next = 0;
    ForEachLevel(Def, [&](const TReportDefinition& R, int Ordinal) { CollectFields(R, Ordinal); }, Next);
    SetUpPage();
    SetUpFormulas();
}

// Every field a formula of the level names, so that a source reads only those.
void TRun::CollectFields(const TReportDefinition& R, int Ordinal)
{
    std::vector<TReportText> Texts;
    LevelTexts(R, {}, Texts);
    // Sort fields are names, not formula texts, and so missing from LevelTexts; written as
    // "{Alias.Feld}" they take the same path as the others.
    for (const auto& S : R.Sources)
        for (const auto& Sort : S.Sorts)
            Texts.push_back({QStringLiteral("{%1.%2}").arg(S.Alias, Sort.Field), {}, false});
    // Texts given for the run may name fields the report itself does not use.
    if (Ordinal == 0) {
        for (const auto& [Name, Text] : Options.Formulas)
            Texts.push_back({Text, Name, false});
        if (Options.Selection)
            Texts.push_back({*Options.Selection, QStringLiteral("Datensatzauswahl"), false});
    }
    for (const auto& S : R.Sources) {
        // The call registers the source even if no text names a field of it, and the link fields
        // are added because RowMatches needs their columns.
        TSourceData& Data = Source(KeyOf(Ordinal, S.Alias), S);
        for (const auto& L : S.Links)
            if (Data.FieldIndex(L.Field) < 0)
                Data.Fields << L.Field;
    }
    // A sub-report's links name fields of the sub-report's own sources.
    ForEachSection(R, [&](const TReportSection& Sec, const QString&) {
        for (const auto& O : Sec.Objects)
            for (const auto& Sub : O.Subreport)
                for (const auto& L : O.Links)
                    UseField(Sub, OrdinalOf(Sub), L.Field.section(QLatin1Char('.'), 0, 0),
                             L.Field.section(QLatin1Char('.'), 1));
    });
    for (const TReportText& T : Texts) {
        QStringList Fields, Formulas;
        if (T.Template)
            Template(T.Text).References(Fields, Formulas);
        else
            Formula(T.Text, T.Name).References(Fields, Formulas);
        for (const QString& F : Fields) {
            // Cut at the first dot: "Kunde.Nr" gives the alias Kunde and the field Nr.
            const int Dot = F.indexOf(QLatin1Char('.'));
            UseField(R, Ordinal, F.left(Dot), F.mid(Dot + 1));
        }
    }
}

// Adds a field once, whatever its spelling, keeping the first one. An unknown alias ends the run
// before a table is opened.
void TRun::UseField(const TReportDefinition& R, int Ordinal, const QString& Alias, const QString& Field)
{
    for (const auto& S : R.Sources)
        if (S.Alias.compare(Alias, Qt::CaseInsensitive) == 0) {
            TSourceData& Data = Source(KeyOf(Ordinal, S.Alias), S);
            if (Data.FieldIndex(Field) < 0)
                Data.Fields << Field;
            return;
        }
    throw EReportError(QStringLiteral("Der Bericht hat keine Datenquelle \"%1\" (in {%1.%2})").arg(Alias, Field));
}

// Compares addresses, so Sub has to be the object inside Def and not a copy, for which 0, the
// number of the report itself, would come back.
int TRun::OrdinalOf(const TReportDefinition& Sub) const
{
    int Ordinal = 0, Next = 0;
    ForEachLevel(Def, [&](const TReportDefinition& R, int N) { if (&R == &Sub) Ordinal = N; }, Next);
    return Ordinal;
}

std::vector<TReportSourceUse> TRun::SourceUses() const
{
    std::vector<TReportSourceUse> Uses;
    for (const auto& F : ReportDataFiles(Def)) {
        const auto It = SourceData.find(F.Key.toLower());
        Uses.push_back({F, It == SourceData.end() ? QStringList() : It->second->Fields});
    }
    return Uses;
}

void TRun::SetUpPage()
{
    Size = PaperSize(Def.Page, Options.Orientation, Options.PaperSize);
    // A margin of zero or less counts as not given and leaves the definition's own.
    Left = Options.MarginLeft > 0 ? Options.MarginLeft : Def.Page.Left;
    Top = Options.MarginTop > 0 ? Options.MarginTop : Def.Page.Top;
    Right = Options.MarginRight > 0 ? Options.MarginRight : Def.Page.Right;
    Bottom = Options.MarginBottom > 0 ? Options.MarginBottom : Def.Page.Bottom;
    // "ALL;Family;Size;X;X;X;X;Charset": 0 and X keep the report's own value.
    const QStringList Parts = Options.SectionFont.split(QLatin1Char(';'));
    if (Parts.size() > 1)
        SectionFamily = Parts[1].trimmed();
    // Text that is no number gives 0, and Font then keeps the size. "ALL;;9" changes the size to 9
    // and leaves the family alone.
    if (Parts.size() > 2)
        SectionSize = Parts[2].trimmed().toDouble();
}

void TRun::SetUpFormulas()
{
    const TSavedData* Saved = Options.UseSavedData && !Def.Saved.empty() ? &Def.Saved.front() : nullptr;
    if (Options.UseSavedData && !Saved)
        throw EReportError(QStringLiteral("Der Bericht enthält keine gespeicherten Daten"));
    std::map<QString, QString> Given = Options.Formulas;
    // Saved formula texts replace those of the caller, because the saved rows were read with them.
    if (Saved)
        for (const auto& F : Saved->Formulas)
            Given[F.Name] = F.Text;
    for (const auto& [Name, Text] : Given) {
        const bool Known = std::any_of(Def.Formulas.begin(), Def.Formulas.end(), [&N = Name](const TReportFormula& F) {
            return F.Name.compare(N, Qt::CaseInsensitive) == 0;
        });
        if (!Known)
            throw EReportError(QStringLiteral("Die Formel \"%1\" gibt es im Bericht nicht").arg(Name));
        // Stored in lower case, the way FormulaValue looks them up.
        FormulaTexts[Name.toLower()] = Text;
        // Parsed here for its errors, with the formula's name at hand; the result stays in the
        // cache.
        Formula(Text, Name);
    }
    // The caller's date or else today, unless saved data brings its own print date.
    PrintDate = Options.PrintDate > 0 ? Options.PrintDate : Date();
    if (Saved && !Saved->PrintDate.isEmpty())
        IsoToDateTime(Saved->PrintDate, PrintDate);
    if (Saved)
        Provider = std::make_unique<TSavedProvider>(*Saved);
    else
        Provider = std::make_unique<TEngineProvider>(Options.Session ? *Options.Session : TSession::Default(), Options);
}

// The caller's formula texts run once before the first record: they set the
// variables the report's own formulas read.
void TRun::EvaluateCallerFormulas()
{
    // Paginate may run twice, and the second pass must start from the same empty variables as the
    // first.
    Variables.clear();
    CallerValues.clear();
    // They run in the alphabetical order of their lower-case names, as the map holds them. One
    // that names another gets its value through FormulaValue.
    for (const auto& [Key, Text] : FormulaTexts)
        CallerValues[Key] = Main->Eval(Text, Key);
}

int TRun::Gather()
{
    Main = std::make_unique<TLevel>(*this, Def, 0);
    Main->Gather({});
    return static_cast<int>(Main->Records.size());
}

TReportRunResult TRun::Execute()
{
    Gather();
    Paginate();
    // The second pass uses the records already gathered, but builds all bands again, with
    // TotalPages now set. Sub-reports fetch their rows anew.
    if (TotalAsked) {
        TotalPages = Pages.PageCount();
        Paginate();
    }
    return {std::move(Pages), SavedData(), std::move(Sheet)};
}

void TRun::Paginate()
{
    Pages = TReportPages();
    Sheet = TReportSheet();
    Pages.Size = Size;
    // StartPage counts up first, so the first page gets number 1.
    PageNumber = 0;
    PendingNewPage = false;
    // Page headers and the caller's formulas read fields before the walk begins, so the first
    // record is made current here.
    Main->SetCurrent(Main->Records.empty() ? -1 : 0);
    EvaluateCallerFormulas();
    StartPage();
    // The report header is left out of the walk because StartPage has put it above the page
    // header.
    WalkLevel(*Main, [&](const TReportSection& S, int GroupLevel) { Place(S, GroupLevel); }, false);
    FinishPage();
}

void TRun::WalkLevel(TLevel& L, const std::function<void(const TReportSection&, int)>& Emit, bool WithHeader)
{
    const int Groups = static_cast<int>(L.Def.Groups.size());
    const int Inner = Groups - 1;
    if (WithHeader)
        for (const auto& S : L.Def.ReportHeader)
            Emit(S, -1);
    const int Count = static_cast<int>(L.Records.size());
    for (int I = 0; I < Count; ++I) {
        // If only the second of two group keys differs, Changed is 1 and just the inner footer and
        // header are printed. If no key differs it stays at Groups, and neither loop runs.
        int Changed = Groups;  // the outermost group whose key changes here
        if (I == 0)
            Changed = 0;
        else
            for (int G = 0; G < Groups; ++G)
                if (CompareFormulaValues(L.GroupKeys[I][G], L.GroupKeys[I - 1][G]) != 0) {
                    Changed = G;
                    break;
                }
        if (I > 0) {
            // Footers belong to the group that ends, so they read its last record. They go from
            // the inside out, headers from the outside in.
            L.SetCurrent(I - 1);
            for (int G = Inner; G >= Changed; --G)
                Emit(L.Def.Groups[G].Footer, G);
        }
        L.SetCurrent(I);
        for (int G = Changed; G < Groups; ++G)
            Emit(L.Def.Groups[G].Header, G);
        for (const auto& S : L.Def.Details)
            Emit(S, Inner);
    }
    // After the last record all groups are closed. That record stays current for the report
    // footer, which is printed even when there are no records.
    if (Count > 0) {
        L.SetCurrent(Count - 1);
        for (int G = Inner; G >= 0; --G)
            Emit(L.Def.Groups[G].Footer, G);
    }
    for (const auto& S : L.Def.ReportFooter)
        Emit(S, -1);
}

QString SectionName(TSectionKind Kind, int GroupLevel)
{
    switch (Kind) {
    case TSectionKind::ReportHeader: return QStringLiteral("Berichtskopf");
    case TSectionKind::PageHeader: return QStringLiteral("Seitenkopf");
    case TSectionKind::GroupHeader: return QStringLiteral("Gruppenkopf %1").arg(GroupLevel + 1);
    case TSectionKind::Details: return QStringLiteral("Details");
    case TSectionKind::GroupFooter: return QStringLiteral("Gruppenfuß %1").arg(GroupLevel + 1);
    case TSectionKind::PageFooter: return QStringLiteral("Seitenfuß");
    case TSectionKind::ReportFooter: return QStringLiteral("Berichtsfuß");
    }
    return {};
}

// A layout that leaves no room would print page after page of headers and
// footers without a row, or rows below the page's edge: the run stops instead.
[[noreturn]] void DoesNotFit(const QString& Section, double Height, double Free)
{
    throw EReportError(QStringLiteral("Der Bereich \"%1\" passt nicht auf die Seite: er ist %2 mm hoch, frei sind %3 mm")
                           .arg(Section, FormatFloat(QStringLiteral("0.#"), Height),
                                FormatFloat(QStringLiteral("0.#"), std::max(0.0, Free))));
}

void TRun::StartPage()
{
    Pages.Pages.emplace_back();
    ++PageNumber;
    Y = Top;
    PageHasBody = false;
    double FooterHeight = 0;
    // The designed height of all page footers is reserved, including those that turn out
    // suppressed.
    for (const auto& S : Def.PageFooter)
        FooterHeight += S.Height;
    BodyBottom = Size.height() - Bottom - FooterHeight;
    // Without this check a footer as high as the page would leave no body, and new pages would be
    // started without end.
    if (BodyBottom <= Top + 1e-6)
        DoesNotFit(SectionName(TSectionKind::PageFooter, -1), FooterHeight, Size.height() - Bottom - Top);
    auto PutHeader = [&](const TReportSection& S) {
        if (Main->Condition(S.Suppress))
            return;
        TBand B = BuildBand(*Main, S, -1);
        // Taken before Put, which moves Y, as the message needs the room that was free.
        const double Free = BodyBottom - Y;
        Put(B);
        // A report header may fill the first page (a title page: the rows
        // follow on the next); a page header must leave room for them.
        const bool Fits = S.Kind == TSectionKind::ReportHeader ? Y <= BodyBottom + 1e-6 : Y < BodyBottom - 1e-6;
        if (!Fits)
            DoesNotFit(SectionName(S.Kind, -1), B.Height, Free);
    };
    // The report header stands above the first page's page header.
    if (PageNumber == 1)
        for (const auto& S : Def.ReportHeader)
            PutHeader(S);
    const double HeadersFrom = Y;
    for (const auto& S : Def.PageHeader)
        PutHeader(S);
    // With Top 10, BodyBottom 280, a report header of 50 and a page header of 20, this gives 250,
    // although the first page has only 200 left. Place compares against it to tell what would fit
    // on a later page.
    BodyRoom = BodyBottom - (Y - HeadersFrom) - Top;
}

// Footers start at the reserved line however full the page is, and read the record that is current
// when the page ends.
void TRun::FinishPage()
{
    Y = BodyBottom;
    for (const auto& S : Def.PageFooter)
        if (!Main->Condition(S.Suppress)) {
            TBand B = BuildBand(*Main, S, -1);
            Put(B);
        }
}

// Turns band positions into page positions. The band itself is changed, so it may be put once
// only.
void TRun::Put(TBand& Band)
{
    Offset(Band.Items, Left, Y);
    auto& Page = Pages.Pages.back();
    Page.insert(Page.end(), Band.Items.begin(), Band.Items.end());
    Y += Band.Height;
}

// Whether an item puts anything on the paper: a sub-report's spacer (a box
// without line or fill) only holds room, and so does a text box without
// frame or fill whose lines are blank.
bool Shows(const TPageItem& I)
{
    switch (I.Kind) {
    case TPageItem::Box: return I.LineWidth > 0 || I.Fill.isValid();
    case TPageItem::Text:
        return I.Border > 0 || I.Fill.isValid()
               || std::any_of(I.Lines.begin(), I.Lines.end(), [](const QString& L) { return !L.trimmed().isEmpty(); });
    case TPageItem::Line:
    case TPageItem::Picture: return true;
    }
    return true;
}

void TRun::Place(const TReportSection& S, int GroupLevel)
{
    if (Main->Condition(S.Suppress))
        return;
    auto NewPage = [&] {
        FinishPage();
        StartPage();
    };
    // On a page that has no body section yet a break has no effect; the section already starts at
    // the top.
    if ((PendingNewPage || Main->Condition(S.NewPageBefore)) && PageHasBody)
        NewPage();
    PendingNewPage = false;
    // Headers and report footers stay out of the sheet, which receives the detail rows and the
    // group totals.
    const bool ToSheet = S.Kind == TSectionKind::Details || S.Kind == TSectionKind::GroupFooter;
    std::vector<TSheetCell> Cells;
    TBand Band = BuildBand(*Main, S, GroupLevel, ToSheet ? &Cells : nullptr);
    // A section of fixed height that exceeds an empty page would fit on no page at all.
    if (!Band.Grown && Band.Height > BodyRoom + 1e-6)
        DoesNotFit(SectionName(S.Kind, GroupLevel), Band.Height, BodyRoom);
    // Below the first page's report header a fresh page has more room, so a
    // section that does not fit there moves on like one below other rows.
    const bool NextPageHasMore = PageHasBody || Y > BodyBottom - BodyRoom + 1e-6;
    // With BodyBottom at 280 and Y at 270, a fixed band of 15 mm moves on. A grown band without
    // KeepTogether stays and is split below.
    if (Y + Band.Height > BodyBottom && NextPageHasMore && (!Band.Grown || S.KeepTogether)) {
        NewPage();
        Cells.clear();
        // Built again because its texts may show the page number, which has changed. The cells of
        // the first attempt are dropped so that the sheet does not get them twice.
        Band = BuildBand(*Main, S, GroupLevel, ToSheet ? &Cells : nullptr);
    }
    // A grown band (a long memo) continues on the next pages. Only what
    // shows goes on: the room below the last line of a grown band (a
    // sub-report's sections are taller than their objects) ends with the
    // page, or the document got a page holding nothing but its footer.
    while (Y + Band.Height > BodyBottom + 1e-6 && Band.Grown && BodyBottom - Y > 0) {
        auto [First, Rest] = Split(Band, BodyBottom - Y);
        // Nothing fits even on a page without body sections, so another page would not help; the
        // band is put as it is instead of looping on.
        if (First.Items.empty() && !PageHasBody)
            break;
        Put(First);
        PageHasBody = true;
        if (std::none_of(Rest.Items.begin(), Rest.Items.end(), Shows)) {
            // The empty band makes the Put after the loop add neither items nor height.
            Band = TBand();
            break;
        }
        NewPage();
        Band = std::move(Rest);
    }
    Put(Band);
    PageHasBody = true;
    if (!Cells.empty())
        Sheet.Rows.push_back({S.Kind, std::move(Cells)});
    PendingNewPage = Main->Condition(S.NewPageAfter);
}

// Cuts a band at Avail, measured from its top. Items that end above the cut stay, texts are
// divided between lines, and what remains moves on whole.
std::pair<TBand, TBand> TRun::Split(const TBand& Band, double Avail) const
{
    TBand First, Rest;
    // The upper part takes all the room left, so that Y lands on the bottom of the body.
    First.Height = Avail;
    Rest.Grown = true;
    for (const TPageItem& I : Band.Items) {
        if (I.Rect.bottom() <= Avail + 1e-6) {
            First.Items.push_back(I);
            continue;
        }
        if (I.Kind == TPageItem::Text && I.Rect.top() < Avail && I.LineHeight > 0) {
            // A text starting at 10 with lines of 5 has room for 4 lines above a cut at 32. If not
            // one line fits, the whole text moves on.
            const int Fit = static_cast<int>((Avail - I.Rect.top()) / I.LineHeight);
            if (Fit > 0) {
                TPageItem Head = I, Tail = I;
                Head.Lines = I.Lines.mid(0, Fit);
                Head.Rect.setHeight(Fit * I.LineHeight);
                Tail.Lines = I.Lines.mid(Fit);
                // Wrapped has one entry per line; the minimum guards against a shorter list.
                const auto Cut = I.Wrapped.begin() + std::min<size_t>(Fit, I.Wrapped.size());
                Head.Wrapped.assign(I.Wrapped.begin(), Cut);
                Tail.Wrapped.assign(Cut, I.Wrapped.end());
                Tail.Rect = QRectF(I.Rect.left(), 0, I.Rect.width(), Tail.Lines.size() * I.LineHeight);
                First.Items.push_back(Head);
                // Every line fitted: the box's room below them stays here.
                if (Shows(Tail))
                    Rest.Items.push_back(Tail);
                continue;
            }
        }
        TPageItem Moved = I;
        // An item at 40 behind a cut at 32 comes to stand at 8. One that crosses the cut, such as
        // a picture, starts at the top of the next page.
        Moved.Rect.moveTop(std::max(0.0, I.Rect.top() - Avail));
        // Room crossing the cut goes on only with its part below it.
        if (!Shows(I) && I.Rect.top() < Avail)
            Moved.Rect.setHeight(I.Rect.bottom() - Avail);
        Rest.Items.push_back(Moved);
    }
    // The height comes from the items alone, as the section's designed height has been used up on
    // the earlier page.
    for (const TPageItem& I : Rest.Items)
        Rest.Height = std::max(Rest.Height, I.Rect.bottom());
    return {First, Rest};
}

TBand TRun::BuildBand(TLevel& L, const TReportSection& S, int GroupLevel, std::vector<TSheetCell>* Cells)
{
    TBand Band;
    for (const TReportObject& O : S.Objects)
        if (!L.Condition(O.Suppress))
            AddObject(L, O, GroupLevel, Band, Cells);
    Band.Height = S.Height;
    // A section designed 10 mm high with a memo ending at 24 becomes a grown band of 24 mm. Lines
    // do not count, so one drawn past the edge does not stretch the section.
    for (const TPageItem& I : Band.Items)
        if (I.Rect.bottom() > Band.Height + 1e-6 && I.Kind != TPageItem::Line) {
            Band.Height = I.Rect.bottom();
            Band.Grown = true;
        }
    return Band;
}

// A number keeps its format, with the currency symbol shown behind it as the
// printed text does.
TSheetCell SheetCell(const TReportObject& O, const TFormulaValue& V, const QString& Text, const QString& Currency)
{
    TSheetCell C;
    C.X = O.X;
    C.Width = O.Width;
    C.Font = O.Font;
    // Numbers and dates go in as values rather than printed text, so that a sheet can calculate
    // with them.
    if (V.Kind == TFormulaValue::Number) {
        C.Value = V.Num;
        C.Format = O.Format;
        // The symbol is quoted as literal text within the format, so "0.00" with EUR becomes 0.00
        // "EUR". Quotes inside the symbol are removed, as they would end that literal early.
        if (!Currency.isEmpty())
            C.Format = (C.Format.isEmpty() ? QStringLiteral("0.##") : C.Format) + QStringLiteral(" \"") +
                       QString(Currency).replace(QLatin1Char('"'), QString()) + QLatin1Char('"');
    } else if (V.Kind == TFormulaValue::Date) {
        C.Value = V.Num;
        C.Date = true;
        C.Format = O.Format.isEmpty() ? QStringLiteral("dd.mm.yyyy") : O.Format;
    } else if (V.Kind == TFormulaValue::Boolean && O.TrueText.isEmpty() && O.FalseText.isEmpty()) {
        // With texts of its own for true or false the object prints words, and the cell then takes
        // those words below.
        C.Value = V.AsBool();
    } else {
        C.Value = Text;
    }
    return C;
}

void TRun::AddObject(TLevel& L, const TReportObject& O, int GroupLevel, TBand& Band, std::vector<TSheetCell>* Cells)
{
    auto Cell = [&](const TFormulaValue& V, const QString& Text, const QString& Currency = QString()) {
        // Null values and empty texts make no cell; a row of nothing but these adds no row to the
        // sheet.
        if (Cells && !V.IsNull() && !(V.Kind == TFormulaValue::String && Text.isEmpty()))
            Cells->push_back(SheetCell(O, V, Text, Currency));
    };
    switch (O.Kind) {
    case TObjectKind::Text: {
        const QString Text = Template(O.Text).Evaluate(L);
        Cell(TFormulaValue::FromString(Text), Text);
        return AddText(O, Text, Band);
    }
    case TObjectKind::Memo: {
        // An expression takes precedence over the memo's text template.
        const QString Text = O.Expr.isEmpty() ? Template(O.Text).Evaluate(L) : L.Eval(O.Expr).Display();
        Cell(TFormulaValue::FromString(Text), Text);
        return AddText(O, Text, Band);
    }
    case TObjectKind::Field: {
        TFormulaValue V;
        QString Currency;
        const QString Text = FieldText(L, O, V, Currency);
        Cell(V, Text, Currency);
        return AddText(O, Text, Band);
    }
    case TObjectKind::Summary: {
        const TFormulaValue V = Summary(L, O, GroupLevel);
        const QString Text = O.Format.isEmpty() || V.Kind != TFormulaValue::Number ? V.Display() : FormatFloat(O.Format, V.Num);
        Cell(V, Text);
        return AddText(O, Text, Band);
    }
    case TObjectKind::Line: {
        TPageItem I;
        I.Kind = TPageItem::Line;
        // For a line the rectangle's corners are its two end points.
        I.Rect = QRectF(QPointF(O.X, O.Y), QPointF(O.X2, O.Y2));
        I.LineWidth = O.LineWidth;
        I.BorderColor = O.BorderColor;
        Band.Items.push_back(I);
        return;
    }
    case TObjectKind::Box: {
        TPageItem I;
        I.Kind = TPageItem::Box;
        I.Rect = QRectF(O.X, O.Y, O.Width, O.Height);
        I.LineWidth = O.LineWidth;
        I.BorderColor = O.BorderColor;
        I.Fill = O.Fill;
        Band.Items.push_back(I);
        return;
    }
    case TObjectKind::Picture: return AddPicture(L, O, Band);
    case TObjectKind::Subreport: return AddSubreport(L, O, Band);
    }
}

QString TRun::FieldText(TLevel& L, const TReportObject& O, TFormulaValue& V, QString& Symbol)
{
    // The value goes back to the caller as well, because the sheet cell needs it unformatted.
    V = L.Eval(O.Expr);
    QString Text;
    if (V.Kind == TFormulaValue::Boolean && (!O.TrueText.isEmpty() || !O.FalseText.isEmpty()))
        Text = V.AsBool() ? O.TrueText : O.FalseText;
    else if (V.Kind == TFormulaValue::Number && !O.Format.isEmpty())
        Text = FormatFloat(O.Format, V.Num);
    else if (V.Kind == TFormulaValue::Date && !O.Format.isEmpty())
        Text = FormatDateTime(O.Format, V.Num);
    else
        Text = V.Display();
    // A Null value gets no symbol, or an empty amount would print as a lone currency sign.
    if (!O.Currency.isEmpty() && !V.IsNull()) {
        Symbol = L.Eval(O.Currency).Display();
        if (!Symbol.isEmpty())
            Text += QLatin1Char(' ') + Symbol;
    }
    return Text;
}

void TRun::AddText(const TReportObject& O, const QString& Text, TBand& Band) const
{
    TPageItem I;
    I.Kind = TPageItem::Text;
    // Measuring and breaking use the font that is stored with the item, so the line count agrees
    // with what is drawn.
    I.Font = Font(O.Font);
    const TTextMetrics M = MeasureFont(I.Font);
    I.LineHeight = M.LineHeight;
    I.Ascent = M.Ascent;
    I.Lines = BreakText(Text, I.Font, O.Width, O.Wrap, &I.Wrapped);
    double Height = O.Height;
    // Seven lines of 5 mm in a box of 10 mm make it 35 mm high. BuildBand notices the lower edge
    // and marks the band as grown.
    if (O.Grow)
        Height = std::max(Height, I.Lines.size() * M.LineHeight);
    else {
        // A box of fixed height shows whole lines only, but at least one. The small addition keeps
        // rounding from losing a line when the height is an exact multiple.
        const int Fit = std::max(1, static_cast<int>((O.Height + 1e-6) / M.LineHeight));
        if (I.Lines.size() > Fit) {
            I.Lines = I.Lines.mid(0, Fit);
            // Has to stay as long as Lines, as Split cuts both at the same place.
            I.Wrapped.resize(Fit);
        }
    }
    I.Rect = QRectF(O.X, O.Y, O.Width, Height);
    I.Align = O.Align;
    I.Border = O.Border;
    I.Fill = O.Fill;
    Band.Items.push_back(I);
}

// BMP, JPEG and PNG by content; a zlib stream holds a BMP of the catalogue.
QImage DecodePicture(const QByteArray& Bytes, const QString& Source)
{
    if (Bytes.isEmpty())
        return {};
    try {
        const QByteArray Plain = IsZlibStream(Bytes.left(2)) ? Inflate(Bytes) : Bytes;
        return DecodeGraphic(Plain, Source).ImageForDrawing();
    } catch (const Exception&) {
        return {};  // a damaged picture leaves its place empty, the document still prints
    }
}

// The bytes come from the object itself or, if it has an expression, from a field of the current
// record.
void TRun::AddPicture(TLevel& L, const TReportObject& O, TBand& Band) const
{
    QByteArray Bytes = O.Image;
    // A picture has to name one field directly: evaluated as a formula its bytes would be turned
    // into text and lost.
    static const QRegularExpression FieldRef(QStringLiteral("^\\s*\\{\\s*([^.{}]+)\\.([^{}]+)\\}\\s*$"));
    if (!O.Expr.isEmpty()) {
        const auto M = FieldRef.match(O.Expr);
        if (!M.hasMatch())
            throw EReportError(QStringLiteral("Ein Bild braucht ein Blobfeld der Form {Alias.Feld}, nicht \"%1\"").arg(O.Expr));
        const QVariant V = L.RawField(M.captured(1).trimmed(), M.captured(2).trimmed());
        // A Null or a value of another type gives no bytes, so the object's own image does not
        // show up in place of a missing one.
        Bytes = V.typeId() == QMetaType::QByteArray ? V.toByteArray() : QByteArray();
    }
    TPageItem I;
    I.Kind = TPageItem::Picture;
    I.Rect = QRectF(O.X, O.Y, O.Width, O.Height);
    I.Image = DecodePicture(Bytes, O.Expr);
    I.Fit = O.Fit;
    if (!I.Image.isNull())
        Band.Items.push_back(I);
}

// Lays out a sub-report as one stack of bands within the parent's band. Its sections' page break
// settings are not consulted here; the parent's band is split across pages as a whole.
void TRun::AddSubreport(TLevel& L, const TReportObject& O, TBand& Band)
{
    const TReportDefinition& SubDef = O.Subreport.front();
    TLevel Sub(*this, SubDef, OrdinalOf(SubDef));
    std::vector<TRangeTerm> Terms;
    for (const auto& Link : O.Links) {
        const int Dot = Link.Field.indexOf(QLatin1Char('.'));
        // Evaluated on the parent's current record, so each printing of the sub-report gets its
        // own rows. The value serves as lower and upper bound.
        const TFormulaValue V = L.Eval(Link.Parent, QStringLiteral("Unterbericht-Verknüpfung %1").arg(Link.Field));
        Terms.push_back({Link.Field.left(Dot), Link.Field.mid(Dot + 1), V, V});
    }
    Sub.Gather(Terms);
    double SubY = 0;
    std::vector<TPageItem> Items;
    WalkLevel(Sub, [&](const TReportSection& S, int GroupLevel) {
        if (Sub.Condition(S.Suppress))
            return;
        TBand B = BuildBand(Sub, S, GroupLevel);
        // SubY is the height of the sections placed so far, so this one goes directly beneath
        // them.
        Offset(B.Items, 0, SubY);
        Items.insert(Items.end(), B.Items.begin(), B.Items.end());
        SubY += B.Height;
    });
    Offset(Items, O.X, O.Y);
    Band.Items.insert(Band.Items.end(), Items.begin(), Items.end());
    // With an object 20 mm high and 85 mm of sections, the box ends 85 mm below O.Y, and BuildBand
    // grows the band that far. It has no line and no fill, so Split may drop its rest.
    if (SubY > O.Height) {  // the sub-report grows its section
        TPageItem Spacer;
        Spacer.Kind = TPageItem::Box;
        Spacer.Rect = QRectF(O.X, O.Y, 0, SubY);
        Spacer.LineWidth = 0;
        Spacer.BorderColor = Qt::transparent;
        Band.Items.push_back(Spacer);
    }
}

// Calculates over the current group, or over all records outside groups or with ReportScope. It
// works on the sorted records rather than on a running total, so a header can show the sum of rows
// not yet printed.
TFormulaValue TRun::Summary(TLevel& L, const TReportObject& O, int GroupLevel)
{
    const int Count = static_cast<int>(L.Records.size());
    const int At = std::max(0, L.Current);
    int From = 0, To = Count - 1;
    if (!O.ReportScope && GroupLevel >= 0 && Count > 0) {
        // The outer keys have to agree as well: the same inner value under another outer group is
        // a different group.
        auto SameGroup = [&](int A, int B) {
            for (int G = 0; G <= GroupLevel; ++G)
                if (CompareFormulaValues(L.GroupKeys[A][G], L.GroupKeys[B][G]) != 0)
                    return false;
            return true;
        };
        // Searches both ways from the current record; this is enough because Sort puts a group's
        // records side by side.
        From = To = At;
        while (From > 0 && SameGroup(From - 1, At))
            --From;
        while (To + 1 < Count && SameGroup(To + 1, At))
            ++To;
    }
    // If the group holds records 3 to 6 and record 5 is current, the total covers 3 to 6 and the
    // running value 3 to 5.
    if (O.Running)
        To = std::min(To, At);
    const int Saved = L.Current;
    double Sum = 0;
    int N = 0;
    std::optional<TFormulaValue> Min, Max;
    for (int I = From; I <= To && Count > 0; ++I) {
        L.SetCurrent(I);
        const TFormulaValue V = L.Eval(O.Expr);
        // Null values count neither for the number nor for the average: 4, Null and 8 average to
        // 6.
        if (V.IsNull())
            continue;
        ++N;
        if (V.Kind == TFormulaValue::Number)
            Sum += V.Num;
        if (!Min || CompareFormulaValues(V, *Min) < 0)
            Min = V;
        if (!Max || CompareFormulaValues(V, *Max) > 0)
            Max = V;
    }
    // Evaluating has moved the current record, so it is set back before the next object reads its
    // fields.
    L.SetCurrent(Saved);
    switch (O.Op) {
    case TSummaryOp::Sum: return TFormulaValue::FromNumber(Sum);
    case TSummaryOp::Count: return TFormulaValue::FromNumber(N);
    case TSummaryOp::Minimum: return Min.value_or(TFormulaValue());
    case TSummaryOp::Maximum: return Max.value_or(TFormulaValue());
    // Without values the average, like minimum and maximum, is Null, while sum and count are 0.
    case TSummaryOp::Average: return N ? TFormulaValue::FromNumber(Sum / N) : TFormulaValue();
    }
    return {};
}

TSavedData TRun::SavedData() const
{
    TSavedData D;
    D.PrintDate = DateTimeToIso(PrintDate, TIsoKind::Date);
    // The keys are in lower case; the name is saved as the definition spells it.
    for (const auto& [Key, Text] : FormulaTexts)
        for (const auto& F : Def.Formulas)
            if (F.Name.compare(Key, Qt::CaseInsensitive) == 0)
                D.Formulas.push_back({F.Name, Text});
    for (const auto& F : ReportDataFiles(Def)) {
        auto It = SourceData.find(F.Key.toLower());
        if (It == SourceData.end())
            continue;
        // Saves the rows as they were read, before selection and sorting, under the keys by which
        // TSavedProvider finds them.
        D.Sources.push_back({F.Key, It->second->Fields, It->second->Delivered});
    }
    return D;
}

} // namespace

std::vector<TReportSourceUse> ReportSourceUses(const TReportDefinition& Report)
{
    TReportRunOptions Options;
    // The constructor has already collected the fields, so no row needs to be read.
    return TRun(Report, Options).SourceUses();
}

int GatherReportRecords(const TReportDefinition& Report, const TReportRunOptions& Options)
{
    // Stops after reading, joining, selecting and sorting; no page is laid out.
    return TRun(Report, Options).Gather();
}

TReportRunResult RunReport(const TReportDefinition& Report, const TReportRunOptions& Options)
{
    return TRun(Report, Options).Execute();
}
