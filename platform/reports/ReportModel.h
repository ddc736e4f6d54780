#pragma once
// The model of one report file: page, data sources, formulas, sections and
// their objects. Sizes and positions are millimetres; formula texts are kept
// as written and parsed when a run starts.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

constexpr int ReportFormatVersion = 1;

enum class TPaper { A4, A5, Letter };
enum class TOrientation { Portrait, Landscape };

struct TReportPage {
    TPaper Paper = TPaper::A4;
    TOrientation Orientation = TOrientation::Portrait;
    double Left = 10, Top = 10, Right = 10, Bottom = 10;
    bool operator==(const TReportPage&) const = default;
};

// One field pair of a link: the linked source's field, and the parent side as
// a formula (a field of the parent, a constant or any expression).
struct TReportLink {
    QString Field;
    QString Parent;
    bool operator==(const TReportLink&) const = default;
};

struct TReportSort {
    QString Field;
    bool Descending = false;
    bool operator==(const TReportSort&) const = default;
};

enum class TLinkKind { Lookup, Detail };

struct TReportSource {
    QString Alias;
    QString Table;
    QString Database = QStringLiteral("Daruze");
    QString Parent;                 // empty: no link
    TLinkKind Kind = TLinkKind::Detail;
    bool Outer = false;             // left outer join: a parent without rows stays
    std::vector<TReportLink> Links;
    std::vector<TReportSort> Sorts;
    bool operator==(const TReportSource&) const = default;
};

struct TReportFormula {
    QString Name;
    QString Text;
    bool operator==(const TReportFormula&) const = default;
};

enum class TObjectKind { Text, Field, Memo, Line, Box, Picture, Summary, Subreport };
enum class TTextAlign { Left, Center, Right, Justify };
enum class TFit { Aspect, Stretch, Clip };
enum class TSummaryOp { Sum, Count, Minimum, Maximum, Average };

struct TReportFont {
    QString Family = QStringLiteral("Arial");
    double Size = 10;
    bool Bold = false, Italic = false, Underline = false;
    QColor Color = Qt::black;
    bool operator==(const TReportFont&) const = default;
};

struct TReportDefinition;

struct TReportObject {
    TObjectKind Kind = TObjectKind::Text;
    double X = 0, Y = 0, Width = 0, Height = 0;  // a line runs from X,Y to X2,Y2
    double X2 = 0, Y2 = 0;
    QString Suppress;
    QString Text;          // text: static text with {…}; memo: the same
    QString Expr;          // field, memo, picture (a blob), summary
    QString Format;
    QString TrueText, FalseText;
    QString Currency;      // an expression giving the currency symbol
    TReportFont Font;
    TTextAlign Align = TTextAlign::Left;
    bool Wrap = false;
    bool Grow = false;     // false: clipped to its box
    double Border = 0;     // line width in mm; 0 none
    QColor BorderColor = Qt::black;
    QColor Fill;           // invalid: transparent
    double LineWidth = 0.2;
    TFit Fit = TFit::Aspect;
    QByteArray Image;      // an embedded picture's bytes
    TSummaryOp Op = TSummaryOp::Sum;
    bool ReportScope = false;  // summary over the whole report, else the enclosing group
    bool Running = false;      // running total up to the current record
    std::vector<TReportLink> Links;          // sub-report
    std::vector<TReportDefinition> Subreport;  // exactly one for a sub-report
    bool operator==(const TReportObject&) const;
};

enum class TSectionKind { ReportHeader, PageHeader, GroupHeader, Details, GroupFooter, PageFooter, ReportFooter };

struct TReportSection {
    TSectionKind Kind = TSectionKind::Details;
    double Height = 5;
    bool CanGrow = false;
    bool KeepTogether = false;
    QString Suppress, NewPageBefore, NewPageAfter;
    std::vector<TReportObject> Objects;
    bool operator==(const TReportSection&) const = default;
};

struct TReportGroup {
    QString By;
    bool Descending = false;
    // Defined below TReportDefinition: clang 14 fails on a section built
    // here, before the sub-report's type is complete.
    TReportGroup();
    TReportSection Header;
    TReportSection Footer;
    bool operator==(const TReportGroup&) const = default;
};

// Rows a source delivered, kept in a report file exported with its data.
struct TSavedRows {
    QString Alias;
    QStringList Fields;
    std::vector<std::vector<QVariant>> Rows;
    bool operator==(const TSavedRows&) const = default;
};

struct TSavedData {
    QString PrintDate;   // ISO date
    std::vector<TReportFormula> Formulas;
    std::vector<TSavedRows> Sources;
    bool operator==(const TSavedData&) const = default;
};

struct TReportDefinition {
    TReportPage Page;
    std::vector<TReportSource> Sources;
    QString Selection;
    std::vector<TReportFormula> Formulas;
    std::vector<TReportSection> ReportHeader, PageHeader, Details, PageFooter, ReportFooter;
    std::vector<TReportGroup> Groups;  // outermost first
    std::vector<TSavedData> Saved;     // at most one, top level only
    bool operator==(const TReportDefinition&) const = default;
};

inline TReportGroup::TReportGroup()
{
    Header.Kind = TSectionKind::GroupHeader;
    Header.Height = 0;
    Footer.Kind = TSectionKind::GroupFooter;
    Footer.Height = 0;
}
