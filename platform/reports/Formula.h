#pragma once
// The formula language of selections and formulas: one lexer, parser and
// evaluator. Evaluation is pure: values come only from the context (the
// report's current record, its formulas, the run's variables and page
// numbers); nothing is read, started or written.
#include "platform/os/TDateTime.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct TFormulaValue {
    enum TKind { Null, Number, String, Boolean, Date };
    TKind Kind = Null;
    double Num = 0;     // Number, Date (days), Boolean (0 or 1)
    QString Str;

    static TFormulaValue FromNumber(double V) { return {Number, V, {}}; }
    static TFormulaValue FromString(const QString& V) { return {String, 0, V}; }
    static TFormulaValue FromBool(bool V) { return {Boolean, V ? 1.0 : 0.0, {}}; }
    static TFormulaValue FromDate(TDateTime V) { return {Date, V, {}}; }
    bool IsNull() const { return Kind == Null; }
    bool AsBool() const { return Num != 0; }
    // The German display: "1.234,56", "31.12.2025", "Wahr"/"Falsch" as True/False.
    QString Display() const;
    bool operator==(const TFormulaValue&) const = default;
};

// What a formula may look at while it is evaluated.
class TFormulaContext {
public:
    virtual ~TFormulaContext() = default;
    virtual TFormulaValue FieldValue(const QString& Alias, const QString& Field) = 0;
    virtual TFormulaValue FormulaValue(const QString& Name) = 0;
    // PageNumber, TotalPageCount, PrintDate, PrintTime, RecordNumber.
    virtual TFormulaValue SpecialValue(const QString& Name) = 0;
    // Variables of the run, by lower-case name; one scope for all formulas
    // of a run, sub-reports included.
    virtual std::map<QString, TFormulaValue>& Variables() { return OwnVariables; }
    std::map<QString, TFormulaValue> OwnVariables;
    virtual TDateTime Today() const;
};

// A bound of a selection on one field: what an engine range can carry.
struct TRangeTerm {
    QString Alias, Field;
    std::optional<TFormulaValue> Low, High;  // inclusive
};

struct TFormulaNode;

// How deep a formula may nest: brackets, function calls, "if", "not" and
// signs each open a level. A report file is read from outside and parsed
// recursively; without a bound a few kilobytes of "(((" overflow the stack.
constexpr int MaxFormulaNesting = 200;
// How long one chain of operators ("1 + 1 + … + 1") may grow: the chain is a
// tree as deep as it is long, and evaluation walks it recursively. The same
// bound holds for one evaluation as a whole, formulas named by formulas
// included.
constexpr int MaxFormulaChain = 5 * MaxFormulaNesting;

class TFormula {
public:
    TFormula() = default;
    // Raises EReportError naming Name, the line and the column when Text does
    // not parse. An empty text is a formula without value (Null); as a
    // selection it selects everything.
    static TFormula Parse(const QString& Text, const QString& Name);
    bool IsEmpty() const { return !Root; }
    TFormulaValue Evaluate(TFormulaContext& Context) const;
    // Field references "alias.field" and formula names "@name", as written.
    void References(QStringList& Fields, QStringList& Formulas) const;
    // The top-level conjuncts that compare a field with a constant.
    std::vector<TRangeTerm> RangeTerms() const;
    const QString& Name() const { return FormulaName; }

private:
    std::shared_ptr<const TFormulaNode> Root;
    QString FormulaName;
};

// A static text with embedded {…} expressions: "Seite {PageNumber} von
// {TotalPageCount}", "{buchung.Name}", "{@Titel}".
class TTextTemplate {
public:
    static TTextTemplate Parse(const QString& Text, const QString& Name);
    QString Evaluate(TFormulaContext& Context) const;
    void References(QStringList& Fields, QStringList& Formulas) const;

private:
    struct Part {
        QString Literal;
        TFormula Expr;
    };
    std::vector<Part> Parts;
};

// A text put between the double quotes of a formula or selection: every
// double quote doubled, so the text stays one string whatever it holds.
// Text without quotes comes back unchanged.
QString QuoteFormulaString(const QString& Text);

// The order formulas compare in: text with text, everything else by number
// (dates by day, Booleans as 0 and 1); Null as "" or 0.
int CompareFormulaValues(const TFormulaValue& A, const TFormulaValue& B);
