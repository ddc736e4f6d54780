// The built program started with a received order container as its first
// parameter, on a temporary tree with the demonstration data folder: the new
// plan question is answered Yes, the order is read before the plan screen
// opens.
#include "patients/Austausch.h"
#include "patients/AustauschBilder.h"
#include "platform/os/TIniFile.h"
#include "tests/app/ProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

using EmpfangStartTest = ProgramRunTest;

TEST_F(EmpfangStartTest, AContainerOnTheCommandLineIsReadBeforeThePlanScreenOpens)
{
    CopyTree(S(QUORBEL_FACTORY_DATA "/Daten"), Tree.DataDir());

    // The order: one plan record and one picture.
    const QString Eingang = Tree.Path(S("Eingang"));
    QDir().mkpath(Eingang);
    {
        TIniFile Ini(Eingang + S("/Auftrag.exp"));
        Ini.WriteString(S("BUCHUNG"), S("Nummer"), S("987654"));
        Ini.WriteString(S("BUCHUNG"), S("Belegart"), S("8"));
        Ini.WriteString(S("BUCHUNG"), S("PlanungNr"), S("1"));
        Ini.WriteString(S("PATIENT"), S("Name"), S("Erika Labor"));
        Ini.WriteString(S("PATIENT"), S("Arbeitsart"), S("Krone"));
        Ini.WriteString(S("PLANUNG"), S("Anzahl"), S("1"));
        Ini.WriteString(S("PLANUNG"), S("1141Jumbo"), S("1"));
        Ini.WriteString(S("PLANUNG"), S("1141PlanungNr"), S("1"));
        Ini.WriteString(S("PLANUNG"), S("1141Planung"), S("1"));
        Ini.WriteString(S("BILDER"), S("1Kategorie"), S("Abdruck"));
        Ini.WriteString(S("BILDER"), S("Anzahl"), S("1"));
    }
    QImage Bild(16, 16, QImage::Format_RGB888);
    Bild.fill(QColor(20, 120, 40));
    ASSERT_TRUE(Bild.save(Eingang + S("/Bild1.bmp"), "BMP"));
    BitmapToJpeg(Eingang + S("/Bild1.bmp"), Eingang + S("/Bild1.jpg"), 100);
    const QString Container = Eingang + S("/987654.SVP");
    ASSERT_TRUE(PackContainer(Eingang + S("/Auftrag.exp"), {Eingang + S("/Bild1.jpg")}, Container));

    // The screen closes itself after its first activation; the read order
    // is a change it asks about, and No discards it.
    const RunResult Lauf = RunInOwnHome(S("quorbel"), {Container},
                                        {S("Yes\tals neue Planung angelegt werden ?"),
                                         S("No\tSollen die Änderungen noch gespeichert werden ?")});
    EXPECT_EQ(Lauf.ExitCode, 0) << Lauf.Output.toStdString();
    const QStringList& Zeilen = Lauf.Transcript;
    const QString Frage = S("MSG: Der Auftrag ist nicht vorhanden !\\rSollen die Daten aus dem Auftrag :987654\\r"
                            "als neue Planung angelegt werden ? => Yes");
    const int Gefragt = Zeilen.indexOf(Frage);
    ASSERT_GE(Gefragt, 0) << Zeilen.join(QLatin1Char('\n')).toStdString();
    int Geoeffnet = -1;
    for (int i = 0; i < Zeilen.size(); ++i)
        if (Zeilen[i].startsWith(S("ZeigeGZS: ")))
            Geoeffnet = i;
    EXPECT_GT(Geoeffnet, Gefragt) << Zeilen.join(QLatin1Char('\n')).toStdString();
    // The screen holds the read order: its close asks about the changes.
    EXPECT_EQ(Zeilen.value(Geoeffnet + 2), S("MSG: Sollen die Änderungen noch gespeichert werden ? => No"))
        << Zeilen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Zeilen.filter(S("entkomprimiert")).isEmpty());

    // The order was read: its picture went into the data folder's photos,
    // the unpacked order file and picture are gone from the order folder.
    const QString Auftragsordner = Tree.ProgramDir() + S("/Planung");
    EXPECT_FALSE(QFileInfo::exists(Auftragsordner + S("/Auftrag.exp")));
    EXPECT_FALSE(QFileInfo::exists(Auftragsordner + S("/Bild1.jpg")));
    QStringList Photos;
    QDirIterator It(Tree.DataDir() + S("/Photos"), {S("*_1.cmp")}, QDir::Files);
    while (It.hasNext())
        Photos << It.next();
    EXPECT_EQ(Photos.size(), 1) << Photos.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
