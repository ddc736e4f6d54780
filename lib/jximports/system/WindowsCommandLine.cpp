/*
 * Splits a parameter text into arguments and joins arguments into such a text. SplitCommandLine
 * walks the text once with two flags, one for being inside an argument and one for being inside
 * quotes, and leaves runs of backslashes to TakeBackslashes. Quoted applies the same backslash
 * rule in reverse, which is what lets a joined list split back into itself.
 */
#include "lib/jximports/system/WindowsCommandLine.h"

#include <algorithm>

namespace {

bool IsBlank(QChar C)
{
    return C == QLatin1Char(' ') || C == QLatin1Char('\t');
}

// 2n backslashes before a quote give n and leave the quote to group;
// 2n + 1 give n and a literal quote; elsewhere backslashes are literal.
qsizetype TakeBackslashes(const QString& Text, qsizetype Pos, QString& Arg, bool& QuoteIsLiteral)
{
    qsizetype Count = 0;
    while (Pos + Count < Text.size() && Text.at(Pos + Count) == QLatin1Char('\\'))
        ++Count;
    bool BeforeQuote = Pos + Count < Text.size() && Text.at(Pos + Count) == QLatin1Char('"');
    // Three backslashes before a quote add one and make the quote literal; two add one and leave
    // the quote to the caller's next pass, where it opens or closes a group.
    Arg += QString(BeforeQuote ? Count / 2 : Count, QLatin1Char('\\'));
    QuoteIsLiteral = BeforeQuote && Count % 2 == 1;
    return Count;
}

}  // namespace

QStringList SplitCommandLine(const QString& Text)
{
    QStringList Args;
    QString Arg;
    bool InArg = false;
    bool InQuotes = false;
    for (qsizetype Pos = 0; Pos < Text.size();) {
        QChar C = Text.at(Pos);
        if (IsBlank(C) && !InQuotes) {
            if (InArg)
                Args << Arg;
            Arg.clear();
            InArg = false;
            ++Pos;
            continue;
        }
        // Set before the character is looked at, so that a bare pair of quotes still yields an
        // empty argument.
        InArg = true;
        if (C == QLatin1Char('\\')) {
            bool QuoteIsLiteral = false;
            Pos += TakeBackslashes(Text, Pos, Arg, QuoteIsLiteral);
            if (QuoteIsLiteral) {
                Arg += QLatin1Char('"');
                ++Pos;
            }
        } else if (C == QLatin1Char('"')) {
            // "" inside quotes is one literal quote
            if (InQuotes && Pos + 1 < Text.size() && Text.at(Pos + 1) == QLatin1Char('"')) {
                // The group stays open after the literal quote: "a""b" gives a"b as one argument.
                Arg += QLatin1Char('"');
                ++Pos;
            } else {
                InQuotes = !InQuotes;
            }
            ++Pos;
        } else {
            Arg += C;
            ++Pos;
        }
    }
    // The last argument has no blank after it and is added here, even if its quotes were never
    // closed.
    if (InArg)
        Args << Arg;
    return Args;
}

namespace {

QString Quoted(const QString& Arg)
{
    bool NeedsQuotes = Arg.isEmpty()
        || std::any_of(Arg.begin(), Arg.end(), [](QChar C) { return IsBlank(C) || C == QLatin1Char('"'); });
    if (!NeedsQuotes)
        return Arg;
    QString Out = QStringLiteral("\"");
    qsizetype Backslashes = 0;
    for (QChar C : Arg) {
        if (C == QLatin1Char('\\')) {
            ++Backslashes;
            continue;
        }
        // backslashes before a quote are doubled, and the quote escaped
        Out += QString(C == QLatin1Char('"') ? Backslashes * 2 + 1 : Backslashes, QLatin1Char('\\'));
        Out += C;
        Backslashes = 0;
    }
    // before the closing quote they are doubled as well
    Out += QString(Backslashes * 2, QLatin1Char('\\'));
    return Out + QLatin1Char('"');
}

}  // namespace

QString JoinCommandLine(const QStringList& Args)
{
    QStringList Parts;
    for (const QString& Arg : Args)
        Parts << Quoted(Arg);
    return Parts.join(QLatin1Char(' '));
}
