// Undo of placements: every record a placement writes is remembered with the
// step of the user action it belongs to; one undo deletes the newest step.
#include "plan/PlanSitzung.h"

#include "platform/os/Format.h"

namespace {
// Counts records, not steps: a placement that writes three records uses three of the 200 places.
constexpr int UndoHoechstens = 200;
}

// The fields are padded with zeros to fixed minimum widths: step 3, booking 1234, level 1, tooth
// 18 and counter 567 give 00030001234001180000567.
QString TUndoEintrag::Text() const
{
    return QString::asprintf("%04d%07d%03d%02d%07d", Schritt, Buchung, PlanungNr, Zahn, Counter);
}

// To be called while tblPlanung stands on the record just written, since the key is read from
// there. With Verbinden the record joins the step before it instead of opening a new one.
void TPlanSitzung::UndoMerken(bool Verbinden)
{
    // Makes room before the new entry is added, so the list never grows beyond the limit here; the
    // oldest entry goes first.
    if (int(UndoListe.size()) > UndoHoechstens - 1)
        UndoListe.erase(UndoListe.begin());
    if (!Verbinden)
        ++UndoSchritt;
    auto Feld = [this](const char* Name) { return tblPlanung.FieldByName(QLatin1String(Name)).AsInteger(); };
    UndoListe.push_back({UndoSchritt, Feld("Buchung"), Feld("PlanungNr"), Feld("Zahn"), Feld("Counter")});
    Anzeige.btnUndo.Enabled = !UndoListe.empty();
}

void TPlanSitzung::UndoLeeren()
{
    UndoSchritt = 0;
    UndoListe.clear();
    Anzeige.btnUndo.Enabled = false;
}

bool TPlanSitzung::LetztePlanungZurueck()
{
    if (UndoListe.empty())
        return false;
    bool Geloescht = false;
    if (!tblPlanSuch.Active())
        tblPlanSuch.Open();
    const QString Alt = tblPlanSuch.IndexFieldNames();
    struct Zurueck {
        TTable& T;
        QString A;
        ~Zurueck()
        {
            try {
                T.SetIndexFieldNames(A);
            } catch (...) {
            }
        }
    } Wieder{tblPlanSuch, Alt};
    // The order must match the four key values searched for below.
    tblPlanSuch.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Counter"));
    // Held before entries are removed: with steps 4, 5, 5 in the list, both records of step 5 go
    // and step 4 stays.
    const int Schritt = UndoListe.back().Schritt;
    bool Befund = false;
    while (!UndoListe.empty() && UndoListe.back().Schritt == Schritt) {
        const TUndoEintrag E = UndoListe.back();
        // If the record is already gone, its entry is simply dropped and the loop goes on.
        if (tblPlanSuch.FindKey({E.Buchung, E.PlanungNr, E.Zahn, E.Counter})) {
            // An undone record goes like any deletion of a plan record: its
            // optional positions with it.
            tblPlanungBeforeDelete(tblPlanSuch);
            tblPlanSuch.Delete();
            Geloescht = true;
            // Level 0 holds the findings, so removing a record there has to be reported as a
            // change of them.
            Befund = Befund || E.PlanungNr == 0;
        }
        UndoListe.pop_back();
    }
    Anzeige.btnUndo.Enabled = !UndoListe.empty();
    if (UndoListe.empty())
        UndoSchritt = 0;
    if (Geloescht) {
        if (Befund)
            BefundGeaendert = true;
        // The deletion went through the other cursor, so this one has to read the table again.
        tblPlanung.Refresh();
    }
    return Geloescht;
}

void TPlanSitzung::cmLastPlanUndoClick()
{
    if (LetztePlanungZurueck()) {
        ZahnschemaNeuZeichnen();
        Anzeige.btnSumme.RoteSchrift = true;
        SummenVeraltet = true;
    }
    Anzeige.Melden();
}
