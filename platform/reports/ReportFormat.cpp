/*
 * Turns a report definition into XML and back, from memory or by file name. TReader descends
 * through the document element by element: Begin captures the attributes, the typed getters take
 * them, End rejects the rest, and only then are the children read, because those overwrite the
 * captured state. TWriter walks the same structure and leaves out many values that equal a
 * default, so the defaults on both sides have to agree. Sub-reports send both classes back into
 * their own report methods. Input that the reader refuses ends in an EReportError that names file,
 * line and column.
 */
#include "platform/reports/ReportFormat.h"

#include "platform/os/FileNames.h"
#include "platform/os/FileWrite.h"
#include "platform/reports/EReportError.h"
#include "platform/reports/Formula.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <map>
#include <tuple>

// Written out rather than defaulted: clang 14 crashes on a defaulted
// comparison that recurses through Subreport back into itself.
bool TReportObject::operator==(const TReportObject& O) const
{
    // The tuple holds references, so nothing is copied. Only what is listed here counts: a field
    // added to TReportObject but not to this list would let two different objects compare equal.
    auto Fields = [](const TReportObject& R) {
        return std::tie(R.Kind, R.X, R.Y, R.Width, R.Height, R.X2, R.Y2, R.Suppress, R.Text, R.Expr, R.Format,
                        R.TrueText, R.FalseText, R.Currency, R.Font, R.Align, R.Wrap, R.Grow, R.Border, R.BorderColor,
                        R.Fill, R.LineWidth, R.Fit, R.Image, R.Op, R.ReportScope, R.Running, R.Links);
    };
    if (Fields(*this) != Fields(O) || Subreport.size() != O.Subreport.size())
        return false;
    for (size_t i = 0; i < Subreport.size(); ++i)
        if (!(Subreport[i] == O.Subreport[i]))
            return false;
    return true;
}

namespace {

// This table and the next serve both directions: the reader looks up the element name, NameOf
// searches for the value. Each kind must therefore appear exactly once, and a kind without an
// entry would be written with an empty element name.
const std::map<QString, TSectionKind> SectionNames = {
    {QStringLiteral("reportHeader"), TSectionKind::ReportHeader},
    {QStringLiteral("pageHeader"), TSectionKind::PageHeader},
    {QStringLiteral("details"), TSectionKind::Details},
    {QStringLiteral("pageFooter"), TSectionKind::PageFooter},
    {QStringLiteral("reportFooter"), TSectionKind::ReportFooter},
    {QStringLiteral("groupHeader"), TSectionKind::GroupHeader},
    {QStringLiteral("groupFooter"), TSectionKind::GroupFooter},
};
const std::map<QString, TObjectKind> ObjectNames = {
    {QStringLiteral("text"), TObjectKind::Text},       {QStringLiteral("field"), TObjectKind::Field},
    {QStringLiteral("memo"), TObjectKind::Memo},       {QStringLiteral("line"), TObjectKind::Line},
    {QStringLiteral("box"), TObjectKind::Box},         {QStringLiteral("picture"), TObjectKind::Picture},
    {QStringLiteral("summary"), TObjectKind::Summary}, {QStringLiteral("subreport"), TObjectKind::Subreport},
};
// In these lists the position is the enum value: the reader casts the index it found and the
// writer indexes with the enum. "landscape" is at 1 and so becomes TOrientation 1. Reordering a
// list or its enum changes what existing files mean; the first entry is also the default that the
// writer leaves out.
const QStringList PaperNames = {"A4", "A5", "Letter"};
const QStringList OrientationNames = {"portrait", "landscape"};
const QStringList AlignNames = {"left", "center", "right", "justify"};
const QStringList FitNames = {"aspect", "stretch", "clip"};
const QStringList OpNames = {"sum", "count", "minimum", "maximum", "average"};

template <typename Map>
QString NameOf(const Map& Names, typename Map::mapped_type Value)
{
    for (const auto& [Name, V] : Names)
        if (V == Value)
            return Name;
    return {};
}

// One element's attributes, taken one by one; what is left over is an error.
class TReader {
public:
    TReader(const QByteArray& Xml, const QString& Name) : X(Xml), FileName(Name) {}

    // Skips what stands before the root element and refuses a DTD on the way, before any content
    // that could use its entities is read. If the input is empty or broken, the loop ends with the
    // parser's error set, and CheckXml reports that before the root name is looked at.
    TReportDefinition ReadDocument()
    {
        while (!X.atEnd()) {
            X.readNext();
            if (X.tokenType() == QXmlStreamReader::DTD)
                Fail(QStringLiteral("Eine DTD ist in Berichtsdateien nicht erlaubt"));
            if (X.isStartElement())
                break;
        }
        CheckXml();
        if (X.name() != QLatin1String("report"))
            Fail(QStringLiteral("Das Wurzelelement muss <report> heißen"));
        TReportDefinition R = ReadReport(true);
        // Reading on to the end lets the parser find what is wrong after the root element, such as
        // a second root; otherwise such a file would be accepted.
        while (!X.atEnd())
            X.readNext();
        CheckXml();
        return R;
    }

private:
    QXmlStreamReader X;
    QString FileName;
    QXmlStreamAttributes Attrs;
    QSet<QString> Taken;
    qint64 ElementLine = 0, ElementColumn = 0;  // where the current element starts
    int SubreportDepth = 0;

    [[noreturn]] void Fail(const QString& Msg) { FailAt(X.lineNumber(), X.columnNumber(), Msg); }
    [[noreturn]] void FailAt(qint64 Line, qint64 Column, const QString& Msg)
    {
        throw EReportError(QStringLiteral("Berichtsdatei \"%1\", Zeile %2, Spalte %3: %4")
                               .arg(FileName).arg(Line).arg(Column).arg(Msg));
    }
    // A formula nested too deep would overflow the stack wherever it is
    // parsed or run; such a file is refused here, at the element that holds
    // it. Other mistakes in a formula are reported when the report runs.
    void CheckNesting(const QString& Text, bool Template = false)
    {
        if (Text.trimmed().isEmpty())
            return;
        try {
            if (Template)
                TTextTemplate::Parse(Text, QStringLiteral("Text"));
            else
                TFormula::Parse(Text, QStringLiteral("Formel"));
        } catch (const EFormulaTooDeep& E) {
            // FailAt throws from inside this handler, and the handler below belongs to the same
            // try, so it does not swallow the new error. The stored element position is used
            // because the parser may already stand at the end of the element's text.
            FailAt(ElementLine, ElementColumn, E.Message());
        } catch (const EReportError&) {
        }
    }
    void CheckXml()
    {
        if (X.hasError())
            Fail(QStringLiteral("kein gültiges XML (%1)").arg(X.errorString()));
    }
    // Has to run while the parser still stands on the start tag. Clearing Taken keeps names
    // accepted on an earlier element from excusing the same names here.
    void Begin()
    {
        Attrs = X.attributes();
        Taken.clear();
        ElementLine = X.lineNumber();
        ElementColumn = X.columnNumber();
    }
    // Compares the attributes present with the names asked for so far, so every getter call must
    // come before it. Which names are asked for can depend on the element: trueText is accepted on
    // a field but refused on a text, because only the field branch of ReadObject asks for it.
    void End()
    {
        for (const auto& A : Attrs)
            if (!Taken.contains(A.name().toString()))
                Fail(QStringLiteral("unbekanntes Attribut \"%1\" an <%2>").arg(A.name(), X.name()));
    }
    // Marks the name as taken even when the attribute is absent, which does no harm as End looks
    // only at attributes that are present. An attribute that is present but empty yields the empty
    // text, not Default.
    QString Str(const char* Name, const QString& Default = {})
    {
        Taken.insert(QLatin1String(Name));
        return Attrs.hasAttribute(QLatin1String(Name)) ? Attrs.value(QLatin1String(Name)).toString() : Default;
    }
    QString Required(const char* Name)
    {
        if (!Attrs.hasAttribute(QLatin1String(Name)))
            Fail(QStringLiteral("Attribut \"%1\" fehlt an <%2>").arg(QLatin1String(Name), X.name()));
        return Str(Name);
    }
    // An empty attribute counts as absent and gives Default. The text is read with a decimal point
    // whatever the system language: "12.5" is accepted, "12,5" is refused.
    double Num(const char* Name, double Default)
    {
        const QString S = Str(Name);
        if (S.isEmpty())
            return Default;
        bool Ok = false;
        const double V = S.toDouble(&Ok);
        // "nan" and "inf" read as numbers but are no place or size on a page.
        if (!Ok || !std::isfinite(V))
            Fail(QStringLiteral("\"%1\" ist keine Zahl (Attribut %2)").arg(S, QLatin1String(Name)));
        return V;
    }
    bool Bool(const char* Name, bool Default)
    {
        const QString S = Str(Name);
        if (S.isEmpty())
            return Default;
        if (S != QLatin1String("true") && S != QLatin1String("false"))
            Fail(QStringLiteral("\"%1\" ist weder true noch false (Attribut %2)").arg(S, QLatin1String(Name)));
        return S == QLatin1String("true");
    }
    // Gives the index in Names, which callers cast to an enum or compare with 1. The match is
    // case-sensitive: with {"inner", "outer"}, "outer" gives 1 and "Outer" fails.
    int Choice(const char* Name, const QStringList& Names, int Default)
    {
        const QString S = Str(Name);
        if (S.isEmpty())
            return Default;
        const int I = Names.indexOf(S);
        if (I < 0)
            Fail(QStringLiteral("\"%1\" ist kein erlaubter Wert für %2 (%3)").arg(S, QLatin1String(Name), Names.join(", ")));
        return I;
    }
    QColor Color(const char* Name, const QColor& Default)
    {
        const QString S = Str(Name);
        if (S.isEmpty())
            return Default;
        // QColor also understands colour names such as "red"; the test for "#" shuts them out.
        const QColor C = QColor::fromString(S);
        if (!C.isValid() || !S.startsWith(QLatin1Char('#')))
            Fail(QStringLiteral("\"%1\" ist keine Farbe der Form #RRGGBB").arg(S));
        return C;
    }
    // Children of the current element, each handled by Child; text between
    // them is an error unless blank.
    template <typename F>
    void Children(F Child)
    {
        // Child has to read its element up to the matching end tag. If it stopped earlier, the
        // child's end tag would end this loop too soon and the rest of the parent would go to the
        // wrong caller. Comments match no branch and are skipped. On broken XML readNext does not
        // return EndElement, so CheckXml gets to report the error.
        while (X.readNext() != QXmlStreamReader::EndElement) {
            CheckXml();
            if (X.isStartElement())
                Child(X.name().toString());
            else if (X.isCharacters() && !X.isWhitespace())
                Fail(QStringLiteral("Text ist hier nicht erlaubt"));
            else if (X.atEnd())
                Fail(QStringLiteral("Datei endet vorzeitig"));
        }
    }
    [[noreturn]] void Unknown(const QString& Name) { Fail(QStringLiteral("unbekanntes Element <%1>").arg(Name)); }
    QString Text()
    {
        const QString T = X.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        CheckXml();
        return T;
    }

    // Reads the outermost report and, through ReadSubreport, each nested one; each needs its own
    // format attribute. Children may come in any order: repeated sections, formulas and groups are
    // appended in file order, whereas a second page or selection replaces the first.
    TReportDefinition ReadReport(bool TopLevel)
    {
        Begin();
        const QString Format = Required("format");
        bool Ok = false;
        const int Version = Format.toInt(&Ok);
        if (!Ok || Version < 1)
            Fail(QStringLiteral("ungültige Formatversion \"%1\"").arg(Format));
        // The version is judged before End looks for unknown attributes, so a file of a later
        // format that carries a new attribute here is reported as too new, not as having an
        // unknown attribute.
        if (Version > ReportFormatVersion)
            Fail(QStringLiteral("Die Datei hat das Format %1, dieses Programm liest nur bis Format %2")
                     .arg(Version).arg(ReportFormatVersion));
        End();
        TReportDefinition R;
        // Saved data is accepted in the outermost report only, and the group sections only inside
        // a group; elsewhere these names end in Unknown.
        Children([&](const QString& N) {
            if (N == QLatin1String("page"))
                R.Page = ReadPage();
            else if (N == QLatin1String("data"))
                ReadData(R);
            else if (N == QLatin1String("selection")) {
                // The comma operator runs left to right: capture the attributes, refuse any that
                // are there, then read the text.
                R.Selection = (Begin(), End(), Text());
                CheckNesting(R.Selection);
            }
            else if (N == QLatin1String("formula"))
                R.Formulas.push_back(ReadFormula());
            else if (N == QLatin1String("group"))
                R.Groups.push_back(ReadGroup());
            else if (N == QLatin1String("saveddata") && TopLevel)
                R.Saved.push_back(ReadSaved());
            else if (SectionNames.contains(N) && N != QLatin1String("groupHeader") && N != QLatin1String("groupFooter"))
                SectionList(R, SectionNames.at(N)).push_back(ReadSection(SectionNames.at(N)));
            else
                Unknown(N);
        });
        return R;
    }
    // Group sections never get here, since ReadReport filters them out first, so the default
    // branch stands for Details alone.
    static std::vector<TReportSection>& SectionList(TReportDefinition& R, TSectionKind K)
    {
        switch (K) {
        case TSectionKind::ReportHeader: return R.ReportHeader;
        case TSectionKind::PageHeader: return R.PageHeader;
        case TSectionKind::PageFooter: return R.PageFooter;
        case TSectionKind::ReportFooter: return R.ReportFooter;
        default: return R.Details;
        }
    }
    TReportPage ReadPage()
    {
        Begin();
        // Margins missing from the file keep what a fresh TReportPage holds; paper and orientation
        // fall back to the first list entry, A4 and portrait.
        TReportPage P;
        P.Paper = static_cast<TPaper>(Choice("paper", PaperNames, 0));
        P.Orientation = static_cast<TOrientation>(Choice("orientation", OrientationNames, 0));
        P.Left = Num("left", P.Left);
        P.Top = Num("top", P.Top);
        P.Right = Num("right", P.Right);
        P.Bottom = Num("bottom", P.Bottom);
        End();
        Children([&](const QString& N) { Unknown(N); });
        return P;
    }
    void ReadData(TReportDefinition& R)
    {
        Begin();
        End();
        Children([&](const QString& N) {
            if (N != QLatin1String("source"))
                Unknown(N);
            R.Sources.push_back(ReadSource());
        });
    }
    TReportSource ReadSource()
    {
        Begin();
        TReportSource S;
        S.Alias = Required("alias");
        S.Table = Required("table");
        S.Database = Str("database", S.Database);
        S.Parent = Str("parent");
        S.Kind = static_cast<TLinkKind>(Choice("kind", {"lookup", "detail"}, 1));
        S.Outer = Choice("join", {"inner", "outer"}, 0) == 1;
        End();
        Children([&](const QString& N) {
            if (N == QLatin1String("link"))
                S.Links.push_back(ReadLink());
            else if (N == QLatin1String("sort")) {
                Begin();
                TReportSort Sort{Required("field"), Choice("order", {"ascending", "descending"}, 0) == 1};
                End();
                Children([&](const QString& M) { Unknown(M); });
                S.Sorts.push_back(Sort);
            } else
                Unknown(N);
        });
        // Can be tested only after the children, since links arrive as child elements. A parent
        // without links passes.
        if (!S.Links.empty() && S.Parent.isEmpty())
            Fail(QStringLiteral("Quelle \"%1\" hat Verknüpfungen, aber kein Attribut parent").arg(S.Alias));
        return S;
    }
    TReportLink ReadLink()
    {
        Begin();
        TReportLink L{Required("field"), Required("parent")};
        End();
        CheckNesting(L.Parent);
        Children([&](const QString& N) { Unknown(N); });
        return L;
    }
    TReportFormula ReadFormula()
    {
        Begin();
        TReportFormula F;
        F.Name = Required("name");
        End();
        F.Text = Text();
        CheckNesting(F.Text);
        return F;
    }
    TReportGroup ReadGroup()
    {
        Begin();
        TReportGroup G;
        G.By = Required("by");
        G.Descending = Choice("order", {"ascending", "descending"}, 0) == 1;
        End();
        CheckNesting(G.By);
        Children([&](const QString& N) {
            if (N == QLatin1String("groupHeader"))
                G.Header = ReadSection(TSectionKind::GroupHeader);
            else if (N == QLatin1String("groupFooter"))
                G.Footer = ReadSection(TSectionKind::GroupFooter);
            else
                Unknown(N);
        });
        return G;
    }
    TReportSection ReadSection(TSectionKind Kind)
    {
        Begin();
        TReportSection S;
        S.Kind = Kind;
        S.Height = Num("height", S.Height);
        if (S.Height < 0)
            Fail(QStringLiteral("Die Höhe eines Bereichs darf nicht negativ sein (%1 mm)").arg(S.Height));
        S.CanGrow = Bool("canGrow", false);
        S.KeepTogether = Bool("keepTogether", false);
        S.Suppress = Str("suppress");
        S.NewPageBefore = Str("newPageBefore");
        S.NewPageAfter = Str("newPageAfter");
        End();
        for (const QString* Formula : {&S.Suppress, &S.NewPageBefore, &S.NewPageAfter})
            CheckNesting(*Formula);
        Children([&](const QString& N) {
            if (!ObjectNames.contains(N))
                Unknown(N);
            S.Objects.push_back(ReadObject(ObjectNames.at(N)));
        });
        return S;
    }
    void ReadFont(TReportFont& F)
    {
        F.Family = Str("font", F.Family);
        F.Size = Num("size", F.Size);
        F.Bold = Bool("bold", false);
        F.Italic = Bool("italic", false);
        F.Underline = Bool("underline", false);
        F.Color = Color("color", F.Color);
    }
    // One method reads all object kinds into the same struct. The kind decides which attributes
    // are asked for, and through End also which are allowed. The content comes last: template
    // text, an image, a sub-report, or nothing.
    TReportObject ReadObject(TObjectKind Kind)
    {
        Begin();
        TReportObject O;
        O.Kind = Kind;
        O.X = Num("x", 0);
        O.Y = Num("y", 0);
        O.Suppress = Str("suppress");
        // A line is given by its two end points, and a missing end coordinate takes that of the
        // start, so X and Y must be read first. With x=10, y=5 and x2=60 alone, Y2 becomes 5 and
        // the line is horizontal.
        if (Kind == TObjectKind::Line) {
            O.X2 = Num("x2", O.X);
            O.Y2 = Num("y2", O.Y);
        } else {
            O.Width = Num("width", 0);
            O.Height = Num("height", 0);
        }
        const bool Textual = Kind == TObjectKind::Text || Kind == TObjectKind::Field || Kind == TObjectKind::Memo
                             || Kind == TObjectKind::Summary;
        if (Textual) {
            ReadFont(O.Font);
            O.Align = static_cast<TTextAlign>(Choice("align", AlignNames, 0));
            // A memo wraps and grows unless told otherwise, other texts do not; Object in the
            // writer uses the same defaults.
            O.Wrap = Bool("wrap", Kind == TObjectKind::Memo);
            O.Grow = Bool("grow", Kind == TObjectKind::Memo);
            O.Border = Num("border", 0);
            O.Fill = Color("fill", QColor());
            O.Format = Str("format");
        }
        // Field and summary cannot do without an expression. A memo may carry its own text and a
        // picture its own image instead, so for them it is optional.
        if (Kind == TObjectKind::Field || Kind == TObjectKind::Summary || Kind == TObjectKind::Picture
            || Kind == TObjectKind::Memo)
            O.Expr = Kind == TObjectKind::Memo || Kind == TObjectKind::Picture ? Str("expr") : Required("expr");
        if (Kind == TObjectKind::Field) {
            O.TrueText = Str("trueText");
            O.FalseText = Str("falseText");
            O.Currency = Str("currency");
        }
        if (Kind == TObjectKind::Summary) {
            O.Op = static_cast<TSummaryOp>(Choice("op", OpNames, 0));
            O.ReportScope = Choice("scope", {"group", "report"}, 0) == 1;
            O.Running = Bool("running", false);
        }
        // The attribute "color" means the line or border colour here and the font colour in
        // ReadFont. No kind takes both paths.
        if (Kind == TObjectKind::Line || Kind == TObjectKind::Box) {
            O.LineWidth = Num("lineWidth", O.LineWidth);
            O.BorderColor = Color("color", O.BorderColor);
        }
        if (Kind == TObjectKind::Box)
            O.Fill = Color("fill", QColor());
        if (Kind == TObjectKind::Picture)
            O.Fit = static_cast<TFit>(Choice("fit", FitNames, 0));
        End();
        for (const QString* Formula : {&O.Suppress, &O.Expr, &O.Currency})
            CheckNesting(*Formula);
        // An expression on a memo rules out text content: the element then goes to the last
        // branch, where any non-blank text is an error. The flag true has the text checked as a
        // template, so the depth limit applies to the expressions in its braces.
        if (Kind == TObjectKind::Text || (Kind == TObjectKind::Memo && O.Expr.isEmpty())) {
            O.Text = Text();
            CheckNesting(O.Text, true);
        }
        else if (Kind == TObjectKind::Picture)
            ReadPictureContent(O);
        else if (Kind == TObjectKind::Subreport)
            ReadSubreport(O);
        else
            Children([&](const QString& N) { Unknown(N); });
        return O;
    }
    void ReadPictureContent(TReportObject& O)
    {
        // The image is optional; if several are given, the last one stays. Line breaks within the
        // Base64 text do no harm, as the decoder skips characters outside its alphabet.
        Children([&](const QString& N) {
            if (N != QLatin1String("image"))
                Unknown(N);
            Begin();
            End();
            O.Image = QByteArray::fromBase64(Text().toLatin1());
        });
    }
    // SubreportDepth counts the reports nested around the current object. In the outermost report
    // it is 0; an object within the 200th nested report sees 200 and is refused, so 200 levels
    // pass and a 201st does not.
    void ReadSubreport(TReportObject& O)
    {
        // Reading, comparing, writing and running a report all descend into
        // its sub-reports recursively.
        if (SubreportDepth >= MaxFormulaNesting)
            Fail(QStringLiteral("Unterberichte sind mehr als %1 Ebenen tief verschachtelt").arg(MaxFormulaNesting));
        // A second report inside one object is refused as an unknown element, so the list ends up
        // with exactly one entry.
        Children([&](const QString& N) {
            if (N == QLatin1String("link"))
                O.Links.push_back(ReadLink());
            else if (N == QLatin1String("report") && O.Subreport.empty()) {
                ++SubreportDepth;
                O.Subreport.push_back(ReadReport(false));
                --SubreportDepth;
            } else
                Unknown(N);
        });
        if (O.Subreport.empty())
            Fail(QStringLiteral("Unterbericht ohne <report>"));
    }
    TSavedData ReadSaved()
    {
        Begin();
        TSavedData D;
        D.PrintDate = Str("printDate");
        End();
        Children([&](const QString& N) {
            if (N == QLatin1String("formula"))
                D.Formulas.push_back(ReadFormula());
            else if (N == QLatin1String("rows"))
                D.Sources.push_back(ReadRows());
            else
                Unknown(N);
        });
        return D;
    }
    // Field names are joined by ";", and each row must bring one value per name in the same order:
    // fields "Nr;Name" needs two values in each row. Without the count check, a field's index
    // could point past the end of a short row.
    TSavedRows ReadRows()
    {
        Begin();
        TSavedRows S;
        S.Alias = Required("alias");
        S.Fields = Required("fields").split(QLatin1Char(';'));
        End();
        Children([&](const QString& N) {
            if (N != QLatin1String("row"))
                Unknown(N);
            Begin();
            End();
            std::vector<QVariant> Row;
            Children([&](const QString& V) {
                if (V != QLatin1String("v"))
                    Unknown(V);
                Begin();
                const QString Type = Str("t");
                End();
                Row.push_back(SavedValue(Type, Text()));
            });
            if (Row.size() != static_cast<size_t>(S.Fields.size()))
                Fail(QStringLiteral("Zeile mit %1 statt %2 Werten").arg(Row.size()).arg(S.Fields.size()));
            S.Rows.push_back(std::move(Row));
        });
        return S;
    }
    // The counterpart of Value in the writer. A value without a type is a null QVariant whatever
    // text it has, which keeps null apart from the empty string, stored as type "s" with no text.
    QVariant SavedValue(const QString& Type, const QString& Text)
    {
        if (Type.isEmpty())
            return {};
        if (Type == QLatin1String("s"))
            return Text;
        if (Type == QLatin1String("i"))
            return Text.toLongLong();
        if (Type == QLatin1String("n")) {
            // The conversion gives infinity for a number beyond the range of a double; that is
            // refused, as in Num.
            const double V = Text.toDouble();
            if (!std::isfinite(V))
                Fail(QStringLiteral("\"%1\" ist keine Zahl").arg(Text));
            return V;
        }
        if (Type == QLatin1String("b"))
            return Text == QLatin1String("true");
        if (Type == QLatin1String("d"))
            return QDateTime::fromString(Text, Qt::ISODateWithMs);
        if (Type == QLatin1String("x"))
            return QByteArray::fromBase64(Text.toLatin1());
        Fail(QStringLiteral("unbekannter Werttyp \"%1\"").arg(Type));
    }
};

// The shortest text that reads back as the same number: a report written
// and read again is the same report.
QString Num(double V)
{
    // A fixed precision would not do: 6 digits lose part of 0.1234567, and 17 digits turn 0.1 into
    // 0.10000000000000001.
    return QString::number(V, 'g', QLocale::FloatingPointShortest);
}

// Writes the elements in the form TReader expects. The stream writer takes attributes only between
// a start tag and the first content, so each method writes all attributes before text or child
// elements.
class TWriter {
public:
    // W keeps the pointer to Out, so the array has to outlive this object. The indentation added
    // by auto-formatting is blank text between elements, which Children skips.
    explicit TWriter(QByteArray& Out) : W(&Out) { W.setAutoFormatting(true); }
    void Document(const TReportDefinition& R)
    {
        W.writeStartDocument();
        Report(R);
        W.writeEndDocument();
    }

private:
    QXmlStreamWriter W;

    // The Attr overloads omit a value that equals Default. The reader then supplies its own
    // default, so changing one on either side alone changes what a file means. With no Default
    // given, an empty text is omitted.
    void Attr(const char* Name, const QString& V, const QString& Default = {})
    {
        if (V != Default)
            W.writeAttribute(QLatin1String(Name), V);
    }
    void Attr(const char* Name, double V, double Default) { if (V != Default) W.writeAttribute(QLatin1String(Name), Num(V)); }
    void Attr(const char* Name, bool V, bool Default)
    {
        if (V != Default)
            W.writeAttribute(QLatin1String(Name), V ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void Attr(const char* Name, const QColor& V, const QColor& Default)
    {
        if (V != Default)
            W.writeAttribute(QLatin1String(Name), V.name());
    }
    // Also called for each sub-report, which therefore carries the format number that ReadReport
    // requires. The reader goes by element name, so the order of the different parts is free; the
    // order within each list has to stay.
    void Report(const TReportDefinition& R)
    {
        W.writeStartElement(QStringLiteral("report"));
        W.writeAttribute(QStringLiteral("format"), QString::number(ReportFormatVersion));
        Page(R.Page);
        if (!R.Sources.empty()) {
            W.writeStartElement(QStringLiteral("data"));
            for (const auto& S : R.Sources)
                Source(S);
            W.writeEndElement();
        }
        if (!R.Selection.isEmpty())
            W.writeTextElement(QStringLiteral("selection"), R.Selection);
        for (const auto& F : R.Formulas)
            Formula(F);
        Sections(R.ReportHeader);
        Sections(R.PageHeader);
        for (const auto& G : R.Groups)
            Group(G);
        Sections(R.Details);
        Sections(R.PageFooter);
        Sections(R.ReportFooter);
        for (const auto& D : R.Saved)
            Saved(D);
        W.writeEndElement();
    }
    void Page(const TReportPage& P)
    {
        const TReportPage D;
        if (P == D)
            return;
        W.writeStartElement(QStringLiteral("page"));
        Attr("paper", PaperNames[static_cast<int>(P.Paper)], PaperNames[0]);
        Attr("orientation", OrientationNames[static_cast<int>(P.Orientation)], OrientationNames[0]);
        Attr("left", P.Left, D.Left);
        Attr("top", P.Top, D.Top);
        Attr("right", P.Right, D.Right);
        Attr("bottom", P.Bottom, D.Bottom);
        W.writeEndElement();
    }
    void Source(const TReportSource& S)
    {
        W.writeStartElement(QStringLiteral("source"));
        // Alias and table are mandatory for the reader even when empty, so the default here is a
        // control character and not the empty text, which Attr would leave out.
        Attr("alias", S.Alias, QStringLiteral("\x01"));
        Attr("table", S.Table, QStringLiteral("\x01"));
        // Has to be the same name that a fresh TReportSource has as Database, because ReadSource
        // falls back on that.
        Attr("database", S.Database, QStringLiteral("Daruze"));
        Attr("parent", S.Parent);
        Attr("kind", S.Kind == TLinkKind::Lookup ? QStringLiteral("lookup") : QStringLiteral("detail"), QStringLiteral("detail"));
        Attr("join", S.Outer ? QStringLiteral("outer") : QStringLiteral("inner"), QStringLiteral("inner"));
        Links(S.Links);
        for (const auto& Sort : S.Sorts) {
            W.writeStartElement(QStringLiteral("sort"));
            W.writeAttribute(QStringLiteral("field"), Sort.Field);
            Attr("order", Sort.Descending ? QStringLiteral("descending") : QStringLiteral("ascending"), QStringLiteral("ascending"));
            W.writeEndElement();
        }
        W.writeEndElement();
    }
    void Links(const std::vector<TReportLink>& Links)
    {
        for (const auto& L : Links) {
            W.writeStartElement(QStringLiteral("link"));
            W.writeAttribute(QStringLiteral("field"), L.Field);
            W.writeAttribute(QStringLiteral("parent"), L.Parent);
            W.writeEndElement();
        }
    }
    void Formula(const TReportFormula& F)
    {
        W.writeStartElement(QStringLiteral("formula"));
        W.writeAttribute(QStringLiteral("name"), F.Name);
        // Markup characters are escaped here, so a formula that compares with "<" comes back
        // unchanged.
        W.writeCharacters(F.Text);
        W.writeEndElement();
    }
    void Group(const TReportGroup& G)
    {
        W.writeStartElement(QStringLiteral("group"));
        W.writeAttribute(QStringLiteral("by"), G.By);
        Attr("order", G.Descending ? QStringLiteral("descending") : QStringLiteral("ascending"), QStringLiteral("ascending"));
        Section(G.Header);
        Section(G.Footer);
        W.writeEndElement();
    }
    void Sections(const std::vector<TReportSection>& List)
    {
        for (const auto& S : List)
            Section(S);
    }
    void Section(const TReportSection& S)
    {
        W.writeStartElement(NameOf(SectionNames, S.Kind));
        W.writeAttribute(QStringLiteral("height"), Num(S.Height));
        Attr("canGrow", S.CanGrow, false);
        Attr("keepTogether", S.KeepTogether, false);
        Attr("suppress", S.Suppress);
        Attr("newPageBefore", S.NewPageBefore);
        Attr("newPageAfter", S.NewPageAfter);
        for (const auto& O : S.Objects)
            Object(O);
        W.writeEndElement();
    }
    void Object(const TReportObject& O)
    {
        // A fresh object supplies the defaults for font, line width and border colour. ReadObject
        // starts from a fresh object too, so both sides agree without the values being repeated
        // here.
        const TReportObject D;
        const TObjectKind K = O.Kind;
        W.writeStartElement(NameOf(ObjectNames, K));
        Attr("x", O.X, -1);
        Attr("y", O.Y, -1);
        if (K == TObjectKind::Line) {
            Attr("x2", O.X2, -1);
            Attr("y2", O.Y2, -1);
        } else {
            Attr("width", O.Width, -1);
            Attr("height", O.Height, -1);
        }
        Attr("suppress", O.Suppress);
        const bool Textual = K == TObjectKind::Text || K == TObjectKind::Field || K == TObjectKind::Memo
                             || K == TObjectKind::Summary;
        if (Textual) {
            Attr("font", O.Font.Family, D.Font.Family);
            Attr("size", O.Font.Size, D.Font.Size);
            Attr("bold", O.Font.Bold, false);
            Attr("italic", O.Font.Italic, false);
            Attr("underline", O.Font.Underline, false);
            Attr("color", O.Font.Color, D.Font.Color);
            Attr("align", AlignNames[static_cast<int>(O.Align)], AlignNames[0]);
            Attr("wrap", O.Wrap, K == TObjectKind::Memo);
            Attr("grow", O.Grow, K == TObjectKind::Memo);
            Attr("border", O.Border, 0);
            Attr("fill", O.Fill, QColor());
            Attr("format", O.Format);
        }
        Attr("expr", O.Expr);
        if (K == TObjectKind::Field) {
            Attr("trueText", O.TrueText);
            Attr("falseText", O.FalseText);
            Attr("currency", O.Currency);
        }
        if (K == TObjectKind::Summary) {
            Attr("op", OpNames[static_cast<int>(O.Op)], OpNames[0]);
            Attr("scope", O.ReportScope ? QStringLiteral("report") : QStringLiteral("group"), QStringLiteral("group"));
            Attr("running", O.Running, false);
        }
        if (K == TObjectKind::Line || K == TObjectKind::Box) {
            Attr("lineWidth", O.LineWidth, D.LineWidth);
            Attr("color", O.BorderColor, D.BorderColor);
        }
        if (K == TObjectKind::Box)
            Attr("fill", O.Fill, QColor());
        // The image is a child element, so it comes after the last attribute; raw bytes go through
        // Base64 because XML text cannot hold them.
        if (K == TObjectKind::Picture) {
            Attr("fit", FitNames[static_cast<int>(O.Fit)], FitNames[0]);
            if (!O.Image.isEmpty())
                W.writeTextElement(QStringLiteral("image"), QString::fromLatin1(O.Image.toBase64()));
        }
        // The same condition as in ReadObject. Text beside a memo's expression is not written,
        // since the reader would refuse it.
        if (K == TObjectKind::Text || (K == TObjectKind::Memo && O.Expr.isEmpty()))
            W.writeCharacters(O.Text);
        if (K == TObjectKind::Subreport) {
            Links(O.Links);
            for (const auto& R : O.Subreport)
                Report(R);
        }
        W.writeEndElement();
    }
    void Saved(const TSavedData& D)
    {
        W.writeStartElement(QStringLiteral("saveddata"));
        Attr("printDate", D.PrintDate);
        for (const auto& F : D.Formulas)
            Formula(F);
        for (const auto& S : D.Sources) {
            W.writeStartElement(QStringLiteral("rows"));
            W.writeAttribute(QStringLiteral("alias"), S.Alias);
            // Uses the separator at which ReadRows splits, so a field name must not contain ";".
            W.writeAttribute(QStringLiteral("fields"), S.Fields.join(QLatin1Char(';')));
            for (const auto& Row : S.Rows) {
                W.writeStartElement(QStringLiteral("row"));
                for (const QVariant& V : Row)
                    Value(V);
                W.writeEndElement();
            }
            W.writeEndElement();
        }
        W.writeEndElement();
    }
    // The type code lets SavedValue rebuild the value; a null variant gets none. The default
    // branch takes the integers: an int 5 is written as "i" and comes back as a 64-bit 5.
    void Value(const QVariant& V)
    {
        W.writeStartElement(QStringLiteral("v"));
        switch (V.typeId()) {
        case QMetaType::UnknownType: break;
        case QMetaType::QString: W.writeAttribute("t", "s"); W.writeCharacters(V.toString()); break;
        case QMetaType::Bool: W.writeAttribute("t", "b"); W.writeCharacters(V.toBool() ? "true" : "false"); break;
        case QMetaType::Double: W.writeAttribute("t", "n"); W.writeCharacters(Num(V.toDouble())); break;
        case QMetaType::QDateTime: W.writeAttribute("t", "d"); W.writeCharacters(V.toDateTime().toString(Qt::ISODateWithMs)); break;
        case QMetaType::QByteArray: W.writeAttribute("t", "x"); W.writeCharacters(QString::fromLatin1(V.toByteArray().toBase64())); break;
        default: W.writeAttribute("t", "i"); W.writeCharacters(QString::number(V.toLongLong())); break;
        }
        W.writeEndElement();
    }
};

} // namespace

TReportDefinition ReadReportXml(const QByteArray& Xml, const QString& Name)
{
    return TReader(Xml, Name).ReadDocument();
}

TReportDefinition ReadReportFile(const QString& FileName)
{
    QString Found;
    if (!FindFileNoCase(FileName, Found))
        throw EReportError(QStringLiteral("Die Berichtsdatei \"%1\" wurde nicht gefunden").arg(FileName));
    QFile F(Found);
    if (!F.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("Die Berichtsdatei \"%1\" kann nicht gelesen werden").arg(Found));
    // Passing Found makes parser errors name the path actually opened, not the one asked for.
    return ReadReportXml(F.readAll(), Found);
}

QByteArray WriteReportXml(const TReportDefinition& Report)
{
    QByteArray Out;
    TWriter(Out).Document(Report);
    return Out;
}

void WriteReportFile(const QString& FileName, const TReportDefinition& Report)
{
    // The whole XML is built before the write begins, so an exception while building leaves an
    // existing file as it was.
    WriteFileAtomically(ResolvePathNoCase(FileName), WriteReportXml(Report));
}
