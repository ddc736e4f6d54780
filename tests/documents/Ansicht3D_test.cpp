// The print selection of the 3D views and the formula texts of the 3D
// patient information: entry names, the list of at most 14, the stored
// default read back by an outside ini reader, and the three formula lists
// as literals, with a slogan that holds a double quote.
#include "documents/Ansicht3D.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The literals hold umlauts and the euro sign as UTF-8 bytes, which have to be decoded as such.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

TEST(Ansicht3DTest, EntryNamesByLevelViewAndFace)
{
    // Each row is checked in both directions: level, view and face give the name, and the name
    // alone gives view and level back. Levels 0 and 100 are two kinds of findings and both come
    // back as 0. From level 2 on the treatment plan carries the level minus one, so level 5 is
    // "4.Therapieplan". "Patient" is appended only for views 0 to 2.
    const struct {
        int Ebene, Art;
        bool Gesicht;
        const char* Name;
        int PlanEbene;
    } Faelle[] = {{0, 0, true, "Befund Frontansicht Patient", 0},
                  {100, 1, false, "HKP-Befund rechte Seite", 0},
                  {1, 2, true, "Regelversorgung linke Seite Patient", 1},
                  {2, 3, true, "1.Therapieplan Oberkiefer", 2},  // no face on the jaw views
                  {3, 5, false, "2.Therapieplan Oberkiefer Prothetik freigestellt", 3},
                  {5, 6, false, "4.Therapieplan Unterkiefer Prothetik freigestellt", 5},
                  {4, 4, false, "3.Therapieplan Unterkiefer", 4}};
    for (const auto& F : Faelle) {
        const QString Name = Ansicht3DEintrag(F.Ebene, F.Art, F.Gesicht);
        EXPECT_EQ(Name, S(F.Name));
        EXPECT_EQ(Ansicht3DArt(Name), F.Art) << F.Name;
        EXPECT_EQ(Ansicht3DPlanEbene(Name), F.PlanEbene) << F.Name;
    }
    // Findings views go with every level; a level's views only with their own.
    EXPECT_TRUE(Ansicht3DFuerEbene(S("HKP-Befund Frontansicht"), 2, true));
    EXPECT_FALSE(Ansicht3DFuerEbene(S("Befund Frontansicht"), 2, false));
    EXPECT_TRUE(Ansicht3DFuerEbene(S("1.Therapieplan Oberkiefer"), 2, true));
    EXPECT_FALSE(Ansicht3DFuerEbene(S("1.Therapieplan Oberkiefer"), 1, true));
    EXPECT_FALSE(Ansicht3DFuerEbene(S("Regelversorgung Oberkiefer"), 2, true));
}

TEST(Ansicht3DTest, ThePrintListHoldsFourteenDistinctEntriesAndMovesThem)
{
    TDruckliste3D L;
    QImage Bild(4, 4, QImage::Format_RGB32);
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(L.Hinzufuegen(S("E%1").arg(i), Bild));
    // E0 to E13 fill the list, so the fifteenth entry is refused for lack of room.
    EXPECT_FALSE(L.Hinzufuegen(S("E14"), Bild));
    EXPECT_EQ(L.Anzahl(), 14);
    // Makes room again. The refusal of E0 on the next line can then come only from the duplicate
    // name, not from the limit.
    L.EntfernenAn(13);
    EXPECT_FALSE(L.Hinzufuegen(S("E0"), Bild));  // the same view twice
    EXPECT_EQ(L.Anzahl(), 13);
    // Hoch and Runter return the index the entry has afterwards. At the top, and at index 12 as
    // the last of 13, the entry stays where it is.
    EXPECT_EQ(L.Hoch(0), 0);
    EXPECT_EQ(L.Hoch(2), 1);
    EXPECT_EQ(L.Runter(12), 12);
    EXPECT_EQ(L.Runter(1), 2);
    EXPECT_EQ(L.Hoch(1), 0);
    // Traced from E0 E1 E2: Hoch(2) gives E0 E2 E1, Runter(1) gives E0 E1 E2 again, and Hoch(1)
    // gives E1 E0 E2.
    EXPECT_EQ(L.Namen().mid(0, 3), (QStringList{S("E1"), S("E0"), S("E2")}));
    EXPECT_TRUE(L.Entfernen(S("E0")));
    // The second removal finds nothing and says so by returning false.
    EXPECT_FALSE(L.Entfernen(S("E0")));
}

TEST(Ansicht3DTest, TheDefaultIsReadByAnOutsideIniReaderAndAVanishedLevelIsLeftOut)
{
    TempTree Tree;
    const QString Ini = Tree.Path(S("STATIONQVUser.Ini"));
    // Each level is its name, a tab and its number. "3.Therapieplan" is not among them, so the
    // third of the four entries below has to be dropped.
    const QStringList Ebenen{S("Befund\t0"), S("Regelversorgung\t1"), S("1.Therapieplan\t2")};
    const QStringList Eintraege{S("Befund Frontansicht Patient"), S("1.Therapieplan Unterkiefer Prothetik freigestellt"),
                                S("3.Therapieplan Oberkiefer"), S("Regelversorgung rechte Seite")};
    const QList<TVorgabe3D> V = Vorgabe3DAusListe(Eintraege, Ebenen);
    ASSERT_EQ(V.size(), 3);
    Vorgabe3DSchreiben(Ini, V);
    // A foreign parser checks the file format itself, where reading back with the program's own
    // function could hide an error made on both sides. optionxform = str keeps the case of the
    // keys, which configparser would otherwise turn to lower case.
    const QByteArray Gelesen = RunPython(S(R"(
import configparser, sys
c = configparser.ConfigParser()
c.optionxform = str
c.read(sys.argv[1], encoding='cp1252')
s = c['Default3D']
print(' '.join(k + '=' + s[k] for k in s))
)"),
                                         {Ini});
    // The numbering closes up over the dropped entry: "Regelversorgung rechte Seite", fourth in
    // the input, is stored under index 2. The second entry shows the coding: level 2, view 6 and
    // no face give P1=2 A1=6 M1=0.
    EXPECT_EQ(QString::fromLatin1(Gelesen).trimmed(), S("Count=3 P0=0 A0=0 M0=1 P1=2 A1=6 M1=0 P2=1 A2=1 M2=0"));
    EXPECT_EQ(Vorgabe3DLesen(Ini), V);
    EXPECT_EQ(Vorgabe3DAnzahl(Ini), 3);
    Vorgabe3DLoeschen(Ini);
    EXPECT_EQ(Vorgabe3DAnzahl(Ini), 0);
}

TEST(Ansicht3DTest, TheThreeFormulaListsAsLiterals)
{
    // German writes a decimal comma, but the formulas need a point. The default locale is switched
    // so that a number formatted by locale would show up as "250,00".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TPatInfo3DWerte W;
    W.Sprache = S("Deutsch");
    W.K_Honorar = 250;
    W.P_Honorar = 80.5;
    W.PraxisMaterial = 12.3;
    W.K_Labor = 410.5;
    W.P_Labor = 120.25;
    W.LaborMaterial = 88.1;
    W.Festzuschuss = -196;
    W.Patient = 765.65;
    W.Laufzeit = 12;
    W.KreditRate = 66.28;
    W.EuroFlag = 1;
    // Has more than two decimals on purpose: the formula holds 1.96.
    W.EuroFaktor = 1.95583;
    W.EffektivZins = 9.9;
    W.EuroSymbol = S("€");
    W.Mail = true;
    W.LogoLabor = true;
    const QString F = PatInfo3DFormel(W);
    // Put back before the comparison, so that the following tests do not run with the German
    // locale.
    QLocale::setDefault(QLocale::c());
    // The text is compared character by character, including the uneven blanks, such as two before
    // ":=" after Festzuschuss and none after KreditRate. Amounts have two decimals, so Laufzeit 12
    // becomes 12.00, while EuroFlag stays a plain 1. Langform, LogoPraxis and NeueReports were not
    // set above and come out as False.
    EXPECT_EQ(F, S("StringVar Sprache;\rNumberVar Festzuschuss;\rNumberVar Patient;\rNumberVar Laufzeit;\r"
                   "NumberVar KreditRate;\rNumberVar EuroFlag;\rNumberVar EuroFaktor;\rStringVar EuroSymbol;\r"
                   "NumberVar EffektivZins;\rBooleanVar Langform;\rBooleanVar Mail;\rBooleanVar LogoLabor;\r"
                   "BooleanVar LogoPraxis;\rBooleanVar NeueReports;\rNumberVar  K_Honorar;\rNumberVar  P_Honorar;\r"
                   "NumberVar  PraxisMaterial;\rNumberVar  K_Labor;\rNumberVar  P_Labor;\rNumberVar  LaborMaterial;\r"
                   "WhilePrintingRecords;\rSprache := \"Deutsch\";\rK_Honorar := 250.00;\rP_Honorar := 80.50;\r"
                   "PraxisMaterial := 12.30;\rK_Labor := 410.50;\rP_Labor := 120.25;\rLaborMaterial := 88.10;\r"
                   "Festzuschuss  := -196.00;\rPatient  := 765.65;\rLaufzeit := 12.00;\rKreditRate:= 66.28;\r"
                   "EuroFlag := 1;\rEuroFaktor := 1.96;\rEffektivZins := 9.90;\rEuroSymbol := \"€\";\r"
                   "Langform := False;\rMail := True;\rLogoLabor := True;\rLogoPraxis := False;\r"
                   "NeueReports := False;"));

    // The list alternates between the name of a formula and its text, so the slogan's text has
    // index 3.
    EXPECT_EQ(Deckblatt3DFormeln(true, false, S("Schöne Zähne")),
              (QStringList{S("Bereich"),
                           S("BooleanVar LogoLabor;\rBooleanVar LogoPraxis;\rWhilePrintingRecords;\r"
                             "LogoLabor:= True;\rLogoPraxis:= False;\r"),
                           S("Slogan"), S("StringVar Slogan;\rWhilePrintingRecords;\rSlogan:= \"Schöne Zähne\"\r")}));
    EXPECT_EQ(Bilder3DFormeln(S("Deutsch"), false, true),
              (QStringList{S("Bereich"), S("StringVar Sprache;\rBooleanVar LogoLabor;\rBooleanVar LogoPraxis;\r"
                                           "WhilePrintingRecords;\rSprache:= \"Deutsch\";\rLogoLabor:= False;\r"
                                           "LogoPraxis:= True;\r")}));
}

// A double quote in the slogan or the language stays inside its string and
// cannot set another variable.
TEST(Ansicht3DTest, AQuoteInTheSloganOrLanguageStaysInItsString)
{
    // Each quote in the slogan is doubled. The three at the end are the doubled last quote of the
    // input and the one that closes the string, so the assignment to LogoLabor remains part of the
    // text.
    EXPECT_EQ(Deckblatt3DFormeln(false, false, S("Ihr \"neues\" Lächeln\"; LogoLabor:= True; \""))[3],
              S("StringVar Slogan;\rWhilePrintingRecords;\r"
                "Slogan:= \"Ihr \"\"neues\"\" Lächeln\"\"; LogoLabor:= True; \"\"\"\r"));
    EXPECT_TRUE(Bilder3DFormeln(S("Fr\"ançais"), false, false)[1].contains(S("\rSprache:= \"Fr\"\"ançais\";\r")));
    TPatInfo3DWerte W;
    W.Sprache = S("x\"y");
    // The "\r" on both sides ties the match to a whole statement: nothing may follow the closing
    // quote but the semicolon.
    EXPECT_TRUE(PatInfo3DFormel(W).contains(S("\rSprache := \"x\"\"y\";\r")));
}

}  // namespace
