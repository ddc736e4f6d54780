/*
 * Gives each test an empty data folder and an open database, and lets it fill them with small
 * tables whose values the tests expect literally. SetUp has to come first, because the Create
 * helpers go through the open database: CreateTable lays down fields and indexes, then AddRows
 * appends the records. A test then runs a report on the same session and compares the result with
 * the help of Tool, PdfText and ExpectInOrder. Changing a row here therefore changes sums, page
 * counts and texts expected in the tests.
 */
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
        // The base class comes first, since the lines below already use Tree. The folder has to
        // exist before the database is opened on it.
        TempTreeTest::SetUp();
        QDir().mkpath(Tree.DataDir());
        Db = std::make_unique<TDatabase>(&Session);
        Db->SetDatabaseName(QStringLiteral("Daruze"));
        Db->SetDirectory(Tree.DataDir());
        Db->Open();
    }
    // Lets go of the database while the session it was created with still exists.
    void TearDown() override { Db.reset(); }

    static QString SamplePath(const QString& Name)
    {
        // The macro must be a string literal, because it is joined to "/reports/" at compile time.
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
        // The values are matched to the fields by position, so each row has to follow the order in
        // which the fields were added.
        for (const QVariantList& Row : Rows)
            T.AppendRecord(Row);
        Db->Commit();
    }
    // The schema's BUCHUNG.DB, GZSBZEILEN.DB and ARTIKEL.DB, with the fields
    // the samples read: bookings 1..3, lines of booking 2 in the groups
    // "Praxis" (odd lines) and "Labor" (even lines), one line each for 1 and 3.
    void CreateBookings(int LinesOfBooking2 = 4)
    {
        TFieldDefs B;
        B.Add(QStringLiteral("Buchungs-Nr"), ftInteger);
        B.Add(QStringLiteral("PatientenName"), ftString, 40);
        B.Add(QStringLiteral("PlanungNr"), ftInteger);
        TIndexDefs BI;
        BI.Add(QString(), QStringLiteral("Buchungs-Nr"), ixPrimary);
        CreateTable(QStringLiteral("BUCHUNG.DB"), B, BI);
        AddRows(QStringLiteral("BUCHUNG.DB"), {{1, "Müller", 1}, {2, "Schäfer", 1}, {3, "Özdemir", 1}});
        TFieldDefs Z;
        Z.Add(QStringLiteral("RefNummer"), ftInteger);
        Z.Add(QStringLiteral("Zeile"), ftInteger);
        Z.Add(QStringLiteral("Liste"), ftSmallint);
        Z.Add(QStringLiteral("LNummer"), ftString, 5);
        Z.Add(QStringLiteral("Bezeichnung"), ftString, 40);
        Z.Add(QStringLiteral("Tech"), ftString, 10);
        Z.Add(QStringLiteral("Preis"), ftFloat);
        Z.Add(QStringLiteral("Sonder"), ftSmallint);
        TIndexDefs ZI;
        ZI.Add(QString(), QStringLiteral("RefNummer;Zeile"), ixPrimary);
        CreateTable(QStringLiteral("GZSBZEILEN.DB"), Z, ZI);
        std::vector<QVariantList> Rows;
        for (int I = 1; I <= LinesOfBooking2; ++I)
            Rows.push_back({2, I, 1, QStringLiteral("A%1").arg(I % 3), QStringLiteral("Leistung %1").arg(I),
                            I % 2 ? "Praxis" : "Labor", I * 10.5, I % 4});
        // Lines of other bookings, with prices that would stand out in the sums if a selection let
        // them through.
        Rows.push_back({1, 1, 1, "A0", "Fremde Zeile", "Praxis", 99.0, 0});
        Rows.push_back({3, 1, 1, "A0", "Andere Zeile", "Praxis", 77.0, 0});
        AddRows(QStringLiteral("GZSBZEILEN.DB"), Rows);
        TFieldDefs A;
        A.Add(QStringLiteral("Liste"), ftSmallint);
        A.Add(QStringLiteral("Nummer"), ftString, 5);
        A.Add(QStringLiteral("ohneMWST"), ftSmallint);
        TIndexDefs AI;
        AI.Add(QString(), QStringLiteral("Liste;Nummer"), ixPrimary);
        CreateTable(QStringLiteral("ARTIKEL.DB"), A, AI);
        AddRows(QStringLiteral("ARTIKEL.DB"), {{1, "A0", 0}, {1, "A1", 1}, {1, "A2", 0}});
    }
    // The schema's GZSBILDER.DB: booking 2 has two records of plan level 1
    // (the first with a JPEG photo and a zlib-wrapped BMP) and one of level 2.
    void CreateFormTables()
    {
        TFieldDefs B;
        B.Add(QStringLiteral("Counter"), ftAutoInc);
        B.Add(QStringLiteral("Buchung"), ftInteger);
        B.Add(QStringLiteral("PlanungNr"), ftInteger);
        B.Add(QStringLiteral("Anzahl"), ftInteger);
        B.Add(QStringLiteral("Bild01"), ftBlob);
        B.Add(QStringLiteral("Text01"), ftString, 254);
        B.Add(QStringLiteral("Bild02"), ftBlob);
        TIndexDefs BI;
        BI.Add(QString(), QStringLiteral("Counter"), ixPrimary);
        BI.Add(QStringLiteral("ByBuchung"), QStringLiteral("Buchung;PlanungNr"), ixCaseInsensitive);
        CreateTable(QStringLiteral("GZSBILDER.DB"), B, BI);
        // Counter is left null for the auto-increment field to fill. The record of booking 1 must
        // not appear in a report on booking 2, and "fehlt" has no pictures at all.
        AddRows(QStringLiteral("GZSBILDER.DB"),
                {{QVariant(), 2, 1, 12, Encoded(Qt::blue, 20, "JPEG"), "Krone", Deflate(Encoded(Qt::green, 40, "BMP"), 1)},
                 {QVariant(), 2, 1, 11, QVariant(), "fehlt", QVariant()},
                 {QVariant(), 2, 2, 21, QVariant(), "Brücke", QVariant()},
                 {QVariant(), 1, 1, 31, QVariant(), "Fremdbefund", QVariant()}});
    }
    // The schema's GZSTEXTE.DB (or a language copy) with Counter 1, 2, ...
    void CreateTexts(const QString& Table, const QStringList& Names, const QStringList& Texts = {})
    {
        TFieldDefs F;
        F.Add(QStringLiteral("Counter"), ftInteger);
        F.Add(QStringLiteral("Bezeichnung"), ftString, 40);
        F.Add(QStringLiteral("Text"), ftMemo, 1);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Counter"), ixPrimary);
        CreateTable(Table, F, I);
        std::vector<QVariantList> Rows;
        // Counter starts at 1. Texts may be shorter than Names, in which case the remaining memos
        // are empty strings; surplus texts are ignored.
        for (int N = 0; N < Names.size(); ++N)
            Rows.push_back({N + 1, Names[N], N < Texts.size() ? Texts[N] : QString()});
        AddRows(Table, Rows);
    }
    // Returns a square of one colour as the bytes of an image file, so that a single pixel is
    // enough to recognise the picture later. Format is a Qt format name such as "JPEG" or "BMP".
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
        // The options point to the fixture's own session and must not be used after the test has
        // ended.
        O.Session = &Session;
        O.PrintDate = EncodeDate(2025, 3, 14);
        return O;
    }

    // Runs a poppler tool and returns its output.
    static QString Tool(const QString& Program, const QStringList& Args)
    {
        QProcess P;
        P.start(Program, Args);
        // Expectations instead of assertions, because GoogleTest's ASSERT macros need a function
        // that returns void. After a failure the method still returns whatever output there is.
        EXPECT_TRUE(P.waitForFinished(60000)) << Program.toStdString();
        EXPECT_EQ(P.exitCode(), 0) << Program.toStdString() << ": " << P.readAllStandardError().toStdString();
        return QString::fromUtf8(P.readAllStandardOutput());
    }
    // The option -layout keeps columns side by side as on the page, and the dash sends the text to
    // standard output.
    static QString PdfText(const QString& Pdf) { return Tool(QStringLiteral("pdftotext"), {"-layout", Pdf, "-"}); }
    // The texts must appear in this order.
    static void ExpectInOrder(const QString& Text, const QStringList& Expected)
    {
        int From = 0;
        for (const QString& E : Expected) {
            const int At = Text.indexOf(E, From);
            ASSERT_GE(At, 0) << "\"" << E.toStdString() << "\" fehlt nach Position " << From << " in:\n" << Text.toStdString();
            // The search goes on behind the match, so a text listed twice, such as "frei", has to
            // occur twice.
            From = At + E.size();
        }
    }

    // Declared before Db so that it is destroyed after it: the database holds a pointer to this
    // session.
    TSession Session;
    std::unique_ptr<TDatabase> Db;
};
