// Plan levels: the level choice, the supplement record of each level, the
// level switch and the header arranged by level.
#include "plan/PlanSitzung.h"

#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/PlanKopf.h"
#include "platform/imaging/BmpCodec.h"

namespace {
const QChar Tab(9);

bool Bearbeitet(const TDataSet& DataSet)
{
    return DataSet.State() == dsEdit || DataSet.State() == dsInsert;
}

void InBearbeitung(TDataSet& DataSet)
{
    if (!Bearbeitet(DataSet))
        DataSet.Edit();
}

int ParamWert(const TTable& Table, const char* Name)
{
    if (!Table.Active() || Table.IsEmpty())
        return 0;
    const TField* Field = Table.FindField(QLatin1String(Name));
    return Field ? Field->AsInteger() : 0;
}

// Copies a field; an empty source empties the target.
void Uebertragen(const TField& Quelle, TField& Ziel)
{
    if (Quelle.IsNull())
        Ziel.Clear();
    else
        Ziel.SetValue(Quelle.Value());
}
}  // namespace

QByteArray TPlanSitzung::SchemaBild()
{
    return EncodeBmp(ZahnSchemaPhoto().GetBitmap().Image(), 24);
}

void TPlanSitzung::PlanungNrListeAktualisieren()
{
    // A list that is open keeps its items until it closes.
    if (Anzeige.cbPlanungNrOffen)
        return;
    const int Buchung = GezeigteBuchung();
    QStringList Items;
    try {
        TTable Zus;
        Zus.SetDatabaseName(tblBuchZus.DatabaseName());
        Zus.SetTableName(tblBuchZus.TableName());
        Zus.Open();
        // The level shown keeps its values in the booking until it is left,
        // so it has no supplement record yet after a typical work is stored
        // or opened; its plan records alone mark it.
        const int Gezeigt = AktuelleEbene();
        for (int i = 0; i <= 5; ++i) {
            tblPlanSuch.SetRange({Buchung, i}, {Buchung, i});
            const bool Mark = (i == Gezeigt || Zus.FindKey({Buchung, i})) && !tblPlanSuch.IsEmpty();
            Items << EbenenText(i) + (Mark ? QStringLiteral(" *") : QString()) + Tab + QString::number(i);
        }
    } catch (...) {
        tblPlanSuch.CancelRange();
        throw;
    }
    tblPlanSuch.CancelRange();
    Anzeige.cbPlanungNr.Items = Items;
    Anzeige.Melden();
}

void TPlanSitzung::cbPlanungNrDropDown()
{
    PlanungNrListeAktualisieren();
    EbeneVerlassen(AktuelleEbene());
}

QStringList TPlanSitzung::EbenenWerte()
{
    QStringList Werte;
    if (tblBuchung.Active() && !tblBuchung.IsEmpty()) {
        for (const char* N : EbenenFelder)
            Werte << tblBuchung.FieldByName(QLatin1String(N)).AsString();
        const TTable& Beleg = Host().tblBelege;
        if (Beleg.Active() && !Beleg.IsEmpty())
            for (const char* N : {"Preis", "PreisPrivat", "PatAnteil"})
                Werte << Beleg.FieldByName(QLatin1String(N)).AsString();
    }
    return Werte;
}

void TPlanSitzung::EbeneGezeigtMerken()
{
    EbeneGezeigt = {GezeigteBuchung(), AktuelleEbene(), EbenenWerte()};
}

bool TPlanSitzung::EbeneWieGezeigt(bool MitHonorar)
{
    if (EbeneGezeigt.Buchung != GezeigteBuchung() || EbeneGezeigt.Ebene != AktuelleEbene())
        return false;
    QStringList Jetzt = EbenenWerte();
    QStringList Gezeigt = EbeneGezeigt.Werte;
    // The practice fee is the last of the booking's fields.
    constexpr int Honorar = int(std::size(EbenenFelder)) - 1;
    for (QStringList* Werte : {&Jetzt, &Gezeigt})
        if (!MitHonorar && Werte->size() > Honorar)
            Werte->removeAt(Honorar);
    return Jetzt == Gezeigt;
}

bool TPlanSitzung::EbeneNurAngesehen(int Ebene)
{
    const int Buchung = GezeigteBuchung();
    if (Buchung == 0 || AktuelleEbene() != Ebene || !EbeneWieGezeigt(true))
        return false;
    tblPlanSuch.SetRange({Buchung, Ebene}, {Buchung, Ebene});
    const bool OhnePlanung = tblPlanSuch.IsEmpty();
    tblPlanSuch.CancelRange();
    return OhnePlanung;
}

void TPlanSitzung::EbeneVerlassen(int Ebene)
{
    if (!EbeneNurAngesehen(Ebene))
        BuchZusSpeichern(Ebene);
}

void TPlanSitzung::EbeneBesuchen(int Ebene)
{
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return;
    if (AktuelleEbene() != Ebene) {
        InBearbeitung(tblBuchung);
        tblBuchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
        tblBuchung.Post();
    }
    BuchZusLaden(Ebene);
}

TEbenenBesuch::TEbenenBesuch(TPlanSitzung& Z) : Sitzung(Z), Ebene(Z.AktuelleEbene())
{
    // Inside another visit the booking's level is a visited one: storing it
    // would write the values it was reached with into its record.
    if (Z.EbenenBesuche++ > 0)
        return;
    // The findings levels too (also the 3D view's passing one): their values
    // come back from the record at the end.
    if (Ebene < 0 || Ebene > 100 || !Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    if (!Z.tblBuchZus.Active())
        Z.tblBuchZus.Open();
    NurHierGeschrieben = Z.EbeneNurAngesehen(Ebene) && !Z.tblBuchZus.FindKey({Z.GezeigteBuchung(), Ebene});
    Z.BuchZusSpeichern();
}

TEbenenBesuch::~TEbenenBesuch()
{
    TPlanSitzung& Z = Sitzung;
    --Z.EbenenBesuche;
    try {
        if (Z.AktuelleEbene() != Ebene) {
            Z.EbeneBesuchen(Ebene);
            Z.ZahnschemaNeuZeichnen();
            Z.SummenBerechnen();
        }
        if (NurHierGeschrieben && Z.tblBuchZus.FindKey({Z.GezeigteBuchung(), Ebene}))
            Z.tblBuchZus.Delete();
    } catch (...) {
        // A record left behind holds the level's own values: the save
        // question then names it, nothing is lost.
    }
}

void TPlanSitzung::BuchZusSpeichern(int Ebene)
{
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return;
    TfrmMain& H = Host();
    if (ParamWert(H.tblParam2, "VorgabePlanungNr") == 0 && Ebene == 0 &&
        Anzeige.AktiveSeite == TPlanSeite::tshZahnschemaPhoto) {
        InBearbeitung(tblBuchung);
        tblBuchung.FieldByName(QStringLiteral("ZahnschemaPhoto")).SetValue(SchemaBild());
        tblBuchung.FieldByName(QStringLiteral("GrafikVorhanden")).SetAsBoolean(true);
        tblBuchung.Post();
    }
    const int Buchung = GezeigteBuchung();
    if (!tblBuchZus.Active())
        tblBuchZus.Open();
    try {
        if (tblBuchZus.FindKey({Buchung, Ebene})) {
            tblBuchZus.Edit();
        } else {
            tblBuchZus.Append();
            tblBuchZus.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Buchung);
            tblBuchZus.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
        }
        auto B = [this](const char* N) -> TField& { return tblBuchung.FieldByName(QLatin1String(N)); };
        auto Z = [this](const char* N) -> TField& { return tblBuchZus.FieldByName(QLatin1String(N)); };
        for (const char* N : EbenenFelder)
            Uebertragen(B(N), Z(N));
        const TTable& Beleg = H.tblBelege;
        if (Beleg.Active() && !Beleg.IsEmpty()) {
            Uebertragen(Beleg.FieldByName(QStringLiteral("Preis")), Z("Preis"));
            Uebertragen(Beleg.FieldByName(QStringLiteral("PreisPrivat")), Z("PreisPrivat"));
            Uebertragen(Beleg.FieldByName(QStringLiteral("PatAnteil")), Z("Kassenant"));
        }
        tblBuchZus.Post();
    } catch (const std::exception& E) {
        // The level's values stay in the booking and voucher; the user learns
        // that they were not stored instead of losing them unseen.
        if (Bearbeitet(tblBuchZus))
            tblBuchZus.Cancel();
        if (SpeichernLaeuft)
            throw;
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
}

void TPlanSitzung::BuchZusLaden(int Ebene)
{
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return;
    const int Buchung = GezeigteBuchung();
    if (!tblBuchZus.Active())
        tblBuchZus.Open();
    auto B = [this](const char* N) -> TField& { return tblBuchung.FieldByName(QLatin1String(N)); };
    auto Z = [this](const char* N) -> TField& { return tblBuchZus.FieldByName(QLatin1String(N)); };
    if (!tblBuchZus.FindKey({Buchung, Ebene})) {
        InBearbeitung(tblBuchung);
        for (const char* N : {"Photo1", "Photo2", "Photo3", "Photo4"})
            B(N).Clear();
        tblBuchung.Post();
        return;
    }
    InBearbeitung(tblBuchung);
    if (!Z("Arbeitsart").IsNull() && !Z("Arbeitsart").AsString().isEmpty())
        B("Arbeitsart").SetValue(Z("Arbeitsart").Value());
    for (const char* N : {"KoTr", "KoTrPrivat", "KoTrPraxis", "KoTrPraxisPrivat", "Photo1", "Photo2", "Photo3",
                          "Photo4", "Funktion", "Aest", "Wahlpos"})
        Uebertragen(Z(N), B(N));
    if (!Z("ZaHonorar").IsNull())
        B("ZaHonorar").SetAsFloat(Z("ZaHonorar").AsFloat());
    const QString LaborNr = Z("LaborNr").AsString();
    if (LaborNr != B("LaborNr").AsString()) {
        B("LaborNr").SetAsString(LaborNr);
        LaborAnzeigen();
        LaborWechseln(QStringLiteral("Labor") + LaborNr);
        GruppenLeistePhotoFuellen();
        InBearbeitung(tblBuchung);
    }
    tblBuchung.Post();

    TfrmMain& H = Host();
    TTable& Beleg = H.tblBelege;
    if (!Beleg.Active() || Beleg.IsEmpty())
        return;
    const TField& Preis = Z("Preis");
    const TField& PreisPrivat = Z("PreisPrivat");
    if (!Preis.IsNull() && !PreisPrivat.IsNull() &&
        (Preis.AsInteger() != Beleg.FieldByName(QStringLiteral("Preis")).AsInteger() ||
         PreisPrivat.AsInteger() != Beleg.FieldByName(QStringLiteral("PreisPrivat")).AsInteger())) {
        // The voucher's after-edit handler takes its groups into the
        // process-wide ones, so the edit comes before they are set.
        InBearbeitung(Beleg);
        KassePreis = Preis.AsInteger();
        PrivatPreis = PreisPrivat.AsInteger();
        Beleg.FieldByName(QStringLiteral("Preis")).SetAsInteger(KassePreis);
        Beleg.FieldByName(QStringLiteral("PreisPrivat")).SetAsInteger(PrivatPreis);
    }
    const TField& Kassenant = Z("Kassenant");
    if (!Kassenant.IsNull() && Kassenant.AsFloat() != Beleg.FieldByName(QStringLiteral("PatAnteil")).AsFloat()) {
        InBearbeitung(Beleg);
        Beleg.FieldByName(QStringLiteral("PatAnteil")).SetAsFloat(Kassenant.AsFloat());
    }
}

void TPlanSitzung::KopfbereichAnpassen()
{
    TKopfEingabe E;
    const bool Buchung = tblBuchung.Active() && !tblBuchung.IsEmpty();
    E.Ebene = AktuelleEbene();
    E.Labor = Buchung && tblBuchung.FieldByName(QStringLiteral("Labor")).AsBoolean();
    E.Praxis = Buchung && tblBuchung.FieldByName(QStringLiteral("Praxis")).AsBoolean();
    E.Festkosten = frmMain && ParamWert(frmMain->tblParam, "Festkosten") != 0;
    E.MehrLaborModus = Settings.MehrLaborModus;
    E.luLaborTop = Anzeige.luLabor.Top;
    E.lblKundeTop = Anzeige.lblKunde.Top;
    E.edPraxisTop = Anzeige.edPraxis.Top;
    const TKopfAnordnung A = KopfAnordnung(E);

    Anzeige.Panel4.Visible = A.Panel4Sichtbar;
    Anzeige.Panel4Vorn = A.Panel4Vorn;
    struct {
        const char* Name;
        TControlZustand* C;
    } const Controls[] = {
        {"gbBetraege", &Anzeige.gbBetraege}, {"gbAbrechnung", &Anzeige.gbAbrechnung}, {"gbKredit", &Anzeige.gbKredit},
        {"edLeistung", &Anzeige.edLeistung}, {"lblLeistung", &Anzeige.lblLeistung}, {"edMaterial", &Anzeige.edMaterial},
        {"lblMaterial", &Anzeige.lblMaterial}, {"edLabor", &Anzeige.edLabor},      {"lblLabor", &Anzeige.lblLabor},
        {"cbPraxis", &Anzeige.cbPraxis},     {"edPraxis", &Anzeige.edPraxis},     {"lblPraxis", &Anzeige.lblPraxis},
        {"edPatient", &Anzeige.edPatient},   {"lblPatient", &Anzeige.lblPatient}, {"btnPreisspiegel", &Anzeige.btnPreisspiegel},
        {"lblKasse", &Anzeige.lblKasse},     {"btnFestkosten", &Anzeige.btnFestkosten}, {"cbKasse", &Anzeige.cbKasse},
        {"cbBonus", &Anzeige.cbBonus},       {"edKasse", &Anzeige.edKasse},       {"edPatientenName", &Anzeige.edPatientenName},
        {"Label2", &Anzeige.Label2},
    };
    for (const auto& [Name, C] : Controls) {
        const QString N = QLatin1String(Name);
        if (const auto S = A.Sichtbar.find(N); S != A.Sichtbar.end())
            C->Visible = S->second;
        if (const auto P = A.Platz.find(N); P != A.Platz.end()) {
            C->Parent = P->second.Parent;
            C->Top = P->second.Top;
        }
    }
    if (A.edPraxisNurLesen) {
        Anzeige.edPraxis.ReadOnly = *A.edPraxisNurLesen;
        // A typed fee belongs to the booking as long as the practice switch
        // stays off: only turning the switch off clears it.
        const int Nummer = GezeigteBuchung();
        const bool Ausgeschaltet = KopfPraxisBekannt && KopfBuchung == Nummer && KopfPraxis && !E.Praxis;
        if (Buchung && Ausgeschaltet) {
            InBearbeitung(tblBuchung);
            tblBuchung.FieldByName(QStringLiteral("ZaHonorar")).SetAsFloat(0);
        }
        KopfBuchung = Nummer;
        KopfPraxis = E.Praxis;
        KopfPraxisBekannt = Buchung;
    }
    Anzeige.Melden();
}

// A running VezIrudu ends through its button's click, which gives the chart
// back the current jumbo's allowed teeth; only clearing the flags would leave
// VezIrudu's teeth and jaw clicks on the chart.
void TPlanSitzung::VezIruduBeenden()
{
    if (Anzeige.VezIruduModus)
        btnVezIruduClick();
    Anzeige.btnVezIrudu.Checked = false;
    Anzeige.VezIruduModus = false;
}

// A tooth click places the symbol table's current row. On the findings
// level a findings button shown pressed stands for the choice: the table is
// moved to it, else the click placed whatever symbol an earlier level or a
// refilled group bar left there, a crown among the findings.
void TPlanSitzung::BefundSymbolFolgen()
{
    for (int Leiste : {1, 2}) {
        const TLeiste& L = Leiste == 2 ? tbBefund2 : tbBefund1;
        for (int i = 0; i < L.Count(); ++i)
            if (L.Knoepfe[size_t(i)].Down && L.Knoepfe[size_t(i)].Visible)
                return tbBefundButtonClick(Leiste, i);
    }
}

// The level chosen in the level list. Choosing a level only shows another
// plan of the booking: the level written into it and the values loaded for
// it are no change to ask about at the end. A standard care taken over on
// the way writes plan records, and those do count.
void TPlanSitzung::EbeneGewaehlt(int Ebene)
{
    // The wheel, the arrow keys and a typed letter choose a level on the
    // closed list, where no drop-down stored the level being left; without
    // this its values would be overwritten by the next level's stored ones.
    if (Ebene != AktuelleEbene())
        EbeneVerlassen(AktuelleEbene());
    InBearbeitung(tblBuchung);
    tblBuchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
    Anzeige.cbPlanungNr.Modified = true;
    struct Ende {
        TPlanSitzung& S;
        ~Ende() { S.Anzeige.cbPlanungNr.Modified = false; }
    } Zurueck{*this};
    cbPlanungNrCloseUp();
}

void TPlanSitzung::cbPlanungNrCloseUp()
{
    const int Ebene = AktuelleEbene();
    const bool Befund = IstBefundEbene(Ebene);
    Anzeige.pnlEasyClick.Visible = Befund;
    Anzeige.cbPlanungNrWeiter = true;
    if (tbGruppePhoto.Count() > 0)
        tbGruppePhoto.Knoepfe.front().Enabled = true;
    if (Befund) {
        Anzeige.SymbolGewaehlt = true;
        Anzeige.GewaehlteGruppePhoto = 15;
        BefundSymbolFolgen();
        VezIruduBeenden();
        Anzeige.btnVezIrudu.Enabled = false;
    } else {
        if (tbGruppePhoto.Count() > 0 && Anzeige.SymbolGewaehlt && GewaehlteGruppe == 15 &&
            tbGruppePhoto.ErsteCaption() == QStringLiteral("Zurück")) {
            // The bar leaves the findings group through its way back.
            tbGruppePhotoButtonClick(true, 0);
        }
        VezIruduBeenden();
        Anzeige.btnVezIrudu.Enabled = true;
    }
    KopfbereichAnpassen();

    if (!Anzeige.cbPlanungNr.Modified) {
        Anzeige.Melden();
        return;
    }
    InBearbeitung(tblBuchung);
    BuchZusLaden(Ebene);
    ErlaubteZaehneSetzen();
    if (Ebene >= 2 && Ebene <= 99) {
        const int Buchung = GezeigteBuchung();
        tblPlanSuch.SetRange({Buchung, 1}, {Buchung, 1});
        const bool OhneRegel = tblPlanSuch.IsEmpty();
        tblPlanSuch.CancelRange();
        if (OhneRegel || BefundGeaendert) {
            InBearbeitung(tblBuchung);
            tblBuchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(1);
            BuchZusLaden(1);
            RegelversorgungUebernehmen();
            InBearbeitung(tblBuchung);
            tblBuchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
            BuchZusLaden(Ebene);
        }
    }
    RegelversorgungUebernehmen();
    ZahnschemaNeuZeichnen();
    PlanGitterSetzen();
    Anzeige.btnSumme.RoteSchrift = true;
    SummenVeraltet = true;
    SummenBerechnen();
    UndoLeeren();
    EbeneGezeigtMerken();
    Anzeige.Melden();
}
