/*
 * Writes the voucher and its appointments, as the main form holds them, into fresh tables in the
 * private folder and redirects the reports to those copies. The constructor does all the work and
 * may return early, in which case the reports keep reading the stored tables. LeereKopie makes an
 * empty table with the original's layout and ZeileUebernehmen fills it row by row. The destructor
 * ends the redirection, so the object has to live until the print is done.
 */
#include "documents/DruckBeleg.h"

#include "core/ReportTableReplacements.h"
#include "core/TfrmMain.h"
#include "costing/TBelegVorgang.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"

#include <QMap>

#include <functional>

namespace {
const QString Privat = QStringLiteral("DuzozeZevu");

// An empty table in the private folder laid out as the data folder's table;
// its full path.
QString LeereKopie(TTable& Kopie, const QString& Tabelle, const QString& Name)
{
    TTable Vorlage;
    Vorlage.SetDatabaseName(QStringLiteral("Daruze"));
    Vorlage.SetTableName(Tabelle);
    Vorlage.FieldDefsUpdate();
    Vorlage.IndexDefsUpdate();
    Kopie.SetDatabaseName(Privat);
    Kopie.SetTableName(Name);
    Kopie.FieldDefs = Vorlage.FieldDefs;
    Kopie.IndexDefs = Vorlage.IndexDefs;
    // A copy left from an earlier print is dropped, so neither its rows nor an outdated layout
    // survive.
    if (TDatabase* Db = Kopie.DatabaseObject(); Db && Db->TableExists(Name))
        Kopie.DeleteTable();
    Kopie.CreateTable();
    Kopie.Open();
    return JoinPath(Kopie.DatabaseObject()->Directory(), Name);
}

void ZeileUebernehmen(const TDataSet& Von, TDataSet& Nach, const std::function<bool(const QString&)>& Auslassen)
{
    for (int I = 0; I < Nach.FieldCount(); ++I) {
        TField& F = Nach.Fields(I);
        if (F.Calculated() || F.DataType() == ftAutoInc || Auslassen(F.FieldName()))
            continue;
        // Fields are matched by name; one that the source lacks or only calculates stays empty in
        // the copy.
        if (const TField* Q = Von.FindField(F.FieldName()); Q && !Q->Calculated())
            F.SetValue(Q->Value());
    }
}

}  // namespace

TDruckBeleg::TDruckBeleg()
{
    if (!frmMain)
        return;
    TTable& Beleg = frmMain->tblBelege;
    // A voucher just being entered can leave the table empty and still have a row to print, hence
    // the second test.
    if (!Beleg.Active() || (Beleg.IsEmpty() && !InBearbeitung(Beleg)))
        return;
    // Only the voucher of the plan shown waits for the save; a plan of
    // another voucher prints from what is stored.
    if (PlanSitzung) {
        // A missing, null or zero reference does not count as another voucher, so the copy is
        // still made.
        const TField* Referenz = PlanSitzung->tblBuchung.FindField(QStringLiteral("BelegReferenz"));
        if (Referenz && !Referenz->IsNull() && Referenz->AsInteger() != 0 &&
            Referenz->AsInteger() != Beleg.FieldByName(QStringLiteral("Referenz")).AsInteger())
            return;
    }
    QMap<QString, QString> Ersatz;
    TTable BelegKopie;
    Ersatz.insert(QStringLiteral("BELEG.DB"), LeereKopie(BelegKopie, QStringLiteral("BELEG.DB"), QStringLiteral("DruckBeleg.db")));
    BelegKopie.Append();
    ZeileUebernehmen(Beleg, BelegKopie, [](const QString&) { return false; });
    BelegKopie.Post();

    TTempTable& Termine = frmMain->tblTTermine;
    if (Termine.Active()) {
        TTable TerminKopie;
        Ersatz.insert(QStringLiteral("TERMINE.DB"),
                      LeereKopie(TerminKopie, QStringLiteral("TERMINE.DB"), QStringLiteral("DruckTermine.db")));
        // Has to come before the bookmark and the loop, since both rely on a settled current row.
        OffenenTerminAbschliessen(Termine);
        const int Referenz = Beleg.FieldByName(QStringLiteral("Referenz")).AsInteger();
        const TBookmark Stelle = Termine.GetBookmark();
        Termine.DisableControls();
        for (Termine.First(); !Termine.Eof(); Termine.Next()) {
            TerminKopie.Append();
            ZeileUebernehmen(Termine, TerminKopie,
                             [](const QString& Feld) { return Feld.compare(QLatin1String("Referenz"), Qt::CaseInsensitive) == 0; });
            // The appointments take the number of the voucher copied above, whatever their working
            // rows hold, so the report can join the two.
            TerminKopie.FieldByName(QStringLiteral("Referenz")).SetAsInteger(Referenz);
            TerminKopie.Post();
        }
        if (Termine.BookmarkValid(Stelle))
            Termine.GotoBookmark(Stelle);
        Termine.EnableControls();
    }
    SetReportTableReplacements(Ersatz);
    Gesetzt = true;
}

TDruckBeleg::~TDruckBeleg()
{
    // Empties the whole replacement list instead of restoring an earlier one, so two of these
    // objects must not overlap.
    if (Gesetzt)
        SetReportTableReplacements({});
}
