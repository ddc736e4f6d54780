/*
 * Prints the 3D patient information level by level. btnDruckenClick checks the print list, settles
 * printer and copies, reads the logo flags and prints a cover sheet for the folder buttons; then
 * it visits levels 1 to 5 and calls PrintPatientInfo3D for those with a planning view. That method
 * stores the level's pictures as one table row, runs the costing, takes the choices from the sums
 * dialog and prints the report whose selection points at that row. The row must therefore be
 * posted before the report runs, and the sums computed before they are read. Settings and
 * SendeModus are global state changed for the run, so a guard puts them back at its end.
 */
#include "documents/PatInfo3D.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/TdlgBelegSummen.h"
#include "documents/ArchivSeiten.h"
#include "documents/Kalkulationsdruck.h"
#include "documents/PatientenInfo.h"
#include "documents/ZeilenWerte.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/uMsgIO.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/imaging/BmpCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QChar CR(13);

using namespace ZeilenWerte;

// The characters the second parameter table keeps of the cover sheet's
// slogan; without that table nothing is stored and the cover sheet's own
// 250 hold.
int SloganPlatz()
{
    // FindField gives null for a missing column. That case, a size of 0 and a closed table all end
    // at the 250 below.
    if (frmMain && Offen(frmMain->tblParam2))
        if (const TField* F = frmMain->tblParam2.FindField(S("Slogan")); F && F->Size() > 0)
            return F->Size();
    return 250;
}

QString Nr2(int n)
{
    // Two digits with a leading zero, as the picture table names its fields: 7 gives "07", so slot
    // 7 is "Text07" and "Bild07".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString PatInfo3DSelektion(int Buchung, int Ebene)
{
    // Names the same key under which BilderSatzSchreiben stores its row. Booking 12 and level 2
    // give "{gzsBilder.Buchung}=12 and {gzsBilder.PlanungNr}=2".
    return S("{gzsBilder.Buchung}=") + QString::number(Buchung) + S(" and {gzsBilder.PlanungNr}=") +
           QString::number(Ebene);
}

// The four buttons are two choices in one: Mappe and MappeSenden add the cover sheet, Senden and
// MappeSenden send and so skip the printer dialog. The returns before Abschluss is built leave the
// printer setting unchanged, because it is written only after the printer dialog was confirmed.
void TPatInfo3DDruck::btnDruckenClick(TKnopf Knopf)
{
    TPlanSitzung& Z = Sitzung;
    if (Liste.Anzahl() == 0) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(S("Sie haben keine zu druckenden Ansichten ausgewählt !"), mtWarning, mbOK);
        return;
    }
    // Views of the findings alone make no print: said before the printer is
    // asked for, not after it was chosen for nothing.
    bool PlanungGewaehlt = false;
    // A view counts when its name lacks "Befund" and it belongs to one of the levels 1 to 5. The
    // print loop below picks its levels with the same test; the two must stay alike, or a run
    // could start that has no level to print.
    for (int L = 1; L <= 5 && !PlanungGewaehlt; ++L)
        for (const QString& Name : Liste.Namen())
            PlanungGewaehlt = PlanungGewaehlt || (!Name.contains(S("Befund")) && Ansicht3DFuerEbene(Name, L, false));
    if (!PlanungGewaehlt) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(S("Sie haben keine zu druckenden Planungen ausgewählt !"), mtWarning, mbOK);
        return;
    }
    const bool MappeModus = Knopf == Mappe || Knopf == MappeSenden;
    // Taken before the printer dialog can change the setting; Abschluss writes this value back.
    const int Drucker = Settings.Drucker[4];
    int Kopien = 1;
    if (Knopf == Senden || Knopf == MappeSenden) {
        SendeModus = true;
    } else {
        SendeModus = false;
        // A test run asks for no printer and keeps one copy.
        if (!TestRunActive) {
            if (!PrinterDialog)
                return;
            // Settings count printers from 1, the dialog from 0: setting 3 selects index 2, and
            // index 2 is stored as 3 again.
            PrinterDialog->SetIndex(Settings.Drucker[4] - 1);
            PrinterDialog->SetCopies(Settings.DruckAnzahl[4]);
            if (!DruckerDialogZeigen())
                return;
            Settings.Drucker[4] = PrinterDialog->Index() + 1;
            Kopien = PrinterDialog->Copies();
        }
    }

    // Pending changes of the booking are posted before the steps below read and print it.
    if (InBearbeitung(Z.tblBuchung))
        Z.tblBuchung.Post();
    // The run ends with the mode off, the printer and hand-off back, also
    // when a step raises.
    struct TAbschluss {
        TPlanSitzung& Z;
        int Drucker;
        bool HDBE;
        ~TAbschluss()
        {
            SendeModus = false;
            Settings.Drucker[4] = Drucker;
            Settings.HDBE = HDBE;
            // An exception that leaves a destructor ends the program, so a failed redraw is
            // swallowed here.
            try {
                // Besuch is declared after Abschluss and therefore destroyed before it, so the
                // starting level is back when this redraw runs.
                Z.ZahnschemaNeuZeichnen();
            } catch (...) {
            }
        }
    } Abschluss{Z, Drucker, Settings.HDBE};
    // The print visits each level it prints; the level it started on comes
    // back with its values, and none of it is stored.
    const TEbenenBesuch Besuch(Z);
    // Must stay below Abschluss, which has just copied the old value; set earlier, the guard would
    // restore false.
    Settings.HDBE = false;

    bool KopfDa = false;
    if (frmMain)
        KopfDa = BlobDa(frmMain->tblParam, "Kopf");
    bool LaborLogo = false;
    {
        TTable A;
        A.SetDatabaseName(S("Daruze"));
        A.SetTableName(S("ADRESSEN.DB"));
        A.SetIndexFieldNames(S("Typ;Nummer"));
        A.Open();
        // The key values follow the index fields "Typ;Nummer". BlobDa reads the row the search
        // stopped on, so it may be asked only after a hit.
        LaborLogo = A.FindKey({19, Text(Z.tblBuchung, "LaborNr")}) && BlobDa(A, "Logo");
    }
    // Both logos need the KoFu switch. They are kept as members because PrintPatientInfo3D hands
    // them to the report of each level.
    LogoLabor = Settings.KoFu[4] && LaborLogo;
    LogoPraxis = Settings.KoFu[4] && KopfDa;
    const int Buchung = Z.GezeigteBuchung();

    if (MappeModus) {
        QString Slogan = frmMain ? Text(frmMain->tblParam2, "Slogan") : QString();
        const QString Alt = Slogan;
        // The stored field is shorter than the cover sheet could print: the
        // box takes no more than the field keeps, so nothing is cut unseen.
        const int Platz = SloganPlatz();
        // Asks until the text fits: with 250 places an answer of 251 characters asks again. Any
        // button but OK brings back the slogan read from the table and does not end the run; the
        // cover sheet is then printed with that one.
        do {
            QString Antwort = Slogan;
            if (MsgInp(S("Texteingabe für das Deckblatt"), S("Ihr Slogan (max. %1 Zeichen):").arg(Platz),
                       msgNoPicture, {msgOk, msgAbbrechen}, {}, msgOk, msgAbbrechen, TMsgCharCase::Normal, QChar(),
                       Platz, Antwort) != msgOk)
                Antwort = Alt;
            Slogan = Antwort;
        } while (Slogan.size() > Platz);
        // Written only when the text changed and the table is open. Otherwise the cover sheet
        // still prints the entered slogan, but it is not kept for the next run.
        if (Slogan != Alt && frmMain && Offen(frmMain->tblParam2)) {
            TTable& P = frmMain->tblParam2;
            if (!InBearbeitung(P))
                P.Edit();
            P.FieldByName(S("Slogan")).SetAsString(Slogan);
            P.Post();
        }
        const QStringList Formeln = Deckblatt3DFormeln(LogoLabor, LogoPraxis, Slogan);
        SetMailExportFile(S("PATINFODECKBLATT.RPT"));
        PrintReport(Settings.Drucker[4], S("PATINFODECKBLATT.RPT"), BuchungsSelektion(Buchung), Settings.Vorschau[4],
                    &Formeln, Kopien, 4, MailExportFile, false);
    }

    bool Gedruckt = false;
    for (int L = 1; L <= 5; ++L) {
        bool Da = false;
        for (const QString& Name : Liste.Namen())
            Da = Da || (!Name.contains(S("Befund")) && Ansicht3DFuerEbene(Name, L, false));
        if (!Da)
            continue;
        // The visit must come before the print: PrintPatientInfo3D takes the picture row from its
        // argument, but the dialog title, the visible panels and the instalment from the session's
        // current level.
        Z.EbeneBesuchen(L);
        // Set before the call, so that a sums dialog left without OK is not reported below as
        // "nothing selected".
        Gedruckt = true;
        // An unconfirmed sums dialog ends the whole run: this level's picture annex and the
        // remaining levels are skipped.
        if (!PrintPatientInfo3D(L, true, Kopien))
            break;
        if (Z.BilderInDatenbankLaden()) {
            // Language entries have the form "key=text" and the report gets the part before the
            // first "=". No list, a negative index or one past the end gives an empty language.
            const QString Sprache = Settings.PatientLanguages && Settings.PatientLanguage >= 0
                                        ? Settings.PatientLanguages->value(Settings.PatientLanguage)
                                              .section(QLatin1Char('='), 0, 0)
                                        : QString();
            const QStringList Formeln = Bilder3DFormeln(Sprache, LogoLabor, LogoPraxis);
            SetMailExportFile(S("PATINFOBILDER.RPT"));
            PrintReport(Settings.Drucker[4], S("PATINFOBILDER.RPT"), BuchungsSelektion(Buchung),
                        Settings.Vorschau[4], &Formeln, Kopien, 4, MailExportFile, false);
        }
    }
    if (!Gedruckt) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(S("Sie haben keine zu druckenden Planungen ausgewählt !"), mtWarning, mbOK);
    }
}

// Keeps one row per booking and level: an existing row is edited, otherwise a new one gets its two
// key fields first.
void TPatInfo3DDruck::BilderSatzSchreiben(int Ebene, bool MitBefund)
{
    TPlanSitzung& Z = Sitzung;
    const int Buchung = Z.GezeigteBuchung();
    if (!Z.DruckAnsichtBuchungen)
        Z.DruckAnsichtBuchungen = std::make_unique<QStringList>();
    // Several levels of a booking pass here in one run; the check keeps its number in the list
    // once.
    if (!Z.DruckAnsichtBuchungen->contains(QString::number(Buchung)))
        *Z.DruckAnsichtBuchungen << QString::number(Buchung);
    TTable B;
    B.SetDatabaseName(S("Daruze"));
    B.SetTableName(S("GZSBILDER.DB"));
    B.SetIndexFieldNames(S("Buchung;PlanungNr"));
    B.Open();
    if (B.FindKey({Buchung, Ebene})) {
        B.Edit();
    } else {
        B.Append();
        B.FieldByName(S("Buchung")).SetAsInteger(Buchung);
        B.FieldByName(S("PlanungNr")).SetAsInteger(Ebene);
    }
    // All 20 slots are emptied first. After a print with five views, one with three would
    // otherwise still hold the old pictures in slots 04 and 05.
    for (int i = 1; i <= 20; ++i) {
        B.FieldByName(S("Text") + Nr2(i)).Clear();
        B.FieldByName(S("Bild") + Nr2(i)).Clear();
    }
    int n = 0;
    // i walks the list and n counts the views taken, so the slots fill without gaps: if views 1
    // and 3 of the list belong to the level, they go to slots 01 and 02 and "Anzahl" is 2. Views
    // beyond the twentieth are left out.
    for (int i = 0; i < Liste.Anzahl() && n < 20; ++i) {
        if (!Ansicht3DFuerEbene(Liste[i].Name, Ebene, MitBefund))
            continue;
        ++n;
        B.FieldByName(S("Text") + Nr2(n)).SetAsString(Liste[i].Name);
        B.FieldByName(S("Bild") + Nr2(n)).SetValue(EncodeBmp(Liste[i].Bild, 24));
    }
    B.FieldByName(S("Anzahl")).SetAsInteger(n);
    B.Post();
    B.Close();
}

// By the time the sums dialog can be refused, the picture row is already stored and the costing
// has run; only the printing is left undone.
bool TPatInfo3DDruck::PrintPatientInfo3D(int Ebene, bool MitBefund, int Kopien)
{
    TPlanSitzung& Z = Sitzung;
    const bool DruckenAn = Z.Anzeige.btnDrucken.Enabled;
    if (Liste.Anzahl() > 0)
        BilderSatzSchreiben(Ebene, MitBefund);
    // The session's level decides here, not the argument. Levels 0 and 100 are findings and have
    // no laboratory positions to compute.
    const int BEbene = Z.AktuelleEbene();
    if (BEbene >= 1 && BEbene <= 99)
        Z.LaborPositionenBerechnen();
    Z.BelegZeilenBauen();
    Z.RegelversorgungErstellen(false);
    {
        // Both globals are off while the sums are computed. The old values must be copied before
        // they are cleared; Zurueck restores them at the end of the block, also when the costing
        // raises.
        const bool Matabfrage = MatabfrageZeigen;
        const int Kostauf = KostaufZeigen;
        MatabfrageZeigen = false;
        KostaufZeigen = 0;
        Z.SummenVeraltet = true;
        struct TZurueck {
            bool M;
            int K;
            TPlanSitzung& Z;
            ~TZurueck()
            {
                MatabfrageZeigen = M;
                KostaufZeigen = K;
                Z.SummenVeraltet = false;
            }
        } Zurueck{Matabfrage, Kostauf, Z};
        Z.SummenBerechnen();
    }
    if (frmMain && Offen(frmMain->tblBelege) && !InBearbeitung(frmMain->tblBelege))
        frmMain->tblBelege.Edit();
    Z.PraxisSummenBerechnen();
    Z.FestzuschussBerechnen();

    // A reference to the session's table, not a copy, so it is read only after the calculations
    // above.
    const TDataSet& Su = Z.TtblSummen;
    // These three start from the window's options and take the dialog's choices for this level
    // only. MitInfoText is written back to the options below and so holds for later levels too.
    bool MitPatAnteil = Optionen.MitPatAnteil;
    bool Labor = Optionen.LaborKalkulation, Praxis = Optionen.PraxisKalkulation;
    QString Sprache;
    // The sums dialog carries the print choices and the patient's language,
    // so it is prepared in every case and only shown for the patient share.
    {
        std::unique_ptr<TPlanDialog> Dialog;
        if (Optionen.MitPatAnteil || Z.Dialoge.Registriert(S("TdlgBelegSummen")))
            Dialog = Z.Dialoge.Erzeugen(S("TdlgBelegSummen"));
        // May be null; then the window's options stand and the language stays empty.
        TdlgBelegSummen* D = Dialog ? DialogFenster<TdlgBelegSummen>(*Dialog) : nullptr;
        if (D) {
            BelegSummenVorbelegen(*D, PatInfoSummenLesen(Su), Wert(Su, "PatAnteil"));
            D->AuftragsbewertungEntfernen();
            D->rgrPatAusdruck->hide();
            D->rgrFormat->hide();
            D->rgrPatTexte->hide();
            D->pnlRechnung->setVisible(BEbene >= 1);
            D->pnlLaborDetails->setVisible(BEbene >= 1);
            // Level 0 or 100 gives " (Befund)", level 1 " (Regelversorgung)", level 3 "
            // (2.Therapieplan)".
            const QString Zusatz = BEbene == 0 || BEbene == 100 ? S(" (Befund)")
                                   : BEbene == 1               ? S(" (Regelversorgung)")
                                                               : S(" (") + QString::number(BEbene - 1) + S(".Therapieplan)");
            D->setWindowTitle(S("Parameter für den Ausdruck der Patienten-Information") + Zusatz);
            D->chbPatAnteil->show();
            D->chbPatAnteil->setChecked(Optionen.MitPatAnteil);
            D->chbInfoText->show();
            D->chbInfoText->setChecked(Optionen.MitInfoText);
            D->chbLaborBeleg->show();
            D->chbLaborBeleg->setChecked(Optionen.LaborKalkulation);
            D->chbPraxisBeleg->show();
            D->chbPraxisBeleg->setChecked(Optionen.PraxisKalkulation);
        }
        if (Optionen.MitPatAnteil) {
            Z.Dialoge.Aufrufe << S("TdlgBelegSummen");
            // A test run counts as confirmed without showing the dialog. Otherwise OK is needed,
            // and a window to read the choices from.
            const bool Bestaetigt = TestRunActive || (Dialog && Dialog->ShowModal() == mrOk && D);
            if (!Bestaetigt) {
                SendeModus = false;
                Z.Anzeige.btnDrucken.Enabled = DruckenAn;
                Z.Anzeige.Melden();
                return false;
            }
        }
        // Read also when the dialog was not shown: the boxes then still hold the values preset
        // above, and the language is the dialog's preselected one.
        if (D) {
            Optionen.MitInfoText = D->chbInfoText->isChecked();
            MitPatAnteil = D->chbPatAnteil->isChecked();
            Labor = D->chbLaborBeleg->isChecked();
            Praxis = D->chbPraxisBeleg->isChecked();
            Sprache = D->cbPatLang->currentText();
        }
    }
    if (!Optionen.MitInfoText)
        Z.LegendeLoeschen(Z.GezeigteBuchung(), BEbene, true);
    const bool BLabor = Offen(Z.tblBuchung) && Z.tblBuchung.FieldByName(S("Labor")).AsBoolean();
    const bool BPraxis = Offen(Z.tblBuchung) && Z.tblBuchung.FieldByName(S("Praxis")).AsBoolean();
    if ((BLabor || BPraxis) && MitPatAnteil) {
        Z.RatenLaufzeit = 0;
        Z.RatenBetrag = 0;
    }
    const int BelegLaufzeit = frmMain ? Ganz(frmMain->tblBelege, "Laufzeit") : 0;
    // On a plan level the voucher's term replaces whatever instalment the session still held.
    // PatInfoLaufzeit takes off an added 100, so 112 counts as 12.
    if (BEbene >= 1 && BelegLaufzeit >= 1) {
        Z.RatenLaufzeit = PatInfoLaufzeit(BelegLaufzeit);
        Z.RatenBetrag = Z.RateBerechnen(Wert(Su, "PatAnteil"));
    }
    LaborkalkulationMitPatInfo = Labor;
    if (Praxis)
        Optionen.PraxisMarkiert = true;

    TPatInfo3DWerte W;
    W.Sprache = Sprache;
    // Without the patient share the amounts keep the defaults of TPatInfo3DWerte.
    if (MitPatAnteil) {
        W.K_Honorar = Wert(Su, "PraxisKasse");
        W.P_Honorar = Wert(Su, "PraxisPrivat");
        W.PraxisMaterial = Wert(Su, "PraxisMat");
        W.K_Labor = Wert(Su, "LaborKasse");
        W.P_Labor = Wert(Su, "LaborPrivat");
        W.LaborMaterial = Wert(Su, "LaborMat");
        W.Festzuschuss = Wert(Su, "Festzuschuss");
        W.Patient = Wert(Su, "PatAnteil");
        W.Laufzeit = Z.RatenLaufzeit;
        W.KreditRate = Z.RatenBetrag;
    }
    if (frmMain) {
        // The flag is inverted: a stored 0 gives 1, any other value 0.
        W.EuroFlag = Ganz(frmMain->tblParam, "EuroDruckFlag") == 0 ? 1 : 0;
        W.EuroFaktor = Wert(frmMain->tblParam, "ZaEuroFaktor");
        W.EuroSymbol = Text(frmMain->tblParam, "ZaEuroSymbol");
        W.EffektivZins = Wert(frmMain->tblBelege, "EffJahreszins");
        W.NeueReports = Ganz(frmMain->tblParam2, "UseNeueReports") >= 1;
    }
    W.Mail = SendeModus;
    W.LogoLabor = LogoLabor;
    W.LogoPraxis = LogoPraxis;
    // The list holds pairs: the name of the report's formula, then its text.
    const QStringList Formeln{S("Bereich"), PatInfo3DFormel(W)};
    const QString Bericht = S("PATINFO3D.RPT");
    const QString Selektion = PatInfo3DSelektion(Z.GezeigteBuchung(), Ebene);
    SetMailExportFile(Bericht);

    // The archive pages are an extra. When no folder can be found, the reason is shown and the
    // print below still runs.
    if (Z.ModusDsWin && Optionen.ExportAnDsWin && ArchivSeitenEingeschaltet()) {
        QString Fehler;
        const QString Ordner =
            ArchivOrdner(Settings.DsWinPfad, frmMain ? Text(frmMain->tblBelege, "AufNummer") : QString(), &Fehler);
        if (Ordner.isEmpty())
            MessageDlg(S("Für das Dokumentenarchiv wurden keine Seiten geschrieben.") + CR + Fehler, mtWarning, mbOK);
        else
            ArchivSeitenSchreiben({Bericht, Selektion, Formeln}, Ordner, S("PI"));
    }
    PrintReport(Settings.Drucker[4], Bericht, Selektion, Settings.Vorschau[4], &Formeln, Kopien, 4, MailExportFile,
                false);

    // The flag is global, so it is cleared after the calculation and does not outlast this print.
    if (LaborkalkulationMitPatInfo) {
        Z.LaborKalkulationDrucken(Kopien);
        LaborkalkulationMitPatInfo = false;
    }
    if (Optionen.PraxisMarkiert) {
        // Must be a named object: a temporary would be destroyed before the call on the next line.
        TFlagSetzen Direkt(Z.PraxisDruckDirekt);
        Z.PraxisKalkulationDrucken(Kopien);
    }
    return true;
}
