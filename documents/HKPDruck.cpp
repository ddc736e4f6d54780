#include "documents/HKPDruck.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/Kalkulationsdruck.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "plan/PlanCursor.h"
#include "plan/PlanKopf.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/reports/Formula.h"

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QChar CR(13);

void Bearbeiten(TDataSet& T)
{
    if (!InBearbeitung(T))
        T.Edit();
}

// The print visits levels without loading their values. The level whose
// values the booking holds is stored into its record when it is left first,
// as a level change does, so that the way back brings them again.
void EbeneSetzen(TPlanSitzung& Z, int Ebene)
{
    const int Vorher = Z.AktuelleEbene();
    if (Vorher != Ebene && Vorher == Z.EbeneGezeigt.Ebene && Z.GezeigteBuchung() == Z.EbeneGezeigt.Buchung)
        Z.EbeneVerlassen(Vorher);
    Bearbeiten(Z.tblBuchung);
    Z.tblBuchung.FieldByName(S("PlanungNr")).SetAsInteger(Ebene);
}

void ZahnkreuzBauen(TPlanSitzung& Z)
{
    Z.tshZahnkreuzEnter();
    Z.ZahnkreuzPlanungEintragen();
}

}  // namespace

bool THKPDruck::HKPKuerzel(const QString& Kuerzel)
{
    static const QStringList Liste{S("A"),  S("E"),  S("H"),  S("O"),  S("B"),  S("BM"), S("BV"), S("K"),
                                   S("KM"), S("KV"), S("T"),  S("TM"), S("TV"), S("PK"), S("S")};
    return Liste.contains(Kuerzel, Qt::CaseInsensitive);
}

bool THKPDruck::RegelversorgungPruefen()
{
    TPlanSitzung& Z = Sitzung;
    const int Ebene = Z.AktuelleEbene();
    EbeneSetzen(Z, 1);
    bool Vorhanden;
    {
        TTable& P = Z.tblPlanSuch;
        TSuchBereich Bereich(P, S("Buchung;PlanungNr;Zahn;ZahnIndex"), {Z.GezeigteBuchung(), 1});
        Vorhanden = !P.IsEmpty();
    }
    if (Vorhanden) {
        EbeneSetzen(Z, Ebene);
        return true;
    }
    MessageBeep(TBeepKind::Warning);
    MessageDlg(S("Bitte erfassen Sie zuerst einen Befund und eine gültige Regelversorgung,") + CR +
                   S("um den Heil- und Kostenplan plus evtl. Zusatzformulare zu erstellen !"),
               mtWarning, mbOK);
    return false;
}

void THKPDruck::ZahnkreuzPlanungEintragen()
{
    TPlanSitzung& Z = Sitzung;
    const int Buchung = Z.GezeigteBuchung();
    const int Ebene = Z.AktuelleEbene();
    TTable& Kreuz = Z.tblZahnkreuz;
    TabelleOeffnen(Kreuz);
    if (Kreuz.IsEmpty()) {
        Kreuz.Append();
        Kreuz.FieldByName(S("Buchung")).SetAsInteger(Buchung);
        Kreuz.FieldByName(S("PlanungNr")).SetAsInteger(Ebene);
    } else {
        Bearbeiten(Kreuz);
    }
    TOrdnung Symbole(Z.tblJumSym, S("Counter"));
    TTable& P = Z.tblPlanSuch;
    TOrdnung Planungen(P, S("Buchung;PlanungNr;Zahn;ZahnIndex"));
    TTable& Befund = Z.tblBefund;
    TOrdnung Befunde(Befund, S("Planung"));

    // Every field written would recalculate the cross's practice codes, 48
    // symbol searches each; the post calculates them once for all.
    struct TOhneRechnen {
        int& Modus;
        int Alt;
        ~TOhneRechnen() { Modus = Alt; }
    } OhneRechnen{Z.ZahnkreuzSchreibModus, Z.ZahnkreuzSchreibModus};
    Z.ZahnkreuzSchreibModus = 2;
    for (int Quadrant = 1; Quadrant <= 4; ++Quadrant)
        for (int Zahn_ = 1; Zahn_ <= 8; ++Zahn_) {
            const int Zahn = Quadrant * 10 + Zahn_;
            const QString T = QString::number(Zahn);
            QString Therapie;
            for (int Index = 1; Index <= 4; ++Index) {
                if (!P.FindKey({Buchung, Ebene, Zahn, Index}))
                    continue;
                if (!Z.tblJumSym.FindKey({P.FieldByName(S("Planung")).AsInteger()}))
                    continue;
                const QString Kuerzel = Z.tblJumSym.FieldByName(S("PlanungExport")).AsString();
                if (HKPKuerzel(Kuerzel))
                    Therapie += Kuerzel;
            }
            Kreuz.FieldByName(T + S("p")).SetAsString(Therapie);
            const QString Gefunden = Kreuz.FieldByName(T + S("b")).AsString();
            QString Klein = Gefunden.toLower();
            if (!Gefunden.isEmpty() && Befund.FindKey({Gefunden})) {
                const QString Symbol = Befund.FieldByName(S("HKPSymbol")).AsString();
                if (!Symbol.isEmpty())
                    Klein = Symbol.toLower();
            }
            Kreuz.FieldByName(T + S("pb")).SetAsString(Klein);
        }
    Z.ZahnkreuzSchreibModus = OhneRechnen.Alt;
    Kreuz.Post();
}

QString THKPDruck::Begruendung() const
{
    TPlanSitzung& Z = Sitzung;
    QString Text = Z.tblBuchung.FieldByName(S("Begruendung")).AsString();
    TTable Rv;
    Rv.SetDatabaseName(S("Daruze"));
    Rv.SetTableName(S("GZSRVPOS.DB"));
    Rv.Open();
    const QVariant Referenz = Z.tblBuchung.FieldByName(S("BelegReferenz")).Value();
    Rv.SetRange({Referenz, 0}, {Referenz, 0});
    for (Rv.First(); !Rv.Eof(); Rv.Next()) {
        const QString Zeile = Rv.FieldByName(S("Begruendung")).AsString();
        if (Zeile.isEmpty())
            continue;
        if (!Text.isEmpty())
            Text += QLatin1Char(',');
        Text += Zeile;
    }
    return Text.left(254);
}

QString THKPDruck::Formel(double PraxisKasse, double PraxisPrivat, double Laborkosten, double Gesamt,
                          const QString& BemaPos, const QString& Begruendung)
{
    // Rounded as money first: the fixed-point text of the binary value would
    // send a half cent (2.675) down.
    auto Betrag = [](double Wert) { return QString::asprintf("%.2f", RoundMoney(Wert)); };
    const QStringList Zeilen{
        S("PraxisKasse := ") + Betrag(PraxisKasse) + S(";"),
        S("PraxisPrivat := ") + Betrag(PraxisPrivat) + S(";"),
        S("Laborkosten := ") + Betrag(Laborkosten) + S(";"),
        S("Gesamt := ") + Betrag(Gesamt) + S(";"),
        // Typed texts stay one string of the formula whatever quotes they hold.
        S("BemaPos := \"") + QuoteFormulaString(BemaPos) + S("\";"),
        S("Begruendung := \"") + QuoteFormulaString(Begruendung) + S("\""),
    };
    return S("NumberVar PraxisKasse;") + CR + S("NumberVar PraxisPrivat;") + CR + S("NumberVar Laborkosten;") + CR +
           S("NumberVar Gesamt;") + CR + S("StringVar BemaPos;") + CR + S("StringVar Begruendung;") + CR +
           Zeilen.join(CR);
}

// Every record the run writes before the printer dialog (standard care,
// both crosses, the booking's level) commits at once: one wait for the disk
// instead of one per record, no station sees half of it, and a failure on the
// way leaves the stored plan as it was. The commit comes before the dialog,
// so no lock is held while the user chooses the printer.
QString THKPDruck::PlanFuerDruckSchreiben()
{
    TPlanSitzung& Z = Sitzung;
    TTransactionScope Transaktion(*Z.tblBuchung.DatabaseObject());
    const int Start = Z.AktuelleEbene();
    Z.ZahnschemaNeuZeichnen();
    Z.Anzeige.btnSumme.RoteSchrift = true;
    Z.SummenVeraltet = true;
    Z.SummenBerechnen();
    Z.RegelversorgungErstellen(false);

    const QString Text = Begruendung();

    // The crosses of the standard care and of the level printed from; from a
    // findings level the booking stays on level 1.
    Bearbeiten(Z.tblBuchung);
    if (Z.AktuelleEbene() != 1) {
        EbeneSetzen(Z, 1);
        ZahnkreuzBauen(Z);
    }
    if (!IstBefundEbene(Start)) {
        EbeneSetzen(Z, Start);
        ZahnkreuzBauen(Z);
    }
    if (Z.AktuelleEbene() != Start)
        Z.ZahnschemaNeuZeichnen();
    Z.SummenBerechnen();
    Z.KopfbereichAnpassen();
    Z.Anzeige.pnlEasyClick.Visible = IstBefundEbene(Z.AktuelleEbene());
    Z.Anzeige.Melden();
    if (InBearbeitung(Z.tblBuchung))
        Z.tblBuchung.Post();
    Transaktion.Commit();
    return Text;
}

void THKPDruck::Drucken()
{
    TPlanSitzung& Z = Sitzung;
    const QString Text = PlanFuerDruckSchreiben();

    const int Drucker = Settings.Drucker[4];
    struct TZurueck {
        int Wert;
        ~TZurueck() { Settings.Drucker[4] = Wert; }
    } Zurueck{Drucker};
    int Kopien = 1;
    if (!SendeModus) {
        if (!PrinterDialog)
            return;
        PrinterDialog->SetIndex(Drucker - 1);
        PrinterDialog->SetCopies(Settings.DruckAnzahl[4]);
        if (!DruckerDialogZeigen())
            return;
        Settings.Drucker[4] = PrinterDialog->Index() + 1;
        Kopien = PrinterDialog->Copies();
    }

    const QString Bema = TKalkulationsDruck(Z).PraxisZeilenFuellen(true);

    if (frmMain && InBearbeitung(frmMain->tblBelege)) {
        frmMain->tblBelege.Post();
        frmMain->tblBelege.Edit();
    }

    TDataSet& Su = Z.TtblSummen;
    TabelleOeffnen(Z.TtblSummen);
    auto W = [&Su](const char* Feld) { return Su.FieldByName(QLatin1String(Feld)).AsFloat(); };
    const QStringList Formeln{
        S("Bereich"), Formel(W("PraxisKasse") + W("PraxisMat"), W("PraxisPrivat"), W("LaborGesamt"),
                             W("LaborGesamt") + W("PraxisGesamt"), Bema, Text)};
    const QString Bericht = S("GZSHKP2005.RPT");
    SetMailExportFile(Bericht);
    PrintReport(Settings.Drucker[4], Bericht, BuchungsSelektion(Z.GezeigteBuchung()), Settings.Vorschau[4], &Formeln,
                Kopien, 4, MailExportFile, false);
}
