// New plan, open plan, the patient sheet with its take-over of the patient's
// master data, the choice of a kind of work among the typical works, the
// take-over of a typical work's pictures, and saving the plan as a typical
// work.
#include "plan/PlanNeu.h"

#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "patients/PatientDatei.h"
#include "patients/TdlgPatientDaten.h"
#include "plan/PlanCursor.h"
#include "plan/PlanGrenze.h"
#include "plan/PlanSitzung.h"
#include "plan/FestzuschussAblage.h"
#include "plan/TdlgBuchungSuchen.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>

namespace {
const QChar CR(13);
// A key for this index has the flag first and the kind of work second, as in {1, Art}. A method
// that searches by booking number changes the index and has to bring this one back.
const QString TypischIndex = QStringLiteral("TypischeArbeit;Arbeitsart");

// Reads a setting as a number and gives 0 for a closed or empty table, an unknown field or a null
// value, so callers can compare the result without checking first.
int ParamWert(const TTable& Table, const char* Name)
{
    if (!Table.Active() || Table.IsEmpty())
        return 0;
    const TField* Field = Table.FindField(QLatin1String(Name));
    return Field && !Field->IsNull() ? Field->AsInteger() : 0;
}

QString BildDatei(int Buchung, int BildNr)
{
    return JoinPath(Settings.DatenPfad, QStringLiteral("Photos"),
                    QStringLiteral("Photo%1_%2.cmp").arg(Buchung).arg(BildNr));
}

// The screen disabled while a command works; on every way out the cursor is
// back to normal and the screen enabled.
struct TBildschirmSperre {
    TPlanAnzeige& A;
    explicit TBildschirmSperre(TPlanAnzeige& Anzeige) : A(Anzeige)
    {
        A.BildschirmAktiv = false;
        A.Melden();
    }
    ~TBildschirmSperre()
    {
        A.Sanduhr = false;
        A.BildschirmAktiv = true;
        A.Melden();
    }
};
}  // namespace

// Stores a maker for each window under the name that the session later passes to Dialoge.Erzeugen,
// so the two spellings must agree. Owner is captured as a bare pointer and must live as long as
// the makers can be called.
void PlanNeuDialogeRegistrieren(TDialogFabrik& Fabrik, QWidget* Owner)
{
    Fabrik.Registrieren(QStringLiteral("TdlgPatientDaten"), [Owner] {
        return std::make_unique<TFensterDialog<TdlgPatientDaten>>(std::make_unique<TdlgPatientDaten>(Owner));
    });
    Fabrik.Registrieren(QStringLiteral("TdlgBuchungSuchen"), [Owner] {
        return std::make_unique<TFensterDialog<TdlgBuchungSuchen>>(
            std::make_unique<TdlgBuchungSuchen>(Owner), [](TdlgBuchungSuchen& F) { return F.ShowModal(); });
    });
}

// Runs a refresh of the screen without letting it count as a change by the user. BefundGeaendert
// is noted before and put back at the end. A booking that the refresh left in edit is posted
// before that, so the posting cannot leave the mark set either.
void TPlanSitzung::OhneAenderungsMarke(const std::function<void()>& Auffrischen)
{
    const bool Befund = BefundGeaendert;
    Auffrischen();
    if (tblBuchung.Active() && InBearbeitung(tblBuchung))
        tblBuchung.Post();
    BefundGeaendert = Befund;
}

// ---------------------------------------------------------------------------
// "&Neu"

void TPlanSitzung::btnNeuePlanungClick()
{
    // The steps have a fixed order: settle what happens to the plan on screen, write its open
    // rows, let the main form set up the new voucher, empty the plan, then rebuild the screen.
    TfrmMain& H = Host();
    bool Behalten = false;
    if (PlanUngespeichert()) {
        MessageBeep(TBeepKind::Warning);
        const int Antwort =
            MessageDlg(QStringLiteral("Soll(en) die jetzt bearbeitete(n) bzw. angezeigte(n) Planung(en)") + CR +
                           QStringLiteral("gespeichert bleiben oder gespeichert werden ?"),
                       mtConfirmation, mbYes | mbNo | mbCancel);
        // Cancel leaves the plan and the host as they were: a later save or
        // close still acts on the working copy.
        if (Antwort != mrYes && Antwort != mrNo)
            return;
        Behalten = Antwort == mrYes;
    }
    if (!Behalten) {
        Anzeige.btnSumme.RoteSchrift = false;
        SummenVeraltet = false;
    }
    {
        TBildschirmSperre Sperre(Anzeige);
        {
            // The header boxes take no click while the positions are kept.
            TFlagSetzen Intern(InternesSchreiben);
            {
                TFlagSetzen Behalt(PositionenBehalten);
                LaborPositionenBerechnen();
            }
            PraxisZeilenSpeichern();
            BuchZusSpeichern();
        }
        Anzeige.Sanduhr = true;
        Anzeige.Melden();
        NachrichtenVerarbeiten();

        // Must stand before PlanungLeeren, which deletes the rows of whichever booking is shown.
        // The other way round the old plan would be emptied even after a Yes.
        H.NewVoucher(Behalten);

        PlanungLeeren(true);
        chbLaborClick();
        SummenBerechnen();
        // Set after the clearing and the sums, so that traces they leave do not make the new plan
        // count as changed.
        BefundGeaendert = false;

        OhneAenderungsMarke([this] {
            Anzeige.cbPlanungNr.Modified = false;
            cbPlanungNrCloseUp();
            if (Anzeige.AktiveSeite == TPlanSeite::tshZahnkreuz)
                ImgZSClick();
            LaborAnzeigen();
            LaborWechseln(QStringLiteral("Labor") + tblBuchungLaborNr().AsString());
            UndoLeeren();
            PlanungNrListeAktualisieren();
            if (tbGruppePhoto.ErsteCaption() == QStringLiteral("Zurück"))
                tbGruppePhotoErsterClick();
        });
    }
    if (Anzeige.AktiveSeite != TPlanSeite::tshZahnkreuz) {
        NachrichtenVerarbeiten();
        // Outside the tooth cross the level box gets the focus, and it drops down when the level
        // differs from VorgabePlanungNr. A missing setting reads as 0, so level 0 then keeps the
        // box closed.
        Anzeige.cbPlanungNr.FokusAnfordern = true;
        if (AktuelleEbene() != ParamWert(H.tblParam2, "VorgabePlanungNr"))
            Anzeige.cbPlanungNrAufklappen = true;
    }
    Anzeige.Melden();
    // Comes after the block that held the screen lock, so the patient sheet does not open over a
    // disabled screen.
    if (ParamWert(H.tblParam2, "PatEinblenden") == 1)
        PatientendatenZeigen();
}

// ---------------------------------------------------------------------------
// "Ö&ffnen"

void TPlanSitzung::btnPlanungSuchenClick(bool MitSender)
{
    // MitSender tells two ways in apart. With it the search window is shown and can cancel.
    // Without it the caller has already placed Temp on the voucher, as PatientendatenZeigen does,
    // and Ergebnis keeps its initial mrOk. What follows the window is shared.
    TfrmMain& H = Host();
    TTable& Temp = H.tblBelegeTemp;
    const bool WarOffen = Temp.Active();
    TabelleOeffnen(Temp);
    // Leaves Temp as it was found: a table that was open stays open, and one opened here is closed
    // on every return, cancel included.
    struct Schliessen {
        TTable& T;
        bool Offen;
        ~Schliessen()
        {
            if (!Offen && T.Active())
                T.Close();
        }
    } Zu{Temp, WarOffen};

    int Ergebnis = mrOk;
    // Stays 0 for an ordinary plan; a booking number is set only when the chosen row has
    // TypischeArbeit above 0.
    int TypischNr = 0;
    if (MitSender) {
        std::unique_ptr<TPlanDialog> Dialog = Dialoge.Erzeugen(QStringLiteral("TdlgBuchungSuchen"));
        Dialoge.Aufrufe << QStringLiteral("TdlgBuchungSuchen");
        auto* Fenster = DialogFenster<TdlgBuchungSuchen>(*Dialog);
        if (Fenster) {
            // Shown as well: the message after "Als Wahlleistung speichern"
            // sends the user to this box.
            Fenster->chbTyp->setEnabled(true);
            Fenster->chbTyp->setHidden(false);
            Fenster->Vorbereiten(Temp);
        }
        Ergebnis = Dialog->ShowModal();
        if (Ergebnis == mrOk && Fenster && Fenster->tblBuchung.Active() && !Fenster->tblBuchung.IsEmpty() &&
            Fenster->tblBuchung.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger() > 0)
            TypischNr = Fenster->tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger();
        try {
            Dialog.reset();
        } catch (...) {
            // The choice is made; a failing release changes nothing of it.
        }
        NachrichtenVerarbeiten();
    }
    if (Ergebnis != mrOk)
        return;

    bool Behalten = false;
    if (PlanUngespeichert()) {
        MessageBeep(TBeepKind::Warning);
        const int Antwort =
            MessageDlg(QStringLiteral("Soll/en die jetzt bearbeitete/en bzw. angezeigte/n Planung/en") + CR +
                           QStringLiteral("gespeichert bleiben oder gespeichert werden?"),
                       mtConfirmation, mbYes | mbNo | mbCancel);
        if (Antwort != mrYes && Antwort != mrNo)
            return;
        Behalten = Antwort == mrYes;
    }
    {
        TBildschirmSperre Sperre(Anzeige);
        // Destroyed before the lock declared above it, so the findings mark is already down when
        // the lock reports the screen as free. This holds for an exception as well.
        struct Geaendert {
            TPlanSitzung& S;
            ~Geaendert() { S.BefundGeaendert = false; }
        } Zuruecksetzen{*this};
        {
            // The header boxes take no click while the positions are kept.
            TFlagSetzen Intern(InternesSchreiben);
            if (Behalten) {
                {
                    TFlagSetzen Behalt(PositionenBehalten);
                    LaborPositionenBerechnen();
                }
                PraxisZeilenSpeichern();
                BuchZusSpeichern();
            } else if (tblBuchung.Active() && InBearbeitung(tblBuchung)) {
                // Without keeping, no positions are calculated, but a pending edit is still posted
                // so that the booking is not in edit when the voucher changes.
                tblBuchung.Post();
            }
        }
        if (tblTZaPos.FieldCount() > 0 || tblTZaPos.FieldDefs.Count() > 0) {
            tblTZaPos.Close();
            tblTZaPos.Open();
        }
        Anzeige.Sanduhr = true;
        Anzeige.Melden();
        NachrichtenVerarbeiten();

        // The answer is kept in SchrittweiseUebernahme. On the tooth cross, or with the setting at
        // 0, the flag is cleared instead, so an earlier Yes does not carry over to this plan.
        if (ParamWert(H.tblParam, "PlanungSchrittweise") != 0 && Anzeige.AktiveSeite != TPlanSeite::tshZahnkreuz) {
            const QString Arbeitsart =
                !Temp.IsEmpty() ? Temp.FieldByName(QStringLiteral("Arbeitsart")).AsString() : QString();
            SchrittweiseUebernahme = MessageDlg(QStringLiteral("Soll die Arbeit \"") + Arbeitsart +
                                                    QStringLiteral("\" schrittweise übernommen werden ?"),
                                                mtConfirmation, mbYes | mbNo) == mrYes;
        } else {
            SchrittweiseUebernahme = false;
        }
        // The old plan's rows must be written by now, because this call puts another plan in its
        // place.
        H.OpenVoucher(Behalten, TypischNr);
        // A typical work is edited in place, without a working copy: what
        // it holds now is what is stored.
        if (TypischNr > 0)
            StandMerken();
    }

    // The opened plan is only shown: its level, laboratory and sums are put
    // on screen from what is stored, so the end asks nothing about them.
    OhneAenderungsMarke([this] {
        Anzeige.cbPlanungNr.Modified = true;
        cbPlanungNrCloseUp();
        if (Anzeige.AktiveSeite == TPlanSeite::tshZahnkreuz)
            ImgZSClick();
        LaborAnzeigen();
        LaborWechseln(QStringLiteral("Labor") + tblBuchungLaborNr().AsString());
        SummenBerechnen();
        UndoLeeren();
        PlanungNrListeAktualisieren();
    });
    Anzeige.Melden();
}

// ---------------------------------------------------------------------------
// Patient

void TPlanSitzung::edPatientenNameChange()
{
    Anzeige.btnSenden.Enabled = SendenMoeglich();
    Anzeige.Melden();
}

void TPlanSitzung::edPatientenNameCustomDlg()
{
    if (PatStammHolen)
        PatStammHolen();
}

// Opens the sheet on the booking's patient. After OK there are two ways on: a chosen document
// opens that plan and ends the method, otherwise the sheet's patient is copied into booking and
// voucher. If the booking has a patient number, that patient is found, or created from the name in
// the booking, before the sheet appears.
void TPlanSitzung::PatientendatenZeigen()
{
    std::unique_ptr<TPlanDialog> Dialog = Dialoge.Erzeugen(QStringLiteral("TdlgPatientDaten"));
    Dialoge.Aufrufe << QStringLiteral("TdlgPatientDaten");
    auto* Fenster = DialogFenster<TdlgPatientDaten>(*Dialog);
    const QString Eingabe = tblBuchung.Active() && !tblBuchung.IsEmpty()
                                ? tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString()
                                : QString();
    // A comma parts surname and first name. indexOf gives -1 without one, and the whole text then
    // serves as the surname.
    const int Komma = Eingabe.indexOf(QLatin1Char(','));
    if (Fenster) {
        Fenster->PatSuchText = Komma < 0 ? Eingabe : Eingabe.left(Komma);
        const QString Nummer = tblBuchung.Active() && !tblBuchung.IsEmpty()
                                   ? tblBuchung.FieldByName(QStringLiteral("Patienten-Nr")).AsString()
                                   : QString();
        if (!Nummer.isEmpty()) {
            // The sheet shows the booking's patient; its "OK" stores the
            // user's corrections but cannot give the booking another one.
            Fenster->NurPatientDerBuchung();
            TTable& Suchen = Fenster->tblSuchen;
            TabelleOeffnen(Suchen);
            TTable& Patient = Fenster->tblPatient;
            if (Suchen.FindKey({Nummer})) {
                if (InBearbeitung(Patient))
                    Patient.Cancel();
                Patient.FindKey({Nummer});
            } else {
                // The booking's number has no patient record, so one is made and posted before the
                // sheet opens. A table already inserting is filled as it stands; otherwise a new
                // row is appended.
                if (Patient.State() != dsInsert) {
                    if (InBearbeitung(Patient))
                        Patient.Cancel();
                    Patient.Append();
                }
                Patient.FieldByName(QStringLiteral("PatNummer")).SetAsString(Nummer);
                Patient.FieldByName(QStringLiteral("Name")).SetAsString(Fenster->PatSuchText);
                if (Komma >= 0)
                    Patient.FieldByName(QStringLiteral("Vorname")).SetAsString(Eingabe.mid(Komma + 1));
                Patient.Post();
            }
            // Taken from the record and not from the booking, since the stored name may differ
            // from the text there.
            Fenster->PatSuchText = Patient.FieldByName(QStringLiteral("Name")).AsString();
            Suchen.Close();
        }
        // "Dokumente" lists the plan on screen once, by its stored booking:
        // neither its working copy nor a booking a save replaced but could
        // not remove (another station held it; the next start removes it).
        const TfrmMain& H = Host();
        // Example: stored booking 40 is shown as working copy 41. Gespeichert is 40, so a list of
        // 40 and 41 shrinks to 41, which the sheet is then told to leave out.
        const int Gespeichert = H.BelegVorhanden && H.AlteBuchung > 0 ? H.AlteBuchung : GezeigteBuchung();
        const TField* Referenz = tblBuchung.Active() && !tblBuchung.IsEmpty()
                                     ? tblBuchung.FindField(QStringLiteral("BelegReferenz"))
                                     : nullptr;
        if (Referenz && !Referenz->IsNull()) {
            QList<int> Andere = PlanBuchungenDesBelegs(Referenz->AsInteger());
            Andere.removeAll(Gespeichert);
            Fenster->DokumenteOhne(Andere);
        }
    }
    if (Dialog->ShowModal() != mrOk || !Fenster)
        return;

    TfrmMain& H = Host();
    if (Fenster->DokuReferenz >= 0) {
        TTable& Temp = H.tblBelegeTemp;
        const bool WarOffen = Temp.Active();
        // The index is changed for the search by reference and put back afterwards, as is the open
        // state. Because the table is opened here, btnPlanungSuchenClick finds it open and leaves
        // the closing to this method.
        const QString Index = Temp.IndexFieldNames();
        Temp.SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
        TabelleOeffnen(Temp);
        if (Temp.FindKey({Fenster->DokuReferenz}))
            btnPlanungSuchenClick(false);
        if (!WarOffen && Temp.Active())
            Temp.Close();
        if (Temp.IndexFieldNames() != Index)
            Temp.SetIndexFieldNames(Index);
        return;
    }

    TTable& Patient = Fenster->tblPatient;
    if (Patient.IsEmpty())
        return;
    if (Patient.FieldByName(QStringLiteral("PatNummer")).AsString().isEmpty()) {
        // The plan keeps its patient by number only: a patient without one
        // would leave the plan without patient and insurer, unseen until the
        // HKP prints without them.
        ShowMessage(QStringLiteral("Der Patient \"") +
                    RecallPatientName(Patient.FieldByName(QStringLiteral("Name")).AsString(),
                                      Patient.FieldByName(QStringLiteral("Vorname")).AsString()) +
                    QStringLiteral("\" hat keine Patienten-Nummer und kann deshalb nicht in die Planung "
                                   "übernommen werden."));
        return;
    }
    auto Feld = [&](const char* Name) -> const TField& { return Patient.FieldByName(QLatin1String(Name)); };
    // Notes whether something that enters the sums has changed, so they are calculated once at the
    // end and not after each field.
    bool Neurechnen = false;
    {
        if (!InBearbeitung(tblBuchung))
            tblBuchung.Edit();
        tblBuchung.FieldByName(QStringLiteral("Patienten-Nr")).SetAsString(Feld("PatNummer").AsString());
        const QString Name = Feld("Name").AsString();
        const QString Vorname = Feld("Vorname").AsString();
        if (!Name.isEmpty() || !Vorname.isEmpty()) {
            // The comma stands only between two parts; a surname or first name alone goes in
            // without it. If both are empty, the name in the booking is kept.
            QString Ganz = Name;
            if (!Name.isEmpty() && !Vorname.isEmpty())
                Ganz += QStringLiteral(", ");
            Ganz += Vorname;
            tblBuchung.FieldByName(QStringLiteral("PatientenName")).SetAsString(Ganz);
        }
        // Copies a cost bearer only when the patient has one, neither null nor 0, and it differs
        // from the booking's. The field is set before the close-up so that the handler meets the
        // new value. The booking may be out of edit after the handler, so edit is begun again for
        // the next field.
        auto KostentraegerUebernehmen = [&](const char* Name, void (TPlanSitzung::*CloseUp)()) {
            const TField& Von = Feld(Name);
            TField& Nach = tblBuchung.FieldByName(QLatin1String(Name));
            if (Von.IsNull() || Von.AsInteger() == 0 || Von.AsInteger() == Nach.AsInteger())
                return;
            Nach.SetAsInteger(Von.AsInteger());
            Neurechnen = true;
            (this->*CloseUp)();
            if (!InBearbeitung(tblBuchung))
                tblBuchung.Edit();
        };
        KostentraegerUebernehmen("KoTr", &TPlanSitzung::luKoTrCloseUp);
        KostentraegerUebernehmen("KoTrPraxis", &TPlanSitzung::luKoTrPraxisCloseUp);
        tblBuchung.Post();
    }
    TTable& Beleg = H.tblBelege;
    const QString Farbe = Feld("Zahnfarbe").AsString();
    if (!Farbe.isEmpty() && Beleg.Active()) {
        if (!InBearbeitung(Beleg))
            Beleg.Edit();
        Beleg.FieldByName(QStringLiteral("Zahnfarbe")).SetAsString(Farbe);
    }
    const QString Kasse = Feld("Kasse").AsString();
    // An empty or unchanged insurer leaves the voucher alone, so a repeated OK does not replace
    // its point value.
    if (!Kasse.isEmpty() && Beleg.Active() && Kasse != Beleg.FieldByName(QStringLiteral("Kasse")).AsString()) {
        if (!InBearbeitung(Beleg))
            Beleg.Edit();
        Beleg.FieldByName(QStringLiteral("Kasse")).SetAsString(Kasse);
        TTable Kassen;
        Kassen.SetDatabaseName(QStringLiteral("Daruze"));
        Kassen.SetTableName(QStringLiteral("ADRESSEN.DB"));
        Kassen.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
        Kassen.Open();
        // The voucher's point value is replaced only if the insurer's entry is found and has one;
        // without it the present value stays.
        if (Kassen.FindKey({6, Kasse}) && !Kassen.FieldByName(QStringLiteral("PunktwertPraxis")).IsNull()) {
            Neurechnen = true;
            Beleg.FieldByName(QStringLiteral("Punktwert"))
                .SetAsFloat(Kassen.FieldByName(QStringLiteral("PunktwertPraxis")).AsFloat());
        }
    }
    if (Neurechnen)
        SummenBerechnen();
    Anzeige.Melden();
}

// ---------------------------------------------------------------------------
// Kind of work from the typical works

void TPlanSitzung::luArbeitsartCustomDlg(TArbeitsartAufruf Aufruf)
{
    // Aufruf picks the search mode and the wording, and later decides whether a stepwise take-over
    // is offered and whether the screen moves on to the pictures. The window yields only a booking
    // number; tblTypisch is then placed on that record, which TypischeArbeitUebernehmen reads.
    TfrmMain& H = Host();
    TTable& Temp = H.tblBelegeTemp;
    const bool WarOffen = Temp.Active();
    TabelleOeffnen(Temp);

    const int Modus = Aufruf == TArbeitsartAufruf::luArbeitsart        ? 1
                      : Aufruf == TArbeitsartAufruf::tshWahlleistungen ? 2
                                                                       : 0;
    const QString Wort = TdlgBuchungSuchen::ArtWort(Modus);
    int Ergebnis = mrCancel;
    int Gewaehlt = 0;
    {
        std::unique_ptr<TPlanDialog> Dialog = Dialoge.Erzeugen(QStringLiteral("TdlgBuchungSuchen"));
        Dialoge.Aufrufe << QStringLiteral("TdlgBuchungSuchen");
        auto* Fenster = DialogFenster<TdlgBuchungSuchen>(*Dialog);
        if (Fenster) {
            Fenster->TypischModusSetzen(Modus);
            Fenster->Vorbereiten(Temp);
        }
        Ergebnis = Dialog->ShowModal();
        // Read while the window still lives, because its table is gone after the block.
        if (Ergebnis == mrOk && Fenster && Fenster->tblBuchung.Active() && !Fenster->tblBuchung.IsEmpty())
            Gewaehlt = Fenster->tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger();
    }
    NachrichtenVerarbeiten();

    int Antwort = mrCancel;
    if (Ergebnis == mrOk) {
        TabelleOeffnen(tblTypisch);
        // Puts the usual index back on every way out, after the take-over has run. The destructor
        // swallows errors, since an exception leaving it would end the program.
        struct IndexZurueck {
            TTable& T;
            ~IndexZurueck()
            {
                try {
                    T.SetIndexFieldNames(TypischIndex);
                } catch (...) {
                }
            }
        } Zurueck{tblTypisch};
        // Gewaehlt is a booking number, and FindKey searches by the fields of the current index.
        tblTypisch.SetIndexFieldNames(QStringLiteral("Buchungs-Nr"));
        tblTypisch.Refresh();
        if (tblTypisch.FindKey({Gewaehlt})) {
            MessageBeep(TBeepKind::Warning);
            const bool Schrittweise = ParamWert(H.tblParam, "TypArbartSchrittweise") != 0;
            const QString Art = tblTypisch.FieldByName(QStringLiteral("Arbeitsart")).AsString();
            // With three buttons, Yes takes the work over step by step, No takes it over at once
            // and Cancel leaves it. With two there is no stepwise choice, and Yes takes it over
            // whole.
            if (Schrittweise && Aufruf != TArbeitsartAufruf::luArbeitsart)
                Antwort = MessageDlg(QStringLiteral("Soll die ") + Wort + QLatin1Char(' ') + QLatin1Char('"') + Art +
                                         QStringLiteral("\" schrittweise übernommen werden ?"),
                                     mtConfirmation, mbYes | mbNo | mbCancel);
            else
                Antwort = MessageDlg(QStringLiteral("Soll diese ") + Wort + QStringLiteral(" übernommen werden ?"),
                                     mtConfirmation, mbYes | mbCancel);
            SchrittweiseUebernahme =
                Schrittweise && Antwort == mrYes && Aufruf != TArbeitsartAufruf::luArbeitsart;
            if (Antwort == mrYes || Antwort == mrNo) {
                {
                    if (!InBearbeitung(tblBuchung))
                        tblBuchung.Edit();
                    // Set before the take-over, which starts by posting the booking and so stores
                    // the name.
                    tblBuchung.FieldByName(QStringLiteral("Arbeitsart")).SetAsString(Art);
                }
                TypischeArbeitUebernehmen();
                UndoLeeren();
            }
        }
    }
    if (!WarOffen && Temp.Active())
        Temp.Close();
    NachrichtenVerarbeiten();
    Anzeige.btnSumme.RoteSchrift = true;
    SummenBerechnen();
    // Only a Yes from the kind-of-work box leads on to the pictures, and only if that page is
    // visible. The jaw buttons are hidden and the command for a new plan is barred there.
    if (Antwort == mrYes && Aufruf == TArbeitsartAufruf::luArbeitsart &&
        Anzeige.SeiteSichtbar[int(TPlanSeite::tshBilder)]) {
        Anzeige.AktiveSeite = TPlanSeite::tshBilder;
        Anzeige.btnOberkiefer.Visible = false;
        Anzeige.btnUnterKiefer.Visible = false;
        Anzeige.btnNeuePlanung.Enabled = false;
    }
    Anzeige.Melden();
}

// The offer of a typical work when a plan with a new kind of work starts.
void TPlanSitzung::TypischeArbeitAnbieten()
{
    // Offers the typical work stored under the booking's own kind of work. The index is set here
    // again, because the key {1, Art} depends on its field order.
    TabelleOeffnen(tblTypisch);
    tblTypisch.SetIndexFieldNames(TypischIndex);
    tblTypisch.Refresh();
    const QString Art = tblBuchung.Active() && !tblBuchung.IsEmpty()
                            ? tblBuchung.FieldByName(QStringLiteral("Arbeitsart")).AsString()
                            : QString();
    if (Art.isEmpty() || !tblTypisch.FindKey({1, Art}))
        return;
    const bool Schrittweise = frmMain && ParamWert(frmMain->tblParam, "TypArbartSchrittweise") != 0;
    MessageBeep(TBeepKind::Warning);
    const QString Frage = QStringLiteral("Es besteht eine typische Arbeit für:") + CR + Art + CR;
    const int Antwort =
        Schrittweise ? MessageDlg(Frage + QStringLiteral("Soll diese Arbeit schrittweise übernommen werden ?"),
                                  mtConfirmation, mbYes | mbNo | mbCancel)
                     : MessageDlg(Frage + QStringLiteral("Soll diese Arbeit übernommen werden ?"), mtConfirmation,
                                  mbYes | mbCancel);
    // Assigned on No and Cancel as well, so an earlier stepwise choice is cleared.
    SchrittweiseUebernahme = Schrittweise && Antwort == mrYes;
    if (Antwort == mrYes || Antwort == mrNo)
        TypischeArbeitUebernehmen();
}

// ---------------------------------------------------------------------------
// Taking a typical work over

void TPlanSitzung::TypischeArbeitUebernehmen()
{
    // Copies the pictures and then the plan rows of the template into the booking shown. Both
    // tables must stand on their records; if one is closed or empty, nothing happens. n is the
    // target booking, t the template and L the level that receives the pictures.
    if (!tblTypisch.Active() || tblTypisch.IsEmpty() || !tblBuchung.Active() || tblBuchung.IsEmpty())
        return;
    const int L = AktuelleEbene();
    const int n = GezeigteBuchung();
    const int t = tblTypisch.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger();
    {
        if (InBearbeitung(tblBuchung))
            tblBuchung.Post();
        tblBuchung.Edit();
        for (int k = 1; k <= 4; ++k)
            tblBuchung.FieldByName(QStringLiteral("Photo%1").arg(k)).Clear();

        TTable& Bilder = tblTPhoto;
        TabelleOeffnen(Bilder);
        struct Zu {
            TTable& T;
            ~Zu()
            {
                try {
                    T.Close();
                } catch (...) {
                }
            }
        } Schliessen{Bilder};
        // Picture numbers are the level times ten plus the position, so level 2 owns 21 to 29. The
        // old rows go first, or the new ones would meet numbers still in use.
        Bilder.SetRange({n, L * 10 + 1}, {n, L * 10 + 9});
        // A deletion shortens the range, so the loop goes back to the first row until none is
        // left.
        for (Bilder.First(); !Bilder.IsEmpty(); Bilder.First())
            Bilder.Delete();
        // Lifted before the searches below, because the template's rows belong to another booking
        // and lie outside the range.
        Bilder.CancelRange();

        QList<std::pair<int, int>> Dateien;  // (template picture, new picture)
        for (int k = 1; k <= 4; ++k) {
            const TField& Quelle = tblTypisch.FieldByName(QStringLiteral("Photo%1").arg(k));
            if (Quelle.IsNull())
                continue;
            const int BildT = Quelle.AsInteger();
            Dateien << std::pair{BildT, L * 10 + k};
            if (!Bilder.FindKey({t, BildT}))
                continue;
            // Read before Append, which leaves the template's row for a new empty one.
            const QVariant Kategorie = Bilder.FieldByName(QStringLiteral("Kategorie")).Value();
            const QVariant Bemerkung = Bilder.FieldByName(QStringLiteral("Bemerkung")).Value();
            // Position 3 on level 2 gets picture number 23, whichever number the template used.
            tblBuchung.FieldByName(QStringLiteral("Photo%1").arg(k)).SetAsInteger(L * 10 + k);
            Bilder.Append();
            Bilder.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(n);
            Bilder.FieldByName(QStringLiteral("Bild-Nr")).SetAsInteger(L * 10 + k);
            Bilder.FieldByName(QStringLiteral("Kategorie")).SetValue(Kategorie);
            Bilder.FieldByName(QStringLiteral("Bemerkung")).SetValue(Bemerkung);
            Bilder.Post();
        }
        // The files follow once the rows are stored. A template file that is not there is passed
        // over, while a copy that fails stops the take-over.
        for (const auto& [BildT, BildN] : Dateien) {
            QString Von;
            if (!FindFileNoCase(BildDatei(t, BildT), Von))
                continue;
            const QString Nach = BildDatei(n, BildN);
            QString Alt;
            // QFile::copy does not write over an existing file, so an old picture under the target
            // name goes first. The search ignores case and so finds a different spelling too.
            if (FindFileNoCase(Nach, Alt))
                QFile::remove(Alt);
            if (!QFile::copy(Von, Nach))
                throw Exception(QStringLiteral("Das Bild %1 konnte nicht kopiert werden.").arg(Von));
        }
        tblBuchung.Post();
        tblBuchung.Edit();
    }

    TTable Planung;
    Planung.SetDatabaseName(QStringLiteral("Daruze"));
    Planung.SetTableName(QStringLiteral("GZSPLANUNG.DB"));
    Planung.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Counter"));
    Planung.Open();
    // The key holds the booking alone, so one row on whichever level or tooth is enough.
    const bool HatPlanung = Planung.FindKey({t});
    Planung.Close();
    if (HatPlanung)
        TypischePlanungUebernehmen();

    PlanWahlSetzen();
    ZahnschemaNeuZeichnen();
    for (int k = 1; k <= 4; ++k)
        BildLaden(k);
    Anzeige.Melden();
}

// ---------------------------------------------------------------------------
// Saving as typical work

void TPlanSitzung::btnTypischAddClick()
{
    // Turns the plan shown into a typical work: refuse a kind of work already taken, mark the
    // booking, point the voucher to it, delete the booking it replaces, then bring the session's
    // own state into line.
    TfrmMain& H = Host();
    TabelleOeffnen(tblTypisch);
    tblTypisch.SetIndexFieldNames(TypischIndex);
    tblTypisch.Refresh();
    const QString Art = tblBuchung.FieldByName(QStringLiteral("Arbeitsart")).AsString();
    {
        tblTypisch.DisableControls();
        struct Frei {
            TTable& T;
            ~Frei() { T.EnableControls(); }
        } Wieder{tblTypisch};
        // The searches by {1, Art} find a single record, so a second typical work of the same kind
        // could not be told from the first.
        if (tblTypisch.FindKey({1, Art})) {
            MessageBeep(TBeepKind::Warning);
            ShowMessage(QStringLiteral("Für die Arbeitsart") + CR + Art + CR +
                        QStringLiteral("ist bereits eine typische Planung vorhanden !"));
            return;
        }
    }
    // Saving as typical work stores the plan: the voucher takes the booking
    // shown and the booking it replaced goes, as in the save itself.
    const TPlanGrenzeFrei Frei;
    {
        if (!InBearbeitung(tblBuchung))
            tblBuchung.Edit();
        // 1 is the value that searches with TypischIndex look for, so from this post on the
        // booking can be found as a typical work.
        tblBuchung.FieldByName(QStringLiteral("TypischeArbeit")).SetAsInteger(1);
        tblBuchung.Post();
    }
    tblTypisch.Refresh();

    TTable& Beleg = H.tblBelege;
    if (!InBearbeitung(Beleg))
        Beleg.Edit();
    const int Buchung = GezeigteBuchung();
    Beleg.FieldByName(QStringLiteral("NichtGespeichert")).SetAsBoolean(false);
    Beleg.FieldByName(QStringLiteral("Patient"))
        .SetAsString(tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString());
    Beleg.FieldByName(QStringLiteral("Arbeitsart")).SetAsString(Art);
    Beleg.FieldByName(QStringLiteral("ZS_Referenz")).SetAsInteger(Buchung);
    // The voucher points to the typical work before the booking it replaces
    // goes; that booking's fixed-allowance rows stay, they belong to the
    // voucher the typical work goes on sharing.
    Beleg.Post();
    // The patient's stored plan is replaced by the typical work.
    const bool Umgewandelt = Buchung != H.AlteBuchung && H.BelegVorhanden && H.AlteBuchung > 0;
    // A working copy has a number of its own, so the old booking is another one and is deleted. A
    // stored plan shown directly has the same number and must not be deleted here.
    if (Buchung != H.AlteBuchung && H.BelegVorhanden) {
        BuchungLoeschen(H.AlteBuchung, true, false);
        LegendeLoeschen(H.AlteBuchung, 0, true);
    }
    TFestzuschussAblage(Beleg.FieldByName(QStringLiteral("Referenz")).AsInteger()).Verwerfen();
    LegendeLoeschen(Buchung, 0, true);
    // Changed only now, since the tests and deletions above need the old number. From here on the
    // booking shown is also the stored one.
    H.AlteBuchung = Buchung;
    H.BelegVorhanden = true;
    // A typical work is edited in place: the booking shown is no working
    // copy any more, and every station's plan search lists it at once.
    ArbeitskopieVergessen();

    TermineSpeichern();

    StandMerken();
    Anzeige.BildschirmAktiv = true;
    Anzeige.Sanduhr = false;
    PlanungNrListeAktualisieren();
    UebergabeLaeuft = false;
    Anzeige.Melden();
    // The plan is a typical work now: the plan search lists it only with
    // "Nur Wahlleist." ticked, which the user would not guess.
    QString Meldung = QStringLiteral("Die Planung wurde als Wahlleistung \"") + Art + QStringLiteral("\" gespeichert.");
    if (Umgewandelt)
        Meldung += CR + QStringLiteral("Die gespeicherte Planung des Patienten wurde dabei in diese Wahlleistung "
                                       "umgewandelt und ist keine eigene Planung mehr.");
    ShowMessage(Meldung + CR + QStringLiteral("Unter \"Öffnen\" wird sie nur mit \"Nur Wahlleist.\" angezeigt."));
}
