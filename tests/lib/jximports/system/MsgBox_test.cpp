// The real boxes, offscreen: geometry, keys, time limit and the modal-result rule.
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "lib/jximports/system/uMsgIO.h"
#include "tests/support/RenderCheck.h"
#include "tests/support/TempTree.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Shows real boxes: the test's responder steps aside for the test.
class RealBox : public testing::Test {
protected:
    void SetUp() override
    {
        // The responder must be read before it is cleared; otherwise TearDown would put back a
        // null pointer and later tests would get real boxes.
        Saved = GetMsgResponder();
        SetMsgResponder(nullptr);
    }
    void TearDown() override { SetMsgResponder(Saved); }

    // Calls Show, which blocks in a box; Drive gets the box once it is up and
    // must close it. A box still open after the deadline is closed and fails.
    int Drive(const std::function<int()>& Show, const std::function<void(QDialog&)>& Act)
    {
        // Set from inside the poll. If Show returns without having put up a modal QDialog, this
        // stays false and the check after Show fails.
        bool Driven = false;
        QTimer Poll;
        // Show blocks, but the box runs an event loop in which timers keep firing; that is how Act
        // reaches it. Both timers must therefore be started before Show is called.
        QObject::connect(&Poll, &QTimer::timeout, [&] {
            if (auto* Box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                // Stopped before Act, since Act may process events itself and a further tick would
                // then drive the same box twice.
                Poll.stop();
                Driven = true;
                Act(*Box);
            }
        });
        Poll.start(1);
        // Closing the box after ten seconds lets Show return, so a box that Act left open ends in
        // a failure and not in a hung run.
        QTimer Deadline;
        Deadline.setSingleShot(true);
        QObject::connect(&Deadline, &QTimer::timeout, [] {
            ADD_FAILURE() << "Box blieb offen";
            if (QWidget* Box = QApplication::activeModalWidget())
                Box->close();
        });
        Deadline.start(10000);
        const int Result = Show();
        EXPECT_TRUE(Driven);
        return Result;
    }

    static QList<QPushButton*> Buttons(QDialog& Box)
    {
        // findChildren follows the object tree, which need not match the screen. Sorting by x
        // makes index 0 the leftmost button and last() the rightmost, and the tests below count on
        // that.
        QList<QPushButton*> Found = Box.findChildren<QPushButton*>();
        std::sort(Found.begin(), Found.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return Found;
    }

    static void Key(QDialog& Box, Qt::Key K)
    {
        // The key goes where a user's key press would go: to the focused widget, and from there up
        // to the box if the widget does not use it. Without a focus the box gets it directly.
        QTest::keyClick(Box.focusWidget() ? Box.focusWidget() : &Box, K);
    }

    MsgResponder* Saved = nullptr;
};

struct Geometry {
    int Width, Height;
    QRect Text;         // null: no text label; height 0: one line, not checked
    QRect Input;        // null: no input field
    QList<int> ButtonX;
    int ButtonY;
};

// One row of the layout test. Three buttons give a width of 8 + 3 * 104 = 320 and a first left
// edge of (320 - 312 + 8) / 2 = 8, then 112 and 216. The expected height is the button top plus
// 34, as in 52 + 34 = 86.
struct GeometryCase {
    const char* Name;
    bool Icon;
    const char* Text;
    bool Input;
    int ButtonCount;
    Geometry Expected;
};

// Widths 8 + 104 n; buttons 104 apart from (width - 104 n + 8) / 2; the text at
// 48 beside an icon, else 8; a one-line text without icon moves the buttons up
// by 13; no text and no icon put them at 8; an input field adds 35.
const GeometryCase GeometryCases[] = {
    {"IconAndOneLine", true, "Hallo", false, 2,
     {216, 86, QRect(48, 10, 160, 26), {}, {8, 112}, 52}},
    {"OneLineWithoutIcon", false, "Hallo", false, 3,
     {320, 73, QRect(8, 11, 304, 0), {}, {8, 112, 216}, 39}},
    {"NoTextNoIcon", false, "", false, 1, {112, 42, {}, {}, {8}, 8}},
    {"EightButtons", false, "", false, 8,
     {840, 42, {}, {}, {8, 112, 216, 320, 424, 528, 632, 736}, 8}},
    {"InputWithIcon", true, "Name:", true, 2,
     {216, 121, QRect(48, 10, 160, 26), QRect(8, 52, 200, 19), {8, 112}, 87}},
    {"InputWithoutIcon", false, "Name:", true, 2,
     {216, 108, QRect(8, 10, 200, 26), QRect(8, 39, 200, 19), {8, 112}, 74}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of
// GeometryCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os)
{
    *os << c.Name;
}

class RealBoxGeometry : public RealBox, public testing::WithParamInterface<GeometryCase> {};

TEST_P(RealBoxGeometry, FollowsTheLayoutRules)
{
    const GeometryCase& c = GetParam();
    QList<TMsgButton> ButtonList;
    for (int i = 0; i < c.ButtonCount; ++i)
        ButtonList.append(msgJa - i);
    QString Value;
    Drive([&] {
        return c.Input ? MsgInp(QStringLiteral("Titel"), QString::fromUtf8(c.Text),
                                c.Icon ? msgIconInfo : msgNoPicture, ButtonList, {}, msgJa,
                                msgKeinButton, TMsgCharCase::Normal, QChar(), 0, Value)
                       : MsgOut(QStringLiteral("Titel"), QString::fromUtf8(c.Text),
                                c.Icon ? msgIconInfo : msgNoPicture, ButtonList, {}, msgJa,
                                msgKeinButton);
    }, [&](QDialog& Box) {
        EXPECT_EQ(Box.width(), c.Expected.Width);
        EXPECT_EQ(Box.height(), c.Expected.Height);
        QLabel* Text = Box.findChild<QLabel*>(QStringLiteral("lblText"));
        // A QRect is null only when width and height are both 0, so QRect(8, 11, 304, 0) still
        // demands a label. A failing ASSERT leaves just this lambda; the deadline in Drive then
        // closes the box.
        ASSERT_EQ(Text != nullptr, !c.Expected.Text.isNull());
        if (Text) {
            EXPECT_EQ(Text->x(), c.Expected.Text.x());
            EXPECT_EQ(Text->y(), c.Expected.Text.y());
            EXPECT_EQ(Text->width(), c.Expected.Text.width());
            if (c.Expected.Text.height() > 0) {
                EXPECT_EQ(Text->height(), c.Expected.Text.height());
            }
        }
        QLineEdit* Input = Box.findChild<QLineEdit*>();
        ASSERT_EQ(Input != nullptr, c.Input);
        if (Input) {
            EXPECT_EQ(Input->geometry(), c.Expected.Input);
        }
        QList<int> X;
        for (QPushButton* B : Buttons(Box)) {
            X.append(B->x());
            EXPECT_EQ(B->y(), c.Expected.ButtonY);
            EXPECT_EQ(B->size(), QSize(96, 25));
        }
        EXPECT_EQ(X, c.Expected.ButtonX);
        EXPECT_EQ(Box.findChild<QLabel*>(QStringLiteral("imgIcon")) != nullptr, c.Icon);
        Box.close();
    });
}

INSTANTIATE_TEST_SUITE_P(Boxes, RealBoxGeometry, testing::ValuesIn(GeometryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A box without an owner went behind the plan screen at the first click on
// it; the screen then waited for the hidden box and looked hung. A box
// belongs to the modal window on top, else to the active window, and the
// window system keeps it above that window.
TEST_F(RealBox, MessageAndInputBoxesBelongToTheWindowTheUserWorksIn)
{
    const struct {
        const char* Row;
        bool Modal;
    } Rows[] = {{"active window", false}, {"window shown modally", true}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Row);
        QWidget Plan;
        Plan.setWindowTitle(QStringLiteral("Quorbel"));
        // Must come before show(): Qt applies a changed modality only once the window is hidden
        // and shown again.
        if (Row.Modal)
            Plan.setWindowModality(Qt::ApplicationModal);
        Plan.show();
        Plan.activateWindow();
        // Activation arrives asynchronously. Without the wait the box could open while no window
        // is active and would have no owner to find.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Plan));
        const std::function<int()> Shows[] = {
            [] { return MessageDlg(QStringLiteral("Der Datenträger ist voll."), mtWarning, mbOK); },
            [] {
                QString Name;
                return InputQuery(QStringLiteral("Neuen Jumbo benennen"), QStringLiteral("Name:"), Name) ? 1 : 0;
            },
        };
        for (const auto& Show : Shows) {
            // The offscreen platform gives the activation back to no one when
            // the first box closes; a desktop's window manager gives it back.
            Plan.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&Plan));
            QWidget* Owner = nullptr;
            QWindow* Transient = nullptr;
            Drive(Show, [&](QDialog& Box) {
                Owner = Box.parentWidget();
                // parentWidget is Qt's own view of ownership; transientParent is what the window
                // system is told, and the stacking depends on it. A widget without a native window
                // has no handle, hence the check.
                Transient = Box.windowHandle() ? Box.windowHandle()->transientParent() : nullptr;
                Key(Box, Qt::Key_Escape);
            });
            EXPECT_EQ(Owner, &Plan);
            EXPECT_EQ(Transient, Plan.windowHandle());
        }
    }
}

// An input box as wide as its two buttons cut its title to "Neuen J...nennen".
TEST_F(RealBox, AnInputBoxIsWideEnoughForItsTitle)
{
    const char* Titles[] = {"Neuen Jumbo benennen", "Texteingabe für das Deckblatt", "Abfrage ?"};
    for (const char* Title : Titles) {
        SCOPED_TRACE(Title);
        int Width = 0;
        QString Value;
        Drive([&] { return InputQuery(QString::fromUtf8(Title), QStringLiteral("Name:"), Value) ? 1 : 0; },
              [&](QDialog& Box) {
                  Width = Box.width();
                  Key(Box, Qt::Key_Escape);
              });
        QFont Bold = QApplication::font();
        Bold.setBold(true);
        // The title bar holds an icon and its buttons beside the title.
        EXPECT_GE(Width, QFontMetrics(Bold).horizontalAdvance(QString::fromUtf8(Title)) + 100);
        EXPECT_GE(Width, 216);   // never narrower than its two buttons
    }
}

TEST_F(RealBox, NineButtonsShowEight)
{
    // B0 to B8. The surplus is cut at the end: B7 must be the rightmost button left, so B8 is the
    // one dropped.
    QList<TMsgButton> Nine;
    for (int i = 0; i < 9; ++i)
        Nine.append(QStringLiteral("B%1").arg(i));
    Drive([&] { return MsgOut(QString(), QString(), msgNoPicture, Nine, {}, 0, 0); },
          [&](QDialog& Box) {
              EXPECT_EQ(Buttons(Box).size(), 8);
              EXPECT_EQ(Buttons(Box).last()->text(), QStringLiteral("B7"));
              Box.close();
          });
}

TEST_F(RealBox, EnterPressesTheDefaultTextButton)
{
    // A text button has no value of its own and is known by its position: default 1 means
    // "Zweite", counted from 0, and pressing it returns that same 1.
    const int Result = Drive([&] {
        return MsgOut(QStringLiteral("Wahl"), QStringLiteral("Welche?"), msgNoPicture,
                      {QStringLiteral("Erste"), QStringLiteral("Zweite")}, {}, 1, msgKeinButton);
    }, [&](QDialog& Box) { Key(Box, Qt::Key_Return); });
    EXPECT_EQ(Result, 1);
}

TEST_F(RealBox, StandardButtonsShowTheirGermanCaptionsAndReturnTheirValues)
{
    // Three known values and one, 4711, without a caption, whose button is still shown with empty
    // text. A standard button returns its own value, where a text button returns its position.
    const int Result = Drive([&] {
        return MsgOut(QStringLiteral("Frage"), QStringLiteral("Weiter?"), msgIconFrage,
                      {msgJa, msgNeinFuerAlle, msgZurueck, 4711}, {}, msgJa, msgNein);
    }, [&](QDialog& Box) {
        const QList<QPushButton*> B = Buttons(Box);
        ASSERT_EQ(B.size(), 4);
        EXPECT_EQ(B[0]->text(), QStringLiteral("&Ja"));
        EXPECT_EQ(B[1]->text(), QStringLiteral("Nein für Alle"));
        EXPECT_EQ(B[2]->text(), QStringLiteral("&Zurück"));
        EXPECT_EQ(B[3]->text(), QString());
        B[1]->click();
    });
    EXPECT_EQ(Result, msgNeinFuerAlle);
    // Pressing the button without a caption returns 0 and not 4711. The cancel value is -1, so the
    // 0 cannot come from closing the box.
    EXPECT_EQ(Drive([&] { return MsgOut(QString(), QStringLiteral("x"), msgNoPicture, {4711}, {}, 0, -1); },
                    [&](QDialog& Box) { Buttons(Box)[0]->click(); }),
              0);
}

TEST_F(RealBox, AnInputBoxClosedWithEscapeStillReturnsTheEditedText)
{
    QString Value = QStringLiteral("alt");
    // MsgInp writes the text back on Escape too, so its caller has to look at the result to notice
    // a cancel. InputQuery, tested further down, leaves the value alone.
    const int Result = Drive([&] {
        return MsgInp(QStringLiteral("Eingabe"), QStringLiteral("Name:"), msgNoPicture,
                      {msgOk, msgAbbrechen}, {}, msgOk, msgAbbrechen, TMsgCharCase::Upper, QChar(), 0, Value);
    }, [&](QDialog& Box) {
        QLineEdit* Edit = Box.findChild<QLineEdit*>();
        EXPECT_EQ(Edit->text(), QStringLiteral("ALT"));
        Edit->clear();
        // Typed in lower case, so the "NEU" checked below proves that the case rule also covers
        // typing, as "ALT" proves it for the start value.
        QTest::keyClicks(Edit, QStringLiteral("neu"));
        Key(Box, Qt::Key_Escape);
    });
    EXPECT_EQ(Result, msgAbbrechen);
    EXPECT_EQ(Value, QStringLiteral("NEU"));
}

TEST_F(RealBox, EnterInAnInputBoxWithoutMatchingButtonReturnsTheDefaultValueUnclipped)
{
    QString Value;
    // Belongs to no button in the box, and is large enough that a narrowing on its way through the
    // dialog would show. Enter must return it exactly as given.
    const int Huge = INT_MAX - 1;
    const int Result = Drive([&] {
        // The 3 before Value is the length limit: of the five typed characters "123" is kept. The
        // 0 passed in other tests sets no limit.
        return MsgInp(QString(), QStringLiteral("Zahl:"), msgNoPicture, {msgOk}, {}, Huge, msgKeinButton,
                      TMsgCharCase::Normal, QChar(), 3, Value);
    }, [&](QDialog& Box) {
        QTest::keyClicks(Box.findChild<QLineEdit*>(), QStringLiteral("12345"));
        Key(Box, Qt::Key_Return);
    });
    EXPECT_EQ(Result, Huge);
    EXPECT_EQ(Value, QStringLiteral("123"));
}

// The field once showed the platform's echo character whatever was given.
TEST_F(RealBox, APasswordFieldShowsTheGivenCharacterInsteadOfThePlatformsOwn)
{
    // A plain field must hold Shown to look the same: one given character for each of the four in
    // "geh1". An empty QChar means no masking, so the last row expects the text itself.
    const struct {
        QChar PasswordChar;
        const char* Shown;   // what a plain field with this text draws alike
    } Cases[] = {{QLatin1Char('#'), "####"}, {QLatin1Char('*'), "****"}, {QChar(0x2022), "\u2022\u2022\u2022\u2022"},
                 {QChar(), "geh1"}};
    QList<QImage> Fields;
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Shown);
        QString Value = QStringLiteral("geh1");
        QImage Field, Expected;
        Drive([&] {
            return MsgInp(QStringLiteral("Anmeldung"), QStringLiteral("Passwort:"), msgNoPicture, {msgOk}, {}, msgOk,
                          msgOk, TMsgCharCase::Normal, c.PasswordChar, 0, Value);
        }, [&](QDialog& Box) {
            QLineEdit* Edit = Box.findChild<QLineEdit*>();
            Buttons(Box)[0]->setFocus();   // neither text cursor nor selection in the picture
            Edit->deselect();
            Edit->setPalette(RenderCheck::PinnedPalette());
            Edit->setFont(RenderCheck::PinnedFont());
            Field = RenderCheck::Render(*Edit);
            QLineEdit Plain(QString::fromUtf8(c.Shown));
            Plain.setPalette(RenderCheck::PinnedPalette());
            Plain.setFont(RenderCheck::PinnedFont());
            Plain.resize(Edit->size());
            Expected = RenderCheck::Render(Plain);
            EXPECT_EQ(Edit->text(), QStringLiteral("geh1"));
            Box.close();
        });
        // The name carries the code of the character, 35 for '#' and 0 for the unmasked row, which
        // keeps the files apart. GoogleTest evaluates the streamed part, and so saves the
        // pictures, only on failure.
        const QString Name = QStringLiteral("password_field_%1").arg(c.PasswordChar.unicode());
        EXPECT_TRUE(Field == Expected) << RenderCheck::SaveForReview(Field, Name).toStdString() << " "
                                       << RenderCheck::SaveForReview(Expected, Name + "_expected").toStdString();
        EXPECT_EQ(Value, QStringLiteral("geh1"));
        Fields << Field;
    }
    // The characters draw differently, so the comparison tells them apart.
    ASSERT_EQ(Fields.size(), 4);
    EXPECT_FALSE(Fields[0] == Fields[1]);
    EXPECT_FALSE(Fields[1] == Fields[2]);
}

TEST_F(RealBox, InputQueryTakesTheTextOnEnterAndKeepsTheValueOnEscape)
{
    QString Value = QStringLiteral("alt");
    // Both calls share Value: the first turns "alt" into "er", and the second starts from that.
    auto Ask = [&] { return int(InputQuery(QStringLiteral("Neu"), QStringLiteral("Name:"), Value)); };
    EXPECT_TRUE(Drive(Ask, [&](QDialog& Box) {
        QTest::keyClicks(Box.findChild<QLineEdit*>(), QStringLiteral("er"));
        Key(Box, Qt::Key_Enter);
    }));
    // The start value is selected, as in every edit of the program, so typing replaces it.
    EXPECT_EQ(Value, QStringLiteral("er"));
    EXPECT_FALSE(Drive(Ask, [&](QDialog& Box) {
        QTest::keyClicks(Box.findChild<QLineEdit*>(), QStringLiteral("x"));
        Key(Box, Qt::Key_Escape);
    }));
    EXPECT_EQ(Value, QStringLiteral("er"));
}

TEST_F(RealBox, BarsBreakLinesAndTwoBarsKeepOne)
{
    // In a run of bars the last one becomes the line break and those before it stay as text. CR LF
    // counts as one break; treating it as two would put an empty line between.
    const struct { const char* Text; const char* Shown; } Cases[] = {
        {"eins|zwei", "eins\nzwei"},     {"eins||zwei", "eins|\nzwei"},
        {"eins\rzwei", "eins\nzwei"},    {"eins\r\nzwei", "eins\nzwei"},
        {"eins\nzwei", "eins\nzwei"},    {"eins|||zwei", "eins||\nzwei"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Text);
        Drive([&] { return MsgOut(QString(), QString::fromLatin1(c.Text), msgNoPicture, {msgOk}, {}, msgOk, msgOk); },
              [&](QDialog& Box) {
                  EXPECT_EQ(Box.findChild<QLabel*>(QStringLiteral("lblText"))->text(),
                            QString::fromLatin1(c.Shown));
                  Box.close();
              });
    }
}

TEST_F(RealBox, PositionFollowsTheGivenCoordinates)
{
    // Three buttons make a box 320 wide and 42 high; the offscreen screen is 800 x 800.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
    // A negative value names the right or bottom edge: -700 gives 700 - 320 = 380, -100 gives 100
    // - 42 = 58. As X, -100 would give 100 - 320 = -220, which is raised to 0. msgCentred gives
    // (800 - 320) / 2 = 240 and (800 - 42) / 2 = 379.
    const struct { int X, Y; QPoint Expected; } Cases[] = {
        {-700, -100, QPoint(380, 58)},   // right edge at 700, bottom edge at 100
        {700, 790, QPoint(480, 758)},    // moved back onto the screen
        {-100, 10, QPoint(0, 10)},       // a negative left becomes 0
        {msgCentred, 20, QPoint(240, 20)},
        {msgCentred, msgCentred, QPoint(240, 379)},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
        Drive([&] { return MsgOutXY(QString(), QString(), msgNoPicture, {msgJa, msgNein, msgOk}, {}, msgOk,
                                    msgOk, c.X, c.Y); },
              [&](QDialog& Box) {
                  EXPECT_EQ(Box.pos(), c.Expected);
                  Box.close();
              });
    }
}

TEST_F(RealBox, MissingGlyphsCountAsTheButtonsOwn)
{
    // Three buttons but one glyph entry. msgNoPicture takes the picture from the first; the second
    // has no entry and shows its standard picture; the third, a text button, has none of its own
    // to show.
    Drive([&] { return MsgOut(QString(), QStringLiteral("x"), msgNoPicture,
                              {msgJa, msgNein, QStringLiteral("Text")}, {msgNoPicture}, msgJa, msgNein); },
          [&](QDialog& Box) {
              const QList<QPushButton*> B = Buttons(Box);
              EXPECT_TRUE(B[0]->icon().isNull());
              EXPECT_FALSE(B[1]->icon().isNull());
              EXPECT_TRUE(B[2]->icon().isNull());
              Box.close();
          });
}

TEST_F(RealBox, TheBoxGrowsUntilTheNetworkUpdateTextShowsWhole)
{
    const QString Text = QStringLiteral(
        "ACHTUNG!!!\r\rKalvor-Quorbel hat im Netzwerk eine neuere Version gefunden,\r"
        "als die, die zur Zeit auf diesem Arbeitsplatz installiert ist!\r\r"
        "Das Update liegt hier:\r/mnt/praxisserver/quorbel/Update07000400.exe\r\r"
        "Bitte starten Sie das Update von dort von Hand und\rdanach das Programm erneut.\r\r"
        "Der Programmstart wird jetzt abgebrochen!\r\r"
        "Hinweis: Liegen mehrere kumulative Updates im Netzwerk vor,\r"
        "so wird beim nächsten Programmstart das nächste gemeldet.");
    const int Result = Drive([&] { return MessageBox(Text, QStringLiteral("Quorbel"), mbOK, mtInformation); },
                             [&](QDialog& Box) {
        QLabel* Label = Box.findChild<QLabel*>(QStringLiteral("lblText"));
        EXPECT_GE(Box.width(), 625);
        EXPECT_LT(Box.width(), 625 + 8);
        // heightForWidth gives the height the text needs at the label's real width, wrapped lines
        // included. A smaller label would cut off the end of the text.
        EXPECT_GE(Label->height(), Label->heightForWidth(Label->width()));
        EXPECT_GE(Label->height(), 15 * Label->fontMetrics().lineSpacing());  // fifteen lines
        for (QPushButton* B : Buttons(Box))
            EXPECT_GT(B->y(), Label->geometry().bottom());
        // 34 is the button height of 25 plus 9 below it, the same distance as in the layout table.
        EXPECT_EQ(Box.height(), Buttons(Box)[0]->y() + 34);
        Key(Box, Qt::Key_Return);
    });
    EXPECT_EQ(Result, mrOk);
}

TEST_F(RealBox, TimedBoxEndsWithEnde)
{
    // Called without Drive, because the box closes itself after 50 milliseconds. msgEnde tells the
    // run-out limit apart from the cancel value msgAbbrechen.
    EXPECT_EQ(MsgTime(QStringLiteral("Info"), QStringLiteral("Gleich geht es weiter"), msgIconInfo,
                      msgAbbrechen, 50), msgEnde);
}

TEST_F(RealBox, TimedBoxWithoutTextOrIntervalShowsNothing)
{
    // An empty text or an interval of 0 makes MsgTime return msgKeinButton without a box. Drive
    // would fail here for want of a box.
    EXPECT_EQ(MsgTime(QStringLiteral("Info"), QString(), msgNoPicture, msgAbbrechen, 1000), msgKeinButton);
    EXPECT_EQ(MsgTime(QStringLiteral("Info"), QStringLiteral("Text"), msgNoPicture, msgAbbrechen, 0), msgKeinButton);
}

TEST_F(RealBox, EnterIsSwallowedWithoutDefaultAndEscapeClosesWithoutCancel)
{
    bool StillOpenAfterEnter = false;
    const int Result = Drive([&] {
        // The limit of ten minutes lies far beyond Drive's ten seconds, so it cannot be what ends
        // the box.
        return MsgTime(QStringLiteral("Info"), QStringLiteral("Bitte warten"), msgNoPicture, msgKeinButton, 600000);
    }, [&](QDialog& Box) {
        Key(Box, Qt::Key_Return);
        StillOpenAfterEnter = Box.isVisible();
        Key(Box, Qt::Key_Escape);
    });
    EXPECT_TRUE(StillOpenAfterEnter);
    EXPECT_EQ(Result, msgKeinButton);
}

TEST_F(RealBox, ClosedByItsCloseBoxReturnsTheCancelValue)
{
    // -4711 belongs to no button, which shows that the cancel value is passed back as given and
    // need not match a button.
    EXPECT_EQ(Drive([&] { return MsgOut(QString(), QStringLiteral("x"), msgNoPicture, {msgJa, msgNein}, {},
                                        msgJa, -4711); },
                    [&](QDialog& Box) { Box.close(); }),
              -4711);
}

TEST_F(RealBox, TheHelpButtonCallsTheHelpHandlerAndStaysOpen)
{
    int Context = 0;
    // The handler is global and refers to the local Context, so it has to be taken out again
    // before this test returns.
    SetMsgHelpHandler([&](int HelpContext) { Context = HelpContext; });
    // The buttons asked for include no help button; the help context 42 adds it, at the right end.
    const int Result = Drive([&] { return MessageDlg(QStringLiteral("Weiter?"), mtConfirmation, mbYesNoCancel, 42); },
                             [&](QDialog& Box) {
        QPushButton* Help = Buttons(Box).last();
        EXPECT_EQ(Help->text(), QStringLiteral("&Hilfe"));
        Help->click();
        EXPECT_TRUE(Box.isVisible());
        Key(Box, Qt::Key_Escape);
    });
    SetMsgHelpHandler(nullptr);
    EXPECT_EQ(Context, 42);
    EXPECT_EQ(Result, mrCancel);
}

TEST(MsgShowText, DescribesEachType)
{
    // Several C++ types fold into one kind: short and uchar count as integers, and uchar 255 must
    // come out as a number, not a character. Real numbers use the decimal comma. A type outside
    // these kinds, such as QSize, gives an empty text.
    const struct { const char* Name; QVariant Value; const char* Text; } Cases[] = {
        {"empty", QVariant(), "Nichts übergeben!"},
        {"null", QVariant::fromValue(nullptr), "0, oder Nil"},
        {"integer", QVariant(-42), "Integer-Typ:\r\n-42"},
        {"small integer", QVariant::fromValue(short(7)), "Integer-Typ:\r\n7"},
        {"byte", QVariant::fromValue(uchar(255)), "Integer-Typ:\r\n255"},
        {"double", QVariant(3.25), "Real-Typ:\r\n3,25"},
        {"single", QVariant::fromValue(0.5f), "Real-Typ:\r\n0,5"},
        {"date", QVariant(QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9))), "TDateTime:\r\n01.03.2024 14:05:09"},
        {"date only", QVariant(QDate(2024, 3, 1)), "TDateTime:\r\n01.03.2024"},
        {"string", QVariant(QStringLiteral("Zahn")), "String:\r\nZahn"},
        {"boolean", QVariant(true), "Boolean:\r\nTrue"},
        {"object", QVariant::fromValue<QObject*>(qApp), "OLE-Objekt:\r\nNicht möglich!"},
        {"array", QVariant(QVariantList{1, 2}), "Variantes Array:\r\nNicht möglich!"},
        {"other", QVariant(QSize(1, 2)), ""},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MsgShowText(c.Value), QString::fromUtf8(c.Text));
    }
}

TEST_F(RealBox, MsgShowIsLeftAlignedWithOneOkButton)
{
    // MsgShow returns nothing, so the 0 is there just to fit Drive, which expects an int.
    Drive([&] { MsgShow(QVariant(true)); return 0; }, [&](QDialog& Box) {
        // A box without a caption of its own carries the program's name.
        EXPECT_EQ(Box.windowTitle(), ApplicationTitle());
        EXPECT_TRUE(Box.findChild<QLabel*>(QStringLiteral("lblText"))->alignment() & Qt::AlignLeft);
        ASSERT_EQ(Buttons(Box).size(), 1);
        EXPECT_EQ(Buttons(Box)[0]->text(), QStringLiteral("&Ok"));
        Key(Box, Qt::Key_Escape);
    });
}

}  // namespace
