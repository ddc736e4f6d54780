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

// Every costing run sets the codes again, mostly to what they are: a plan
// record is written only when one of them changes, so such a run commits
// nothing to the plan file.
void TExportKuerzel::KuerzelSchreiben(TTable& Satz, const QString& Export, const std::optional<QString>& Kasse)
{
    TField& E = Satz.FieldByName(QStringLiteral("Export"));
    TField& K = Satz.FieldByName(QStringLiteral("ExportKasse"));
    if (E.AsString() == Export && (!Kasse || K.AsString() == *Kasse))
        return;
    Satz.Edit();
    if (Kasse)
        K.SetAsString(*Kasse);
    E.SetAsString(Export);
    Satz.Post();
}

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
            if (Ebene == 1)
                KuerzelSchreiben(T, Kuerzel, Kuerzel);
            else
                KuerzelSchreiben(T, Kuerzel, std::nullopt);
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
    KuerzelSchreiben(T, Text, Text);
    T.GotoBookmark(Anker);
}
