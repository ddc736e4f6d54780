/*
 * Reads all voucher rows in the order of their references, plans new references in memory, and
 * only then writes them. The first pass collects the rows and the unused references, the second
 * gives each further voucher on a shared reference a number of its own, and the third posts the
 * planned numbers in one transaction. The passes are linked by the primary key text of a row,
 * which maps to its new reference. The log file and the list shown to the user come after the
 * commit, so they report only renumberings that took effect.
 */
#include "repair/VoucherConsistency.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTextStream>

#include <deque>
#include <exception>
#include <utility>

namespace {

const QString Vouchers = QStringLiteral("BELEG.DB");

// Rec keeps the reference as it was read, also after a new one is planned. PrimaryKey is what
// finds the row again in the write pass.
struct Row {
    TBelegRec Rec;
    QString PrimaryKey;
};

// The primary key does not hold the reference, so a walk in its order keeps
// its place while references change.
QString PrimaryKeyOf(const TTable& T)
{
    QStringList Parts;
    for (const char* F : {"Kunde", "Typ", "RG_Nummer", "BelegSplit", "AufNummer"})
        Parts << T.FieldByName(QString::fromUtf8(F)).AsString();
    // The separator keeps neighbouring parts apart: without it "1" and "23" would give the same
    // key as "12" and "3".
    return Parts.join(QChar(0x1f));
}

// BelegSplit is left out, so the split parts of a voucher count as one voucher. IdentityOf must
// use the same four fields, or the second pass would treat the parts of a voucher differently.
bool SameVoucher(const TBelegRec& A, const TBelegRec& B)
{
    return A.RG_Nummer == B.RG_Nummer && A.AufNummer == B.AufNummer && A.Kunde == B.Kunde && A.BelegTyp == B.BelegTyp;
}

QString IdentityOf(const TBelegRec& R)
{
    return QStringList{R.RG_Nummer, R.AufNummer, R.Kunde, QString::number(R.BelegTyp)}.join(QChar(0x1f));
}

}  // namespace

TVoucherConsistency::TVoucherConsistency(TDatabase& Database, QString DataPath)
    : Db(Database), DataPath(std::move(DataPath))
{
    ShowReferences = [](std::vector<TBelegRec>& List) {
        TdlgPdxRepairRefCheck Dialog;
        Dialog.ShowReferences(List);
    };
}

// The day is part of the name, so all runs of one day share a file.
QString TVoucherConsistency::LogFileName(const QString& DataPath, const QDate& Day)
{
    return QDir(DataPath).filePath(QStringLiteral("Referenzpruefung_") + Day.toString(QStringLiteral("yyyyMMdd")) +
                                   QStringLiteral(".txt"));
}

TVoucherCheckResult TVoucherConsistency::CheckVoucherConsistency()
{
    TVoucherCheckResult Result;
    TTable Table(&Db.Session());
    Table.SetDatabaseName(Db.DatabaseName());
    Table.SetTableName(Vouchers);
    std::vector<Row> Rows;
    bool Started = false;
    QHash<QString, int> NewReferenz;  // primary key -> new reference
    try {
        Table.SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
        Table.Open();
        const int Count = Table.RecordCount();
        // The maximum is twice the row count because every row is counted once while reading and
        // once while looking for duplicates.
        if (Progress)
            Progress(0, 2 * Count);
        if (ShowPath)
            ShowPath(QStringLiteral("Beleg-Konsistenz-Prüfung mit ") + QString::number(Count) + QStringLiteral(" ") +
                     QStringLiteral("Datensätzen"));
        // Pass 1: the gaps, and one above the highest.
        std::deque<int> Free;
        int Last = 0;
        int Read = 0;
        for (Table.First(); !Table.Eof(); Table.Next()) {
            Row R;
            R.Rec.Referenz = Table.FieldByName(QStringLiteral("Referenz")).AsInteger();
            R.Rec.BelegTyp = Table.FieldByName(QStringLiteral("BelegTyp")).AsInteger();
            R.Rec.RG_Nummer = Table.FieldByName(QStringLiteral("RG_Nummer")).AsString();
            R.Rec.AufNummer = Table.FieldByName(QStringLiteral("AufNummer")).AsString();
            R.Rec.Kunde = Table.FieldByName(QStringLiteral("Kunde")).AsString();
            R.Rec.Name = Table.FieldByName(QStringLiteral("Name")).AsString();
            R.Rec.BelegDatum = Table.FieldByName(QStringLiteral("BelegDatum")).AsDateTime();
            R.PrimaryKey = PrimaryKeyOf(Table);
            // References 1, 2, 2, 5 put 3 and 4 into Free and leave Last at 5. A repeated
            // reference adds nothing, and neither does one of 0 or below.
            for (int N = Last + 1; N < R.Rec.Referenz; ++N)
                Free.push_back(N);
            Last = std::max(Last, R.Rec.Referenz);
            Rows.push_back(std::move(R));
            if (Progress)
                Progress(++Read, 2 * Count);
        }
        int Next = Last + 1;
        // Pass 2: the duplicates, walked in the order read; a renumbered row
        // does not move in this walk.
        int Remembered = -1;
        TBelegRec Kept;
        // The vouchers already moved away from the remembered reference. The
        // order "Referenz;BelegSplit" interleaves the split parts of vouchers
        // that share a reference (A/0, B/0, A/1, B/1), so a later part of a
        // moved voucher must follow the reference its first part got.
        QHash<QString, int> MovedAway;
        size_t i = 0;
        while (i < Rows.size()) {
            const TBelegRec& Cur = Rows[i].Rec;
            // The first voucher met on a reference keeps it, and so do its later split parts.
            if (Cur.Referenz != Remembered || SameVoucher(Cur, Kept)) {
                // The moves hold for one reference only; the same voucher under another reference
                // must not inherit them.
                if (Cur.Referenz != Remembered)
                    MovedAway.clear();
                Remembered = Cur.Referenz;
                Kept = Cur;
                ++i;
                if (Progress)
                    Progress(++Read, 2 * Count);
                continue;
            }
            // Without this lookup B/1 would take a second free number and be reported as another
            // change.
            if (auto Moved = MovedAway.constFind(IdentityOf(Cur)); Moved != MovedAway.constEnd()) {
                NewReferenz.insert(Rows[i].PrimaryKey, Moved.value());
                ++i;
                if (Progress)
                    Progress(++Read, 2 * Count);
                continue;
            }
            int N;
            // With 1, 2, 2, 5 the second voucher on 2 gets 3, the next one to move gets 4, and the
            // one after that 6.
            if (!Free.empty()) {
                N = Free.front();
                Free.pop_front();
            } else {
                N = Next++;
            }
            // With vouchers A, B and C on one reference the list reads A, B, A, C: the keeper is
            // repeated before each voucher moved away from it.
            TBelegRec First = Kept;
            First.Referenz = Remembered;
            Result.Listed.push_back(First);
            TBelegRec Moved = Cur;
            Moved.Referenz = N;
            Result.Listed.push_back(Moved);
            Result.Changes.push_back({Moved, Cur.Referenz});
            const TBelegRec Identity = Cur;
            MovedAway.insert(IdentityOf(Identity), N);
            while (i < Rows.size() && SameVoucher(Rows[i].Rec, Identity)) {
                NewReferenz.insert(Rows[i].PrimaryKey, N);
                ++i;
                if (Progress)
                    Progress(++Read, 2 * Count);
            }
        }
        Table.Close();
        if (!NewReferenz.isEmpty()) {
            // The walk must leave the order by Referenz, where a posted row would change its place
            // under the cursor.
            Table.SetIndexFieldNames(QString());
            Table.Open();
            Db.StartTransaction();
            Started = true;
            int Posted = 0;
            for (Table.First(); !Table.Eof(); Table.Next()) {
                auto It = NewReferenz.constFind(PrimaryKeyOf(Table));
                if (It == NewReferenz.constEnd())
                    continue;
                Table.Edit();
                Table.FieldByName(QStringLiteral("Referenz")).SetAsInteger(It.value());
                // The hook runs inside the transaction with the row still in edit, so an exception
                // from it is handled like a failing post. Posted is 0 for the first row.
                if (BeforePost)
                    BeforePost(Posted);
                Table.Post();
                ++Posted;
            }
            // The table was closed between planning and writing, so a planned row may no longer be
            // found under its key. The exception then undoes the rows already posted.
            if (Posted != NewReferenz.size())
                throw std::runtime_error("Nicht alle umzunummernden Belege wurden wiedergefunden.");
            Db.Commit();
            // Cleared only after the commit returned, so a failing commit still leads to the
            // rollback.
            Started = false;
            Result.RowsChanged = Posted;
        }
    } catch (const std::exception& E) {
        // A failure before the transaction has nothing to undo. Otherwise an edit still open is
        // dropped before the rollback.
        if (Started) {
            if (Table.State() != dsBrowse && Table.Active())
                Table.Cancel();
            Db.Rollback();
        }
        Result.Error = QString::fromUtf8(E.what());
        Result.RolledBack = true;
        // Emptying both lists also keeps the log and the reference list below from reporting
        // changes that were undone.
        Result.Changes.clear();
        Result.Listed.clear();
    }
    Table.Close();
    if (Progress)
        Progress(0, 2 * static_cast<int>(Rows.size()));
    if (ShowPath)
        ShowPath(QString());
    if (!Result.Changes.empty()) {
        Result.LogFile = LogFileName(DataPath, Today);
        QFile Log(Result.LogFile);
        // Append keeps the entries of an earlier run on the same day. The renumbering is already
        // committed here, so a log that cannot be opened sets Error but leaves RolledBack false
        // and the changes in the result.
        if (Log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            QTextStream Out(&Log);
            for (const TVoucherChange& C : Result.Changes)
                Out << QStringLiteral("Referenz %1 -> %2; Beleg-Typ %3; Rech.-Nr. %4; Auftr.-Nr. %5; Kunde %6 %7\n")
                           .arg(C.OldReferenz)
                           .arg(C.Voucher.Referenz)
                           .arg(C.Voucher.BelegTyp)
                           .arg(C.Voucher.RG_Nummer, C.Voucher.AufNummer, C.Voucher.Kunde, C.Voucher.Name);
        } else {
            Result.Error = QStringLiteral("Das Protokoll %1 konnte nicht geschrieben werden.").arg(Result.LogFile);
        }
    }
    if (!Result.Listed.empty() && ShowReferences)
        ShowReferences(Result.Listed);
    return Result;
}
