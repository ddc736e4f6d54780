// The HKP tooth cross: the rebuild of GZSKreuz.DB from the plan records, its
// calculated practice codes, the jaw switch, the chart picture beside it,
// leaving the tab, the two pick lists and the booking's HKP parameters.
#include "plan/PlanZahnkreuz.h"

#include "core/TGzsDB.h"
#include "documents/KuerzelSchreibweise.h"
#include "lib/jximports/controls/TForm.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"

#include <map>

namespace {
QString S(const char* Text)
{
    return QLatin1String(Text);
}

bool IstZahn(int Zahn)
{
    const int q = Zahn / 10, i = Zahn % 10;
    return q >= 1 && q <= 4 && i >= 1 && i <= 8;
}

const int Quadranten[] = {1, 2, 3, 4};

// Index order and record of a look-up cursor, put back on every way out.
class TCursorZurueck {
public:
    explicit TCursorZurueck(TTable& T)
        : Tabelle(T), IndexName(T.IndexName()), IndexFelder(T.IndexFieldNames()),
          Marke(T.Active() && !T.IsEmpty() ? T.GetBookmark() : TBookmark())
    {
        T.DisableControls();
    }
    ~TCursorZurueck()
    {
        try {
            if (!IndexName.isEmpty()) {
                if (Tabelle.IndexName() != IndexName)
                    Tabelle.SetIndexName(IndexName);
            } else if (Tabelle.IndexFieldNames() != IndexFelder || !Tabelle.IndexName().isEmpty()) {
                Tabelle.SetIndexFieldNames(IndexFelder);
            }
            if (Tabelle.Active() && Tabelle.BookmarkValid(Marke))
                Tabelle.GotoBookmark(Marke);
        } catch (...) {
        }
        Tabelle.EnableControls();
    }
    TCursorZurueck(const TCursorZurueck&) = delete;
    TCursorZurueck& operator=(const TCursorZurueck&) = delete;

private:
    TTable& Tabelle;
    QString IndexName, IndexFelder;
    TBookmark Marke;
};

// The plan records of one booking and level in the order "Zahnkreuz." (the
// records of a tooth as they were created), on a cursor of the rebuild's own:
// the screen's plan table keeps its order and master link, and nothing but
// the range is read, however many bookings the folder holds.
void PlanungenOeffnen(TTable& Planung, const TTable& Vorlage, int Buchung, int Ebene)
{
    Planung.SetDatabaseName(Vorlage.DatabaseName());
    Planung.SetTableName(Vorlage.TableName());
    Planung.SetIndexName(S("Zahnkreuz."));
    Planung.Open();
    Planung.SetRange({Buchung, Ebene}, {Buchung, Ebene});
}

QString Text(const TDataSet& T, const QString& Feld)
{
    const TField* F = T.FindField(Feld);
    return F ? F->AsString() : QString();
}

void Schreiben(TDataSet& T, const QString& Feld, const QString& Wert)
{
    TField* F = T.FindField(Feld);
    if (!F)
        return;
    // An empty code is stored as an empty field.
    if (Wert.isEmpty())
        F->Clear();
    else
        F->SetAsString(ZKKuerzel(Wert));
}

// The symbol of a stored laboratory code on a cursor in the order
// ".Planung": the code itself, or a longer code whose first four characters
// the cell kept.
bool ZKSymbolFinden(TTable& Symbole, const QString& Kuerzel)
{
    if (Symbole.FindKey({Kuerzel}))
        return true;
    Symbole.FindNearest({Kuerzel});
    return !Symbole.Eof() && !Symbole.IsEmpty() &&
           ZKKuerzelGleich(Symbole.FieldByName(S("Planung")).AsString(), Kuerzel) &&
           Symbole.FieldByName(S("Planung")).AsString().size() > 4;
}

// The first empty of the three row fields; empty when all are taken.
QString ErstesFreies(const TDataSet& T, const QString& Praefix)
{
    for (int r = 1; r <= 3; ++r) {
        const QString Feld = Praefix + QString::number(r);
        if (T.FindField(Feld) && Text(T, Feld).isEmpty())
            return Feld;
    }
    return {};
}

// Moves the booking to another level the way the cross does. The kind of
// work, cost bearers, pictures, switches and fee in the booking are those of
// the level it stands on: the level left keeps them in its supplement record
// and the level entered brings its own, so a save on the new level does not
// store the former level's values under it. Only the view moves: the values
// written and loaded on the way are no change of the user's.
// Per session, the level a print or send run moved the cross away from
// when that level had no supplement record: one is written for the way back
// and goes again once the level has its values back.
std::map<const TPlanSitzung*, std::pair<int, int>>& GelieheneZusaetze()
{
    static std::map<const TPlanSitzung*, std::pair<int, int>> Geliehen;
    return Geliehen;
}

void ZusatzLeihen(TPlanSitzung& Z)
{
    const int Ebene = Z.AktuelleEbene();
    if ((Ebene >= 1 && Ebene <= 99) || Ebene == 100 || GelieheneZusaetze().count(&Z) || !Z.tblBuchung.Active() ||
        Z.tblBuchung.IsEmpty())
        return;
    if (!Z.tblBuchZus.Active())
        Z.tblBuchZus.Open();
    const int Buchung = Z.GezeigteBuchung();
    if (Z.tblBuchZus.FindKey({Buchung, Ebene}) || !Z.EbeneNurAngesehen(Ebene))
        return;
    Z.BuchZusSpeichern(Ebene);
    if (Z.tblBuchZus.FindKey({Buchung, Ebene}))
        GelieheneZusaetze()[&Z] = {Buchung, Ebene};
}

void GeliehenenZusatzLoeschen(TPlanSitzung& Z, int Ebene)
{
    const auto It = GelieheneZusaetze().find(&Z);
    if (It == GelieheneZusaetze().end() || It->second.second != Ebene)
        return;
    const int Buchung = It->second.first;
    GelieheneZusaetze().erase(It);
    if (Buchung == Z.GezeigteBuchung() && Z.tblBuchZus.Active() && Z.tblBuchZus.FindKey({Buchung, Ebene}))
        Z.tblBuchZus.Delete();
}

void EbeneMitZusatzWechseln(TPlanSitzung& Z, int Ebene)
{
    const int Vorher = Z.AktuelleEbene();
    if (Vorher == Ebene)
        return;
    // Level 100 is the 3D view's passing findings level, with no record of
    // its own to keep.
    if (Vorher != 100)
        Z.EbeneVerlassen(Vorher);
    Z.BuchungSelbstBearbeiten();
    Z.tblBuchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
    Z.BuchZusLaden(Ebene);
    GeliehenenZusatzLoeschen(Z, Ebene);
    Z.EbeneGezeigtMerken();
}

}  // namespace

// ---------------------------------------------------------------------------
// Fields

void TPlanSitzung::ZahnkreuzFelderAnlegen()
{
    DeclareTableFields(tblZahnkreuz);
    for (const QString& Feld : ZahnkreuzPraxisFelder())
        tblZahnkreuz.AddCalcField(Feld, ftString, 4);
    DeclareTableFields(tblJumSymZK);
    tblJumSymZK.AddCalcField(S("GruppeAnzeige"), ftString, 40).SetDisplayLabel(S("Gruppe"));
    DeclareTableFields(tblBefundZK);
    tblBefundZK.AddCalcField(S("Bezeichnung"), ftString, 40);
    const std::pair<TTable*, std::pair<const char*, const char*>> Titel[] = {
        {&tblJumSymZK, {"PlanungExport", "Praxis"}},
        {&tblJumSymZK, {"Planung", "Labor"}},
        {&tblBefundZK, {"Export", "Praxis"}},
        {&tblBefundZK, {"Planung", "Labor"}},
    };
    for (const auto& [Tabelle, Paar] : Titel)
        if (TField* F = Tabelle->FindField(S(Paar.first)))
            F->SetDisplayLabel(S(Paar.second));
}

// ---------------------------------------------------------------------------
// Rebuild

void TPlanSitzung::tshZahnkreuzEnter()
{
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return;
    TabelleOeffnen(tblZahnkreuz);
    TabelleOeffnen(tblJumSymZK);
    ZahnkreuzEbeneWaehlen();
    Anzeige.Zahnkreuz.lblPlan = ZahnkreuzEbenenText(ZahnkreuzPlanungNr);

    ZahnkreuzSchreibModus = 2;
    tblJumSymZK.DisableControls();
    try {
        tblJumSymZK.SetIndexFieldNames(S("Counter"));
        tblJumSymZK.CancelRange();
        tblJumSymZK.SetFiltered(false);
        tblJumSymZK.Refresh();

        ZahnkreuzZeileLeeren();
        ZahnkreuzPlanungenEintragen();
        ZahnkreuzBefundeEintragen();
        tblZahnkreuz.Post();
        tblJumSymZK.SetIndexName(S(".Planung"));
    } catch (...) {
        try {
            tblJumSymZK.SetIndexName(S(".Planung"));
        } catch (...) {
        }
        tblJumSymZK.EnableControls();
        ZahnkreuzSchreibModus = 0;
        if (InBearbeitung(tblZahnkreuz))
            tblZahnkreuz.Cancel();
        throw;
    }
    tblJumSymZK.EnableControls();
    tblJumSymZK.First();
    ZahnkreuzSchreibModus = 0;

    if (!ZahnkreuzKieferGesetzt) {
        btnZKKieferClick(true);
        ZahnkreuzKieferGesetzt = true;
    } else {
        ImgZSClick();
    }
    ZahnkreuzPraxisKuerzel();
    Anzeige.Melden();
}

// The cross shows level 1 or a therapy level; a booking on a findings level
// (or any other) moves to level 1.
void TPlanSitzung::ZahnkreuzEbeneWaehlen()
{
    ZahnkreuzPlanungNr = 1;
    PlanungNrVorZahnkreuz = AktuelleEbene();
    if (PlanungNrVorZahnkreuz >= 1 && PlanungNrVorZahnkreuz <= 99) {
        ZahnkreuzPlanungNr = PlanungNrVorZahnkreuz;
        return;
    }
    // Only the cross's view of the booking moves: nothing the user changed.
    // A print or send run (it holds the level box) comes back to the level
    // it started from: a level only looked at keeps no record of its
    // values, and level 1's would replace them in the booking for good, so
    // the way back gets one.
    if (Anzeige.cbPlanungNrGehalten >= 0)
        ZusatzLeihen(*this);
    EbeneMitZusatzWechseln(*this, 1);
}

// The row of the booking and level, appended when missing, emptied but for
// the print fields.
void TPlanSitzung::ZahnkreuzZeileLeeren()
{
    const int Buchung = GezeigteBuchung();
    // The cross follows the booking's level also while the booking is being edited.
    tblZahnkreuz.SetMasterFields(tblZahnkreuz.MasterFields());
    if (tblZahnkreuz.IsEmpty()) {
        tblZahnkreuz.Append();
        tblZahnkreuz.FieldByName(S("Buchung")).SetAsInteger(Buchung);
        tblZahnkreuz.FieldByName(S("PlanungNr")).SetAsInteger(ZahnkreuzPlanungNr);
        tblZahnkreuz.Post();
    }
    if (!InBearbeitung(tblZahnkreuz))
        tblZahnkreuz.Edit();
    for (int q : Quadranten)
        for (int i = 1; i <= 8; ++i) {
            const QString Zahn = QString::number(q * 10 + i);
            for (const char* Zeile : {"1", "2", "3", "B"})
                tblZahnkreuz.FieldByName(Zahn + S(Zeile)).Clear();
        }
    // The jaw findings are emptied with the rest: a findings level without
    // records must not leave the findings of an earlier rebuild on the form.
    for (const char* Kiefer : {"OK", "UK"})
        for (const char* Zeile : {"1", "2", "3", "B"})
            tblZahnkreuz.FieldByName(S(Kiefer) + S(Zeile)).Clear();
    tblZahnkreuz.Post();
    tblZahnkreuz.Edit();
}

void TPlanSitzung::ZahnkreuzPlanungenEintragen()
{
    TTable Planung;
    PlanungenOeffnen(Planung, tblPlanung, GezeigteBuchung(), ZahnkreuzPlanungNr);
    for (Planung.First(); !Planung.Eof(); Planung.Next()) {
        if (!tblJumSymZK.FindKey({Planung.FieldByName(S("Planung")).Value()}))
            continue;
        const QString Kuerzel = tblJumSymZK.FieldByName(S("Planung")).AsString();
        const int Zahn = Planung.FieldByName(S("Zahn")).AsInteger();
        if (Zahn == 1 || Zahn == -1) {
            const QString Kiefer = Zahn == 1 ? S("OK") : S("UK");
            bool Da = false;
            for (int r = 1; r <= 3; ++r)
                Da = Da || ZKKuerzelGleich(Text(tblZahnkreuz, Kiefer + QString::number(r)), Kuerzel);
            const QString Feld = Da ? QString() : ErstesFreies(tblZahnkreuz, Kiefer);
            if (!Feld.isEmpty())
                Schreiben(tblZahnkreuz, Feld, Kuerzel);
        } else if (IstZahn(Zahn)) {
            // No duplicate check: the same code twice on a tooth fills two rows.
            const QString Feld = ErstesFreies(tblZahnkreuz, QString::number(Zahn));
            if (!Feld.isEmpty())
                Schreiben(tblZahnkreuz, Feld, Kuerzel);
        }
    }
}

void TPlanSitzung::ZahnkreuzBefundeEintragen()
{
    TTable Planung;
    PlanungenOeffnen(Planung, tblPlanung, GezeigteBuchung(), BefundEbene());
    if (Planung.IsEmpty())
        return;
    for (int q : Quadranten)
        for (int i = 1; i <= 8; ++i)
            tblZahnkreuz.FieldByName(QString::number(q * 10 + i) + S("B")).Clear();
    tblZahnkreuz.FieldByName(S("OKB")).Clear();
    tblZahnkreuz.FieldByName(S("UKB")).Clear();
    tblZahnkreuz.Post();
    tblZahnkreuz.Edit();
    TOrdnung Translate(tblTranslate, S("JumboCounterRef"));
    for (Planung.First(); !Planung.Eof(); Planung.Next()) {
        if (!tblJumSymZK.FindKey({Planung.FieldByName(S("Planung")).Value()}))
            continue;
        const int Zahn = Planung.FieldByName(S("Zahn")).AsInteger();
        if (Zahn == 1 || Zahn == -1) {
            const QString Feld = Zahn == 1 ? S("OKB") : S("UKB");
            if (Text(tblZahnkreuz, Feld).isEmpty())
                Schreiben(tblZahnkreuz, Feld,
                          KuerzelKleinschreiben(tblJumSymZK.FieldByName(S("PlanungExport")).AsString()));
            continue;
        }
        if (!IstZahn(Zahn))
            continue;
        const QString Feld = QString::number(Zahn) + S("B");
        // The first record of a tooth with a translated code wins.
        if (!Text(tblZahnkreuz, Feld).isEmpty())
            continue;
        if (tblTranslate.FindKey({Planung.FieldByName(S("Jumbo")).Value()}))
            Schreiben(tblZahnkreuz, Feld, KuerzelKleinschreiben(tblTranslate.FieldByName(S("Export")).AsString()));
    }
}

// ---------------------------------------------------------------------------
// Practice codes

void TPlanSitzung::ZahnkreuzPraxisKuerzel()
{
    if (!tblZahnkreuz.Active() || (tblZahnkreuz.IsEmpty() && !InBearbeitung(tblZahnkreuz)))
        return;
    // The cells change while the program writes: their change handlers do nothing.
    const int Modus = ZahnkreuzSchreibModus;
    if (Modus == 0)
        ZahnkreuzSchreibModus = 1;
    try {
        if (!InBearbeitung(tblZahnkreuz))
            tblZahnkreuz.Edit();
        // Writing a stored field back computes the calculated ones of the edited row.
        TField& Buchung = tblZahnkreuz.FieldByName(S("Buchung"));
        Buchung.SetValue(Buchung.Value());
        tblZahnkreuz.DataEvent(deRecordChange);
    } catch (...) {
        ZahnkreuzSchreibModus = Modus;
        throw;
    }
    ZahnkreuzSchreibModus = Modus;
}

void TPlanSitzung::tblZahnkreuzCalcFields(TDataSet& DataSet)
{
    if (!tblJumSym.Active() || ZahnkreuzSchreibModus == 2)
        return;
    const bool Unterkiefer = Anzeige.Zahnkreuz.Unterkiefer;
    const QString Praefix[2] = {Unterkiefer ? S("4") : S("1"), Unterkiefer ? S("3") : S("2")};
    const int Modus = ZahnkreuzSchreibModus;
    ZahnkreuzSchreibModus = 1;
    try {
        TCursorZurueck Zurueck(tblJumSym);
        tblJumSym.SetIndexName(S(".Planung"));
        for (int Seite = 0; Seite < 2; ++Seite)
            for (int i = 1; i <= 8; ++i)
                for (int r = 1; r <= 3; ++r) {
                    const QString Labor = Text(DataSet, Praefix[Seite] + QString::number(i) + QString::number(r));
                    QString Praxis;
                    if (!Labor.isEmpty() && ZKSymbolFinden(tblJumSym, Labor))
                        Praxis = tblJumSym.FieldByName(S("PlanungExport")).AsString();
                    DataSet.FieldByName(QString::number(Seite + 1) + QString::number(i) + QString::number(r) + S("p"))
                        .SetAsString(Praxis);
                }
    } catch (...) {
        ZahnkreuzSchreibModus = Modus;
        throw;
    }
    ZahnkreuzSchreibModus = Modus;
}

// ---------------------------------------------------------------------------
// Jaw switch and chart picture

void TPlanSitzung::btnZKKieferClick(bool Oberkiefer)
{
    TZahnkreuzAnzeige& Z = Anzeige.Zahnkreuz;
    Z.Unterkiefer = !Oberkiefer;
    Z.Bindung.clear();
    for (const TZKZelle& Zelle : ZahnkreuzZellen())
        Z.Bindung.insert(Zelle.Name, ZahnkreuzFeld(Zelle.Name, Z.Unterkiefer));
    ZahnkreuzPraxisKuerzel();
    ImgZSClick();
    if (tblZahnkreuz.Active() && InBearbeitung(tblZahnkreuz))
        tblZahnkreuz.Post();
    Anzeige.Melden();
}

void TPlanSitzung::ImgZSClick()
{
    if (!Chart)
        return;
    Anzeige.Zahnkreuz.ImgZsBild.SetBitmap(Chart->GetBitmap());
    Anzeige.Zahnkreuz.ImgZsUnten = Anzeige.Zahnkreuz.Unterkiefer;
    ++Anzeige.Zahnkreuz.ImgZsStand;
}

void TPlanSitzung::EbeneMitZusatzSetzen(int Ebene)
{
    EbeneMitZusatzWechseln(*this, Ebene);
}

void TPlanSitzung::ZahnkreuzEbeneZurueck(int Ebene, int VorZahnkreuz)
{
    PlanungNrVorZahnkreuz = VorZahnkreuz;
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return;
    if (AktuelleEbene() == Ebene) {
        GeliehenenZusatzLoeschen(*this, Ebene);
        return;
    }
    // The level the run ended on keeps what the run's dialog typed into its
    // head data (the cost inquiry's kind of work and cost bearer describe
    // the plan its cross shows). A level only visited is not stored: the
    // booking may still hold another level's values there. The level
    // returned to brings its own.
    const int Besucht = AktuelleEbene();
    if (Besucht >= 1 && Besucht <= 99 && EbeneGezeigt.Buchung == GezeigteBuchung() &&
        EbeneGezeigt.Ebene == Besucht && !EbeneWieGezeigt(false))
        BuchZusSpeichern(Besucht);
    BuchungSelbstBearbeiten();
    tblBuchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
    BuchZusLaden(Ebene);
    GeliehenenZusatzLoeschen(*this, Ebene);
    EbeneGezeigtMerken();
    const int Buchung = GezeigteBuchung();
    if (tblPlanungOK.Active())
        tblPlanungOK.SetRange({Buchung, Ebene, 11}, {Buchung, Ebene, 28});
    if (tblPlanungUK.Active())
        tblPlanungUK.SetRange({Buchung, Ebene, 31}, {Buchung, Ebene, 48});
    Anzeige.cbPlanungNr.Modified = false;
    cbPlanungNrCloseUp();
    ZahnschemaNeuZeichnen();
}

TZahnkreuzEbeneBewahren::~TZahnkreuzEbeneBewahren()
{
    // The level box follows the booking again before it is put back.
    Sitzung.Anzeige.cbPlanungNrGehalten = Gehalten;
    try {
        Sitzung.ZahnkreuzEbeneZurueck(Ebene, VorZahnkreuz);
    } catch (...) {
        // The run's own failure, if any, is the one the user is told of.
    }
}

// ---------------------------------------------------------------------------
// Leaving the tab

void TPlanSitzung::tshZahnkreuzExit()
{
    if (tblZahnkreuz.Active() && InBearbeitung(tblZahnkreuz))
        tblZahnkreuz.Post();
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return;
    // Leaving the cross puts the level back: a tab visited is no change.
    if (PlanungNrVorZahnkreuz >= 0 && PlanungNrVorZahnkreuz <= 99)
        EbeneMitZusatzWechseln(*this, PlanungNrVorZahnkreuz);
    if (BefundGeaendert)
        EbeneMitZusatzWechseln(*this, 0);
    BuchungSelbstBearbeiten();
    const int Buchung = GezeigteBuchung();
    const int Neu = AktuelleEbene();
    if (tblPlanungOK.Active())
        tblPlanungOK.SetRange({Buchung, Neu, 11}, {Buchung, Neu, 28});
    if (tblPlanungUK.Active())
        tblPlanungUK.SetRange({Buchung, Neu, 31}, {Buchung, Neu, 48});
}

// ---------------------------------------------------------------------------
// Symbol list and findings list

void TPlanSitzung::tblJumSymZKCalcFields(TDataSet& DataSet)
{
    if (!tblGruSuch.Active())
        return;
    if (tblGruSuch.FindKey({DataSet.FieldByName(S("Gruppe")).Value()}))
        DataSet.FieldByName(S("GruppeAnzeige")).SetAsString(tblGruSuch.FieldByName(S("Beschreibung")).AsString());
}

void TPlanSitzung::tblJumSymZKFilterRecord(TDataSet& DataSet, bool& Accept)
{
    TTable* Ausblend = GzsDB ? &GzsDB->tblAusblend : nullptr;
    if (!tblBuchung.Active() || tblBuchung.IsEmpty() || !Ausblend || !Ausblend->Active())
        return;
    const QVariant Counter = DataSet.FieldByName(S("Counter")).Value();
    // An empty customer stands for the rows hidden for everyone.
    auto Versteckt = [&](const QVariant& Kunde) {
        return !Ausblend->Lookup(S("Kunde;Datei;Datensatz"), QVariantList{Kunde, 2, Counter}, S("Datei")).isNull();
    };
    const QString Kunde = tblBuchungKundenNr().AsString();
    if ((!Kunde.isEmpty() && Versteckt(Kunde)) || Versteckt(QVariant()))
        Accept = false;
}

bool TPlanSitzung::grdPlanungenCalcCellColors()
{
    if (!IstZahn(ZahnkreuzZahn) || !tblJumSymZK.Active() || tblJumSymZK.IsEmpty())
        return false;
    TabelleOeffnen(tblZKSuchJumbo);
    if (!tblZKSuchJumbo.FindKey({tblJumSymZK.FieldByName(S("Counter")).Value()}))
        return false;
    const QString Flag = (ZahnkreuzPlanungNr == 1 ? S("KPZahn") : S("Zahn")) + QString::number(ZahnkreuzZahn);
    const TField* F = tblZKSuchJumbo.FindField(Flag);
    return F && !F->AsBoolean();
}

void TPlanSitzung::tblBefundZKCalcFields(TDataSet& DataSet)
{
    if (!tblJumbo.Active())
        return;
    TDataSource* Master = tblJumbo.MasterSource();
    const QString MasterFelder = tblJumbo.MasterFields();
    const QString Index = tblJumbo.IndexFieldNames();
    QString Bezeichnung = S("Jumbo nicht vorhanden !");
    try {
        tblJumbo.SetMasterSource(nullptr);
        tblJumbo.SetMasterFields(QString());
        tblJumbo.SetIndexFieldNames(S("Counter"));
        if (tblJumbo.FindKey({DataSet.FieldByName(S("JumboCounterRef")).Value()}))
            Bezeichnung = tblJumbo.FieldByName(S("Bezeichnung")).AsString();
    } catch (...) {
        tblJumbo.SetIndexFieldNames(Index);
        tblJumbo.SetMasterFields(MasterFelder);
        tblJumbo.SetMasterSource(Master);
        throw;
    }
    tblJumbo.SetIndexFieldNames(Index);
    tblJumbo.SetMasterFields(MasterFelder);
    tblJumbo.SetMasterSource(Master);
    DataSet.FieldByName(S("Bezeichnung")).SetAsString(Bezeichnung);
}

// ---------------------------------------------------------------------------
// HKP parameters of the booking

void TPlanSitzung::btnHKPParamClick()
{
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return;
    if (!InBearbeitung(tblBuchung))
        tblBuchung.Edit();
    const int Ergebnis = Dialoge.Zeigen(S("TfrmHKPParam"), [](TPlanDialog& D) {
        if (auto* Fenster = dynamic_cast<TForm*>(D.Widget()))
            Fenster->HelpContext = 87;
    });
    if (Ergebnis == mrOk)
        tblBuchung.Post();
}
