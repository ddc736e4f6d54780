// The search for the DS-WIN installation: the site's entry, and Wine's drive
// folders of a fake prefix when the entry is empty.
#include "documents/DsWinOrt.h"

#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString X(const char* Text)
{
    return QString::fromUtf8(Text);
}

class DsWinOrtTest : public ::testing::Test {
protected:
    QTemporaryDir Baum;
    // Null if the variable was not set at all, which TearDown tells apart from set but empty.
    QByteArray PraefixVorher;
    QString Ini() const { return QDir(Baum.path()).filePath(X("Daruze.ini")); }
    QString Wine() const { return QDir(Baum.path()).filePath(X("wine")); }

    void SetUp() override
    {
        PraefixVorher = qgetenv("WINEPREFIX");
        qputenv("WINEPREFIX", Wine().toUtf8());
        // Laufwerk needs this folder, since QFile::link() does not create missing parents.
        QDir().mkpath(QDir(Wine()).filePath(X("dosdevices")));
    }
    void TearDown() override
    {
        if (PraefixVorher.isNull())
            qunsetenv("WINEPREFIX");
        else
            qputenv("WINEPREFIX", PraefixVorher);
    }
    // A drive entry of Wine pointing to a folder of the tree; with an
    // installation in the given spelling.
    QString Laufwerk(const char* Name, const char* Installation)
    {
        // The first letter names the target folder: "c:" links to laufwerk_c.
        const QString Ziel = QDir(Baum.path()).filePath(X("laufwerk_") + X(Name).left(1));
        QDir().mkpath(Ziel);
        QFile::link(Ziel, QDir(Wine()).filePath(X("dosdevices/") + X(Name)));
        if (!Installation)
            return {};
        const QString Programm = QDir(Ziel).filePath(X(Installation));
        QDir().mkpath(QFileInfo(Programm).path());
        QFile F(Programm);
        F.open(QIODevice::WriteOnly);
        // The path leads through the drive's target folder and not through the dosdevices link, so
        // a test compares canonical paths.
        return QFileInfo(Programm).path();
    }
    // The default text tells a missing key from an empty value.
    QString Eintrag() const { return TIniFile(Ini()).ReadString(X("Vorgaben"), X("DSWIN_PATH"), X("<fehlt>")); }
    void Setzen(const QString& Wert) { TIniFile(Ini()).WriteString(X("Vorgaben"), X("DSWIN_PATH"), Wert); }
};

TEST_F(DsWinOrtTest, TheEntryIsUsedAndNeverSearched)
{
    const QString Vorhanden = QDir(Baum.path()).filePath(X("DS"));
    QDir().mkpath(Vorhanden);
    // With an installation on c: a search would have something to find, so a wrongly started one
    // shows up as a changed path or entry.
    Laufwerk("c:", "TDAMP/DS/DSWIN.EXE");
    struct Fall {
        QString Wert;
        bool Da;
    } Faelle[] = {{X("(Leer)"), false}, {Vorhanden, true}, {Vorhanden + X("/fehlt"), false}};
    for (const Fall& F : Faelle) {
        Setzen(F.Wert);
        TIniFile Datei(Ini());
        QString Pfad;
        EXPECT_EQ(DsWinOrten(Datei, Pfad), F.Da) << F.Wert.toStdString();
        EXPECT_EQ(Pfad, F.Wert);
        EXPECT_EQ(Eintrag(), F.Wert);
    }
}

TEST_F(DsWinOrtTest, AnEmptyEntryFindsTheFirstDriveAndIsWrittenBack)
{
    // Drive e: is created first, yet d: must win, so the order of creation does not count. Drive
    // c: exists but holds no installation and is passed over.
    Laufwerk("e:", "TDAMP/DS/DSWIN.EXE");
    const QString D = Laufwerk("d:", "tdamp/Ds/dswin.exe");
    Laufwerk("c:", nullptr);
    for (const QString& Anfang : {QString(), X("")}) {
        // Also wipes the path the first round wrote back; otherwise the second round would start
        // with a filled entry.
        Setzen(Anfang);
        TIniFile Datei(Ini());
        QString Pfad;
        EXPECT_TRUE(DsWinOrten(Datei, Pfad));
        EXPECT_EQ(QFileInfo(Pfad).canonicalFilePath(), QFileInfo(D).canonicalFilePath());
        EXPECT_EQ(Eintrag(), Pfad);
    }
}

TEST_F(DsWinOrtTest, NothingFoundWritesLeer)
{
    // Setzen is not called here, so the key is missing altogether. The program on f: lies straight
    // under TDAMP without the DS folder and does not count as an installation.
    Laufwerk("c:", nullptr);
    Laufwerk("f:", "TDAMP/DSWIN.EXE");
    TIniFile Datei(Ini());
    QString Pfad;
    EXPECT_FALSE(DsWinOrten(Datei, Pfad));
    EXPECT_EQ(Pfad, X("(Leer)"));
    EXPECT_EQ(Eintrag(), X("(Leer)"));
}

}  // namespace
