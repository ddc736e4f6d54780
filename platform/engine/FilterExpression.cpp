/*
 * Turns a filter text into a tree of tests. Tokenize cuts the text into tokens, and Parser walks
 * them once by recursive descent, building Compare leaves joined by Junction and Negation nodes.
 * The tree can then be evaluated against a row or translated into a Storage::Condition, and both
 * must give the same answer. Any fault in the text ends in FilterError, which throws, so no
 * partial tree reaches the caller. Leaves refer to the data set's field objects and must not be
 * used after those are gone.
 */
#include "platform/engine/FilterExpression.h"

#include "platform/engine/TDataSet.h"
#include "platform/os/Format.h"

#include <vector>

namespace {

// In the order of Storage::Condition::Op.
enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// Value holds the text without its quotes or brackets. A default token is of type End, which
// Parser::Peek relies on.
struct Token {
    enum Kind { End, Name, Number, Text, Operator, Open, Close } Type = End;
    QString Value;
};

// Both parts are filled in by one arg call, so a "%2" inside the filter text is not taken for a
// placeholder.
[[noreturn]] void FilterError(const QString& Text, const QString& Why)
{
    DatabaseError(QStringLiteral("Fehler im Filterausdruck \"%1\": %2.").arg(Text, Why));
}

// The words and, or, not, true and false come out as plain Name tokens; the parser tells them
// apart by where they stand. No End token is appended.
std::vector<Token> Tokenize(const QString& Text)
{
    std::vector<Token> Tokens;
    int i = 0;
    const int N = static_cast<int>(Text.size());
    while (i < N) {
        QChar C = Text[i];
        if (C.isSpace()) {
            ++i;
        } else if (C == QLatin1Char('(') || C == QLatin1Char(')')) {
            Tokens.push_back({C == QLatin1Char('(') ? Token::Open : Token::Close, C});
            ++i;
        } else if (C == QLatin1Char('\'')) {
            QString V;
            for (++i;; ++i) {
                if (i >= N)
                    FilterError(Text, QStringLiteral("Anführungszeichen nicht geschlossen"));
                if (Text[i] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote within the text: 'O''Neil' gives
                    // O'Neil. Both characters are skipped, or the second would end the text.
                    if (i + 1 < N && Text[i + 1] == QLatin1Char('\'')) {
                        V += QLatin1Char('\'');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                V += Text[i];
            }
            Tokens.push_back({Token::Text, V});
        } else if (C == QLatin1Char('[')) {
            // Brackets allow names with blanks or signs, such as [Art Nr], which would otherwise
            // fall into several tokens.
            int Close = Text.indexOf(QLatin1Char(']'), i);
            if (Close < 0)
                FilterError(Text, QStringLiteral("Klammer ] fehlt"));
            Tokens.push_back({Token::Name, Text.mid(i + 1, Close - i - 1)});
            i = Close + 1;
        } else if (QStringLiteral("<>=").contains(C)) {
            QString V = C;
            // Takes the longer operator first, so "<=" is not read as "<" and "=". "==" also
            // passes as one token and is refused later in Comparison.
            if (i + 1 < N && (Text[i + 1] == QLatin1Char('=') || (C == QLatin1Char('<') && Text[i + 1] == QLatin1Char('>'))))
                V += Text[++i];
            ++i;
            // A minus counts as a sign only directly before a digit, as there is no arithmetic.
            // "1.2.3" passes here as one token; for a number field Literal refuses it.
            Tokens.push_back({Token::Operator, V});
        } else if (C.isDigit() || ((C == QLatin1Char('-') || C == QLatin1Char('.')) && i + 1 < N && Text[i + 1].isDigit())) {
            int Start = i++;
            while (i < N && (Text[i].isDigit() || Text[i] == QLatin1Char('.')))
                ++i;
            Tokens.push_back({Token::Number, Text.mid(Start, i - Start)});
        } else if (C.isLetter() || C == QLatin1Char('_')) {
            int Start = i++;
            while (i < N && (Text[i].isLetterOrNumber() || Text[i] == QLatin1Char('_')))
                ++i;
            Tokens.push_back({Token::Name, Text.mid(Start, i - Start)});
        } else {
            FilterError(Text, QStringLiteral("unerwartetes Zeichen '%1'").arg(C));
        }
    }
    return Tokens;
}

// One field tested against one literal. The literal is kept both as text and as number, and
// IsText, fixed from the field's type, decides which of the two is used.
class Compare : public TFilterExpression {
public:
    Compare(const TField& Field, Op O, const QVariant& Literal)
        : Field(Field), IsText(Field.DataType() == ftString || Field.DataType() == ftMemo), O(O), Text(Literal.toString()),
          Number(Literal.toDouble())
    {
    }

    bool Evaluate(const TDataSet&, bool CaseInsensitive) const override
    {
        QVariant V = Field.Data();
        // Both branches reduce the comparison to the sign of C, so the operators below are written
        // once.
        int C = 0;
        if (IsText) {
            // A null text equals ''.
            C = V.toString().compare(Text, CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        } else {
            // A null number, date or Boolean equals no literal.
            if (V.isNull())
                return O == Op::Ne;
            double Have = V.toDouble();
            C = Have < Number ? -1 : Have > Number ? 1 : 0;
        }
        switch (O) {
        case Op::Eq: return C == 0;
        case Op::Ne: return C != 0;
        case Op::Lt: return C < 0;
        case Op::Gt: return C > 0;
        case Op::Le: return C <= 0;
        case Op::Ge: return C >= 0;
        }
        return false;
    }

    // Calculated fields and types other than text, numbers and Booleans are refused, dates among
    // them; such a filter has to be tested through Evaluate.
    bool Translate(Storage::Condition& Out) const override
    {
        TFieldType T = Field.DataType();
        bool Number = T == ftSmallint || T == ftInteger || T == ftAutoInc || T == ftFloat || T == ftCurrency || T == ftBoolean;
        if (Field.Calculated() || (!IsText && !Number))
            return false;
        Out.Type = Storage::Condition::Kind::Compare;
        // Converted by position, so a new operator must go to the same place in both enums.
        Out.Operator = static_cast<Storage::Condition::Op>(static_cast<int>(O));
        Out.Column = Field.FieldNo();
        Out.Text = IsText;
        Out.Value = IsText ? QVariant(Text) : QVariant(this->Number);
        return true;
    }

private:
    // Parsed again whenever the data set's fields are made anew (open).
    const TField& Field;
    bool IsText;
    Op O;
    QString Text;   // text fields
    double Number;  // numbers, Booleans as 1/0, dates as day numbers
};

class Junction : public TFilterExpression {
public:
    Junction(bool IsAnd, std::unique_ptr<TFilterExpression> L, std::unique_ptr<TFilterExpression> R)
        : IsAnd(IsAnd), Left(std::move(L)), Right(std::move(R)) {}
    bool Evaluate(const TDataSet& DataSet, bool CaseInsensitive) const override
    {
        bool A = Left->Evaluate(DataSet, CaseInsensitive);
        // The left side decides alone when it is false for "and" or true for "or"; its value is
        // then the result and the right side is not evaluated.
        if (IsAnd ? !A : A)
            return A;
        return Right->Evaluate(DataSet, CaseInsensitive);
    }
    bool Translate(Storage::Condition& Out) const override
    {
        Out.Type = IsAnd ? Storage::Condition::Kind::And : Storage::Condition::Kind::Or;
        Out.Parts.resize(2);
        // One part that cannot be translated refuses the whole junction. Out may be partly filled
        // by then and must be dropped when the result is false.
        return Left->Translate(Out.Parts[0]) && Right->Translate(Out.Parts[1]);
    }

private:
    bool IsAnd;
    std::unique_ptr<TFilterExpression> Left, Right;
};

// Plain two-valued inversion, without SQL's unknown: for a null price "Price = 5" is false, so
// "not Price = 5" is true.
class Negation : public TFilterExpression {
public:
    explicit Negation(std::unique_ptr<TFilterExpression> E) : Inner(std::move(E)) {}
    bool Evaluate(const TDataSet& DataSet, bool CaseInsensitive) const override { return !Inner->Evaluate(DataSet, CaseInsensitive); }
    bool Translate(Storage::Condition& Out) const override
    {
        Out.Type = Storage::Condition::Kind::Not;
        Out.Parts.resize(1);
        return Inner->Translate(Out.Parts[0]);
    }

private:
    std::unique_ptr<TFilterExpression> Inner;
};

// One method for each level of precedence, loosest first: OrExpr calls AndExpr, which calls
// NotExpr, which reaches Comparison or starts again at OrExpr for a parenthesis. Pos only moves
// forward, so a Parser serves for one text.
class Parser {
public:
    Parser(const QString& Text, const TDataSet& DataSet) : Text(Text), DataSet(DataSet), Tokens(Tokenize(Text)) {}

    std::unique_ptr<TFilterExpression> Whole()
    {
        auto E = OrExpr();
        // Catches leftovers: in "A = 1 B = 2" the first comparison parses well and B remains,
        // which is reported.
        if (Peek().Type != Token::End)
            FilterError(Text, QStringLiteral("unerwartetes '%1'").arg(Peek().Value));
        return E;
    }

private:
    const Token& Peek() const
    {
        static const Token EndToken;
        // Reading past the last token yields End again and again, so the methods need no bounds
        // checks; an empty text thus fails with "Feldname erwartet".
        return Pos < Tokens.size() ? Tokens[Pos] : EndToken;
    }
    Token Take() { Token T = Peek(); ++Pos; return T; }
    bool IsWord(const char* Word) const
    {
        return Peek().Type == Token::Name && Peek().Value.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0;
    }

    // "a = 1 or b = 2 and c = 3" becomes a = 1 or (b = 2 and c = 3), since each operand is a whole
    // AndExpr. The loop groups equal operators from the left.
    std::unique_ptr<TFilterExpression> OrExpr()
    {
        auto E = AndExpr();
        while (IsWord("or")) {
            Take();
            E = std::make_unique<Junction>(false, std::move(E), AndExpr());
        }
        return E;
    }

    std::unique_ptr<TFilterExpression> AndExpr()
    {
        auto E = NotExpr();
        while (IsWord("and")) {
            Take();
            E = std::make_unique<Junction>(true, std::move(E), NotExpr());
        }
        return E;
    }

    // Binds tighter than "and": "not a = 1 and b = 2" negates the first comparison alone. Calling
    // itself permits "not not"; a parenthesis negates a longer expression.
    std::unique_ptr<TFilterExpression> NotExpr()
    {
        if (IsWord("not")) {
            Take();
            return std::make_unique<Negation>(NotExpr());
        }
        if (Peek().Type == Token::Open) {
            Take();
            auto E = OrExpr();
            if (Take().Type != Token::Close)
                FilterError(Text, QStringLiteral("Klammer ) fehlt"));
            return E;
        }
        return Comparison();
    }

    // The field must stand on the left: "5 < Price" is refused with "Feldname erwartet".
    std::unique_ptr<TFilterExpression> Comparison()
    {
        Token FieldToken = Take();
        if (FieldToken.Type != Token::Name)
            FilterError(Text, QStringLiteral("Feldname erwartet"));
        const TField* F = DataSet.FindField(FieldToken.Value);
        if (!F)
            FilterError(Text, QStringLiteral("Feld '%1' nicht gefunden").arg(FieldToken.Value));
        Token OpToken = Take();
        if (OpToken.Type != Token::Operator)
            FilterError(Text, QStringLiteral("Vergleichsoperator erwartet"));
        static const std::pair<const char*, Op> Ops[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt},
                                                         {">", Op::Gt}, {"<=", Op::Le}, {">=", Op::Ge}};
        Op O = Op::Eq;
        bool Known = false;
        for (const auto& [Sign, Value] : Ops)
            if (OpToken.Value == QLatin1String(Sign)) {
                O = Value;
                Known = true;
            }
        if (!Known)
            FilterError(Text, QStringLiteral("unbekannter Operator '%1'").arg(OpToken.Value));
        Token L = Take();
        // A Name is let through for the sake of TRUE and FALSE; Literal refuses it for other
        // fields.
        if (L.Type != Token::Number && L.Type != Token::Text && L.Type != Token::Name)
            FilterError(Text, QStringLiteral("Wert erwartet"));
        return std::make_unique<Compare>(*F, O, Literal(*F, L));
    }

    // Converts the literal by the field's type once, at parsing, so that rows need no conversion
    // of it. A break leads to the shared error at the end. Text fields also take an unquoted
    // number as written: 007 stays "007".
    QVariant Literal(const TField& F, const Token& L) const
    {
        switch (F.DataType()) {
        case ftString:
        case ftMemo:
            if (L.Type == Token::Name)
                break;
            return L.Value;
        case ftBoolean: {
            QString V = L.Value.toUpper();
            if (V == QLatin1String("TRUE") || V == QLatin1String("1"))
                return 1.0;
            if (V == QLatin1String("FALSE") || V == QLatin1String("0"))
                return 0.0;
            break;
        }
        case ftDate:
        case ftTime:
        case ftDateTime: {
            // An unquoted date would arrive as a number token, so dates and times are accepted in
            // quotes only.
            if (L.Type != Token::Text)
                break;
            TDateTime D = 0;
            if (TryParseExchangeDate(L.Value, D))
                return D;
            break;
        }
        case ftBlob:
        case ftGraphic:
        case ftParadoxOle:
            FilterError(Text, QStringLiteral("Feld '%1' kann nicht verglichen werden").arg(F.FieldName()));
        default: {
            bool Ok = false;
            double V = L.Value.toDouble(&Ok);
            if (Ok && L.Type != Token::Name)
                return V;
            break;
        }
        }
        FilterError(Text, QStringLiteral("'%1' passt nicht zum Feld '%2'").arg(L.Value, F.FieldName()));
    }

    QString Text;
    const TDataSet& DataSet;
    std::vector<Token> Tokens;
    size_t Pos = 0;
};

}  // namespace

// The parser may go at once: the tree owns its nodes and refers to fields, not to the parser.
std::unique_ptr<TFilterExpression> TFilterExpression::Parse(const QString& Text, const TDataSet& DataSet)
{
    return Parser(Text, DataSet).Whole();
}
