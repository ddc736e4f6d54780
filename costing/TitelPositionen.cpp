/*
 * Keeps the sub-positions of a title, a voucher line whose Tech reads "TITEL", in the work table
 * tblTiPos while they are edited. PositionenLaden unpacks the line's Titel blob into that table,
 * the entry methods fill rows from tblArtikel, and Speichern packs the table back and sets the
 * line's price and time value. Until then nothing typed here reaches the voucher line. The flags
 * Laden and Belegt silence the table's events while code, not the user, fills rows. Most steps
 * rely on where a table's cursor stands: tblArtikel on the chosen article, the host's line table
 * on the title.
 */
#include "costing/TitelPositionen.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "costing/BelegSaetze.h"
#include "costing/BelegZeilen.h"
#include "costing/FeldWerte.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"
#include "platform/os/Format.h"

#include <QVariantList>

#include <algorithm>

#include <utility>
#include <vector>

// While this is true, a row taken from an article starts with an empty Charge; otherwise it gets
// the article's ChargenNr (see ZeileAusArtikel).
bool ChargenVerwaltung = false;

using namespace FeldWerte;

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// A data set's controls suspended for the time of a step.
struct Angehalten {
    // Works on a reference, so the data set must outlive the guard. The destructor enables the
    // controls on every way out, including an exception thrown by a validation.
    explicit Angehalten(TDataSet& D) : Daten(D) { Daten.DisableControls(); }
    ~Angehalten() { Daten.EnableControls(); }
    TDataSet& Daten;
};

// A flag set for the time of a step.
struct Gesetzt {
    // The former value comes back, not false. Vorbereiten depends on this: the nested guard in
    // PositionenLaden ends first and must leave Laden set for the rest of the outer block.
    explicit Gesetzt(bool& F) : Flag(F), War(F) { Flag = true; }
    ~Gesetzt() { Flag = War; }
    bool& Flag;
    bool War;
};

// Indexed by FunAest. 0 is the obligatory part of the title; the values above 0 mark the optional
// rows that Abspalten can move out.
const char* const AuswahlTexte[] = {"Obligat.", "Funktion", "Ästhetik", "Wahlpos.", "Ausblenden"};

bool MaterialArt(int Typ)
{
    return Typ == 1 || Typ == 5;
}

// Brings an article's Abteilung into the range a row may hold: negative becomes 1, above 9 becomes
// 9, and material (Typ 1 or 5) above 3 becomes 2. So 12 gives 9 for a service but 2 for material,
// because the material rule runs after the cap.
int AbteilungBegrenzt(int Abteilung, int Typ)
{
    if (Abteilung < 0)
        Abteilung = 1;
    if (Abteilung > 9)
        Abteilung = 9;
    if (MaterialArt(Typ) && Abteilung > 3)
        Abteilung = 2;
    return Abteilung;
}

QString Prompt(const TDataSet& Zeile)
{
    return S("für Leistung : [") + Text(Zeile, "Nummer") + S("] ") + Text(Zeile, "Bezeichnung");
}

// Reads an empty date field as 0, the value that stands for "no date" in the blob record.
// DatumSetzen is the inverse, so an empty date survives loading and saving.
TDateTime Datum(const TDataSet& D, const char* Feld)
{
    const TField& F = D.FieldByName(S(Feld));
    return F.IsNull() ? TDateTime(0) : F.AsDateTime();
}

void DatumSetzen(TDataSet& D, const char* Feld, TDateTime Wert)
{
    if (Wert == 0)
        D.FieldByName(S(Feld)).Clear();
    else
        D.FieldByName(S(Feld)).SetAsDateTime(Wert);
}

}  // namespace

// Tries the number as typed and then with each prefix in the given list; the first hit wins, so
// the order of the prefixes decides between several matching articles. Numbers of one or two
// characters are also padded to three: "5" is tried as "5", "B5", "65" and so on, then as "0005",
// "B0005", "60005", and later as "005", "B005", "6005". Lists 10 and 12 come last, with the bare
// number only. FindKey must leave its table on the article found, as the callers read it from
// there.
bool ArtikelFinden(int Liste, const QString& Nr, const std::function<bool(int, const QString&)>& FindKey)
{
    if (Nr.isEmpty())
        return false;
    for (const char* Vorsatz : {"", "B", "6", "7", "9"})
        if (FindKey(Liste, S(Vorsatz) + Nr))
            return true;
    if (Nr.size() < 3) {
        const QString p = Nr.rightJustified(3, QLatin1Char('0'));
        for (const char* Vorsatz : {"0", "B0", "60", "70", "90", "", "B", "6", "7", "9"})
            if (FindKey(Liste, S(Vorsatz) + p))
                return true;
    }
    return FindKey(10, Nr) || FindKey(12, Nr);
}

// ---------------------------------------------------------------------------
// Tables

TTitelPositionen::TTitelPositionen(TfrmMain& Host) : H(Host)
{
    TabellenAnlegen();
    ListenAnlegen();
}

// The lists hang on the host's line data source, so they are closed and detached here; the host
// must therefore still exist when this object is destroyed.
TTitelPositionen::~TTitelPositionen()
{
    for (size_t i = 0; i < Listen.size(); ++i) {
        dsListen[i].SetDataSet(nullptr);
        Listen[i]->Close();
        Listen[i]->SetMasterSource(nullptr);
    }
    dsTiPos.SetDataSet(nullptr);
    tblTiPos.Close();
}

// The host's voucher lines. The title being edited is whatever line this table's cursor stands on,
// so code that moves it has to bring it back.
TDataSet& TTitelPositionen::Zeilen() const
{
    return H.tblBTZeilen;
}

void TTitelPositionen::TabellenAnlegen()
{
    tblTiPos.Name = S("tblTiPos");
    tblTiPos.SetDatabaseName(S("DuzozeZevu"));
    tblTiPos.SetTableName(S("tTiP.db"));
    tblTiPos.Exclusive = true;
    // FunAest first keeps the obligatory rows ahead of the optional ones. Counter last tells apart
    // rows with the same article, which are allowed after a question. Menge and Techniker are not
    // in the index, so completing a row does not move it during a loop.
    tblTiPos.SetIndexFieldNames(S("FunAest;Liste;Nummer;Counter"));
    auto Betrag = [this](const char* Name) {
        TField& F = tblTiPos.AddDataField(S(Name), ftFloat);
        F.DisplayFormat = S("0,.00");
        F.EditFormat = S("0.00");
        return &F;
    };
    TField& Auswahl = tblTiPos.AddDataField(S("FunAest"), ftInteger);
    Auswahl.SetDisplayLabel(S("Auswahl"));
    // Shows the selection as text, for example 3 as "Wahlpos.". A value outside 0 to 4 is shown as
    // its number, so it never indexes past the table of texts.
    Auswahl.OnGetText = [](TField& F, QString& T, bool) {
        const int i = F.AsInteger();
        T = F.IsNull() ? QString() : i >= 0 && i <= 4 ? S(AuswahlTexte[i]) : QString::number(i);
    };
    tblTiPos.AddDataField(S("Liste"), ftSmallint);
    TField& Nummer = tblTiPos.AddDataField(S("Nummer"), ftString, 5);
    Nummer.SetDisplayLabel(S("Nr"));
    Nummer.OnSetText = [](TField& F, const QString& T) { F.SetAsString(T.toUpper()); };
    tblTiPos.AddDataField(S("Counter"), ftAutoInc);
    tblTiPos.AddDataField(S("Bezeichnung"), ftString, 40);
    Betrag("Menge");
    Betrag("Preis");
    tblTiPos.AddCalcField(S("GPreis"), ftString, 12);
    tblTiPos.AddDataField(S("Abteilung"), ftSmallint).SetDisplayLabel(S("Abt."));
    TField& Techniker = tblTiPos.AddDataField(S("Techniker"), ftString, 10);
    Techniker.SetDisplayLabel(S("Tech."));
    // Refuses a technician number that is not in the addresses under key part 2, the same value
    // rows carry as TechnikerTyp. The check is skipped while Laden is set, so a stored title still
    // opens when one of its technicians can no longer be found. An empty number is accepted here;
    // ZeileVervollstaendigen asks for it later.
    Techniker.OnValidate = [this](TField& F) {
        if (Laden || F.AsString().isEmpty())
            return;
        if (!H.tblAdressen.Active())
            H.tblAdressen.Open();
        if (!H.tblAdressen.FindKey({2, F.AsString()})) {
            MessageBeep(TBeepKind::Warning);
            throw Exception(S("Ungültige Techniker-Nummer [") + F.AsString() + S("]"));
        }
    };
    tblTiPos.AddDataField(S("Zeitwert"), ftFloat);
    tblTiPos.AddDataField(S("Typ"), ftInteger);
    tblTiPos.AddDataField(S("ErloesKonto"), ftInteger);
    tblTiPos.AddDataField(S("TechnikerTyp"), ftInteger);
    tblTiPos.AddDataField(S("AFNummer"), ftString, 10);
    tblTiPos.AddDataField(S("AFRelease"), ftDate);
    tblTiPos.AddDataField(S("PANummer"), ftString, 10);
    tblTiPos.AddDataField(S("PARelease"), ftDate);
    tblTiPos.AddDataField(S("Charge"), ftString, 15);
    tblTiPos.AddDataField(S("FixMenge"), ftBoolean).SetDisplayLabel(S("Fix"));

    // Typ 5 shows "Depot" instead of an amount, in line with SummenAnzeigen, which leaves that
    // type out of the price sum.
    tblTiPos.OnCalcFields = [](TDataSet& D) {
        const QString G = Int(D, "Typ") == 5 ? S("Depot")
                                               : FormatFloat(S("#,##0.00"), RoundMoney(Zahl(D, "Menge") * Zahl(D, "Preis")));
        D.FieldByName(S("GPreis")).SetAsString(G);
    };
    // A new row takes the Abteilung of the title line. Liste 0 is where NummerEingegeben starts
    // looking unless another list is entered.
    tblTiPos.OnNewRecord = [this](TDataSet& D) {
        Setzen(D, "Abteilung", Int(Zeilen(), "Abteilung"));
        Setzen(D, "Liste", 0);
        Setzen(D, "FixMenge", false);
        GemerkteCharge.clear();
        GemerkteMenge = 0;
    };
    // Keeps Charge and Menge as they were when the edit began, since the fields themselves change
    // while the user types.
    tblTiPos.AfterEdit = [this](TDataSet& D) {
        GemerkteCharge = Text(D, "Charge");
        GemerkteMenge = Zahl(D, "Menge");
    };
    // Each post or delete by the user refreshes the sums and marks the title as changed. While
    // Laden is set both are skipped; otherwise just opening a title would count as a change.
    tblTiPos.AfterPost = [this](TDataSet&) {
        if (Laden)
            return;
        SummenAnzeigen();
        Geaendert = true;
    };
    tblTiPos.AfterDelete = [this](TDataSet&) {
        if (Laden)
            return;
        SummenAnzeigen();
        Geaendert = true;
    };
    dsTiPos.SetDataSet(&tblTiPos);

    tblArtikel.Name = S("tblArtikel");
    tblArtikel.SetDatabaseName(S("VozevaRaved"));
    tblArtikel.SetTableName(S("ARTIKEL.DB"));
    // The key order matters: every FindKey on this table passes the list first and the number
    // second.
    tblArtikel.SetIndexFieldNames(S("Liste;Nummer"));
    tblArtikel.ReadOnly = true;
}

// Sets up three read-only lists of optional sub-positions, one for each FunAest from 1 to 3.
// Vorbereiten links Referenz, the first index field, to LNummer of the current voucher line, so
// the lists follow the title by themselves.
void TTitelPositionen::ListenAnlegen()
{
    for (int i = 0; i < 3; ++i) {
        auto L = std::make_unique<TTable>();
        L->Name = S("tblTiZeil") + QString::number(i + 1);
        L->SetDatabaseName(S("Daruze"));
        L->SetTableName(S("TiZeil.db"));
        L->SetIndexFieldNames(S("Referenz;FunAest;Liste;Nummer"));
        L->ReadOnly = true;
        for (const char* Feld : {"Referenz", "Zeile", "Liste", "Nummer", "Menge", "Techniker", "FunAest", "ZusPos",
                                 "FixMenge"})
            L->AddDataField(S(Feld));
        L->FieldByName(S("Nummer")).SetDisplayLabel(S("Nr."));
        L->AddCalcField(S("Bezeichnung"), ftString, 40);
        // Lookup fetches the name without moving tblArtikel, whose cursor other methods rely on.
        // An unknown article, or a closed article table, gives an empty name.
        L->OnCalcFields = [this](TDataSet& D) {
            const QVariant B =
                tblArtikel.Active()
                    ? tblArtikel.Lookup(S("Liste;Nummer"), QVariantList{Int(D, "Liste"), Text(D, "Nummer")},
                                        S("Bezeichnung"))
                    : QVariant();
            D.FieldByName(S("Bezeichnung")).SetAsString(B.isValid() ? B.toString() : QString());
        };
        L->SetFilter(S("FunAest=") + QString::number(i + 1));
        L->SetFiltered(true);
        dsListen[size_t(i)].SetDataSet(L.get());
        Listen[size_t(i)] = std::move(L);
    }
}

// Answers 0 when the parameter table is closed or empty, so an option counts as switched off if
// there are no parameters.
int TTitelPositionen::Parameter(const char* Feld) const
{
    const TDataSet& P = H.tblParam;
    return P.Active() && !P.IsEmpty() ? P.FieldByName(S(Feld)).AsInteger() : 0;
}

// True only if the voucher has a surcharge other than zero and ZuschlagAuf is 1. Zuschlag is set
// even when the answer is false, so callers must go by the result and not by the number.
bool TTitelPositionen::Aufschlag(double& Zuschlag) const
{
    const TDataSet& B = H.tblBelege;
    const bool Beleg = B.Active() && !B.IsEmpty();
    Zuschlag = Beleg ? Zahl(B, "Zuschlag") : 0.0;
    return Beleg && Int(B, "ZuschlagAuf") == 1 && IsNonZeroAmount(Zuschlag);
}

// ---------------------------------------------------------------------------
// Opening and loading

int TTitelPositionen::Vorbereiten(bool TechnikerPruefen, bool WahlAnbieten)
{
    TechnikerModus = TechnikerPruefen;
    Geaendert = false;
    Belegt = false;
    {
        // The block ends before SummenAnzeigen is called, because that method returns at once
        // while Laden is set.
        Gesetzt Laedt(Laden);
        if (!tblArtikel.Active())
            tblArtikel.Open();
        if (!tblTiPos.Active())
            tblTiPos.Open();
        for (int i = 0; i < 3; ++i) {
            Listen[size_t(i)]->SetMasterSource(&H.dsBTZeilen);
            Listen[size_t(i)]->SetMasterFields(S("LNummer"));
            if (!Listen[size_t(i)]->Active())
                Listen[size_t(i)]->Open();
        }
        PositionenLaden();
    }
    SummenAnzeigen();
    tblTiPos.First();

    // Picks the first list that has rows; -1 means none of the three has an entry for this title.
    AktiveListe = -1;
    for (int i = 0; i < 3 && AktiveListe < 0; ++i)
        if (!Listen[size_t(i)]->IsEmpty())
            AktiveListe = i;
    // A damaged blob always shows: the save would cut it, and nobody should
    // lose sub-positions without seeing it.
    if (BlobRest > 0) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(S("Die Titel-Positionen der Zeile ") + Kopf + S(" sind unvollständig gespeichert.\r") +
                       S("Beim Speichern gehen die letzten ") + QString::number(BlobRest) +
                       S(" Bytes verloren; \"Abbruch\" lässt sie unverändert."),
                   mtWarning, mbOK);
        return 0;
    }
    if (WahlAnbieten && AktiveListe < 0) {
        tblTiPos.EmptyTable();
        return 2;
    }
    if (TechnikerPruefen) {
        bool Fehlt = false;
        for (tblTiPos.First(); !tblTiPos.Eof() && !Fehlt; tblTiPos.Next())
            Fehlt = Text(tblTiPos, "Techniker").isEmpty();
        tblTiPos.First();
        if (!Fehlt)
            return 2;
    }
    return 0;
}

// Drops a row still being typed, and with the table the unsaved edits; the blob of the voucher
// line stays as it was last written.
void TTitelPositionen::Schliessen()
{
    if (Bearbeitet(tblTiPos))
        tblTiPos.Cancel();
    tblTiPos.Close();
}

void TTitelPositionen::PositionenLaden()
{
    Gesetzt Laedt(Laden);
    TitelFixMenge = false;
    TDataSet& Z = Zeilen();
    Kopf = S("[") + Text(Z, "LNummer") + S("] ") + Text(Z, "Bezeichnung");
    const QVariant Wert = Z.FieldByName(S("Titel")).Value();
    const QByteArray Blob = Wert.isValid() ? Wert.toByteArray() : QByteArray();
    // Bytes left over after the last whole record. A blob of two records plus 5 bytes gives 5, and
    // Vorbereiten then warns that saving will lose them.
    BlobRest = int(Blob.size() % TTitelPositionSatz::Groesse);
    Angehalten Ruhe(tblTiPos);
    for (const TTitelPositionSatz& R : TitelSaetzeLesen(Blob)) {
        tblTiPos.Append();
        Setzen(tblTiPos, "FunAest", R.FunAest);
        Setzen(tblTiPos, "Liste", R.Liste);
        Setzen(tblTiPos, "Nummer", R.Nummer);
        Setzen(tblTiPos, "Bezeichnung", R.Bezeichnung);
        Setzen(tblTiPos, "Preis", R.Preis);
        Setzen(tblTiPos, "Zeitwert", R.Zeitwert);
        Setzen(tblTiPos, "Menge", R.Menge);
        Setzen(tblTiPos, "Abteilung", R.Abteilung);
        Setzen(tblTiPos, "Techniker", R.Techniker);
        Setzen(tblTiPos, "Typ", R.Typ);
        Setzen(tblTiPos, "ErloesKonto", R.ErloesKonto);
        // The type in the stored record is not taken over; every loaded row gets 2, as do rows
        // entered from an article.
        Setzen(tblTiPos, "TechnikerTyp", 2);
        Setzen(tblTiPos, "AFNummer", R.AFNummer);
        DatumSetzen(tblTiPos, "AFRelease", R.AFRelease);
        Setzen(tblTiPos, "PANummer", R.PANummer);
        DatumSetzen(tblTiPos, "PARelease", R.PARelease);
        Setzen(tblTiPos, "Charge", R.Charge);
        Setzen(tblTiPos, "FixMenge", R.FixMenge);
        if (R.FixMenge)
            TitelFixMenge = true;
        tblTiPos.Post();
    }
    // Needed by TitelWechseln: if the user declined to save, the flag is still set from the
    // previous title and must not carry over to this one.
    Geaendert = false;
}

// Recomputes both sums over all rows and puts the cursor back, as it also runs from AfterPost and
// AfterDelete in the middle of the user's work. Amounts are rounded per row before adding, the
// same way GPreis is, so the total matches the amounts shown.
void TTitelPositionen::SummenAnzeigen()
{
    if (Laden || !tblTiPos.Active())
        return;
    PreisSumme = 0;
    ZeitSumme = 0;
    // With this option the optional rows become voucher lines with their own price, so counting
    // them in the title too would charge them twice.
    const bool Trennen = Parameter("TitelZusatzTrennen") != 0;
    {
        Angehalten Ruhe(tblTiPos);
        const TBookmark Stand = tblTiPos.GetBookmark();
        for (tblTiPos.First(); !tblTiPos.Eof(); tblTiPos.Next()) {
            if (Trennen && Int(tblTiPos, "FunAest") != 0)
                continue;
            const double Menge = Zahl(tblTiPos, "Menge");
            // The time value is added before the type check on purpose: Typ 3, Typ 5 and Typ 1 in
            // Abteilung 3 add their time but no price. A Typ 0 row with Menge 2 and Preis 12.50
            // adds 25.00 to the price sum.
            ZeitSumme += RoundMoney(Menge * Zahl(tblTiPos, "Zeitwert"));
            const int Typ = Int(tblTiPos, "Typ");
            if (Typ == 5 || Typ == 3 || (Typ == 1 && Int(tblTiPos, "Abteilung") == 3))
                continue;
            PreisSumme += RoundMoney(Menge * Zahl(tblTiPos, "Preis"));
        }
        if (tblTiPos.BookmarkValid(Stand))
            tblTiPos.GotoBookmark(Stand);
    }
    PreisSumme = RoundMoney(PreisSumme);
    ZeitSumme = RoundMoney(ZeitSumme);
    if (SummenGezeigt)
        SummenGezeigt();
}

// ---------------------------------------------------------------------------
// Entering a row

void TTitelPositionen::ZeileAusArtikel()
{
    TDataSet& R = tblTiPos;
    const TTable& A = tblArtikel;
    const int Kenner = Int(A, "Kenner");
    Setzen(R, "Liste", Int(A, "Liste"));
    Setzen(R, "Nummer", Text(A, "Nummer"));
    Setzen(R, "Bezeichnung", Text(A, "Bezeichnung"));
    Setzen(R, "Techniker", Text(A, "TechVorgabe"));
    Setzen(R, "Typ", Kenner);
    const int PrGruppe = Int(Zeilen(), "PrGruppe");
    // The line's PrGruppe selects one of the fields Preis0 to Preis9; a group outside that range
    // gives a price of 0.
    double Preis = PrGruppe >= 0 && PrGruppe <= 9
                       ? RoundMoney(A.FieldByName(S("Preis") + QString::number(PrGruppe)).AsFloat())
                       : 0.0;
    double Zuschlag = 0;
    // The surcharge applies to services (Kenner 0) only: a price of 80.00 with a Zuschlag of 10
    // becomes 88.00. The result is stored in the row, so a later change of the surcharge does not
    // alter it.
    if (Kenner == 0 && Aufschlag(Zuschlag))
        Preis = RoundMoney(Preis + Preis * Zuschlag / 100);
    Setzen(R, "Preis", Preis);
    Setzen(R, "Zeitwert", RoundMoney(Zahl(A, "Zeitwert")));
    Setzen(R, "Abteilung", AbteilungBegrenzt(Int(A, "Abteilung"), Kenner));
    Setzen(R, "ErloesKonto", Int(A, "Erloeskonto"));
    Setzen(R, "FunAest", 0);
    Setzen(R, "Menge", 0.0);
    Setzen(R, "TechnikerTyp", 2);
    if (ChargenVerwaltung) {
        Setzen(R, "Charge", QString());
        GemerkteCharge.clear();
        GemerkteMenge = 0;
    } else {
        Setzen(R, "Charge", Text(A, "ChargenNr"));
    }
}

// Belegt is set while the fields are filled, so that a change of Nummer made here does not start
// another search through NummerEingegeben.
void TTitelPositionen::ArtikelUebernehmen()
{
    Bearbeiten(tblTiPos);
    Gesetzt Fuellt(Belegt);
    ZeileAusArtikel();
}

// Looks up the typed number and fills the row from the article found. Only Kenner 0, 1 and 3 may
// stand in a title. With anything else the edit is cancelled: a new row disappears, an existing
// one gets its stored values back. The result separates an unknown number from a known article of
// the wrong kind.
TNummerErgebnis TTitelPositionen::NummerEingegeben()
{
    if (Belegt)
        return TNummerErgebnis::Uebernommen;
    const bool Gefunden = ArtikelFinden(Int(tblTiPos, "Liste"), Text(tblTiPos, "Nummer").toUpper(),
                                        [this](int L, const QString& N) { return tblArtikel.FindKey({L, N}); });
    const int Kenner = Gefunden ? Int(tblArtikel, "Kenner") : -1;
    if (Gefunden && (Kenner == 0 || Kenner == 1 || Kenner == 3)) {
        ArtikelUebernehmen();
        return TNummerErgebnis::Uebernommen;
    }
    MessageBeep(TBeepKind::Warning);
    if (Bearbeitet(tblTiPos)) {
        Setzen(tblTiPos, "Nummer", QString());
        tblTiPos.Cancel();
    }
    ShowMessage(Gefunden ? S("In einem Titel dürfen nur Leistungen, Material und Texte erfasst werden !")
                         : S("ungültige Artikel-Nummer !"));
    return Gefunden ? TNummerErgebnis::FalscheArt : TNummerErgebnis::Unbekannt;
}

// Counterpart of NummerEingegeben for an article picked in the search, which must have left
// tblArtikel on it; the same kinds are accepted.
bool TTitelPositionen::ArtikelGewaehlt()
{
    const int Kenner = Int(tblArtikel, "Kenner");
    if (Kenner == 0 || Kenner == 1 || Kenner == 3) {
        ArtikelUebernehmen();
        return true;
    }
    MessageBeep(TBeepKind::Warning);
    if (Bearbeitet(tblTiPos)) {
        Setzen(tblTiPos, "Nummer", QString());
        tblTiPos.Cancel();
    }
    ShowMessage(S("In einem Titel dürfen nur Leistungen, Material und Texte erfasst werden !"));
    return false;
}

void TTitelPositionen::TechnikerGewaehlt()
{
    Bearbeiten(tblTiPos);
    Setzen(tblTiPos, "Techniker", Text(H.tblAdressen, "Nummer"));
}

// Called after a field was edited; corrects or posts the row and returns where the grid should go
// next. Abteilung 7 on a material row becomes 2 with a message, and Links is set. A changed Menge
// posts the row and moves on 2 columns, or 3 for material when TechMatStatistik is 0, the case in
// which no technician is asked for material either.
TGridSchritt TTitelPositionen::FeldGeaendert(const QString& Feld)
{
    TGridSchritt Schritt;
    const int Typ = Int(tblTiPos, "Typ");
    if (Feld.compare(S("Abteilung"), Qt::CaseInsensitive) == 0 && Bearbeitet(tblTiPos)) {
        const int Abteilung = Int(tblTiPos, "Abteilung");
        int Neu = std::clamp(Abteilung < 0 ? 1 : Abteilung, 0, 9);
        const bool Material = MaterialArt(Typ) && Neu > 3;
        if (Material)
            Neu = 2;
        if (Neu != Abteilung)
            Setzen(tblTiPos, "Abteilung", Neu);
        if (Material) {
            MessageBeep(TBeepKind::Warning);
            ShowMessage(S("Die Abteilung für Material muß zwischen 0 und 3 liegen !"));
            Schritt.Links = true;
        }
    } else if (Feld.compare(S("Menge"), Qt::CaseInsensitive) == 0 && Bearbeitet(tblTiPos)) {
        tblTiPos.Post();
        Schritt.Vor = 2;
        if (MaterialArt(Typ) && Parameter("TechMatStatistik") == 0)
            Schritt.Vor = 3;
    }
    return Schritt;
}

// ---------------------------------------------------------------------------
// Optional lists

bool TTitelPositionen::Vorhanden(int FunAest, int Liste, const QString& Nummer)
{
    Angehalten Ruhe(tblTiPos);
    const TBookmark Stand = tblTiPos.GetBookmark();
    bool Gefunden = false;
    for (tblTiPos.First(); !tblTiPos.Eof() && !Gefunden; tblTiPos.Next())
        Gefunden = Int(tblTiPos, "FunAest") == FunAest && Int(tblTiPos, "Liste") == Liste &&
                   Text(tblTiPos, "Nummer") == Nummer;
    if (tblTiPos.BookmarkValid(Stand))
        tblTiPos.GotoBookmark(Stand);
    return Gefunden;
}

namespace {
const QString Doppelt = QString::fromUtf8("Diese Position ist bereits vorhanden !\rWirklich nochmals übernehmen?");
}

void TTitelPositionen::ListeDoppelklick(int i)
{
    TTable& L = Liste(i);
    if (L.IsEmpty()) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    if (Vorhanden(Int(L, "FunAest"), Int(L, "Liste"), Text(L, "Nummer"))) {
        MessageBeep(TBeepKind::Warning);
        if (MessageDlg(Doppelt, mtConfirmation, mbYes | mbNo) != mrYes)
            return;
    }
    SpeicherTiZeil(i);
}

// Takes over every row of the list, asking at each duplicate. "All" stops further questions. "No"
// ends the whole run, not just this row, and the rows taken before it remain.
void TTitelPositionen::ListeAlleUebernehmen(int i)
{
    TTable& L = Liste(i);
    if (L.IsEmpty()) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    bool Alle = false;
    for (L.First(); !L.Eof(); L.Next()) {
        if (!Alle && Vorhanden(Int(L, "FunAest"), Int(L, "Liste"), Text(L, "Nummer"))) {
            MessageBeep(TBeepKind::Warning);
            const int Antwort = MessageDlg(Doppelt, mtConfirmation, mbYes | mbNo | mbAll);
            if (Antwort == mrAll)
                Alle = true;
            else if (Antwort != mrYes)
                return;
        }
        SpeicherTiZeil(i);
    }
}

// Adds one list row as a sub-position and posts it. A list row whose article no longer exists is
// passed over without a message.
void TTitelPositionen::SpeicherTiZeil(int i)
{
    TTable& L = Liste(i);
    if (!tblArtikel.FindKey({Int(L, "Liste"), Text(L, "Nummer")}))
        return;
    // A row just being inserted is used for the new position; an edited one is posted first so
    // that its changes are kept.
    if (tblTiPos.State() != dsInsert) {
        if (tblTiPos.State() == dsEdit)
            tblTiPos.Post();
        tblTiPos.Append();
    }
    {
        Gesetzt Fuellt(Belegt);
        ZeileAusArtikel();
        Setzen(tblTiPos, "Techniker", Text(L, "Techniker"));
        Setzen(tblTiPos, "Abteilung", Int(tblArtikel, "Abteilung"));
        Setzen(tblTiPos, "FunAest", Int(L, "FunAest"));
        Setzen(tblTiPos, "Menge", Zahl(L, "Menge"));
        Setzen(tblTiPos, "FixMenge", L.FieldByName(S("FixMenge")).AsBoolean());
    }
    tblTiPos.Post();
}

// ---------------------------------------------------------------------------
// Completion, writing, saving

void TTitelPositionen::ZeileVervollstaendigen(double& Q, QString& T, bool& FuerAlle)
{
    if (!IsNonZeroAmount(Zahl(tblTiPos, "Menge"))) {
        MessageBeep(TBeepKind::Warning);
        Bearbeiten(tblTiPos);
        if (MengeFragen && MengeFragen(Prompt(tblTiPos), Q) == mrOk)
            Setzen(tblTiPos, "Menge", Q);
        tblTiPos.Post();
    }
    const int Typ = Int(tblTiPos, "Typ");
    const bool Fragen = Typ == 0 || (MaterialArt(Typ) && Parameter("TechMatStatistik") != 0);
    if (!Text(tblTiPos, "Techniker").isEmpty() || !Fragen)
        return;
    MessageBeep(TBeepKind::Warning);
    Bearbeiten(tblTiPos);
    if (FuerAlle) {
        Setzen(tblTiPos, "Techniker", T);
    } else {
        const int Antwort = TechnikerFragen ? TechnikerFragen(Prompt(tblTiPos), T) : mrCancel;
        if (Antwort == mrOk || Antwort == mrAll)
            Setzen(tblTiPos, "Techniker", T);
        if (Antwort == mrAll)
            FuerAlle = true;
    }
    Setzen(tblTiPos, "TechnikerTyp", 2);
    tblTiPos.Post();
}

void TTitelPositionen::PositionenVervollstaendigen()
{
    if (!tblTiPos.Active())
        return;
    Angehalten Ruhe(tblTiPos);
    double Q = 0;
    QString T;
    bool FuerAlle = false;
    for (tblTiPos.First(); !tblTiPos.Eof(); tblTiPos.Next()) {
        try {
            ZeileVervollstaendigen(Q, T, FuerAlle);
        } catch (const Exception& E) {
            // A row that cannot be posted is left as it was, not written
            // half-completed by the save; the others are still completed.
            if (Bearbeitet(tblTiPos))
                tblTiPos.Cancel();
            ShowMessage(E.Message());
        }
    }
    tblTiPos.First();
}

// The optional sub-positions leave the title and become voucher lines of
// their own directly after the title line. The line table keeps its rows in
// the order they were written, so the lines behind the title line are
// written again behind the new ones.
void TTitelPositionen::Abspalten()
{
    TDataSet& Z = Zeilen();
    const int Sonder = Int(Z, "Sonder");
    const int PrGruppe = Int(Z, "PrGruppe");
    using TWerte = std::vector<std::pair<QString, QVariant>>;
    std::vector<TWerte> Neu;
    std::vector<TBookmark> Weg;
    for (tblTiPos.First(); !tblTiPos.Eof(); tblTiPos.Next()) {
        if (Int(tblTiPos, "FunAest") <= 0)
            continue;
        // Collected as plain values first, because the line table is rearranged before the
        // sub-positions are deleted. Manuell is set, while Sonder and PrGruppe come from the title
        // line.
        TWerte W = {{S("Liste"), Int(tblTiPos, "Liste")},
                    {S("LNummer"), Text(tblTiPos, "Nummer")},
                    {S("Menge"), Zahl(tblTiPos, "Menge")},
                    {S("Bezeichnung"), Text(tblTiPos, "Bezeichnung")},
                    {S("Tech"), Text(tblTiPos, "Techniker")},
                    {S("Abteilung"), Int(tblTiPos, "Abteilung")},
                    {S("Zeitwert"), Zahl(tblTiPos, "Zeitwert")},
                    {S("Preis"), Zahl(tblTiPos, "Preis")},
                    {S("ErloesKonto"), Int(tblTiPos, "ErloesKonto")},
                    {S("Typ"), Int(tblTiPos, "Typ")},
                    {S("Manuell"), true},
                    {S("Sonder"), Sonder},
                    {S("PrGruppe"), PrGruppe}};
        if (tblArtikel.FindKey({Int(tblTiPos, "Liste"), Text(tblTiPos, "Nummer")}))
            W.push_back({S("Zusatz"), tblArtikel.FieldByName(S("Zusatz")).Value()});
        Neu.push_back(std::move(W));
        Weg.push_back(tblTiPos.GetBookmark());
    }
    if (Neu.empty())
        return;

    if (Bearbeitet(Z))
        Z.Post();
    const TBookmark Titel = Z.GetBookmark();
    std::vector<TWerte> Dahinter;
    std::vector<TBookmark> Verschoben;
    // Copies the lines behind the title before any is deleted. With title T followed by A and B,
    // and optional rows X and Y, the table ends up as T, X, Y, A, B.
    for (Z.Next(); !Z.Eof(); Z.Next()) {
        if (Z.CompareBookmarks(Z.GetBookmark(), Titel) == 0)
            break;
        TWerte W;
        for (int i = 0; i < Z.FieldCount(); ++i) {
            const TField& F = Z.Fields(i);
            // Only stored fields are copied; calculated ones cannot be written and are worked out
            // again.
            if (F.FieldKind() == fkData)
                W.push_back({F.FieldName(), F.Value()});
        }
        Dahinter.push_back(std::move(W));
        Verschoben.push_back(Z.GetBookmark());
    }
    for (const TBookmark& B : Verschoben) {
        Z.GotoBookmark(B);
        Z.Delete();
    }
    auto Anhaengen = [&Z](const TWerte& W) {
        Z.Append();
        for (const auto& [Feld, Wert] : W)
            Z.FieldByName(Feld).SetValue(Wert);
        Z.Post();
    };
    for (const TWerte& W : Neu)
        Anhaengen(W);
    for (const TWerte& W : Dahinter)
        Anhaengen(W);
    // The title line itself was never deleted, so its bookmark still holds. BlobSchreiben writes
    // to the current line and needs the cursor back here.
    Z.GotoBookmark(Titel);

    // Deleted only now that the new lines are posted. What remains is the obligatory part, which
    // is all that BlobSchreiben then stores in the title.
    for (const TBookmark& B : Weg) {
        tblTiPos.GotoBookmark(B);
        tblTiPos.Delete();
    }
}

// Packs all rows of tblTiPos into the blob of the current voucher line and posts that line. On the
// way it sets TitelFixMenge if any row has a fixed quantity; the caller has to reset the flag
// beforehand.
void TTitelPositionen::BlobSchreiben()
{
    TDataSet& Z = Zeilen();
    std::vector<TTitelPositionSatz> Saetze;
    tblTiPos.Refresh();
    for (tblTiPos.First(); !tblTiPos.Eof(); tblTiPos.Next()) {
        TTitelPositionSatz R;
        R.FunAest = Int(tblTiPos, "FunAest");
        R.Liste = Int(tblTiPos, "Liste");
        R.Nummer = Text(tblTiPos, "Nummer");
        R.Bezeichnung = Text(tblTiPos, "Bezeichnung");
        R.Preis = Zahl(tblTiPos, "Preis");
        R.Zeitwert = Zahl(tblTiPos, "Zeitwert");
        R.Menge = Zahl(tblTiPos, "Menge");
        R.Abteilung = Int(tblTiPos, "Abteilung");
        R.Techniker = Text(tblTiPos, "Techniker");
        R.PreisGezaehlt = false;
        R.Typ = Int(tblTiPos, "Typ");
        R.ErloesKonto = Int(tblTiPos, "ErloesKonto");
        R.TechnikerTyp = Int(tblTiPos, "TechnikerTyp");
        R.AFNummer = Text(tblTiPos, "AFNummer");
        R.AFRelease = Datum(tblTiPos, "AFRelease");
        R.PANummer = Text(tblTiPos, "PANummer");
        R.PARelease = Datum(tblTiPos, "PARelease");
        R.Charge = Text(tblTiPos, "Charge");
        R.FixMenge = tblTiPos.FieldByName(S("FixMenge")).AsBoolean();
        if (R.FixMenge)
            TitelFixMenge = true;
        Saetze.push_back(R);
    }
    Bearbeiten(Z);
    Z.FieldByName(S("Titel")).SetValue(SaetzeSchreiben(Saetze));
    Z.Post();
}

// Splitting has to come before the blob: otherwise the optional rows would be stored in the title
// as well as in lines of their own. Geaendert is cleared last, since the deletes in Abspalten set
// it again through AfterDelete.
void TTitelPositionen::PositionenSchreiben()
{
    if (!tblTiPos.Active())
        return;
    TitelFixMenge = false;
    Angehalten Ruhe(tblTiPos);
    {
        Angehalten Zeilenruhe(Zeilen());
        if (!tblTiPos.IsEmpty() && Parameter("TitelZusatzTrennen") > 0)
            Abspalten();
        // With every sub-position deleted the line stores none, as its price
        // of 0 says; the old ones must not come back with the next opening.
        BlobSchreiben();
    }
    Geaendert = false;
}

// Puts price and time value on the title line and leaves it in edit mode; Speichern posts it. Run
// it after SummenAnzeigen and PositionenSchreiben, which supply the sums and TitelFixMenge. With a
// fixed quantity in the title and a Menge other than zero, the host works out both values instead.
void TTitelPositionen::ZeilePreisSetzen()
{
    TDataSet& Z = Zeilen();
    Bearbeiten(Z);
    if (TitelFixMenge && IsNonZeroAmount(Zahl(Z, "Menge"))) {
        const double Preis = H.TitleLinePrice(true);
        const double Zeit = H.TitleLinePrice(false);
        // Edit mode is requested again so that the writes do not depend on the state in which the
        // host's calls leave the line.
        Bearbeiten(Z);
        Setzen(Z, "Preis", Preis);
        Setzen(Z, "Zeitwert", Zeit);
    } else {
        Setzen(Z, "Preis", PreisSumme);
        Setzen(Z, "Zeitwert", ZeitSumme);
    }
}

// Stores the title as it stands, then asks for missing quantities and technicians and stores it
// again, because the answers change sums and rows. Rows split off by the first pass are no longer
// in the table and are not asked about. In TechnikerModus the questions and the second pass are
// left out.
void TTitelPositionen::Speichern()
{
    auto Schreiben = [this] {
        if (tblTiPos.State() == dsEdit || tblTiPos.State() == dsInsert)
            tblTiPos.Post();
        SummenAnzeigen();
        PositionenSchreiben();
        ZeilePreisSetzen();
    };
    Schreiben();
    if (!TechnikerModus) {
        PositionenVervollstaendigen();
        Schreiben();
    }
    if (Bearbeitet(Zeilen()))
        Zeilen().Post();
}

// Answers mrOk after saving, mrCancel when nothing changed or the changes are given up, and mrNone
// when the user wants to stay. On "No" only the row being typed is cancelled; posted rows need no
// undoing, as they exist only in the work table until Speichern.
int TTitelPositionen::VerlassenAbfragen()
{
    const bool Getippt = Bearbeitet(tblTiPos) && tblTiPos.Modified();
    if (!Geaendert && !Getippt)
        return mrCancel;
    MessageBeep(TBeepKind::Warning);
    switch (MessageDlg(S("Sollen die Änderungen noch gespeichert werden ?"), mtConfirmation, mbYes | mbNo | mbAbort)) {
    case mrYes:
        Speichern();
        return mrOk;
    case mrNo:
        if (Bearbeitet(tblTiPos))
            tblTiPos.Cancel();
        return mrCancel;
    default:
        return mrNone;
    }
}

// Moves to the next or previous title line and loads its sub-positions. Saving is settled before
// the search, so it has taken place even if no further title is found; in that case the cursor
// returns to the old line and the result is false.
bool TTitelPositionen::TitelWechseln(bool Vorwaerts)
{
    // A sub-position being typed is a change of this title as much as a
    // posted one: the switch closes its table and would drop it unasked.
    if (Bearbeitet(tblTiPos))
        tblTiPos.UpdateRecord();
    const bool Getippt = Bearbeitet(tblTiPos) && tblTiPos.Modified();
    if (Geaendert || Getippt) {
        MessageBeep(TBeepKind::Warning);
        if (MessageDlg(S("Sollen die Änderungen des vorherigen Titels gespeichert werden ?"), mtConfirmation,
                       mbYes | mbNo) == mrYes) {
            // Stored as "Speichern" stores it: the line's price and time
            // value follow the sub-positions stored with it.
            Speichern();
        } else if (Bearbeitet(tblTiPos)) {
            tblTiPos.Cancel();
        }
    }
    TDataSet& Z = Zeilen();
    if (Bearbeitet(Z))
        Z.Post();
    // Taken only after saving, because Abspalten may have deleted and rewritten the lines behind
    // the title.
    const TBookmark Stand = Z.GetBookmark();
    bool Gefunden = false;
    {
        Angehalten Ruhe(Z);
        while (!Gefunden) {
            const TBookmark Vorher = Z.GetBookmark();
            if (Vorwaerts)
                Z.Next();
            else
                Z.Prior();
            // At either end the cursor stays where it was.
            if ((Vorwaerts ? Z.Eof() : Z.Bof()) && Z.CompareBookmarks(Vorher, Z.GetBookmark()) == 0)
                break;
            if (Vorwaerts && Z.Eof())
                break;
            Gefunden = Text(Z, "Tech") == S("TITEL");
        }
        if (!Gefunden)
            Z.GotoBookmark(Stand);
    }
    if (!Gefunden) {
        MessageBeep(TBeepKind::Warning);
        return false;
    }
    // Closing and reopening empties the work table; without it the new title's rows would be
    // appended to those of the old one.
    tblTiPos.Close();
    tblTiPos.Open();
    PositionenLaden();
    SummenAnzeigen();
    tblTiPos.First();
    return true;
}
