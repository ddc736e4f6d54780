#pragma once
// A data folder bound to "Daruze" with the tables the sample reports read,
// built through the engine, and helpers that run a sample report and read its
// PDF back with the poppler tools.
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/reports/ReportFormat.h"
#include "platform/reports/ReportRun.h"
#include "tests/support/TempTree.h"

#include "platform/imaging/Zlib.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>

#include <memory>

class ReportFixture : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        QDir().mkpath(Tree.DataDir());
        Db = std::make_unique<TDatabase>(&Session);
        Db->SetDatabaseName(QStringLiteral("Daruze"));
        Db->SetDirectory(Tree.DataDir());
        Db->Open();
    }
    void TearDown() override { Db.reset(); }

    static QString SamplePath(const QString& Name)
    {
        return QStringLiteral(QUORBEL_TEST_DATA "/reports/") + Name;
    }
    static TReportDefinition Sample(const QString& Name) { return ReadReportFile(SamplePath(Name)); }

    void CreateTable(const QString& Name, const TFieldDefs& Fields, const TIndexDefs& Indexes = {})
    {
        Db->CreateTable(Name, Fields, Indexes);
    }
    void AddRows(const QString& Name, const std::vector<QVariantList>& Rows)
    {
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(Name);
        T.Open();
        Db->StartTransaction();  // one commit, not one per row
        for (const QVariantList& Row : Rows)
            T.AppendRecord(Row);
        Db->Commit();
    }
    // BUCHUNG.DB with bookings 1..3 and BZEILEN.DB with their lines.
    void CreateBookings(int LinesOfBooking2 = 4)
    {
        TFieldDefs B;
        B.Add(QStringLiteral("Buchungs-Nr"), ftInteger);
        B.Add(QStringLiteral("Name"), ftString, 30);
        B.Add(QStringLiteral("Datum"), ftDate);
        TIndexDefs BI;
        BI.Add(QString(), QStringLiteral("Buchungs-Nr"), ixPrimary);
        CreateTable(QStringLiteral("BUCHUNG.DB"), B, BI);
        AddRows(QStringLiteral("BUCHUNG.DB"), {{1, "Müller", QDate(2025, 3, 1)}, {2, "Schäfer", QDate(2025, 3, 2)},
                                               {3, "Özdemir", QDate(2025, 3, 3)}});
        TFieldDefs Z;
        Z.Add(QStringLiteral("Buchungs-Nr"), ftInteger);
        Z.Add(QStringLiteral("Zeile"), ftInteger);
        Z.Add(QStringLiteral("Gruppe"), ftString, 20);
        Z.Add(QStringLiteral("Text"), ftString, 60);
        Z.Add(QStringLiteral("Betrag"), ftFloat);
        Z.Add(QStringLiteral("Sonder"), ftSmallint);
        Z.Add(QStringLiteral("Liste"), ftInteger);
        Z.Add(QStringLiteral("Nummer"), ftString, 10);
        TIndexDefs ZI;
        ZI.Add(QString(), QStringLiteral("Buchungs-Nr;Zeile"), ixPrimary);
        CreateTable(QStringLiteral("BZEILEN.DB"), Z, ZI);
        std::vector<QVariantList> Rows;
        for (int I = 1; I <= LinesOfBooking2; ++I)
            Rows.push_back({2, I, I % 2 ? "Praxis" : "Labor", QStringLiteral("Leistung %1").arg(I), I * 10.5, I % 4,
                            1, QStringLiteral("A%1").arg(I % 3)});
        Rows.push_back({1, 1, "Praxis", "Fremde Zeile", 99.0, 0, 1, "A0"});
        Rows.push_back({3, 1, "Praxis", "Andere Zeile", 77.0, 0, 1, "A0"});
        AddRows(QStringLiteral("BZEILEN.DB"), Rows);
        TFieldDefs A;
        A.Add(QStringLiteral("Liste"), ftInteger);
        A.Add(QStringLiteral("Nummer"), ftString, 10);
        A.Add(QStringLiteral("ohneMWST"), ftSmallint);
        TIndexDefs AI;
        AI.Add(QString(), QStringLiteral("Liste;Nummer"), ixPrimary);
        CreateTable(QStringLiteral("ARTIKEL.DB"), A, AI);
        AddRows(QStringLiteral("ARTIKEL.DB"), {{1, "A0", 0}, {1, "A1", 1}, {1, "A2", 0}});
    }

    // The tooth cross and picture tables of the form sample: booking 2 has
    // crosses of levels 1 and 2, a JPEG photo and a zlib-wrapped BMP symbol.
    void CreateFormTables()
    {
        TFieldDefs K;
        K.Add(QStringLiteral("Buchungs-Nr"), ftInteger);
        K.Add(QStringLiteral("Stufe"), ftSmallint);
        K.Add(QStringLiteral("Zahn"), ftInteger);
        K.Add(QStringLiteral("Befund"), ftString, 20);
        TIndexDefs KI;
        KI.Add(QString(), QStringLiteral("Buchungs-Nr;Stufe;Zahn"), ixPrimary);
        CreateTable(QStringLiteral("ZAHNKREUZ.DB"), K, KI);
        AddRows(QStringLiteral("ZAHNKREUZ.DB"), {{2, 1, 12, "Krone"}, {2, 1, 11, "fehlt"}, {2, 2, 21, "Brücke"},
                                                 {1, 1, 31, "Fremdbefund"}});
        TFieldDefs B;
        B.Add(QStringLiteral("Buchungs-Nr"), ftInteger);
        B.Add(QStringLiteral("Foto"), ftBlob);
        B.Add(QStringLiteral("Symbol"), ftBlob);
        CreateTable(QStringLiteral("BILDER.DB"), B);
        AddRows(QStringLiteral("BILDER.DB"), {{2, Encoded(Qt::blue, 20, "JPEG"), Deflate(Encoded(Qt::green, 40, "BMP"), 1)}});
    }
    static QByteArray Encoded(const QColor& Color, int Size, const char* Format)
    {
        QImage I(Size, Size, QImage::Format_RGB32);
        I.fill(Color);
        QByteArray Bytes;
        QBuffer B(&Bytes);
        B.open(QIODevice::WriteOnly);
        I.save(&B, Format);
        return Bytes;
    }

    TReportRunOptions Options()
    {
        TReportRunOptions O;
        O.Session = &Session;
        O.PrintDate = EncodeDate(2025, 3, 14);
        return O;
    }

    // Runs a poppler tool and returns its output.
    static QString Tool(const QString& Program, const QStringList& Args)
    {
        QProcess P;
        P.start(Program, Args);
        EXPECT_TRUE(P.waitForFinished(60000)) << Program.toStdString();
        EXPECT_EQ(P.exitCode(), 0) << Program.toStdString() << ": " << P.readAllStandardError().toStdString();
        return QString::fromUtf8(P.readAllStandardOutput());
    }
    static QString PdfText(const QString& Pdf) { return Tool(QStringLiteral("pdftotext"), {"-layout", Pdf, "-"}); }
    // The texts must appear in this order.
    static void ExpectInOrder(const QString& Text, const QStringList& Expected)
    {
        int From = 0;
        for (const QString& E : Expected) {
            const int At = Text.indexOf(E, From);
            ASSERT_GE(At, 0) << "\"" << E.toStdString() << "\" fehlt nach Position " << From << " in:\n" << Text.toStdString();
            From = At + E.size();
        }
    }

    TSession Session;
    std::unique_ptr<TDatabase> Db;
};
