// The laboratory import record of the practice system and its start: the
// number rules of the three writers as tables, and the start of a stub
// program that writes the argument vector it was given.
#include "documents/LaborImport.h"

#include "tests/documents/ExportFixture.h"

#include "lib/jximports/system/TJXAppExec.h"
#include "core/PrGlobal.h"
#include "platform/os/Format.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

QString B(int n)
{
    return QString(n, QLatin1Char(' '));
}

// Fills up to n characters and also cuts longer text, because the last argument allows truncation.
QString Pad(const QString& Text, int n)
{
    return Text.leftJustified(n, QLatin1Char(' '), true);
}

// Columns of a record: list 2, number 6, text 40, four prices of 10 each, code 1, together 89. A
// price is set right-aligned in its slot, so 123,40 as second price follows 10 + 4 blanks.
TEST(LabImportRecord, EveryRecordIs89CharactersAndKeepsItsColumns)
{
    // Service B012, "Krone", only the second price changed to 123.40, code J.
    const QStringList R = LeistungRecords(X("B012"), X("Krone"), {std::nullopt, 123.4, std::nullopt, std::nullopt},
                                          X("J"));
    ASSERT_EQ(R.size(), 1);
    EXPECT_EQ(R[0], X("L112") + B(4) + Pad(X("Krone"), 40) + B(10) + B(4) + X("123,40") + B(20) + X("J"));

    struct Fall {
        const char* Text;
        std::optional<double> Preis;
        const char* Code;
        const char* Erwartet;  // the tail: price block and code, "" for the default
    } Faelle[] = {
        {"Eine sehr lange Bezeichnung, die weit ueber vierzig Zeichen reicht", 1.5, "N", nullptr},
        {"Krone", 12345678.9, "A", nullptr},  // the price takes 11 characters; the block is cut at 40
        {"Krone", std::nullopt, "X", nullptr},  // unknown code of the editors: "N"
        {"Krone", std::nullopt, "", nullptr},   // empty code of the editors: "N"
    };
    // Each row stretches one column. Text is cut at 40 characters, and an oversized price must not
    // push the code out of the last column.
    for (const Fall& F : Faelle) {
        const QStringList L = LeistungRecords(X("9123"), X(F.Text), {F.Preis, F.Preis, F.Preis, F.Preis}, X(F.Code));
        ASSERT_EQ(L.size(), 1);
        EXPECT_EQ(L[0].size(), LabImportRecordLaenge) << F.Text;
        EXPECT_EQ(L[0].mid(8, 40), Pad(X(F.Text), 40));
        EXPECT_TRUE(L[0].endsWith(X(F.Code) == X("A") ? X("A") : X("N")));
    }
    // The price takes 11 characters and shifts the three blank slots by one; the block is then
    // cut, leaving 29 blanks instead of 30.
    EXPECT_EQ(LeistungRecords(X("9123"), X("K"), {12345678.9, std::nullopt, std::nullopt, std::nullopt}, X("J"))[0]
                  .mid(48, 40),
              X("12345678,90") + B(29));
    // Four prices of 11 characters make 44, so the fourth loses its last four.
    EXPECT_EQ(LeistungRecords(X("9123"), X("K"), {1e7, 1e7, 1e7, 1e7}, X("J"))[0].mid(48, 40),
              (X("10000000,00") + X("10000000,00") + X("10000000,00") + X("10000000,00")).left(40));
    // A plan record with an empty code sends one blank.
    const QStringList P = PlanRecords(X("0120"), X("Modell"), QString(), 5, false, 0, 0);
    ASSERT_EQ(P.size(), 1);
    EXPECT_EQ(P[0].size(), LabImportRecordLaenge);
    // Unlike the editors, which replace an empty code by "N".
    EXPECT_TRUE(P[0].endsWith(QLatin1Char(' ')));
}

TEST(LabImportRecord, NumberRulesOfTheThreeWriters)
{
    // One row per number and writer. A nine at the front turns into 5 and a seven into 0 where the
    // list is L3 or L4: "9123" gives "5123", "712" gives "m012". After "B", three digits lose
    // their leading zeros, but "B000" keeps one. For materials, groups 0, 1 and 2 put m, z or f in
    // front, and group 3 is not handed over.
    struct Fall {
        char Writer;  // 'L' service editor, 'M' material editor, 'P' plan service, 'Q' plan material
        const char* Nummer;
        int Gruppe;
        const char* Liste;  // nullptr: not handed over
        const char* Ds;
    } Faelle[] = {
        {'L', "B012", 0, "L1", "12"},      {'L', "B000", 0, "L1", "0"},    {'L', "B0123", 0, "L5", "012-3"},
        {'L', "9123", 0, "L3", "5123"},    {'L', "7123", 0, "L4", "0123"}, {'L', "12345", 0, nullptr, ""},
        {'L', "6123", 0, nullptr, ""},     {'L', "", 0, nullptr, ""},
        {'M', "912", 1, "L3", "z512"},     {'M', "9123", 1, "L2", "z9123"}, {'M', "BAB12", 2, "L2", "ab12"},
        {'M', "B012", 0, "L1", "m12"},     {'M', "B0123", 2, "L2", "f0123"}, {'M', "712", 0, "L4", "m012"},
        {'M', "912", 3, nullptr, ""},      {'M', "X12", 0, nullptr, ""},
        {'P', "B012", 0, "L1", "12"},      {'P', "B0123", 0, "L5", "012-3"}, {'P', "1234", 0, "L5", "1234"},
        {'P', "912", 0, "L3", "512"},      {'P', "12345", 0, nullptr, ""},
        {'Q', "B012", 0, "L1", "m12"},     {'Q', "B0123", 1, "L5", "z0123"}, {'Q', "1234", 2, "L5", "f1234"},
        {'Q', "712", 1, "L4", "z012"},     {'Q', "912", 3, nullptr, ""},
    };
    for (const Fall& F : Faelle) {
        std::optional<TLaborNummer> N;
        // The default branch serves both plan writers; 'Q' passes true for a material.
        switch (F.Writer) {
        case 'L':
            N = LeistungLaborNummer(X(F.Nummer));
            break;
        case 'M':
            N = MaterialLaborNummer(X(F.Nummer), F.Gruppe);
            break;
        default:
            N = PlanLaborNummer(X(F.Nummer), F.Writer == 'Q', F.Gruppe);
        }
        SCOPED_TRACE(std::string(1, F.Writer) + " " + F.Nummer);
        // Has to come before the members are read, and it ends the whole test at the first wrong
        // row.
        ASSERT_EQ(N.has_value(), F.Liste != nullptr);
        if (N) {
            EXPECT_EQ(N->Liste, X(F.Liste));
            EXPECT_EQ(N->Nummer, X(F.Ds));
        }
    }
    // A material of the editors goes into the lists 1 to 4, of a plan into 1 to 5.
    QStringList Anfaenge;
    // The list found for a single number is not used here: the same "z512" is repeated under each
    // list.
    for (const QString& R : MaterialRecords(X("912"), 1, X("Gips"), {}, X("J")))
        Anfaenge << R.left(8);
    EXPECT_EQ(Anfaenge, (QStringList{"L1z512  ", "L2z512  ", "L3z512  ", "L4z512  "}));
    const QStringList Plan = PlanRecords(X("912"), X("Gips"), X("A"), 2.5, true, 1, 3);
    ASSERT_EQ(Plan.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Plan[i].left(2), QStringLiteral("L%1").arg(i + 1));
        // Price group 3 is the fourth slot, hence 30 blanks in front and the amount right-aligned
        // in 10 characters.
        EXPECT_EQ(Plan[i].mid(48, 40), B(30) + X("      2,50"));
        EXPECT_EQ(Plan[i].right(1), X("A"));
    }
    // A price group outside 0 to 3 leaves every slot blank.
    EXPECT_EQ(PlanRecords(X("912"), X("Gips"), X("A"), 2.5, false, 0, 4)[0].mid(48, 40), B(40));
}

// A folder standing in for the practice system's, with a stub import
// program (in another case) that writes each argument vector it gets.
class LaborStartTest : public ExportTest {
protected:
    QTemporaryDir Ordner;
    // Folder in which the stub leaves one file per start.
    QString Aufrufe;

    // The base class must be set up first because Z is used below, and Aufrufe must be known
    // before Stub, which writes that path into the script. All conditions for a start are met at
    // the end, so a test only has to switch off what it examines.
    void SetUp() override
    {
        ExportTest::SetUp();
        Aufrufe = QDir(Ordner.path()).filePath(X("aufrufe"));
        QDir().mkpath(Aufrufe);
        Stub(X("dslabImp.exe"), 0);
        Settings.DsWinPfad = Ordner.path();
        DsWinVorhanden = true;
        Z->ModusDsWin = true;
    }

    // Writes a shell script that sleeps, then stores its arguments, each closed by the byte 0x1E.
    // The process number as file name keeps parallel starts apart. The script fills a .tmp file
    // and renames it when done, so a waiting test does not read half a vector.
    void Stub(const QString& Name, int Schlaf)
    {
        const QString Pfad = QDir(Ordner.path()).filePath(Name);
        QFile F(Pfad);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(QStringLiteral("#!/bin/sh\nsleep %1\nf=\"%2/$$\"\nfor a in \"$@\"; do printf '%s\\036' \"$a\" >> "
                               "\"$f.tmp\"; done\nmv \"$f.tmp\" \"$f\"\n")
                    .arg(Schlaf)
                    .arg(Aufrufe)
                    .toUtf8());
        F.close();
        // Without the execute right the script could not be started.
        F.setPermissions(F.permissions() | QFileDevice::ExeOwner);
    }

    // The argument vectors written so far, after waiting for N of them.
    QList<QStringList> Vektoren(int N)
    {
        QElapsedTimer Uhr;
        Uhr.start();
        // Counts only names made of digits, so files still being written do not count. After 15
        // seconds the wait ends and the caller's size check fails.
        while (QDir(Aufrufe).entryList(QDir::Files).filter(QRegularExpression(X("^\\d+$"))).size() < N &&
               Uhr.elapsed() < 15000)
            QThread::msleep(20);
        // With N = 0 the loop ends at once, so half a second is left for an unwanted start to show
        // up. Otherwise the short pause lets surplus files appear.
        QThread::msleep(N == 0 ? 500 : 50);
        QList<QStringList> L;
        for (const QString& Name : QDir(Aufrufe).entryList(QDir::Files)) {
            if (Name.endsWith(X(".tmp")))
                continue;
            QFile F(QDir(Aufrufe).filePath(Name));
            F.open(QIODevice::ReadOnly);
            QStringList A = QString::fromUtf8(F.readAll()).split(QChar(0x1e));
            // Each argument ends with the separator, so split leaves an empty last element.
            A.removeLast();
            L << A;
        }
        // Process numbers do not tell the order of the starts; sorting by content makes the result
        // comparable.
        std::sort(L.begin(), L.end());
        return L;
    }
};

TEST_F(LaborStartTest, OneArgumentTheRecordUnchanged)
{
    UebergabeEcht = true;
    // Blanks and both kinds of quotes must arrive inside one argument, neither split nor escaped.
    PlanLaborleistungUebergeben(*Z, X("9123"), X("Krone \"gross\" 'x'"), X("J"), 12.5, false, 0, 1);
    const QList<QStringList> V = Vektoren(1);
    ASSERT_EQ(V.size(), 1);
    EXPECT_EQ(V[0], QStringList{PlanRecords(X("9123"), X("Krone \"gross\" 'x'"), X("J"), 12.5, false, 0, 1)[0]});
    EXPECT_EQ(V[0][0].size(), LabImportRecordLaenge);
}

TEST_F(LaborStartTest, FiveStartsPerMaterialLineOfThePlanAndNoneForOthers)
{
    UebergabeEcht = true;
    Zeile("912", "Gips", 1, 2.5, 1, 0, 1, "N", 0);
    // The number rules do accept "0120", as the record test shows, so its absence comes from the
    // export leaving this line out.
    Zeile("0120", "Modell", 1, 10, 0, 0, 1, "N", 0);
    Exportieren();
    const QList<QStringList> V = Vektoren(5);
    ASSERT_EQ(V.size(), 5);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(V[i].size(), 1);
        // Sorting puts L1 to L5 in order, whichever process finished first.
        EXPECT_EQ(V[i][0].left(8), QStringLiteral("L%1z512  ").arg(i + 1));
    }
}

TEST_F(LaborStartTest, NothingStartsOutsideItsConditions)
{
    UebergabeEcht = true;
    // Each row switches off exactly one of the three conditions.
    struct Fall {
        bool Vorhanden, Modus, Programm;
    } Faelle[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const Fall& F : Faelle) {
        DsWinVorhanden = F.Vorhanden;
        Z->ModusDsWin = F.Modus;
        // The program is not put back, so this row has to stay the last one.
        if (!F.Programm)
            QFile::remove(QDir(Ordner.path()).filePath(X("dslabImp.exe")));
        PlanLaborleistungUebergeben(*Z, X("9123"), X("Krone"), X("J"), 12.5, true, 0, 1);
    }
    // One wait at the end covers all three cases.
    EXPECT_TRUE(Vektoren(0).isEmpty());
}

TEST_F(LaborStartTest, TheStartDoesNotWait)
{
    // Replaces the stub by one that sleeps three seconds; returning in under two shows that the
    // start did not wait for it.
    Stub(X("dslabImp.exe"), 3);
    TJXAppExec Exec;
    TLaborImportStarter Starter(Exec, Ordner.path(), QString());
    QElapsedTimer Uhr;
    Uhr.start();
    Starter.Starten({X("L1")});
    EXPECT_LT(Uhr.elapsed(), 2000);
    // The program still has to run to its end after the call has returned.
    EXPECT_EQ(Vektoren(1).size(), 1);
}

TEST_F(LaborStartTest, AStarterGetsTheProgramAndTheRecord)
{
    const QString Starter = QDir(Ordner.path()).filePath(X("starter"));
    // The starter is a copy of the stub and therefore records what it is given itself.
    QFile::copy(QDir(Ordner.path()).filePath(X("dslabImp.exe")), Starter);
    QFile(Starter).setPermissions(QFile(Starter).permissions() | QFileDevice::ExeOwner);
    // The program itself would write its record alone; the starter writes both.
    {
        // The block ends the life of the ini object before DsWinStarter() reads the entry.
        TIniFile Daruze(IniFileName(0));
        Daruze.WriteString(X("Vorgaben"), X("DSWIN_STARTER"), Starter);
    }
    EXPECT_EQ(DsWinStarter(), Starter);
    UebergabeEcht = true;
    PlanLaborleistungUebergeben(*Z, X("9123"), X("Krone"), X("J"), 12.5, false, 0, 1);
    const QList<QStringList> V = Vektoren(1);
    ASSERT_EQ(V.size(), 1);
    ASSERT_EQ(V[0].size(), 2);
    // The program comes first, with the file name in its real spelling; the record follows as a
    // single second argument.
    EXPECT_EQ(QFileInfo(V[0][0]).fileName(), X("dslabImp.exe"));
    EXPECT_EQ(V[0][1].size(), LabImportRecordLaenge);
}

}  // namespace
