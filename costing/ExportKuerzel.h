#pragma once
// The export codes of a plan level: every plan record gets its symbol's
// statutory or private code (on level 1 also as the standard-care code), and
// the anchors of a splinted bridge get the span marks, "-" or "+" before the
// code at the span's first anchor and after it at the last, in the order the
// HKP cross shows the teeth. The codes of a level are written all or none.
#include <QSet>
#include <QString>

#include <optional>

class TPlanSitzung;
class TTable;

class TExportKuerzel {
public:
    explicit TExportKuerzel(TPlanSitzung& S) : Sitzung(S) {}

    // Nothing on levels 0 and 100 (nor outside 1 to 99).
    void Setzen();
    // One tooth of the span pass; the session keeps the in-span flag.
    void SpannenKuerzelSetzen(int Zahn);

private:
    // Sets the record's code, and its standard-care code when Kasse is given.
    static void KuerzelSchreiben(TTable& Satz, const QString& Export, const std::optional<QString>& Kasse);
    // Anker: the teeth with an anchor group, Spanne: those with a span mark.
    void SpannenPass(const QSet<int>& Anker, const QSet<int>& Spanne);

    TPlanSitzung& Sitzung;
};
