/*
 * Parses report formulas into a tree and evaluates that tree against a context that supplies
 * fields, other formulas' results, page values and variables. TParser keeps one token ahead in Tok
 * while the methods from Expression down to Primary build nodes by operator precedence; Eval then
 * walks the finished nodes, which no longer change. Both stages are bounded in depth, so a deep
 * formula ends in EFormulaTooDeep instead of exhausting the stack. The same tree yields the names
 * a formula refers to and the field ranges it implies. TTextTemplate cuts a text at its braces and
 * sends the placeholders through the same parser.
 */
#include "platform/reports/Formula.h"

#include "platform/os/Format.h"
#include "platform/reports/EReportError.h"

#include <algorithm>
#include <cmath>

namespace {

enum class TTok { End, Number, String, Field, FormulaRef, Ident, Op };

// One lexed piece of the source. A string's Text has its quotes removed, a FormulaRef's lacks
// braces and sign. Line and Column tell where the piece begins, counted from 1, and end up in the
// error texts.
struct TToken {
    TTok Kind = TTok::End;
    QString Text;   // identifiers lower-cased in Lower
    QString Lower;
    double Num = 0;
    int Line = 1, Column = 1;
};

bool IsIdentStart(QChar C) { return C.isLetter() || C == QLatin1Char('_'); }
bool IsIdentPart(QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_'); }

} // namespace

enum class TNodeKind {
    Literal, Field, FormulaRef, Variable, Call, Unary, Binary, InList, InRange, If, Assign, Declare, Sequence, List
};

// Filled while parsing, then handed on as a pointer to const. What Args holds depends on Kind; the
// only entry that may be null is the third of an If without else.
struct TFormulaNode {
    TNodeKind Kind;
    QString Name;        // field "alias.field", variable (lower case), function, operator
    QString Alias;       // field alias
    TFormulaValue Value; // literal; declared type default
    std::vector<std::shared_ptr<const TFormulaNode>> Args;
    // Kept in the node so that Make can check a new tree's height from its direct children,
    // without walking down again.
    int Depth = 1;       // of the tree below and including this node
};

using TNodePtr = std::shared_ptr<const TFormulaNode>;

namespace {

int DepthOf(const std::vector<TNodePtr>& Args)
{
    int Depth = 1;
    for (const auto& A : Args)
        if (A)
            Depth = std::max(Depth, A->Depth + 1);
    return Depth;
}

const QStringList TypeNames = {"numbervar", "currencyvar", "stringvar", "booleanvar", "datevar", "datetimevar"};
// Statement accepts these words and drops them, so they have no effect on the evaluation.
const QStringList EvaluationTimes = {"whileprintingrecords", "whilereadingrecords", "beforereadingrecords", "evaluateafter"};

class TParser {
public:
    // Reads the first token at once, because the parse methods expect Tok to hold the token they
    // are to look at.
    TParser(const QString& Text, const QString& Name) : Src(Text), FormulaName(Name) { Advance(); }

    // Semicolons may repeat or stand at the end. A single statement is returned without a Sequence
    // around it, which lets RangeTerms find a comparison at the root. A formula of blanks,
    // comments or evaluation words alone gives null.
    TNodePtr ParseAll()
    {
        std::vector<TNodePtr> Statements;
        while (Tok.Kind != TTok::End) {
            if (IsOp(";")) {
                Advance();
                continue;
            }
            if (auto S = Statement())
                Statements.push_back(S);
            // Without this check two expressions side by side, such as 1 2, would pass as two
            // statements.
            if (Tok.Kind != TTok::End && !IsOp(";"))
                Fail(QStringLiteral("\";\" erwartet, gefunden \"%1\"").arg(Tok.Text));
        }
        if (Statements.empty())
            return nullptr;
        return Statements.size() == 1 ? Statements[0] : Make(TNodeKind::Sequence, {}, Statements);
    }

private:
    QString Src;
    QString FormulaName;
    // Pos is the next unread character, just behind Tok; LineStart is where the current line
    // begins.
    int Pos = 0, Line = 1, LineStart = 0;
    TToken Tok;
    int Nesting = 0;

    // Counts one level of the parser's recursion while it lives.
    class TLevel {
    public:
        // Every cycle in the grammar passes one of these, in Expression, ListItems, Not or Unary.
        // That bounds the C++ stack for a long run of opening parentheses.
        explicit TLevel(TParser& P) : P(P)
        {
            if (++P.Nesting > MaxFormulaNesting)
                P.TooDeep(QStringLiteral("mehr als %1 Ebenen verschachtelt").arg(MaxFormulaNesting));
        }
        ~TLevel() { --P.Nesting; }
        TLevel(const TLevel&) = delete;
        TLevel& operator=(const TLevel&) = delete;

    private:
        TParser& P;
    };

    [[noreturn]] void TooDeep(const QString& Msg) const
    {
        throw EFormulaTooDeep(QStringLiteral("Formel \"%1\", Zeile %2, Spalte %3: %4")
                                  .arg(FormulaName).arg(Tok.Line).arg(Tok.Column).arg(Msg));
    }
    // Builds a node and checks its height. Operators in a row are read by a loop, which TLevel
    // does not count, yet each one adds a level to the tree: 1+2+3 is (1+2)+3 with depth 3. Eval
    // recurses along that depth, hence the limit.
    TNodePtr Make(TNodeKind Kind, const QString& Name = {}, std::vector<TNodePtr> Args = {}) const
    {
        auto N = std::make_shared<TFormulaNode>();
        N->Kind = Kind;
        N->Name = Name;
        // Has to be taken before Args is moved from below.
        N->Depth = DepthOf(Args);
        if (N->Depth > MaxFormulaChain)
            TooDeep(QStringLiteral("mehr als %1 Operatoren hintereinander").arg(MaxFormulaChain));
        N->Args = std::move(Args);
        return N;
    }

    [[noreturn]] void Fail(const QString& Msg) const
    {
        throw EReportError(QStringLiteral("Formel \"%1\", Zeile %2, Spalte %3: %4")
                               .arg(FormulaName).arg(Tok.Line).arg(Tok.Column).arg(Msg));
    }
    QChar At(int I) const { return I < Src.size() ? Src[I] : QChar(); }
    // CR, LF and CR LF each end one line (CR LF counts at its LF).
    bool IsLineEnd(int I) const
    {
        return At(I) == QLatin1Char('\n') || (At(I) == QLatin1Char('\r') && At(I + 1) != QLatin1Char('\n'));
    }
    void SkipBlanks()
    {
        for (;;) {
            const QChar C = At(Pos);
            if (IsLineEnd(Pos)) {
                ++Line;
                LineStart = ++Pos;
            } else if (C.isSpace())
                ++Pos;
            else if (C == QLatin1Char('/') && At(Pos + 1) == QLatin1Char('/')) {
                // Stops before the line end, so that the next round counts the line.
                while (Pos < Src.size() && !IsLineEnd(Pos))
                    ++Pos;
            } else
                return;
        }
    }
    // Replaces Tok with the next token. Its position is fixed before the token is read, so an
    // error inside a number or string points at its start. At the end of the text Tok stays End,
    // however often this is called.
    void Advance()
    {
        SkipBlanks();
        Tok = TToken();
        Tok.Line = Line;
        Tok.Column = Pos - LineStart + 1;
        if (Pos >= Src.size())
            return;
        const QChar C = At(Pos);
        if (C.isDigit() || (C == QLatin1Char('.') && At(Pos + 1).isDigit()))
            return LexNumber();
        if (C == QLatin1Char('"') || C == QLatin1Char('\''))
            return LexString(C);
        if (C == QLatin1Char('{'))
            return LexBraces();
        if (IsIdentStart(C)) {
            const int Start = Pos;
            while (IsIdentPart(At(Pos)))
                ++Pos;
            Tok.Kind = TTok::Ident;
            Tok.Text = Src.mid(Start, Pos - Start);
            Tok.Lower = Tok.Text.toLower();
            return;
        }
        static const QStringList Two = {":=", "<>", "<=", ">="};
        Tok.Kind = TTok::Op;
        // Two characters are tried first; otherwise <= would come out as < followed by =.
        Tok.Text = Src.mid(Pos, 2);
        if (Two.contains(Tok.Text)) {
            Pos += 2;
            return;
        }
        Tok.Text = QString(C);
        if (!QStringLiteral("=<>+-*/&()[],;:").contains(C))
            Fail(QStringLiteral("unerwartetes Zeichen \"%1\"").arg(C));
        ++Pos;
    }
    void LexNumber()
    {
        const int Start = Pos;
        while (At(Pos).isDigit() || At(Pos) == QLatin1Char('.'))
            ++Pos;
        bool Ok = false;
        Tok.Kind = TTok::Number;
        Tok.Text = Src.mid(Start, Pos - Start);
        Tok.Num = Tok.Text.toDouble(&Ok);
        if (!Ok)
            Fail(QStringLiteral("ungültige Zahl \"%1\"").arg(Tok.Text));
    }
    // A doubled quote inside is one quote character.
    void LexString(QChar Quote)
    {
        ++Pos;
        QString S;
        for (;;) {
            if (Pos >= Src.size())
                Fail(QStringLiteral("Zeichenkette ohne Ende"));
            const QChar C = At(Pos++);
            if (C == Quote) {
                // Pos is already behind C, so this looks one character ahead: in 'a''b' the second
                // inner quote is skipped and the text becomes a'b. The other kind of quote is an
                // ordinary character.
                if (At(Pos) != Quote)
                    break;
                ++Pos;
            }
            // Line ends inside a string belong to its text but still count, or later tokens would
            // report the wrong line.
            if (IsLineEnd(Pos - 1)) {
                ++Line;
                LineStart = Pos;
            }
            S += C;
        }
        Tok.Kind = TTok::String;
        Tok.Text = S;
    }
    // Reads up to the first closing brace. {@Name} and {?Name} both become a FormulaRef without
    // the sign, so nothing later can tell them apart. Any other content must have a dot, which
    // Primary relies on when it splits alias and field.
    void LexBraces()
    {
        const int End = Src.indexOf(QLatin1Char('}'), Pos);
        if (End < 0)
            Fail(QStringLiteral("\"}\" fehlt"));
        const QString Inside = Src.mid(Pos + 1, End - Pos - 1).trimmed();
        Pos = End + 1;
        if (Inside.startsWith(QLatin1Char('@')) || Inside.startsWith(QLatin1Char('?'))) {
            Tok.Kind = TTok::FormulaRef;
            Tok.Text = Inside.mid(1).trimmed();
            return;
        }
        if (!Inside.contains(QLatin1Char('.')))
            Fail(QStringLiteral("\"{%1}\" ist kein Feld der Form {Alias.Feld}").arg(Inside));
        Tok.Kind = TTok::Field;
        Tok.Text = Inside;
    }
    bool IsOp(const char* Op) const { return Tok.Kind == TTok::Op && Tok.Text == QLatin1String(Op); }
    // Compares the lower-cased text, so keywords match in any case; Word itself must be given in
    // lower case.
    bool IsWord(const char* Word) const { return Tok.Kind == TTok::Ident && Tok.Lower == QLatin1String(Word); }
    void Expect(const char* Op)
    {
        if (!IsOp(Op))
            Fail(QStringLiteral("\"%1\" erwartet").arg(QLatin1String(Op)));
        Advance();
    }
    void ExpectWord(const char* Word)
    {
        if (!IsWord(Word))
            Fail(QStringLiteral("\"%1\" erwartet").arg(QLatin1String(Word)));
        Advance();
    }

    // Returns null for an evaluation word, which ParseAll then leaves out. A scope word is read
    // and dropped: variables live in the context's Variables whichever scope word they had.
    TNodePtr Statement()
    {
        if (IsWord("global") || IsWord("local") || IsWord("shared"))
            Advance();
        if (Tok.Kind == TTok::Ident && TypeNames.contains(Tok.Lower))
            return Declaration();
        if (Tok.Kind == TTok::Ident && EvaluationTimes.contains(Tok.Lower)) {
            Advance();
            if (IsOp("(")) {  // EvaluateAfter({@Name})
                Advance();
                // Parsed for its syntax only. The node is discarded, so a formula named here does
                // not appear in References.
                Expression();
                Expect(")");
            }
            return nullptr;
        }
        return Expression();
    }
    // Builds the node by hand because Make does not fill Value, which here holds what the variable
    // starts with: an empty text, False, 0, or a default-constructed value for dates.
    TNodePtr Declaration()
    {
        const QString Type = Tok.Lower;
        Advance();
        if (Tok.Kind != TTok::Ident)
            Fail(QStringLiteral("Variablenname erwartet"));
        auto N = std::make_shared<TFormulaNode>();
        N->Kind = TNodeKind::Declare;
        N->Name = Tok.Lower;
        if (Type == QLatin1String("stringvar"))
            N->Value = TFormulaValue::FromString({});
        else if (Type == QLatin1String("booleanvar"))
            N->Value = TFormulaValue::FromBool(false);
        else if (Type == QLatin1String("datevar") || Type == QLatin1String("datetimevar"))
            N->Value = TFormulaValue();
        else
            N->Value = TFormulaValue::FromNumber(0);
        Advance();
        if (IsOp(":=")) {
            Advance();
            N->Args.push_back(Expression());
            N->Depth = DepthOf(N->Args);
        }
        return N;
    }
    // Recognises := by looking one token ahead. For x + 1 the token after x is +, so the lexer is
    // put back to x and Or reads it again.
    TNodePtr Expression()
    {
        TLevel Level(*this);
        if (Tok.Kind == TTok::Ident && !IsKeyword()) {
            const int SavePos = Pos, SaveLine = Line, SaveStart = LineStart;
            const TToken Name = Tok;
            Advance();
            if (IsOp(":=")) {
                Advance();
                // Recursing to the right makes a := b := 1 assign 1 to b and then to a.
                return Make(TNodeKind::Assign, Name.Lower, {Expression()});
            }
            // The line fields go back together with Pos; otherwise a line break behind the name
            // would be counted twice.
            Pos = SavePos;
            Line = SaveLine;
            LineStart = SaveStart;
            Tok = Name;
        }
        return Or();
    }
    // These words cannot name a variable or function. Without the test, Word would take a stray
    // then or else for a variable.
    bool IsKeyword() const
    {
        static const QStringList Words = {"if", "then", "else", "and", "or", "not", "in", "to", "true", "false"};
        return Words.contains(Tok.Lower);
    }
    // Binds loosest. This loop and those in And, Additive and Multiplicative group from the left,
    // so 10 - 3 - 2 is (10 - 3) - 2 and gives 5.
    TNodePtr Or()
    {
        TNodePtr L = And();
        while (IsWord("or")) {
            Advance();
            L = Make(TNodeKind::Binary, QStringLiteral("or"), {L, And()});
        }
        return L;
    }
    TNodePtr And()
    {
        TNodePtr L = Not();
        while (IsWord("and")) {
            Advance();
            L = Make(TNodeKind::Binary, QStringLiteral("and"), {L, Not()});
        }
        return L;
    }
    // Sits above the comparisons, so not a = b means not (a = b).
    TNodePtr Not()
    {
        if (IsWord("not")) {
            TLevel Level(*this);
            Advance();
            return Make(TNodeKind::Unary, QStringLiteral("not"), {Not()});
        }
        return Comparison();
    }
    // Takes at most one comparison: in a = b = c the second = is left over, and the caller reports
    // it as unexpected.
    TNodePtr Comparison()
    {
        TNodePtr L = Additive();
        static const QStringList Ops = {"=", "<>", "<", ">", "<=", ">="};
        if (Tok.Kind == TTok::Op && Ops.contains(Tok.Text)) {
            const QString Op = Tok.Text;
            Advance();
            return Make(TNodeKind::Binary, Op, {L, Additive()});
        }
        if (IsWord("in")) {
            Advance();
            if (IsOp("[")) {
                // Args[0] is the value looked for and the items start at Args[1]; EvalNode counts
                // on this order.
                std::vector<TNodePtr> Args{L};
                for (TNodePtr Item : ListItems())
                    Args.push_back(Item);
                return Make(TNodeKind::InList, {}, Args);
            }
            TNodePtr Low = Additive();
            ExpectWord("to");
            // Stored as value, low, high, the order both EvalNode and Terms read.
            return Make(TNodeKind::InRange, {}, {L, Low, Additive()});
        }
        return L;
    }
    // Accepts an empty list and a comma before the closing bracket. If the formula ends early,
    // Primary raises the error, which also keeps the loop from running on.
    std::vector<TNodePtr> ListItems()
    {
        TLevel Level(*this);
        Expect("[");
        std::vector<TNodePtr> Items;
        while (!IsOp("]")) {
            Items.push_back(Or());
            if (!IsOp("]"))
                Expect(",");
        }
        Advance();
        return Items;
    }
    TNodePtr Additive()
    {
        TNodePtr L = Multiplicative();
        while (IsOp("+") || IsOp("-") || IsOp("&")) {
            const QString Op = Tok.Text;
            Advance();
            L = Make(TNodeKind::Binary, Op, {L, Multiplicative()});
        }
        return L;
    }
    TNodePtr Multiplicative()
    {
        TNodePtr L = Unary();
        while (IsOp("*") || IsOp("/")) {
            const QString Op = Tok.Text;
            Advance();
            L = Make(TNodeKind::Binary, Op, {L, Unary()});
        }
        return L;
    }
    // Binds tighter than * and /, so -2 * 3 is (-2) * 3.
    TNodePtr Unary()
    {
        if (IsOp("-")) {
            TLevel Level(*this);
            Advance();
            return Make(TNodeKind::Unary, QStringLiteral("-"), {Unary()});
        }
        return Primary();
    }
    // The caller has already made V from Tok, so Advance may replace Tok here.
    TNodePtr Literal(const TFormulaValue& V)
    {
        auto N = std::make_shared<TFormulaNode>();
        N->Kind = TNodeKind::Literal;
        N->Value = V;
        Advance();
        return N;
    }
    // A parenthesised expression comes back as its bare node, because the shape of the tree
    // already holds the grouping. Paths without a return end in Fail, which throws, so control
    // does not run into the next case.
    TNodePtr Primary()
    {
        switch (Tok.Kind) {
        case TTok::Number: return Literal(TFormulaValue::FromNumber(Tok.Num));
        case TTok::String: return Literal(TFormulaValue::FromString(Tok.Text));
        case TTok::FormulaRef: {
            TNodePtr N = Make(TNodeKind::FormulaRef, Tok.Text);
            Advance();
            return N;
        }
        case TTok::Field: {
            auto N = std::make_shared<TFormulaNode>();
            N->Kind = TNodeKind::Field;
            // Splits at the first dot: {a.b.c} is field b.c of alias a. Upper and lower case stay
            // as written.
            const int Dot = Tok.Text.indexOf(QLatin1Char('.'));
            N->Alias = Tok.Text.left(Dot).trimmed();
            N->Name = Tok.Text.mid(Dot + 1).trimmed();
            Advance();
            return N;
        }
        case TTok::Op:
            if (IsOp("(")) {
                Advance();
                TNodePtr N = Expression();
                Expect(")");
                return N;
            }
            if (IsOp("["))
                return Make(TNodeKind::List, {}, ListItems());
            Fail(QStringLiteral("unerwartetes \"%1\"").arg(Tok.Text));
        case TTok::Ident: return Word();
        case TTok::End: Fail(QStringLiteral("Ausdruck erwartet, die Formel endet"));
        }
        Fail(QStringLiteral("Ausdruck erwartet"));
    }
    // Neither functions nor variables are looked up here; an unknown name is reported only when
    // the formula runs. Names are stored in lower case, which Call and Special expect.
    TNodePtr Word()
    {
        if (IsWord("true") || IsWord("false"))
            return Literal(TFormulaValue::FromBool(IsWord("true")));
        if (IsWord("if")) {
            Advance();
            TNodePtr Cond = Expression();
            ExpectWord("then");
            TNodePtr Then = Expression();
            TNodePtr Else;
            // An else belongs to the nearest if, since the inner Expression meets it first.
            if (IsWord("else")) {
                Advance();
                Else = Expression();
            }
            // Else is stored even when null: EvalNode reads Args[2] without checking the size.
            return Make(TNodeKind::If, {}, {Cond, Then, Else});
        }
        if (IsKeyword())
            Fail(QStringLiteral("unerwartetes \"%1\"").arg(Tok.Text));
        const QString Name = Tok.Lower;
        Advance();
        if (!IsOp("("))
            return Make(TNodeKind::Variable, Name);
        Advance();
        std::vector<TNodePtr> Args;
        while (!IsOp(")")) {
            Args.push_back(Expression());
            if (!IsOp(")"))
                Expect(",");
        }
        Advance();
        return Make(TNodeKind::Call, Name, Args);
    }
};

[[noreturn]] void RunError(const QString& Msg)
{
    throw EReportError(QStringLiteral("Fehler bei der Formelauswertung: %1").arg(Msg));
}

// Text is not converted, so "5" * 2 is an error. Null, boolean and date values pass with whatever
// Num holds.
double Number(const TFormulaValue& V)
{
    if (V.Kind == TFormulaValue::String)
        RunError(QStringLiteral("Zahl erwartet, Text \"%1\" gefunden").arg(V.Str));
    return V.Num;
}

QString Text(const TFormulaValue& V)
{
    return V.Kind == TFormulaValue::String ? V.Str : V.Display();
}

// One text operand makes it a text comparison by character code, in which case matters and 10 <
// "9" holds. Otherwise Num decides, so dates, numbers and booleans compare with one another.
int Compare(const TFormulaValue& A, const TFormulaValue& B)
{
    if (A.Kind == TFormulaValue::String || B.Kind == TFormulaValue::String)
        return Text(A).compare(Text(B));
    const double X = A.Num, Y = B.Num;
    return X < Y ? -1 : (X > Y ? 1 : 0);
}

TFormulaValue Eval(const TFormulaNode& N, TFormulaContext& C);

// Evaluates one argument on demand, and anew at each call. Missing arguments are reported here,
// surplus ones ignored. The null else of an If must not be asked for.
TFormulaValue Arg(const TFormulaNode& N, size_t I, TFormulaContext& C)
{
    if (I >= N.Args.size())
        RunError(QStringLiteral("%1 braucht mehr Argumente").arg(N.Name));
    return Eval(*N.Args[I], C);
}

// A number gets two decimals unless the second argument says otherwise: 1 selects the pattern
// #,##0.0, and 0 or less #,##0. For a date the second argument is a format pattern; for other
// kinds it is not even evaluated.
QString ToText(const TFormulaNode& N, TFormulaContext& C)
{
    const TFormulaValue V = Arg(N, 0, C);
    if (V.Kind == TFormulaValue::Number) {
        const int Decimals = N.Args.size() > 1 ? static_cast<int>(Number(Arg(N, 1, C))) : 2;
        return FormatFloat(Decimals > 0 ? QStringLiteral("#,##0.") + QString(Decimals, QLatin1Char('0'))
                                        : QStringLiteral("#,##0"), V.Num);
    }
    if (V.Kind == TFormulaValue::Date && N.Args.size() > 1)
        return FormatDateTime(Text(Arg(N, 1, C)), V.Num);
    return Text(V);
}

// Which picks from DecodeDate's results: 0 year, 1 month, 2 day. Null stays null instead of being
// decoded as a date.
TFormulaValue DatePart(const TFormulaNode& N, TFormulaContext& C, int Which)
{
    const TFormulaValue V = Arg(N, 0, C);
    if (V.IsNull())
        return {};
    int Parts[3];
    DecodeDate(V.Num, Parts[0], Parts[1], Parts[2]);
    return TFormulaValue::FromNumber(Parts[Which]);
}

TFormulaValue Call(const TFormulaNode& N, TFormulaContext& C)
{
    const QString& F = N.Name;
    auto S = [&](size_t I) { return Text(Arg(N, I, C)); };
    auto D = [&](size_t I) { return Number(Arg(N, I, C)); };
    if (F == QLatin1String("totext") || F == QLatin1String("cstr"))
        return TFormulaValue::FromString(ToText(N, C));
    if (F == QLatin1String("round")) {
        // A negative count rounds left of the point: Round(1234.5, -2) scales by 0.01 to 12.345,
        // rounds to 12 and gives 1200. Halves go away from zero.
        const double Scale = std::pow(10.0, N.Args.size() > 1 ? D(1) : 0);
        return TFormulaValue::FromNumber(std::round(D(0) * Scale) / Scale);
    }
    if (F == QLatin1String("abs"))
        return TFormulaValue::FromNumber(std::fabs(D(0)));
    if (F == QLatin1String("isnull"))
        return TFormulaValue::FromBool(Arg(N, 0, C).IsNull());
    if (F == QLatin1String("length") || F == QLatin1String("len"))
        return TFormulaValue::FromNumber(S(0).size());
    if (F == QLatin1String("left"))
        return TFormulaValue::FromString(S(0).left(static_cast<int>(D(1))));
    if (F == QLatin1String("right"))
        return TFormulaValue::FromString(S(0).right(static_cast<int>(D(1))));
    if (F == QLatin1String("mid")) {
        // Formulas count characters from 1, QString from 0: Mid("abcdef", 2, 3) starts at index 1
        // and gives bcd.
        const int Start = static_cast<int>(D(1)) - 1;
        return TFormulaValue::FromString(N.Args.size() > 2 ? S(0).mid(Start, static_cast<int>(D(2))) : S(0).mid(Start));
    }
    if (F == QLatin1String("trim"))
        return TFormulaValue::FromString(S(0).trimmed());
    if (F == QLatin1String("uppercase") || F == QLatin1String("ucase"))
        return TFormulaValue::FromString(S(0).toUpper());
    if (F == QLatin1String("lowercase") || F == QLatin1String("lcase"))
        return TFormulaValue::FromString(S(0).toLower());
    if (F == QLatin1String("chr"))
        return TFormulaValue::FromString(QString(QChar(static_cast<int>(D(0)))));
    if (F == QLatin1String("year"))
        return DatePart(N, C, 0);
    if (F == QLatin1String("month"))
        return DatePart(N, C, 1);
    if (F == QLatin1String("day"))
        return DatePart(N, C, 2);
    if (F == QLatin1String("date")) {
        TDateTime V = 0;
        if (!TryEncodeDate(static_cast<int>(D(0)), static_cast<int>(D(1)), static_cast<int>(D(2)), V))
            RunError(QStringLiteral("ungültiges Datum"));
        return TFormulaValue::FromDate(V);
    }
    RunError(QStringLiteral("unbekannte Funktion \"%1\"").arg(F));
}

// EvalNode asks here before it looks at the variables, so these names win over a variable of the
// same name. Found is separate from the result, so an empty special value is still told from an
// unknown name.
TFormulaValue Special(const QString& Name, TFormulaContext& C, bool& Found)
{
    Found = true;
    if (Name == QLatin1String("currentdate"))
        return TFormulaValue::FromDate(C.Today());
    static const QStringList Specials = {"pagenumber", "totalpagecount", "printdate", "printtime", "recordnumber"};
    for (const QString& S : Specials)
        if (Name == S)
            return C.SpecialValue(S);
    Found = false;
    return {};
}

TFormulaValue Binary(const TFormulaNode& N, TFormulaContext& C)
{
    const QString& Op = N.Name;
    // The right side is evaluated only if the left leaves the result open. In not IsNull({a.b})
    // and {a.b} > 5 a null field thus never reaches the comparison.
    if (Op == QLatin1String("and"))
        return TFormulaValue::FromBool(Arg(N, 0, C).AsBool() && Arg(N, 1, C).AsBool());
    if (Op == QLatin1String("or"))
        return TFormulaValue::FromBool(Arg(N, 0, C).AsBool() || Arg(N, 1, C).AsBool());
    const TFormulaValue A = Arg(N, 0, C), B = Arg(N, 1, C);
    // The & joins as text in any case, the + as soon as one side is text. This has to come before
    // the addition, where Number would reject the text.
    if (Op == QLatin1String("&") || (Op == QLatin1String("+") && (A.Kind == TFormulaValue::String || B.Kind == TFormulaValue::String)))
        return TFormulaValue::FromString(Text(A) + Text(B));
    if (Op == QLatin1String("+")) {
        const double V = Number(A) + Number(B);
        // The left side's kind decides: a date plus a number of days stays a date.
        return A.Kind == TFormulaValue::Date ? TFormulaValue::FromDate(V) : TFormulaValue::FromNumber(V);
    }
    if (Op == QLatin1String("-")) {
        const double V = Number(A) - Number(B);
        // Date minus date is a number, the days between them; date minus number is again a date.
        return A.Kind == TFormulaValue::Date && B.Kind != TFormulaValue::Date ? TFormulaValue::FromDate(V)
                                                                                : TFormulaValue::FromNumber(V);
    }
    if (Op == QLatin1String("*"))
        return TFormulaValue::FromNumber(Number(A) * Number(B));
    if (Op == QLatin1String("/")) {
        if (Number(B) == 0)
            RunError(QStringLiteral("Division durch Null"));
        return TFormulaValue::FromNumber(Number(A) / Number(B));
    }
    // Only the six comparisons are left; the parser builds no other operator, so the final else
    // stands for >=.
    const int Cmp = Compare(A, B);
    bool R = false;
    if (Op == QLatin1String("="))
        R = Cmp == 0;
    else if (Op == QLatin1String("<>"))
        R = Cmp != 0;
    else if (Op == QLatin1String("<"))
        R = Cmp < 0;
    else if (Op == QLatin1String(">"))
        R = Cmp > 0;
    else if (Op == QLatin1String("<="))
        R = Cmp <= 0;
    else
        R = Cmp >= 0;
    return TFormulaValue::FromBool(R);
}

TFormulaValue EvalNode(const TFormulaNode& N, TFormulaContext& C);

// Counts the evaluation's recursion, across formulas that name formulas.
thread_local int EvalDepth = 0;

// Nodes are evaluated through here so that each level counts. A context that runs a named formula
// through TFormula::Evaluate on the same thread continues the same count, so a formula that refers
// to itself ends in an error.
TFormulaValue Eval(const TFormulaNode& N, TFormulaContext& C)
{
    // Tested before the increment, since a throw at this point has no TLeave to take the count
    // back.
    if (EvalDepth >= MaxFormulaChain)
        throw EFormulaTooDeep(QStringLiteral("Fehler bei der Formelauswertung: Formeln sind mehr als %1 Ebenen tief "
                                             "ineinander verschachtelt").arg(MaxFormulaChain));
    ++EvalDepth;
    // Counts down on every way out, exceptions included; otherwise a failed formula would leave
    // less depth for the next one on this thread.
    struct TLeave {
        ~TLeave() { --EvalDepth; }
    } Leave;
    return EvalNode(N, C);
}

TFormulaValue EvalNode(const TFormulaNode& N, TFormulaContext& C)
{
    switch (N.Kind) {
    case TNodeKind::Literal: return N.Value;
    case TNodeKind::Field: return C.FieldValue(N.Alias, N.Name);
    case TNodeKind::FormulaRef: return C.FormulaValue(N.Name);
    case TNodeKind::Variable: {
        bool Found = false;
        TFormulaValue V = Special(N.Name, C, Found);
        if (Found)
            return V;
        auto It = C.Variables().find(N.Name);
        if (It == C.Variables().end())
            RunError(QStringLiteral("unbekannte Variable oder Funktion \"%1\"").arg(N.Name));
        return It->second;
    }
    case TNodeKind::Call: return Call(N, C);
    case TNodeKind::Unary: {
        const TFormulaValue V = Arg(N, 0, C);
        return N.Name == QLatin1String("not") ? TFormulaValue::FromBool(!V.AsBool()) : TFormulaValue::FromNumber(-Number(V));
    }
    case TNodeKind::Binary: return Binary(N, C);
    case TNodeKind::InList: {
        const TFormulaValue V = Arg(N, 0, C);
        // Items are evaluated in order until one is equal; the rest are skipped.
        for (size_t I = 1; I < N.Args.size(); ++I)
            if (Compare(V, Arg(N, I, C)) == 0)
                return TFormulaValue::FromBool(true);
        return TFormulaValue::FromBool(false);
    }
    case TNodeKind::InRange: {
        const TFormulaValue V = Arg(N, 0, C);
        // Both bounds belong to the range: 5 in 1 to 5 is true.
        return TFormulaValue::FromBool(Compare(V, Arg(N, 1, C)) >= 0 && Compare(V, Arg(N, 2, C)) <= 0);
    }
    case TNodeKind::If:
        if (Arg(N, 0, C).AsBool())
            return Arg(N, 1, C);
        return N.Args[2] ? Arg(N, 2, C) : TFormulaValue();
    // Needs no declaration, as the subscript creates a missing variable. The variable takes the
    // kind of the assigned value, whatever type it was declared with.
    case TNodeKind::Assign: return C.Variables()[N.Name] = Arg(N, 0, C);
    case TNodeKind::Declare: {
        auto It = C.Variables().find(N.Name);
        // A variable the context already has keeps its value, so a total can carry on between
        // evaluations. With numbervar x := x + 1 the first run enters 0 and stores 1; the next run
        // on the same Variables stores 2.
        if (It == C.Variables().end())
            It = C.Variables().emplace(N.Name, N.Value).first;
        if (!N.Args.empty())
            It->second = Arg(N, 0, C);
        return It->second;
    }
    case TNodeKind::Sequence: {
        // The last statement gives the result; the earlier ones matter through the variables they
        // set.
        TFormulaValue Last;
        for (const auto& S : N.Args)
            Last = Eval(*S, C);
        return Last;
    }
    // A list has a meaning only behind in, where Comparison takes the items directly and builds no
    // List node.
    case TNodeKind::List: RunError(QStringLiteral("eine Liste ist hier kein Wert"));
    }
    return {};
}

// Appends names from left to right, repeats included. Takes a pointer because an empty formula's
// root and a missing else are null.
void Collect(const TFormulaNode* N, QStringList& Fields, QStringList& Formulas)
{
    if (!N)
        return;
    if (N->Kind == TNodeKind::Field)
        Fields << N->Alias + QLatin1Char('.') + N->Name;
    if (N->Kind == TNodeKind::FormulaRef)
        Formulas << N->Name;
    for (const auto& A : N->Args)
        Collect(A.get(), Fields, Formulas);
}

// A constant: no field, formula, variable or page value inside.
std::optional<TFormulaValue> Constant(const TFormulaNode& N)
{
    QStringList Fields, Formulas;
    Collect(&N, Fields, Formulas);
    // Page values and CurrentDate are Variable nodes too, so this rules them out. Calls may stay,
    // since their results depend on their arguments alone: Date(2024, 1, 31) is a constant.
    std::function<bool(const TFormulaNode&)> Pure = [&](const TFormulaNode& M) {
        if (M.Kind == TNodeKind::Variable || M.Kind == TNodeKind::Assign || M.Kind == TNodeKind::Declare)
            return false;
        for (const auto& A : M.Args)
            if (A && !Pure(*A))
                return false;
        return true;
    };
    if (!Fields.isEmpty() || !Formulas.isEmpty() || !Pure(N))
        return std::nullopt;
    // Only fills the context parameter; the checks above leave no node that would ask it for a
    // value.
    struct TNoContext : TFormulaContext {
        TFormulaValue FieldValue(const QString&, const QString&) override { return {}; }
        TFormulaValue FormulaValue(const QString&) override { return {}; }
        TFormulaValue SpecialValue(const QString&) override { return {}; }
    } None;
    // A constant part that fails, such as 1 / 0, simply gives no range.
    try {
        return Eval(N, None);
    } catch (const EReportError&) {
        return std::nullopt;
    }
}

// Collects ranges that must hold for the whole formula to be true. Both sides of an and qualify.
// What stands under or, not or a list is passed over, which only widens the result, so the formula
// itself still has to be evaluated for each record.
void Terms(const TFormulaNode& N, std::vector<TRangeTerm>& Out)
{
    if (N.Kind == TNodeKind::Binary && N.Name == QLatin1String("and")) {
        Terms(*N.Args[0], Out);
        Terms(*N.Args[1], Out);
        return;
    }
    if (N.Kind == TNodeKind::InRange && N.Args[0]->Kind == TNodeKind::Field) {
        auto Low = Constant(*N.Args[1]), High = Constant(*N.Args[2]);
        if (Low && High)
            Out.push_back({N.Args[0]->Alias, N.Args[0]->Name, Low, High});
        return;
    }
    if (N.Kind != TNodeKind::Binary || N.Args.size() != 2)
        return;
    const bool FieldLeft = N.Args[0]->Kind == TNodeKind::Field;
    const TFormulaNode& F = FieldLeft ? *N.Args[0] : *N.Args[1];
    if (F.Kind != TNodeKind::Field)
        return;
    // Empty when two fields are compared, because the other side then contains a field.
    const auto V = Constant(FieldLeft ? *N.Args[1] : *N.Args[0]);
    if (!V)
        return;
    QString Op = N.Name;
    if (!FieldLeft)  // 5 < {x} is {x} > 5
        Op = Op == "<" ? ">" : Op == ">" ? "<" : Op == "<=" ? ">=" : Op == ">=" ? "<=" : Op;
    TRangeTerm T{F.Alias, F.Name, {}, {}};
    // Equality is a range with one value at both ends: {a.b} = 5 gives Low 5 and High 5. With an
    // inequality the other end stays unset, and <> gives no range.
    if (Op == QLatin1String("="))
        T.Low = T.High = V;
    else if (Op == QLatin1String(">=") || Op == QLatin1String(">"))
        T.Low = V;  // the bound itself is read and dropped by the selection
    else if (Op == QLatin1String("<=") || Op == QLatin1String("<"))
        T.High = V;
    else
        return;
    Out.push_back(T);
}

} // namespace

QString TFormulaValue::Display() const
{
    switch (Kind) {
    case Null: return {};
    case String: return Str;
    case Boolean: return AsBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Date: return FormatDateTime(QStringLiteral("dd.mm.yyyy"), Num);
    // Whole numbers show no decimals, others two: 1234 takes #,##0 and 1234.5 takes #,##0.00. From
    // 1e15 on, two decimals are used in any case.
    case Number:
        return FormatFloat(Num == std::floor(Num) && std::fabs(Num) < 1e15 ? QStringLiteral("#,##0")
                                                                            : QStringLiteral("#,##0.00"), Num);
    }
    return {};
}

TDateTime TFormulaContext::Today() const
{
    return Date();
}

// An empty text leaves Root null, which the methods below accept. Syntax errors leave as
// EReportError, with Name in the text.
TFormula TFormula::Parse(const QString& Text, const QString& Name)
{
    TFormula F;
    F.FormulaName = Name;
    F.Root = TParser(Text, Name).ParseAll();
    return F;
}

TFormulaValue TFormula::Evaluate(TFormulaContext& Context) const
{
    return Root ? Eval(*Root, Context) : TFormulaValue();
}

void TFormula::References(QStringList& Fields, QStringList& Formulas) const
{
    Collect(Root.get(), Fields, Formulas);
}

std::vector<TRangeTerm> TFormula::RangeTerms() const
{
    std::vector<TRangeTerm> Out;
    if (Root)
        Terms(*Root, Out);
    return Out;
}

// Turns a text into literal and formula parts: Nr. {k.nr}! becomes a literal, a reference and a
// literal. Formulas are parsed once, here, so syntax errors show before anything is evaluated.
TTextTemplate TTextTemplate::Parse(const QString& Text, const QString& Name)
{
    TTextTemplate T;
    int I = 0;
    while (I < Text.size()) {
        const int Open = Text.indexOf(QLatin1Char('{'), I);
        if (Open < 0) {
            T.Parts.push_back({Text.mid(I), {}});
            break;
        }
        if (Open > I)
            T.Parts.push_back({Text.mid(I, Open - I), {}});
        // Depth becomes 1 at Open itself and returns to 0 at its partner, so {Round({a.b}, 1)}
        // closes at the last brace and not at the inner one.
        int Depth = 0, Close = Open;
        for (; Close < Text.size(); ++Close) {
            Depth += Text[Close] == QLatin1Char('{') ? 1 : Text[Close] == QLatin1Char('}') ? -1 : 0;
            if (Depth == 0)
                break;
        }
        if (Close >= Text.size())
            throw EReportError(QStringLiteral("Text \"%1\": \"}\" fehlt").arg(Name));
        const QString Inside = Text.mid(Open + 1, Close - Open - 1);
        // {alias.field} and {@Name} are references themselves; anything else an expression.
        const bool Reference = Inside.startsWith(QLatin1Char('@')) || (Inside.contains(QLatin1Char('.')) && !Inside.contains(QLatin1Char('{')) && !Inside.contains(QLatin1Char('(')));
        // A reference keeps its braces because LexBraces reads them; an expression goes in
        // without. Line and column in errors count from the start of this piece, not of the whole
        // text.
        T.Parts.push_back({{}, TFormula::Parse(Reference ? Text.mid(Open, Close - Open + 1) : Inside, Name)});
        I = Close + 1;
    }
    return T;
}

QString TTextTemplate::Evaluate(TFormulaContext& Context) const
{
    QString Out;
    // An empty Expr marks a literal part.
    for (const Part& P : Parts)
        Out += P.Expr.IsEmpty() ? P.Literal : P.Expr.Evaluate(Context).Display();
    return Out;
}

void TTextTemplate::References(QStringList& Fields, QStringList& Formulas) const
{
    for (const Part& P : Parts)
        P.Expr.References(Fields, Formulas);
}

// Doubles the quotes so that LexString turns each pair back into one. The caller adds the outer
// quotes, which must be double ones.
QString QuoteFormulaString(const QString& Text)
{
    QString Out = Text;
    return Out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
}

// Opens Compare to other code, so that values are ordered there just as the comparisons inside
// formulas order them.
int CompareFormulaValues(const TFormulaValue& A, const TFormulaValue& B)
{
    return Compare(A, B);
}
