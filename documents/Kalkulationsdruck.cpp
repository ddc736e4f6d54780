/*
 * Prints the practice calculation and the laboratory calculation of the plan held in a
 * TPlanSitzung. Each print first brings plan and tooth cross up to date, then replaces the
 * booking's rows in a print table, and finally hands the report a record selection and a formula
 * text with flags, title and totals. The practice path reads the plan's own positions, the
 * laboratory path the voucher lines of the main window, which may be split into one print per cost
 * bearer group. The order matters: the row and formula builders read the session's current level
 * and the amounts stored just before. Flags and settings changed for a print are put back by
 * guards that also act on an early return.
 */
#include "documents/Kalkulationsdruck.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/BelegSplit.h"
#include "costing/BelegSummen.h"
#include "costing/PlanSummen.h"
#include "documents/ArchivSeiten.h"
#include "documents/DruckBeleg.h"
#include "documents/DruckKunde.h"
#include "documents/DruckTabelle.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"

#include <QHash>

// Cleared when a laboratory print is declined and when it has finished, so one setting serves a
// single print.
bool LaborkalkulationMitPatInfo = false;

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QChar CR(13);

int I(const TDataSet& T, const char* Feld)
{
    return T.FieldByName(QLatin1String(Feld)).AsInteger();
}

double F(const TDataSet& T, const char* Feld)
{
    return T.FieldByName(QLatin1String(Feld)).AsFloat();
}

QString Text(const TDataSet& T, const char* Feld)
{
    return T.FieldByName(QLatin1String(Feld)).AsString();
}

bool Leer(const TDataSet& T, const char* Feld)
{
    const TField& Feld_ = T.FieldByName(QLatin1String(Feld));
    return Feld_.IsNull() || Feld_.AsString().isEmpty();
}

// Every row of the booking goes from a print table.
void ZeilenLoeschen(TTable& T, int Buchung)
{
    // The range narrows the table to this booking, so the loop ends when its last row is gone.
    // Without CancelRange the later appends and key searches of the callers would still work
    // inside the range.
    T.SetRange({Buchung}, {Buchung});
    while (!T.IsEmpty()) {
        T.First();
        T.Delete();
    }
    T.CancelRange();
}

QString Zahl(double Wert)
{
    // The shortest general form with "." as decimal separator.
    return QString::number(Wert, 'g', 15);
}

QString Wahrheit(bool Wert)
{
    return Wert ? S("True") : S("False");
}

// A calculation on the calculations printer, or as a mail attachment of one
// copy while the send choice runs.
// The reports read the voucher's head and VAT rate from its table; they get
// the voucher as the screen holds it (TDruckBeleg), which waits for the
// plan's save.
void KalkulationAusgeben(const QString& Bericht, const QString& Selektion, const QStringList& Formeln, int Kopien)
{
    const TDruckBeleg Beleg;
    // The export file name has to be set before the print call below, which reads MailExportFile.
    if (SendeModus)
        SetMailExportFile(Bericht);
    PrintReport(Settings.Drucker[0], Bericht, Selektion, Settings.Vorschau[0], &Formeln, SendeModus ? 1 : Kopien, 0,
                SendeModus ? MailExportFile : QString(), false);
}

}  // namespace

QString LaborSeitenStamm(TLaborUeberschrift Ueberschrift)
{
    // Keine, Kasse and Alternativ share "LB". A split DS-WIN print uses Kasse, Mehrkosten and
    // Privat, so its up to three archive copies get the different stems LB, LB8 and LB9 and do not
    // collide.
    switch (Ueberschrift) {
    case TLaborUeberschrift::Mehrkosten: return S("LB8");
    case TLaborUeberschrift::Privat: return S("LB9");
    default: return S("LB");
    }
}

QString BuchungsSelektion(int Buchung)
{
    // Callers append further conditions that begin with "and", so the text must stay a plain
    // condition without a closing sign.
    return S("{buchung.Buchungs-Nr}=") + QString::number(Buchung);
}

QString TKalkulationsDruck::PraxisTitel(int Ebene)
{
    // Level 1 is the standard care, so the therapy plans count from level 2: level 3 gives "2.
    // Therapieplan". Level 0 and below fall through to the findings title.
    if (Ebene > 1)
        return S("Kostenvoranschlag (") + QString::number(Ebene - 1) + S(". Therapieplan)");
    if (Ebene == 1)
        return S("Kostenvoranschlag (Regelversorgung)");
    return S("Praxisplanung (Befund)");
}

bool TKalkulationsDruck::PraxisKopfFuss() const
{
    if (!Settings.KoFu[0] || !frmMain)
        return false;
    TTable& P = frmMain->tblParam;
    if (!P.Active() || P.IsEmpty())
        return false;
    // One filled field, head or foot, is enough for the flag.
    return !Leer(P, "Kopf") || !Leer(P, "FussER");
}

bool TKalkulationsDruck::LaborKopfFuss() const
{
    if (!Settings.KoFu[0] || !Sitzung.tblBuchung.Active())
        return false;
    auto A = DruckTabelle("ADRESSEN.DB", "Typ;Nummer");
    // The laboratory's address is looked up as type 19 with the booking's LaborNr; a laboratory
    // without an address row prints without head and foot.
    if (!A->FindKey({19, Text(Sitzung.tblBuchung, "LaborNr")}))
        return false;
    return !Leer(*A, "KopfGrafik") || !Leer(*A, "FussGrafik");
}

QString TKalkulationsDruck::PraxisFormel() const
{
    // Declarations come first, then the assignments, and the quoted title last, because the last
    // expression is the value the formula yields.
    return S("NumberVar PlanungNummer;") + CR + S("BooleanVar KofuFlag;") + CR + S("PlanungNummer:= ") +
           QString::number(Sitzung.AktuelleEbene()) + S(";") + CR + S("KoFuFlag:= ") + Wahrheit(PraxisKopfFuss()) +
           S(";") + CR + CR + QLatin1Char('"') + PraxisTitel(Sitzung.AktuelleEbene()) + QLatin1Char('"');
}

QString TKalkulationsDruck::LaborFormel(TLaborUeberschrift Ueberschrift, double OhneMwst, TLaborGruppe Gruppe) const
{
    const QString Flag = S("KoFuFlag:= ") + Wahrheit(LaborKopfFuss()) + S(";") + CR;
    const QString Summe = S("SummeOhneMwst:= ") + Zahl(OhneMwst) + S(";") + CR;
    const QString Kunde = KundeFormel(Sitzung);
    if (Ueberschrift == TLaborUeberschrift::Keine)
        return S("BooleanVar KoFuFlag;") + CR + S("NumberVar SummeOhneMwst;") + CR + Summe + Flag +
               BelegSummenFormel(Gruppe) + Kunde;
    // Indexed with the numeric value of the heading, so the order here must follow the enum
    // TLaborUeberschrift; a new heading needs its text at the same place.
    static const char* const Texte[] = {"", "(Mehrkosten)", "(Privat)", "(Kasse)", "(Alternativ)"};
    return S("BooleanVar KoFuFlag;") + CR + S("StringVar MKVText;") + CR + S("NumberVar SummeOhneMwst;") + CR +
           Summe + Flag + S("MKVText:= \"") + S(Texte[int(Ueberschrift)]) + S("\";") + CR + BelegSummenFormel(Gruppe) +
           Kunde;
}

// Summing the printed rows again would round the VAT once over all of them,
// where the voucher rounds it per cost bearer and with the material: a cent
// apart from the screen. The document takes the voucher's own totals of its
// lines instead; VAT-free articles stay out, they come below the gross.
QString TKalkulationsDruck::BelegSummenFormel(TLaborGruppe Gruppe) const
{
    TBelegBrutto B;
    if (frmMain) {
        auto Artikel = DruckTabelle("ARTIKEL.DB", "Liste;Nummer");
        B = TBelegSummen::LaborBrutto(*frmMain, [&](const TDataSet& Zeile) {
            const int Sonder = I(Zeile, "Sonder");
            // These groups must match the {bzeilen.Sonder} conditions in LaborKalkulationDrucken,
            // otherwise the totals would not belong to the rows printed above them: 0 and 1 for
            // Kasse, 2 for Privat1, 3 to 6 for PrivatWeitere.
            const bool InGruppe = Gruppe == TLaborGruppe::Alle ||
                                  (Gruppe == TLaborGruppe::Kasse && Sonder <= 1) ||
                                  (Gruppe == TLaborGruppe::Privat1 && Sonder == 2) ||
                                  (Gruppe == TLaborGruppe::PrivatWeitere && Sonder >= 3 && Sonder <= 6);
            // An article missing from ARTIKEL.DB counts as subject to VAT and stays in the totals.
            return InGruppe && !(Artikel->FindKey({I(Zeile, "Liste"), Text(Zeile, "LNummer")}) &&
                                 I(*Artikel, "ohneMWST") > 0);
        });
    }
    // VAT is the difference of the two totals, so net and VAT always add up to the printed gross:
    // 119.00 less 100.00 gives 19.00. RoundMoney removes the residue of the floating point
    // subtraction.
    return S("NumberVar SummeNetto;") + CR + S("NumberVar SummeMwst;") + CR + S("NumberVar SummeBrutto;") + CR +
           S("SummeNetto:= ") + Zahl(B.GesamtNetto) + S(";") + CR + S("SummeMwst:= ") +
           Zahl(RoundMoney(B.GesamtBrutto - B.GesamtNetto)) + S(";") + CR + S("SummeBrutto:= ") +
           Zahl(B.GesamtBrutto) + S(";") + CR;
}

bool TKalkulationsDruck::ListePrivat(int Liste)
{
    if (!GzsDB)
        return false;
    TTable& L = GzsDB->tblPraxisPreislisten;
    // FindKey searches the active index, so the order must be on Counter before the list number is
    // looked up. An unknown list counts as not private.
    TOrdnung Ordnung(L, S("Counter"));
    return L.FindKey({Liste}) && L.FieldByName(S("Privat")).AsBoolean();
}

// Rebuilds the booking's rows in GZSZAZEILEN.DB from the positions of the current level and
// returns the rows with Sort 10 as a list, such as "A*2,B*1" for numbers A and B with amounts 2
// and 1.
QString TKalkulationsDruck::PraxisZeilenFuellen(bool NurPlanEbenen)
{
    TPlanSitzung& Z = Sitzung;
    const int Buchung = Z.GezeigteBuchung();
    const int Ebene = Z.AktuelleEbene();
    // Without an open voucher the point value is 0, and the rows priced by it then show a unit
    // price of 0.
    const double Punktwert =
        frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty() ? F(frmMain->tblBelege, "Punktwert") : 0;
    auto Druck = DruckTabelle("GZSZAZEILEN.DB");
    ZeilenLoeschen(*Druck, Buchung);

    TTempTable& P = Z.tblTZaPos;
    TabelleOeffnen(P);
    QStringList Bema;
    int Zeile = 1;
    for (P.First(); !P.Eof(); P.Next()) {
        const double Menge = F(P, "Menge");
        const int PEbene = I(P, "PlanungNr");
        // Rows must belong to the current level anyway, so NurPlanEbenen makes a difference only
        // when that level is 0 or below: then no row is written.
        if (!IsNonZeroAmount(Menge) || PEbene != Ebene || (NurPlanEbenen && PEbene <= 0))
            continue;
        const int Kenner = I(P, "Kenner");
        const double Punkte = F(P, "Punkte");
        double Einzel;
        // With Kenner 1, Punkte already is the unit price. A private list for cost bearer 2 or
        // higher multiplies by the row's factor, 10 points at 2.3 giving 23.00; the rest multiply
        // by the point value, 30 points at 1.10 giving 33.00.
        if (Kenner == 1)
            Einzel = Punkte;
        else if (I(P, "KoTr") >= 2 && ListePrivat(I(P, "Liste")) && I(P, "Teleskop") != 2)
            Einzel = RoundMoney(Punkte * F(P, "Faktor"));
        else
            Einzel = RoundMoney(Punkte * Punktwert);
        QString Bezeichnung = Text(P, "Bezeichnung");
        if (!Leer(P, "Zusatz"))
            Bezeichnung += CR + Text(P, "Zusatz");
        const int Sort = I(P, "Sort");
        Druck->Append();
        auto Setzen = [&](const char* Feld, const QVariant& Wert) {
            Druck->FieldByName(QLatin1String(Feld)).SetValue(Wert);
        };
        Setzen("RefNummer", Buchung);
        Setzen("PlanungNr", PEbene);
        Setzen("Zeile", Zeile++);
        Setzen("Liste", I(P, "Liste"));
        Setzen("Nummer", Text(P, "Nummer"));
        Setzen("Bezeichnung", Bezeichnung);
        // Copied as the raw value, as is Faktor below, so that an empty field is not turned into a
        // text or a zero.
        Setzen("Begruendung", P.FieldByName(S("Begruendung")).Value());
        Setzen("Menge", Menge);
        Setzen("Punkte", Punkte);
        Setzen("Faktor", P.FieldByName(S("Faktor")).Value());
        Setzen("Einzel", Einzel);
        // The total is taken over from the position and not worked out again from Einzel and
        // Menge.
        Setzen("Gesamt", F(P, "Gesamt"));
        Setzen("Zaehne", Text(P, "Zaehne"));
        Setzen("Sort", Sort);
        Setzen("Kenner", Kenner);
        Druck->Post();
        if (Sort == 10 && Kenner != 1)
            Bema << Text(P, "Nummer") + QLatin1Char('*') + QString::number(Menge, 'f', 0);
    }
    P.First();
    return Bema.join(QLatin1Char(','));
}

// Rebuilds the booking's rows in GZSBZEILEN.DB from the voucher lines and returns the sum of the
// VAT-free articles, which the report selection leaves out and the formula passes on separately.
// The old rows go first, so without a main window the booking has none and the sum is 0.
double TKalkulationsDruck::LaborZeilenFuellen(bool Zusammengefasst)
{
    const int Buchung = Sitzung.GezeigteBuchung();
    auto Druck = DruckTabelle("GZSBZEILEN.DB");
    ZeilenLoeschen(*Druck, Buchung);
    auto Artikel = DruckTabelle("ARTIKEL.DB", "Liste;Nummer");
    auto OhneMwst = [&](int Liste, const QString& Nummer) {
        return Artikel->FindKey({Liste, Nummer}) && I(*Artikel, "ohneMWST") > 0;
    };

    if (!frmMain)
        return 0;
    TTempTable& B = frmMain->tblBTZeilen;
    TabelleOeffnen(B);
    // A merged row: one article at one price.
    QHash<QString, int> Zusammen;
    double Summe = 0;
    int Zeile = 1;
    for (B.First(); !B.Eof(); B.Next()) {
        const int Typ = I(B, "Typ");
        const int Liste = I(B, "Liste");
        const QString Nummer = Text(B, "LNummer");
        // Lines of these types are kept for their text but carry neither price nor amount.
        const bool OhnePreis = Typ == 3 || Typ == 4 || Typ == 11;
        const int Abteilung = (Typ == 0 || Typ == 1 || Typ == 10) ? I(B, "Abteilung") : 0;
        // Material of the department "ohne Berechnung" is not charged.
        const double Preis = OhnePreis || (Typ == 1 && Abteilung == 3) ? 0 : F(B, "Preis");
        const double Menge = OhnePreis ? 0 : F(B, "Menge");
        // The tabs keep the parts apart: list 1 with number 12 and list 11 with number 2 would
        // otherwise both begin with 112. Seventeen digits distinguish any two different prices.
        const QString Schluessel = QString::number(Liste) + QLatin1Char('\t') + Nummer + QLatin1Char('\t') +
                                   QString::number(Preis, 'g', 17);
        if (Zusammengefasst && Zusammen.contains(Schluessel)) {
            // Only the amount grows: lines of 2 and 3 become one row of 5. Sonder, Abteilung and
            // the other fields stay those of the first line, so merged rows cannot be split by
            // cost bearer afterwards.
            if (Druck->FindKey({Buchung, Zusammen.value(Schluessel)})) {
                Druck->Edit();
                Druck->FieldByName(S("Menge")).SetAsFloat(F(*Druck, "Menge") + Menge);
                Druck->Post();
            }
        } else {
            Druck->Append();
            auto Setzen = [&](const char* Feld, const QVariant& Wert) {
                Druck->FieldByName(QLatin1String(Feld)).SetValue(Wert);
            };
            Setzen("RefNummer", Buchung);
            Setzen("Zeile", Zeile);
            for (const char* Feld : {"Liste", "LNummer", "Bezeichnung", "PrGruppe", "Zeitwert", "Typ", "Versand",
                                     "Manuell", "Erloeskonto", "Sonder", "Zusatz", "TeSplit"})
                Setzen(Feld, B.FieldByName(QLatin1String(Feld)).Value());
            Setzen("Menge", Menge);
            Setzen("Preis", Preis);
            if (!OhnePreis && (Typ == 0 || Typ == 2 || Typ == 10))
                Setzen("Tech", B.FieldByName(S("Tech")).Value());
            if (Typ == 0 || Typ == 1 || Typ == 10)
                Setzen("Abteilung", Abteilung);
            Druck->Post();
            Zusammen.insert(Schluessel, Zeile);
            ++Zeile;
        }
        // Every line of a VAT-free article counts, also one merged into a
        // row written before.
        if (OhneMwst(Liste, Nummer))
            Summe += RoundMoney(Preis * Menge);
    }
    B.First();
    return Summe;
}

// Printed from level 3, this builds level 1, returns to 3 and builds that. Printed from level 0,
// the second build ends on level 1, and the last step takes the booking back to 0.
void TKalkulationsDruck::ZahnkreuzeBauen()
{
    TPlanSitzung& Z = Sitzung;
    TTable& Buchung = Z.tblBuchung;
    const int Ebene = Z.AktuelleEbene();
    // Building the crosses moves the booking through level 1: whichever way
    // it ends, the screen returns to the level printed from, and nothing of
    // it counts as a change of the plan.
    const TZahnkreuzEbeneBewahren Bewahren(Z);
    // The record is prepared by tshZahnkreuzEnter before the planning codes are entered into it.
    auto Bauen = [&Z] {
        Z.OhneAenderungsMarke([&Z] {
            Z.tshZahnkreuzEnter();
            Z.ZahnkreuzPlanungEintragen();
        });
    };
    // Each level keeps its own values: the booking's kind of work, cost
    // bearers and switches are not carried over into level 1's record.
    auto EbeneSetzen = [&Z](int Wert) { Z.EbeneMitZusatzSetzen(Wert); };
    if (Ebene != 1) {
        EbeneSetzen(1);
        Bauen();
        EbeneSetzen(Ebene);
    }
    if (InBearbeitung(Buchung))
        Buchung.Post();
    Bauen();
    // The cross of a findings level is built on level 1; the booking goes
    // back to the level it was printed from.
    if (Z.AktuelleEbene() != Ebene) {
        EbeneSetzen(Ebene);
        Buchung.Post();
    }
}

void TKalkulationsDruck::PraxisKalkulationDrucken(int Kopien)
{
    TPlanSitzung& Z = Sitzung;
    const int Ebene = Z.AktuelleEbene();
    if (!Z.PraxisDruckDirekt) {
        if (Ebene >= 1 && Ebene <= 99) {
            // The flag holds only for the recalculation and falls at the end of this block, before
            // the practice window opens.
            TFlagSetzen Behalten(Z.PositionenBehalten);
            Z.LaborPositionenBerechnen();
        }
        // Leaving the window with anything but OK ends the print before the crosses or the print
        // table are touched.
        if (TPlanSummen(Z).PraxisFensterOeffnen(true, true) != mrOk)
            return;
    }
    // The crosses come first because they switch levels; the rows and the formula below read the
    // current level and need it restored.
    ZahnkreuzeBauen();
    PraxisZeilenFuellen();

    KalkulationAusgeben(S("GZSPraxis.rpt"), BuchungsSelektion(Z.GezeigteBuchung()), {S("Bereich"), PraxisFormel()},
                        Kopien);
}

void TKalkulationsDruck::LaborKalkulationDrucken(int Kopien)
{
    TPlanSitzung& Z = Sitzung;
    const int Ebene = Z.AktuelleEbene();
    if (Ebene < 1 || Ebene > 99)
        return;
    {
        TFlagSetzen Behalten(Z.PositionenBehalten);
        Z.LaborPositionenBerechnen();
    }
    // The voucher lines are rebuilt from the positions just recalculated, since LaborZeilenFuellen
    // and the totals read those lines and not the positions.
    Z.BelegZeilenBauen();
    {
        const TZahnkreuzEbeneBewahren Bewahren(Z);
        Z.OhneAenderungsMarke([&Z] { Z.tshZahnkreuzEnter(); });
    }

    // A reference, so that the checks after the dialog see the choice as it then stands.
    TBelegSplitAuswahl& A = BelegSplitAuswahl;
    // BelegSplittingErmitteln has to run first, as the other two conditions and the group choice
    // below are read after it. The dialog is shown only when there is more than one cost bearer to
    // split between.
    if (BelegSplittingErmitteln() && A[20] && !BelegNurEinKostentraeger) {
        const bool Alles = frmMain && frmMain->tblParam.Active() && !frmMain->tblParam.IsEmpty() &&
                           I(frmMain->tblParam, "BelegSplit") == 1;
        Z.Dialoge.Zeigen(S("TdlgBelegSplit"), [Alles](TPlanDialog& D) {
            if (auto* Split = dynamic_cast<TBelegSplitDialog*>(&D)) {
                Split->AllesAufEinenBelegSetzen(Alles);
                Split->SetCaption(S("Beleg-Splitting [Laborkalkulation]"));
            }
        });
    }
    // "&Nicht drucken" and cancel mean no print at all.
    if (BelegNichtDrucken) {
        LaborkalkulationMitPatInfo = false;
        return;
    }

    // Stored in the session because LaborKalkulationArchivieren reads it for the formula of each
    // print. A[19] asks for merged rows.
    Z.LaborSummeOhneMwst = LaborZeilenFuellen(A[19]);
    const QString Selektion =
        BuchungsSelektion(Z.GezeigteBuchung()) + CR + S("and not ({ARTIKEL1.ohneMWST} > 0)");

    // The print server outside does not take the prints of a DS-WIN plan.
    const bool HDBE = Settings.HDBE;
    if (Z.ModusDsWin)
        Settings.HDBE = false;
    // Puts the setting back on every way out, also when a print throws.
    struct TZurueck {
        bool Wert;
        ~TZurueck() { Settings.HDBE = Wert; }
    } Zurueck{HDBE};

    bool Gruppen = false;
    for (int Byte = 9; Byte <= 15; ++Byte)
        Gruppen = Gruppen || A[size_t(Byte)];
    // Merged rows go on one document even if groups are chosen, since such a row keeps only the
    // Sonder of its first line.
    if (!Gruppen || BelegNurEinKostentraeger || A[19]) {
        LaborKalkulationArchivieren(Selektion, TLaborUeberschrift::Keine, Kopien);
    } else {
        // One print per chosen group, each with its own row condition and the matching totals:
        // A[9] and A[13] set give two documents, one for Kasse and one for PrivatWeitere.
        if (A[9] || A[10])
            LaborKalkulationArchivieren(Selektion + S(" and {bzeilen.Sonder} in [0, 1]"), TLaborUeberschrift::Kasse,
                                        Kopien, TLaborGruppe::Kasse);
        if (A[11])
            LaborKalkulationArchivieren(Selektion + S(" and {bzeilen.Sonder} = 2"),
                                        Z.ModusDsWin ? TLaborUeberschrift::Mehrkosten : TLaborUeberschrift::Privat,
                                        Kopien, TLaborGruppe::Privat1);
        if (A[12] || A[13] || A[14] || A[15])
            LaborKalkulationArchivieren(Selektion + S(" and {bzeilen.Sonder} in [3, 4, 5, 6]"),
                                        TLaborUeberschrift::Privat, Kopien, TLaborGruppe::PrivatWeitere);
    }
    LaborkalkulationMitPatInfo = false;
}

void TKalkulationsDruck::LaborKalkulationArchivieren(const QString& Selektion, TLaborUeberschrift Ueberschrift,
                                                     int Kopien, TLaborGruppe Gruppe)
{
    // A split calls this up to three times; restoring the preview setting lets each print start
    // from the same value.
    const bool Vorschau = Settings.Vorschau[0];
    struct TZurueck {
        bool Wert;
        ~TZurueck() { Settings.Vorschau[0] = Wert; }
    } Zurueck{Vorschau};
    // Needed here as well, because the archive pages are written before KalkulationAusgeben
    // creates its own.
    const TDruckBeleg Beleg;
    // Built once, so the archive copy and the print carry the same totals and heading.
    const QStringList Formeln{S("Bereich"), LaborFormel(Ueberschrift, Sitzung.LaborSummeOhneMwst, Gruppe)};
    // The archive copy of a plan DS-WIN handed over, before the print.
    if (Sitzung.ModusDsWin && ArchivSeitenEingeschaltet()) {
        QString Fehler;
        const QString Ordner = ArchivOrdner(
            Settings.DsWinPfad,
            frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty() ? Text(frmMain->tblBelege, "AufNummer")
                                                                                    : QString(),
            &Fehler);
        // A missing archive folder brings only the message; the print below still goes ahead.
        if (Ordner.isEmpty())
            MessageDlg(S("Für das Dokumentenarchiv wurden keine Seiten geschrieben.") + CR + Fehler, mtWarning, mbOK);
        else
            ArchivSeitenSchreiben({S("GZSlabor.rpt"), Selektion, Formeln}, Ordner, LaborSeitenStamm(Ueberschrift));
    }
    KalkulationAusgeben(S("GZSlabor.rpt"), Selektion, Formeln, Kopien);
}
