/*
 * Runs one patient information of the shown booking, from the costing to the calculations that
 * follow it. Ausfuehren calls Vorbereiten, copies the sums, shows the sums dialog and turns its
 * choices into a report name and a formula text. Then it takes one of four ways: print, mail,
 * export for the archive module, or a table of the Zahnkreuz handed to that module. Vorbereiten
 * starts the member Formeln with the formula's name and Ausfuehren appends the text, so this order
 * must hold, and Bericht must be set before Drucken. The globals SendeModus and
 * LaborkalkulationMitPatInfo steer the run and are cleared at its end.
 */
#include "documents/PatientenInfo.h"

#include "platform/os/FileReplace.h"
#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/TdlgBelegSummen.h"
#include "documents/ArchivModul.h"
#include "documents/ArchivSeiten.h"
#include "documents/HostUebergabe.h"
#include "documents/Kalkulationsdruck.h"
#include "documents/ZeilenWerte.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/os/FileNames.h"
#include "platform/reports/Formula.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QChar CR(13);

// The module reads the patient information at its agreed path: the export
// goes beside it under a name of its own (same extension, so the same kind
// of file) and takes that path only when it was written whole, so the module
// is never handed an older export or another patient's.
bool FuerModulExportieren(const QString& Bericht, const QString& Selektion, const QStringList& Formeln, bool Quer)
{
    const QString Ziel = Settings.PfadOrvantaRead;
    const QFileInfo Info(Ziel);
    // The new file lies in the target's own folder, so replacing is a rename and not a copy
    // between drives: "pi.pdf" is first written as ".neu-pi.pdf".
    const QString Neu = JoinPath(Info.absolutePath(), QStringLiteral(".neu-") + Info.fileName());
    // A file left from an interrupted export would otherwise pass the isFile test below as this
    // run's result.
    QFile::remove(Neu);
    // Preview is off and one copy is made, since a file is wanted. Both must hold: the report says
    // it succeeded, and the file is there.
    const bool Geschrieben =
        PrintReport(Settings.Drucker[4], Bericht, Selektion, false, &Formeln, 1, 4, Neu, Quer) && QFileInfo(Neu).isFile();
    const bool Ersetzt = Geschrieben && ReplaceFileByRename(Neu, Ziel);
    // After a successful rename nothing is left under this name; the call clears up after a failed
    // report or a failed replacement.
    QFile::remove(Neu);
    return Ersetzt;
}

using namespace ZeilenWerte;

QString Wahrheit(bool Wert)
{
    return Wert ? S("True") : S("False");
}

bool Sichtbar(const QWidget* W)
{
    // Asked after the dialog has closed, when isVisible would be false for each of its widgets.
    // isHidden still tells which ones were hidden on purpose.
    return !W->isHidden();
}

// The laboratory's address row has a logo.
bool LaborLogoVorhanden(const QString& LaborNr)
{
    TTable A;
    A.SetDatabaseName(S("Daruze"));
    A.SetTableName(S("ADRESSEN.DB"));
    A.SetIndexFieldNames(S("Typ;Nummer"));
    A.Open();
    // The values follow the index fields "Typ;Nummer" set above. An unknown laboratory number
    // counts as "no logo".
    if (!A.FindKey({19, LaborNr}))
        return false;
    const TField& Logo = A.FieldByName(S("Logo"));
    // A field that is set but holds no bytes counts as no logo, just like a null one.
    return !Logo.IsNull() && !Logo.Value().toByteArray().isEmpty();
}

}  // namespace

// ---------------------------------------------------------------------------
// The formula

QString FormelBetrag(double Wert)
{
    // QString::number ignores the user's locale and writes a point and no grouping, as a number in
    // the formula text needs: 1234.5 becomes "1234.50".
    QString T = QString::number(Wert, 'f', 2);
    // A tiny negative amount such as -0.004 rounds to "-0.00"; the sign is dropped so that no
    // minus is printed before a zero.
    if (T == S("-0.00"))
        T = S("0.00");
    return T;
}

// Copies the figures out of the table, so Ausfuehren goes on with the same amounts even if the
// session's sums change during the dialog.
TPatInfoSummen PatInfoSummenLesen(const TDataSet& T)
{
    TPatInfoSummen Su;
    Su.LaborKasse = Wert(T, "LaborKasse");
    Su.LaborPrivat = Wert(T, "LaborPrivat");
    Su.LaborMat = Wert(T, "LaborMat");
    Su.LaborGesamt = Wert(T, "LaborGesamt");
    Su.PraxisKasse = Wert(T, "PraxisKasse");
    Su.PraxisPrivat = Wert(T, "PraxisPrivat");
    Su.PraxisMat = Wert(T, "PraxisMat");
    Su.PraxisGesamt = Wert(T, "PraxisGesamt");
    Su.Festzuschuss = Wert(T, "Festzuschuss");
    Su.PatAnteil = Wert(T, "PatAnteil");
    return Su;
}

// Fills the dialog's own sums table; the laboratory figures are not part of it. VersGesamt comes
// from the caller, because the two callers differ: Ausfuehren passes the share raised to at least
// 0, the 3D print passes it as it is.
void BelegSummenVorbelegen(TdlgBelegSummen& D, const TPatInfoSummen& Su, double VersGesamt)
{
    TTempTable& T = D.tSum();
    if (!InBearbeitung(T))
        T.Edit();
    const auto Setzen = [&T](const char* Feld, double Betrag) { T.FieldByName(QLatin1String(Feld)).SetAsFloat(Betrag); };
    Setzen("PraxisKasse", Su.PraxisKasse);
    Setzen("PraxisPrivat", Su.PraxisPrivat);
    Setzen("PraxisMaterial", Su.PraxisMat);
    Setzen("PraxisGesamt", Su.PraxisGesamt);
    Setzen("Festzuschuss", Su.Festzuschuss);
    Setzen("VersGesamt", VersGesamt);
    T.Post();
}

// Splits the figures in two groups. The breakdown, the allowance, the patient's share and the
// instalment go through Anteil and are 0 without the share; the four totals Material, Leistung,
// Labor and Praxis are filled either way.
void PatInfoBetraegeSetzen(TPatInfoWerte& W, const TPatInfoSummen& Su, bool MitPatAnteil, double VersGesamt,
                           double Laufzeit, double KreditRate)
{
    auto Anteil = [MitPatAnteil](double Wert) { return MitPatAnteil ? Wert : 0.0; };
    W.K_Honorar = Anteil(Su.PraxisKasse);
    W.P_Honorar = Anteil(Su.PraxisPrivat);
    W.PraxisMaterial = Anteil(Su.PraxisMat);
    W.K_Labor = Anteil(Su.LaborKasse);
    W.P_Labor = Anteil(Su.LaborPrivat);
    W.LaborMaterial = Anteil(Su.LaborMat);
    W.Festzuschuss = Anteil(Su.Festzuschuss);
    W.Patient = Anteil(Su.PatAnteil);
    W.Material = Su.LaborMat;
    // With 100 in LaborKasse and 50 in LaborPrivat this is 150 in both cases, while K_Labor is 100
    // with the share and 0 without it.
    W.Leistung = Su.LaborKasse + Su.LaborPrivat;
    W.Labor = Su.LaborGesamt;
    W.Praxis = Su.PraxisGesamt;
    // The costing run leaves the voucher's term and its rate behind on every
    // level; without the share (the findings level) there is no instalment.
    W.Laufzeit = Anteil(Laufzeit);
    W.KreditRate = Anteil(KreditRate);
    // An allowance above the costs leaves the patient nothing to pay: the
    // dialog shows the insured total raised to 0, and the share printed must
    // not be negative either.
    if (MitPatAnteil && (VersGesamt < 0 || Su.PatAnteil < 0)) {
        // Su.PatAnteil is tested beside VersGesamt because Ausfuehren presets the latter with at
        // least 0, where a negative share no longer shows. A share of -50 prints as 0, without
        // term or rate; the allowance itself keeps its amount.
        W.Patient = 0;
        W.Laufzeit = 0;
        W.KreditRate = 0;
    }
}

// Builds the text of the report's formula: first the declarations, then the assignments, one
// statement to a line. Every variable assigned below is declared above, so a new value needs an
// entry in both lists, under the name the report uses.
QString PatInfoFormel(const TPatInfoWerte& W)
{
    static const char* const Deklarationen[] = {
        "NumberVar Leistung;",     "NumberVar Material;",      "NumberVar Labor;",
        "NumberVar Festzuschuss;", "NumberVar KasseProzent;",  "NumberVar Patient;",
        "NumberVar Praxis;",       "NumberVar Laufzeit;",      "NumberVar KreditRate;",
        "StringVar Text;",         "",                         "StringVar ZAText;",
        "NumberVar EuroFlag;",     "NumberVar EuroFaktor;",    "StringVar EuroSymbol;",
        "NumberVar EffektivZins;", "BooleanVar Langform;",     "BooleanVar Mail;",
        "BooleanVar KoFuFlag;",    "StringVar Sprache;",       "BooleanVar bNeueSummen;",
        "NumberVar  K_Honorar;",   "NumberVar  P_Honorar;",    "NumberVar  PraxisMaterial;",
        "NumberVar  K_Labor;",     "NumberVar  P_Labor;",      "NumberVar  LaborMaterial;",
        "WhilePrintingRecords;"};
    QString T;
    for (const char* Zeile : Deklarationen)
        T += S(Zeile) + CR;
    // The name brings its own ":=", so a term of 12 becomes "Laufzeit := 12.00;". EuroFlag is
    // written apart from this, as a whole number.
    const auto Betrag = [](const char* Name, double Wert) { return S(Name) + FormelBetrag(Wert) + S(";"); };
    // The text is quoted for the formula before it goes between the quotation marks; a bare mark
    // inside it would end the string early.
    const auto Zeichen = [](const char* Name, const QString& Wert) {
        return S(Name) + QLatin1Char('"') + QuoteFormulaString(Wert) + S("\";");
    };
    const QStringList Zuweisungen = {
        S("bNeueSummen := True;"),
        Betrag("K_Honorar := ", W.K_Honorar),
        Betrag("P_Honorar := ", W.P_Honorar),
        Betrag("PraxisMaterial := ", W.PraxisMaterial),
        Betrag("K_Labor := ", W.K_Labor),
        Betrag("P_Labor := ", W.P_Labor),
        Betrag("LaborMaterial := ", W.LaborMaterial),
        Betrag("Material := ", W.Material),
        Betrag("Leistung := ", W.Leistung),
        Betrag("Labor    := ", W.Labor),
        Betrag("Festzuschuss    := ", W.Festzuschuss),
        Betrag("KasseProzent := ", W.KasseProzent),
        Betrag("Patient  := ", W.Patient),
        Betrag("Praxis   := ", W.Praxis),
        Betrag("Laufzeit := ", W.Laufzeit),
        Betrag("KreditRate:= ", W.KreditRate),
        S("EuroFlag := ") + QString::number(W.EuroFlag) + S(";"),
        Betrag("EuroFaktor := ", W.EuroFaktor),
        Betrag("EffektivZins := ", W.EffektivZins),
        Zeichen("EuroSymbol := ", W.EuroSymbol),
        S("Text := \"\";"),
        S("ZAText := \"Zahnarzthonorar\";"),
        S("Langform := ") + Wahrheit(W.Langform) + S(";"),
        S("Mail := ") + Wahrheit(W.Mail) + S(";"),
        S("KoFuFlag := ") + Wahrheit(W.KoFuFlag) + S(";"),
        Zeichen("Sprache := ", W.Sprache),
    };
    // Each declaration already ends with a CR; the join sets one between the assignments and none
    // after the last.
    return T + Zuweisungen.join(CR);
}

// Picture choice 2 and above has a landscape report only, so Format is ignored there: (2, 0) still
// gives "patinfo3Quer.rpt". Below that Format 1 means landscape: (1, 1) gives "patinfo2Quer.rpt"
// and (0, 0) "patinfo.rpt". An index of -1, nothing selected, falls through to the plain portrait
// report.
QString PatInfoBericht(int Bilder, int Format)
{
    if (Bilder >= 2)
        return S("patinfo3Quer.rpt");
    const bool Quer = Format == 1;
    if (Bilder == 1)
        return Quer ? S("patinfo2Quer.rpt") : S("patinfo2.rpt");
    return Quer ? S("patinfoQuer.rpt") : S("patinfo.rpt");
}

bool PatInfoQuer(const QString& Bericht)
{
    // The orientation is read from the report's name and not from the dialog's format, which does
    // not count for the three-part report. A landscape report must therefore carry "Quer" in its
    // name.
    return Bericht.contains(S("Quer"), Qt::CaseInsensitive);
}

int PatInfoLaufzeit(int BelegLaufzeit)
{
    // Terms from 100 on are stored with 100 added: 112 gives 12, 100 gives 0, 99 stays 99.
    return BelegLaufzeit >= 100 ? BelegLaufzeit - 100 : BelegLaufzeit;
}

// ---------------------------------------------------------------------------
// The run

void PatientenInfoDrucken(TPlanSitzung& Sitzung, bool SenderSenden)
{
    TPatientenInfo(Sitzung).Ausfuehren(SenderSenden);
}

// Registers a function that makes the dialog, not a dialog. Owner is kept as a plain pointer and
// must live as long as the registration is used.
void PatientenInfoDialogeRegistrieren(TDialogFabrik& Dialoge, QWidget* Owner)
{
    Dialoge.Registrieren(S("TdlgBelegSummen"), [Owner]() -> std::unique_ptr<TPlanDialog> {
        // Tested when the dialog is made, not when it is registered. Without the main form a
        // scripted dialog with the result mrCancel takes its place, and Ausfuehren ends at its
        // test for OK.
        if (!frmMain)
            return std::make_unique<TSkriptDialog>(mrCancel);
        return std::make_unique<TFensterDialog<TdlgBelegSummen>>(std::make_unique<TdlgBelegSummen>(*frmMain, Owner),
                                                                 [](TdlgBelegSummen& D) { return D.ShowModal(); });
    });
}

// Brings the session's figures up to date for the shown level. Ausfuehren reads TtblSummen right
// after this call, so the costing has to be finished here.
void TPatientenInfo::Vorbereiten()
{
    TPlanSitzung& Z = Sitzung;
    Z.ZaPosFensterZeigen = false;
    {
        // The old values are copied before the globals are cleared. Zurueck puts them back at the
        // end of the block, also when SummenBerechnen raises.
        const bool Matabfrage = MatabfrageZeigen;
        const int Kostauf = KostaufZeigen;
        struct TZurueck {
            const bool M;
            const int K;
            TPlanSitzung& Z;
            ~TZurueck()
            {
                Z.SummenVeraltet = false;
                MatabfrageZeigen = M;
                KostaufZeigen = K;
            }
        } Zurueck{Matabfrage, Kostauf, Z};
        MatabfrageZeigen = false;
        KostaufZeigen = 0;
        Z.SummenVeraltet = true;
        Z.SummenBerechnen();
    }
    const int Buchung = Z.GezeigteBuchung();
    const int Ebene = Z.AktuelleEbene();
    // Done for every run before the voucher lines are built; Ausfuehren does it once more when the
    // info text was switched off in the dialog.
    Z.LegendeLoeschen(Buchung, Ebene, true);
    if (Ebene >= 1 && Ebene <= 99)
        Z.LaborPositionenBerechnen();
    // Assigned, not appended, so that the list starts again with just the formula's name;
    // Ausfuehren adds the text as the second entry.
    Formeln = {S("Bereich")};
    Z.BelegZeilenBauen();
    if (frmMain && Offen(frmMain->tblBelege)) {
        TTable& Beleg = frmMain->tblBelege;
        // The patient's name is set without a Post here. The calls of the archive module later
        // read it from this row as their last argument.
        if (!InBearbeitung(Beleg))
            Beleg.Edit();
        Beleg.FieldByName(S("Patient")).SetAsString(Text(Z.tblBuchung, "PatientenName"));
    }
}

// SenderSenden and the global SendeModus together choose the way. Without SenderSenden the report
// is printed; with it, SendeModus means mail and its absence the archive module. On the Zahnkreuz
// page SenderSenden hands over the table, whatever SendeModus says.
void TPatientenInfo::Ausfuehren(bool SenderSenden)
{
    TPlanSitzung& Z = Sitzung;
    TPlanAnzeige& A = Z.Anzeige;
    // Read before the button is disabled below, since the guard restores this state.
    const bool DruckenAn = A.btnDrucken.Enabled;
    bool Folgen = false;        // the calculations follow
    bool PraxisFolgt = false;
    // Every path ends with the flags cleared and the buttons restored,
    // also when a step raises.
    struct TAbschluss {
        // The guard lives to the end of the method, so LaborkalkulationMitPatInfo is still set
        // while the calculations are printed. The print button gets its earlier state back,
        // whereas the send button is worked out anew by SendenMoeglich.
        TPlanSitzung& Z;
        bool DruckenAn;
        ~TAbschluss()
        {
            LaborkalkulationMitPatInfo = false;
            SendeModus = false;
            Z.Anzeige.btnDrucken.Enabled = DruckenAn;
            Z.Anzeige.btnSenden.Enabled = Z.SendenMoeglich();
            Z.Anzeige.btnSumme.RoteSchrift = false;
            Z.Anzeige.Melden();
        }
    } Abschluss{Z, DruckenAn};
    // Both buttons stay off for the run, so that it cannot be started a second time from them.
    A.btnDrucken.Enabled = false;
    A.btnSenden.Enabled = false;
    A.btnSumme.RoteSchrift = true;
    A.Melden();

    Vorbereiten();

    // Mail and Modul exclude each other, and both are false for a plain print.
    const bool Mail = SenderSenden && SendeModus;
    const bool Modul = SenderSenden && !SendeModus;
    const bool Zahnkreuz = A.AktiveSeite == TPlanSeite::tshZahnkreuz;
    const int Ebene = Z.AktuelleEbene();
    const bool PlanEbene = Ebene >= 1 && Ebene <= 99;
    const bool Labor = Schalter(Z.tblBuchung, "Labor");
    const bool Praxis = Schalter(Z.tblBuchung, "Praxis");
    const int LaborBelegDrucken = frmMain ? Ganz(frmMain->tblParam, "LaborBelegDrucken") : 0;

    const TPatInfoSummen Su = PatInfoSummenLesen(Z.TtblSummen);

    // The sums dialog.
    std::unique_ptr<TPlanDialog> Dialog = Z.Dialoge.Erzeugen(S("TdlgBelegSummen"));
    Z.Dialoge.Aufrufe << S("TdlgBelegSummen");
    TdlgBelegSummen* D = DialogFenster<TdlgBelegSummen>(*Dialog);
    if (D) {
        // A share of -50 is shown as 0 in the dialog. Su keeps the -50, by which
        // PatInfoBetraegeSetzen later drops the instalment.
        BelegSummenVorbelegen(*D, Su, std::max(0.0, Su.PatAnteil));
        D->HelpContext = Mail ? 54 : Modul ? 55 : 49;
        D->AuftragsbewertungEntfernen();
        const bool Summen = Ebene >= 1 && Labor;
        D->pnlRechnung->setVisible(Summen);
        D->pnlLaborDetails->setVisible(Summen);
        D->chbInfoText->setChecked(true);
        // The hand-over of the Zahnkreuz prints no report, so the print choices are hidden. The
        // hidden calculation boxes also count as "no" after OK, so no calculation follows.
        if (Zahnkreuz && SenderSenden) {
            D->setWindowTitle(S("Werte für die Übergabe des Zahnkreuzes an Dramsel"));
            D->HelpContext = 56;
            D->rgrPatAusdruck->hide();
            D->rgrFormat->hide();
            D->rgrPatTexte->hide();
            D->chbLaborBeleg->hide();
            D->chbPraxisBeleg->hide();
        } else {
            // The findings level 0 has no patient share: the box is hidden and unchecked there.
            D->chbPatAnteil->setVisible(Ebene >= 1);
            D->chbPatAnteil->setChecked(Ebene >= 1);
            D->chbInfoText->show();
            D->rgrPatAusdruck->show();
            D->rgrFormat->show();
            D->rgrPatTexte->show();
            // The stored landscape setting presets the format, except on the Zahnkreuz page, which
            // starts with portrait.
            if (!Zahnkreuz)
                D->rgrFormat->SetItemIndex(Settings.Querdruck[4] ? 1 : 0);
            else
                D->rgrFormat->SetItemIndex(0);
            if (Zahnkreuz || !SenderSenden)
                D->setWindowTitle(S("Parameter für den Ausdruck der Patienten-Information"));
            else if (Mail)
                D->setWindowTitle(S("Parameter für den Versand der Patienten-Information als E-Mail"));
            else
                D->setWindowTitle(S("Parameter für den Versand der Patienten-Information an Dramsel"));
            const bool LaborSichtbar =
                PlanEbene && Labor && Settings.PlanLabor && Settings.SendLaborBeleg && !Modul;
            D->chbLaborBeleg->setVisible(LaborSichtbar);
            // The parameter presets both boxes: 1 the laboratory calculation, 2 the practice
            // calculation, 3 both, 0 neither. A box that is not offered stays unchecked.
            D->chbLaborBeleg->setChecked(LaborSichtbar && (LaborBelegDrucken == 1 || LaborBelegDrucken == 3));
            // In ModusDsWin the practice calculation is offered on the Zahnkreuz page only, and
            // there it starts unchecked.
            const bool PraxisSichtbar = PlanEbene && Settings.PlanPraxis && Settings.SendPraxisBeleg && !Modul &&
                                        (Zahnkreuz || !Z.ModusDsWin);
            D->chbPraxisBeleg->setVisible(PraxisSichtbar);
            D->chbPraxisBeleg->setChecked(PraxisSichtbar && !Zahnkreuz && LaborBelegDrucken >= 2);
        }
    }
    // Without the real window there are no choices to read, so the run ends as after Cancel; the
    // guard restores flags and buttons.
    if (Dialog->ShowModal() != mrOk || !D)
        return;

    // After OK.
    if (!D->chbInfoText->isChecked())
        Z.LegendeLoeschen(Z.GezeigteBuchung(), Ebene, true);
    // A hidden box counts as "no", whatever its check mark says.
    const bool MitPatAnteil = Sichtbar(D->chbPatAnteil) && D->chbPatAnteil->isChecked();
    if (((Labor || Praxis) && MitPatAnteil) || Zahnkreuz) {
        Z.RatenLaufzeit = 0;
        Z.RatenBetrag = 0;
    }
    const int BelegLaufzeit = frmMain ? Ganz(frmMain->tblBelege, "Laufzeit") : 0;
    // Runs after the reset above, so on a plan level the voucher's term sets the instalment anew.
    // On the findings level it is not recomputed.
    if (Ebene >= 1 && BelegLaufzeit >= 1) {
        Z.RatenLaufzeit = PatInfoLaufzeit(BelegLaufzeit);
        Z.RatenBetrag = Z.RateBerechnen(Su.PatAnteil);
    }
    // Both answers are copied now, because the dialog is destroyed before the calculations are
    // printed.
    LaborkalkulationMitPatInfo = !D->chbLaborBeleg->isHidden() && D->chbLaborBeleg->isChecked();
    PraxisFolgt = !D->chbPraxisBeleg->isHidden() && D->chbPraxisBeleg->isChecked();

    if (Zahnkreuz && SenderSenden) {
        Dialog.reset();
        if (!ZahnkreuzSenden(Su.LaborGesamt, Su.PraxisGesamt, Su.Festzuschuss, Su.PatAnteil))
            return;
        Folgen = true;
    } else {
        TPatInfoWerte W;
        // VersGesamt is read back from the dialog's table, so the value it holds after OK counts
        // and not the preset one.
        PatInfoBetraegeSetzen(W, Su, MitPatAnteil, D->tSum().FieldByName(S("VersGesamt")).AsFloat(),
                              Z.RatenLaufzeit, Z.RatenBetrag);
        W.KasseProzent = frmMain ? Wert(frmMain->tblBelege, "PatAnteil") : 0;
        W.EffektivZins = frmMain ? Wert(frmMain->tblBelege, "EffJahreszins") : 0;
        if (frmMain) {
            W.EuroFlag = Ganz(frmMain->tblParam, "EuroDruckFlag") == 0 ? 1 : 0;
            W.EuroFaktor = Wert(frmMain->tblParam, "ZaEuroFaktor");
            W.EuroSymbol = Text(frmMain->tblParam, "ZaEuroSymbol");
        }
        W.Langform = D->rgrPatTexte->ItemIndex() == 0;
        W.Mail = SendeModus;
        // The address table is opened only when the KoFu switch is on.
        W.KoFuFlag = Settings.KoFu[4] && LaborLogoVorhanden(Text(Z.tblBuchung, "LaborNr"));
        W.Sprache = D->cbPatLang->currentText();
        Formeln << PatInfoFormel(W);
        Bericht = PatInfoBericht(D->rgrPatAusdruck->ItemIndex(), D->rgrFormat->ItemIndex());
        // D points into this dialog and must not be used from here on; the choices needed were
        // taken above.
        Dialog.reset();
        const bool Quer = PatInfoQuer(Bericht);
        const QString Selektion = BuchungsSelektion(Z.GezeigteBuchung());
        if (!SenderSenden) {
            Drucken(Selektion, Quer);
            Folgen = true;
        } else {
            // The pictures are stored in the booking before the report that is mailed or exported
            // is made.
            BilderSpeichern();
            if (Mail) {
                SetMailExportFile(Bericht);
                PrintReport(Settings.Drucker[4], Bericht, Selektion, Settings.Vorschau[4], &Formeln, 1, 4,
                            MailExportFile, Quer);
                Folgen = true;
            } else {
                // On a failed export the run stops before the module is called, and no calculation
                // follows.
                if (!FuerModulExportieren(Bericht, Selektion, Formeln, Quer)) {
                    MessageDlg(S("Die Patienten-Information konnte nicht exportiert werden.") + CR +
                                   S("Sie wurde nicht an das Bild-Archiv übergeben."),
                               mtError, mbOK);
                    return;
                }
                if (!ModulAufrufen({S("DateiEinfuegen"), Settings.PfadOrvantaRead,
                                    Text(Z.tblBuchung, "Patienten-Nr"),
                                    frmMain ? Text(frmMain->tblBelege, "Patient") : QString()}))
                    return;
                Folgen = true;
            }
        }
    }

    // The calculations follow.
    if (!Folgen)
        return;
    // The copies come from entry 0 of the settings, not from the number chosen for the patient
    // information.
    if (LaborkalkulationMitPatInfo && Z.AktuelleEbene() >= 1 && Z.AktuelleEbene() <= 99)
        Z.LaborKalkulationDrucken(Settings.DruckAnzahl[0]);
    if (PraxisFolgt) {
        // A named object on purpose: a temporary would be gone before the print on the next line.
        TFlagSetzen Direkt(Z.PraxisDruckDirekt);
        Z.PraxisKalkulationDrucken(Settings.DruckAnzahl[0]);
    }
}

void TPatientenInfo::BilderSpeichern()
{
    TPlanSitzung& Z = Sitzung;
    TTable& B = Z.tblBuchung;
    // Without an open booking nothing is stored and the booking is not noted as having pictures.
    if (!Offen(B))
        return;
    {
        if (!InBearbeitung(B))
            B.Edit();
        // Drawn once, so that both fields hold the same picture.
        const QByteArray Bild = Z.SchemaBild();
        B.FieldByName(S("Zahnschema")).SetValue(Bild);
        B.FieldByName(S("ZahnschemaPhoto")).SetValue(Bild);
        B.FieldByName(S("GrafikVorhanden")).SetAsBoolean(true);
        B.Post();
    }
    Z.BilderInDatenbankLaden();
    // The list is created on first use and holds each booking number once, however often it is
    // printed.
    if (!Z.DruckGrafikBuchungen)
        Z.DruckGrafikBuchungen = std::make_unique<QStringList>();
    const QString Nummer = QString::number(Z.GezeigteBuchung());
    if (!Z.DruckGrafikBuchungen->contains(Nummer))
        *Z.DruckGrafikBuchungen << Nummer;
}

void TPatientenInfo::Drucken(const QString& Selektion, bool Quer)
{
    TPlanSitzung& Z = Sitzung;
    // The chosen printer applies to this print only; Zurueck restores the setting on every way
    // out, including a cancelled dialog.
    const int Drucker = Settings.Drucker[4];
    struct TZurueck {
        int Wert;
        ~TZurueck() { Settings.Drucker[4] = Wert; }
    } Zurueck{Drucker};
    if (!PrinterDialog)
        return;
    // The setting counts printers from 1, the dialog from 0, hence the -1 here and the +1 before
    // the print.
    PrinterDialog->SetIndex(Settings.Drucker[4] - 1);
    PrinterDialog->SetCopies(Settings.DruckAnzahl[4]);
    if (!DruckerDialogZeigen(Quer))
        return;
    const int Index = PrinterDialog->Index();
    const int Kopien = PrinterDialog->Copies();
    // An orientation set in the dialog wins; without one the report's own applies.
    const bool Lage = PrinterDialog->Landscape.value_or(Quer);
    // Comes after the dialog, so that a cancelled print does not write to the booking.
    BilderSpeichern();
    // The archive copy of a plan DS-WIN handed over.
    if (Z.ModusDsWin && ArchivSeitenEingeschaltet()) {
        QString Fehler;
        const QString Ordner =
            ArchivOrdner(Settings.DsWinPfad, frmMain ? Text(frmMain->tblBelege, "AufNummer") : QString(), &Fehler);
        // A missing archive folder costs only the archive copy: the reason is shown and the print
        // goes on.
        if (Ordner.isEmpty())
            MessageDlg(S("Für das Dokumentenarchiv wurden keine Seiten geschrieben.") + CR + Fehler, mtWarning, mbOK);
        else
            ArchivSeitenSchreiben({Bericht, Selektion, Formeln}, Ordner, S("PI"));
    }
    Settings.Drucker[4] = Index + 1;
    PrintReport(Settings.Drucker[4], Bericht, Selektion, Settings.Vorschau[4], &Formeln, Kopien, 4, QString(),
                Lage);
}

// True means the module gave an answer, not that it accepted. A refusal with a text is shown and
// still returns true, so the calculations follow; a refusal without a text returns false and ends
// the run.
bool TPatientenInfo::ModulAufrufen(const QStringList& Argumente)
{
    QStringList Antwort;
    // Antwort may stay empty; value(0) then gives an empty string instead of reading past the end.
    const bool Angenommen = TArchivModul(Sitzung).Aufrufen(Argumente, Antwort);
    // A failure without an answer was reported by the call itself.
    if (!Angenommen && Antwort.value(0).isEmpty())
        return false;
    if (!Angenommen)
        MessageDlg(Antwort.value(0), mtInformation, mbOK);
    // The module's window took the front while it worked.
    if (THostUebergabe::FensterSchritt)
        THostUebergabe::FensterSchritt(TAppFensterSchritt::Vordergrund);
    return true;
}

// Writes a table with a single row, the amounts and the cells of the Zahnkreuz, and hands its path
// to the archive module. False when the table could not be made or the module gave no answer.
bool TPatientenInfo::ZahnkreuzSenden(double LaborGesamt, double PraxisGesamt, double Festzuschuss, double PatAnteil)
{
    TPlanSitzung& Z = Sitzung;
    // The table goes into this process's own folder: two stations never
    // share it, and a failed creation hands nothing over.
    const QString Ordner = GetTempDirectory();
    const QString Pfad = JoinPath(Ordner, S("ZKVL.ZKZ"));
    try {
        // The session's own table object is closed before the file is deleted and made anew.
        Z.tblZahnkreuzVL.Close();
        TTable T;
        T.SetDatabaseName(Ordner);
        T.SetTableName(S("ZKVL.ZKZ"));
        T.FieldDefs = ZahnkreuzVLFelder();
        // CreateTable starts from an empty place, so the row appended below is the only one and
        // nothing of an earlier patient stays in it.
        if (QFileInfo::exists(Pfad))
            T.DeleteTable();
        T.CreateTable();
        T.Open();
        T.Append();
        T.FieldByName(S("Arbeitsart")).SetAsString(Text(Z.tblBuchung, "Arbeitsart"));
        T.FieldByName(S("LaborDM")).SetAsFloat(LaborGesamt);
        T.FieldByName(S("PraxisDM")).SetAsFloat(PraxisGesamt);
        T.FieldByName(S("KasseDM")).SetAsFloat(Festzuschuss);
        T.FieldByName(S("PatientDM")).SetAsFloat(PatAnteil);
        TTable& K = Z.tblZahnkreuz;
        // Only cells the session's table really has are copied; the others stay empty in the new
        // row. With the table closed, just the kind of work and the amounts are handed over.
        if (Offen(K))
            for (const QString& Name : ZahnkreuzUebergabeZellen())
                if (const TField* F = K.FindField(Name))
                    T.FieldByName(Name).SetAsString(F->AsString());
        T.Post();
        // Closed before the module gets the path, so that it finds a finished file.
        T.Close();
    } catch (const std::exception& E) {
        MessageDlg(S("Die Übergabedatei des Zahnkreuzes konnte nicht angelegt werden.") + CR +
                       QString::fromUtf8(E.what()) + CR + S("Es wurde nichts übergeben."),
                   mtError, mbOK);
        // The caller returns on false, so no calculation is printed after a failed hand-over.
        return false;
    }
    return ModulAufrufen({S("DateiEinfuegen"), Pfad, Text(Z.tblBuchung, "Patienten-Nr"),
                          frmMain ? Text(frmMain->tblBelege, "Patient") : QString()});
}
