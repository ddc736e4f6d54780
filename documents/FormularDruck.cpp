/*
 * Runs the ticked forms through PrintReport with one printer choice for all additional forms.
 * Drucken leaves the HKP to the session; before each other form it puts the booking back on the
 * starting level and stores pending edits, and forms 2 and 3 also get their rows rebuilt in
 * GZSZAZEILEN.DB by PraxisZeilenFuellen. The purchase request and the declaration of consent take
 * a separate path without a printer dialog, with the patient's language character set switched off
 * meanwhile.
 */
#include "documents/FormularDruck.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "documents/DruckKunde.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/Kalkulationsdruck.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QChar CR(13);

double F(const TDataSet& T, const char* Feld)
{
    return T.FieldByName(QLatin1String(Feld)).AsFloat();
}

int I(const TDataSet& T, const char* Feld)
{
    return T.FieldByName(QLatin1String(Feld)).AsInteger();
}

// The table is put on the order "Counter" first, because FindKey searches by the current order.
// Without a database or with an unknown list number the answer is false, and PraxisZeilenFuellen
// then prices the position by the point value.
bool ListePrivat(int Liste)
{
    if (!GzsDB)
        return false;
    TTable& L = GzsDB->tblPraxisPreislisten;
    TOrdnung Ordnung(L, S("Counter"));
    return L.FindKey({Liste}) && L.FieldByName(S("Privat")).AsBoolean();
}

// The purchase request and the declaration of consent print in the
// program's own character set; the patient information keeps its language
// afterwards, also when the print fails.
class TOhneSprachzeichensatz {
public:
    TOhneSprachzeichensatz() : Vorher(Settings.PatientLanguageCharset) { Settings.PatientLanguageCharset = 0; }
    ~TOhneSprachzeichensatz() { Settings.PatientLanguageCharset = Vorher; }
    // A copy would write the old setting back a second time, at the end of its own life.
    TOhneSprachzeichensatz(const TOhneSprachzeichensatz&) = delete;
    TOhneSprachzeichensatz& operator=(const TOhneSprachzeichensatz&) = delete;

private:
    int Vorher;
};

}  // namespace

// An index outside 0 to 6 gives an empty text instead of reading past the array.
QString TFormularDruck::Caption(int Index)
{
    static const char* const Texte[FormularAnzahl] = {
        "HKP (Heil- und Kostenplan)",
        "PKV-Standard",
        "Vergütungsvereinbarung gemäß § 2 Abs. 1 und 2 GOZ",
        "Vergütungsvereinbarung gemäß § 2 Abs. 3 GOZ",
        "Übertragung von Geldleistungen nach § 53 SGB I",
        "Vereinb. Privatbehandlung gem. § 4 Abs. 5 BMV-Z u. § 7 Abs. 7 EKZV",
        "Begründungserklärung für das Überschreiten des Regelsatzes von 2,3",
    };
    return Index >= 0 && Index < FormularAnzahl ? S(Texte[Index]) : QString();
}

// Two digits with a leading zero: index 2 gives "ZFormular02.rpt". Drucken deals with index 0
// before it gets here.
QString TFormularDruck::Bericht(int Index)
{
    return QString::asprintf("ZFormular%.2d.rpt", Index);
}

// Forms 2 and 3 are limited to one level as well: for level 3 the booking's condition is put in
// brackets and followed by " and ({buchung.PlanungNr}=3)". The brackets keep that condition whole
// whatever operators it contains.
QString TFormularDruck::Selektion(int Index, int Buchung, int Ebene)
{
    if (Index == 2 || Index == 3)
        return S("(") + BuchungsSelektion(Buchung) + S(") and ({buchung.PlanungNr}=") + QString::number(Ebene) +
               S(")");
    return BuchungsSelektion(Buchung);
}

bool TFormularDruck::Drucken(const TFormularHaken& Haken)
{
    TPlanSitzung& Z = Sitzung;
    const int Ebene = Z.AktuelleEbene();
    // Serves as the mark for "no additional form printed yet", which is why it starts at 1 and the
    // HKP does not raise it.
    int Gedruckt = 1;
    int Kopien = 1;
    for (int Index = 0; Index < FormularAnzahl; ++Index) {
        if (!Haken[size_t(Index)])
            continue;
        if (Index == 0) {
            Z.HKPDrucken();
            continue;
        }
        // The HKP may have left the booking on the standard care; the forms
        // print the level the run started on.
        {
            if (!InBearbeitung(Z.tblBuchung))
                Z.tblBuchung.Edit();
            Z.tblBuchung.FieldByName(S("PlanungNr")).SetAsInteger(Ebene);
            // The level has to be stored before the print, as the selection of forms 2 and 3
            // compares it with the booking's record.
            Z.tblBuchung.Post();
        }
        // A run without the HKP recalculates the sums here, before each form.
        if (!Haken[0])
            Z.SummenBerechnen();
        // Post stores what the user has typed into the voucher so far; Edit then puts the record
        // back into editing, as it was before.
        if (frmMain && InBearbeitung(frmMain->tblBelege)) {
            frmMain->tblBelege.Post();
            frmMain->tblBelege.Edit();
        }
        // Asked once, before the first additional form. Later forms reuse the printer kept in the
        // settings and the number of copies; sending needs no dialog.
        if (Gedruckt == 1 && !SendeModus) {
            if (!PrinterDialog)
                return false;
            // The setting counts printers from 1, the dialog from 0: setting 3 preselects index 2,
            // and a chosen index 4 is stored as 5.
            PrinterDialog->SetIndex(Settings.Drucker[4] - 1);
            PrinterDialog->SetCopies(Settings.DruckAnzahl[4]);
            if (!DruckerDialogZeigen())
                return false;
            Settings.Drucker[4] = PrinterDialog->Index() + 1;
            Kopien = PrinterDialog->Copies();
        }
        if (SendeModus)
            Kopien = 1;
        if (Index == 2 || Index == 3)
            PraxisZeilenFuellen();
        // The forms' practice block falls back on the customer the
        // calculations name when the voucher has no customer number.
        const QStringList Formeln{S("Bereich"), KundeFormel(Z)};
        PrintReport(Settings.Drucker[4], Bericht(Index), Selektion(Index, Z.GezeigteBuchung(), Ebene),
                    Settings.Vorschau[4], &Formeln, Kopien, DokZusatzformular, QString(), false);
        ++Gedruckt;
    }
    return true;
}

void TFormularDruck::PraxisZeilenFuellen()
{
    TPlanSitzung& Z = Sitzung;
    const int Buchung = Z.GezeigteBuchung();
    const int Ebene = Z.AktuelleEbene();
    // Without an open voucher table holding a record the point value is 0, and positions priced by
    // it get a single price of 0.
    const double Punktwert =
        frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty() ? F(frmMain->tblBelege, "Punktwert") : 0;
    TTable Druck;
    Druck.SetDatabaseName(S("Daruze"));
    Druck.SetTableName(S("GZSZAZEILEN.DB"));
    Druck.Open();
    // The range confines the deleting loop to this booking, so the rows of other bookings stay. It
    // is lifted again before new rows are appended.
    Druck.SetRange({Buchung}, {Buchung});
    while (!Druck.IsEmpty()) {
        Druck.First();
        Druck.Delete();
    }
    Druck.CancelRange();

    TTempTable& P = Z.tblTZaPos;
    TabelleOeffnen(P);
    int Zeile = 1;
    for (P.First(); !P.Eof(); P.Next()) {
        const double Menge = F(P, "Menge");
        // Positions without an amount or of another level are skipped before Zeile is raised, so
        // the printed rows are numbered without gaps.
        if (!IsNonZeroAmount(Menge) || I(P, "PlanungNr") != Ebene)
            continue;
        const double Punkte = F(P, "Punkte");
        // Positions of a private list are priced by their own factor, unless Teleskop is 2; all
        // others by the point value. With 100 points, factor 0.5 and point value 0.9 that makes
        // 50.00 or 90.00.
        const double Einzel = ListePrivat(I(P, "Liste")) && I(P, "Teleskop") != 2
                                  ? RoundMoney(Punkte * F(P, "Faktor"))
                                  : RoundMoney(Punkte * Punktwert);
        QString Bezeichnung = P.FieldByName(S("Bezeichnung")).AsString();
        const QString Zusatz = P.FieldByName(S("Zusatz")).AsString();
        // The addition goes on a new line of the same field, and an empty one adds no blank line.
        if (!Zusatz.isEmpty())
            Bezeichnung += CR + Zusatz;
        Druck.Append();
        auto Setzen = [&](const char* Feld, const QVariant& Wert) {
            Druck.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        };
        Setzen("RefNummer", Buchung);
        Setzen("PlanungNr", Ebene);
        Setzen("Zeile", Zeile++);
        Setzen("Liste", I(P, "Liste"));
        Setzen("Nummer", P.FieldByName(S("Nummer")).AsString());
        Setzen("Bezeichnung", Bezeichnung);
        Setzen("Begruendung", P.FieldByName(S("Begruendung")).Value());
        Setzen("Menge", Menge);
        Setzen("Punkte", Punkte);
        Setzen("Faktor", P.FieldByName(S("Faktor")).Value());
        Setzen("Einzel", Einzel);
        // The total is copied from the position, not worked out from Einzel and Menge.
        Setzen("Gesamt", F(P, "Gesamt"));
        Setzen("Zaehne", P.FieldByName(S("Zaehne")).AsString());
        if (I(P, "KoTr") == 2)
            Setzen("Sort", 20);
        Setzen("Kenner", I(P, "Kenner"));
        Druck.Post();
    }
    // The session's table is left on its first record instead of at the end; the record it stood
    // on before the loop is not restored.
    P.First();
    Druck.Close();
}

void TFormularDruck::AnkaufanfrageDrucken()
{
    TOhneSprachzeichensatz Zeichensatz;
    // Set before the print, because MailExportFile is passed to PrintReport below.
    SetMailExportFile(S("Anfrage1.rpt"));
    PrintReport(Settings.Drucker[4], S("Anfrage1.rpt"), QString(), Settings.Vorschau[4], nullptr, 1, DokAnkaufanfrage,
                MailExportFile, false);
    // The second page is not mailed.
    if (!SendeModus)
        PrintReport(Settings.Drucker[4], S("Anfrage2.rpt"), QString(), Settings.Vorschau[4], nullptr, 1,
                    DokAnkaufanfrage, MailExportFile, false);
}

void TFormularDruck::EinverstaendnisDrucken()
{
    // Must be created before the print and live until the function ends, since its destructor
    // brings the language setting back.
    TOhneSprachzeichensatz Zeichensatz;
    SetMailExportFile(S("EinvErkl.rpt"));
    PrintReport(Settings.Drucker[4], S("EinvErkl.rpt"), QString(), Settings.Vorschau[4], nullptr, 1,
                DokEinverstaendnis, MailExportFile, true);
}
