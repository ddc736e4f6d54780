// The quick findings window: the cells of its grid, its size by screen, the
// direct-entry keys, and clicks, drags and keys on the window itself.
#include "plan/EasyClick.h"
#include "plan/TfrmEasyClick.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/controls/MsgScrollBox.h"
#include "platform/engine/TDatabase.h"
#include "tests/support/RenderCheck.h"
#include "tests/support/TempTree.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace EasyClick;

namespace {

TEST(EasyClickCells, EachCellNamesItsToothAndCode)
{
    // Spalte counts across the grid and Zeile down it, the same pair that Mitte takes in the
    // window tests. Zahn 0 stands for a cell that belongs to no tooth.
    struct Fall {
        int Spalte, Zeile, Zahn;
        const char* Code;
    };
    // Columns 1 to 8 run from the eighth tooth to the first, column 9 is the gap between the
    // sides, and columns 10 to 17 run outwards again. Column 3 in the upper half gives 19 - 3 =
    // 16, column 17 in the lower half gives 21 + 17 = 38. Rows 19 and 20 are the tooth rows of the
    // two jaws: they have a tooth but no code. Row 0, row 39, column 0 and column 18 lie outside.
    const Fall Faelle[] = {
        {3, 8, 16, "a"},  {1, 1, 18, "i"},  {8, 18, 11, "g"}, {10, 18, 21, "g"}, {17, 13, 28, ")("},
        {10, 19, 21, ""}, {1, 20, 48, ""},  {1, 21, 48, "g"}, {17, 38, 38, "i"}, {10, 27, 31, "k"},
        {9, 5, 0, ""},    {0, 5, 0, ""},    {18, 30, 0, ""},  {4, 0, 0, ""},     {4, 39, 0, ""},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(testing::Message() << F.Spalte << "/" << F.Zeile);
        EXPECT_EQ(ToothAtCell(F.Spalte, F.Zeile), F.Zahn);
        EXPECT_EQ(FindingAtCell(F.Spalte, F.Zeile, false), QString::fromUtf8(F.Code));
    }
    // With true as third argument the code comes back with its description, the form the status
    // bar shows on hovering.
    EXPECT_EQ(FindingAtCell(3, 8, true), QStringLiteral("a - Adhäsivbrücke (Anker, Spanne)"));
    EXPECT_EQ(FindingAtCell(8, 18, true), QStringLiteral("g - gesunder Zahn"));
}

TEST(EasyClickCells, TheWindowIsSizedByTheScreenAndTheViewFollowsTheScroll)
{
    struct Fall {
        QSize Bildschirm;
        QRect Fenster;
        int Zelle, Scroll;
    };
    // The large window starts at a width of exactly 1024; 1023 still gets the small one. Beyond
    // 1024 the window is moved in by half the surplus: for 1280 x 1024 that is (1280 - 1024) / 2 =
    // 128 across and (1024 - 739) / 2 = 142 down, rounded down. The row of 1025 x 740 pins the
    // rounding to 0.
    const Fall Faelle[] = {
        {QSize(800, 600), QRect(4, 0, 791, 571), 46, 176},
        {QSize(1023, 768), QRect(4, 0, 791, 571), 46, 176},
        {QSize(1024, 768), QRect(4, 0, 1015, 739), 60, 172},
        {QSize(1280, 1024), QRect(128, 142, 1015, 739), 60, 172},
        {QSize(1025, 740), QRect(0, 0, 1015, 739), 60, 172},
    };
    for (const Fall& F : Faelle) {
        const TGroesse G = Groesse(F.Bildschirm);
        EXPECT_EQ(G.Fenster, F.Fenster) << F.Bildschirm.width();
        EXPECT_EQ(G.ZellBreite, F.Zelle);
        EXPECT_EQ(G.Scroll, F.Scroll);
    }
    // Both edges of the middle range are pinned: 150 and 200 still read as centred, 149 and 201 do
    // not.
    for (auto [Pos, Text] : {std::pair{0, "Oberkiefer"}, {149, "Oberkiefer"}, {150, "Zentriert"},
                             {200, "Zentriert"}, {201, "Unterkiefer"}, {344, "Unterkiefer"}})
        EXPECT_EQ(AnsichtText(Pos), QStringLiteral("  Ansicht: ") + QLatin1String(Text)) << Pos;
}

// Keys typed from an empty field, and what the field and the findings end up as.
TEST(EasyClickKeys, EveryRowOfTheKeyTableFromAnEmptyField)
{
    // One run of keys with the field's final text and the findings reported on the way. Zu and
    // Alles default to false, so just the rows that close the window or clear everything spell
    // them out.
    struct Fall {
        const char* Tasten;   // characters; '\n' Enter, '\b' Backspace, '\x7f' Delete
        const char* Text;
        QStringList Gesetzt, Entfernt;
        bool Zu = false, Alles = false;
    };
    // A digit that cannot be part of a tooth number is dropped ("5", or the 9 of "19"), and a
    // complete number gets its "=". A letter that may take a second one, such as b, i or k, stays
    // open and stores nothing yet: "11b" ends as "11=b". The next digit closes it, so "36b4"
    // stores 36=b and starts a new entry with 4. Backspace takes back a whole entry and reports
    // its finding as removed, even for an open letter that was not stored.
    const Fall Faelle[] = {
        {"1", "1", {}, {}},
        {"5", "", {}, {}},
        {"19", "1", {}, {}},
        {"11", "11=", {}, {}},
        {"11a", "11=a ; ", {"11=a"}, {}},
        {"11f", "11=f ; ", {"11=f"}, {}},
        {"21g", "21=g ; ", {"21=g"}, {}},
        {"11x", "11=x ; ", {"11=x"}, {}},
        {"11p", "11=pw ; ", {"11=pw"}, {}},
        {"11s", "11=sw ; ", {"11=sw"}, {}},
        {"11w", "11=ww ; ", {"11=ww"}, {}},
        {"11(", "11=)( ; ", {"11=)("}, {}},
        {"11)", "11=)( ; ", {"11=)("}, {}},
        {"11l", "11=)( ; ", {"11=)("}, {}},
        {"11b", "11=b", {}, {}},
        {"11kw", "11=kw ; ", {"11=kw"}, {}},
        {"11bw21ew31rw41tw", "11=bw ; 21=ew ; 31=rw ; 41=tw ; ", {"11=bw", "21=ew", "31=rw", "41=tw"}, {}},
        {"11ix", "11=ix ; ", {"11=ix"}, {}},
        {"11iw", "11=i", {}, {}},
        {"36b4", "36=b ; 4", {"36=b"}, {}},
        {"11z", "11=", {}, {}},
        {"11k\n", "11=k", {"11=k"}, {}, true},
        {"11a\n", "11=a ; ", {"11=a"}, {}, true},
        {"11a\x7f", "", {"11=a"}, {}, false, true},
        {"11kw\b", "", {"11=kw"}, {"11=kw"}},
        {"11k\b", "", {}, {"11=k"}},
        {"11\b", "", {}, {}},
        {"21g1\b", "21=g ; ", {"21=g"}, {}},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Tasten);
        QString Text;
        QStringList Gesetzt, Entfernt;
        bool Zu = false, Alles = false;
        // Taste keeps no field text of its own here: the text it returns is passed in again with
        // the next key. Findings and flags are gathered over the whole run, so a flag raised by an
        // early key is still seen at the end.
        for (const char* C = F.Tasten; *C; ++C) {
            // Qt's key codes for letters are those of the capitals, hence the offset from Key_A.
            // Digits and parentheses have the same code as their character.
            const int Key = *C == '\n' ? Qt::Key_Return : *C == '\b' ? Qt::Key_Backspace : *C == '\x7f' ? Qt::Key_Delete
                          : (*C >= 'a' && *C <= 'z') ? Qt::Key_A + (*C - 'a') : int(*C);
            const TTastenFolge T = Taste(Text, Key);
            Text = T.Text;
            Gesetzt += T.Setzen;
            Entfernt += T.Entfernen;
            Zu = Zu || T.Schliessen;
            Alles = Alles || T.AllesLoeschen;
        }
        EXPECT_EQ(Text, QLatin1String(F.Text));
        EXPECT_EQ(Gesetzt, F.Gesetzt);
        EXPECT_EQ(Entfernt, F.Entfernt);
        EXPECT_EQ(Zu, F.Zu);
        EXPECT_EQ(Alles, F.Alles);
    }
    // The entry being typed is what follows the last separator. Text without a separator is cut to
    // its last six characters.
    EXPECT_EQ(CurrentEntry(QStringLiteral("11=kw ; 2")), QStringLiteral("2"));
    EXPECT_EQ(CurrentEntry(QStringLiteral("abcdefgh")), QStringLiteral("cdefgh"));
}

// ---------------------------------------------------------------------------
// The window

// The process's temporary database, as the program opens it at start.
struct TempDatenbank {
    // Opens the database in the temporary directory, so the form finds it under its name as it
    // does in the running program.
    TempDatenbank()
    {
        Db.SetDatabaseName(QStringLiteral("DuzozeZevu"));
        Db.SetDirectory(GetTempDirectory());
        Db.Open();
    }
    TDatabase Db;
};

// Shows the real form on a temporary database and drives it with Qt's test events. The helpers
// read the stored findings back from the table, type into the key field, aim at grid cells and
// count red pixels.
class EasyClickWindow : public TempTreeTest {
protected:
    // Must stay declared before F: members are built in this order and destroyed in reverse, so
    // the database is open for the form's whole life.
    TempDatenbank Temp;
    TfrmEasyClick F;

    void SetUp() override
    {
        TempTreeTest::SetUp();
        F.show();
        // A fixed screen size keeps the positions and the geometry check independent of the
        // machine's display.
        F.Anordnen(QSize(1280, 1024));
        QTest::qWait(20);
    }
    // Returns the stored findings as "tooth=code" in table order. The walk moves the form's own
    // table cursor and leaves it behind the last row.
    QStringList Zeilen()
    {
        QStringList Z;
        for (F.tblEasy.First(); !F.tblEasy.Eof(); F.tblEasy.Next())
            Z << F.tblEasy.FieldByName(QStringLiteral("ZahnNr")).AsString() + QLatin1Char('=') +
                     F.tblEasy.FieldByName(QStringLiteral("Befund")).AsString();
        return Z;
    }
    void Tippen(const QString& Tasten)
    {
        for (QChar C : Tasten) {
            // Works for lower-case Latin letters and plain ASCII characters; the offset would be
            // wrong for a capital.
            const int Key = C.isLetter() ? Qt::Key_A + (C.toLatin1() - 'a') : int(C.unicode());
            QTest::keyClick(F.edtKeys, Qt::Key(Key));
        }
    }
    QPoint Mitte(int Spalte, int Zeile) { return F.grdEasy->ZellRechteck(Spalte, Zeile).center(); }
    int Rot()
    {
        return RenderCheck::Count(F.grdEasy->grab().toImage(), F.grdEasy->rect(), QColor(Qt::red));
    }
};

// The field is a record of what was typed, the table holds the findings. "21g" shows up in the
// field, but healthy is kept as the absence of a row, so the table has 11=kw alone.
TEST_F(EasyClickWindow, KeysOnTheFieldStoreFindingsAndACodeWithoutARowIsNotDrawnRed)
{
    EXPECT_EQ(F.windowTitle(), QStringLiteral("Quick-Befund"));
    EXPECT_EQ(F.geometry(), QRect(128, 142, 1015, 739));
    Tippen(QStringLiteral("11kw21g"));
    EXPECT_EQ(F.edtKeys->text(), QStringLiteral("11=kw ; 21=g ; "));
    EXPECT_EQ(Zeilen(), QStringList{QStringLiteral("11=kw")});
    EXPECT_GT(Rot(), 0);
    EXPECT_EQ(F.edtKeys->cursorPosition(), F.edtKeys->text().size());

    // The first Backspace takes back the healthy entry, which had no row; the second one takes
    // back 11=kw together with its row.
    QTest::keyClick(F.edtKeys, Qt::Key_Backspace);
    EXPECT_EQ(F.edtKeys->text(), QStringLiteral("11=kw ; "));
    QTest::keyClick(F.edtKeys, Qt::Key_Backspace);
    EXPECT_EQ(F.edtKeys->text(), QString());
    EXPECT_EQ(Zeilen(), QStringList());

    Tippen(QStringLiteral("11s"));
    EXPECT_EQ(Zeilen(), QStringList{QStringLiteral("11=sw")});
    EXPECT_EQ(Rot(), 0);  // "sw" has no grid row

    // The 4 closes the open b and stays behind as a started entry. Delete then empties the field
    // and the table, including findings from earlier keys.
    Tippen(QStringLiteral("36b4"));
    EXPECT_EQ(F.edtKeys->text(), QStringLiteral("11=sw ; 36=b ; 4"));
    QTest::keyClick(F.edtKeys, Qt::Key_Delete);
    EXPECT_EQ(F.edtKeys->text(), QString());
    EXPECT_EQ(Zeilen(), QStringList());
}

TEST_F(EasyClickWindow, EnterStoresTheOpenLetterAndClosesWithOne)
{
    // ShowModal blocks, so the keys are queued first and arrive once its event loop runs. The t
    // could still take a w, so Enter has to store it before closing.
    QTimer::singleShot(0, &F, [this] { Tippen(QStringLiteral("24t")); QTest::keyClick(F.edtKeys, Qt::Key_Return); });
    // Ends the modal loop with another result if Enter does not close the window, so the test
    // fails instead of hanging.
    QTimer::singleShot(10000, &F, [this] { F.done(mrNone); });
    EXPECT_EQ(F.ShowModal(), mrOk);
    EXPECT_EQ(Zeilen(), QStringList{QStringLiteral("24=t")});
}

TEST_F(EasyClickWindow, AClickReplacesTheToothsFindingAndADragMarksTheRowHealthy)
{
    // One finding in the upper jaw and three in the lower, so the click and the drag can be told
    // apart by what they replace.
    F.SetToothFinding(QStringLiteral("16=k"));
    for (const char* E : {"41=f", "35=kw", "38=i"})
        F.SetToothFinding(QLatin1String(E));
    // Starts away from the top, so that the return to 0 after a click in the upper jaw can be
    // noticed.
    F.sbxGrid->VertScrollBar.SetPosition(200);

    QTest::mousePress(F.grdEasy, Qt::LeftButton, {}, Mitte(3, 8));
    QTest::mouseRelease(F.grdEasy, Qt::LeftButton, {}, Mitte(3, 8));
    EXPECT_EQ(Zeilen().filter(QStringLiteral("16=")), QStringList{QStringLiteral("16=a")});
    EXPECT_EQ(F.sbxGrid->VertScrollBar.Position(), 0);
    EXPECT_EQ(F.MausZeile, -1);

    // The drag runs along the healthy row of the lower jaw and reports just columns 1, 9 and 17.
    // Teeth 41 and 35 sit in columns 8 and 14, between those points, yet lose their findings too:
    // cells the mouse skipped count as passed. 16=a in the other jaw stays.
    QTest::mousePress(F.grdEasy, Qt::LeftButton, {}, Mitte(1, 21));
    QTest::mouseMove(F.grdEasy, Mitte(9, 21));
    QTest::mouseMove(F.grdEasy, Mitte(17, 21));
    QTest::mouseRelease(F.grdEasy, Qt::LeftButton, {}, Mitte(17, 21));
    EXPECT_EQ(Zeilen(), QStringList{QStringLiteral("16=a")});
    // After the lower jaw was worked on, the view goes to 344, or as far down as the scroll bar
    // allows.
    EXPECT_EQ(F.sbxGrid->VertScrollBar.Position(), F.sbxGrid->VertScrollBar.LargestPosition() < 344
                                                           ? F.sbxGrid->VertScrollBar.LargestPosition()
                                                           : 344);

    // Hovering names the tooth and its code in the status bar.
    QTest::mouseMove(F.grdEasy, Mitte(10, 27));
    EXPECT_EQ(F.sbsStat[1]->text(), QStringLiteral("  Zahn: 31"));
    EXPECT_EQ(F.sbsStat[2]->text(), QStringLiteral("  Befund: k - klinisch intakte Krone"));
    // Column 9 is the gap between the sides, so both status texts must be emptied and not keep
    // tooth 31.
    QTest::mouseMove(F.grdEasy, Mitte(9, 27));
    EXPECT_EQ(F.sbsStat[1]->text(), QStringLiteral("  Zahn: "));
    EXPECT_EQ(F.sbsStat[2]->text(), QStringLiteral("  Befund: "));
}

TEST_F(EasyClickWindow, ReviewPictureWithFindingsOnBothJawsAndAHoveredTooth)
{
    for (const char* E : {"16=kw", "15=b", "14=kw", "21=f", "36=x", "46=i", "47=ww"})
        F.SetToothFinding(QLatin1String(E));
    F.sbxGrid->VertScrollBar.SetPosition(172);
    QTest::mouseMove(F.grdEasy, Mitte(12, 10));
    // The picture is saved to be looked at by a person; the test itself checks no more than that
    // red marks are drawn.
    RenderCheck::SaveForReview(F.grab().toImage(), QStringLiteral("TfrmEasyClick"));
    EXPECT_GT(Rot(), 0);
}

}  // namespace
