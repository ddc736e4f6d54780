// The laboratory rules on files: which numbers may name a folder (mended:
// a number such as ".." once pointed the delete at the data folder), the
// removal of a laboratory's folder, and the blank pictures, read by Pillow.
#include "patients/LaborDatei.h"

#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Each test starts with a table lying loose in the data folder and one in each of two laboratory
// folders. The loose table and Labor8 are the witnesses: a delete of laboratory 7 that reaches too
// far takes one of them.
class LaborDateiTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        Daten = Tree.DataDir();
        ASSERT_TRUE(QDir().mkpath(Daten + "/Labor7"));
        ASSERT_TRUE(QDir().mkpath(Daten + "/Labor8"));
        for (const QString& F : {Daten + "/ARTIKEL.DB", Daten + "/Labor7/ARTIKEL.DB", Daten + "/Labor8/ARTIKEL.DB"})
            Schreiben(F);
    }
    // Being static and void, it can use ASSERT_TRUE, but a failure here only leaves this helper,
    // not the calling test. One byte is enough, since the tests look only at whether a file
    // exists.
    static void Schreiben(const QString& Datei)
    {
        QFile F(Datei);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("x");
    }
    QString Daten;
};

TEST_F(LaborDateiTest, OnlyNumbersOfLettersDigitsUnderscoreAndDashUpToTenCharactersAreValid)
{
    for (const char* Gut : {"7", "A-1_B", "1234567890"})
        EXPECT_TRUE(LaborNummerGueltig(QString::fromLatin1(Gut))) << Gut;
    // Each entry breaks a rule the good ones keep: "12345678901" has eleven characters, "a" is
    // lower case, and "7 " shows that blanks are not trimmed. The text is read as UTF-8 so that
    // "Ä" stays one character.
    for (const char* Schlecht : {"", "..", "a/b", "\\x", "../..", "a", "12345678901", "7 ", "Ä"})
        EXPECT_FALSE(LaborNummerGueltig(QString::fromUtf8(Schlecht))) << Schlecht;
}

TEST_F(LaborDateiTest, TheFolderIsTheDirectLaborChildOfTheDataFolder)
{
    // The expected path is built from the canonical data folder because the function resolves
    // links; a temporary folder reached through a link would otherwise compare unequal.
    EXPECT_EQ(LaborOrdner(Daten, "7"), QDir(Daten).canonicalPath() + "/Labor7");
    // Labor9 does not exist, yet it gets its path: the function names a folder without demanding
    // it, which a new laboratory needs.
    EXPECT_EQ(LaborOrdner(Daten, "9"), QDir(Daten).canonicalPath() + "/Labor9");
    EXPECT_FALSE(LaborOrdner(Daten, ".."));
    // A laboratory folder that is a link elsewhere is not the laboratory's.
    ASSERT_TRUE(QFile::link(Tree.Root(), Daten + "/LaborX"));
    // "X" is a valid number, so this refusal comes from the link alone.
    EXPECT_FALSE(LaborOrdner(Daten, "X"));
}

TEST_F(LaborDateiTest, DeletingRemovesOnlyThatLaboratorysFolder)
{
    EXPECT_TRUE(LaborOrdnerLoeschen(Daten, "7"));
    EXPECT_FALSE(QDir(Daten + "/Labor7").exists());
    EXPECT_TRUE(QFile::exists(Daten + "/Labor8/ARTIKEL.DB"));
    EXPECT_TRUE(QFile::exists(Daten + "/ARTIKEL.DB"));
}

TEST_F(LaborDateiTest, RefusedNumbersDeleteNothingInsideOrOutsideTheDataFolder)
{
    Schreiben(Tree.Root() + "/draussen.txt");
    for (const char* Nummer : {"..", "a/b", "\\x", "", "../.."}) {
        SCOPED_TRACE(Nummer);
        EXPECT_FALSE(LaborOrdnerLoeschen(Daten, QString::fromLatin1(Nummer)));
    }
    for (const QString& F : {Daten + "/ARTIKEL.DB", Daten + "/Labor7/ARTIKEL.DB", Daten + "/Labor8/ARTIKEL.DB",
                             Tree.Root() + "/draussen.txt"})
        EXPECT_TRUE(QFile::exists(F)) << F.toStdString();
}

TEST_F(LaborDateiTest, BlankPicturesHaveTheListedSizesAndDepthsForPillow)
{
    struct Fall { TLaborBild Bild; const char* Erwartet; };
    for (const Fall& F : {Fall{TLaborBild::Logo, "911 323 8"}, Fall{TLaborBild::KopfGrafik, "2050 350 8"},
                          Fall{TLaborBild::FussGrafik, "2050 200 16"}}) {
        const QString Datei = Tree.Root() + "/" + QString::fromLatin1(LaborBildArt(F.Bild).Datei);
        QFile Out(Datei);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write(LeeresLaborBild(F.Bild));
        // Closing writes out Qt's buffer; the Python process would otherwise find a short or empty
        // file.
        Out.close();
        // load() forces Pillow to decode the pixels, as open() reads little more than the header.
        // The depth is taken straight from bytes 28 and 29, where a BMP file keeps its bits per
        // pixel.
        const QByteArray Gelesen = RunPython(QStringLiteral(
            "import sys, struct\n"
            "from PIL import Image\n"
            "im = Image.open(sys.argv[1]); im.load()\n"
            "bits = struct.unpack('<H', open(sys.argv[1], 'rb').read()[28:30])[0]\n"
            "print(im.size[0], im.size[1], bits)\n"), {Datei});
        EXPECT_EQ(Gelesen.trimmed(), QByteArray(F.Erwartet)) << LaborBildArt(F.Bild).Datei;
    }
}

}  // namespace
