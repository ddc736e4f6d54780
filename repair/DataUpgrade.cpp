/*
 * Brings one table at a time to a wanted set of fields and indexes while keeping its rows.
 * UpgradeTableData creates the table if it is missing; otherwise it compares the stored layout
 * with the wanted one and picks a field rebuild, an index rebuild or a lift of the file level. A
 * field rebuild fills a second table beside the old one, runs the table's pass over it and swaps
 * the two names at the end. NewFields links the steps: the comparison fills it, and the copies and
 * passes read it to decide what applies. BELEG.DB has to be worked before BELEG2.DB, whose check
 * uses the voucher count remembered from it.
 */
#include "repair/DataUpgrade.h"

#include "core/CreateDB.h"
#include "repair/DataIntegrity.h"
#include "repair/UpgradePasses.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "repair/IndexRebuild.h"
#include "repair/ScopeExit.h"
#include "repair/TableRestructure.h"
#include "repair/VoucherConsistency.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

const QString CR = QStringLiteral("\r");

// The table is opened on the session and database of Db, so its writes fall under a Transaction
// started on the same Db. The caller owns the table. Callers declare it before their Transaction,
// so on an error the rollback runs first and the table is destroyed after it.
std::unique_ptr<TTable> OpenTable(TDatabase& Db, const QString& Name)
{
    auto T = std::make_unique<TTable>(&Db.Session());
    T->SetDatabaseName(Db.DatabaseName());
    T->SetTableName(Name);
    T->Open();
    return T;
}

// Ignoring case matters because field names reach the lists in different spellings: the marked
// "AUFNUMMER" has to match "AufNummer" from a definition.
bool ContainsName(const QStringList& List, const QString& Name)
{
    return List.contains(Name, Qt::CaseInsensitive);
}

void SortNames(QStringList& List)
{
    std::sort(List.begin(), List.end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
}

// The values stand in the table's own field order. KeepRejected relies on that when it pairs value
// i with field i of the old table's definition.
QVariantList RowValues(const TDataSet& Table)
{
    QVariantList Values;
    for (int i = 0; i < Table.FieldCount(); ++i)
        Values << Table.Fields(i).Value();
    return Values;
}

// Leaves an insert or edit that failed, whatever state it got to.
void Abandon(TDataSet& Table)
{
    // Only a row still in insert or edit state needs a Cancel, since the failure may have come
    // before the insert began. An error from Cancel itself is swallowed so that the copy loop can
    // go on with the next row.
    try {
        if (Table.State() == dsInsert || Table.State() == dsEdit)
            Table.Cancel();
    } catch (const std::exception&) {
    }
}

// Copies a field of the same name, when both tables have it.
void CopyField(const TDataSet& From, TDataSet& To, const QString& Name)
{
    // A field missing on either side is passed over silently, while a value the target refuses
    // still raises and is the caller's to handle.
    TField* Source = From.FindField(Name);
    TField* Target = To.FindField(Name);
    if (Source && Target)
        Target->SetValue(Source->Value());
}

// Scope guard for a database transaction: the constructor starts it, and leaving the scope without
// Commit rolls it back. An early return or an exception therefore undoes the work of that scope.
class Transaction {
public:
    explicit Transaction(TDatabase& Database) : Db(Database) { Db.StartTransaction(); }
    ~Transaction()
    {
        if (Open) {
            // The destructor may run while another exception is already unwinding the stack, and a
            // second one escaping here would end the program. A failed rollback is therefore only
            // logged.
            try {
                Db.Rollback();
            } catch (const std::exception&) {
                LogSwallowedError(QStringLiteral("Upgrade rollback"));
            }
        }
    }
    void Commit()
    {
        // Open is cleared only after the commit has returned. If the commit raises, the destructor
        // still attempts the rollback.
        Db.Commit();
        Open = false;
    }

private:
    TDatabase& Db;
    bool Open = true;
};

// Shows the wait cursor for the length of a scope.
class WaitCursor {
public:
    WaitCursor()
    {
        // Override cursors need a GUI application, and the upgrade may also run under a plain
        // QCoreApplication or under none. Set remembers whether a cursor was pushed, so the
        // destructor takes off exactly the one pushed here.
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            Set = true;
        }
    }
    ~WaitCursor()
    {
        if (Set)
            QApplication::restoreOverrideCursor();
    }

private:
    bool Set = false;
};

}  // namespace

// --------------------------------------------------------------------------
// Passes and their rule forms

std::vector<TTablePass>& TablePasses()
{
    // The list is built on first use, so a registration made during static initialisation of
    // another source file finds it ready.
    static std::vector<TTablePass> Passes;
    return Passes;
}

// Keeps one pass per table name, ignoring case; a second registration replaces the first in its
// place. RunTablePass holds a pointer into this list while a pass runs, so a pass must not
// register another one from its own callbacks: growing the vector could move the entries.
void RegisterTablePass(const TTablePass& Pass)
{
    auto& Passes = TablePasses();
    for (auto& P : Passes)
        if (P.Table.compare(Pass.Table, Qt::CaseInsensitive) == 0) {
            P = Pass;
            return;
        }
    Passes.push_back(Pass);
}

namespace UpgradeRule {

// Fills a field only when it holds no value at all; a stored 0 is left alone.
void Null(TField& Field, const QVariant& Value)
{
    if (Field.IsNull())
        Field.SetValue(Value);
}

// Goes by the text form of the field, so a stored empty text is replaced as well as a missing one.
void Empty(TField& Field, const QVariant& Value)
{
    if (Field.AsString().isEmpty())
        Field.SetValue(Value);
}

// Replaces null, 0 and negative numbers: with a value of 1, a stored -3 becomes 1 and a stored 2
// stays 2.
void NotPositive(TField& Field, const QVariant& Value)
{
    if (Field.IsNull() || Field.AsInteger() <= 0)
        Field.SetValue(Value);
}

// Unlike NotPositive this keeps negative numbers: -2.5 stays, while 0 and null take the value.
void Zero(TField& Field, const QVariant& Value)
{
    if (Field.IsNull() || Field.AsFloat() == 0)
        Field.SetValue(Value);
}

// Turns null into a stored false. A field that is already false is written again with the same
// value, and true is not touched.
void FalseToFalse(TField& Field)
{
    if (Field.IsNull() || !Field.AsBoolean())
        Field.SetAsBoolean(false);
}

}  // namespace UpgradeRule

// --------------------------------------------------------------------------

TDataUpgrade::TDataUpgrade(TDatabase& Database) : Db(Database) {}

void TDataUpgrade::SetStatus(const QString& Text)
{
    // The text is kept besides being shown, because later steps append their bracketed notes to
    // Status. It is stored even when no ShowStatus handler is set.
    Status = Text;
    if (ShowStatus)
        ShowStatus(Text);
}

void TDataUpgrade::SetLabel(const QString& Text)
{
    if (ShowLabel)
        ShowLabel(Text);
    // Messages are pumped after each label change so that the new text can be painted while the
    // upgrade keeps the thread busy.
    Pump();
}

void TDataUpgrade::Bar(int Position, int Maximum)
{
    if (Progress)
        Progress(Position, Maximum);
}

void TDataUpgrade::PassLabel(const QString& Label, int Count)
{
    // The bar is set back to zero before the label, because SetLabel pumps messages and would
    // otherwise let the old position show beside the new text.
    Bar(0, Count);
    SetLabel(Label + QString::number(Count) + QStringLiteral(" Datensätzen"));
}

void TDataUpgrade::PassStep(int Position, int Count)
{
    Bar(Position, Count);
}

void TDataUpgrade::Pump()
{
    if (ProcessMessages)
        ProcessMessages();
}

bool TDataUpgrade::FileExists(const QString& TableName) const
{
    return Db.TableExists(TableName);
}

// Removes a leftover table as far as possible. A failure is logged and not raised, since this also
// runs inside error handling where the first error must stay the one reported.
void TDataUpgrade::DropQuietly(const QString& TableName)
{
    try {
        if (Db.TableExists(TableName))
            Db.DeleteTable(TableName);
    } catch (const std::exception&) {
        LogSwallowedError(QStringLiteral("Upgrade: ") + TableName);
    }
}

void TDataUpgrade::CreateTable(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes)
{
    Db.CreateTable(TableName, Fields, Indexes);
}

// Tells how a stored layout departs from the wanted one. Fields are compared by position first, so
// a mere change of order already counts as a difference. Indexes are looked at only when the
// fields agree, because a field rebuild creates the table with the wanted indexes anyway.
TFieldComparison TDataUpgrade::Compare(const TFieldDefs& Physical, const TIndexDefs& PhysicalIndexes,
                                       const TFieldDefs& Fields, const TIndexDefs& Indexes)
{
    TFieldComparison R;
    const int P = Physical.Count();
    const int D = Fields.Count();
    const int N = std::min(P, D);
    if (P != D) {
        R.FieldsDiffer = true;
        // The wanted names beyond the shorter list are taken as new. With stored fields A, B and
        // wanted fields A, B, C, N is 2 and C goes into NewFields.
        for (int i = N; i < D; ++i)
            if (!ContainsName(R.NewFields, Fields[i].Name))
                R.NewFields << Fields[i].Name;
    }
    for (int i = 0; i < N; ++i) {
        // This comparison of names is exact, so a name that differs only in case forces a rebuild.
        // Whether the field also counts as new is decided separately by the lookup on the next
        // lines.
        if (Physical[i].Name != Fields[i].Name || Physical[i].Size != Fields[i].Size)
            R.FieldsDiffer = true;
        if (Physical.IndexOf(Fields[i].Name) < 0 && !ContainsName(R.NewFields, Fields[i].Name))
            R.NewFields << Fields[i].Name;
    }
    // Names and sizes agree by position at this point, so what this loop can still find is chiefly
    // a changed data type.
    if (!R.FieldsDiffer) {
        for (const TFieldDef& F : Fields) {
            const int j = Physical.IndexOf(F.Name);
            if (j < 0) {
                R.FieldsDiffer = true;
                continue;
            }
            if (Physical[j].Size != F.Size || Physical[j].DataType != F.DataType) {
                R.FieldsDiffer = true;
                break;
            }
        }
    }
    if (!R.FieldsDiffer) {
        if (PhysicalIndexes.Count() != Indexes.Count()) {
            R.IndexesDiffer = true;
        } else {
            // The order of the indexes and their names play no part; each wanted index only needs
            // a stored one with the same field list and options. The equal counts checked above
            // keep a surplus stored index from going unnoticed.
            for (const TIndexDef& Wanted : Indexes) {
                const bool Found = std::any_of(PhysicalIndexes.begin(), PhysicalIndexes.end(), [&](const TIndexDef& I) {
                    return I.Fields == Wanted.Fields && I.Options == Wanted.Options;
                });
                if (!Found) {
                    R.IndexesDiffer = true;
                    break;
                }
            }
        }
    }
    SortNames(R.NewFields);
    return R;
}

// --------------------------------------------------------------------------

void TDataUpgrade::UpgradeTableData(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes)
{
    // These members describe one table only. They are cleared first so that an early return does
    // not leave the result of the table before.
    Failed = false;
    NewFields.clear();
    OldFields.Clear();
    RowsRejected = 0;
    RowsDropped = 0;
    if (!Db.Connected())
        Db.Open();
    const QString T = TableName;
    const QString U = T.toUpper();
    // A new table left by an interrupted rebuild is no data: the old table
    // under the name is still whole.
    DropQuietly(NewTableName(T));

    // R_MAHNST.DB is replaced as a whole by R_MAHNNEU.DB when its first field is text and that
    // table is present. A missing R_MAHNST.DB is created first, so that its definition can be
    // read.
    if (U == QLatin1String("R_MAHNST.DB")) {
        // A failure in this block does not end the upgrade. The general steps below look at the
        // table again and create, rebuild or report it.
        try {
            if (!FileExists(T))
                CreateTable(T, Fields, Indexes);
            const TTableDefinition Def = Db.TableDefinition(T);
            // The old layout starts with a text field; its replacement comes
            // with the update. Without it the old table stays for the rebuild.
            if (Def.Fields.Count() > 0 && Def.Fields[0].DataType == ftString &&
                FileExists(QStringLiteral("R_MAHNNEU.DB"))) {
                // In one step: deleting first left no dunning levels at all
                // when the rename then failed.
                Db.SwapTable(QStringLiteral("R_MAHNNEU.DB"), T);
            }
        } catch (const std::exception&) {
        }
    }

    // R_MAHNUNG.DB is settled ahead of the general path, because its old layout needs a rebuild of
    // its own and its notices may have to come from REBU.DB. The steps below then inspect the
    // finished table like any other.
    if (U == QLatin1String("R_MAHNUNG.DB")) {
        // Old stays true when the table is missing, so a freshly created table is also filled from
        // REBU.DB. It becomes false when MahnStufe is absent or already a text field.
        bool Old = true;
        if (FileExists(T)) {
            const TTableDefinition Def = Db.TableDefinition(T);
            const int i = Def.Fields.IndexOf(QStringLiteral("MahnStufe"));
            Old = i >= 0 && Def.Fields[i].DataType != ftString;
            // The old layout (MahnStufe a number) was deleted and made anew,
            // and every stored notice was lost. Its rows are carried over with
            // their counters; the old table goes only once the new one holds
            // them.
            if (Old)
                FieldRebuild(T, Fields, Indexes, Def.Fields, Def.Indexes, Def.RecordCount);
        } else {
            CreateTable(T, Fields, Indexes);
        }
        if (Old && FileExists(QStringLiteral("REBU.DB")))
            CopyDunningNotices();
    }

    // Created is set only by the two branches below. A table made new there has the wanted layout
    // already and needs no inspection.
    bool Created = false;
    if (U == QLatin1String("GZSBILDER.DB") || U == QLatin1String("GZSLEGENDE.DB") || U == QLatin1String("GESUMS.DB")) {
        // Created anew only when missing or of another layout: a table that
        // already has its layout keeps what it holds.
        bool Fits = false;
        if (FileExists(T)) {
            // If the definition cannot be read, Fits stays false and the table is created anew
            // instead of being reported as damaged.
            try {
                const TTableDefinition Def = Db.TableDefinition(T);
                const TFieldComparison C = Compare(Def.Fields, Def.Indexes, Fields, Indexes);
                Fits = !C.FieldsDiffer && !C.IndexesDiffer;
            } catch (const std::exception&) {
            }
        }
        if (!Fits) {
            CreateTable(T, Fields, Indexes);
            Created = true;
        }
    } else if (!FileExists(T)) {
        CreateTable(T, Fields, Indexes);
        Created = true;
    }
    if (Created) {
        AfterCreate(T);
        // A new BELEG2.DB goes on to the inspection: it is empty, so its row count differs from
        // VoucherCount as soon as there are vouchers, and that difference starts the fill from
        // BELEG.DB.
        if (U != QLatin1String("BELEG2.DB"))
            return;
    }

    // Inspection.
    TTableDefinition Def;
    try {
        Def = Db.TableDefinition(T);
    } catch (const std::exception&) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("Die Tabelle <") + T + QStringLiteral("> ") + QStringLiteral("kann nicht repariert werden !") +
                    CR + QStringLiteral("Bitte von der Datensicherung zurücklesen oder Neu erstellen"));
        // An unreadable table is reported to the user and through Failed, not by an exception, so
        // the caller has to look at Failed after a normal return.
        Failed = true;
        return;
    }
    OldFields = Def.Fields;
    bool LevelOld = Def.TableLevel < 7;
    TFieldComparison C = Compare(Def.Fields, Def.Indexes, Fields, Indexes);
    bool FieldsDiffer = C.FieldsDiffer;
    bool IndexesDiffer = C.IndexesDiffer;
    NewFields = C.NewFields;

    // A BUCHUNG.DB without GrafikVorhanden is cleared of surplus pictures before the rebuild, so
    // that the copy below does not carry them along.
    if (U == QLatin1String("BUCHUNG.DB") && Def.Fields.IndexOf(QStringLiteral("GrafikVorhanden")) < 0)
        ClearUnneededPictures(T);

    // When ANRUPD.TMP lies in the program folder, AUFTRAG or AUFNUMMER is treated as new even if
    // the stored table has it. That forces the field rebuild and lets passes triggered by that
    // field run.
    if (!ProgramPath.isEmpty() && QFileInfo::exists(QDir(ProgramPath).filePath(QStringLiteral("ANRUPD.TMP")))) {
        const auto Mark = [&](const QString& Field) {
            if (!ContainsName(NewFields, Field)) {
                NewFields << Field;
                SortNames(NewFields);
            }
            FieldsDiffer = true;
        };
        if (U == QLatin1String("GTRZEIL.DB"))
            Mark(QStringLiteral("AUFTRAG"));
        else if (U == QLatin1String("BELEG.DB"))
            Mark(QStringLiteral("AUFNUMMER"));
    }

    // The count is taken before a rebuild of BELEG.DB and kept across calls, because the later
    // call for BELEG2.DB compares its own rows with it.
    if (U == QLatin1String("BELEG.DB"))
        VoucherCount = static_cast<int>(Def.RecordCount);

    // The search table holds one row per voucher row, so a differing count means it is out of
    // date. Since it is derived from BELEG.DB it is built again whole whatever the reason, and the
    // cleared flags keep the branches below from working on it a second time.
    if (U == QLatin1String("BELEG2.DB") &&
        (Def.RecordCount != VoucherCount || LevelOld || FieldsDiffer || IndexesDiffer)) {
        RebuildVoucherSearchTable();
        LevelOld = FieldsDiffer = IndexesDiffer = false;
    }

    // The heaviest change comes first and shuts out the others: the field rebuild makes a new
    // table with the wanted indexes, and the level is lifted on its own only when fields and
    // indexes already agree.
    if (FieldsDiffer) {
        FieldRebuild(T, Fields, Indexes, Def.Fields, Def.Indexes, Def.RecordCount);
    } else if (IndexesDiffer) {
        SetStatus(Status + QStringLiteral(" [Indizies werden aktualisiert]"));
        TIndexRebuild Rebuild(Db);
        Rebuild.ShowStatus = [this](const QString& Text) { SetStatus(Text); };
        Rebuild.Progress = [this](int Position, int Maximum) { Bar(Position, Maximum); };
        const TIndexRebuildResult R = Rebuild.RebuildTableIndexes(T);
        // A result that is not rebuilt but carries no message does not count as a failure.
        if (!R.Rebuilt && !R.Message.isEmpty()) {
            Failed = true;
            SetStatus(R.Message);
        }
    } else if (LevelOld) {
        SetStatus(Status + QStringLiteral(" [Upgrade auf Datei-Version 7 wird durchgeführt]"));
        const TRestructureResult R = RestructureTable(Db, T, ttDefault, false);
        if (R.Failed) {
            Failed = true;
            SetStatus(R.Status);
        } else {
            // The level is raised only after the restructure has succeeded; after a failure the
            // table keeps its old one.
            Db.SetTableLevel(T, 7);
        }
    }
}

void TDataUpgrade::AfterCreate(const QString& TableName)
{
    const QString U = TableName.toUpper();
    // A table whose name contains GZSTEXTE.DB with something more around it starts as a copy of
    // the general text table. GZSTEXTE.DB itself is shut out, since it would be copied onto
    // itself.
    if (U.contains(QLatin1String("GZSTEXTE.DB")) && U != QLatin1String("GZSTEXTE.DB") &&
        FileExists(QStringLiteral("GZSTEXTE.DB"))) {
        auto Source = OpenTable(Db, QStringLiteral("GZSTEXTE.DB"));
        auto Target = OpenTable(Db, TableName);
        Transaction Work(Db);
        Target->BatchMove(*Source, bmStopAtFirstError);
        Work.Commit();
    }
    if (U == QLatin1String("ZAPREISLISTEN.DB") || U == QLatin1String("ABRDEFS.DB") || U == QLatin1String("TERDEFS.DB") ||
        U == QLatin1String("R_PARAM.DB"))
        WriteDefaultRows(U, TableName);
    else
        RestructureTable(Db, TableName, ttDefault, true);
}

// Writes the starting rows of four tables in one transaction, so a failure leaves none of them
// behind. Only the price lists check for existing rows; the other three append without looking, so
// this belongs right after the table was created.
void TDataUpgrade::WriteDefaultRows(const QString& Upper, const QString& TableName)
{
    auto T = OpenTable(Db, TableName);
    Transaction Work(Db);
    if (Upper == QLatin1String("ZAPREISLISTEN.DB")) {
        if (T->RecordCount() == 0) {
            Bar(0, 9);
            SetLabel(QStringLiteral("Praxis-Preislisten-Upgrade mit ") + QString::number(10) + QStringLiteral(" ") +
                     QStringLiteral("Datensätzen"));
            // Ten lists are numbered 0 to 9, which is why the bar ends at 9. Only list 0 is marked
            // Privat, and Settings.PraxisListenNamen has to hold at least ten names.
            for (int i = 0; i < 10; ++i) {
                T->Append();
                T->FieldByName(QStringLiteral("Counter")).SetAsInteger(i);
                T->FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Settings.PraxisListenNamen[static_cast<size_t>(i)]);
                T->FieldByName(QStringLiteral("Privat")).SetAsBoolean(i == 0);
                T->Post();
                Bar(i, 9);
            }
            Bar(0, 9);
            SetLabel(QString());
        }
    } else if (Upper == QLatin1String("ABRDEFS.DB")) {
        const QStringList Names{QStringLiteral("Sonstiges"), QStringLiteral("Abrech. 1"), QStringLiteral("Abrech. 2"),
                                QStringLiteral("Abrech. 3"), QStringLiteral("Abrech. 4"), QStringLiteral("Abrech. 5")};
        // The position in Names becomes the stored number: "Sonstiges" is 0 and "Abrech. 5" is 5.
        // Reordering the list would change what the numbers mean.
        for (int i = 0; i < Names.size(); ++i) {
            T->Append();
            T->FieldByName(QStringLiteral("Abrechnungsart")).SetAsInteger(i);
            T->FieldByName(QStringLiteral("Beschreibung")).SetAsString(Names[i]);
            T->Post();
        }
    } else if (Upper == QLatin1String("TERDEFS.DB")) {
        // The numbers are stored keys and not positions: order entry is -1, the try-ins run from 0
        // to 4, completion is 5 and delivery is 99.
        const std::vector<std::pair<int, QString>> Rows{
            {-1, QStringLiteral("Auftrags-Eingang")}, {0, QStringLiteral("Einprobe I")},
            {1, QStringLiteral("Einprobe II")},      {2, QStringLiteral("Einprobe III")},
            {3, QStringLiteral("Einprobe IV")},      {4, QStringLiteral("Einprobe V")},
            {5, QStringLiteral("Fertigstellung")},   {99, QStringLiteral("Auslieferung")}};
        for (const auto& [Number, Text] : Rows) {
            T->Append();
            T->FieldByName(QStringLiteral("Einprobe")).SetAsInteger(Number);
            T->FieldByName(QStringLiteral("Beschreibung")).SetAsString(Text);
            T->Post();
        }
    } else if (Upper == QLatin1String("R_PARAM.DB")) {
        T->Append();
        T->FieldByName(QStringLiteral("MandantNr")).SetAsString(QStringLiteral("01"));
        T->FieldByName(QStringLiteral("Verzugszinsen")).SetAsBoolean(false);
        T->FieldByName(QStringLiteral("VZinssatz")).SetAsFloat(5.0);
        T->FieldByName(QStringLiteral("VZinsenAbStufe")).SetAsInteger(3);
        T->FieldByName(QStringLiteral("MahnGrenze")).SetAsFloat(10.0);
        T->FieldByName(QStringLiteral("AnwaltsListeAb")).SetAsInteger(5);
        T->FieldByName(QStringLiteral("DruckVorauswahl")).SetAsBoolean(true);
        T->FieldByName(QStringLiteral("DruckAnzahl")).SetAsInteger(1);
        T->FieldByName(QStringLiteral("DruckMahnliste")).SetAsBoolean(true);
        T->FieldByName(QStringLiteral("DruckAnwaltsliste")).SetAsBoolean(true);
        T->Post();
    }
    Work.Commit();
}

// Empties Zahnschema and ZahnschemaPhoto in the rows whose TypischeArbeit is null or not above 0;
// rows with a positive value keep their pictures. Without TypischeArbeit, or without both picture
// fields, nothing is changed.
void TDataUpgrade::ClearUnneededPictures(const QString& TableName)
{
    SetStatus(QStringLiteral("BUCHUNG.DB [nicht benötigte Grafiken löschen]"));
    Pump();
    auto T = OpenTable(Db, TableName);
    TField* Typical = T->FindField(QStringLiteral("TypischeArbeit"));
    TField* Chart = T->FindField(QStringLiteral("Zahnschema"));
    TField* Photo = T->FindField(QStringLiteral("ZahnschemaPhoto"));
    if (Typical && (Chart || Photo)) {
        Transaction Work(Db);
        for (T->First(); !T->Eof(); T->Next()) {
            if (!Typical->IsNull() && Typical->AsInteger() > 0)
                continue;
            // A row with nothing to clear is skipped, which saves an edit and a post.
            if ((!Chart || Chart->IsNull()) && (!Photo || Photo->IsNull()))
                continue;
            T->Edit();
            if (Chart)
                Chart->Clear();
            if (Photo)
                Photo->Clear();
            T->Post();
        }
        Work.Commit();
    }
    SetStatus(QStringLiteral("BUCHUNG.DB"));
}

// --------------------------------------------------------------------------
// Field rebuild

void TDataUpgrade::FieldRebuild(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes,
                                const TFieldDefs& Physical, const TIndexDefs& PhysicalIndexes, int64_t RecordCount)
{
    // Builds the wanted table under a second name, fills it, and puts it in the old one's place
    // only as the last step. Until the swap the old table keeps its name and its rows, so a failed
    // copy or pass costs only the new table.
    const QString U = TableName.toUpper();
    const QString NewName = NewTableName(TableName);
    CreateTable(NewName, Fields, Indexes);
    RestructureTable(Db, NewName, ttDefault, true);
    SetStatus(Status + QStringLiteral(" [neue Felder werden aktualisiert]"));
    WaitCursor Cursor;
    // The guard clears bar and label on each way out from here: the normal end, the early return
    // and an exception.
    TFinally Reset{[this] {
        Bar(0, 0);
        if (ShowLabel)
            ShowLabel(QString());
    }};
    try {
        // An empty table skips the copy but still goes through the pass and the swap, so it too
        // ends up with the wanted layout.
        if (RecordCount > 0) {
            try {
                RowsRejected = CopyRows(U, TableName, NewName, Physical, PhysicalIndexes, Indexes);
            } catch (const std::exception&) {
                // For MATBEWEG.DB and BELEG.DB a failed copy is told to the user and the method
                // returns normally with Failed set. For other tables the exception goes on to the
                // outer handler, which drops the new table and passes it to the caller.
                if (U != QLatin1String("MATBEWEG.DB") && U != QLatin1String("BELEG.DB"))
                    throw;
                DropQuietly(NewName);
                Failed = true;
                MessageBeep(TBeepKind::Warning);
                ShowMessage(QStringLiteral("Die Tabelle [") + TableName + QStringLiteral("] ") +
                            QStringLiteral("konnte nicht kopiert werden"));
                return;
            }
        }
        // The pass has to run after the copy and before the swap: it works on the copied rows, and
        // an error in it or in BeforeSwap still leaves the old table in place.
        RunTablePass(U, NewName);
        if (BeforeSwap)
            BeforeSwap(NewName);
        Db.SwapTable(NewName, TableName);
    } catch (...) {
        DropQuietly(NewName);
        Failed = true;
        throw;
    }
    if (RowsDropped > 0)
        SetStatus(TableName + QStringLiteral(" [") + QString::number(RowsDropped) + QStringLiteral(" Datensätze nach ") +
                  TDataIntegrity::SideTableName(TableName) + QStringLiteral(" verschoben]"));
    if (RowsRejected > 0) {
        SetStatus(TableName + QStringLiteral(" [") + QString::number(RowsRejected) +
                  QStringLiteral(" Datensätze nicht übernommen]"));
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QString::number(RowsRejected) + QStringLiteral(" Datensätze der Tabelle [") + TableName +
                    QStringLiteral("] konnten nicht übernommen werden.") + CR +
                    QStringLiteral("Sie stehen unverändert in der Tabelle [") + RejectTableName(TableName) +
                    QStringLiteral("] im Datenverzeichnis ") + QDir::toNativeSeparators(Db.Directory()) +
                    QStringLiteral("."));
    }
}

// Picks the way the rows travel and returns how many were rejected. Special cases are tried first,
// and a case whose condition does not hold falls through to the batch copy at the end.
int TDataUpgrade::CopyRows(const QString& Upper, const QString& TableName, const QString& NewName,
                           const TFieldDefs& Physical, const TIndexDefs& PhysicalIndexes, const TIndexDefs& Indexes)
{
    if (Upper == QLatin1String("MATBEWEG.DB")) {
        const QString OldFirst = PhysicalIndexes.Count() > 0 ? PhysicalIndexes[0].Fields : QString();
        const QString NewFirst = Indexes.Count() > 0 ? Indexes[0].Fields : QString();
        // Only a different field list in the first index calls for the special copy. With the same
        // list the movements go through the batch copy.
        if (OldFirst != NewFirst) {
            const int Rejected = CopyMaterialMovements(TableName, NewName);
            // CopyMaterialMovements has set the new fields itself, so clearing NewFields keeps a
            // pass with triggers on them from running afterwards. A pass can then still start
            // through AlsoWhen.
            NewFields.clear();
            return Rejected;
        }
    } else if (Upper == QLatin1String("BELEG.DB")) {
        const int At = Physical.IndexOf(QStringLiteral("AufNummer"));
        if (At < 0)
            DatabaseError(QStringLiteral("Feld 'AufNummer' nicht gefunden."), TDbErrorKind::FieldNotFound);
        // Positions count from 0, so 4 means the fifth field. A table with AufNummer in any other
        // place goes through CopyVouchers, which also widens the order numbers; with it in fifth
        // place the rows are copied unchanged.
        if (At != 4)
            return CopyVouchers(TableName, NewName);
    } else if ((Upper == QLatin1String("QUALITAT.DB") && ContainsName(NewFields, QStringLiteral("Release"))) ||
               (Upper == QLatin1String("QUALKOPF.DB") && ContainsName(NewFields, QStringLiteral("Bezeichnung"))) ||
               (Upper == QLatin1String("QUALZEIL.DB") && ContainsName(NewFields, QStringLiteral("Anweisungen")))) {
        return CopyQualityTable(TableName, NewName);
    } else if (Upper == QLatin1String("ARTIKEL.DB")) {
        const int At = Physical.IndexOf(QStringLiteral("Erloeskonto"));
        if (At >= 0 && Physical[At].DataType != ftInteger) {
            // The revenue account becomes an integer written as decimal text;
            // the old table itself is left as it is.
            return CopyRowsByName(TableName, NewName, [](const TField& From, TField& To) {
                if (From.FieldName().compare(QLatin1String("Erloeskonto"), Qt::CaseInsensitive) != 0) {
                    To.SetValue(From.Value());
                    return;
                }
                // The text " 08400 " becomes "8400", while an empty text or one that is no whole
                // number becomes "0".
                bool Ok = false;
                const qint64 N = From.AsString().trimmed().toLongLong(&Ok);
                To.SetValue(QString::number(Ok ? N : 0));
            });
        }
    } else if (Upper == QLatin1String("GZSLEGENDE.DB") || Upper == QLatin1String("GZSPLANUNG.DB") ||
               Upper == QLatin1String("GZSPLANWAHL.DB") || Upper == QLatin1String("ZAGZSPLANWAHL.DB") ||
               Upper == QLatin1String("GZSMATERIAL.DB") || Upper == QLatin1String("R_MAHNUNG.DB")) {
        // These tables skip the batch copy: matching by name sets counters explicitly and fills an
        // empty PlanungNr.
        return CopyRowsByName(TableName, NewName);
    }
    // The engine's batch append (in one step where the fields agree in type);
    // rows it cannot take are copied one by one.
    try {
        {
            // A negative result means the engine's copy does not apply. The inner block then ends
            // without a commit, which rolls this transaction back before the next one is started
            // below.
            Transaction Work(Db);
            if (Db.CopyRows(TableName, NewName) >= 0) {
                Work.Commit();
                return 0;
            }
        }
        auto Old = OpenTable(Db, TableName);
        auto New = OpenTable(Db, NewName);
        Transaction Work(Db);
        const int Count = Old->RecordCount();
        New->BatchMove(*Old, bmStopAtFirstError, [&](int Percent, const QString&, bool&) {
            // The percentage is turned back into rows: with 250 rows, 40 percent shows as position
            // 100.
            Bar(Count * Percent / 100, Count);
        });
        Work.Commit();
        return 0;
    } catch (const std::exception&) {
        // These two tables get no row-by-row fallback here. The error goes up to FieldRebuild,
        // which drops the new table and tells the user.
        if (Upper == QLatin1String("MATBEWEG.DB") || Upper == QLatin1String("BELEG.DB"))
            throw;
    }
    return CopyRowsByName(TableName, NewName);
}

void TDataUpgrade::RunTablePass(const QString& Upper, const QString& NewName)
{
    const auto Belongs = [&](const TTablePass& P) { return P.Table.compare(Upper, Qt::CaseInsensitive) == 0; };
    // The first match wins, and registered passes are searched before the built-in ones, so
    // registering a pass for a table takes the place of the built-in one.
    const TTablePass* Pass = nullptr;
    for (const TTablePass& P : TablePasses())
        if (!Pass && Belongs(P))
            Pass = &P;
    for (const TTablePass& P : UpgradePasses())
        if (!Pass && Belongs(P))
            Pass = &P;
    if (!Pass || (!Pass->Rules && !Pass->Fill))
        return;
    // A pass runs only if at least one of its trigger fields is in NewFields or its AlsoWhen
    // agrees. A table rebuilt merely for a changed size or order is otherwise left as copied.
    const bool Triggered = std::any_of(Pass->Triggers.begin(), Pass->Triggers.end(),
                                       [&](const QString& F) { return ContainsName(NewFields, F); }) ||
                           (Pass->AlsoWhen && Pass->AlsoWhen(*this));
    if (!Triggered)
        return;
    // The guard stands before OpenAux, so CloseAux runs even when OpenAux fails halfway and has to
    // cope with tables that were never opened. Rows and Work are declared later and so end
    // earlier: rollback and closing come before CloseAux.
    TFinally Done{[&] {
        if (Pass->CloseAux)
            Pass->CloseAux(*this);
        Bar(0, 0);
        SetLabel(QString());
    }};
    if (Pass->OpenAux)
        Pass->OpenAux(*this);
    auto Rows = OpenTable(Db, NewName);
    Transaction Work(Db);
    int Dropped = 0;
    // A Fill callback takes over the whole table and replaces the row loop. Rules and Drops are
    // then not called, and RowsDropped stays 0.
    if (Pass->Fill) {
        Pass->Fill(*Rows, *this);
    } else {
        const int Count = Rows->RecordCount();
        PassLabel(Pass->Label, Count);
        // The rows are visited as they stood: a rule that changes a key
        // field moves its row in the order, and walking on from there would
        // skip rows or meet one twice.
        std::vector<TBookmark> Marks;
        Marks.reserve(static_cast<size_t>(Count));
        for (Rows->First(); !Rows->Eof(); Rows->Next())
            Marks.push_back(Rows->GetBookmark());
        int Position = 0;
        for (const TBookmark& Mark : Marks) {
            Bar(++Position, Count);
            Rows->GotoBookmark(Mark);
            // Drops is asked before the row enters edit state, so a row that is to go is deleted
            // without its rules having run.
            if (Pass->Drops && Pass->Drops(*Rows, *this)) {
                Rows->Delete();
                ++Dropped;
                continue;
            }
            // There is no rejecting of single rows here: an error in a rule or a post rolls back
            // the whole pass, and FieldRebuild then discards the new table.
            Rows->Edit();
            Pass->Rules(*Rows, *this);
            Rows->Post();
        }
    }
    Work.Commit();
    // The count is handed over only after the commit, so it never tells of rows whose removal was
    // rolled back.
    RowsDropped = Dropped;
}

// Puts rows the new table refused into a side table with the old field layout. A side table from
// an earlier run is kept and appended to, so its rows from then stay.
void TDataUpgrade::KeepRejected(const QString& TableName, const TFieldDefs& Physical,
                                const std::vector<QVariantList>& Rows)
{
    if (Rows.empty())
        return;
    const QString Side = RejectTableName(TableName);
    if (!Db.TableExists(Side)) {
        // The side table keeps counters as they were, so it counts nothing itself.
        TFieldDefs Fields;
        for (const TFieldDef& F : Physical)
            Fields.Add(F.Name, F.DataType == ftAutoInc ? ftInteger : F.DataType, F.Size, false, F.Precision);
        // The side table gets no indexes, so rows refused for a double key can stand side by side
        // in it.
        Db.CreateTable(Side, Fields, TIndexDefs());
    }
    auto T = OpenTable(Db, Side);
    Transaction Work(Db);
    for (const QVariantList& Values : Rows) {
        T->Append();
        // Value i belongs to field i of the old definition but is written by name, because an
        // older side table may have another layout. Fields it lacks are skipped, and nulls are
        // simply left unset.
        for (int i = 0; i < Physical.Count() && i < Values.size(); ++i)
            if (TField* F = T->FindField(Physical[i].Name); F && !Values[i].isNull())
                F->SetValue(Values[i]);
        T->Post();
    }
    Work.Commit();
}

// --------------------------------------------------------------------------
// Row copies

int TDataUpgrade::CopyRowsByName(const QString& OldTable, const QString& NewTable,
                                 const std::function<void(const TField& From, TField& To)>& Convert)
{
    auto New = OpenTable(Db, NewTable);
    auto Old = OpenTable(Db, OldTable);
    // A copy tried earlier may have left rows behind, and appending to them would double the data.
    // The table is closed for the emptying and opened again before its fields are looked up.
    if (New->RecordCount() > 0) {
        New->Close();
        Db.EmptyTable(NewTable);
        New->Open();
    }
    std::vector<std::pair<TField*, TField*>> Pairs;
    for (int i = 0; i < Old->FieldCount(); ++i)
        if (TField* To = New->FindField(Old->Fields(i).FieldName())) {
            // A counter keeps the number other rows know it by.
            To->SetReadOnly(false);
            Pairs.emplace_back(&Old->Fields(i), To);
        }
    // PlanungNr may be missing from the old table or empty in it. Such rows get number 1 after the
    // copy, while existing numbers are kept.
    TField* Planung = New->FindField(QStringLiteral("PlanungNr"));
    return CopyEachRow(OldTable, *Old, *New, QString(), [&] {
        New->Append();
        for (auto& [From, To] : Pairs) {
            if (Convert)
                Convert(*From, *To);
            else
                To->SetValue(From->Value());
        }
        if (Planung && Planung->IsNull())
            Planung->SetAsInteger(1);
    });
}

// The shared row loop of the copies. Fill has to put New into insert state and set its fields but
// must not post, as the post is done here. A row whose fill or post fails is set aside and the
// loop goes on; the number set aside is returned. Both tables are closed on normal return, so
// field pointers taken from them are of no use afterwards.
int TDataUpgrade::CopyEachRow(const QString& OldTable, TTable& Old, TTable& New, const QString& Label,
                              const std::function<void()>& Fill)
{
    const TFieldDefs Physical = Db.TableDefinition(OldTable).Fields;
    const int Count = Old.RecordCount();
    // An empty label means a copy without any progress display, as CopyRowsByName uses it.
    const bool Fortschritt = !Label.isEmpty();
    if (Fortschritt) {
        Bar(0, Count);
        SetLabel(Label + QString::number(Count) + QStringLiteral(" Datensätzen"));
    }
    TFinally Done{[this, Fortschritt] {
        if (Fortschritt) {
            Bar(0, 0);
            SetLabel(QString());
        }
    }};
    std::vector<QVariantList> Rejected;
    {
        Transaction Work(Db);
        int Position = 0;
        for (Old.First(); !Old.Eof(); Old.Next()) {
            if (Fortschritt)
                Bar(++Position, Count);
            try {
                Fill();
                New.Post();
            } catch (const std::exception&) {
                Abandon(New);
                Rejected.push_back(RowValues(Old));
            }
        }
        Work.Commit();
    }
    New.Close();
    Old.Close();
    // The rejected rows are stored before the caller can swap the tables. If storing them fails,
    // the exception reaches FieldRebuild and the old table stays in place.
    KeepRejected(OldTable, Physical, Rejected);
    return static_cast<int>(Rejected.size());
}

// Copies the movements into a table with another first index and works out BelegTyp on the way.
// Single fields may fail without losing the row, but a failed post undoes the whole copy. No row
// is set aside, so the result is always 0.
int TDataUpgrade::CopyMaterialMovements(const QString& OldTable, const QString& NewTable)
{
    auto Old = OpenTable(Db, OldTable);
    auto New = OpenTable(Db, NewTable);
    std::unique_ptr<TTable> Vouchers;
    const int Count = Old->RecordCount();
    Bar(0, Count);
    SetLabel(QStringLiteral("Beleg-Upgrade mit ") + QString::number(Count) + QStringLiteral(" Datensätzen"));
    TFinally Done{[this] {
        Bar(0, 0);
        SetLabel(QString());
    }};
    static const char* const Group[] = {"Kunde", "RG_Nummer", "Zeile", "Liste", "Nummer", "Jahr", "Monat",
                                        "Datum", "BuchungsTyp", "BuchungsArt", "Menge", "Preis", "Techniker", "Text"};
    Transaction Work(Db);
    int Position = 0;
    for (Old->First(); !Old->Eof(); Old->Next()) {
        Bar(++Position, Count);
        New->Insert();
        // The first field that cannot be taken ends this group: the fields after it and KundeTyp
        // stay unset, and the row is still posted with what it has.
        try {
            for (const char* Name : Group)
                CopyField(*Old, *New, QString::fromLatin1(Name));
            New->FieldByName(QStringLiteral("KundeTyp")).SetAsInteger(1);
        } catch (const std::exception&) {
        }
        // Charge has its own guard so that a value that does not fit costs only this field, which
        // is then emptied.
        try {
            CopyField(*Old, *New, QStringLiteral("Charge"));
        } catch (const std::exception&) {
            if (TField* F = New->FindField(QStringLiteral("Charge")))
                F->Clear();
        }
        if (TField* F = New->FindField(QStringLiteral("NichtInTresor"))) {
            try {
                TField* From = Old->FindField(QStringLiteral("NichtInTresor"));
                // A missing or null source counts as false, so the new field always gets a
                // definite value.
                F->SetAsBoolean(From && !From->IsNull() && From->AsBoolean());
            } catch (const std::exception&) {
                F->SetAsBoolean(false);
            }
        }
        try {
            TField& Type = New->FieldByName(QStringLiteral("BelegTyp"));
            // An existing BelegArt is taken over as it is. Without that field the type is derived:
            // 99 for the number texts "Zugang" and "Ausgabe", otherwise the BelegTyp of the
            // voucher with the same customer and number, or 0 when none is found.
            if (TField* Kind = Old->FindField(QStringLiteral("BelegArt"))) {
                Type.SetValue(Kind->Value());
            } else {
                const QString Number = Old->FieldByName(QStringLiteral("RG_Nummer")).AsString();
                if (Number == QLatin1String("Zugang") || Number == QLatin1String("Ausgabe")) {
                    Type.SetAsInteger(99);
                } else {
                    // The voucher table is opened at the first row that needs it and then reused,
                    // so data with a BelegArt field never opens it.
                    if (!Vouchers) {
                        Vouchers = std::make_unique<TTable>(&Db.Session());
                        Vouchers->SetDatabaseName(Db.DatabaseName());
                        Vouchers->SetTableName(QStringLiteral("BELEG.DB"));
                        Vouchers->ReadOnly = true;
                        Vouchers->Open();
                    }
                    const QVariant Found = Vouchers->Lookup(
                        QStringLiteral("Kunde;RG_Nummer"),
                        QVariant(QVariantList{Old->FieldByName(QStringLiteral("Kunde")).Value(), Number}),
                        QStringLiteral("BelegTyp"));
                    Type.SetAsInteger(Found.isNull() ? 0 : Found.toInt());
                }
            }
        } catch (const std::exception&) {
        }
        New->Post();
    }
    Work.Commit();
    return 0;
}

// Pads an order number to eight digits and puts the voucher's year in front: "123" dated 2001
// becomes "00000123" and then "200100000123". Without a valid date it stays at "00000123". An
// empty number stays empty, and one of twelve or more characters is returned unchanged, so a
// widened number is not given a second year.
QString TDataUpgrade::WidenOrderNumber(const QString& Number, const QDate& VoucherDate)
{
    if (Number.isEmpty())
        return Number;
    QString Wide = Number;
    while (Wide.size() < 8)
        Wide.prepend(QLatin1Char('0'));
    if (Wide.size() < 12 && VoucherDate.isValid())
        Wide.prepend(VoucherDate.toString(QStringLiteral("yyyy")));
    return Wide;
}

// Copies the vouchers field by field from a fixed list of names and widens AufNummer on the way. A
// field of the old table that is not in the list is not carried over, so a new field to be kept
// has to be added there.
int TDataUpgrade::CopyVouchers(const QString& OldTable, const QString& NewTable)
{
    static const char* const Order[] = {
        "Kunde", "Typ", "RG_Nummer", "BelegSplit", "AufNummer", "Benutzer", "Privat", "KundeTyp", "Referenz",
        "BelegDatum", "EingliedDatum", "StatMonat", "StatJahr", "BelegTyp", "DruckTyp", "Storno", "ZS_Planung",
        "ZS_Referenz", "KasseTyp", "Kasse", "Preis", "PreisPrivat", "Anrede_1", "Anrede_2", "Name",
        "Ansprechpartner", "Strasse", "Ort", "Patient", "Zahnfarbe", "Arbeitsart", "Artikulator", "MwSt_Satz",
        "PatAnteil", "Leistung", "Versand", "Material", "Mat_0", "Mat_1", "Mat_2", "Mat_3", "Goldgewicht",
        "MwSt_DM", "Brutto", "MwSt_Name", "Waehrung", "TagesKurs", "DruckAnzahl", "Zuschlag", "ZuschlagAuf",
        "ZeilenTyp", "NichtGespeichert", "ZuschlagText", "ZuschlagDM", "Techniker", "TechnikerTyp", "KostenGruppe",
        "Festkosten", "FestkostenDM", "ErstelltAusBeleg"};
    auto Old = OpenTable(Db, OldTable);
    auto New = OpenTable(Db, NewTable);
    // A field the old table lacks stays null for the voucher pass; a value
    // the new field cannot take keeps the whole voucher out of the new table.
    std::vector<std::pair<TField*, TField*>> Pairs;
    for (const char* Name : Order) {
        TField* From = Old->FindField(QString::fromLatin1(Name));
        TField* To = New->FindField(QString::fromLatin1(Name));
        if (From && To)
            Pairs.emplace_back(From, To);
    }
    TField* Date = Old->FindField(QStringLiteral("BelegDatum"));
    TField* Done2 = New->FindField(QStringLiteral("AuftragErledigt"));
    return CopyEachRow(OldTable, *Old, *New, QStringLiteral("Beleg-Upgrade mit "), [&] {
        New->Insert();
        for (auto& [From, To] : Pairs) {
            if (To->FieldName().compare(QLatin1String("AufNummer"), Qt::CaseInsensitive) == 0) {
                // The year comes from the voucher's own date. A missing or null date gives an
                // invalid QDate, for which WidenOrderNumber adds no year.
                const QDate Day = Date && !Date->IsNull() ? Date->Value().toDateTime().date() : QDate();
                To->SetValue(WidenOrderNumber(From->AsString(), Day));
            } else {
                To->SetValue(From->Value());
            }
        }
        // AuftragErledigt is not among the copied names; each voucher starts with 0.
        if (Done2)
            Done2->SetAsInteger(0);
    });
}

// One copy for the three quality tables, which differ only in the names taken over. The last
// branch stands for QUALZEIL.DB, the one remaining table CopyRows sends here.
int TDataUpgrade::CopyQualityTable(const QString& OldTable, const QString& NewTable)
{
    const QString U = QFileInfo(OldTable).fileName().toUpper();
    QStringList Names;
    if (U == QLatin1String("QUALITAT.DB"))
        Names = {QStringLiteral("Nummer")};
    else if (U == QLatin1String("QUALKOPF.DB"))
        Names = {QStringLiteral("Nummer"), QStringLiteral("Index"), QStringLiteral("Bezeichnung"),
                 QStringLiteral("Kurzbeschreibung")};
    else
        Names = {QStringLiteral("Nummer"), QStringLiteral("Index"), QStringLiteral("Position"),
                 QStringLiteral("Arbeitsfolgen"), QStringLiteral("Zuordnung"), QStringLiteral("Anweisungen"),
                 QStringLiteral("Weitere")};
    auto Old = OpenTable(Db, OldTable);
    auto New = OpenTable(Db, NewTable);
    return CopyEachRow(OldTable, *Old, *New, QStringLiteral("Qualitätsmanagement-Upgrade mit "), [&] {
        New->Insert();
        for (const QString& Name : Names)
            CopyField(*Old, *New, Name);
        // Old rows know no release, so each gets the same fixed date. FieldByName is used on
        // purpose where the field must exist; an error here puts the row among the rejected.
        New->FieldByName(QStringLiteral("Release")).SetValue(QDate(1999, 1, 1));
        if (U == QLatin1String("QUALITAT.DB"))
            if (TField* Dummy = New->FindField(QStringLiteral("Dummy")))
                Dummy->Clear();
    });
}

void TDataUpgrade::CopyDunningNotices()
{
    auto Notices = OpenTable(Db, QStringLiteral("R_MAHNUNG.DB"));
    // Notices already present, for instance those just carried over by FieldRebuild, must not be
    // joined by a second set from REBU.DB.
    if (Notices->RecordCount() > 0)
        return;
    auto Rebu = OpenTable(Db, QStringLiteral("REBU.DB"));
    const int Count = Rebu->RecordCount();
    Bar(0, Count);
    SetLabel(QStringLiteral("R_Mahnung-Upgrade mit ") + QString::number(Count) + QStringLiteral(" Datensätzen"));
    TFinally Done{[this] {
        Bar(0, 0);
        SetLabel(QString());
    }};
    // Each pair names the target field in R_MAHNUNG.DB first and its source in REBU.DB second.
    static const std::pair<const char*, const char*> Map[] = {
        {"MandantNr", "MandantNr"},     {"KundenNummer", "KUNDENNUMMER"}, {"RechNummer", "RECHNUMMER"},
        {"MahnStufe", "MAHNSTUFE"},     {"MahnDatum", "LETZTMAHN"},       {"MahnGebuehr", "MAHNGEBUEHR"},
        {"Verzugszins", "VERZUGSZINS"}};
    Transaction Work(Db);
    int Position = 0;
    for (Rebu->First(); !Rebu->Eof(); Rebu->Next()) {
        Bar(++Position, Count);
        try {
            const QString Level = Rebu->FieldByName(QStringLiteral("MAHNSTUFE")).AsString().trimmed();
            // An account with no dunning level, or with level 0, has no notice to carry over.
            if (Level.isEmpty() || Level == QLatin1String("0"))
                continue;
            Notices->Insert();
            for (const auto& [To, From] : Map)
                Notices->FieldByName(QString::fromLatin1(To)).SetValue(
                    Rebu->FieldByName(QString::fromLatin1(From)).Value());
            Notices->Post();
        } catch (const std::exception&) {
            // A row that cannot be taken is left out and the rest go on; REBU.DB is only read here
            // and still holds it.
            Abandon(*Notices);
        }
    }
    Work.Commit();
}

// Builds BELEG2.DB again from BELEG.DB. The voucher references are checked first, and only then is
// the old search table removed, so a check that was rolled back leaves it standing.
void TDataUpgrade::RebuildVoucherSearchTable()
{
    const QString Search = QStringLiteral("BELEG2.DB");
    {
        TVoucherConsistency Check(Db, Db.Directory());
        Check.ShowPath = [this](const QString& Text) { SetLabel(Text); };
        Check.Progress = [this](int Position, int Maximum) { Bar(Position, Maximum); };
        const TVoucherCheckResult R = Check.CheckVoucherConsistency();
        // Vouchers that share a reference must not go into the search table
        // as if all were well: the run ends here and says why.
        if (R.RolledBack) {
            Failed = true;
            const QString Text = QStringLiteral("Die Konsistenz-Prüfung der Beleg-Tabelle ist fehlgeschlagen:") + CR + R.Error +
                                 CR + QStringLiteral("Die Beleg-Referenzen wurden nicht geändert.");
            SetStatus(QStringLiteral("Beleg-Konsistenz-Prüfung fehlgeschlagen: ") + R.Error);
            throw EDatabaseError(Text);
        }
        // An error without a rollback is only shown as status, and the rebuild goes on.
        if (!R.Error.isEmpty())
            SetStatus(R.Error);
    }
    auto Vouchers = std::make_unique<TTable>(&Db.Session());
    Vouchers->SetDatabaseName(Db.DatabaseName());
    Vouchers->SetTableName(QStringLiteral("BELEG.DB"));
    // The vouchers are read in the order of reference and split part, so the search rows are
    // appended in that order.
    Vouchers->SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
    Vouchers->Open();
    try {
        if (Db.TableExists(Search))
            Db.DeleteTable(Search);
    } catch (const std::exception&) {
    }
    QString SchemaDatabase;
    TFieldDefs Fields;
    TIndexDefs Indexes;
    // The layout comes from the program's own table description and not from the caller, so the
    // method needs no arguments.
    FillTableStructure(Search, SchemaDatabase, Fields, Indexes);
    Db.CreateTable(Search, Fields, Indexes);
    auto Rows = OpenTable(Db, Search);
    const int Count = Vouchers->RecordCount();
    Bar(0, Count);
    SetLabel(QStringLiteral("Beleg-Such-Upgrade mit ") + QString::number(Count) + QStringLiteral(" Datensätzen"));
    TFinally Done{[this] {
        Bar(0, 0);
        SetLabel(QString());
    }};
    // The fields of the search table decide what is copied. One that has no namesake in BELEG.DB
    // stays null.
    std::vector<std::pair<TField*, TField*>> Pairs;
    for (int i = 0; i < Rows->FieldCount(); ++i)
        if (TField* From = Vouchers->FindField(Rows->Fields(i).FieldName()))
            Pairs.emplace_back(From, &Rows->Fields(i));
    Transaction Work(Db);
    int Position = 0;
    for (Vouchers->First(); !Vouchers->Eof(); Vouchers->Next()) {
        Bar(++Position, Count);
        // Messages are handled on every row because the loop runs over all vouchers and the window
        // would stand still meanwhile.
        Pump();
        Rows->Append();
        for (auto& [From, To] : Pairs)
            To->SetValue(From->Value());
        Rows->Post();
    }
    Work.Commit();
}

// Turns a run of 68-byte entries into 80-byte ones. Fields keep their offsets, and the gaps and
// the added 12 bytes at the end are zero. 150 bytes give pieces at 0, 68 and 136, the last with 14
// bytes of data, and the result is 240 bytes. Empty input gives an empty result.
QByteArray TDataUpgrade::WidenTechnicianSplit(const QByteArray& Old)
{
    constexpr int OldSize = 68;
    constexpr int NewSize = 80;
    QByteArray New;
    for (int At = 0; At < Old.size(); At += OldSize) {
        // A shorter last piece is taken with its missing bytes as zero.
        QByteArray Piece = Old.mid(At, OldSize);
        Piece.append(OldSize - Piece.size(), '\0');
        QByteArray Entry(NewSize, '\0');
        // The same offset serves both sides, which works because the new entry only grows at its
        // end. The last field copied ends at byte 68, the full old size.
        const auto Copy = [&](int Offset, int Size) { std::copy_n(Piece.constData() + Offset, Size, Entry.data() + Offset); };
        Copy(0, 6);    // short text of up to 5 characters
        Copy(6, 31);   // short text of up to 30 characters
        Copy(40, 4);
        Copy(44, 4);
        Copy(48, 4);
        Copy(52, 11);  // short text of up to 10 characters
        Copy(64, 4);
        New.append(Entry);
    }
    return New;
}

// Widens the TeSplit field of the current row, which must already be in edit state. The bytes do
// not tell which size they have, so this may run only once on a row: entries of 80 bytes would be
// cut at 68 and shifted.
void TDataUpgrade::WidenTechnicianSplit(TDataSet& Lines)
{
    TField& Split = Lines.FieldByName(QStringLiteral("TeSplit"));
    // A null stays null and is not turned into an empty value.
    if (Split.IsNull())
        return;
    Split.SetValue(WidenTechnicianSplit(Split.Value().toByteArray()));
}
