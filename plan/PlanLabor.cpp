// The laboratory of the booking: the list the user chooses from, the display
// of the booking's laboratory and the switch of the catalogue database to
// that laboratory's folder.
#include "plan/PlanSitzung.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/FileNames.h"

namespace {
// Keeps three things in step: the list tblTLabor, the laboratory number in the booking and the
// folder the catalogue database reads. The list is copied from the address rows of type 19.
// Choosing an entry writes its number into the booking first, because LaborAnzeigen and then
// LaborWechseln work from that field. Switching the folder closes the catalogue, so its tables are
// opened again and the group bar is refilled afterwards.
const int LaborTyp = 19;

bool Bearbeitet(const TDataSet& DataSet)
{
    return DataSet.State() == dsEdit || DataSet.State() == dsInsert;
}

// The first parameter line carries the "Path=" entry that LaborWechseln compares and replaces;
// further lines stay as they are.
QString ErsteZeile(const TDatabase& Db)
{
    return Db.Params().isEmpty() ? QString() : Db.Params().first();
}

void ErsteZeileSetzen(TDatabase& Db, const QString& Zeile)
{
    QStringList Params = Db.Params();
    if (Params.isEmpty())
        Params << Zeile;
    else
        Params[0] = Zeile;
    Db.SetParams(Params);
}
}  // namespace

void TPlanSitzung::LaborListeFuellen()
{
    if (!tblTLabor.Active())
        tblTLabor.Open();
    if (!tblAdressen.Active())
        tblAdressen.Open();
    try {
        // The own laboratory is the row with an empty number. It is created when missing, so the
        // walk below finds at least one row of this type.
        if (!tblAdressen.FindKey({LaborTyp, QString()})) {
            tblAdressen.Append();
            tblAdressen.FieldByName(QStringLiteral("Typ")).SetAsInteger(LaborTyp);
            tblAdressen.FieldByName(QStringLiteral("Nummer")).SetAsString(QString());
            tblAdressen.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Eigenlabor"));
            tblAdressen.Post();
        }
        tblAdressen.SetRange({LaborTyp}, {LaborTyp});
        tblAdressen.First();
        while (!tblAdressen.Eof()) {
            tblTLabor.Append();
            tblTLabor.FieldByName(QStringLiteral("Nummer"))
                .SetAsString(tblAdressen.FieldByName(QStringLiteral("Nummer")).AsString());
            tblTLabor.FieldByName(QStringLiteral("Name"))
                .SetAsString(tblAdressen.FieldByName(QStringLiteral("Name")).AsString());
            tblTLabor.Post();
            // Without several laboratories only the own one, which sorts first.
            if (!Settings.MehrLaborModus)
                break;
            tblAdressen.Next();
        }
    } catch (...) {
        // A row left half entered is dropped before the range is lifted and the table closed. The
        // error then goes on to the caller.
        if (Bearbeitet(tblAdressen))
            tblAdressen.Cancel();
        tblAdressen.CancelRange();
        tblAdressen.Close();
        throw;
    }
    tblAdressen.CancelRange();
    tblAdressen.Close();
}

void TPlanSitzung::LaborAnzeigen()
{
    if (!tblTLabor.Active())
        tblTLabor.Open();
    const bool Buchung = tblBuchung.Active() && !tblBuchung.IsEmpty();
    // Without a booking the number is empty, which is the key of the own laboratory.
    const QString LaborNr = Buchung ? tblBuchungLaborNr().AsString() : QString();
    // A number that is not in the list falls back to the first row, and an existing booking takes
    // over that row's number. The change is not posted here.
    if (!tblTLabor.FindKey({LaborNr})) {
        tblTLabor.First();
        if (tblTLabor.IsEmpty())
            return;
        if (Buchung) {
            if (!Bearbeitet(tblBuchung))
                tblBuchung.Edit();
            tblBuchungLaborNr().SetAsString(tblTLabor.FieldByName(QStringLiteral("Nummer")).AsString());
        }
    }
    const QString Name = tblTLabor.FieldByName(QStringLiteral("Name")).AsString();
    Anzeige.luLabor.Caption = Name;
    // The name "Eigenlabor" gives the suffix " (Eigenlabor)", with the leading blank so that it
    // can follow other text directly.
    ActiveLabSuffix = QStringLiteral(" (") + Name + QLatin1Char(')');
    ActiveLabNumber = tblTLabor.FieldByName(QStringLiteral("Nummer")).AsString();
    Anzeige.Melden();
}

bool TPlanSitzung::KatalogTabellenOeffnen(bool DialogNeu)
{
    // The per-tooth planning dialog reads the catalogue of the former folder.
    ZahnPlanungDialog.reset();
    try {
        if (GzsDB) {
            for (TDataSet* T : std::initializer_list<TDataSet*>{&GzsDB->tblArtikel, &GzsDB->tblAusblend, &GzsDB->tblGruppe, &GzsDB->tblJumSymb,
                              &GzsDB->tblJumbo, &GzsDB->tbJumboIdx, &GzsDB->tblJumZeil, &GzsDB->tbJumPosIdx})
                T->Open();
        }
        if (frmMain)
            frmMain->tblArtikel.Open();
        for (TDataSet* T : std::initializer_list<TDataSet*>{&tblTranslate, &tblJumSym, &tblJumSymZK, &tblJumbo,
                                                            &tblTmpJumbo, &tblTmpJumZeil})
            T->Open();
        // Created last, once the tables it reads are open; an error in any earlier step returns
        // false without a dialog.
        if (DialogNeu)
            ZahnPlanungDialog = Dialoge.Erzeugen(QStringLiteral("TdlgZahnPlanung"));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TPlanSitzung::LaborWechseln(const QString& Labor)
{
    if (!Settings.MehrLaborModus || !frmMain)
        return;
    TDatabase& Dental = frmMain->dbDental;
    TDatabase& Katalog = frmMain->dbVozevaRaved;
    // The caller passes "Labor" plus the number, so the empty number of the own laboratory arrives
    // as plain "Labor" and takes the path of dbDental. Number "3" arrives as "Labor3" and leads to
    // the folder Labor3 under DatenPfad.
    const bool Eigenes = Labor.isEmpty() || Labor == QStringLiteral("Labor");
    const QString Ordner = JoinPath(Settings.DatenPfad, Labor);
    const QString Ziel = Eigenes ? ErsteZeile(Dental) : QStringLiteral("Path=") + Ordner;
    const QString Vorher = ErsteZeile(Katalog);
    // An unchanged path spares closing the database and reopening its tables; the selection and
    // the sums below are still renewed.
    if (Vorher != Ziel) {
        Katalog.Close();
        ErsteZeileSetzen(Katalog, Ziel);
        try {
            Katalog.Open();
        } catch (const std::exception& E) {
            // The screen keeps the catalogue it had rather than none.
            const QString Meldung = QString::fromUtf8(E.what());
            // The old path goes back in and the catalogue and its tables are reopened before the
            // error is raised, so the caller gets the message with the former laboratory's
            // catalogue in use.
            Katalog.Close();
            ErsteZeileSetzen(Katalog, Vorher);
            Katalog.Open();
            KatalogTabellenOeffnen(true);
            // For the own laboratory the folder is cut out of the parameter line: mid(5) drops the
            // five characters of "Path=".
            throw Exception(QStringLiteral("Der Katalog des Labors im Ordner \"%1\" kann nicht geöffnet werden.")
                                .arg(Eigenes ? Ziel.mid(5) : Ordner) +
                            QChar(13) + Meldung);
        }
        KatalogTabellenOeffnen(true);
    }
    PlanWahlSetzen();
    try {
        SummenBerechnen();
    } catch (const std::exception&) {
    }
}

void TPlanSitzung::luLaborCloseUp()
{
    if (!Settings.MehrLaborModus)
        return;
    // Without a list row the booking's own number is taken, so the comparison below finds no
    // change and nothing is switched.
    const QString Gewaehlt = tblTLabor.Active() && !tblTLabor.IsEmpty()
                                 ? tblTLabor.FieldByName(QStringLiteral("Nummer")).AsString()
                                 : tblBuchungLaborNr().AsString();
    if (tblBuchungLaborNr().AsString() != Gewaehlt) {
        SummenVeraltet = true;
        if (!Bearbeitet(tblBuchung))
            tblBuchung.Edit();
        tblBuchungLaborNr().SetAsString(Gewaehlt);
        LaborAnzeigen();
        LaborWechseln(QStringLiteral("Labor") + tblBuchungLaborNr().AsString());
        GruppenLeistePhotoFuellen();
    }
    if (Anzeige.BildschirmAktiv)
        Anzeige.edPatientenName.FokusAnfordern = true;
    Anzeige.Melden();
}

void TPlanSitzung::btnLaborBearbeitenClick()
{
    if (!RechtPruefen(QStringLiteral("Kunden"), true))
        return;
    const int Ergebnis = Dialoge.Zeigen(QStringLiteral("TLaborFrm"));
    // LaborListeFuellen only appends and does not clear the list itself, so the table is closed
    // and reopened before it runs.
    tblTLabor.Close();
    tblTLabor.Open();
    LaborListeFuellen();
    LaborAnzeigen();
    // With a single laboratory there is nothing to choose, so the look-up and its drop-down button
    // are disabled.
    const bool Mehrere = tblTLabor.RecordCount() > 1;
    Anzeige.luLabor.Enabled = Mehrere;
    Anzeige.luLaborDropDownKnopf = Mehrere;
    // The window asked for a data maintenance of laboratory prices, which the host runs.
    if (Ergebnis == 5)
        Anzeige.ModalResult = mrCancel;
    Anzeige.Melden();
}
