// What every upgrade pass shares: it runs only when one of its fields is
// new, shows its label with the row count while it runs, and a rule that
// fails leaves the old table whole with bar, label and tables reset.
#include "tests/repair/PassFixture.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "repair/UpgradePasses.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <utility>

namespace {

class PassMechanism : public PassTest {
protected:
    // One row with its key filled; the other fields stay null.
    QVariantMap KeyRow(const QString& Table, const QStringList& Without)
    {
        TFieldDefs Target;
        TIndexDefs Indexes;
        Schema(Table, Target, Indexes);
        QVariantMap Row;
        for (const TIndexDef& I : Indexes) {
            if (!(I.Options & ixPrimary))
                continue;
            for (const QString& Name : I.FieldList()) {
                if (Without.contains(Name, Qt::CaseInsensitive))
                    continue;
                const TFieldDef& F = Target[Target.IndexOf(Name)];
                switch (F.DataType) {
                case ftString:
                    Row[Name] = QStringLiteral("A");
                    break;
                case ftDate:
                case ftDateTime:
                    Row[Name] = QDate(2020, 1, 1);
                    break;
                case ftAutoInc:
                    break;
                default:
                    Row[Name] = 1;
                }
            }
        }
        return Row;
    }
    // A field of the table that no index and no rule of its pass names.
    static QString Bystander(const QString& Table, const TPassDefinition& Pass)
    {
        TFieldDefs Target;
        TIndexDefs Indexes;
        Schema(Table, Target, Indexes);
        for (const TFieldDef& F : Target) {
            bool Named = Pass.Triggers.contains(F.Name, Qt::CaseInsensitive);
            for (const TPassRule& R : Pass.Rules)
                Named = Named || R.Field.compare(F.Name, Qt::CaseInsensitive) == 0;
            for (const TIndexDef& I : Indexes)
                Named = Named || I.FieldList().contains(F.Name, Qt::CaseInsensitive);
            if (!Named && F.DataType != ftAutoInc)
                return F.Name;
        }
        return QString();
    }
};

// Each pass runs when its first field is new, showing its label with the
// row count and clearing it at the end; a new field that is none of its
// fields runs nothing.
TEST_F(PassMechanism, APassRunsOnlyWhenOneOfItsFieldsIsNew)
{
    QStringList Shown;
    Up->ShowLabel = [&Shown](const QString& Text) { Shown << Text; };
    std::pair<int, int> LastBar{-1, -1};
    Up->Progress = [&LastBar](int Position, int Maximum) { LastBar = {Position, Maximum}; };
    for (const TPassDefinition& Pass : PassDefinitions()) {
        const QString Table = Pass.Table;
        // Created anew, empty, on every check: it never comes to a pass.
        if (Table == QLatin1String("GZSLEGENDE.DB"))
            continue;
        const std::string Name = Table.toStdString();
        const QStringList First{Pass.Triggers.first()};
        MakeOld(Table, First, {KeyRow(Table, First)});
        Shown.clear();
        UpgradeToSchema(Table);
        EXPECT_FALSE(Up->Failed) << Name;
        const int Count = Table == QLatin1String("TOUREN.DB") ? 0 : 1;
        EXPECT_TRUE(Shown.contains(Pass.Label + QString::number(Count) + QStringLiteral(" Datensätzen")))
            << Name << ": " << Shown.join(QLatin1Char('/')).toStdString();
        ASSERT_FALSE(Shown.isEmpty()) << Name;
        EXPECT_TRUE(Shown.last().isEmpty()) << Name;
        EXPECT_EQ(LastBar, std::make_pair(0, 0)) << Name;

        // A field of another type rebuilds the table with nothing new.
        const QString Other = Bystander(Table, Pass);
        if (Other.isEmpty())
            continue;
        TFieldDefs Target;
        TIndexDefs Indexes;
        Schema(Table, Target, Indexes);
        TFieldDefs Old;
        for (const TFieldDef& F : Target) {
            if (F.Name != Other)
                Old.Add(F.Name, F.DataType, F.Size);
            else if (F.DataType == ftString)
                Old.Add(F.Name, F.DataType, F.Size + 1);
            else
                Old.Add(F.Name, ftString, 20);
        }
        MakeOld(Table, {}, {KeyRow(Table, {})}, &Old);
        Shown.clear();
        UpgradeToSchema(Table);
        EXPECT_TRUE(Up->NewFields.isEmpty()) << Name;
        for (const QString& Text : Shown)
            EXPECT_FALSE(Text.startsWith(Pass.Label)) << Name << " ran for " << Other.toStdString();
    }
}

// The repair window shows the pass's label with the row count in its path
// label while the pass runs, and clears it at the end.
TEST_F(PassMechanism, TheWindowShowsThePassLabelWhileItRuns)
{
    MakeOld(QStringLiteral("LAENDER.DB"), {"NettoMetallEuro"}, {{{"Nummer", 1}}, {{"Nummer", 2}}});
    OpenDialog();
    Dlg->show();
    struct Recorder : QObject {
        QLabel* Label = nullptr;
        QStringList Texts;
        bool eventFilter(QObject*, QEvent*) override
        {
            if (Texts.isEmpty() || Texts.last() != Label->text())
                Texts << Label->text();
            return false;
        }
    } Seen;
    Seen.Label = Dlg->lblPath;
    Dlg->lblPath->installEventFilter(&Seen);
    Dlg->tblRep.SetTableName(QStringLiteral("LAENDER.DB"));
    Schema(QStringLiteral("LAENDER.DB"), Dlg->tblRep.FieldDefs, Dlg->tblRep.IndexDefs);
    Dlg->UpgradeTableData(Dlg->tblRep);
    Dlg->lblPath->removeEventFilter(&Seen);
    EXPECT_TRUE(Seen.Texts.contains(QStringLiteral("Länder-Upgrade mit 2 Datensätzen")))
        << Seen.Texts.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(Dlg->lblPath->text().isEmpty());
    EXPECT_FALSE(Dlg->TableFailed);
}

// A rule that raises (here a text rule on a field the test made a number)
// ends the pass: its tables are closed, bar and label reset, and the table
// stays as it was, under its name, with its rows.
TEST_F(PassMechanism, AFailingRuleLeavesTheOldTableWholeAndResetsBarAndLabel)
{
    TFieldDefs Target;
    TIndexDefs Indexes;
    Schema(QStringLiteral("DKDZUS.DB"), Target, Indexes);
    TFieldDefs Wrong;
    for (const TFieldDef& F : Target)
        Wrong.Add(F.Name, F.Name == QLatin1String("SRPrivatKenner") ? ftSmallint : F.DataType, F.Size);
    MakeOld(QStringLiteral("DKDZUS.DB"), {"SRPrivatKenner", "TaxWerte"},
            {{{"Typ", 1}, {"Nummer", "K1"}, {"Tour", 4}}, {{"Typ", 1}, {"Nummer", "K2"}}});
    const TTableDefinition Before = Db.TableDefinition(QStringLiteral("DKDZUS.DB"));

    OpenDialog();
    Dlg->tblRep.SetTableName(QStringLiteral("DKDZUS.DB"));
    Dlg->tblRep.FieldDefs = Wrong;
    Dlg->tblRep.IndexDefs = Indexes;
    EXPECT_THROW(Dlg->UpgradeTableData(Dlg->tblRep), std::exception);
    EXPECT_TRUE(Dlg->TableFailed);
    EXPECT_TRUE(Dlg->lblPath->text().isEmpty());
    EXPECT_EQ(Dlg->pBar1->value(), 0);
    EXPECT_FALSE(Db.TableExists(TDataUpgrade::NewTableName(QStringLiteral("DKDZUS.DB"))));
    EXPECT_EQ(Db.TableDefinition(QStringLiteral("DKDZUS.DB")).Fields, Before.Fields);
    EXPECT_EQ(Values(QStringLiteral("DKDZUS.DB"), {"Nummer", "Tour"}), (QStringList{"K1|4", "K2|~"}));
    // The address table the pass read is closed again: it can be replaced.
    EXPECT_NO_THROW(Db.DeleteTable(QStringLiteral("ADRESSEN.DB")));
}

}  // namespace
