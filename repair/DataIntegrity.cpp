/*
 * Finds rows whose parent row no longer exists and moves them out of their table. A fixed list of
 * rules says which field of a dependent table must be found in which parent. CheckDataIntegrity
 * takes the rule for one table, walks its rows, copies each orphan to a side table and deletes it,
 * all in one transaction. Picture files belonging to deleted photo rows are removed after the
 * commit, and the result carries the counts and a status text.
 */
#include "repair/DataIntegrity.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"

#include <QDir>
#include <QFile>

#include <exception>
#include <utility>

namespace {

QString Shown(const TDataSet& Row, const QString& Field)
{
    return Row.FieldByName(Field).DisplayText();
}

// Builds the function that words the message for a deleted row. Lead brings its own trailing
// blank: with "Zeile ", a number 12 and a name "Krone" the text is "Zeile 12 Krone gelöscht !".
// Without a Second field only the first value is shown.
std::function<QString(const TDataSet&)> Text(QString Lead, QString First, QString Second = QString(),
                                              QString Middle = QStringLiteral(" "))
{
    // Captures by value, because the function is stored in a rule and runs long after the
    // arguments are gone.
    return [=](const TDataSet& Row) {
        QString Result = Lead + Shown(Row, First);
        if (!Second.isEmpty())
            Result += Middle + Shown(Row, Second);
        return Result + QStringLiteral(" gelöscht !");
    };
}

// Covers a link through one field on each side. ParentFields and KeyFields are lists that
// correspond by position, so a rule with several fields must fill both in the same order.
TOrphanRule Rule(const char* Dependent, const char* Parent, const char* ParentField, const char* KeyField,
                 std::function<QString(const TDataSet&)> Shows)
{
    TOrphanRule R;
    R.Dependent = QString::fromUtf8(Dependent);
    R.Parent = QString::fromUtf8(Parent);
    R.ParentFields = {QString::fromUtf8(ParentField)};
    R.KeyFields = {QString::fromUtf8(KeyField)};
    R.Text = std::move(Shows);
    return R;
}

// Where a parent is itself a dependent table, its own rule stands earlier: BUCHUNG.DB before
// PHOTOS.DB, GZSJUMBO.DB before GZSJUMZEIL.DB. Checking the tables in this order also catches rows
// that became orphans through the deletions just made. New rules should keep to it.
std::vector<TOrphanRule> MakeRules()
{
    // A voucher line or booking belongs to its voucher by reference alone:
    // any split part of the voucher keeps it.
    std::vector<TOrphanRule> Rules;
    Rules.push_back(Rule("BZEILEN.DB", "BELEG.DB", "Referenz", "RefNummer",
                         Text(QStringLiteral("Zeile "), QStringLiteral("RefNummer"), QStringLiteral("Bezeichnung"))));
    TOrphanRule Buchung = Rule("BUCHUNG.DB", "BELEG.DB", "Referenz", "BelegReferenz",
                               Text(QStringLiteral("Buchung "), QStringLiteral("BelegReferenz"),
                                    QStringLiteral("PatientenName")));
    // A booking without a voucher stays when this field is greater than 0.
    Buchung.KeepIfPositive = QStringLiteral("TypischeArbeit");
    Rules.push_back(Buchung);
    TOrphanRule Photos = Rule("PHOTOS.DB", "BUCHUNG.DB", "Buchungs-Nr", "Buchungs-Nr",
                              Text(QStringLiteral("Photo "), QStringLiteral("Buchungs-Nr"), QStringLiteral("Name")));
    // Makes the check collect the picture file of each deleted row; it reads the fields
    // "Buchungs-Nr" and "Bild-Nr", which a table with this mark must have.
    Photos.IsPhoto = true;
    Rules.push_back(Photos);
    Rules.push_back(Rule("GZSPLANUNG.DB", "BUCHUNG.DB", "Buchungs-Nr", "Buchung",
                         Text(QStringLiteral("Planung "), QStringLiteral("Buchung"), QStringLiteral("Zahn"))));
    Rules.push_back(Rule("GZSMATERIAL.DB", "BUCHUNG.DB", "Buchungs-Nr", "BuchungsNr",
                         Text(QStringLiteral("Material "), QStringLiteral("BuchungsNr"), QStringLiteral("Nummer"))));
    Rules.push_back(Rule("GZSLEGENDE.DB", "BUCHUNG.DB", "Buchungs-Nr", "Buchung",
                         Text(QStringLiteral("Legende "), QStringLiteral("Buchung"), QStringLiteral("Planung"))));
    Rules.push_back(Rule("GZSPLANWAHL.DB", "BUCHUNG.DB", "Buchungs-Nr", "Buchung",
                         Text(QStringLiteral("Wahlpos "), QStringLiteral("Buchung"), QStringLiteral("Zahn"))));
    Rules.push_back(Rule("GZSJUMBO.DB", "GZSJUMSYM.DB", "Counter", "JumSym",
                         Text(QStringLiteral("GZS-Jumbo "), QStringLiteral("JumSym"))));
    Rules.push_back(Rule("GZSJUMZEIL.DB", "GZSJUMBO.DB", "Counter", "Jumbo",
                         Text(QStringLiteral("GZS-Jumzeil "), QStringLiteral("Jumbo"))));
    Rules.push_back(Rule("GZSPZEILEN.DB", "BUCHUNG.DB", "Buchungs-Nr", "BuchungNr",
                         Text(QStringLiteral("P-Zeilen für fehl. Buchung "), QStringLiteral("BuchungNr"))));
    Rules.push_back(Rule("BZEILENKA.DB", "BELEG.DB", "Referenz", "RefNummer",
                         Text(QStringLiteral("Zeile "), QStringLiteral("RefNummer"), QStringLiteral("Bezeichnung"))));
    Rules.push_back(Rule("GTRZEIL.DB", "GTRBUCH.DB", "Referenz", "Referenz",
                         Text(QStringLiteral("Buchung-Nr. "), QStringLiteral("Referenz"), QStringLiteral("Zeile"),
                              QStringLiteral(" Zeile "))));
    return Rules;
}

struct Pending {
    QString PhotoFile;
};

}  // namespace

// Built once on first use and never changed, so the pointers that OrphanRuleFor gives out stay
// valid.
const std::vector<TOrphanRule>& OrphanRules()
{
    static const std::vector<TOrphanRule> Rules = MakeRules();
    return Rules;
}

const TOrphanRule* OrphanRuleFor(const QString& TableName)
{
    // The comparison is exact, so the name must be in capitals and carry its ".DB" ending.
    for (const TOrphanRule& R : OrphanRules())
        if (R.Dependent == TableName)
            return &R;
    return nullptr;
}

TDataIntegrity::TDataIntegrity(TDatabase& Database, QString DataPath) : Db(Database), DataPath(std::move(DataPath)) {}

// Booking 12 with picture 3 gives "Photos/Photo12_3.cmp" below the data path.
QString TDataIntegrity::PhotoFileName(const QString& DataPath, const QString& BookingNo, const QString& PictureNo)
{
    return QDir(DataPath).filePath(QStringLiteral("Photos/Photo") + BookingNo + QLatin1Char('_') + PictureNo +
                                   QStringLiteral(".cmp"));
}

TOrphanResult TDataIntegrity::CheckDataIntegrity(const QString& TableName)
{
    TOrphanResult Result;
    // A table without a rule is left alone: the result has zero counts and neither a status nor an
    // error text.
    const TOrphanRule* R = OrphanRuleFor(TableName);
    if (!R)
        return Result;
    TTable Dependent(&Db.Session());
    Dependent.SetDatabaseName(Db.DatabaseName());
    Dependent.SetTableName(TableName);
    TTable Parent(&Db.Session());
    Parent.SetDatabaseName(Db.DatabaseName());
    Parent.SetTableName(R->Parent);
    TTable Side(&Db.Session());
    Side.SetDatabaseName(Db.DatabaseName());
    Side.SetTableName(SideTableName(TableName));
    QStringList PhotoFiles;
    // Tells the handler whether there is a transaction to roll back; opening the tables or
    // creating the side table can fail before one begins.
    bool Started = false;
    try {
        Dependent.Open();
        Parent.Open();
        if (!Db.TableExists(Side.TableName())) {
            // Autoincrement values are kept as they were, so the side table counts nothing itself.
            TFieldDefs Fields;
            for (const TFieldDef& F : Db.TableDefinition(TableName).Fields)
                Fields.Add(F.Name, F.DataType == ftAutoInc ? ftInteger : F.DataType, F.Size, false, F.Precision);
            // Created without indexes, so rows that share a key can lie side by side, also those
            // from several runs.
            Db.CreateTable(Side.TableName(), Fields, TIndexDefs());
        }
        Side.Open();
        const QString ParentFields = R->ParentFields.join(QLatin1Char(';'));
        const int Maximum = Dependent.RecordCount();
        if (Progress)
            Progress(0, Maximum);
        // Copies and deletions share one transaction, so a failure cannot leave a row in both
        // tables or in neither.
        Db.StartTransaction();
        Started = true;
        Dependent.First();
        while (!Dependent.Eof()) {
            ++Result.Examined;
            if (Progress)
                Progress(Result.Examined, Maximum);
            QVariantList Key;
            for (const QString& F : R->KeyFields)
                Key << Dependent.FieldByName(F).Value();
            // One key field is passed as a plain value, several as a list in the order of
            // ParentFields.
            bool Keep = Parent.Locate(ParentFields, Key.size() == 1 ? Key[0] : QVariant(Key), 0);
            if (!Keep && !R->KeepIfPositive.isEmpty())
                Keep = Dependent.FieldByName(R->KeepIfPositive).AsInteger() > 0;
            if (Keep) {
                Dependent.Next();
                continue;
            }
            // The message, the copy and the file name all read the current row, so they have to
            // come before Delete.
            if (ShowPath)
                ShowPath(R->Text(Dependent));
            Side.Append();
            for (int i = 0; i < Dependent.FieldCount(); ++i)
                if (TField* Target = Side.FindField(Dependent.Fields(i).FieldName()))
                    Target->SetValue(Dependent.Fields(i).Value());
            Side.Post();
            if (R->IsPhoto)
                PhotoFiles << PhotoFileName(DataPath, Dependent.FieldByName(QStringLiteral("Buchungs-Nr")).AsString(),
                                            Dependent.FieldByName(QStringLiteral("Bild-Nr")).AsString());
            // Deleting the last row leaves the cursor on the row before it, which was examined already.
            const bool WasLast = Dependent.RecNo() >= Dependent.RecordCount();
            Dependent.Delete();
            ++Result.Deleted;
            if (WasLast)
                break;
        }
        Db.Commit();
        Started = false;
    } catch (const std::exception& E) {
        if (Started)
            Db.Rollback();
        Result.Error = QString::fromUtf8(E.what());
        // The rollback brought the rows back, so none count as deleted and their pictures must
        // stay. Examined keeps the number of rows reached.
        Result.Deleted = 0;
        PhotoFiles.clear();
    }
    Side.Close();
    Parent.Close();
    Dependent.Close();
    // The picture files go only once their rows are gone for good.
    for (const QString& File : PhotoFiles)
        QFile::remove(File);
    if (Result.Error.isEmpty())
        Result.Status = QStringLiteral("Datenintegrität für [%1] geprüft: %2 verwaiste Datensätze gelöscht.")
                            .arg(TableName)
                            .arg(Result.Deleted);
    else
        Result.Status = QStringLiteral("Datenintegrität für [%1] nicht geprüft: %2").arg(TableName, Result.Error);
    if (ShowPath)
        ShowPath(QString());
    return Result;
}
