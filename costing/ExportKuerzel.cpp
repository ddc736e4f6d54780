#include "costing/ExportKuerzel.h"

#include "core/TGzsDB.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TTransactionScope.h"

#include <QList>

namespace {
const QString PlanSuchIndex = QStringLiteral("Buchung;PlanungNr;Zahn;Gruppe");

// Order and open state of a cursor, put back on every way out.
class TIndexZurueck {
public:
    TIndexZurueck(TTable& T, const QString& Index)
        : Tabelle(T), Name(T.IndexName()), Felder(T.IndexFieldNames()), Offen(T.Active())
    {
        if (T.IndexFieldNames() != Index)
            T.SetIndexFieldNames(Index);
        TabelleOeffnen(T);
    }
    ~TIndexZurueck()
    {
        try {
            Tabelle.CancelRange();
            if (!Name.isEmpty())
                Tabelle.SetIndexName(Name);
            else if (Tabelle.IndexFieldNames() != Felder)
                Tabelle.SetIndexFieldNames(Felder);
            if (!Offen)
                Tabelle.Close();
        } catch (...) {
        }
    }
    TIndexZurueck(const TIndexZurueck&) = delete;
    TIndexZurueck& operator=(const TIndexZurueck&) = delete;

private:
    TTable& Tabelle;
    QString Name, Felder;
    bool Offen;
};

// The chart order of the span pass: 18 to 11, 21 to 28, then 48 to 41, 31 to 38.
const QList<QList<int>> Kiefer = [] {
    QList<int> Oben, Unten;
    for (int Stelle = 8; Stelle >= 1; --Stelle) {
        Oben << 10 + Stelle;
        Unten << 40 + Stelle;
    }
    for (int Stelle = 1; Stelle <= 8; ++Stelle) {
        Oben << 20 + Stelle;
        Unten << 30 + Stelle;
    }
    return QList<QList<int>>{Oben, Unten};
}();
}  // namespace

bool TExportKuerzel::PraxisPrivat(const TTable& Satz)
{
    if (!GzsDB)
        return false;
    TTable& KoTr = GzsDB->tblKoTrPraxis;
    TabelleOeffnen(KoTr);
    return KoTr.FindKey({Satz.FieldByName(QStringLiteral("KoTrPraxis")).AsInteger()}) &&
           KoTr.FieldByName(QStringLiteral("Privat")).AsBoolean();
}

void TExportKuerzel::Setzen()
{
    const int Ebene = Sitzung.AktuelleEbene();
    if (Ebene < 1 || Ebene > 99)
        return;
    const int Buchung = Sitzung.GezeigteBuchung();
    TTable& T = Sitzung.tblPlanSuch;
    TIndexZurueck Such(T, PlanSuchIndex);
    TIndexZurueck Translate(Sitzung.tblTranslate, QStringLiteral("JumboCounterRef"));
    // A level's codes go to the HKP print and the hand-over together, so a
    // failure leaves the codes of the last complete run.
    TTransactionScope Transaktion(*T.DatabaseObject());
    try {
        T.SetRange({Buchung, Ebene}, {Buchung, Ebene});
        for (T.First(); !T.Eof(); T.Next()) {
            if (!Sitzung.ExportKuerzelSuchen(T.FieldByName(QStringLiteral("Planung")).AsInteger()))
                continue;
            TTable& Export = Sitzung.tblExport;
            const bool Privat = PraxisPrivat(T);
            const QString Kuerzel = Export.FieldByName(Privat ? QStringLiteral("Privat") : QStringLiteral("Kasse")).AsString();
            T.Edit();
            if (Ebene == 1)
                T.FieldByName(QStringLiteral("ExportKasse")).SetAsString(Kuerzel);
            T.FieldByName(QStringLiteral("Export")).SetAsString(Kuerzel);
            T.Post();
        }
        T.CancelRange();
        SpannenPass();
        Transaktion.Commit();
    } catch (...) {
        if (InBearbeitung(T))
            T.Cancel();
        throw;
    }
}

void TExportKuerzel::SpannenPass()
{
    for (const QList<int>& Zaehne : Kiefer) {
        Sitzung.ExportInSpanne = false;
        for (int Zahn : Zaehne)
            Sitzung.SpannenKuerzelSetzen(Zahn);
    }
}

void TExportKuerzel::SpannenKuerzelSetzen(int Zahn)
{
    TTable& T = Sitzung.tblPlanSuch;
    TIndexZurueck Such(T, PlanSuchIndex);
    const int Buchung = Sitzung.GezeigteBuchung(), Ebene = Sitzung.AktuelleEbene();
    bool Gefunden = false;
    for (int Gruppe : {0, 2, 12, 16})
        if (T.FindKey({Buchung, Ebene, Zahn, Gruppe})) {
            Gefunden = true;
            break;
        }
    if (!Gefunden)
        return;
    const TBookmark Anker = T.GetBookmark();
    if (!T.FindKey({Buchung, Ebene, Zahn, 18}))
        return;
    T.GotoBookmark(Anker);
    const bool Beginn = !Sitzung.ExportInSpanne;
    Sitzung.ExportInSpanne = Beginn;
    if (!Sitzung.ExportKuerzelSuchen(T.FieldByName(QStringLiteral("Planung")).AsInteger()))
        return;
    const bool Privat = PraxisPrivat(T);
    const QString Kuerzel =
        Sitzung.tblExport.FieldByName(Privat ? QStringLiteral("Privat") : QStringLiteral("Kasse")).AsString();
    const QString Zeichen = Privat ? QStringLiteral("+") : QStringLiteral("-");
    const QString Text = Beginn ? Zeichen + Kuerzel : Kuerzel + Zeichen;
    T.Edit();
    T.FieldByName(QStringLiteral("Export")).SetAsString(Text);
    T.FieldByName(QStringLiteral("ExportKasse")).SetAsString(Text);
    T.Post();
    T.GotoBookmark(Anker);
}
