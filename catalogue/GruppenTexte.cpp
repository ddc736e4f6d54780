/*
 * Serves the group, exclusion, finding and patient-text cursors of a catalogue session. The
 * constructor declares their fields and hangs handlers on their events, so much of the code runs
 * when a cursor appends, edits, calculates or posts; the page's controls call the rest. New
 * groups, findings and texts are numbered one above the highest stored number, and a post refused
 * for a taken number goes through one shared retry. Exclusions and findings belong to the symbol:
 * touching one calls the session's SymbolBearbeiten, and the hook run after the symbol's post
 * stores a finding still being edited. The methods taking a picture or a choice only fill fields;
 * the row's own post writes them.
 */
#include "catalogue/GruppenTexte.h"

#include "catalogue/LeistungsListe.h"
#include "core/CreateDB.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "patients/AustauschBilder.h"
#include "platform/imaging/Graphic.h"
#include "platform/imaging/PictureFile.h"
#include "platform/imaging/PixelOps.h"
#include "platform/imaging/TBitmap.h"
#include "platform/os/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString Counter = QStringLiteral("Counter");
const QString DefaultTexte = QStringLiteral("gzsTexte.db");
const QString Beispiel = QStringLiteral("Beispiel");

// The highest Counter + 1 of a table file; 1 for an empty one.
int NaechsteNummer(const QString& Datenbank, const QString& Tabelle)
{
    // The table is read through a local cursor, so the views on the page stay on their rows.
    TTable T;
    T.SetDatabaseName(Datenbank);
    T.SetTableName(Tabelle);
    return TCounterTable::HighestPlusOne(T, 1);
}

// A file that goes when the scope ends, however it ends.
struct TWegwerfDatei {
    // Stays empty when no temporary file is needed; the destructor then removes nothing.
    QString Pfad;
    ~TWegwerfDatei()
    {
        if (!Pfad.isEmpty())
            QFile::remove(Pfad);
    }
};

}  // namespace

// Another station may have taken the number between the new row and its post:
// the post is tried again with the number read after the refusal, as long as
// that number is a higher one.
void NummerNeuVergeben(TDataSet& D, EDatabaseError& E, TDataAction& Action, const std::function<int()>& Naechste)
{
    // Only a new row may be renumbered. For an edited row or another kind of error Action stays as
    // it came in.
    if (E.Kind() != TDbErrorKind::KeyViolation || D.State() != dsInsert)
        return;
    TField& Nummer = D.FieldByName(QStringLiteral("Counter"));
    const int Frei = Naechste();
    // Without this test a refusal with another cause would be retried endlessly. A row refused
    // with 41 is retried when Naechste gives 42; when it gives 41 again, nobody has taken that
    // number and the refusal stands.
    if (Frei <= Nummer.AsInteger())
        return;
    Nummer.SetAsInteger(Frei);
    Action = daRetry;
}

const QString LeistungNichtGefunden = QStringLiteral("Leistung nicht gefunden!");
const QString LeistungsDateiGeschlossen = QStringLiteral("Leistungs-Datei geschlossen !");

QString TexteTabelle(const QString& Prefix)
{
    return Prefix + DefaultTexte;
}

QString SprachPrefix(int Item)
{
    // Item 3 gives "L3"; items 0, -1 and 12 give the empty prefix, from which TexteTabelle makes
    // the name of the default table.
    return Item >= 1 && Item <= 9 ? QStringLiteral("L%1").arg(Item) : QString();
}

int SprachZeichensatz(const QStringList& Sprachen, const QString& Name)
{
    // The name must match exactly, case included. For "Polnisch=238" the part after the equals
    // sign gives 238; a part that is no number gives 0, just like a missing entry.
    for (const QString& Eintrag : Sprachen)
        if (Eintrag.section(QLatin1Char('='), 0, 0) == Name)
            return Eintrag.section(QLatin1Char('='), 1).toInt();
    return 0;
}

void BildMitKleinkopieSpeichern(const TBitmap& Bild, const QString& Datei)
{
    const QFileInfo Info(Datei);
    ReplacePictureFile(Datei, Bild.SaveToBytes());
    // The small copy is resampled from the picture in memory, not from the file just written, and
    // keeps its pixel format.
    const TBitmap Klein(Resample(Bild.Image(), 21, 21), Bild.PixelFormat());
    ReplacePictureFile(Info.dir().filePath(QStringLiteral("Klein") + Info.fileName()), Klein.SaveToBytes());
}

// ---------------------------------------------------------------------------

TGruppenTexte::TGruppenTexte(TKatalogSitzung& Sitzung) : S(Sitzung)
{
    // The handlers look the calculated fields up by name, so the fields are declared first. The
    // handlers also hold this object, which therefore has to live as long as the cursors can raise
    // events.
    FelderAnlegen();
    EreignisseSetzen();
}

void TGruppenTexte::FelderAnlegen()
{
    // The calculated field serves as the mark that this session's cursors are already set up. A
    // second object on the same session declares nothing again but still puts its own handlers in
    // place.
    if (S.tblGruppe.FindField(QStringLiteral("Ausblenden")))
        return;
    SchemaFelder(S.tblGruppe, "GZSGRUPPE.DB");
    S.tblGruppe.AddCalcField(QStringLiteral("Ausblenden"), ftInteger);
    S.tblGruppe.AddCalcField(QStringLiteral("AlleAusblenden"), ftInteger);
    SchemaFelder(S.tblArtNot, "GZSARTNOT.DB");
    S.tblArtNot.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 80);
    SchemaFelder(S.tblBefund, "GZSBEFUND.DB");
    S.tblBefund.AddCalcField(QStringLiteral("GruppeAnzeige"), ftString, 30);
    S.tblArtNot.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
}

void TGruppenTexte::EreignisseSetzen()
{
    S.tblGruppe.OnNewRecord = [this](TDataSet& D) { tblGruppeNewRecord(D); };
    S.tblGruppe.OnCalcFields = [this](TDataSet& D) { tblGruppeCalcFields(D); };
    S.tblGruppe.OnPostError = [this](TDataSet& D, EDatabaseError& E, TDataAction& A) {
        // The highest number is read through tblTmpGruppe, because tblGruppe itself is in the
        // middle of the insert. The findings use tblBefundSuch in the same way.
        NummerNeuVergeben(D, E, A, [this] { return TCounterTable::HighestPlusOne(S.tblTmpGruppe, 1); });
    };
    S.tblArtNot.OnCalcFields = [this](TDataSet& D) { tblArtNotCalcFields(D); };
    // Exclusions report to the symbol before the row changes, for edit and insert alike; the
    // findings do so afterwards, through AfterEdit and AfterInsert.
    S.tblArtNot.BeforeEdit = [this](TDataSet& D) { tblArtNotBeforeEdit(D); };
    S.tblArtNot.BeforeInsert = [this](TDataSet& D) { tblArtNotBeforeEdit(D); };
    S.tblArtNot.OnPostError = [this](TDataSet& D, EDatabaseError& E, TDataAction& A) { tblArtNotPostError(D, E, A); };
    S.tblBefund.OnCalcFields = [this](TDataSet& D) { tblBefundCalcFields(D); };
    S.tblBefund.AfterEdit = [this](TDataSet& D) { tblBefundAfterEdit(D); };
    S.tblBefund.AfterInsert = [this](TDataSet& D) { tblBefundAfterInsert(D); };
    S.tblBefund.OnNewRecord = [this](TDataSet& D) {
        D.FieldByName(Counter).SetAsInteger(TCounterTable::HighestPlusOne(S.tblBefundSuch, 1));
    };
    S.tblBefund.OnPostError = [this](TDataSet& D, EDatabaseError& E, TDataAction& A) {
        NummerNeuVergeben(D, E, A, [this] { return TCounterTable::HighestPlusOne(S.tblBefundSuch, 1); });
    };
    // A finding being edited is saved with its symbol, not only when the
    // editor closes. The hook lives with the session's tables, not the page.
    S.NachSymbolPost.push_back([&Sitzung = S] {
        if (Bearbeitet(Sitzung.tblBefund))
            Sitzung.tblBefund.Post();
    });
    // Detail and group texts are two views of one table, given the same name by TexteOeffnen, so
    // both draw their numbers from NaechsterText.
    for (TTable* T : {&S.tblTexte, &S.tblGruTexte})
        T->OnPostError = [this](TDataSet& D, EDatabaseError& E, TDataAction& A) {
            NummerNeuVergeben(D, E, A, [this] { return NaechsterText(); });
        };
    S.tblTexte.OnNewRecord = [this](TDataSet& D) { tblTexteNewRecord(D); };
    S.tblGruTexte.OnNewRecord = [this](TDataSet& D) { tblGruTexteNewRecord(D); };
}

// Puts a cursor resting on a row into edit. A closed or empty set stays as it is, and so does one
// already being changed, so callers ask Bearbeitet afterwards and then either give up or append a
// row.
void TGruppenTexte::Bearbeiten(TDataSet& D)
{
    if (D.Active() && D.State() == dsBrowse && !D.IsEmpty())
        D.Edit();
}

// ---------------------------------------------------------------------------
// Groups

void TGruppenTexte::tblGruppeNewRecord(TDataSet& D)
{
    D.FieldByName(Counter).SetAsInteger(TCounterTable::HighestPlusOne(S.tblTmpGruppe, 1));
    D.FieldByName(QStringLiteral("Position")).SetAsInteger(100);
}

// Both flags come from the hide list, not from the group's row: Ausblenden from the entry for the
// current customer, 0 when there is none, and AlleAusblenden from the entry with an empty
// customer.
void TGruppenTexte::tblGruppeCalcFields(TDataSet& D)
{
    // Without the flag, setting the two fields below could reach wwDBGrid3FieldChanged as a click
    // and change the hide list during a mere calculation.
    GruppeRechnet = true;
    const int Nummer = D.FieldByName(Counter).AsInteger();
    const QString Kunde = S.Kunde();
    const bool Kundenzeile = !Kunde.isEmpty() && S.Ausgeblendet(Kunde, DateiGruppe, Nummer);
    D.FieldByName(QStringLiteral("Ausblenden")).SetAsInteger(Kundenzeile ? 1 : 0);
    D.FieldByName(QStringLiteral("AlleAusblenden")).SetAsInteger(S.Ausgeblendet(QString(), DateiGruppe, Nummer) ? 1 : 0);
    GruppeRechnet = false;
}

// A click changes the hide list, and the refresh at the end has the flags calculated anew from it.
// A group still being inserted is passed over, since its number can change until its post
// succeeds.
void TGruppenTexte::wwDBGrid3FieldChanged(const QString& Feld)
{
    if (GruppeRechnet || !S.tblGruppe.Active() || S.tblGruppe.IsEmpty()
        || S.tblGruppe.State() == dsInsert)
        return;
    const int Nummer = S.tblGruppe.FieldByName(Counter).AsInteger();
    if (Feld == QLatin1String("Ausblenden")) {
        if (!S.AusblendenMoeglich())
            return;
        S.AusblendenUmschalten(S.Kunde(), DateiGruppe, Nummer);
    } else if (Feld == QLatin1String("AlleAusblenden")) {
        // The row for every customer: an empty Kunde.
        TTable& T = S.Modul.tblAusblend;
        if (!T.Active())
            T.Open();
        const QString Schluessel = QStringLiteral("Kunde;Datei;Datensatz");
        // The presence of the row is the flag: a found row is deleted, a missing one appended. The
        // appended row leaves Kunde unset, which the null in the key matches at the next click.
        if (T.Locate(Schluessel, QVariantList{QVariant(), DateiGruppe, Nummer}, 0)) {
            T.Delete();
        } else {
            T.Append();
            T.FieldByName(QStringLiteral("Datei")).SetAsInteger(DateiGruppe);
            T.FieldByName(QStringLiteral("Datensatz")).SetAsInteger(Nummer);
            T.Post();
        }
    } else {
        return;
    }
    // While the group is being edited the refresh is left out, so the pending changes are not
    // disturbed.
    if (S.tblGruppe.State() == dsBrowse)
        S.tblGruppe.Refresh();
}

// Throws when the file cannot be opened or decoded, leaving the message to the caller. Otherwise
// the file's bytes go unchanged into the field named by BildFeld, and the group stays in edit.
void TGruppenTexte::DBImage2Laden(const QString& Datei)
{
    QFile F(Datei);
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(Datei));
    const QByteArray Bytes = F.readAll();
    // Refused before the group changes, so a bad file leaves its picture.
    DecodeGraphic(Bytes, Datei);
    Bearbeiten(S.tblGruppe);
    // With no group that could be edited the picture is dropped without a message.
    if (!Bearbeitet(S.tblGruppe))
        return;
    // The engine's plain graphic: the file image, not compressed.
    S.tblGruppe.FieldByName(BildFeld).SetValue(Bytes);
}

bool TGruppenTexte::DBImage2Speichern(const QString& Datei)
{
    if (!S.tblGruppe.Active() || S.tblGruppe.IsEmpty())
        return false;
    const TField& F = S.tblGruppe.FieldByName(BildFeld);
    if (F.IsNull())
        return false;
    // The stored bytes may be in another picture format, so they are decoded first and written out
    // as a bitmap. A picture that decodes to nothing counts as none.
    const TBitmap Bild = DecodeBlobPicture(F.Value().toByteArray(), BildFeld);
    if (Bild.Empty())
        return false;
    BildMitKleinkopieSpeichern(Bild, Datei);
    return true;
}

// ---------------------------------------------------------------------------
// Exclusion list

void TGruppenTexte::tblArtNotCalcFields(TDataSet& D)
{
    TTable& Leistungen = S.tblArtikel;
    QString Text;
    if (!Leistungen.Active()) {
        Text = LeistungsDateiGeschlossen;
    } else {
        const QVariant Werte = Leistungen.Lookup(
            QStringLiteral("Liste;Nummer"),
            QVariantList{D.FieldByName(QStringLiteral("Liste")).Value(), D.FieldByName(QStringLiteral("Nummer")).Value()},
            QStringLiteral("Zusatz;Bezeichnung"));
        // Two wanted fields come back as a list of two, so any other size means that no service
        // has this list and number. "a" and "Krone" give "a Krone"; an empty Zusatz leaves a
        // leading blank.
        const QVariantList L = Werte.toList();
        Text = L.size() == 2 ? L.at(0).toString() + QLatin1Char(' ') + L.at(1).toString() : LeistungNichtGefunden;
    }
    D.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Text);
}

// Lets the user search a service and takes its number and list into the exclusion row. The search
// gets the cursor S.Modul.tblArtikel, and the chosen values are read from that cursor afterwards.
void TGruppenTexte::cbArtNotNummerCustomDlg()
{
    TTable& Leistungen = S.Modul.tblArtikel;
    // The search starts in the list of the current row when that row has a number, otherwise in
    // the list used last.
    int Liste = S.tblArtNot.Active() && !S.tblArtNot.IsEmpty()
            && !S.tblArtNot.FieldByName(QStringLiteral("Nummer")).AsString().isEmpty()
        ? S.tblArtNot.FieldByName(QStringLiteral("Liste")).AsInteger()
        : S.LetzteLeistungsListe;
    if (!S.PraxisModus)
        Liste = ListeMitLeistungen(Leistungen, Liste);
    const auto& Suche = S.PraxisModus ? S.PraxisArtikelSuche : S.ArtikelSuche;
    // Without a search function, or when the search ends with anything but OK, the row and the
    // remembered list stay as they were.
    if (!Suche || Suche(Leistungen, Liste) != mrOk)
        return;
    Bearbeiten(S.tblArtNot);
    // A current row is overwritten with the choice; a new one is appended only when there was no
    // row to edit.
    if (!Bearbeitet(S.tblArtNot))
        S.tblArtNot.Append();
    for (const char* Feld : {"Nummer", "Liste"})
        S.tblArtNot.FieldByName(QLatin1String(Feld)).SetValue(Leistungen.FieldByName(QLatin1String(Feld)).Value());
    S.LetzteLeistungsListe = Leistungen.FieldByName(QStringLiteral("Liste")).AsInteger();
}

void TGruppenTexte::cbArtNotNummerAfterUpdateField()
{
    if (!Bearbeitet(S.tblArtNot))
        return;
    // Service numbers are kept in upper case, as the grid shows them.
    TField& Nummer = S.tblArtNot.FieldByName(QStringLiteral("Nummer"));
    const QString Text = Nummer.AsString();
    // Written back only when it differs: "12a" becomes "12A", while "12A" is not set a second
    // time.
    if (Text != Text.toUpper())
        Nummer.SetAsString(Text.toUpper());
    // Only a new row gets its list from here; an edited row keeps the one it has. Practice mode
    // takes the list used last as it is, otherwise ListeFuerNummer settles it from that list and
    // the number.
    if (S.tblArtNot.State() == dsInsert && !Text.isEmpty())
        S.tblArtNot.FieldByName(QStringLiteral("Liste"))
            .SetAsInteger(S.PraxisModus ? S.LetzteLeistungsListe
                                        : ListeFuerNummer(S.tblArtikel, S.LetzteLeistungsListe, Text.toUpper()));
}

void TGruppenTexte::tblArtNotBeforeEdit(TDataSet&)
{
    S.SymbolBearbeiten();
}

void TGruppenTexte::tblArtNotPostError(TDataSet&, EDatabaseError&, TDataAction& Action)
{
    // Exclusion rows are not renumbered, so a refused post is not tried again.
    Action = daFail;
}

// ---------------------------------------------------------------------------
// Findings

void TGruppenTexte::tblBefundCalcFields(TDataSet& D)
{
    QString Anzeige;
    // While the group cursor is closed the finding shows an empty group name.
    if (S.tblSuchGruppe.Active())
        Anzeige = S.tblSuchGruppe.Lookup(Counter, D.FieldByName(QStringLiteral("Gruppe")).Value(),
                                         QStringLiteral("Beschreibung"))
                      .toString();
    D.FieldByName(QStringLiteral("GruppeAnzeige")).SetAsString(Anzeige);
}

// On an empty list the choice of a group creates the finding; its number is set by OnNewRecord
// during the Append.
void TGruppenTexte::lcbGruppeCloseUp(int Gruppe)
{
    Bearbeiten(S.tblBefund);
    if (!Bearbeitet(S.tblBefund))
        S.tblBefund.Append();
    S.tblBefund.FieldByName(QStringLiteral("Gruppe")).SetAsInteger(Gruppe);
}

void TGruppenTexte::tblBefundAfterEdit(TDataSet&)
{
    S.SymbolBearbeiten();
}

void TGruppenTexte::tblBefundAfterInsert(TDataSet&)
{
    S.SymbolBearbeiten();
}

// ---------------------------------------------------------------------------
// Texts

int TGruppenTexte::NaechsterText() const
{
    int Nummer = NaechsteNummer(S.tblSuchTexte.DatabaseName(), DefaultTexte);
    const QString Sprache = S.tblTexte.TableName();
    // When the default table is the one shown, the first reading is enough. Otherwise the higher
    // number wins: a default table up to 120 and a language table up to 134 give max(121, 135) =
    // 135.
    if (Sprache.compare(DefaultTexte, Qt::CaseInsensitive) != 0)
        Nummer = std::max(Nummer, NaechsteNummer(S.tblTexte.DatabaseName(), Sprache));
    return Nummer;
}

void TGruppenTexte::tblTexteNewRecord(TDataSet& D)
{
    if (!S.tblSuchTexte.Active())
        S.tblSuchTexte.Open();
    D.FieldByName(Counter).SetAsInteger(NaechsterText());
}

void TGruppenTexte::tblGruTexteNewRecord(TDataSet& D)
{
    // A group text is numbered like a detail text and then marked; tblTexteNewRecord leaves
    // GruppenText unset.
    tblTexteNewRecord(D);
    D.FieldByName(QStringLiteral("GruppenText")).SetAsInteger(1);
}

// Both views are closed before they are renamed and then opened together. If either fails to open,
// both end up closed under the new name, and the caller has to open another table.
bool TGruppenTexte::TexteOeffnen(const QString& Tabelle)
{
    for (TTable* T : {static_cast<TTable*>(&S.tblTexte), static_cast<TTable*>(&S.tblGruTexte)}) {
        T->Close();
        T->SetTableName(Tabelle);
    }
    try {
        S.tblTexte.Open();
        S.tblGruTexte.Open();
        return true;
    } catch (const Exception&) {
        S.tblTexte.Close();
        S.tblGruTexte.Close();
        return false;
    }
}

bool TGruppenTexte::TexteVorSprachwechsel()
{
    TTable* Texte[] = {&S.tblTexte, &S.tblGruTexte};
    bool Geaendert = false;
    // Only a text that was really changed raises the question. A row merely put into edit does not
    // hold up the change of language.
    for (TTable* T : Texte)
        Geaendert = Geaendert || (T->Active() && Bearbeitet(*T) && T->Modified());
    if (!Geaendert)
        return true;
    MessageBeep(TBeepKind::Question);
    switch (MessageDlg(QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"), mtConfirmation,
                       mbYes | mbNo | mbAbort)) {
    case mrYes:
        // A post that fails for good throws out of here, so the caller does not get the true that
        // lets the language change go on.
        for (TTable* T : Texte)
            if (T->Active() && Bearbeitet(*T))
                T->Post();
        return true;
    case mrNo:
        for (TTable* T : Texte)
            Abbrechen(*T);
        return true;
    // Any other answer keeps the text in edit and the language as it is.
    default:
        return false;
    }
}

bool TGruppenTexte::cbPatLangChange(int Item, const QString& Text)
{
    Settings.PatientLanguagePrefix = SprachPrefix(Item);
    Settings.PatientLanguageCharset = SprachZeichensatz(Settings.PatientLanguages.value_or(QStringList()), Text);
    // A negative item, as a list without a selection gives, is not stored as the language.
    if (Item >= 0 && Item != Settings.PatientLanguage)
        Settings.PatientLanguage = Item;
    // Every table is Unicode text: the character set only picks the font.
    const auto Merken = [](TTable& T) -> std::optional<int> {
        if (!T.Active() || T.IsEmpty())
            return std::nullopt;
        return T.FieldByName(Counter).AsInteger();
    };
    // The numbers are noted before the tables change, because a text has the same Counter in every
    // language: text 57 of one table is looked up as 57 in the next.
    const std::optional<int> Detail = Merken(S.tblTexte), Gruppe = Merken(S.tblGruTexte);
    // Pending changes are dropped here without a question. TexteVorSprachwechsel has to run first
    // if they are to be kept.
    for (TTable* T : {static_cast<TTable*>(&S.tblTexte), static_cast<TTable*>(&S.tblGruTexte)})
        if (Bearbeitet(*T))
            T->Cancel();
    const QString Tabelle = TexteTabelle(Settings.PatientLanguagePrefix);
    bool Geoeffnet = TexteOeffnen(Tabelle);
    if (!Geoeffnet) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("Die Patienteninfotext-Datei:\r") + Tabelle + QStringLiteral("\rist nicht vorhanden !"),
                   mtWarning, mbOK);
        // The default table takes the place of the one that could not be opened; Geoeffnet stays
        // false, so the caller can tell.
        TexteOeffnen(DefaultTexte);
    }
    if (Detail)
        S.tblTexte.Locate(Counter, *Detail, 0);
    if (Gruppe)
        S.tblGruTexte.Locate(Counter, *Gruppe, 0);
    return Geoeffnet;
}

// The picture is read and decoded completely before the row is touched. A failure up to that point
// is shown to the user and gives false, not an exception.
bool TGruppenTexte::BeispielbildLaden(const QString& Datei)
{
    TTable& T = S.tblTexte;
    if (!DetailTexte || !T.Active())
        return false;
    QByteArray Bytes;
    try {
        QString Quelle = Datei;
        // Declared ahead of the QFile that reads it: destruction runs in reverse order, so the
        // file is closed before it is removed, also when the conversion throws.
        TWegwerfDatei Zwischen;
        if (QFileInfo(Datei).suffix().toUpper() == QLatin1String("JPG")) {
            // In the process's own folder: the picture's folder may be
            // read-only, and a file of that name there may belong to someone.
            Zwischen.Pfad = QDir(GetTempDirectory()).filePath(QFileInfo(Datei).completeBaseName()
                                                               + QStringLiteral("Temp.bmp"));
            JpegToBitmap(Datei, Zwischen.Pfad);
            Quelle = Zwischen.Pfad;
        }
        QFile F(Quelle);
        if (!F.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(Quelle));
        Bytes = F.readAll();
        // Decoded only as a test; the bytes themselves are stored. For "Krone.jpg" they are those
        // of the temporary "KroneTemp.bmp".
        DecodeGraphic(Bytes, Datei);
    } catch (const Exception& E) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QString::fromUtf8(E.what()), mtWarning, mbOK);
        return false;
    }
    Bearbeiten(T);
    if (!Bearbeitet(T))
        return false;
    T.FieldByName(Beispiel).SetValue(Bytes);
    return true;
}

void TGruppenTexte::SpeedButton9Click()
{
    TTable& T = S.tblTexte;
    if (!DetailTexte || !T.Active() || T.IsEmpty())
        return;
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Möchten Sie wirklich das Beispielbild löschen ?"), mtConfirmation, mbYes | mbNo)
        != mrYes)
        return;
    // The field is only cleared here; the text stays in edit until it is posted or cancelled.
    Bearbeiten(T);
    if (Bearbeitet(T))
        T.FieldByName(Beispiel).Clear();
}

// A table name the schema does not know declares no fields and raises no error.
void SchemaFelder(TDataSet& D, const char* Tabelle)
{
    if (const TableDefinition* Def = FindTableDefinition(QLatin1String(Tabelle)))
        for (const FieldDefinition& F : Def->Fields)
            D.AddDataField(QString::fromUtf8(F.Name));
}
