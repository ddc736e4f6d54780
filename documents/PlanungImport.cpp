/*
 * Reads a practice system's INI-style hand-over file into the booking, voucher, addresses, patient
 * and plan tables. PlanungImportieren checks the file and works on a temporary copy; Einlesen then
 * fills the header data before findings go to level 0, standard care to level 1 and the therapy
 * plan to level 2. Each tooth code runs through KuerzelUebersetzen, which looks up translation
 * row, symbol and jumbo and appends a plan record. The steps share the booking's current level, so
 * EbeneSetzen has to come before the codes of a level. Base codes are written into the copy before
 * the plans are read from it.
 */
#include "documents/PlanungImport.h"

#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "documents/KuerzelSchreibweise.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "plan/TdlgImportWahl.h"
#include "plan/TdlgRVJumboAuswahl.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/FileWrite.h"
#include "platform/os/Format.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QWidget>

#include <optional>

namespace {

// Literals are decoded as UTF-8, which the umlauts in the messages need.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Section names of the hand-over file. DateiOeffnen accepts a file as soon as one of them exists.
const QString KOTR = S("KOTR");
const QString PATIENT = S("PATIENT");
const QString BUCHUNG = S("BUCHUNG");
const QString HKP = S("HKP");
const QString KARTE = S("KARTE");
const QString HKPBEFUND = S("HKPBEFUND");
const QString KASSENPLANUNG = S("KASSENPLANUNG");
const QString PLANUNG = S("PLANUNG");

// Runs one item of the reading steps; its failure costs only that item.
template <class F>
void Still(F&& Schritt)
{
    // Only std::exception is swallowed; anything else still ends the import. Values an item set
    // before it raised stay set.
    try {
        Schritt();
    } catch (const std::exception&) {
    }
}

bool Zahl(const QString& Text, double& Ergebnis)
{
    return TryParseExchangeFloat(Text, Ergebnis);
}

// The voucher's edit state for one step: posted at the end, cancelled when
// the step raised.
class TBelegBearbeiten {
public:
    // A voucher already in edit state is joined, not restarted, so Post or Cancel also decides
    // over changes made before this object existed.
    explicit TBelegBearbeiten(TDataSet& B) : Beleg(B)
    {
        if (!InBearbeitung(Beleg))
            Beleg.Edit();
    }
    ~TBelegBearbeiten()
    {
        if (!Fertig) {
            // The destructor may run while an exception unwinds the stack; a second one leaving it
            // would end the program.
            try {
                Beleg.Cancel();
            } catch (...) {
            }
        }
    }
    void Post()
    {
        Beleg.Post();
        // Set only after Post returned, so a Post that raises still leads to Cancel in the
        // destructor.
        Fertig = true;
    }

private:
    TDataSet& Beleg;
    bool Fertig = false;
};

// A field filled from a text only when the text is no number ends empty.
void FeldAusText(TField& Feld, const QString& Text)
{
    double W = 0;
    if (Zahl(Text, W))
        Feld.SetAsFloat(W);
    else
        Feld.Clear();
}

// The catalogue's symbol table and the findings view as the import found
// them: the translation reads symbols by code without a master link, and
// findings codes without the view's filter. Put back in every case.
class TKatalogZustand {
public:
    // Only records the state. The changes are made in Vorbereiten, and the destructor restores
    // whether or not that was called.
    TKatalogZustand(TPlanSitzung& Z) : Befunde(Z.tblBefundZK), BefundeGefiltert(Z.tblBefundZK.Filtered())
    {
        if (GzsDB) {
            TTable& Sym = GzsDB->tblJumSymb;
            Index = Sym.IndexFieldNames();
            Master = Sym.MasterSource();
            Felder = Sym.MasterFields();
        }
    }
    void Vorbereiten()
    {
        Befunde.SetFiltered(false);
        if (GzsDB) {
            TTable& Sym = GzsDB->tblJumSymb;
            // The master link goes first, then the index changes; afterwards FindKey on this table
            // takes a planning code as its key.
            Sym.SetMasterSource(nullptr);
            Sym.SetIndexFieldNames(S("Planung"));
        }
    }
    ~TKatalogZustand()
    {
        try {
            // The filter comes back on when it was on before, and also when the view merely
            // carries a filter text.
            Befunde.SetFiltered(BefundeGefiltert || !Befunde.Filter().isEmpty());
        } catch (...) {
        }
        if (!GzsDB)
            return;
        try {
            TTable& Sym = GzsDB->tblJumSymb;
            // Index and link fields are set before the source, so the link does not become active
            // over the code index. Where nothing was recorded, the order Gruppe;Position linked by
            // Counter to dsGruppe is used.
            Sym.SetIndexFieldNames(Index.isEmpty() ? S("Gruppe;Position") : Index);
            Sym.SetMasterFields(Felder.isEmpty() ? S("Counter") : Felder);
            Sym.SetMasterSource(Master ? Master : &GzsDB->dsGruppe);
        } catch (...) {
        }
    }

private:
    TTable& Befunde;
    bool BefundeGefiltert;
    QString Index, Felder;
    TDataSource* Master = nullptr;
};

// The session's symbol cursor by code without filter or range while the
// import runs.
class TSymbolSicht {
public:
    explicit TSymbolSicht(TTable& T) : Tabelle(T), Gefiltert(T.Filtered())
    {
        // A range can only be dropped on an open table. It is not set again at the end; the
        // destructor restores the filter alone.
        if (Tabelle.Active())
            Tabelle.CancelRange();
        Tabelle.SetFiltered(false);
    }
    ~TSymbolSicht()
    {
        try {
            Tabelle.SetFiltered(Gefiltert);
        } catch (...) {
        }
    }

private:
    TTable& Tabelle;
    bool Gefiltert;
};

// Builds the key of a tooth in the file: (3, 6) gives "36" for findings, (3, 6, 2) gives "362" for
// row 2 of a plan. Row 0 stands for no row digit.
QString Schluessel(int Quadrant, int Zahn, int Reihe = 0)
{
    return Reihe > 0 ? QStringLiteral("%1%2%3").arg(Quadrant).arg(Zahn).arg(Reihe)
                     : QStringLiteral("%1%2").arg(Quadrant).arg(Zahn);
}

// Takes J or N in either case. Other text, including empty text, returns false and leaves Wert as
// it was, so callers keep the field's old content.
bool JaNein(const QString& Text, int& Wert)
{
    const QString G = Text.toUpper();
    if (G == S("J"))
        Wert = 1;
    else if (G == S("N"))
        Wert = 0;
    else
        return false;
    return true;
}

}  // namespace

TPlanungImport::TPlanungImport(TPlanSitzung& S) : KopieSchreiben(WriteFileAtomically), Z(S) {}

TPlanungImport::~TPlanungImport() = default;

// Reads from the temporary copy. While no file is open the default is returned.
QString TPlanungImport::Wert(const QString& Abschnitt, const QString& Schluessel_, const QString& Vorgabe) const
{
    return Datei ? Datei->ReadString(Abschnitt, Schluessel_, Vorgabe) : Vorgabe;
}

// Changes go to the temporary copy, never to the hand-over file, and later calls of Wert see them.
// The base codes reach the plan reading this way.
void TPlanungImport::Schreiben(const QString& Abschnitt, const QString& Schluessel_, const QString& Text)
{
    if (Datei)
        Datei->WriteString(Abschnitt, Schluessel_, Text);
}

// ---------------------------------------------------------------------------
// The file

bool TPlanungImport::DateiOeffnen(const QString& Pfad)
{
    QFile Quelle(Pfad);
    if (!Quelle.open(QIODevice::ReadOnly))
        throw EFOpenError(S("Die Datenimport-Datei :\r") + Pfad + S("\rkann nicht gelesen werden !"));
    const QByteArray Inhalt = Quelle.readAll();
    Quelle.close();
    Kopie = std::make_unique<QTemporaryFile>(QDir(GetTempDirectory()).filePath(S("Planung_XXXXXX.imp")));
    // A short write or a failed flush counts as failure too, since a truncated copy would read
    // like a plan with fewer teeth.
    if (!Kopie->open() || Kopie->write(Inhalt) != Inhalt.size() || !Kopie->flush())
        throw EFCreateError(S("Die Datenimport-Datei kann nicht zwischengespeichert werden !"));
    // Closing keeps the file on disk; QTemporaryFile deletes it when the object is destroyed.
    // Kopie therefore has to live as long as Datei reads from its path.
    Kopie->close();
    Datei = std::make_unique<TIniFile>(Kopie->fileName());
    for (const QString& Abschnitt : {KOTR, PATIENT, BUCHUNG, HKP, KARTE, HKPBEFUND, KASSENPLANUNG, PLANUNG})
        if (Datei->SectionExists(Abschnitt))
            return true;
    return false;
}

// Returns DateiFehlt or KeineUebergabeDatei after a warning, Importiert after a full run. An
// exception from Einlesen passes through once flag and copy are cleaned up; the steps after the
// reading are then skipped and the hand-over file stays.
TImportErgebnis TPlanungImport::PlanungImportieren()
{
    // Refusals first: nothing of the booking, voucher or plan changes.
    QString Pfad;
    // The name is matched without regard to case and Pfad receives the file found. The isFile test
    // turns away a directory of that name.
    if (Z.UebergabeImportDatei.isEmpty() || !FindFileNoCase(Z.UebergabeImportDatei, Pfad) ||
        !QFileInfo(Pfad).isFile()) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(S("Die Datenimport-Datei :\r") + Z.UebergabeImportDatei + S("\rist nicht vorhanden !"), mtWarning,
                   mbOK);
        return TImportErgebnis::DateiFehlt;
    }
    if (!DateiOeffnen(Pfad)) {
        // The reader goes before the temporary file it reads, here and at the other exits.
        Datei.reset();
        Kopie.reset();
        MessageBeep(TBeepKind::Warning);
        MessageDlg(S("Die Datei\r") + Pfad + S("\rist keine Planungs-Übergabedatei !"), mtWarning, mbOK);
        return TImportErgebnis::KeineUebergabeDatei;
    }

    // The former value is kept instead of assuming false, so a nested call does not clear the flag
    // of the outer one.
    const bool ImportLief = Z.PlanungImportLaeuft;
    Z.PlanungImportLaeuft = true;
    try {
        Einlesen();
    } catch (...) {
        Z.PlanungImportLaeuft = ImportLief;
        Datei.reset();
        Kopie.reset();
        throw;
    }
    Z.PlanungImportLaeuft = ImportLief;

    Z.cbPlanungNrCloseUp();
    Z.RegelversorgungUebernehmen();
    Z.ZahnschemaNeuZeichnen();
    // Has to run before Kopie is released, because the .TXT file is filled from the temporary
    // copy. In client mode the hand-over file stays where it is.
    if (!Z.KlientModus)
        KopieAblegen(Pfad);
    Datei.reset();
    Kopie.reset();
    if (Z.ModusDsWin) {
        if (Z.Anzeige.AktiveSeite == TPlanSeite::tshZahnkreuz)
            Z.tshZahnkreuzEnter();
        Z.SummenBerechnen();
        // Cleared last, after the sums, so changes made by the import itself do not count as edits
        // to the plan.
        Z.UebergabePlanGeaendert = false;
    }
    const int Buchung = Z.GezeigteBuchung(), Ebene = Z.AktuelleEbene();
    if (Z.tblPlanungOK.Active() && Z.tblPlanungUK.Active()) {
        // The ranges cover booking, level and tooth: 11 to 28 are the upper jaw, 31 to 48 the
        // lower. For booking 5 on level 1 the upper view runs from (5, 1, 11) to (5, 1, 28).
        Z.tblPlanungOK.SetRange({Buchung, Ebene, 11}, {Buchung, Ebene, 28});
        Z.tblPlanungUK.SetRange({Buchung, Ebene, 31}, {Buchung, Ebene, 48});
    }
    return TImportErgebnis::Importiert;
}

// The reading and placing steps; the catalogue cursors come back as they
// were however they end.
void TPlanungImport::Einlesen()
{
    // The flags start afresh for each run. A KasseEbene1Importiert left over from an earlier
    // import would keep private rows from switching the booking's cost bearers.
    Z.StandardCareImported = false;
    Z.TherapyPlanImported = false;
    KasseEbene1Importiert = false;
    TabelleOeffnen(Z.tblTranslate);
    TSymbolSicht SymbolSicht(Z.tblJumSymZK);
    TTable& B = Z.tblBuchung;
    // Edits already pending are posted, so they are stored before the import opens its own edit.
    if (InBearbeitung(B))
        B.Post();
    B.Edit();

    // The order matters: KopfLesen fills the cost bearers that KostentraegerUebernehmen reads back
    // from the booking, and HkpLesen sets Interims, which decides about bases and about the code
    // "E" further on.
    Still([&] { KopfLesen(); });
    Still([&] { HkpLesen(); });
    Still([&] { BehandlerLesen(); });
    Still([&] { KasseLesen(); });
    Still([&] { PatientLesen(); });
    Still([&] { KostentraegerUebernehmen(); });

    // Lives until the end of this method, so the catalogue is restored on a raise as well. It is
    // declared after the header steps, which do not need the changed views.
    TKatalogZustand Katalog(Z);
    Katalog.Vorbereiten();
    EbeneSetzen(0);
    Z.PlanungLeeren(false);
    const bool BefundGelesen = BefundeLesen();
    if (Z.KlientModus)
        KlientZahnkreuz();
    EbeneSetzen(1);
    Z.PlanungLeeren(false);
    // Runs before the plans are read because Basen writes its codes into the copy, where
    // PlanungenLesen picks them up. If the file already names a base, no question is asked.
    if (!MetallbasisVorhanden())
        Basen();
    // PlanungenLesen does not set level 1 itself and relies on it being current here.
    EbeneSetzen(1);
    const bool KasseGelesen = PlanungenLesen(KASSENPLANUNG, 1);
    // Both sections are read into their own variables first; joined in one || expression, standard
    // care found would skip the therapy plan.
    const bool PlanGelesen = PlanungenLesen(PLANUNG, 2);
    const bool Gelesen = KasseGelesen || PlanGelesen;
    // Decides which level is shown at the end. With therapy codes it stays 2, with standard care
    // or findings alone it is 1, and with nothing read it goes back to 0.
    if (Z.ModusDsWin) {
        const int Ebene = Z.AktuelleEbene();
        if (BefundGelesen || Gelesen) {
            if (Ebene != 1 && Ebene != 2)
                EbeneSetzen(1);
        } else {
            EbeneSetzen(0);
        }
    }
    // Client mode has the last word on the level: 1 if any planning was read, otherwise 0, even if
    // PlanungenLesen had moved on to 2.
    if (Z.KlientModus) {
        EbeneSetzen(Gelesen ? 1 : 0);
        Z.tblBefundZK.SetFiltered(true);
        Z.ZahnschemaNeuZeichnen();
        Z.tshZahnkreuzEnter();
        Z.ImgZSClick();
    }
}

// Opens the edit again when needed, because steps in between may have posted the booking.
void TPlanungImport::BuchungsfeldSetzen(const QString& Feld, const QVariant& Wert_)
{
    TTable& B = Z.tblBuchung;
    if (!InBearbeitung(B))
        B.Edit();
    B.FieldByName(Feld).SetValue(Wert_);
}

// The level is a field of the booking. It is written only on a real change, so calling this for
// each code costs nothing.
void TPlanungImport::EbeneSetzen(int Ebene)
{
    if (Z.AktuelleEbene() != Ebene)
        BuchungsfeldSetzen(S("PlanungNr"), Ebene);
}

// Cost bearers, patient number and level of the booking.
void TPlanungImport::KopfLesen()
{
    // Each pair is the key in the file and the booking field it fills. An absent key writes 0 and
    // does not keep the old cost bearer.
    for (const auto& Paar : {std::pair{"KotrLabKasse", "KoTr"}, std::pair{"KotrZAKasse", "KoTrPraxis"},
                             std::pair{"KotrLabPrivat", "KoTrPrivat"}, std::pair{"KotrZAPrivat", "KoTrPraxisPrivat"}})
        Still([&] { BuchungsfeldSetzen(S(Paar.second), Datei->ReadInteger(KOTR, S(Paar.first), 0)); });
    // The number goes into both fields. PatientLesen may later replace "Patienten-Nr" with the
    // card's number, while "FremdNr" keeps this one.
    Still([&] {
        const QString Nummer = Wert(PATIENT, S("Nummer"));
        BuchungsfeldSetzen(S("Patienten-Nr"), Nummer);
        BuchungsfeldSetzen(S("FremdNr"), Nummer);
    });
    Still([&] {
        // Zero or an absent key leaves the booking's level alone.
        if (Datei->ReadInteger(BUCHUNG, S("PlanungNr"), 0) > 0)
            BuchungsfeldSetzen(S("PlanungNr"), Datei->ReadInteger(BUCHUNG, S("PlanungNr"), 2));
    });
}

void TPlanungImport::HkpLesen()
{
    // Each pair is file key and booking field. "J" under INTV sets Interims to 1; anything but J
    // or N leaves the field as it is.
    for (const auto& Paar :
         {std::pair{"INTV", "Interims"}, std::pair{"IMMV", "Intermediat"}, std::pair{"UNFALL", "Unfall"},
          std::pair{"UNBRAUCHBAR", "Unbrauchbar"}, std::pair{"VERSORGUNGSLEIDEN", "Versorgungsleiden"},
          std::pair{"NEM", "NEM"}}) {
        Still([&] {
            int W = 0;
            if (JaNein(Wert(HKP, S(Paar.first)), W))
                BuchungsfeldSetzen(S(Paar.second), W);
        });
    }
    Still([&] {
        double Alter = 0;
        const QString Text = Wert(HKP, S("ALTER"));
        // The fraction is cut off, not rounded: 45.9 becomes 45.
        if (!Text.isEmpty() && Zahl(Text, Alter))
            BuchungsfeldSetzen(S("Alter"), static_cast<int>(Alter));
    });
}

// The treating dentist becomes the voucher's customer.
void TPlanungImport::BehandlerLesen()
{
    const QString Nummer = Wert(PATIENT, S("BehandlerNr"));
    // Without a number or a main window the voucher is not even put into edit.
    if (Nummer.isEmpty() || !frmMain)
        return;
    TBelegTable& Beleg = frmMain->tblBelege;
    TBelegBearbeiten Bearbeiten(Beleg);
    auto Setze = [&Beleg](const char* Feld, const QVariant& W) { Beleg.FieldByName(S(Feld)).SetValue(W); };
    Setze("Kunde", Nummer);
    TTable& A = Z.tblAdressen;
    TOffen Offen(A);
    TOrdnung Ordnung(A, S("Typ;Nummer"));
    // The key follows the order Typ;Nummer; customers are the addresses of type 1.
    if (A.FindKey({1, Nummer})) {
        auto Feld = [&A](const char* Name) { return A.FieldByName(S(Name)).AsString(); };
        Setze("Anrede_1", Feld("Anrede_1"));
        Setze("Anrede_2", Feld("Anrede_2"));
        // First name, blank, last name; without a first name the blank is left out as well.
        Setze("Name", Feld("Vorname").isEmpty() ? Feld("Name") : Feld("Vorname") + S(" ") + Feld("Name"));
        Setze("Strasse", Feld("Strasse"));
        Setze("Ansprechpartner", Feld("Ansprechpartner"));
        Setze("Ort", Feld("PLZ") + S(" ") + Feld("Ort"));
    } else {
        // An unknown number empties only the customer field again. The address lines already on
        // the voucher stay, and the voucher is still posted.
        Beleg.FieldByName(S("Kunde")).Clear();
    }
    Bearbeiten.Post();
}

// Zero when the parameter table is closed or empty. KasseLesen and PatientLesen do nothing for
// values up to 0, so this setting switches the card import.
int TPlanungImport::PatEinlesen() const
{
    if (!frmMain || !frmMain->tblParam2.Active() || frmMain->tblParam2.IsEmpty())
        return 0;
    return frmMain->tblParam2.FieldByName(S("PatEinlesen")).AsInteger();
}

// The insurer of the card: appended to the addresses when new.
void TPlanungImport::KasseLesen()
{
    const QString KKNR = Wert(KARTE, S("KKNR"));
    if (PatEinlesen() <= 0 || KKNR.isEmpty() || !frmMain)
        return;
    TTable& A = Z.tblAdressen;
    TOffen Offen(A);
    TOrdnung Ordnung(A, S("Typ;Nummer"));
    // Insurers are the addresses of type 6. One that is already there is not updated from the
    // card.
    if (!A.FindKey({6, KKNR})) {
        A.Append();
        try {
            A.FieldByName(S("Typ")).SetAsInteger(6);
            A.FieldByName(S("Nummer")).SetAsString(KKNR);
            A.FieldByName(S("Matchcode")).SetAsString(KKNR);
            A.FieldByName(S("Name")).SetAsString(Wert(KARTE, S("KASSE")));
            // Without PW the point value is 1; a PW that is no number leaves the field empty.
            FeldAusText(A.FieldByName(S("PunktwertPraxis")), Wert(KOTR, S("PW"), S("1")));
            A.Post();
        } catch (...) {
            // Takes the address table out of its insert state before the failure moves on, so no
            // half-filled record is left pending.
            A.Cancel();
            throw;
        }
    }
    // Reached for a known insurer as well as a new one; both are linked to the voucher.
    TBelegBearbeiten Bearbeiten(frmMain->tblBelege);
    frmMain->tblBelege.FieldByName(S("Kasse")).SetAsString(KKNR);
    Bearbeiten.Post();
}

// The card's patient: appended when new, then linked to the booking.
void TPlanungImport::PatientLesen()
{
    // The insurance number serves as patient number and is the key that decides whether the
    // patient is new.
    const QString Nummer = Wert(KARTE, S("VERSNUM"));
    if (PatEinlesen() <= 0 || Nummer.isEmpty())
        return;
    TTable& P = Z.tblPatient;
    TOffen Offen(P);
    TOrdnung Ordnung(P, S("PatNummer"));
    // A known patient keeps the stored data; the card's fields are used for a new record only.
    if (!P.FindKey({Nummer})) {
        auto K = [this](const char* Schluessel_, const char* Vorgabe = "") {
            return Wert(KARTE, S(Schluessel_), S(Vorgabe));
        };
        // Puts a blank between the parts only if both are there, so a missing title leaves no
        // leading blank.
        auto Verbinden = [](const QString& A, const QString& B) {
            return A.isEmpty() || B.isEmpty() ? A + B : A + S(" ") + B;
        };
        P.Append();
        try {
            auto Setze = [&P](const char* Feld, const QVariant& W) { P.FieldByName(S(Feld)).SetValue(W); };
            Setze("PatNummer", Nummer);
            Setze("VersNummer", Nummer);
            Setze("Name", K("NAMENSZU").isEmpty() ? K("NAME") : K("NAME") + S(" ") + K("NAMENSZU"));
            Setze("Vorname", Verbinden(K("TITEL"), K("VORNAME")));
            Setze("PLZ", K("PLZ"));
            Setze("Ort", K("ORT"));
            Setze("Strasse", K("STRASSE"));
            Setze("ChipID", K("VKNR"));
            Setze("Kasse", K("KKNR"));
            Setze("VersTyp", 0);
            double W = 0;
            // Whole-number division keeps the thousands: "3000" gives 3, "5123" gives 5, and
            // without STATUS the default 1000 gives 1.
            if (Zahl(K("STATUS", "1000"), W))
                Setze("VersStatus", static_cast<int>(W) / 1000);
            if (Zahl(K("STERG", "1"), W))
                Setze("VersStatus1", static_cast<int>(W));
            // The dates are built from their digits, never through a locale's date text.
            TDateTime Datum = 0;
            const QString Geburt = K("GEBURTSDATUM");
            // Eight digits as year, month, day: "19650417" is 17 April 1965. Other lengths and
            // impossible dates leave the field unset, and the patient is appended all the same.
            if (Geburt.size() == 8 &&
                TryEncodeDate(Geburt.left(4).toInt(), Geburt.mid(4, 2).toInt(), Geburt.mid(6, 2).toInt(), Datum))
                P.FieldByName(S("DatumZeit")).SetAsDateTime(Datum);
            const QString Gueltig = K("GUELTIG");
            // Four digits as year and month, counted from 2000 and set to the first of the month:
            // "2709" becomes 1 September 2027.
            if (Gueltig.size() == 4 && TryEncodeDate(2000 + Gueltig.left(2).toInt(), Gueltig.mid(2, 2).toInt(), 1, Datum))
                P.FieldByName(S("VKDatum")).SetAsDateTime(Datum);
            P.Post();
        } catch (...) {
            P.Cancel();
            throw;
        }
    }
    // Read back from the record, so a known patient appears with the stored name and not the
    // card's. Both parts give "Muster, Anna"; one part alone stands without the comma.
    const QString Name = P.FieldByName(S("Name")).AsString(), Vorname = P.FieldByName(S("Vorname")).AsString();
    const QString PatientenName = Name.isEmpty() || Vorname.isEmpty() ? Name + Vorname : Name + S(", ") + Vorname;
    TTable& B = Z.tblBuchung;
    BuchungsfeldSetzen(S("Patienten-Nr"), Nummer);
    if (!PatientenName.isEmpty())
        BuchungsfeldSetzen(S("PatientenName"), PatientenName);
    // Stores the patient link now and reopens the edit, so a later failure cannot take it back.
    B.Post();
    B.Edit();
}

// The booking's cost bearers become the import's current ones; point value
// and share class go to the voucher.
void TPlanungImport::KostentraegerUebernehmen()
{
    // The values come from the booking, not the file. Where KopfLesen could not set a field, the
    // booking's earlier cost bearer is used.
    TTable& B = Z.tblBuchung;
    Z.ImportKoTr = B.FieldByName(S("KoTr")).AsInteger();
    Z.ImportKoTrPraxis = B.FieldByName(S("KoTrPraxis")).AsInteger();
    Z.ImportKoTrPrivat = B.FieldByName(S("KoTrPrivat")).AsInteger();
    Z.ImportKoTrPraxisPrivat = B.FieldByName(S("KoTrPraxisPrivat")).AsInteger();
    if (GzsDB) {
        // The lookup cursors only follow along; if positioning fails, the imported numbers are
        // still valid.
        Still([&] {
            if (GzsDB->tblKoTr.Active())
                GzsDB->tblKoTr.Locate(S("Counter"), Z.ImportKoTr, 0);
        });
        Still([&] {
            if (GzsDB->tblKoTrPraxis.Active())
                GzsDB->tblKoTrPraxis.Locate(S("Counter"), Z.ImportKoTrPraxis, 0);
        });
    }
    double Punktwert = 0, Anteil = 0;
    // Without PW the voucher gets the point value 1. A PW that is no number ends the step here,
    // and the share is not written either.
    if (!frmMain || !Zahl(Wert(KOTR, S("PW"), S("1")), Punktwert))
        return;
    TBelegBearbeiten Bearbeiten(frmMain->tblBelege);
    frmMain->tblBelege.FieldByName(S("Punktwert")).SetAsFloat(Punktwert);
    // Only a share above 0 is written, so "0" or an absent KA keeps the voucher's value.
    if (Zahl(Wert(KOTR, S("KA"), S("0")), Anteil) && Anteil > 0)
        frmMain->tblBelege.FieldByName(S("PatAnteil")).SetAsFloat(Anteil);
    Bearbeiten.Post();
}

// Goes through the 32 keys from "11" to "48". The result says whether the file held findings, not
// whether they could be placed: a code counts before its translation is tried.
bool TPlanungImport::BefundeLesen()
{
    bool Gelesen = false;
    for (int Q = 1; Q <= 4; ++Q) {
        for (int T = 1; T <= 8; ++T) {
            const QString Key = Schluessel(Q, T);
            const QString Code = Wert(HKPBEFUND, Key);
            if (Code.isEmpty())
                continue;
            Gelesen = true;
            Still([&] {
                // An implant finding also marks the tooth as missing.
                const QString Gross = Code.toUpper();
                // For "IF" on tooth 36 the finding "F" is placed first and "IF" after it. Both
                // share one guarded step, so if "F" raises, the implant code is dropped too.
                if (Gross == S("IF") || Gross == S("IG") || Gross == S("IM") || Gross == S("I"))
                    KuerzelUebersetzen(Key, S("F"), TKuerzelArt::Befund);
                KuerzelUebersetzen(Key, Code, TKuerzelArt::Befund);
            });
        }
    }
    if (Gelesen)
        Z.BrueckenBefundAngleichen();
    return Gelesen;
}

// Shows the imported findings on level 0 before planning starts. The page is changed only when the
// tooth chart is not already open.
void TPlanungImport::KlientZahnkreuz()
{
    if (Z.Anzeige.AktiveSeite != TPlanSeite::tshZahnkreuz)
        Z.PageControl1Change(TPlanSeite::tshZahnkreuz);
    EbeneSetzen(0);
    Z.ZahnschemaNeuZeichnen();
    Z.tshZahnkreuzEnter();
    Z.ImgZSClick();
}

// Reads up to three rows per tooth, "111" to "483". Unlike the findings, the codes are not guarded
// one by one: an exception here ends the whole import.
bool TPlanungImport::PlanungenLesen(const QString& Abschnitt, int Ebene)
{
    bool Gelesen = false;
    for (int Q = 1; Q <= 4; ++Q) {
        for (int T = 1; T <= 8; ++T) {
            for (int R = 1; R <= 3; ++R) {
                QString Code = Wert(Abschnitt, Schluessel(Q, T, R));
                if (Code.isEmpty())
                    continue;
                Gelesen = true;
                // The special characters are converted first, since the completion works on the
                // converted code. It gets a reader for the file so it can look at other entries.
                Code = DsWinSonderzeichenWandeln(Code);
                Code = DsWinKuerzelErgaenzen(
                    Z.ModusDsWin, [this](const QString& A, const QString& K) { return Wert(A, K); }, Abschnitt, Code,
                    Q, T, R);
                // Level 2 becomes current only with the first therapy code, so a file without a
                // therapy plan stays on level 1.
                if (Ebene == 2)
                    EbeneSetzen(2);
                KuerzelUebersetzen(Schluessel(Q, T, R), Code, TKuerzelArt::Planung);
                if (Ebene == 1)
                    Z.StandardCareImported = true;
                else
                    Z.TherapyPlanImported = true;
            }
        }
    }
    return Gelesen;
}

// ---------------------------------------------------------------------------
// Denture bases

bool TPlanungImport::MetallbasisVorhanden() const
{
    for (const QString& Abschnitt : {PLANUNG, KASSENPLANUNG})
        for (int Q = 1; Q <= 4; ++Q)
            for (int T = 1; T <= 8; ++T)
                for (int R = 1; R <= 4; ++R) {
                    const QString G = Wert(Abschnitt, Schluessel(Q, T, R)).toUpper();
                    // Case does not matter and any code starting with MG counts, so "mgm" is a
                    // hit. One hit in either section suppresses the base questions for both jaws.
                    if (G.startsWith(S("MG")) || G == S("MOK") || G == S("MUK"))
                        return true;
                }
    return false;
}

// Tells whether standard care replaces the whole jaw and, if so, turns its "E" codes into "ET".
// Teeth 1 to 7 of both quadrants are counted, 14 in all; the eighth teeth play no part.
bool TPlanungImport::TotaleMarkieren(bool Oberkiefer)
{
    const int Quadranten[2] = {Oberkiefer ? 1 : 3, Oberkiefer ? 2 : 4};
    int KeinErsatz = 0;
    for (int Q : Quadranten)
        for (int T = 1; T <= 7; ++T)
            if (KuerzelGrossschreiben(Wert(KASSENPLANUNG, Schluessel(Q, T, 1))) != S("E"))
                ++KeinErsatz;
    // Up to three of the 14 teeth may have something other than "E": eleven replaced teeth still
    // make a full denture, ten do not.
    if (KeinErsatz > 3)
        return false;
    for (int Q : Quadranten)
        for (int T = 1; T <= 7; ++T) {
            const QString Key = Schluessel(Q, T, 1);
            const QString Code = Wert(KASSENPLANUNG, Key);
            // The case is kept because KuerzelUebersetzen takes lower case as the sign of a
            // private item when it creates a translation row.
            if (Code == S("e"))
                Schreiben(KASSENPLANUNG, Key, S("et"));
            else if (Code == S("E"))
                Schreiben(KASSENPLANUNG, Key, S("ET"));
        }
    return true;
}

void TPlanungImport::Basen()
{
    BasisFuerKiefer(true);
    BasisFuerKiefer(false);
}

// Chooses the base for one jaw and writes its codes into the copy. A full denture gets one code
// for the jaw; otherwise each tooth planned as "E" gets a base code in its second row.
void TPlanungImport::BasisFuerKiefer(bool Oberkiefer)
{
    enum class TBasis { Offen, Keine, Kunststoff, Metall };
    // Offen means not asked yet. The first "E" tooth brings up the question and its answer holds
    // for the rest of the jaw, so a jaw without such a tooth asks nothing.
    TBasis Basis = TBasis::Offen;
    const QString Kiefer = Oberkiefer ? S("OK") : S("UK");
    // An interim prosthesis takes the plastic base without a question and skips the test for a
    // full denture.
    if (Z.tblBuchung.FieldByName(S("Interims")).AsInteger() > 0) {
        Basis = TBasis::Kunststoff;
    } else if (TotaleMarkieren(Oberkiefer)) {
        const bool Metall = MessageDlg(S("Soll für die Totale im ") + Kiefer + S(" eine Metallbasis geplant werden ?"),
                                       mtConfirmation, mbYes | mbNo) == mrYes;
        // The code goes to row 1 of tooth 18 or 38 in standard care and replaces what stood there.
        // TotaleMarkieren does not count these teeth.
        if (Oberkiefer)
            Schreiben(KASSENPLANUNG, S("181"), Metall ? S("MGM") : S("MOK"));
        else
            Schreiben(KASSENPLANUNG, S("381"), Metall ? S("MBU") : S("MUK"));
        return;
    }
    for (int Q : {Oberkiefer ? 1 : 3, Oberkiefer ? 2 : 4}) {
        for (int T = 1; T <= 8; ++T) {
            const QString Key = Schluessel(Q, T, 1);
            const QString Plan = Wert(PLANUNG, Key), Kasse = Wert(KASSENPLANUNG, Key);
            // One of the two sections with "E" is enough to bring the tooth into play; which of
            // them gets a base is decided below.
            if (KuerzelGrossschreiben(Plan) != S("E") && KuerzelGrossschreiben(Kasse) != S("E"))
                continue;
            if (Basis == TBasis::Offen) {
                MessageBeep(TBeepKind::Warning);
                if (MessageDlg(S("Soll für den ") + Kiefer + S(" eine Metallbasis geplant werden ?"), mtConfirmation,
                               mbYes | mbNo) == mrYes)
                    Basis = TBasis::Metall;
                else if (MessageDlg(S("Soll für den ") + Kiefer + S(" eine partielle KST-Basis geplant werden ?"),
                                    mtConfirmation, mbYes | mbNo) == mrYes)
                    Basis = TBasis::Kunststoff;
                else
                    Basis = TBasis::Keine;
            }
            if (Basis == TBasis::Keine)
                continue;
            const QString Reihe2 = Schluessel(Q, T, 2);
            for (const QString& Abschnitt : {PLANUNG, KASSENPLANUNG}) {
                const QString Code = Abschnitt == PLANUNG ? Plan : Kasse;
                // Each section is judged by its own code, so a tooth replaced only in the therapy
                // plan gets no base in standard care.
                if (Code != S("E") && Code != S("e"))
                    continue;
                QString Neu = Basis == TBasis::Metall ? S("MG") : S("KBP");
                // The base follows the case of the tooth's code: "E" in "361" writes "MG" to
                // "362", "e" writes "mg", or "kbp" for plastic.
                Schreiben(Abschnitt, Reihe2, Code == S("e") ? Neu.toLower() : Neu);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The ".TXT" copy

void TPlanungImport::KopieAblegen(const QString& Pfad)
{
    const QFileInfo Info(Pfad);
    // Only the last extension is replaced: "Planung.exp" leads to "Planung.TXT". An existing file
    // whose name differs only in case is overwritten, so no twin appears beside it.
    QString Ziel = Info.dir().filePath(Info.completeBaseName() + S(".TXT"));
    QString Vorhanden;
    if (FindFileNoCase(Ziel, Vorhanden))
        Ziel = Vorhanden;
    try {
        // Taken from the temporary copy, so the result matches what the import worked on even if
        // the hand-over file has changed since.
        QFile Zwischen(Kopie->fileName());
        if (!Zwischen.open(QIODevice::ReadOnly))
            throw EFOpenError(Kopie->fileName());
        const QByteArray Inhalt = Zwischen.readAll();
        Zwischen.close();
        KopieSchreiben(Ziel, Inhalt);
    } catch (const std::exception&) {
        // The hand-over file stays, so nothing of it is lost.
        MessageBeep(TBeepKind::Warning);
        MessageDlg(S("Die Kopie der Datenimport-Datei :\r") + Ziel + S("\rkonnte nicht geschrieben werden !"),
                   mtWarning, mbOK);
        return;
    }
    // Reached only after the copy was written, so the content exists in at least one place
    // throughout.
    QFile::remove(Pfad);
}

// ---------------------------------------------------------------------------
// Translation of one code

namespace {

// A plan record of the booking on (level, tooth) with this symbol and jumbo.
bool SatzVorhanden(TTable& P, int Buchung, int Ebene, int Zahn, int Symbol, int Jumbo)
{
    // The index fields and the key values must keep the same order. All five have to match, so
    // another jumbo under the same symbol counts as a new record.
    TOrdnung Ordnung(P, S("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
    return P.FindKey({Buchung, Ebene, Zahn, Symbol, Jumbo});
}

// The caption part naming the level a choice is for.
QString EbenenText(TKuerzelArt Art, int Ebene, bool Liste)
{
    // Findings are answered first because they have no plan number. Level 1 is standard care, and
    // therapy plans count from level 2: level 3 reads "2. Therapieplan".
    if (Art == TKuerzelArt::Befund)
        return S("Befund");
    if (Ebene == 1)
        return S("Regelversorgungs");
    return QString::number(Ebene - 1) + (Liste ? S(". Therapieplan") : S(".Therapieplan"));
}

// The translation view in the order of the kind's look-up, its range gone
// and its order back when the translation ends.
class TUebersetzungsSicht {
public:
    TUebersetzungsSicht(TTable& T, const QString& Index) : Tabelle(T), Ordnung(T, Index) {}
    ~TUebersetzungsSicht()
    {
        try {
            // Runs before the member Ordnung is destroyed, so the range is dropped while its own
            // index is still set.
            Tabelle.CancelRange();
        } catch (...) {
        }
    }

private:
    TTable& Tabelle;
    TOrdnung Ordnung;
};

}  // namespace

// Translates one code and files it in the plan. The path is code, translation row, symbol, jumbo,
// plan record; the user is asked where a row is absent or ambiguous. A cancelled dialog or an
// entry not found returns early and places nothing. Apart from findings, the record goes to the
// level current at the call.
void TPlanungImport::KuerzelUebersetzen(const QString& Schluessel_, const QString& Kuerzel, TKuerzelArt Art)
{
    const bool Befund = Art == TKuerzelArt::Befund;
    // The first two digits are the tooth, so both "36" and "361" give 36.
    const int Zahn = Schluessel_.left(2).toInt();
    const QString t = QString::number(Zahn);
    TTable& B = Z.tblBuchung;
    const int Buchung = Z.GezeigteBuchung();
    const int Ebene = Befund ? 0 : Z.AktuelleEbene();

    // The code without its sign; an interim prosthesis replaces "E".
    QString Code = VorzeichenEntfernen(Kuerzel);
    // Remembered here because the bare code is used for the look-ups; the sign comes back at the
    // end as a marker item.
    const bool Vorzeichen = Code != Kuerzel;
    // Taken before "E" may turn into "_EP", so messages show the code from the file.
    const QString Anzeige = KuerzelAnzeige(Code);
    if (!Befund && B.FieldByName(S("Interims")).AsInteger() > 0 && KuerzelGrossschreiben(Code) == S("E"))
        Code = S("_EP");

    // The translation rows of the code; plannings tell the cases apart,
    // the findings index folds them.
    if (!GzsDB)
        return;
    TTable& Sym = GzsDB->tblJumSymb;
    TLoseSicht SymbolSicht(Sym);
    Sym.SetIndexFieldNames(S("Planung"));
    TTable& Tr = Z.tblTranslate;
    TabelleOeffnen(Tr);
    const QString Flag = Befund ? S("AufBefund") : S("AufPlanung");
    TUebersetzungsSicht Sicht(Tr, Befund ? S("Export;AufBefund;DSdefault;Counter") : S("Export;AufPlanung;DSdefault"));
    // Only code and flag are fixed, DSdefault stays open: the range holds all rows of the code for
    // this kind, default or not.
    Tr.SetRange({Code, 1}, {Code, 1});
    Tr.First();
    QString Planung;
    if (Tr.IsEmpty()) {
        // The user assigns a planning item, which becomes a new row.
        MessageBeep(TBeepKind::Warning);
        MessageDlg(Befund ? S("Befund-Import-Kürzel >") + Anzeige + S("< auf Zahn >") + t +
                                S("< ist nicht vorhanden !\rBitte wählen Sie im folgenden Dialog den dazu passenden "
                                  "Labor-Befund")
                          : S("Das Planungs-Import-Kürzel >") + Anzeige + S("< auf Zahn >") + t +
                                S("< ist nicht vorhanden !\rBitte wählen Sie im folgenden Dialog die dazu passende "
                                  "Labor-Planung"),
                   mtWarning, mbOK);
        int Ergebnis = mrCancel;
        int Gewaehlt = 0;
        {
            // The choice walks group, symbol and jumbo as linked lists.
            Sym.SetIndexFieldNames(S("Gruppe;Position"));
            Sym.SetMasterFields(S("Counter"));
            Sym.SetMasterSource(&GzsDB->dsGruppe);
            // Undoes the link when the block is left, also through the return below. The symbol
            // look-up further down needs the table free and ordered by code.
            struct TLoesen {
                TTable& T;
                ~TLoesen()
                {
                    try {
                        T.SetMasterSource(nullptr);
                        T.SetIndexFieldNames(S("Planung"));
                    } catch (...) {
                    }
                }
            } Loesen{Sym};
            Ergebnis = Z.Dialoge.Zeigen(S("TdlgRVJumboAuswahl"), [&](TPlanDialog& D) {
                if (auto* F = DialogFenster<TdlgRVJumboAuswahl>(D)) {
                    F->setWindowTitle(Befund ? S("Befund-Auswahl auf Zahn >") + t + S("<")
                                             : EbenenText(Art, Ebene, false) + S("-Auswahl auf Zahn >") + t + S("<"));
                    F->SymbolZeigen(Code);
                }
            });
            // The chosen jumbo, read while the lists still stand on it.
            TTable& J = GzsDB->tblJumbo;
            if (Ergebnis != mrOk || !J.Active() || J.IsEmpty())
                return;
            Planung = J.FieldByName(S("Planung")).AsString();
            Gewaehlt = J.FieldByName(S("Counter")).AsInteger();
        }
        Tr.CancelRange();
        Tr.Append();
        try {
            Tr.FieldByName(S("Export")).SetAsString(Code);
            // Lower-case letters mark a private item: "e" differs from its upper-case form and
            // gives 1, "E" gives 0.
            Tr.FieldByName(S("Privat")).SetAsInteger(KuerzelGrossschreiben(Code) != Code ? 1 : 0);
            // As the default row, the new entry is found directly by the key search below, and the
            // list of choices does not open for it.
            Tr.FieldByName(S("DSdefault")).SetAsInteger(1);
            Tr.FieldByName(S("Planung")).SetAsString(Planung);
            Tr.FieldByName(S("Jumbo")).SetAsString(Planung);
            Tr.FieldByName(S("JumboCounterRef")).SetAsInteger(Gewaehlt);
            Tr.FieldByName(S("AufBefund")).SetAsInteger(Befund ? 1 : 0);
            Tr.FieldByName(S("AufPlanung")).SetAsInteger(Befund ? 0 : 1);
            Tr.Post();
        } catch (...) {
            Tr.Cancel();
            throw;
        }
        // Narrows the view again, now to the row just added.
        Tr.SetRange({Code, 1}, {Code, 1});
    } else {
        Planung = Tr.FieldByName(S("Planung")).AsString();
    }

    // The planning symbol of the row.
    if (!Sym.FindKey({Planung})) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(S("Das Planungs-Symbol >") + Planung + S("< ist nicht vorhanden !"), mtWarning, mbOK);
        return;
    }
    // Kept as values because the search for the marker symbol "_" moves this cursor later.
    const QVariant SymGruppe = Sym.FieldByName(S("Gruppe")).Value();
    const QVariant SymDefekt = Sym.FieldByName(S("Defekt")).Value();

    // The default row, the only row, an earlier choice in the jaw, or the user's.
    if (!Tr.FindKey({Code, 1, 1})) {
        Tr.First();
        const int Zeilen = Tr.RecordCount();
        // The list opens only for several rows without a default and without an earlier choice for
        // this code in the jaw.
        if (Zeilen > 1 && !ImportWahlVorhanden(KuerzelGrossschreiben(Code), Zahn)) {
            Tr.First();
            const int Ergebnis = Z.Dialoge.Zeigen(S("TdlgImportWahl"), [&](TPlanDialog& D) {
                if (auto* F = DialogFenster<TdlgImportWahl>(D)) {
                    F->setWindowTitle(EbenenText(Art, Ebene, true) + S("-Auswahl auf Zahn : ") + t);
                    F->SymbolZeigen(KuerzelGrossschreiben(Code));
                    F->DsWinZeigen(Anzeige);
                    const QPoint Oben = Z.Anzeige.Panel1Bildschirm;
                    // The height allows 16 pixels per row plus 30: three rows need 78, to which
                    // the panel's own height is added.
                    F->setGeometry(Oben.x(), Oben.y(), Z.Panel1Breite,
                                   16 * Zeilen + 30 + F->Panel1->sizeHint().height());
                }
            });
            // Closing the list without a choice places nothing for this code.
            if (Ergebnis != mrOk)
                return;
        }
    }
    // Read only now, because the search or the dialog decides which row the cursor stands on.
    const QVariant Referenz = Tr.FieldByName(S("JumboCounterRef")).Value();
    const QString ZeilenJumbo = Tr.FieldByName(S("Jumbo")).AsString();
    const bool Privat = Tr.FieldByName(S("Privat")).AsInteger() == 1;

    // The jumbo of the row.
    TTable& J = GzsDB->tblJumbo;
    TLoseSicht JumboSicht(J);
    J.SetIndexFieldNames(S("Counter"));
    if (!J.FindKey({Referenz})) {
        MessageDlg(S("DerJumbo >") + ZeilenJumbo +
                       (Befund ? S("< für das Befund-Kürzel >") : S("< für das Planungs-Kürzel >")) + Anzeige +
                       S("< ist nicht vorhanden !"),
                   mtWarning, mbOK);
        return;
    }
    const int Jumbo = J.FieldByName(S("Counter")).AsInteger();
    const int JumSym = J.FieldByName(S("JumSym")).AsInteger();

    // Cost bearers. A private row switches the booking only until the
    // first statutory item of level 1 arrived.
    int KoTr = 0, KoTrPraxis = 0;
    // Findings belong to no cost bearer and keep 0 in both fields.
    if (!Befund) {
        if (!Privat) {
            KoTr = Z.ImportKoTr;
            KoTrPraxis = Z.ImportKoTrPraxis;
            if (Ebene == 1)
                KasseEbene1Importiert = true;
        } else {
            KoTr = Z.ImportKoTrPrivat;
            KoTrPraxis = Z.ImportKoTrPraxisPrivat;
        }
        // Once a statutory item has arrived on level 1, a private one still gets the private cost
        // bearers in its own record, but the booking keeps the statutory ones.
        if (!Privat || !KasseEbene1Importiert) {
            if (B.FieldByName(S("KoTr")).AsInteger() != KoTr)
                BuchungsfeldSetzen(S("KoTr"), KoTr);
            if (B.FieldByName(S("KoTrPraxis")).AsInteger() != KoTrPraxis)
                BuchungsfeldSetzen(S("KoTrPraxis"), KoTrPraxis);
        }
    }

    // A translation onto the jumbo -1 makes the system ignore the code.
    if (JumSym == -1)
        return;

    // The plan record, once per level, tooth, symbol and jumbo.
    TTable& P = Z.tblPlanSuch;
    TabelleOeffnen(P);
    // The row digit of the key: "362" gives 2. Findings have no row and use 0.
    const int ZahnIndex = Befund ? 0 : Schluessel_.mid(2, 1).toInt();
    const QString Export = DsWinKuerzelKuerzen(Z.ModusDsWin, Kuerzel, Befund);
    const bool Aest = B.FieldByName(S("Aest")).AsBoolean(), Funktion = B.FieldByName(S("Funktion")).AsBoolean();
    // Read while the cursor stands on this jumbo. The marker item reuses these values, although
    // its look-up moves the cursor.
    const bool Gold = J.FieldByName(S("Gold")).AsBoolean(), Zaehne = J.FieldByName(S("Zaehne")).AsBoolean(),
               Fertigteile = J.FieldByName(S("Fertigteile")).AsBoolean();
    const int Teleskop = J.FieldByName(S("TeleskopFlag")).AsInteger();
    auto Anfuegen = [&](int Symbol, int JumboNr, const QVariant& Gruppe, const QString& Exp, const QVariant& Defekt,
                        int Index) {
        ZeileAnfuegen(P, {{"Buchung", Buchung},
                          {"Zahn", Zahn},
                          {"Planung", Symbol},
                          {"Jumbo", JumboNr},
                          {"Gruppe", Gruppe},
                          {"Aest", Aest},
                          {"Funktion", Funktion},
                          {"Gold", Gold},
                          {"Zaehne", Zaehne},
                          {"Fertigteile", Fertigteile},
                          {"KoTr", KoTr},
                          {"KoTrPraxis", KoTrPraxis},
                          {"TeleskopPrivat", 0},
                          {"Teleskop", Teleskop},
                          {"PlanungNr", Ebene},
                          {"ZahnIndex", Index},
                          {"Export", Exp},
                          {"ExportKasse", Exp},
                          {"Defekt", Defekt},
                          {"ByRV", 1}});
        // A new record makes the calculated sums out of date; records that already existed do not
        // set this.
        Z.SummenVeraltet = true;
    };
    // A code whose item already stands on this tooth and level adds no second record.
    if (!SatzVorhanden(P, Buchung, Ebene, Zahn, JumSym, Jumbo))
        Anfuegen(JumSym, Jumbo, SymGruppe, Export, SymDefekt, ZahnIndex);
    // The record was added through the search view, so the plan view has to be read again to show
    // it.
    if (Z.tblPlanung.Active())
        Z.tblPlanung.Refresh();

    // The optional positions, also for a record that was there.
    Z.ZusatzleistungenWaehlen(Zahn, Zahn, Jumbo);

    // A sign adds the marker item "_" on the tooth.
    if (Vorzeichen) {
        // From here the jumbo table is searched by code instead of counter. Without a jumbo "_" in
        // the catalogue no marker is added.
        J.SetIndexFieldNames(S("Planung"));
        if (J.FindKey({S("_")})) {
            const int Marke = J.FieldByName(S("Counter")).AsInteger();
            const int MarkenSymbol = J.FieldByName(S("JumSym")).AsInteger();
            const QVariant MarkenGruppe = Sym.FindKey({S("_")}) ? Sym.FieldByName(S("Gruppe")).Value() : QVariant();
            // The marker takes the next row index, so for "361" it gets 2. It carries no export
            // code and defect 0, and like the item itself it is added once only.
            if (!SatzVorhanden(P, Buchung, Ebene, Zahn, MarkenSymbol, Marke))
                Anfuegen(MarkenSymbol, Marke, MarkenGruppe, QString(), 0, ZahnIndex + 1);
            if (Z.tblPlanung.Active())
                Z.tblPlanung.Refresh();
        }
    }
}

// Asks whether a record in the tooth's jaw already carries this code on the current level. Stored
// codes are compared in upper case, so Kuerzel has to arrive in upper case; "e" and "E" then share
// one choice.
bool TPlanungImport::ImportWahlVorhanden(const QString& Kuerzel, int Zahn)
{
    return Z.WahlImKieferVorhanden(Z.AktuelleEbene(), S("Buchung;PlanungNr;Zahn;Gruppe"), Zahn,
                                   [&Kuerzel](const QString& Export) { return KuerzelGrossschreiben(Export) == Kuerzel; });
}
