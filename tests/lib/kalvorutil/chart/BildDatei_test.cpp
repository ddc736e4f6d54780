#include "lib/kalvorutil/chart/BildDatei.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// A 4 x 4 picture of one colour; pictures of the same size make files of the
// same length, so only their stamps tell them apart.
void Schreiben(const QString& Datei, QColor Farbe)
{
    QImage Bild(4, 4, QImage::Format_RGB888);
    Bild.fill(Farbe);
    ASSERT_TRUE(Bild.save(Datei, "BMP"));
}

QColor Farbe(const TBitmap& B)
{
    return B.Image().pixelColor(1, 1);
}

// A clock an hour ahead: the files written just now count as long settled.
qint64 Spaeter()
{
    return QDateTime::currentMSecsSinceEpoch() + 3600 * 1000;
}

class BildDatei : public testing::Test {
protected:
    QTemporaryDir Ordner;
    QString Datei = Ordner.filePath(QStringLiteral("gzsdefault.BMP"));
    void SetUp() override { Schreiben(Datei, Qt::red); }
};

TEST_F(BildDatei, SettledFileIsReadOnceAndAnsweredFromMemory)
{
    TBildDatei B(Spaeter);
    EXPECT_EQ(Farbe(B.Lesen(Datei)), QColor(Qt::red));
    EXPECT_EQ(Farbe(B.Lesen(Datei)), QColor(Qt::red));
    EXPECT_EQ(B.Lesungen(), 1);
}

// A change within the file system's clock tick may leave every stamp as it
// was, so a file changed a moment ago is read again each time.
TEST_F(BildDatei, FileChangedAMomentAgoIsReadEachTime)
{
    TBildDatei B;
    B.Lesen(Datei);
    B.Lesen(Datei);
    EXPECT_EQ(B.Lesungen(), 2);
}

TEST_F(BildDatei, ChangedFileIsReadAgain)
{
    const QString Anderer = Ordner.filePath(QStringLiteral("Hinter.bmp"));
    Schreiben(Anderer, Qt::green);
    const struct Fall {
        const char* Name;
        std::function<QString(const QString&)> Aendern;  // gives the path to read next
    } Faelle[] = {
        {"rewritten in place with its old modification time, as a copy that keeps times",
         [](const QString& D) {
             QFile F(D);
             const QDateTime Alt = QFileInfo(D).lastModified().addSecs(-3600);
             Schreiben(D, Qt::blue);
             EXPECT_TRUE(F.open(QIODevice::ReadWrite) && F.setFileTime(Alt, QFileDevice::FileModificationTime));
             return D;
         }},
        {"replaced by a renamed file of the same length",
         [this](const QString& D) {
             const QString Neu = Ordner.filePath(QStringLiteral("neu.bmp"));
             Schreiben(Neu, Qt::blue);
             EXPECT_EQ(::rename(QFile::encodeName(Neu).constData(), QFile::encodeName(D).constData()), 0);
             return D;
         }},
        {"another file", [&](const QString&) { return Anderer; }},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Schreiben(Datei, Qt::red);
        TBildDatei B(Spaeter);
        ASSERT_EQ(Farbe(B.Lesen(Datei)), QColor(Qt::red));
        const QString Naechste = F.Aendern(Datei);
        EXPECT_NE(Farbe(B.Lesen(Naechste)), QColor(Qt::red));
        EXPECT_EQ(B.Lesungen(), 2);
    }
}

TEST_F(BildDatei, RemovedFileRaisesLikeAPlainRead)
{
    TBildDatei B(Spaeter);
    B.Lesen(Datei);
    ASSERT_TRUE(QFile::remove(Datei));
    EXPECT_ANY_THROW(B.Lesen(Datei));
    TBitmap Einfach;
    EXPECT_ANY_THROW(Einfach.LoadFromFile(Datei));
}

// What a caller draws on its copy of the picture stays off the kept one.
TEST_F(BildDatei, DrawingOnACopyLeavesTheKeptPictureAlone)
{
    TBildDatei B(Spaeter);
    TBitmap Kopie = B.Lesen(Datei);
    {
        TCanvas C = Kopie.Canvas();
        C->fillRect(QRect(0, 0, 4, 4), Qt::black);
    }
    EXPECT_EQ(Farbe(Kopie), QColor(Qt::black));
    EXPECT_EQ(Farbe(B.Lesen(Datei)), QColor(Qt::red));
}

}  // namespace
