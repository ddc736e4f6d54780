// The take-over of a typical work's plan: the template's plan records of all
// its levels and its optional positions are copied into the current level,
// each item drawn on the active chart while it is copied, optionally one by
// one with a question per item.
#include "plan/PlanSitzung.h"

#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "plan/PlanCursor.h"

namespace {
// Separates the item's name from the tooth in the question put for each item.
const QChar CR(13);
const QString Counter_ = QStringLiteral("Counter");
const QString PlanWahlLabor = QStringLiteral("GZSPlanWahl.db");
const QString PlanWahlPraxis = QStringLiteral("ZaGZSPlanWahl.db");

// A closed or empty table, a missing field and a null value all give 0, so a caller that tests for
// more than 0 treats each of them as switched off.
int ParamWert(const TTable& Table, const char* Name)
{
    if (!Table.Active() || Table.IsEmpty())
        return 0;
    const TField* Field = Table.FindField(QLatin1String(Name));
    return Field && !Field->IsNull() ? Field->AsInteger() : 0;
}

// Reads the row the table's cursor stands on at the moment; 0 stands for a closed or empty table.
int KoTrVon(TTable& T)
{
    return T.Active() && !T.IsEmpty() ? T.FieldByName(Counter_).AsInteger() : 0;
}

// Retired planning symbols and what replaces them: symbol and jumbo.
struct TErsatz {
    int Alt, Neu, Jumbo;
};
// Applied only when the old number is no longer in the symbol table. A template row with symbol 37
// then becomes symbol 1065 with jumbo 661.
constexpr TErsatz Ersetzungen[] = {{37, 1065, 661}, {38, 39, 96}};

// Whether the table already holds a row with this key (its own cursor, so
// the session's cursors stay where they are).
bool Vorhanden(const QString& Tabelle, const QString& Index, const QVariantList& Schluessel)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(Tabelle);
    // The values in Schluessel must come in the order of these fields, because FindKey matches
    // them by position.
    T.SetIndexFieldNames(Index);
    T.Open();
    return T.FindKey(Schluessel);
}
}  // namespace

// Copies in two passes, first the plan records and then the optional positions, and ends through
// Abschluss whether it succeeds or throws. The target booking and level are read once before the
// first pass, so both passes write to the same place.
void TPlanSitzung::TypischePlanungUebernehmen()
{
    // 1. Preparation.
    const bool DruckenVorher = Anzeige.btnDrucken.Enabled;
    // Both buttons stay off during the copying. Abschluss gives the print button its former state
    // back, while the send button is worked out anew.
    Anzeige.btnDrucken.Enabled = false;
    Anzeige.btnSenden.Enabled = false;
    Anzeige.Sanduhr = true;
    Anzeige.Melden();
    NachrichtenVerarbeiten();

    // The photographic chart stays active behind every tab of the screen, so a
    // take-over from the optional services, the kind-of-work field or the
    // first-activation offer draws and links as one on the chart tab does;
    // only the schematic chart's tab works without it.
    const bool Photo = Schema && Schema->Active() && Anzeige.AktiveSeite != TPlanSeite::tshZahnschema;
    // Excludes Photo, which needs another tab. Both can be false when no photographic chart is
    // active; the records are then copied without drawing.
    const bool Schematisch = Anzeige.AktiveSeite == TPlanSeite::tshZahnschema;
    // UpdateBegonnen and Gesperrt tell Abschluss how far the work got, because an error can come
    // before the chart update or the control lock has begun.
    bool UpdateBegonnen = false;
    const QString AlteOrdnung = tblTypPlanung.IndexFieldNames();
    bool Gesperrt = false;

    // Runs on the normal way out and on the failure path. The table steps catch their own errors,
    // so one failing step neither stops the later ones nor replaces the error being passed on.
    auto Abschluss = [&] {
        try {
            TeleskopPrivatZuruecksetzen(1);
            TeleskopPrivatZuruecksetzen(-1);
        } catch (...) {
            // The closing below runs in any case.
        }
        Anzeige.Sanduhr = false;
        SummenVeraltet = true;
        // Only undoes a DisableControls that was really made, so the two calls stay paired.
        if (Gesperrt)
            tblTypPlanung.EnableControls();
        try {
            if (tblTypPlanung.IndexFieldNames() != AlteOrdnung)
                tblTypPlanung.SetIndexFieldNames(AlteOrdnung);
        } catch (...) {
        }
        // These three tables end closed, whatever state they were in before the call.
        for (TTable* T : {&tblTypPlanung, &tblTypPlanWahl, &tblPlanWahl}) {
            try {
                T->Close();
            } catch (...) {
            }
        }
        Anzeige.btnDrucken.Enabled = DruckenVorher;
        Anzeige.btnSenden.Enabled = SendenMoeglich();
        // A batch already has its update open and only ends it. If the questions were switched off
        // halfway, no update was begun, so one is opened and closed here to show the rest. A run
        // that asked to the end needs neither.
        if (Photo && !SchrittweiseUebernahme) {
            // Items drawn one by one show at once; a batch shows now.
            if (!UpdateBegonnen)
                Schema->BeginUpdate();
            Schema->EndUpdate();
        } else if (UpdateBegonnen) {
            Schema->EndUpdate();
        }
        // Asking item by item holds for one take-over only; the next one starts as a batch unless
        // the flag is set again.
        SchrittweiseUebernahme = false;
        Anzeige.Melden();
    };

    try {
        PlanungLeeren(false);
        TabelleOeffnen(tblTypPlanung);
        tblTypPlanung.Refresh();
        TabelleOeffnen(tblPlanWahl);
        TabelleOeffnen(tblTypPlanWahl);
        tblTypPlanWahl.Refresh();
        // Writes the pending booking changes to the table and goes straight back to editing, so
        // the booking is still in the edit state it had before.
        if (InBearbeitung(tblBuchung)) {
            tblBuchung.Post();
            tblBuchung.Edit();
        }
        if (tblPlanung.MasterSource() != &dsBuchung) {
            tblPlanung.SetMasterSource(&dsBuchung);
            tblPlanung.SetMasterFields(QStringLiteral("Buchungs-Nr;PlanungNr"));
        }
        // Linked by the booking number alone, without the level, so the walk below meets the
        // template's records of every level. tblPlanung above is linked by both.
        if (tblTypPlanung.MasterSource() != &dsTypisch) {
            tblTypPlanung.SetMasterSource(&dsTypisch);
            tblTypPlanung.SetMasterFields(QStringLiteral("Buchungs-Nr"));
        }

        // 2. The plan records.
        if (Photo && !SchrittweiseUebernahme) {
            Schema->BeginUpdate();
            UpdateBegonnen = true;
        }
        // The walk goes level by level and, within a level, by tooth. The symbol and jumbo are not
        // part of this order, so replacing them during the walk leaves the record in its place.
        tblTypPlanung.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Counter"));
        tblTypPlanung.DisableControls();
        Gesperrt = true;
        const int Buchung = GezeigteBuchung();
        const int Ebene = AktuelleEbene();
        TabelleOeffnen(tblJumSym);
        for (tblTypPlanung.First(); !tblTypPlanung.Eof(); tblTypPlanung.Next()) {
            // Reads the current template row at each call, so values fetched after a replacement
            // are the new ones.
            auto Feld = [&](const char* Name) -> TField& { return tblTypPlanung.FieldByName(QLatin1String(Name)); };
            const int Zahn = Feld("Zahn").AsInteger();
            int Symbol = Feld("Planung").AsInteger();
            if (!tblJumSym.FindKey({Symbol})) {
                for (const TErsatz& E : Ersetzungen) {
                    if (Symbol != E.Alt)
                        continue;
                    // The replacement is written into the template itself, so the next take-over
                    // of the same work finds the new symbol at once.
                    tblTypPlanung.Edit();
                    Feld("Planung").SetAsInteger(E.Neu);
                    Feld("Jumbo").SetAsInteger(E.Jumbo);
                    tblTypPlanung.Post();
                    Symbol = E.Neu;
                }
            }
            // Read after the replacement: for an old 37 this is already 661.
            const int Jumbo = Feld("Jumbo").AsInteger();
            // Two levels of a template may hold the same item on one tooth;
            // on the one level it is copied to, it is there once.
            if (Vorhanden(QStringLiteral("GZSPlanung.db"), QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"),
                          {Buchung, Ebene, Zahn, Symbol, Jumbo})) {
                NachrichtenVerarbeiten();
                continue;
            }
            if (Schematisch)
                SchemaSymbolHinzufuegen(Zahn, Symbol);
            // The search is repeated because a replaced symbol was not found the first time. A
            // symbol that is still unknown is copied but not drawn here.
            if (Photo && tblJumSym.FindKey({Symbol}))
                SymbolMitMaskeZeichnen(Zahn, Symbol, Feld("Defekt").AsInteger());

            tblPlanung.Append();
            try {
                auto Setze = [&](const char* Name, const QVariant& Wert) {
                    tblPlanung.FieldByName(QLatin1String(Name)).SetValue(Wert);
                };
                Setze("Buchung", Buchung);
                // The record gets the target level, not its own: a template record of level 1
                // taken over while level 3 is current is stored on level 3.
                Setze("PlanungNr", Ebene);
                Setze("Zahn", Zahn);
                Setze("Planung", Symbol);
                Setze("Jumbo", Jumbo);
                for (const char* Name : {"Anzahl", "Gruppe", "Funktion", "Aest", "Zaehne", "Gold", "Fertigteile"})
                    Setze(Name, Feld(Name).Value());
                // Both values come from the rows selected now, not from the template; without
                // GzsDB they are 0.
                Setze("KoTr", GzsDB ? KoTrVon(GzsDB->tblKoTr) : 0);
                Setze("KoTrPraxis", GzsDB ? KoTrVon(GzsDB->tblKoTrPraxis) : 0);
                for (const char* Name : {"Teleskop", "TeleskopPrivat", "Defekt"})
                    Setze(Name, Feld(Name).Value());
                tblPlanung.Post();
            } catch (...) {
                // Takes the half-filled record back, so tblPlanung does not stay in insert mode
                // when the error goes on to the outer handler.
                if (InBearbeitung(tblPlanung))
                    tblPlanung.Cancel();
                throw;
            }

            // ReferenzJumbosEinfuegen takes the placed jumbo from the current row of tblJumbo, so
            // that shared table has to be moved onto this item's jumbo first and put back
            // afterwards.
            if (Photo && GzsDB && frmMain && ParamWert(frmMain->tblParam2, "KPREFAuto") > 0) {
                TTable& J = GzsDB->tblJumbo;
                TDataSource* Master = J.MasterSource();
                const QString Felder = J.MasterFields();
                const QString Ordnung = J.IndexFieldNames();
                const int Satz = J.Active() ? J.RecNo() : 0;
                struct Zurueck {
                    TTable& J;
                    TDataSource* Master;
                    QString Felder, Ordnung;
                    int Satz;
                    // Runs even if the insertion throws. The order and the link come back before
                    // the record number, since that number counts within the view they define.
                    // Errors are swallowed because a destructor must not throw.
                    ~Zurueck()
                    {
                        try {
                            J.SetMasterSource(nullptr);
                            J.SetIndexFieldNames(Ordnung);
                            if (Master) {
                                J.SetMasterSource(Master);
                                J.SetMasterFields(Felder);
                            }
                            if (Satz > 0)
                                J.SetRecNo(Satz);
                        } catch (...) {
                        }
                    }
                } Wieder{J, Master, Felder, Ordnung, Satz};
                // With the master link gone and the order on Counter, the jumbo can be found
                // whatever master row is current.
                J.SetMasterSource(nullptr);
                J.SetIndexFieldNames(Counter_);
                if (J.Active() && J.FindKey({Jumbo}))
                    ReferenzJumbosEinfuegen(Zahn);
            }

            // The question comes after the record has been posted, so no answer drops the item.
            // Any answer but OK ends the asking, and the remaining items are copied without
            // questions.
            if (SchrittweiseUebernahme) {
                TabelleOeffnen(tblTmpJumbo);
                const QVariant Name = tblTmpJumbo.Lookup(Counter_, Jumbo, QStringLiteral("Bezeichnung"));
                const QString Text = Name.isNull() ? QStringLiteral("Planung Nr. [") + QString::number(Jumbo) +
                                                         QStringLiteral("] nicht gefunden!")
                                                   : Name.toString();
                if (Photo)
                    KieferZeigen(KieferVonZahn(Zahn) == -1);
                const int Antwort =
                    MessageDlgPos(QLatin1Char('"') + Text + QLatin1Char('"') + CR + QStringLiteral("auf Zahn ") +
                                      QString::number(Zahn),
                                  mtConfirmation, mbOK | mbAll, 0, Anzeige.Panel1Bildschirm.x(),
                                  Anzeige.Panel1Bildschirm.y());
                if (Antwort != mrOk)
                    SchrittweiseUebernahme = false;
            }
            NachrichtenVerarbeiten();
        }

        // 3. The optional positions, laboratory side and practice side.
        auto Umschalten = [&](const QString& Tabelle) {
            // A table name can only be changed while the table is closed. Source and target move
            // together, so rows are copied within one table.
            for (TTable* T : {&tblPlanWahl, &tblTypPlanWahl}) {
                T->Close();
                T->SetTableName(Tabelle);
                T->Open();
                T->Refresh();
            }
        };
        // Tabelle serves only the duplicate check and must name the table both cursors are on at
        // the time.
        auto Kopieren = [&](const QString& Tabelle) {
            for (tblTypPlanWahl.First(); !tblTypPlanWahl.Eof(); tblTypPlanWahl.Next()) {
                const QVariant Jumbo = tblTypPlanWahl.FieldByName(QStringLiteral("Jumbo")).Value();
                const QVariant Zahn = tblTypPlanWahl.FieldByName(QStringLiteral("Zahn")).Value();
                const QVariant Liste = tblTypPlanWahl.FieldByName(QStringLiteral("Liste")).Value();
                const QVariant Nummer = tblTypPlanWahl.FieldByName(QStringLiteral("Nummer")).Value();
                if (Vorhanden(Tabelle, QStringLiteral("Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer"),
                              {Buchung, Ebene, Jumbo, Zahn, Liste, Nummer}))
                    continue;
                tblPlanWahl.Append();
                tblPlanWahl.FieldByName(QStringLiteral("Buchung")).SetAsInteger(Buchung);
                tblPlanWahl.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
                tblPlanWahl.FieldByName(QStringLiteral("Zahn")).SetValue(Zahn);
                tblPlanWahl.FieldByName(QStringLiteral("Jumbo")).SetValue(Jumbo);
                tblPlanWahl.FieldByName(QStringLiteral("Liste")).SetValue(Liste);
                tblPlanWahl.FieldByName(QStringLiteral("Nummer")).SetValue(Nummer);
                tblPlanWahl.Post();
            }
        };
        try {
            Kopieren(PlanWahlLabor);
            Umschalten(PlanWahlPraxis);
            Kopieren(PlanWahlPraxis);
        } catch (...) {
            // The unfinished row is dropped before the switch closes the table under it. An error
            // in the switch is swallowed so that the original one is passed on.
            if (InBearbeitung(tblPlanWahl))
                tblPlanWahl.Cancel();
            try {
                Umschalten(PlanWahlLabor);
            } catch (...) {
            }
            throw;
        }
        // Leaves both cursors on the laboratory table, where the first Kopieren of the next
        // take-over expects them, as it does not switch beforehand.
        Umschalten(PlanWahlLabor);
    } catch (...) {
        Abschluss();
        throw;
    }
    Abschluss();
}
