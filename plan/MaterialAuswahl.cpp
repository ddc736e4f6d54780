/*
 * Keeps the material rows of one plan level in step with catalogue presets and user input.
 * Vorbereiten comes first: it stores the booking, level and laboratory that the range, the row
 * look-ups and new rows take as their key, and fills an empty level. The preset path then runs
 * from each planning item through preset and material group to an article and a booked row, while
 * the user path adds the selected article and moves on to the next group. Both paths meet in the
 * column Manuell: 0 marks a row that may be rebuilt from the presets, 1 a row that a new reading
 * leaves alone.
 */
#include "plan/MaterialAuswahl.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/os/Exception.h"
#include "platform/os/Format.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {
// The position is the group number, shared with Filter, the TMaterialMengen arrays and
// Anzeige.Gruppe, so a reordering has to be made in all of them.
const char* const Gruppen[MaterialGruppenAnzahl] = {"Edelmetall", "Frontzähne", "Seitenzähne", "Fertigteile"};
// Groups 1 and 2 have the same filter: both offer the same articles and differ only in their name
// and in the quantity suggested.
const char* const Filter[MaterialGruppenAnzahl] = {"Kenner=1 and Abteilung=0", "Kenner=1 and Abteilung=1",
                                                   "Kenner=1 and Abteilung=1", "Kenner=1 and Abteilung=2"};
// Used for the set-up and again when TArtikelSuche puts the list back, so both give the same
// order.
const QString ListenOrdnung = QStringLiteral("Liste;Abteilung;Nummer");

// The literals contain umlauts and are therefore read as UTF-8.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

int I(const TDataSet& D, const char* Feld)
{
    return D.FieldByName(S(Feld)).AsInteger();
}

double F(const TDataSet& D, const char* Feld)
{
    return D.FieldByName(S(Feld)).AsFloat();
}

// The class library's StrToFloat: the decimal separator of the format
// settings, nothing else around the number.
double StrToFloat(const QString& Text)
{
    // With a comma as separator "1,5" gives 1.5, while "1.5" is refused instead of being read as
    // some other number.
    const QChar Komma = FormatSettings().DecimalSeparator;
    // The conversion works on a copy, so the error message can quote the input as it was typed.
    QString T = Text.trimmed();
    bool Ok = !T.isEmpty() && (Komma == QLatin1Char('.') || !T.contains(QLatin1Char('.')));
    double Wert = 0;
    if (Ok)
        Wert = T.replace(Komma, QLatin1Char('.')).toDouble(&Ok);
    if (!Ok || !std::isfinite(Wert))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(Text));
    return Wert;
}

// The article list in the order "Liste;Nummer" without its group filter, for
// the look-ups of the presets; order and filter go back on every way out.
class TArtikelSuche {
public:
    explicit TArtikelSuche(TTable& T) : Tabelle(T)
    {
        // With the group filter on, FindKey would miss preset articles that belong to another
        // group than the one shown.
        Tabelle.SetFiltered(false);
        // VorgabenFuerSatz searches with exactly these two values, so the order must begin with
        // these two fields.
        Tabelle.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    }
    ~TArtikelSuche()
    {
        // An exception leaving a destructor would end the program, above all while another one is
        // already on its way, so a failed restore is dropped.
        try {
            Tabelle.SetIndexFieldNames(ListenOrdnung);
            Tabelle.SetFiltered(true);
        } catch (...) {
        }
    }
    TArtikelSuche(const TArtikelSuche&) = delete;
    TArtikelSuche& operator=(const TArtikelSuche&) = delete;

private:
    TTable& Tabelle;
};

// Keeps a shared cursor's current row: the walk positions it per record.
class TPositionHalten {
public:
    explicit TPositionHalten(TDataSet& D) : DataSet(D)
    {
        // A closed table has no row to remember; Stand then keeps its default state and the
        // destructor tests Stand.Valid before using it.
        if (DataSet.Active())
            Stand = DataSet.GetBookmark();
    }
    ~TPositionHalten()
    {
        try {
            // The table may have been closed or the row may have gone since the bookmark was
            // taken, so both are checked before the jump.
            if (Stand.Valid && DataSet.Active() && DataSet.BookmarkValid(Stand))
                DataSet.GotoBookmark(Stand);
        } catch (...) {
        }
    }
    TPositionHalten(const TPositionHalten&) = delete;
    TPositionHalten& operator=(const TPositionHalten&) = delete;

private:
    TDataSet& DataSet;
    TBookmark Stand;
};

// The order passed in has to match the later look-ups: VorgabenSuchen sets its range on the first
// three fields of the preset order, and the material groups are found by Counter.
TTable& Vorgabetabelle(TTable& T, const char* Name, const char* Ordnung)
{
    T.SetDatabaseName(QStringLiteral("VozevaRaved"));
    T.SetTableName(S(Name));
    T.SetIndexFieldNames(S(Ordnung));
    T.Open();
    return T;
}
}  // namespace

TMaterialAuswahl::TMaterialAuswahl(TPlanSitzung& S) : Sitzung(S)
{
    // Fields, handlers and table names must be in place before the two cursors are opened.
    TabellenAnlegen();
    tblMatPos.Open();
    tblMatPos.Refresh();
    tblArtikel.Open();
    tblArtikel.Refresh();
    Anzeige.EinlesenFarbe = Sitzung.Anzeige.btnSumme.RoteSchrift ? clRed : clWindowText;
    // The stale mark of the sums: the user is likely to want the presets again.
    if (Anzeige.EinlesenFarbe == 255)
        Anzeige.Fokus = TMaterialAnzeige::TFokus::Einlesen;
}

TMaterialAuswahl::~TMaterialAuswahl()
{
    try {
        tblMatPos.Close();
        tblArtikel.Close();
    } catch (...) {
    }
}

void TMaterialAuswahl::TabellenAnlegen()
{
    tblMatPos.Name = QStringLiteral("tblMatPos");
    tblMatPos.SetDatabaseName(QStringLiteral("Daruze"));
    tblMatPos.SetTableName(QStringLiteral("GZSMaterial.db"));
    tblMatPos.SetIndexFieldNames(QStringLiteral("BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer"));
    tblMatPos.FieldDefsUpdate();
    // Every stored column gets its field here, before the calculated ones are added, so that Menge
    // can be fetched below while the table is still closed.
    for (int i = 0; i < tblMatPos.FieldDefs.Count(); ++i)
        tblMatPos.AddDataField(tblMatPos.FieldDefs[i].Name);
    tblMatPos.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 40);
    tblMatPos.AddCalcField(QStringLiteral("KoTrText"), ftString, 10).SetDisplayLabel(QStringLiteral("Ko.-Tr."));
    TField& Menge = tblMatPos.FieldByName(QStringLiteral("Menge"));
    Menge.DisplayFormat = QStringLiteral("0,.00");
    Menge.EditFormat = QStringLiteral("0.00");
    // The handlers hold this object's address; the class cannot be copied, so the address stays
    // good for as long as the cursor lives.
    tblMatPos.OnNewRecord = [this](TDataSet& D) { tblMatPosNewRecord(D); };
    tblMatPos.OnCalcFields = [this](TDataSet& D) { tblMatPosCalcFields(D); };
    dsMatPos.SetDataSet(&tblMatPos);

    tblArtikel.Name = QStringLiteral("tblArtikel");
    tblArtikel.SetDatabaseName(QStringLiteral("VozevaRaved"));
    tblArtikel.SetTableName(QStringLiteral("ARTIKEL.DB"));
    tblArtikel.SetIndexFieldNames(ListenOrdnung);
    tblArtikel.SetFilter(ArtikelFilter(0));
    tblArtikel.SetFiltered(true);
    dsArtikel.SetDataSet(&tblArtikel);
}

QString TMaterialAuswahl::GruppenName(int Gruppe)
{
    // A number outside 0 to 3 gives an empty text instead of reading past the array.
    return Gruppe >= 0 && Gruppe < MaterialGruppenAnzahl ? S(Gruppen[Gruppe]) : QString();
}

QString TMaterialAuswahl::ArtikelFilter(int Gruppe)
{
    return Gruppe >= 0 && Gruppe < MaterialGruppenAnzahl ? S(Filter[Gruppe]) : QString();
}

QString TMaterialAuswahl::TitelZusatz(int Ebene)
{
    // The findings level counts as level 0 in either of its two numbers.
    if (Ebene == 1)
        return QStringLiteral(" (Regelversorgung)");
    // Level 2 is the first therapy plan, so level 3 gives " (2. Therapieplan)".
    if (Ebene > 1 && Ebene != 100)
        return QStringLiteral(" (%1. Therapieplan)").arg(Ebene - 1);
    return QString();
}

// ---------------------------------------------------------------------------
// Rows

void TMaterialAuswahl::tblMatPosNewRecord(TDataSet& D)
{
    // These three values are the key of the range set in Vorbereiten; without them an appended row
    // would fall outside the rows shown.
    D.FieldByName(QStringLiteral("BuchungsNr")).SetAsInteger(Buchung);
    D.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
    D.FieldByName(QStringLiteral("LaborNr")).SetValue(LaborSchluessel());
    // Only a starting value: AddBtnClick and VorgabeBuchen both overwrite it with the side they
    // book on.
    D.FieldByName(QStringLiteral("Kostentraeger")).SetAsInteger(0);
}

void TMaterialAuswahl::tblMatPosCalcFields(TDataSet& D)
{
    // The name comes from the shared article table, not from this class's own list, which is
    // filtered to one group and would leave rows of the other groups without a name.
    QVariant Name;
    if (GzsDB && GzsDB->tblArtikel.Active())
        Name = GzsDB->tblArtikel.Lookup(QStringLiteral("Liste;Nummer"),
                                        QVariantList{D.FieldByName(QStringLiteral("Liste")).Value(),
                                                     D.FieldByName(QStringLiteral("Nummer")).Value()},
                                        QStringLiteral("Bezeichnung"));
    D.FieldByName(QStringLiteral("Bezeichnung"))
        .SetAsString(Name.isNull() ? QStringLiteral("nicht gefunden !") : Name.toString());
    D.FieldByName(QStringLiteral("KoTrText"))
        .SetAsString(I(D, "Kostentraeger") <= 1 ? QStringLiteral("Kasse") : QStringLiteral("Privat"));
}

// A booking without a laboratory keeps its rows under the blank number.
QVariant TMaterialAuswahl::LaborSchluessel() const
{
    // The range, the row searches and new rows all take the number from here; a key built with an
    // empty text instead of null would not be the same key.
    return LaborNr.isEmpty() ? QVariant() : QVariant(LaborNr);
}

// A post the engine refuses leaves the rows as they were.
void TMaterialAuswahl::Speichern()
{
    try {
        tblMatPos.Post();
    } catch (...) {
        // Without the cancel the cursor would stay in edit mode with the refused values; the
        // exception still goes on to the caller.
        tblMatPos.Cancel();
        throw;
    }
}

bool TMaterialAuswahl::IstVorgabeMitMenge() const
{
    // A preset row that is already at 0 does not count, so the delete functions remove it instead
    // of neutralising it.
    return I(tblMatPos, "Manuell") == 0 && IsNonZeroAmount(F(tblMatPos, "Menge"));
}

// The row stays with quantity 0, so that reading the presets again does not
// bring the quantity back.
void TMaterialAuswahl::Neutralisieren()
{
    // The row may already be in edit mode because the user is typing in the grid.
    if (!InBearbeitung(tblMatPos))
        tblMatPos.Edit();
    tblMatPos.FieldByName(QStringLiteral("Menge")).SetAsFloat(0);
    // This mark does the work: btnEinlesenClick does not delete the row, and VorgabeBuchen finds
    // it and returns without touching the quantity.
    tblMatPos.FieldByName(QStringLiteral("Manuell")).SetAsInteger(1);
    Speichern();
}

// ---------------------------------------------------------------------------
// Run

void TMaterialAuswahl::Vorbereiten(int NeueBuchung, int NeueEbene, const TMaterialMengen& NeueKasse, int NeueSeite,
                                   const TMaterialMengen& NeuePrivat, const QString& NeueLaborNr)
{
    Buchung = NeueBuchung;
    Ebene = NeueEbene;
    Kasse = NeueKasse;
    Seite = NeueSeite;
    Privat = NeuePrivat;
    LaborNr = NeueLaborNr;
    // Built from the members just stored, so the assignments above have to come first.
    const QVariantList Schluessel{Buchung, Ebene, LaborSchluessel()};
    // The same key as lower and upper bound leaves exactly the rows of this booking, level and
    // laboratory, on both sides.
    tblMatPos.SetRange(Schluessel, Schluessel);
    if (tblMatPos.IsEmpty())
        ReadMaterialPresets();
    int Gruppe = 0;
    // Statutory counts of 0, 0, 3, 1 select group 2; with no count above 0 the loop runs to the
    // end and group 0 is taken.
    while (Gruppe < MaterialGruppenAnzahl && !(Kasse[static_cast<size_t>(Gruppe)] > 0))
        ++Gruppe;
    Anzeige.Gruppe = Gruppe < MaterialGruppenAnzahl ? Gruppe : 0;
    GruppeAnwenden();
}

int TMaterialAuswahl::StillAusfuehren(int NeueBuchung, int NeueEbene, const TMaterialMengen& NeueKasse,
                                      int NeueSeite, const TMaterialMengen& NeuePrivat, const QString& NeueLaborNr)
{
    Vorbereiten(NeueBuchung, NeueEbene, NeueKasse, NeueSeite, NeuePrivat, NeueLaborNr);
    // On an empty level the presets have just been read by Vorbereiten; nothing is counted twice,
    // because this call deletes the preset rows before it reads again.
    btnEinlesenClick();
    return 1;
}

void TMaterialAuswahl::Zeigen()
{
    // The button handlers then replace the side that was passed in: 2 to 5 become 2 or 3, and
    // everything else becomes 0.
    if (Seite >= 2 && Seite <= 5)
        btnPrivatClick();
    else
        btnKasseClick();
    GruppeAnwenden();
}

// ---------------------------------------------------------------------------
// Groups and sides

const TMaterialMengen& TMaterialAuswahl::SeitenMengen() const
{
    return Seite >= 2 ? Privat : Kasse;
}

void TMaterialAuswahl::GruppeWaehlen(int Gruppe)
{
    // GruppeAnwenden indexes the quantities with the group unchecked, so a choice such as -1 has
    // to be stopped here.
    if (Gruppe < 0 || Gruppe >= MaterialGruppenAnzahl)
        return;
    Anzeige.Gruppe = Gruppe;
    GruppeAnwenden();
}

void TMaterialAuswahl::GruppeAnwenden()
{
    // Has to run after each change of group or side, because it alone brings the article list and
    // the suggested quantity into line with them.
    tblArtikel.SetFilter(ArtikelFilter(Anzeige.Gruppe));
    Anzeige.Menge = FloatToStr(SeitenMengen()[static_cast<size_t>(Anzeige.Gruppe)]);
}

void TMaterialAuswahl::btnKasseClick()
{
    // Changes the side only; the quantity shown is still the former one until GruppeAnwenden runs.
    Anzeige.Privat = false;
    Seite = 0;
}

void TMaterialAuswahl::btnPrivatClick()
{
    Anzeige.Privat = true;
    Seite = Sitzung.ModusDsWin ? 3 : 2;
}

// The first group after Gruppe with units on the side; none: "Edelmetall".
int TMaterialAuswahl::NaechsteGruppe(int Gruppe, const TMaterialMengen& Mengen)
{
    // The search starts behind the current group and does not wrap round. With counts 1, 0, 2, 0
    // it gives 2 from group 0, and 0 from group 2; since 0 can never be a next group, it serves as
    // the sign for "none left".
    for (int g = Gruppe + 1; g < MaterialGruppenAnzahl; ++g)
        if (Mengen[static_cast<size_t>(g)] > 0)
            return g;
    return 0;
}

// ---------------------------------------------------------------------------
// Adding and the guided step

void TMaterialAuswahl::AddBtnClick()
{
    if (!tblArtikel.Active() || tblArtikel.IsEmpty()) {
        // No article of the group to add.
        MessageBeep(TBeepKind::Warning);
        return;
    }
    const int Liste = I(tblArtikel, "Liste");
    const QString Nummer = tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString();
    // The side is part of the key, so one article may stand once on each side but not twice on the
    // same one.
    if (tblMatPos.FindKey({Buchung, Ebene, LaborSchluessel(), Seite, Liste, Nummer})) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("Dieses Material ist bereits vorhanden !"), mtWarning, mbOK);
    } else {
        // Read before the append, so that a quantity that is not a number raises its error with no
        // half-filled row pending.
        const double Menge = StrToFloat(Anzeige.Menge);
        tblMatPos.Append();
        try {
            tblMatPos.FieldByName(QStringLiteral("Liste")).SetAsInteger(Liste);
            tblMatPos.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
            tblMatPos.FieldByName(QStringLiteral("Kostentraeger")).SetAsInteger(Seite);
            tblMatPos.FieldByName(QStringLiteral("Menge")).SetAsFloat(Menge);
            // Marks the row as the user's own, so that reading the presets again keeps it.
            tblMatPos.FieldByName(QStringLiteral("Manuell")).SetAsInteger(1);
        } catch (...) {
            tblMatPos.Cancel();
            throw;
        }
        Speichern();
    }
    // Also reached after the duplicate warning: a material that is already there counts as dealt
    // with, and the guide moves on.
    GefuehrterSchritt();
}

// Each call goes one step further, first through the statutory groups and then through the private
// ones. With Kasse 1, 0, 2, 0 and Privat 0, 0, 1, 0 the first call goes to group 2, the second to
// the private side at group 0, the third to its group 2, and the fourth returns to group 0 and
// ends the tour.
void TMaterialAuswahl::GefuehrterSchritt()
{
    auto Keine = [](const TMaterialMengen& Mengen) {
        for (double Menge : Mengen)
            if (IsNonZeroAmount(Menge))
                return false;
        return true;
    };
    // Once set, the marks stay set, so a finished side is not walked again; a side without any
    // units counts as finished from the start.
    KasseFertig = KasseFertig || Keine(Kasse);
    PrivatFertig = PrivatFertig || Keine(Privat);
    if (!KasseFertig) {
        // The user may have switched sides by hand; the guide goes back to the side it has not
        // finished.
        if (Anzeige.Privat)
            btnKasseClick();
        Anzeige.Gruppe = NaechsteGruppe(Anzeige.Gruppe, Kasse);
        GruppeAnwenden();
        if (Anzeige.Gruppe > 0) {
            MessageBeep(TBeepKind::Warning);
            return;
        }
        // Group 0 came back, so no statutory group is left; the change to the private side happens
        // in this same step.
        KasseFertig = true;
        if (!PrivatFertig && !Anzeige.Privat) {
            MessageBeep(TBeepKind::Warning);
            btnPrivatClick();
            GruppeAnwenden();
        }
    } else if (!PrivatFertig) {
        // The side is switched before the next group is sought, so that the quantity shown comes
        // from the private counts.
        if (!Anzeige.Privat) {
            btnPrivatClick();
            GruppeAnwenden();
        }
        Anzeige.Gruppe = NaechsteGruppe(Anzeige.Gruppe, Privat);
        GruppeAnwenden();
        if (Anzeige.Gruppe > 0)
            MessageBeep(TBeepKind::Warning);
        else
            PrivatFertig = true;
    }
}

// ---------------------------------------------------------------------------
// Deleting, neutralising, reading again

void TMaterialAuswahl::DelBtnClick()
{
    if (tblMatPos.IsEmpty()) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    // A neutralised row has Manuell 1 and quantity 0, so deleting it a second time really removes
    // it, and the next reading of the presets can create it anew.
    if (IstVorgabeMitMenge())
        Neutralisieren();
    else
        tblMatPos.Delete();
}

void TMaterialAuswahl::ClrBtnClick()
{
    // Rows are only collected during the walk, since changing or deleting them there would move
    // the cursor being walked.
    std::vector<TBookmark> Vorgaben, Andere;
    for (tblMatPos.First(); !tblMatPos.Eof(); tblMatPos.Next())
        (IstVorgabeMitMenge() ? Vorgaben : Andere).push_back(tblMatPos.GetBookmark());
    // Neutralising changes Menge and Manuell, which are not part of the table's order, so the
    // collected rows keep their places.
    for (const TBookmark& Zeile : Vorgaben) {
        tblMatPos.GotoBookmark(Zeile);
        Neutralisieren();
    }
    ZeilenLoeschen(Andere);
}

// A delete leaves the cursor on the next row, or on the one before after the
// last: the rows are chosen first and deleted afterwards.
void TMaterialAuswahl::ZeilenLoeschen(const std::vector<TBookmark>& Zeilen)
{
    for (const TBookmark& Zeile : Zeilen) {
        tblMatPos.GotoBookmark(Zeile);
        tblMatPos.Delete();
    }
}

bool TMaterialAuswahl::StrgEntf()
{
    // The check for an empty table comes first because the second test reads the current row.
    if (tblMatPos.IsEmpty() || !IstVorgabeMitMenge())
        return false;
    Neutralisieren();
    return true;
}

void TMaterialAuswahl::MengeBearbeitet()
{
    // Setting a field needs a row in edit mode. The mark is then posted together with the typed
    // quantity and protects it from the next reading.
    if (InBearbeitung(tblMatPos))
        tblMatPos.FieldByName(QStringLiteral("Manuell")).SetAsInteger(1);
}

void TMaterialAuswahl::btnEinlesenClick()
{
    // Unlike ClrBtnClick this also takes preset rows with quantity 0. They must go before the
    // reading, because presets with MengeJe 0 add to what a row already holds.
    std::vector<TBookmark> Vorgaben;
    for (tblMatPos.First(); !tblMatPos.Eof(); tblMatPos.Next())
        if (I(tblMatPos, "Manuell") <= 0)
            Vorgaben.push_back(tblMatPos.GetBookmark());
    ZeilenLoeschen(Vorgaben);
    ReadMaterialPresets();
}

// ---------------------------------------------------------------------------
// Presets

void TMaterialAuswahl::ReadMaterialPresets()
{
    TTable Vorgaben, Gruppen;
    Vorgabetabelle(Vorgaben, "GZSMATVOR.DB", "Kunde;Gruppe;JumSym;Jumbo;MatGruppe;Counter");
    Vorgabetabelle(Gruppen, "GZSMATGRU.DB", "Counter");
    // Lives until the walk is over and on every exit gives the dialog its filtered article list
    // back.
    TArtikelSuche Suche(tblArtikel);
    // The walk moves the catalogue's cost bearer per record; the cost bearer
    // the user chose for new planning items must not change under him.
    std::optional<TPositionHalten> Kostentraeger;
    if (GzsDB)
        Kostentraeger.emplace(GzsDB->tblKoTr);
    TTable& Planung = Sitzung.tblPlanung;
    // Opened before the position is taken, because TPositionHalten remembers nothing for a closed
    // table.
    TabelleOeffnen(Planung);
    TPositionHalten Stand(Planung);
    for (Planung.First(); !Planung.Eof(); Planung.Next())
        VorgabenFuerSatz(Vorgaben, Gruppen);
}

void TMaterialAuswahl::VorgabenFuerSatz(TTable& Vorgaben, TTable& Gruppen)
{
    const TTable& P = Sitzung.tblPlanung;
    bool KostentraegerPrivat = false;
    if (GzsDB) {
        TTable& KoTr = GzsDB->tblKoTr;
        TabelleOeffnen(KoTr);
        // The cost bearer belongs to the planning item, so the private flag is found anew for each
        // record.
        KoTr.FindKey({I(P, "KoTr")});
        KostentraegerPrivat = !KoTr.IsEmpty() && KoTr.FieldByName(QStringLiteral("Privat")).AsBoolean();
    }
    TTable& Jumbo = Sitzung.tblSuchJumbo;
    TabelleOeffnen(Jumbo);
    if (!Jumbo.FindKey({I(P, "Jumbo")}))
        return;
    // The walk goes over the planning table as it stands, so items of other levels are passed over
    // here.
    if (I(P, "PlanungNr") != Ebene)
        return;
    const QString KundenNr = Sitzung.tblBuchungKundenNr().AsString();
    // Presets that hold for every customer have no customer number, hence null and not an empty
    // text in the key.
    const QVariant Kunde = KundenNr.isEmpty() ? QVariant() : QVariant(KundenNr);
    const int Gruppe = I(P, "Gruppe");
    const QVariant JumSym = Jumbo.FieldByName(QStringLiteral("JumSym")).Value();
    // From the most specific to the most general: customer with symbol, any customer with symbol,
    // customer without symbol, neither. The symbol outranks the customer, and the first hit ends
    // the search with its range still set for the loop below; the levels are not mixed.
    if (!VorgabenSuchen(Vorgaben, Kunde, Gruppe, JumSym) && !VorgabenSuchen(Vorgaben, QVariant(), Gruppe, JumSym) &&
        !VorgabenSuchen(Vorgaben, Kunde, Gruppe, QVariant()) && !VorgabenSuchen(Vorgaben, QVariant(), Gruppe, QVariant()))
        return;
    const int Zahn = I(P, "Zahn");
    try {
        for (Vorgaben.First(); !Vorgaben.Eof(); Vorgaben.Next()) {
            if (!Gruppen.FindKey({Vorgaben.FieldByName(QStringLiteral("MatGruppe")).Value()}))
                continue;
            const int KoTr = I(Gruppen, "KoTr");
            // The material group decides for whom it counts: 0 for everyone, 1 only with a private
            // cost bearer, 2 only without one.
            if (!(KoTr == 0 || (KoTr == 1 && KostentraegerPrivat) || (KoTr == 2 && !KostentraegerPrivat)))
                continue;
            // Leaves the article list on the article found, and VorgabeBuchen reads its data from
            // that row.
            if (tblArtikel.FindKey({Gruppen.FieldByName(QStringLiteral("MatListe")).Value(),
                                    Gruppen.FieldByName(QStringLiteral("MatNummer")).Value()}))
                VorgabeBuchen(Gruppen, Zahn, KostentraegerPrivat);
        }
    } catch (...) {
        Vorgaben.CancelRange();
        throw;
    }
    Vorgaben.CancelRange();
}

// Limits the presets to (customer, planning group, planning symbol); true when any.
bool TMaterialAuswahl::VorgabenSuchen(TTable& Vorgaben, const QVariant& Kunde, int Gruppe, const QVariant& JumSym)
{
    const QVariantList Schluessel{Kunde, Gruppe, JumSym};
    Vorgaben.SetRange(Schluessel, Schluessel);
    return !Vorgaben.IsEmpty();
}

void TMaterialAuswahl::VorgabeBuchen(TTable& Gruppe, int Zahn, bool KostentraegerPrivat)
{
    // Done as soon as a preset has found its article, even if no row is written in the end: the
    // presets now count as read, and the focus goes on to OK.
    Anzeige.EinlesenFarbe = clWindowText;
    Anzeige.Fokus = TMaterialAnzeige::TFokus::OK;
    // Precious metal is billed on the private side whoever bears the costs;
    // the hand-over's side 3 is only for what the user adds.
    const int Kenner = I(tblArtikel, "Kenner");
    const bool Edelmetall = (Kenner == 1 || Kenner == 5) && I(tblArtikel, "Abteilung") == 0;
    // Presets go to side 0 or 2 only, so a row the user added on side 3 has another key and is not
    // met here.
    const int ZeilenSeite = KostentraegerPrivat || Edelmetall ? 2 : 0;
    const int Liste = I(tblArtikel, "Liste");
    const QString Nummer = tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString();
    if (tblMatPos.FindKey({Buchung, Ebene, LaborSchluessel(), ZeilenSeite, Liste, Nummer})) {
        // Covers rows the user added or changed as well as neutralised ones; their quantity stays
        // as it is.
        if (I(tblMatPos, "Manuell") > 0)
            return;
        tblMatPos.Edit();
    } else {
        tblMatPos.Append();
        tblMatPos.FieldByName(QStringLiteral("Liste")).SetAsInteger(Liste);
        tblMatPos.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
        tblMatPos.FieldByName(QStringLiteral("Kostentraeger")).SetAsInteger(ZeilenSeite);
        // Starts at 0 so that the addition below has a defined first value.
        tblMatPos.FieldByName(QStringLiteral("Menge")).SetAsFloat(0);
        tblMatPos.FieldByName(QStringLiteral("Manuell")).SetAsInteger(0);
    }
    try {
        // The whole jaw (1, -1) reads the upper jaw's first column.
        const int MengeJe = I(Gruppe, "MengeJe");
        // Picks the column by jaw and last digit: tooth 36 reads MengeUK6, tooth 14 reads
        // MengeOK4. MengeJe 1 always takes the first column of the jaw, and MengeJe 2 takes
        // MengeOK1 whatever the tooth.
        QString Spalte = Zahn > 30 ? QStringLiteral("MengeUK") : QStringLiteral("MengeOK");
        if (MengeJe == 1) {
            Spalte += QLatin1Char('1');
        } else if (MengeJe == 2) {
            Spalte = QStringLiteral("MengeOK1");
        } else {
            const int Ziffer = Zahn % 10;
            // A remainder of 0 or below has no column of its own and uses the first: -1 % 10 is -1
            // in C++.
            Spalte += QString::number(Ziffer > 0 ? Ziffer : 1);
        }
        const double Wert = Gruppe.FieldByName(Spalte).AsFloat();
        TField& Menge = tblMatPos.FieldByName(QStringLiteral("Menge"));
        // With MengeJe 0 the items add up: teeth 36 and 37 with 1.5 and 1.0 give 2.5. Above 0 the
        // value is set afresh, so several items in the same jaw still give it once.
        Menge.SetAsFloat(MengeJe > 0 ? Wert : Menge.AsFloat() + Wert);
        // Without a quantity above 0 nothing is written: a new row disappears, and an existing one
        // keeps its former quantity.
        if (Menge.AsFloat() > 0)
            Speichern();
        else
            tblMatPos.Cancel();
    } catch (...) {
        // Speichern has already cancelled when the post failed, so the state is checked before
        // cancelling here.
        if (InBearbeitung(tblMatPos))
            tblMatPos.Cancel();
        throw;
    }
}
