/*
 * Runs an editing session on the services in ZAARTIKEL.DB, one list at a time, together with the
 * GOZ references that hang on each service in GZSBEMAREF.DB. The constructor wires the cursors and
 * events, and opening sets the list range and starts a blank service. A second, read-only cursor
 * looks services up by key, so the edited row stays where it is. Number entry, list change and
 * closing go to shared article functions, which get this session's cursor and callbacks through
 * one core structure. References can also be filled in bulk from a DBF file, with the master link
 * taken off meanwhile.
 */
#include "catalogue/ZaLeistungSitzung.h"

#include "catalogue/GruppenTexte.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "core/CreateDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBF.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"

#include <QDir>
#include <QScopeGuard>

namespace {

const QString Daruze = QStringLiteral("Daruze");
// The underscore keeps the field name apart from the member Liste, which would hide it inside the
// methods.
const QString Liste_ = QStringLiteral("Liste");
const QString Nummer_ = QStringLiteral("Nummer");

}  // namespace

// Splits at commas, trims, raises to upper case and drops empty parts: "a1, ,b2" gives "A1" and
// "B2", and an empty text gives an empty list. Duplicates stay, in their order.
QStringList GozAlternativen(const QString& Alternativ)
{
    QStringList Teile;
    for (const QString& Teil : Alternativ.split(QLatin1Char(','))) {
        const QString T = Teil.trimmed().toUpper();
        if (!T.isEmpty())
            Teile << T;
    }
    return Teile;
}

QString BugoDatei(const QString& DsWinPfad)
{
    return ResolvePathNoCase(JoinPath(DsWinPfad, QStringLiteral("DATEN"), QStringLiteral("BUGO04.DBF")));
}

TZaLeistungSitzung::TZaLeistungSitzung()
{
    tblArtikel.Name = QStringLiteral("tblArtikel");
    tblArtikel.SetDatabaseName(Daruze);
    tblArtikel.SetTableName(QStringLiteral("ZAARTIKEL.DB"));
    tblArtikel.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    SchemaFelder(tblArtikel, "ZAARTIKEL.DB");
    tblArtikel.AfterInsert = [this](TDataSet& D) { tblArtikelAfterInsert(D); };
    tblSuchen.Name = QStringLiteral("tblSuchen");
    tblSuchen.SetDatabaseName(Daruze);
    tblSuchen.SetTableName(QStringLiteral("ZAARTIKEL.DB"));
    tblSuchen.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    tblSuchen.ReadOnly = true;
    tblBEMAREF.Name = QStringLiteral("tblBEMAREF");
    tblBEMAREF.SetDatabaseName(Daruze);
    tblBEMAREF.SetTableName(QStringLiteral("GZSBEMAREF.DB"));
    tblBEMAREF.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    SchemaFelder(tblBEMAREF, "GZSBEMAREF.DB");
    tblBEMAREF.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 40);
    // The text is looked up afresh for each calculated row. The "not found" wording stands both
    // when the key is missing and when tblSuchen is closed.
    tblBEMAREF.OnCalcFields = [this](TDataSet& D) {
        QString Text = QStringLiteral("Leistung nicht gefunden !");
        if (tblSuchen.Active() && tblSuchen.FindKey({D.FieldByName(QStringLiteral("GOZListe")).AsInteger(),
                                                     D.FieldByName(QStringLiteral("GOZNummer")).AsString()}))
            Text = tblSuchen.FieldByName(QStringLiteral("Bezeichnung")).AsString();
        D.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Text);
    };
    tblBEMAREF.OnNewRecord = [](TDataSet& D) { D.FieldByName(QStringLiteral("GOZListe")).SetAsInteger(0); };
    dsArtikel.SetDataSet(&tblArtikel);
    dsBEMAREF.SetDataSet(&tblBEMAREF);
    // A GOZ reference typed goes with its service: dropping the service's
    // changes drops it too, rather than leaving the link to store it as the
    // cancel moves the cursor; a move on an unchanged service stores it.
    tblArtikel.BeforeCancel = [this](TDataSet&) { Abbrechen(tblBEMAREF); };
    DetailsZumArtikel(dsArtikel, {&tblBEMAREF});
    ReferenzenBinden(true);
}

TZaLeistungSitzung::~TZaLeistungSitzung()
{
    // An exception leaving a destructor would end the program, so a failing close is swallowed
    // here.
    try {
        Schliessen();
    } catch (...) {
    }
}

void TZaLeistungSitzung::ReferenzenBinden(bool An)
{
    if (An) {
        tblBEMAREF.SetMasterSource(&dsArtikel);
        tblBEMAREF.SetMasterFields(QStringLiteral("Liste;Nummer"));
    } else {
        tblBEMAREF.SetMasterFields(QString());
        tblBEMAREF.SetMasterSource(nullptr);
    }
}

void TZaLeistungSitzung::Oeffnen()
{
    // The list must be known before the range is set and before Insert, whose AfterInsert handler
    // writes it into the new row.
    Liste = TdlgZaArtikelSuchen::AktuelleListe;
    // Opened ahead of the references, because their calculated text needs this cursor active.
    tblSuchen.Open();
    tblArtikel.Open();
    tblBEMAREF.Open();
    BereichSetzen();
    tblArtikel.Insert();
}

void TZaLeistungSitzung::Schliessen()
{
    // A reference still being typed is dropped before the cursors close; the details then close
    // ahead of their master.
    Abbrechen(tblBEMAREF);
    for (TTable* T : {&tblBEMAREF, &tblArtikel, &tblSuchen})
        T->Close();
}

bool TZaLeistungSitzung::Bearbeitet() const
{
    return ::Bearbeitet(tblArtikel);
}

void TZaLeistungSitzung::BereichSetzen()
{
    tblArtikel.SetRange({Liste}, {Liste});
}

void TZaLeistungSitzung::tblArtikelAfterInsert(TDataSet& D)
{
    D.FieldByName(Liste_).SetAsInteger(Liste);
    D.FieldByName(QStringLiteral("TechSplit")).SetAsBoolean(false);
    D.FieldByName(QStringLiteral("Abteilung")).SetAsInteger(1);
    D.FieldByName(QStringLiteral("Kenner")).SetAsInteger(0);
    D.FieldByName(QStringLiteral("Kronen")).SetAsInteger(0);
    D.FieldByName(QStringLiteral("Privat")).SetAsInteger(0);
    D.FieldByName(QStringLiteral("Versand")).SetAsBoolean(false);
    D.FieldByName(QStringLiteral("CE_Kennz")).SetAsBoolean(false);
    // Comes after the defaults, so that they count as the untouched state against which
    // ZeileAbgeben later tests for typing.
    NeuVorgabe.Merken(D);
}

// The callbacks hold this session's pointer, so the structure must not outlive the session; the
// callers here use it for one call.
TArtikelEditorKern TZaLeistungSitzung::Kern()
{
    // A new practice service holds nothing typed before its number and is
    // searched among its own rows.
    return {tblArtikel, Titel, Liste, [this] { Speichern(); }, [this] { BereichSetzen(); }, {}, nullptr, {}};
}

void TZaLeistungSitzung::NummerBetreten()
{
    // Stores a changed service before its number can be altered. A service still being inserted,
    // or one without a number, is left alone.
    if (tblArtikel.State() == dsEdit && !tblArtikel.FieldByName(Nummer_).AsString().isEmpty())
        Speichern();
}

TZaLeistungSitzung::TFokus TZaLeistungSitzung::NummerVerlassen(const QString& Text)
{
    return ArtikelNummerVerlassen(Kern(), Text);
}

bool TZaLeistungSitzung::ListeWechseln(int NeueListe)
{
    return ArtikelListeWechseln(Kern(), NeueListe);
}

void TZaLeistungSitzung::Speichern()
{
    if (Bearbeitet())
        tblArtikel.Post();
}

void TZaLeistungSitzung::Loeschen()
{
    // A new service has no stored row yet, so cancelling is enough; BeforeCancel drops its pending
    // reference as well.
    if (tblArtikel.State() == dsInsert) {
        tblArtikel.Cancel();
        return;
    }
    if (!tblArtikel.IsEmpty())
        tblArtikel.Delete();
}

bool TZaLeistungSitzung::SchliessenAbfragen()
{
    return ArtikelSchliessenAbfragen(Kern());
}

bool TZaLeistungSitzung::ZeileAbgeben()
{
    // Whether the new service holds typing decides here only: the number
    // field of this editor starts a new service of its own.
    TArtikelEditorKern K = Kern();
    K.NeuGetippt = [this] {
        if (tblArtikel.State() != dsInsert)
            return false;
        // Brings input still held by the bound controls into the record, otherwise the comparison
        // would miss the last field typed.
        tblArtikel.UpdateRecord();
        return NeuVorgabe.Getippt(tblArtikel);
    };
    return ArtikelZeileAbgeben(K, OhneNummerLeistung);
}

bool TZaLeistungSitzung::NeueLeistung()
{
    if (!ZeileAbgeben())
        return false;
    tblArtikel.Insert();
    return true;
}

QString TZaLeistungSitzung::NaviText() const
{
    return ArtikelNaviText(tblArtikel);
}

// True only while the reference table holds no row at all. The separate cursor is needed because
// tblBEMAREF is limited to the shown service and would look empty for any service without
// references.
bool TZaLeistungSitzung::GozSichtbar()
{
    if (!ReferenzenSichtbar() || !DsWinVorhanden)
        return false;
    // Counted over the whole file, not the references of the shown service.
    TTable Alle;
    Alle.SetDatabaseName(tblBEMAREF.DatabaseName());
    Alle.SetTableName(tblBEMAREF.TableName());
    Alle.ReadOnly = true;
    Alle.Open();
    const bool Leer = Alle.IsEmpty();
    Alle.Close();
    return Leer;
}

// A source row with number " 12a" and alternatives "x1,,x2" yields two references of list 1,
// number "12A", to "X1" and "X2" in list 0. True means the run was committed, even if no row
// matched.
bool TZaLeistungSitzung::GozAusDsWinHolen()
{
    const QString Pfad = BugoDatei(Settings.DsWinPfad);
    if (!FileExistsNoCase(Pfad)) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("Die DS-WIN-PLUS Datei :") + QLatin1Char('\r') + QDir::toNativeSeparators(Pfad) +
                    QLatin1Char('\r') + QStringLiteral("ist nicht vorhanden !"));
        return false;
    }
    Abbrechen(tblBEMAREF);
    // The fetched rows are no typing on the service shown.
    const bool Unberuehrt = !Bearbeitet();
    const auto Zurueck = qScopeGuard([this, Unberuehrt] {
        if (Unberuehrt && tblArtikel.State() == dsEdit && !tblArtikel.Modified())
            tblArtikel.Cancel();
    });
    // While linked, the cursor would tie appended rows to the shown service; unlinked, each row
    // keeps the number written below.
    ReferenzenBinden(false);
    bool Erfolg = true;
    try {
        TDBF Bugo;
        Bugo.ReadOnly = true;
        Bugo.SetTableName(Pfad);
        Bugo.Open();
        TField& GebNr = Bugo.FieldByName(QStringLiteral("GEBNR"));
        TField& Alternativ = Bugo.FieldByName(QStringLiteral("ALTERNATIV"));
        // Declared inside the try block, so unwinding ends it before the handler runs and the
        // Refresh there reads the table as it is after the rollback.
        TTransactionScope Transaktion(*tblBEMAREF.DatabaseObject());
        for (Bugo.First(); !Bugo.Eof(); Bugo.Next()) {
            const QString Nr = GebNr.AsString().trimmed().toUpper();
            // Only numbers present as services of list 1 get references. Nr is a copy, so the
            // calculated field may move tblSuchen during the appends without harm.
            if (Nr.isEmpty() || !tblSuchen.FindKey({1, Nr}))
                continue;
            for (const QString& Goz : GozAlternativen(Alternativ.AsString())) {
                tblBEMAREF.Append();
                tblBEMAREF.FieldByName(Liste_).SetAsInteger(1);
                tblBEMAREF.FieldByName(Nummer_).SetAsString(Nr);
                tblBEMAREF.FieldByName(QStringLiteral("GOZListe")).SetAsInteger(0);
                tblBEMAREF.FieldByName(QStringLiteral("GOZNummer")).SetAsString(Goz);
                tblBEMAREF.Post();
            }
        }
        Bugo.Close();
        Transaktion.Commit();
    } catch (const Exception& E) {
        // Nothing of the run stays: the transaction is rolled back.
        Erfolg = false;
        // Drops the half-filled row first, so that restoring the link cannot meet a pending
        // insert.
        Abbrechen(tblBEMAREF);
        ReferenzenBinden(true);
        tblBEMAREF.Refresh();
        MessageBeep(TBeepKind::Error);
        ShowMessage(E.Message());
        return false;
    }
    ReferenzenBinden(true);
    tblBEMAREF.Refresh();
    return Erfolg;
}
