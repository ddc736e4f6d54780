/*
 * Sets up the tables of the jumbo catalogue, links them and keeps their numbers, calculated fields
 * and dependent lines in order. Groups lead to symbols, symbols to jumbos and jumbos to their
 * lines, each table showing only what belongs to the current row of the one above; the current
 * cost bearer narrows the lines further. New rows get the highest number plus one on insert, and
 * TCounterTable tries once more with a fresh number when another station was faster. Deleting a
 * jumbo takes its lines along in the same transaction. A jumbo can also be copied from a template
 * catalogue, with its lines and, where both catalogues have them, its practice lines.
 */
#include "core/TGzsDB.h"
#include "core/TabellenFehler.h"

#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/FileNames.h"

#include <QFileInfo>
#include <QStringList>

#include <initializer_list>
#include <optional>

// Null while no module is registered. The constructor does not set it; the destructor clears it
// only when it names the object being destroyed.
TGzsDB* GzsDB = nullptr;

namespace {

const QString VozevaRaved = QStringLiteral("VozevaRaved");
const QString Daruze = QStringLiteral("Daruze");
const QString DuzozeZevu = QStringLiteral("DuzozeZevu");
const QString Counter = QStringLiteral("Counter");
const QString PracticeLineTable = QStringLiteral("ZaGZSJumZeil.db");

// The hide table's numbers of the catalogue tables.
constexpr int DateiGruppen = 1, DateiSymbole = 2, DateiJumbos = 3, DateiOCGruppen = 10, DateiOCJumbos = 11;

// Gives 32 names in the two-digit tooth scheme, quadrant first: quadrant 2 and tooth 3 give 2 * 10
// + 3, so the prefix "Zahn" leads to "Zahn23". The list runs from 11 to 18, then 21 to 28, up to
// 48.
QStringList ToothFields(const QString& Prefix)
{
    QStringList Names;
    for (int Quadrant = 1; Quadrant <= 4; ++Quadrant)
        for (int Tooth = 1; Tooth <= 8; ++Tooth)
            Names << Prefix + QString::number(Quadrant * 10 + Tooth);
    return Names;
}

// An empty Order leaves the table's index setting untouched.
void SetUp(TTable& Table, const QString& Name, const QString& Database, const QString& TableName,
           const QString& Order = QString())
{
    Table.Name = Name;
    Table.SetDatabaseName(Database);
    Table.SetTableName(TableName);
    if (!Order.isEmpty())
        Table.SetIndexFieldNames(Order);
}

// The returned list keeps the order of Names, which callers rely on when they pick fields by
// position. The data set holds the fields; the list only points at them.
QList<TField*> AddFields(TDataSet& DataSet, const QStringList& Names)
{
    QList<TField*> Fields;
    for (const QString& Name : Names)
        Fields << &DataSet.AddDataField(Name);
    return Fields;
}

// CalcHidden writes both fields by name, so a table whose OnCalcFields calls it must declare them.
// tblJumbo adds the two one by one because only one of them is hidden there.
void AddHiddenFlags(TDataSet& DataSet)
{
    DataSet.AddCalcField(QStringLiteral("Ausblenden"), ftInteger);
    DataSet.AddCalcField(QStringLiteral("AlleAusblenden"), ftInteger);
}

void ShowAsCheckBox(TField& Field)
{
    Field.DisplayValues = QStringLiteral("Wahr;Falsch");
}

// Copies the stored fields of Source that Target also stores, by name.
void CopyByName(TDataSet& Source, TDataSet& Target, std::initializer_list<const char*> Except)
{
    for (int i = 0; i < Source.FieldCount(); ++i) {
        const TField& From = Source.Fields(i);
        // Calculated fields are skipped on both sides, since their values come from OnCalcFields
        // and not from the record.
        if (From.Calculated())
            continue;
        bool Skip = false;
        for (const char* Name : Except)
            Skip = Skip || From.FieldName().compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
        // A field the target lacks is passed over without an error, so source and target may have
        // different structures.
        TField* To = Skip ? nullptr : Target.FindField(From.FieldName());
        if (To && !To->Calculated())
            To->SetValue(From.Value());
    }
}

void CancelEdit(TDataSet& DataSet)
{
    // Cancel is called only when an insert or edit is pending, so the function can be used in any
    // state.
    if (DataSet.State() == dsInsert || DataSet.State() == dsEdit)
        DataSet.Cancel();
}

}  // namespace

// ---------------------------------------------------------------------------
// TCounterTable

void TCounterTable::InternalPost(bool Inserting, std::vector<QVariant>& Values, const std::vector<bool>& Changed)
{
    // Edits, and tables without a number source, are posted with no second attempt.
    if (!Inserting || !NextCounter) {
        TTable::InternalPost(Inserting, Values, Changed);
        return;
    }
    // Both insert attempts and the reading of the highest number share this transaction; leaving
    // without Commit takes the work back.
    TTransactionScope Scope(*DatabaseObject());
    try {
        TTable::InternalPost(Inserting, Values, Changed);
    } catch (const EDatabaseError& E) {
        // The failed insert left this file locked in the transaction, so the
        // highest number read now cannot change before the second insert.
        QVariant& Number = Values[static_cast<size_t>(FieldByName(Counter).FieldNo())];
        // An error other than a duplicate key gives 0, which does not exceed a number of 0 or
        // more, so the test below passes the error on.
        const int Free = E.Kind() == TDbErrorKind::KeyViolation ? NextCounter() : 0;
        // Only a number that was taken meanwhile is worth a retry. If 41 was tried and another
        // station has stored 41, Free is 42 and the insert is repeated; if the highest is still
        // 40, Free is 41, so the duplicate lies in some other key and the error goes on.
        if (Free <= Number.toInt())
            throw;
        // Written into the caller's values, so the record carries the number it was really stored
        // under. A second failure is not caught.
        Number = QVariant(static_cast<qint64>(Free));
        TTable::InternalPost(Inserting, Values, Changed);
    }
    Scope.Commit();
}

// Reads through a table object of its own on the same file, so the caller's cursor, range and
// pending edit stay as they are. An empty file gives Start, whatever Floor is; otherwise the
// result never lies below Floor: with Floor 5 and highest number 3 it is max(5, 4) = 5, with
// highest number 8 it is 9.
int TCounterTable::HighestPlusOne(const TTable& Table, int Start, int Floor)
{
    TDatabase* Db = Table.DatabaseObject();
    TTable Numbers(Db ? &Db->Session() : nullptr);
    Numbers.SetDatabaseName(Table.DatabaseName());
    Numbers.SetTableName(Table.TableName());
    // The order by Counter is what makes Last() the highest number.
    Numbers.SetIndexFieldNames(Counter);
    Numbers.Open();
    Numbers.Last();
    if (Numbers.IsEmpty())
        return Start;
    return std::max(Floor, Numbers.FieldByName(Counter).AsInteger() + 1);
}

// The dependents go first, inside the same transaction as the row itself: if either step throws,
// Commit is not reached and neither deletion remains.
void TCounterTable::InternalDelete()
{
    TTransactionScope Scope(*DatabaseObject());
    if (DeleteDependents)
        DeleteDependents();
    TTable::InternalDelete();
    Scope.Commit();
}

// ---------------------------------------------------------------------------
// TJumboVorlagen

TJumboVorlagen::TJumboVorlagen(const QString& DataFolder, TSession* Session)
    : Database(std::make_unique<TDatabase>(Session)), tblJumbo(Session), tblJumZeil(Session)
{
    // The template catalogue lies in a subfolder of the data folder and gets a database of its
    // own, so its tables can have the same file names as the edited catalogue. Neither table is
    // opened here.
    const QString Folder = JoinPath(DataFolder, QStringLiteral("NeueGzsDb"));
    Database->SetDatabaseName(QStringLiteral("GZSPath"));
    Database->SetDirectory(ResolvePathNoCase(Folder));
    SetUp(tblJumbo, QStringLiteral("tblJumbo"), Database->DatabaseName(), QStringLiteral("GZSJumbo.DB"));
    dsJumbo.SetDataSet(&tblJumbo);
    SetUp(tblJumZeil, QStringLiteral("tblJumZeil"), Database->DatabaseName(), QStringLiteral("GZSJumZeil.DB"),
          QStringLiteral("Jumbo;KoTr;Liste;Nummer"));
    tblJumZeil.SetMasterSource(&dsJumbo);
    // Only the first index field, Jumbo, is bound to the master's Counter. The template's lines
    // therefore show for all cost bearers, unlike TGzsDB's line table, which also binds KoTr.
    tblJumZeil.SetMasterFields(Counter);
}

// Defined here, where TDatabase is a complete type, as the deletion through the unique_ptr needs.
TJumboVorlagen::~TJumboVorlagen() = default;

// ---------------------------------------------------------------------------
// TGzsDB

TGzsDB::TGzsDB(TSession* Session)
    : tblGruppe(Session), tblJumSymb(Session), tblJumbo(Session), tblJumZeil(Session), tbJumboIdx(Session),
      tbJumPosIdx(Session), tblArtikel(Session), tblZaArtikel(Session), tblKoTr(Session), tblKoTrPraxis(Session),
      tblKoTrSuch(Session), tblKoTrPraxisSuch(Session), tblTitel(Session), tblKredit(Session),
      tblPraxisPreislisten(Session), tblAusblend(Session), tblZaAusblend(Session), tblOCG(Session), tblOCJ(Session),
      tblOCZ(Session), ttClipJumbo(Session), ttClipJumpos(Session)
{
    // The order matters: links, fields and handlers must stand before the tables open, because
    // opening already fills calculated fields and fires tblKredit's AfterOpen.
    SetUpTables();
    DeclareFields();
    ConnectEvents();
    OpenTables();
}

// Details first, so no master change reaches a detail that is half closed.
// An edit left open is dropped: detaching would post it.
TGzsDB::~TGzsDB()
{
    // Another instance may be the registered one; its pointer must stay.
    if (GzsDB == this)
        GzsDB = nullptr;
    for (TTable* T : {static_cast<TTable*>(&tblJumZeil), static_cast<TTable*>(&tblJumbo), &tblJumSymb}) {
        // Each table has its own try block, so a failure at one does not keep the others from
        // being detached, and nothing leaves the destructor.
        try {
            CancelEdit(*T);
            T->SetMasterSource(nullptr);
        } catch (...) {
        }
    }
}

// A detail table's index must begin with the fields its master fills, in the same order:
// "Gruppe;Position" of tblJumSymb takes the group's Counter as Gruppe and sorts the rest by
// Position. Changing an index here therefore means checking the master fields at the end of the
// method.
void TGzsDB::SetUpTables()
{
    SetUp(tblGruppe, QStringLiteral("tblGruppe"), VozevaRaved, QStringLiteral("GZSGruppe.db"),
          QStringLiteral("Position;Bezeichnung"));
    SetUp(tblJumSymb, QStringLiteral("tblJumSymb"), VozevaRaved, QStringLiteral("GZSJumSym.DB"),
          QStringLiteral("Gruppe;Position"));
    SetUp(tblJumbo, QStringLiteral("tblJumbo"), VozevaRaved, QStringLiteral("GZSJumbo.DB"), QStringLiteral("JumSym"));
    SetUp(tblJumZeil, QStringLiteral("tblJumZeil"), VozevaRaved, QStringLiteral("GZSJumZeil.DB"),
          QStringLiteral("Jumbo;KoTr"));
    // The two index tables read the same files as tblJumbo and tblJumZeil, but ordered by Counter
    // and without a master, so their last row has the highest number of the whole file. OpenTables
    // leaves them out; NextCounter opens them when needed.
    SetUp(tbJumboIdx, QStringLiteral("tbJumboIdx"), VozevaRaved, QStringLiteral("GZSJumbo.DB"), Counter);
    SetUp(tbJumPosIdx, QStringLiteral("tbJumPosIdx"), VozevaRaved, QStringLiteral("GZSJumZeil.DB"), Counter);
    // Its stored settings name "Daruze"; the module reads the catalogue's services.
    SetUp(tblArtikel, QStringLiteral("tblArtikel"), Daruze, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"));
    tblArtikel.SetDatabaseName(VozevaRaved);
    SetUp(tblZaArtikel, QStringLiteral("tblZaArtikel"), Daruze, QStringLiteral("ZaARTIKEL.DB"),
          QStringLiteral("Liste;Nummer"));
    SetUp(tblKoTr, QStringLiteral("tblKoTr"), Daruze, QStringLiteral("GZSKoTr.db"), Counter);
    SetUp(tblKoTrPraxis, QStringLiteral("tblKoTrPraxis"), Daruze, QStringLiteral("ZaGZSKoTr.db"), Counter);
    // The search tables name the cost bearer files a second time with another order, so a search
    // on them does not move tblKoTr, whose moves refresh the jumbo.
    SetUp(tblKoTrSuch, QStringLiteral("tblKoTrSuch"), Daruze, QStringLiteral("GZSKOTR.DB"),
          QStringLiteral("Privat;Vorgabe"));
    SetUp(tblKoTrPraxisSuch, QStringLiteral("tblKoTrPraxisSuch"), Daruze, QStringLiteral("ZAGZSKOTR.DB"),
          QStringLiteral("Privat;Vorgabe"));
    SetUp(tblTitel, QStringLiteral("tblTitel"), Daruze, QStringLiteral("Titel.DB"));
    SetUp(tblKredit, QStringLiteral("tblKredit"), Daruze, QStringLiteral("GzsKredit.db"));
    SetUp(tblPraxisPreislisten, QStringLiteral("tblPraxisPreislisten"), Daruze, QStringLiteral("ZAPREISLISTEN.DB"),
          Counter);
    SetUp(tblAusblend, QStringLiteral("tblAusblend"), VozevaRaved, QStringLiteral("GZSAUSBLEND.DB"),
          QStringLiteral("Kunde;Datei;Datensatz"));
    SetUp(tblZaAusblend, QStringLiteral("tblZaAusblend"), Daruze, QStringLiteral("ZAGZSAUSBLEND.DB"),
          QStringLiteral("Kunde;Datei;Datensatz"));
    SetUp(tblOCG, QStringLiteral("tblOCG"), Daruze, QStringLiteral("GZSOCG.DB"));
    SetUp(tblOCJ, QStringLiteral("tblOCJ"), Daruze, QStringLiteral("GZSOCJ.DB"), QStringLiteral("Gruppe;Position"));
    SetUp(tblOCZ, QStringLiteral("tblOCZ"), Daruze, QStringLiteral("GZSOCZ.DB"), QStringLiteral("OCREF;AllowedOn"));
    // These two work tables are opened exclusively and lie in a separate database. Neither
    // DeclareFields nor OpenTables touches them.
    for (TTempTable* T : {&ttClipJumbo, &ttClipJumpos}) {
        T->Exclusive = true;
        T->TableType = ttParadox;
    }
    SetUp(ttClipJumbo, QStringLiteral("ttClipJumbo"), DuzozeZevu, QStringLiteral("ClipJum.db"));
    SetUp(ttClipJumpos, QStringLiteral("ttClipJumpos"), DuzozeZevu, QStringLiteral("ClipJump.db"));

    dsGruppe.SetDataSet(&tblGruppe);
    dsJumSymb.SetDataSet(&tblJumSymb);
    dsJumbo.SetDataSet(&tblJumbo);
    dsJumZeil.SetDataSet(&tblJumZeil);
    dsArtikel.SetDataSet(&tblArtikel);
    dsKoTr.SetDataSet(&tblKoTr);
    dsKoTrPraxis.SetDataSet(&tblKoTrPraxis);
    dsKredit.SetDataSet(&tblKredit);
    dsZaArtikel.SetDataSet(&tblZaArtikel);
    dsPraxisPreislisten.SetDataSet(&tblPraxisPreislisten);
    dsOCJ.SetDataSet(&tblOCJ);

    // The chain runs group, symbol, jumbo, line. Master fields are matched by position with the
    // detail's index fields, so one name, Counter, fills Gruppe in tblJumSymb and JumSym in
    // tblJumbo.
    tblJumSymb.SetMasterSource(&dsGruppe);
    tblJumSymb.SetMasterFields(Counter);
    tblJumbo.SetMasterSource(&dsJumSymb);
    tblJumbo.SetMasterFields(Counter);
    // The jumbo's KoTr is calculated: the lines follow the current cost bearer.
    tblJumZeil.SetMasterSource(&dsJumbo);
    // Matched with the index "Jumbo;KoTr": jumbo 12 under cost bearer 3 shows the lines with Jumbo
    // 12 and KoTr 3, and none that were entered for cost bearer 4.
    tblJumZeil.SetMasterFields(QStringLiteral("Counter;KoTr"));
}

// Declares which stored fields each table offers and adds the calculated ones. The order of the
// calls is the order of the fields, which the grids follow. A stored field missing here cannot be
// reached through the table, which is why AppendCopy opens an extra view of the line file.
void TGzsDB::DeclareFields()
{
    AddFields(tblJumSymb, {QStringLiteral("Counter"), QStringLiteral("Gruppe"), QStringLiteral("Position"),
                           QStringLiteral("Planung"), QStringLiteral("SymPlan"), QStringLiteral("Bezeichnung"),
                           QStringLiteral("Beschreibung")});
    // Not stored for symbols or jumbos; CalcKoTr fills it from the current cost bearer. In the
    // line table KoTr is a stored field.
    tblJumSymb.AddCalcField(QStringLiteral("KoTr"), ftInteger);
    AddFields(tblJumSymb, {QStringLiteral("TextVerweis"), QStringLiteral("PlanungExport"), QStringLiteral("DrawAs"),
                           QStringLiteral("DrawLegende"), QStringLiteral("LinkSymbol"),
                           QStringLiteral("LinkDraufsicht")});
    AddHiddenFlags(tblJumSymb);
    AddFields(tblJumSymb, {QStringLiteral("ExportFlag"), QStringLiteral("Primaerteil"), QStringLiteral("Prio"),
                           QStringLiteral("GruTextVerweis"), QStringLiteral("KD_NEU"), QStringLiteral("BefundAuswahl"),
                           QStringLiteral("DefektSymbol"), QStringLiteral("Defekt")});

    // Grids show the jumbo's name and what follows the hidden flag.
    QList<TField*> Hidden = AddFields(tblJumbo, QStringList{QStringLiteral("Bezeichnung"), QStringLiteral("Counter"),
                                                            QStringLiteral("Kostentraeger"), QStringLiteral("KdNum")}
                                                    + ToothFields(QStringLiteral("Zahn"))
                                                    + QStringList{QStringLiteral("Planung"), QStringLiteral("JumSym"),
                                                                  QStringLiteral("Gold"), QStringLiteral("Zaehne"),
                                                                  QStringLiteral("Fertigteile")});
    // takeFirst removes Bezeichnung from the list, so the loop below, which hides everything left
    // in it, does not reach it. Bezeichnung must stay the first name in the list above.
    Hidden.takeFirst()->SetDisplayWidth(54);
    Hidden << &tblJumbo.AddCalcField(QStringLiteral("KoTr"), ftInteger)
           << &tblJumbo.AddDataField(QStringLiteral("TeleskopFlag"))
           << &tblJumbo.AddCalcField(QStringLiteral("Ausblenden"), ftInteger);
    for (TField* F : Hidden)
        F->Visible = false;
    // Added after the hiding loop and therefore visible, as are the fields that follow.
    tblJumbo.AddCalcField(QStringLiteral("AlleAusblenden"), ftInteger);
    AddFields(tblJumbo, ToothFields(QStringLiteral("KpZahn")) + QStringList{QStringLiteral("KD_NEU"), QStringLiteral("RVNR")});

    AddFields(tblJumZeil, {QStringLiteral("Counter"), QStringLiteral("Jumbo"), QStringLiteral("Liste"),
                           QStringLiteral("Nummer"), QStringLiteral("Kostentraeger"), QStringLiteral("PosTyp"),
                           QStringLiteral("FunAest"), QStringLiteral("ZusPos"), QStringLiteral("Anzahl")});
    // Not stored in the line: the calc handler looks the name up in tblArtikel by Liste and
    // Nummer.
    tblJumZeil.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 40);
    AddFields(tblJumZeil, {QStringLiteral("KoTr"), QStringLiteral("Teleskop"), QStringLiteral("Preis")});

    AddFields(tblGruppe, {QStringLiteral("Counter"), QStringLiteral("Position"), QStringLiteral("Bezeichnung"),
                          QStringLiteral("Beschreibung"), QStringLiteral("Bild"), QStringLiteral("PhotoBild")});
    AddHiddenFlags(tblGruppe);
    tblGruppe.AddDataField(QStringLiteral("ImportWahlJeZahn"));

    QStringList Preise;
    // Gives the ten names Preis0 to Preis9, used for both price tables below.
    for (int i = 0; i <= 9; ++i)
        Preise << QStringLiteral("Preis%1").arg(i);
    AddFields(tblArtikel, QStringList{QStringLiteral("Liste"), QStringLiteral("Nummer"), QStringLiteral("Bezeichnung"),
                                      QStringLiteral("Zusatz"), QStringLiteral("Abteilung"), QStringLiteral("Kenner"),
                                      QStringLiteral("Kronen"), QStringLiteral("Privat"), QStringLiteral("MatBuch")}
                              + Preise
                              + QStringList{QStringLiteral("Effektivwert"), QStringLiteral("Zeitwert"),
                                            QStringLiteral("Standzeit"), QStringLiteral("TechVorgabe"),
                                            QStringLiteral("TechSplit"), QStringLiteral("PlanGruppe"),
                                            QStringLiteral("TerminGruppe"), QStringLiteral("MNGruppe"),
                                            QStringLiteral("MaxMenge"), QStringLiteral("MindestBestand"),
                                            QStringLiteral("Dichte"), QStringLiteral("VerweisListe"),
                                            QStringLiteral("Verweis"), QStringLiteral("MNListe"),
                                            QStringLiteral("MNVerweis"), QStringLiteral("JumboVerweis"),
                                            QStringLiteral("Versand"), QStringLiteral("Erloeskonto"),
                                            QStringLiteral("Eigenlabor"), QStringLiteral("ohneMWST")});
    AddFields(tblZaArtikel, QStringList{QStringLiteral("Liste"), QStringLiteral("Nummer"), QStringLiteral("Bezeichnung"),
                                        QStringLiteral("Privat")}
                                + Preise
                                + QStringList{QStringLiteral("Effektivwert"), QStringLiteral("Zeitwert"),
                                              QStringLiteral("Zusatz"), QStringLiteral("Begruendung"),
                                              QStringLiteral("Kenner"), QStringLiteral("ohneMWST"),
                                              QStringLiteral("Versand")});

    const QList<TField*> KoTr = AddFields(tblKoTr, {QStringLiteral("Kostentraeger"), QStringLiteral("Privat"),
                                                    QStringLiteral("Counter"), QStringLiteral("Vorgabe")});
    // The positions follow the list above: 0 is Kostentraeger, 1 is Privat, 2 is Counter.
    // Reordering the names means changing these indexes too.
    KoTr[0]->SetDisplayWidth(40);
    ShowAsCheckBox(*KoTr[1]);
    KoTr[2]->Visible = false;
    for (TTable* T : {&tblKoTrPraxis, &tblKoTrSuch, &tblKoTrPraxisSuch})
        AddFields(*T, {QStringLiteral("Counter"), QStringLiteral("Kostentraeger"), QStringLiteral("Privat"),
                       QStringLiteral("Vorgabe")});
    AddFields(tblTitel, {QStringLiteral("Nummer"), QStringLiteral("Bezeichnung")});
    // The check box belongs to Privat, which last() finds only as long as it ends the list.
    ShowAsCheckBox(*AddFields(tblPraxisPreislisten, {QStringLiteral("Counter"), QStringLiteral("Bezeichnung"),
                                                     QStringLiteral("Privat")})
                        .last());

    TField& Laufzeit = tblKredit.AddDataField(QStringLiteral("Laufzeit"));
    Laufzeit.DisplayFormat = Laufzeit.EditFormat = QStringLiteral("0");
    for (const char* Name : {"Kosten", "Nominal", "Effektiv"}) {
        TField& F = tblKredit.AddDataField(QLatin1String(Name));
        // The display format has a thousands comma that the edit format lacks: 1234.5 is shown
        // grouped, but edited as plain digits with two decimals.
        F.DisplayFormat = QStringLiteral("0,.00");
        F.EditFormat = QStringLiteral("0.00");
    }

    for (TTable* T : {&tblAusblend, &tblZaAusblend})
        AddFields(*T, {QStringLiteral("RefNummer"), QStringLiteral("Kunde"), QStringLiteral("Datei"),
                       QStringLiteral("Datensatz")});
    AddFields(tblOCG, {QStringLiteral("Counter"), QStringLiteral("Position"), QStringLiteral("Symbol"),
                       QStringLiteral("Bezeichnung"), QStringLiteral("Kurztext")});
    AddHiddenFlags(tblOCG);
    AddFields(tblOCJ, {QStringLiteral("Counter"), QStringLiteral("Gruppe"), QStringLiteral("Position"),
                       QStringLiteral("Symbol"), QStringLiteral("Bezeichnung"), QStringLiteral("Kurztext")});
    AddHiddenFlags(tblOCJ);
    tblOCJ.AddDataField(QStringLiteral("Kurztext1"));
    AddFields(tblOCZ, {QStringLiteral("Counter"), QStringLiteral("OCREF"), QStringLiteral("AllowedOn"),
                       QStringLiteral("Jumbo"), QStringLiteral("JumboPlanung"), QStringLiteral("JumSym"),
                       QStringLiteral("ValidFor"), QStringLiteral("ValidPlan")});
}

// Handlers pass the number under which the hide table knows their table. A wrong number would not
// raise an error, but would look up the hide rows of another table.
void TGzsDB::ConnectEvents()
{
    tblGruppe.OnCalcFields = [this](TDataSet& D) { CalcHidden(D, DateiGruppen); };
    tblJumSymb.OnCalcFields = [this](TDataSet& D) {
        CalcKoTr(D);
        CalcHidden(D, DateiSymbole);
    };
    tblJumbo.OnCalcFields = [this](TDataSet& D) {
        CalcKoTr(D);
        CalcHidden(D, DateiJumbos);
    };
    tblOCG.OnCalcFields = [this](TDataSet& D) { CalcHidden(D, DateiOCGruppen); };
    tblOCJ.OnCalcFields = [this](TDataSet& D) { CalcHidden(D, DateiOCJumbos); };
    // Both filters test only for rows hidden from all customers. Filtering itself is not switched
    // on here.
    tblJumbo.OnFilterRecord = [this](TDataSet& D, bool& Accept) { FilterHidden(D, DateiJumbos, Accept); };
    tblOCJ.OnFilterRecord = [this](TDataSet& D, bool& Accept) { FilterHidden(D, DateiOCJumbos, Accept); };

    tblJumZeil.OnCalcFields = [this](TDataSet& D) {
        // While the services are closed the name stays null instead of the lookup failing.
        const QVariant Name = tblArtikel.Active()
            ? tblArtikel.Lookup(QStringLiteral("Liste;Nummer"), D.FieldValues(QStringLiteral("Liste;Nummer")),
                                QStringLiteral("Bezeichnung"))
            : QVariant();
        D.FieldByName(QStringLiteral("Bezeichnung")).SetValue(Name);
    };

    tblJumbo.OnNewRecord = [this](TDataSet& D) { tblJumboNewRecord(D); };
    // The number set on insert is provisional, since another station can take it before the post.
    // NextCounter, set below, lets InternalPost fetch a new one in that case.
    tblJumbo.AfterInsert = [this](TDataSet& D) { D.FieldByName(Counter).SetAsInteger(NextJumboCounter()); };
    tblJumbo.NextCounter = [this] { return NextJumboCounter(); };
    // Called by InternalDelete inside its transaction, before the jumbo itself is deleted.
    tblJumbo.DeleteDependents = [this] { DeleteLinesOfJumbo(); };
    // The catalogue editor points the line-index table at the practice lines
    // while it shows them; this view keeps the laboratory lines, so it counts
    // in its own table file.
    tblJumZeil.NumberFromTable(1);
    tblJumZeil.AfterInsert = [this](TDataSet& D) { D.FieldByName(Counter).SetAsInteger(tblJumZeil.NextCounter()); };

    // A null Field means that the record as a whole changed, as on a move to another cost bearer;
    // a change to a single field is ignored.
    dsKoTr.OnDataChange = [this](TDataSource&, const TField* Field) {
        if (!Field)
            CostBearerMoved();
    };

    tblKredit.AfterOpen = [](TDataSet& D) { D.First(); };
    tblKredit.OnPostError = [this](TDataSet& D, EDatabaseError& E, TDataAction& Action) {
        tblKreditPostError(D, E, Action);
    };
}

void TGzsDB::OpenTables()
{
    // The hide tables, services and cost bearers come before the jumbos, lines, symbols and
    // groups, whose calculated fields read them and would stay empty while they are closed. The
    // casts give the list one common pointer type.
    for (TTable* T : {&tblZaAusblend, &tblAusblend, &tblArtikel, &tblZaArtikel, &tblKoTr, &tblKoTrPraxis,
                      &tblKoTrSuch, &tblKoTrPraxisSuch, static_cast<TTable*>(&tblJumbo),
                      static_cast<TTable*>(&tblJumZeil), &tblJumSymb, &tblGruppe, &tblTitel, &tblKredit,
                      &tblPraxisPreislisten, &tblOCG, &tblOCJ, &tblOCZ})
        TabelleOeffnen(*T);
}

// ---------------------------------------------------------------------------
// Counters

int TGzsDB::NextCounter(TTable& CounterTable)
{
    // The table must be ordered by Counter. Refresh brings in rows that other stations have added,
    // then the last row decides: a highest number of 57 gives 58, an empty table gives 1. The
    // number is not reserved, so two stations can get the same one until one of them posts.
    if (!CounterTable.Active())
        CounterTable.Open();
    CounterTable.Refresh();
    CounterTable.Last();
    return CounterTable.IsEmpty() ? 1 : CounterTable.FieldByName(Counter).AsInteger() + 1;
}

int TGzsDB::NextJumboCounter()
{
    const int Next = NextCounter(tbJumboIdx);
    // Closed again after each count, so the next call opens the file afresh.
    tbJumboIdx.Close();
    return Next;
}

int TGzsDB::NextJumZeilCounter()
{
    // Counts in whatever file tbJumPosIdx names at the moment, and leaves that table open.
    return NextCounter(tbJumPosIdx);
}

void TGzsDB::tblJumboNewRecord(TDataSet& DataSet)
{
    // A new jumbo starts with all 32 Zahn fields set to true; the KpZahn fields are not touched.
    // When copying from a template, CopyByName afterwards overwrites these defaults with the
    // template's values.
    for (const QString& Name : ToothFields(QStringLiteral("Zahn")))
        DataSet.FieldByName(Name).SetAsBoolean(true);
}

// Every line of the jumbo goes, under any cost bearer, not only those the line
// table shows: lines left behind would wait for the table repair as orphans.
void TGzsDB::DeleteLinesOfJumbo()
{
    // Read before anything is deleted, while the cursor still stands on the jumbo in question.
    const QVariant Jumbo = tblJumbo.FieldByName(Counter).Value();
    TTable Lines(&tblJumZeil.DatabaseObject()->Session());
    Lines.SetDatabaseName(tblJumZeil.DatabaseName());
    Lines.SetTableName(tblJumZeil.TableName());
    Lines.SetIndexFieldNames(QStringLiteral("Jumbo;KoTr"));
    tblJumZeil.DisableControls();
    try {
        Lines.Open();
        // A range over the first index field alone spans all KoTr values of the jumbo.
        Lines.SetRange({Jumbo}, {Jumbo});
        // Each deletion shrinks the range, so the loop takes the first row again until none is
        // left. A jumbo without lines passes straight through.
        while (!Lines.IsEmpty()) {
            Lines.First();
            Lines.Delete();
        }
    } catch (...) {
        // The controls are enabled again on both ways out; otherwise the line grid would stay
        // frozen after a failed deletion.
        tblJumZeil.EnableControls();
        throw;
    }
    tblJumZeil.EnableControls();
}

// ---------------------------------------------------------------------------
// Calculated fields and filters

void TGzsDB::CalcKoTr(TDataSet& DataSet)
{
    // Every row gets the number of the cost bearer that is current in tblKoTr, whatever the row
    // holds itself. With tblKoTr closed the field stays unset.
    if (tblKoTr.Active())
        DataSet.FieldByName(QStringLiteral("KoTr")).SetValue(tblKoTr.FieldByName(Counter).Value());
}

void TGzsDB::CalcHidden(TDataSet& DataSet, int Datei)
{
    // The customer comes from the current booking. Without a planning session, an open booking
    // table or an open hide table, both flags stay unset instead of becoming 0.
    if (!PlanSitzung || !PlanSitzung->tblBuchung.Active() || !tblAusblend.Active())
        return;
    const QVariant Kunde = PlanSitzung->tblBuchungKundenNr().Value();
    const QVariant Row = DataSet.FieldByName(Counter).Value();
    // The two flags are independent. With one hide row for all customers on jumbo 12 and customer
    // 5 current, Ausblenden is 0 and AlleAusblenden is 1; a row for customer 5 alone gives 1 and
    // 0.
    DataSet.FieldByName(QStringLiteral("Ausblenden")).SetAsInteger(HiddenFor(Kunde, Datei, Row) ? 1 : 0);
    DataSet.FieldByName(QStringLiteral("AlleAusblenden")).SetAsInteger(HiddenFor(QVariant(), Datei, Row) ? 1 : 0);
}

void TGzsDB::FilterHidden(TDataSet& DataSet, int Datei, bool& Accept)
{
    // Accepts the row unless it is hidden from all customers. A row hidden only from the current
    // customer stays in and can be recognised by Ausblenden. Without a session or an open hide
    // table everything is accepted.
    Accept = !PlanSitzung || !tblAusblend.Active() || !HiddenFor(QVariant(), Datei, DataSet.FieldByName(Counter).Value());
}

// Whether a hide row exists for the customer (null: for all customers).
bool TGzsDB::HiddenFor(const QVariant& Kunde, int Datei, const QVariant& Counter)
{
    // The values must stand in the order of the fields named in the lookup. Counter is the
    // parameter here, the row's number, and covers the field name constant of the same name.
    const QVariant Key = QVariantList{Kunde, Datei, Counter};
    // The lookup gives null when no row matches, so a hide row counts only if its RefNummer has a
    // value.
    return !tblAusblend.Lookup(QStringLiteral("Kunde;Datei;Datensatz"), Key, QStringLiteral("RefNummer")).isNull();
}

// The jumbo's calculated KoTr names the lines' cost bearer: a jumbo that
// stays put shows the new cost bearer's lines.
void TGzsDB::CostBearerMoved()
{
    // Refreshes only in browse state, so a jumbo being entered or edited is left alone. The
    // refresh recalculates KoTr, and with it the master value that selects the lines.
    if (tblJumbo.Active() && tblJumbo.State() == dsBrowse)
        tblJumbo.Refresh();
}

// ---------------------------------------------------------------------------
// Instalment table

void TGzsDB::tblKreditPostError(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action)
{
    // Action stays unchanged for other errors, which then take their usual course.
    if (E.Kind() != TDbErrorKind::KeyViolation)
        return;
    MessageBeep(TBeepKind::Warning);
    ShowMessage(QStringLiteral("Eintrag bereits vorhanden !"));
    // Cancel drops the duplicate entry, and daAbort ends the post without a second message.
    DataSet.Cancel();
    Action = daAbort;
}

// ---------------------------------------------------------------------------
// Copy from a template

void TGzsDB::CopyJumboFromTemplate()
{
    // Without a registered dialog factory the command does nothing.
    if (!CreateJumboSuch)
        return;
    try {
        std::unique_ptr<TJumboSuch> Dialog = CreateJumboSuch(tblJumbo);
        if (Dialog->Execute())
            CopyJumbo(*Dialog);
    } catch (const EDatabaseError& E) {
        // CopyJumbo has already cancelled and rolled back by the time the error arrives here.
        // Exceptions that are not database errors go on to the caller.
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
}

// The jumbo and its lines go in together or not at all.
void TGzsDB::CopyJumbo(TJumboSuch& Dialog)
{
    TDataSet& Zeilen = Dialog.TemplateLines();
    if (!Zeilen.Active())
        Zeilen.Open();
    try {
        AppendCopy(Dialog.TemplateJumbo(), Zeilen);
    } catch (...) {
        // The line is cancelled before its master, so no change of the jumbo meets a line still in
        // edit.
        CancelEdit(tblJumZeil);
        CancelEdit(tblJumbo);
        // The cursor may stand on the jumbo the rollback took back.
        try {
            // A failure of the refresh is swallowed so that the original error is the one passed
            // on.
            tblJumbo.Refresh();
        } catch (...) {
        }
        throw;
    }
}

// The copy stays under the current symbol: the template's own JumSym names a
// symbol of the template catalogue.
void TGzsDB::AppendCopy(TDataSet& Vorlage, TDataSet& Zeilen)
{
    // Declared before PraxisScope, so on an exception the practice transaction is unwound first
    // and this one after it.
    TTransactionScope Scope(*tblJumbo.DatabaseObject());
    std::unique_ptr<TTable> Praxis = TemplatePracticeLines(Vorlage);
    std::optional<TTransactionScope> PraxisScope;
    // The practice lines are written through another database object on the same folder, which
    // needs a transaction of its own. It is started only when there are practice lines to copy.
    if (Praxis)
        PraxisScope.emplace(*PracticeDatabase());
    // Append already runs tblJumboNewRecord and sets a number in AfterInsert; the assignments
    // below work on that prepared row.
    tblJumbo.Append();
    tblJumbo.FieldByName(QStringLiteral("Planung")).SetValue(tblJumSymb.FieldByName(QStringLiteral("Planung")).Value());
    tblJumbo.FieldByName(QStringLiteral("JumSym")).SetValue(tblJumSymb.FieldByName(Counter).Value());
    // The excluded fields are those set just above and the number from AfterInsert. The template's
    // Counter would bring a number from another catalogue.
    CopyByName(Vorlage, tblJumbo, {"Counter", "Planung", "JumSym"});
    tblJumbo.Post();
    // Taken after the post, because InternalPost may have replaced the number set on insert.
    const QVariant Jumbo = tblJumbo.FieldByName(Counter).Value();
    // The module's line view declares only what its screens show; the
    // line's tooth flags, billing mode, maximum and conditions are written
    // through a view of every field, or the copy would charge nothing.
    TTable Voll(&tblJumZeil.DatabaseObject()->Session());
    Voll.SetDatabaseName(tblJumZeil.DatabaseName());
    Voll.SetTableName(tblJumZeil.TableName());
    // FindKey below searches by the index, so the order must be Counter.
    Voll.SetIndexFieldNames(Counter);
    Voll.Open();
    for (Zeilen.First(); !Zeilen.Eof(); Zeilen.Next()) {
        tblJumZeil.Append();
        tblJumZeil.FieldByName(QStringLiteral("Jumbo")).SetValue(Jumbo);
        // Fills only the fields tblJumZeil declares; the pass through Voll further down completes
        // the same row.
        CopyByName(Zeilen, tblJumZeil, {"Counter", "Jumbo"});
        // Read before the post: a line of another cost bearer leaves the
        // view's range, and the cursor stands elsewhere afterwards.
        const QVariant Neu = tblJumZeil.FieldByName(Counter).Value();
        tblJumZeil.Post();
        // The jumbo is compared as well, so a row found under this number that belongs to another
        // jumbo is not overwritten. The exception takes the whole copy back.
        if (!Voll.FindKey({Neu}) || Voll.FieldByName(QStringLiteral("Jumbo")).Value() != Jumbo)
            DatabaseError(QStringLiteral("Die kopierte Jumbozeile wurde nicht gefunden."));
        Voll.Edit();
        CopyByName(Zeilen, Voll, {"Counter", "Jumbo"});
        Voll.Post();
    }
    // Runs after all laboratory lines, with the new jumbo's number as the link.
    if (Praxis) {
        CopyPracticeLines(*Praxis, Jumbo);
        PraxisScope->Commit();
    }
    Scope.Commit();
}

// The practice lines of the template jumbo, when the template catalogue has
// them and the catalogue edited is the data folder's own: practice lines
// name jumbos of that catalogue only.
std::unique_ptr<TTable> TGzsDB::TemplatePracticeLines(TDataSet& Vorlage)
{
    // A template that is not a TTable gives null and so counts as having no practice lines; the
    // jumbo is then copied without them.
    auto* VorlagenJumbos = dynamic_cast<TTable*>(&Vorlage);
    TDatabase* Vorlagen = VorlagenJumbos ? VorlagenJumbos->DatabaseObject() : nullptr;
    if (!Vorlagen || !PracticeDatabase() || !Vorlagen->TableExists(PracticeLineTable))
        return nullptr;
    auto Zeilen = std::make_unique<TTable>(&Vorlagen->Session());
    Zeilen->SetDatabaseName(Vorlagen->DatabaseName());
    Zeilen->SetTableName(PracticeLineTable);
    // Jumbo must lead the index, because the range below is set on that field alone.
    Zeilen->SetIndexFieldNames(QStringLiteral("Jumbo;KoTr;Liste;Nummer"));
    Zeilen->Open();
    const QVariant Jumbo = Vorlage.FieldByName(Counter).Value();
    Zeilen->SetRange({Jumbo}, {Jumbo});
    // Handed over open and limited to the template jumbo. The caller owns the table and needs only
    // to walk it from First to Eof.
    return Zeilen;
}

// "Daruze" when it holds the practice lines of the catalogue in
// "VozevaRaved", that is when both name the same folder.
TDatabase* TGzsDB::PracticeDatabase()
{
    TSession& Session = tblJumbo.DatabaseObject()->Session();
    TDatabase* Daten = Session.FindDatabase(QStringLiteral("Daruze"));
    // No such database, or one without the practice line file, means that no practice lines are
    // copied.
    if (!Daten || !Daten->TableExists(PracticeLineTable))
        return nullptr;
    // canonicalFilePath resolves links and "..", so two spellings of one folder compare as equal.
    const QString Katalog = QFileInfo(tblJumbo.DatabaseObject()->Directory()).canonicalFilePath();
    return Katalog == QFileInfo(Daten->Directory()).canonicalFilePath() ? Daten : nullptr;
}

void TGzsDB::CopyPracticeLines(TTable& Vorlage, const QVariant& Jumbo)
{
    // Requires PracticeDatabase() to be non-null. AppendCopy ensures this by calling only when
    // TemplatePracticeLines returned a table, which includes that check.
    TCounterTable Ziel(&PracticeDatabase()->Session());
    Ziel.SetDatabaseName(PracticeDatabase()->DatabaseName());
    Ziel.SetTableName(PracticeLineTable);
    Ziel.SetIndexFieldNames(Counter);
    Ziel.NumberFromTable(1);
    Ziel.Open();
    for (Vorlage.First(); !Vorlage.Eof(); Vorlage.Next()) {
        Ziel.Append();
        // This local table has no AfterInsert handler, so the number is set by hand for each line.
        Ziel.FieldByName(Counter).SetAsInteger(Ziel.NextCounter());
        Ziel.FieldByName(QStringLiteral("Jumbo")).SetValue(Jumbo);
        // No fields are declared for Ziel, so all stored fields that both files share are copied,
        // not just a selection for a screen.
        CopyByName(Vorlage, Ziel, {"Counter", "Jumbo"});
        Ziel.Post();
    }
}
