// The flyer window's plain rules without a window: lists, kinds, the
// advertising text, the formulas, the page placement of a picture, adding
// files, and the folder rules that keep creation and deletion inside the
// documents folder.
#include "documents/FlyerLogik.h"
#include "platform/imaging/BmpCodec.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

class FlyerLogikTest : public TempTreeTest {
protected:
    QString Basis;

    void SetUp() override
    {
        TempTreeTest::SetUp();
        Basis = Tree.Path(S("Dokumente/"));
        for (const char* Ordner : {"FLYER", "Bild", "Arbeitsschein", "flyer2", "Bild/Unter"})
            ASSERT_TRUE(QDir().mkpath(Basis + S(Ordner)));
        for (const char* Datei : {"Logo.HTML", "b.jpg", "A.PDF", "Notiz.txt", "Brief.doc", "liste.Xls", "c.htm",
                                  "Bericht.rpt", "ohne"})
            WriteFileBytes(Basis + S("Bild/") + S(Datei), "x");
    }
};

TEST_F(FlyerLogikTest, FoldersFilesAndKindsOfADocumentsTree)
{
    // "FLYER" in any case is left out, subfolders of a folder are not listed.
    EXPECT_EQ(FlyerOrdnerListe(Basis), (QStringList{S("Arbeitsschein"), S("Bild"), S("flyer2")}));
    EXPECT_EQ(FlyerDateiListe(Basis + S("Bild/")),
              (QStringList{S("A.PDF"), S("b.jpg"), S("Bericht.rpt"), S("Brief.doc"), S("c.htm"), S("liste.Xls"),
                           S("Logo.HTML")}));
    struct {
        const char* Datei;
        int Art;
    } const Fall[] = {{"b.jpg", faBild},     {"Brief.doc", faText}, {"liste.Xls", faTabelle}, {"c.htm", faHtml},
                      {"A.PDF", faPdf},      {"Logo.HTML", faKeine}, {"Bericht.rpt", faKeine}, {"ohne", faKeine},
                      {"fehlt.jpg", faKeine}};
    for (const auto& C : Fall)
        EXPECT_EQ(FlyerDokumentArt(Basis + S("Bild/") + S(C.Datei)), C.Art) << C.Datei;

    // A base folder without subfolders, an empty and a missing one list nothing.
    QDir().mkpath(Tree.Path(S("leer")));
    EXPECT_TRUE(FlyerOrdnerListe(Tree.Path(S("leer/"))).isEmpty());
    EXPECT_TRUE(FlyerOrdnerListe(QString()).isEmpty());
    EXPECT_TRUE(FlyerOrdnerListe(Tree.Path(S("fehlt/"))).isEmpty());
    EXPECT_TRUE(FlyerDateiListe(QString()).isEmpty());
}

TEST_F(FlyerLogikTest, TheAdvertisingTextLosesItsLineBreaks)
{
    const QString Lang = QString(300, QLatin1Char('a'));
    struct {
        QString Text, Erwartet;
    } const Fall[] = {
        {S("Gesunde\r\nZähne"), S("Gesunde Zähne")},
        {S("Gesunde \r\nZähne"), S("Gesunde Zähne")},
        {S("Gesunde\r\n Zähne"), S("Gesunde Zähne")},
        {S("\r\n\r\n"), QString()},
        {S("\r\nA\r\n"), S("A")},
        {S("A\r\n\r\nB"), S("A B")},
        {S("A\nB"), S("AB")},
        {Lang, QString(250, QLatin1Char('a'))},
        {S("Schöne \"Zähne\""), S("Schöne \"Zähne\"")},
    };
    for (const auto& C : Fall)
        EXPECT_EQ(WerbetextAufbereiten(C.Text), C.Erwartet) << C.Text.toStdString();
}

// A quote in heading or text stays inside its string; texts without quotes
// go in byte for byte.
TEST_F(FlyerLogikTest, TheFormulasQuoteTheTypedTexts)
{
    EXPECT_EQ(FlyerFormeln(S("Brücke 14-16"), S("Gesunde\r\nZähne"), true, false, true),
              (QStringList{S("Arbeitsart"), S("\"Brücke 14-16\""), S("Werbetext"), S("\"Gesunde Zähne\""), S("LbLogo"),
                           S("True"), S("ZaLogo"), S("False"), S("Langform"), S("True")}));
    const QStringList Q = FlyerFormeln(S("Krone \"Premium\""), S("Sagen Sie \"ja\""), false, true, false);
    EXPECT_EQ(Q[1], S("\"Krone \"\"Premium\"\"\""));
    EXPECT_EQ(Q[3], S("\"Sagen Sie \"\"ja\"\"\""));
    EXPECT_EQ(Q[9], S("False"));
    EXPECT_EQ(FlyerSelektion(17), S("{buchung.Buchungs-Nr} = 17"));
}

TEST_F(FlyerLogikTest, APictureFillsThePageWidthOrItsHeightCentred)
{
    // Landscape picture: full width from the top left, height in proportion.
    EXPECT_EQ(FlyerBildRechteck({1000, 1400}, {400, 300}), QRect(0, 0, 1000, 750));
    // A portrait picture taller than the page: page height, centred.
    EXPECT_EQ(FlyerBildRechteck({1000, 1400}, {300, 600}), QRect(150, 0, 700, 1400));
    EXPECT_EQ(FlyerBildRechteck({1000, 1400}, {0, 10}), QRect());
}

TEST_F(FlyerLogikTest, TheOfficePrintCallIsAnArgumentVector)
{
    EXPECT_EQ(OfficeDruckAufruf(QString(), S("/d/Brief; rm -rf x.doc")),
              (QStringList{S("soffice"), S("--headless"), S("-p"), S("/d/Brief; rm -rf x.doc")}));
    EXPECT_EQ(OfficeDruckAufruf(S("\"/opt/mein office/bin/drucken\" --leise"), S("a.doc")),
              (QStringList{S("/opt/mein office/bin/drucken"), S("--leise"), S("a.doc")}));
}

// Adding a bitmap stores a JPEG picture; an existing document stays as it was.
TEST_F(FlyerLogikTest, AddingConvertsPicturesAndNeverReplacesADocument)
{
    const QString Quelle = Tree.Path(S("quelle/"));
    QDir().mkpath(Quelle);
    QImage Bild(40, 30, QImage::Format_RGB888);
    Bild.fill(QColor(200, 40, 40));
    WriteFileBytes(Quelle + S("Bild.bmp"), EncodeBmp(Bild, 24));
    WriteFileBytes(Quelle + S("Brief.doc"), "neu");
    WriteFileBytes(Quelle + S("Neu.Html"), "<p>neu</p>");
    const QString Ziel = Basis + S("Bild/");
    WriteFileBytes(Ziel + S("Brief.doc"), "alt und wertvoll");
    const QStringList Geschrieben =
        FlyerDateienHinzufuegen({Quelle + S("Brief.doc"), Quelle + S("Neu.Html"), Quelle + S("Bild.bmp")}, Ziel);
    EXPECT_EQ(Geschrieben.size(), 2);
    EXPECT_EQ(ReadFileBytes(Ziel + S("Brief.doc")), QByteArray("alt und wertvoll"));
    EXPECT_EQ(ReadFileBytes(Ziel + S("Neu.Html")), QByteArray("<p>neu</p>"));
    ASSERT_TRUE(QFile::exists(Ziel + S("Bild.JPG")));
    EXPECT_FALSE(QFile::exists(Ziel + S("Bild.bmp")));
    const QByteArray Format = RunPython(
        S("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(im.format, im.size[0], im.size[1])"),
        {Ziel + S("Bild.JPG")});
    EXPECT_EQ(Format.trimmed(), QByteArray("JPEG 40 30"));
}

// Names and folders stay inside the documents folder: an empty base folder,
// names that leave it, links out of it.
TEST_F(FlyerLogikTest, FoldersAreCreatedAndDeletedOnlyInsideTheDocumentsFolder)
{
    const QString Draussen = Tree.Path(S("draussen/"));
    QDir().mkpath(Draussen + S("wichtig"));
    WriteFileBytes(Draussen + S("wichtig/daten.txt"), "bleibt");

    for (const char* Name : {"../x", "..", ".", "a/b", "a\\b", "", "  ", "Zeile\nUmbruch", "Tab\tName"})
        EXPECT_FALSE(FlyerNamePruefen(S(Name)).isEmpty()) << Name;
    for (const char* Name : {"Prothetik", "Zähne & Co", "v1.2"})
        EXPECT_TRUE(FlyerNamePruefen(S(Name)).isEmpty()) << Name;

    // Created below the base, never beside it.
    EXPECT_TRUE(FlyerOrdnerAnlegen(Basis, S("Prothetik")).isEmpty());
    EXPECT_TRUE(QFileInfo(Basis + S("Prothetik")).isDir());
    EXPECT_EQ(FlyerOrdnerAnlegen(Basis, S("Prothetik")), S("Ordner ist bereits vorhanden !"));
    EXPECT_FALSE(FlyerOrdnerAnlegen(Basis, S("../x")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Tree.Path(S("x"))));
    // An empty base folder would make the name relative to the working folder.
    const QString Vorher = QDir::currentPath();
    QDir::setCurrent(Tree.Path(S("draussen")));
    EXPECT_FALSE(FlyerOrdnerAnlegen(QString(), S("neu")).isEmpty());
    EXPECT_FALSE(FlyerOrdnerLoeschen(QString(), S("wichtig/")).isEmpty());
    QDir::setCurrent(Vorher);
    EXPECT_FALSE(QFileInfo::exists(Draussen + S("neu")));
    EXPECT_TRUE(QFile::exists(Draussen + S("wichtig/daten.txt")));

    // The base itself, a path that climbs out, a link out: refused.
    for (const QString& Ordner : {Basis, Basis.chopped(1), Basis + S("Bild/../"), Basis + S("../draussen/wichtig/"),
                                  QString(), S("/")})
        EXPECT_FALSE(FlyerOrdnerLoeschen(Basis, Ordner).isEmpty()) << Ordner.toStdString();
    ASSERT_TRUE(QFile::link(Draussen + S("wichtig"), Basis + S("Verweis")));
    EXPECT_FALSE(FlyerOrdnerLoeschen(Basis, Basis + S("Verweis/")).isEmpty());
    EXPECT_TRUE(QFile::exists(Draussen + S("wichtig/daten.txt")));

    // A folder that holds a link out goes, the link's target stays.
    ASSERT_TRUE(QFile::link(Draussen + S("wichtig"), Basis + S("Bild/Unter/Verweis")));
    EXPECT_TRUE(FlyerOrdnerLoeschen(Basis, Basis + S("Bild/")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Basis + S("Bild")));
    EXPECT_TRUE(QFile::exists(Draussen + S("wichtig/daten.txt")));
    EXPECT_TRUE(QFileInfo(Basis).isDir());
}

TEST_F(FlyerLogikTest, OwnFlyersAreTheReportFilesOfTheirFolder)
{
    const QString Ordner = EigeneFlyerOrdner(Tree.Path(S("Daten")));
    EXPECT_EQ(Ordner, Tree.Path(S("Daten/Dokumente/Flyer/")));
    QDir().mkpath(Ordner);
    for (const char* Datei : {"Zweiter.RPT", "erster.rpt", "notiz.txt"})
        WriteFileBytes(Ordner + S(Datei), "x");
    EXPECT_EQ(EigeneFlyerListe(Ordner), (QStringList{S("erster.rpt"), S("Zweiter.RPT")}));
    EXPECT_EQ(EigeneFlyerDatei(Ordner, S("Brücke")), Ordner + S("Brücke.rpt"));
}

}  // namespace
