// Old Paradox tables read for the take-over: a damaged file is refused with
// a message naming it, never followed for ever through its block chain, and
// a damaged time stamp is refused instead of becoming some date.
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/paradox/ParadoxImport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ParadoxWriter.h"
#include "tests/support/TempTree.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using PF = TParadoxFixtureField;

// 200 rows of 34 bytes: pxlib writes 2 KB blocks of 60 rows, so the table's
// chain runs through four blocks behind a 2 KB header.
constexpr int HeaderSize = 0x800, BlockSize = 0x800;

TParadoxFixture FourBlocks()
{
    TParadoxFixture T;
    T.Fields = {{"Nr", PF::Long}, {"Name", PF::Alpha, 30}};
    for (int i = 1; i <= 200; ++i)
        T.Rows.push_back({i, QStringLiteral("Zeile %1").arg(i)});
    return T;
}

void Put16(QByteArray& File, qsizetype At, int Value)
{
    File[At] = char(Value & 0xff);
    File[At + 1] = char((Value >> 8) & 0xff);
}

// Reads the table whole; the message of the refusal, or empty.
QString Refusal(const QString& Path, int* Rows = nullptr)
{
    int Count = 0;
    try {
        Paradox::ReadTable(Path, [&Count](const std::vector<QVariant>&) { ++Count; });
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::DamagedFile);
        return QString::fromUtf8(E.what());
    }
    if (Rows)
        *Rows = Count;
    return QString();
}

// Every header byte set to a few values in turn, each copy read whole; the
// child names each case before it starts, so a hang shows which.
QUORBEL_CHILD_ENTRY(ParadoxHeaderBytes)
{
    const QString Path = Args.value(0);
    const QByteArray Intact = ReadFileBytes(Path);
    const QString Copy = Path + QStringLiteral(".kopie.DB");
    for (int At = 0; At < 0x78; ++At)
        for (const int Value : {0, 1, 2, 3, 0xff}) {
            QByteArray Damaged = Intact;
            Damaged[At] = char(Value);
            WriteFileBytes(Copy, Damaged);
            ChildSay(QStringLiteral("0x%1=%2").arg(At, 2, 16, QLatin1Char('0')).arg(Value));
            try {
                Paradox::ReadTable(Copy, [](const std::vector<QVariant>&) {});
            } catch (const EDatabaseError&) {
            }
        }
    ChildSay(QStringLiteral("fertig"));
    return 0;
}

class ParadoxImport : public TempTreeTest {
protected:
    QString Path(const QString& Name) const { return Tree.Root() + QLatin1Char('/') + Name; }
};

// A 4 KB table with its cipher key bytes changed kept pxlib reading its
// block chain for ever, and so did one whose version byte was lowered to a
// level without the second key field.
TEST_F(ParadoxImport, EveryChangedHeaderByteIsReadOrRefusedWithoutHanging)
{
    const QString File = Path(QStringLiteral("KOPF.DB"));
    TParadoxFixture Small = FourBlocks();
    Small.Rows.resize(3);
    WriteParadoxTable(File, Small);
    ASSERT_EQ(QFileInfo(File).size(), 4096);
    ChildProcess Child;
    ASSERT_TRUE(Child.Start(QStringLiteral("ParadoxHeaderBytes"), {File}));
    QString Last;
    for (;;) {
        bool TimedOut = false;
        const QString Line = Child.ReadLine(20000, &TimedOut);
        if (TimedOut) {
            Child.Kill();
            FAIL() << "reading hangs after the header byte change " << Last.toStdString();
        }
        if (Line.isEmpty() || Line == QStringLiteral("fertig"))
            break;
        Last = Line;
    }
    ASSERT_TRUE(Child.WaitForExit(10000));
    EXPECT_FALSE(Child.Crashed()) << "after " << Last.toStdString() << Child.StandardError().toStdString();
    EXPECT_EQ(Child.ExitCode(), 0) << Child.StandardError().toStdString();
    EXPECT_EQ(Last, QStringLiteral("0x77=255"));
}

TEST_F(ParadoxImport, ADamagedBlockChainIsRefusedWithTheFileAndTheReasonAndLeftAsItWas)
{
    const QString File = Path(QStringLiteral("KETTE.DB"));
    WriteParadoxTable(File, FourBlocks());
    const QByteArray Intact = ReadFileBytes(File);
    ASSERT_EQ(Intact.size(), HeaderSize + 4 * BlockSize);
    int Rows = 0;
    ASSERT_TRUE(Refusal(File, &Rows).isEmpty());
    ASSERT_EQ(Rows, 200);

    const auto Block = [](int N) { return qsizetype(HeaderSize + (N - 1) * BlockSize); };
    struct Case {
        const char* Name;
        std::function<void(QByteArray&)> Damage;
        QString Reason;
    };
    const Case Cases[] = {
        {"the third block leads back to the second", [&](QByteArray& F) { Put16(F, Block(3), 2); },
         QStringLiteral("die Kette der Datenblöcke kehrt zu Block 2 zurück")},
        {"a block leads to itself", [&](QByteArray& F) { Put16(F, Block(1), 1); },
         QStringLiteral("die Kette der Datenblöcke kehrt zu Block 1 zurück")},
        {"the first block lies beyond the file", [](QByteArray& F) { Put16(F, 0x0E, 9); },
         QStringLiteral("der Datenblock 9 liegt außerhalb der Datei")},
        {"the header counts a row more", [](QByteArray& F) { Put16(F, 0x06, 201); },
         QStringLiteral("der Kopf nennt 201 Datensätze, die Datenblöcke enthalten 200")},
        {"the header counts more blocks than the file holds", [](QByteArray& F) { Put16(F, 0x0C, 5); },
         QStringLiteral("die Datei ist unvollständig")},
        {"the last block was cut off", [&](QByteArray& F) { F.truncate(Block(4)); },
         QStringLiteral("die Datei ist unvollständig")},
        {"a block's last record lies past its end", [&](QByteArray& F) { Put16(F, Block(2) + 4, 60 * 34); },
         QStringLiteral("der Datenblock 2 ist beschädigt")},
        {"the version byte names a level whose header has no second key field",
         [](QByteArray& F) { F[0x39] = 3; },
         QStringLiteral("die Dateiversion 3 passt nicht zum Kopf")},
        {"the header names a cipher key the table was not written with",
         [](QByteArray& F) { F[0x26] = 1; },
         QString()},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        QByteArray Damaged = Intact;
        C.Damage(Damaged);
        WriteFileBytes(File, Damaged);
        const QString Message = Refusal(File);
        EXPECT_TRUE(Message.startsWith(QStringLiteral("Die Paradox-Tabelle KETTE.DB kann nicht gelesen werden: ")))
            << Message.toStdString();
        EXPECT_TRUE(Message.contains(C.Reason)) << Message.toStdString();
        EXPECT_EQ(ReadFileBytes(File), Damaged);
    }
}

TEST_F(ParadoxImport, AnEmptyAndAProtectedTablePassTheChainCheck)
{
    TParadoxFixture Empty = FourBlocks();
    Empty.Rows.clear();
    WriteParadoxTable(Path(QStringLiteral("LEER.DB")), Empty);
    int Rows = -1;
    EXPECT_TRUE(Refusal(Path(QStringLiteral("LEER.DB")), &Rows).isEmpty());
    EXPECT_EQ(Rows, 0);
    // A protected table enciphers its blocks, their chain included.
    TParadoxFixture Protected = FourBlocks();
    Protected.Password = QStringLiteral("geheim");
    WriteParadoxTable(Path(QStringLiteral("GESCHUETZT.DB")), Protected);
    EXPECT_TRUE(Refusal(Path(QStringLiteral("GESCHUETZT.DB")), &Rows).isEmpty());
    EXPECT_EQ(Rows, 200);
}

// Paradox keeps a time stamp as the milliseconds since 1 January of the year
// 1, a double stored big-endian with its sign bit flipped.
TEST_F(ParadoxImport, ATimeStampOutsideTheCalendarIsRefusedLikeAnyDamagedField)
{
    const QDateTime Last(QDate(9999, 12, 31), QTime(23, 59, 59));
    TParadoxFixture T;
    T.Fields = {{"Nr", PF::Long}, {"Zeitpunkt", PF::Timestamp}};
    T.Rows = {{1, Last}};
    const QString File = Path(QStringLiteral("ZEIT.DB"));
    WriteParadoxTable(File, T);
    QVariant Read;
    Paradox::ReadTable(File, [&Read](const std::vector<QVariant>& V) { Read = V[1]; });
    EXPECT_EQ(Read.toDateTime(), Last);

    const QByteArray Intact = ReadFileBytes(File);
    const qsizetype Stamp = HeaderSize + 6 + 4;
    struct Case {
        const char* Name;
        double Ms;
    };
    for (const Case& C : {Case{"beyond any 64-bit integer", 1e300}, Case{"after the year 9999", 3.2e14},
                          Case{"before the year 1", -86400000.0}, Case{"on day 0", 1000.0}}) {
        SCOPED_TRACE(C.Name);
        uint64_t Bits = 0;
        std::memcpy(&Bits, &C.Ms, sizeof Bits);
        Bits = C.Ms >= 0 ? Bits ^ (uint64_t(1) << 63) : ~Bits;
        QByteArray Damaged = Intact;
        for (int i = 0; i < 8; ++i)
            Damaged[Stamp + i] = char((Bits >> (56 - 8 * i)) & 0xff);
        WriteFileBytes(File, Damaged);
        EXPECT_TRUE(Refusal(File).endsWith(QStringLiteral("ein Zeitstempel ist ungültig")));
    }
}

}  // namespace
