// The tip of the day, shown modally under the offscreen platform with the
// first tip drawn from a fixed seed.
#include "lib/kalvorutil/data/FormTips.h"
#include "lib/kalvorutil/data/Tips.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

// What the user reads of one tip. The defaulted comparison covers both members, so a right text
// under a wrong heading counts as a difference.
struct ShownTip {
    QString Text, Heading;
    bool operator==(const ShownTip&) const = default;
};

ShownTip Shown(const TTipForm& Form)
{
    // The heading of a tip is in TipHelp. TipHeader is another label and shows the line given by
    // Tips.Header.
    return {Form.Memo1->toPlainText(), Form.TipHelp->text()};
}

class TipsTest : public testing::Test {
protected:
    void SetUp() override { SetTipSeed(7); }
    // The seed is global, so it is taken back to keep the fixed draw out of other tests.
    void TearDown() override { SetTipSeed(std::nullopt); }

    // Runs Action on the dialog as soon as Execute shows it. The action ends
    // the dialog itself; if it does not, the guard closes it so that no test
    // hangs.
    static void WhenShown(const std::function<void(TTipForm&)>& Action)
    {
        // Execute blocks until the dialog ends, so the action has to run from inside its event
        // loop. The timer is therefore started before Execute and polls until the dialog is
        // visible. Actions may refer to locals of the test, because Execute returns before these
        // go out of scope.
        auto* Timer = new QTimer;
        Timer->setInterval(5);
        QObject::connect(Timer, &QTimer::timeout, [Timer, Action] {
            if (TipsDlg && TipsDlg->isVisible()) {
                // Stopped before the action runs, or events handled during the action could fire
                // the timer and start it a second time. Deletion is deferred because the timer is
                // still emitting its signal.
                Timer->stop();
                Timer->deleteLater();
                TTipForm* Form = TipsDlg;
                Action(*Form);
                // The pointer is compared first, so Form is not touched when TipsDlg no longer
                // points to it.
                if (TipsDlg == Form && Form->isVisible()) {
                    ADD_FAILURE() << "the dialog is still open";
                    // Ends the modal loop, so that Execute returns and the test fails instead of
                    // hanging.
                    Form->done(99);
                }
            }
        });
        Timer->start();
    }

    static void Close(TTipForm& Form) { Form.BitBtn1->click(); }

    TTips Tips;
};

TEST_F(TipsTest, WithoutTipsTheDialogSaysSoAndCannotGoOn)
{
    WhenShown([](TTipForm& Form) {
        // SetTips was not called, so the dialog shows its substitute text, with a single blank as
        // the heading.
        EXPECT_EQ(Shown(Form), (ShownTip{QStringLiteral("Kein Tip vorhanden... "), QStringLiteral(" ")}));
        EXPECT_FALSE(Form.Next->isEnabled());
        Close(Form);
    });
    EXPECT_FALSE(Tips.Execute());
}

TEST_F(TipsTest, NextIsEnabledOnlyWithMoreThanOneTip)
{
    // With one tip there is nothing to go on to. Two are the smallest list for which the button is
    // enabled.
    const std::pair<QStringList, bool> Cases[] = {
        {{QStringLiteral("Nur einer")}, false},
        {{QStringLiteral("Erster"), QStringLiteral("Zweiter")}, true},
    };
    for (const auto& [List, Enabled] : Cases) {
        SCOPED_TRACE(List.join(QLatin1Char('|')).toStdString());
        Tips.SetTips(List);
        WhenShown([Enabled = Enabled](TTipForm& Form) {
            EXPECT_EQ(Form.Next->isEnabled(), Enabled);
            Close(Form);
        });
        Tips.Execute();
    }
}

// Wherever the dialog starts, Next walks on tip by tip, comes back to the
// first after the last, and the third tip, which has no heading, shows none.
TEST_F(TipsTest, NextWalksRoundTheTipsAndATipWithoutHeadingShowsNone)
{
    const QStringList Texts{QStringLiteral("Mit F2 öffnen Sie die Suche."),
                            QStringLiteral("Rechtsklick auf einen Zahn zeigt die Befunde."),
                            QStringLiteral("Strg+S speichert den Plan.")};
    // One heading fewer than tips, so the third tip reads past the end of this list and must show
    // an empty heading.
    const QStringList Headings{QStringLiteral("Suche"), QStringLiteral("Befunde")};
    Tips.SetTips(Texts);
    Tips.SetTipHeaders(Headings);
    const ShownTip Expected[] = {{Texts[0], Headings[0]}, {Texts[1], Headings[1]}, {Texts[2], QString()}};
    for (quint32 Seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(Seed);
        SetTipSeed(Seed);
        WhenShown([&](TTipForm& Form) {
            // The first tip depends on the seed, so the starting place is taken from the text
            // shown. A text that is neither the first nor the second is taken as the third, and
            // the comparison in step 0 then confirms it.
            const int Start = Form.Memo1->toPlainText() == Texts[0] ? 0 : Form.Memo1->toPlainText() == Texts[1] ? 1 : 2;
            // Four looks at three tips cover the whole round and the return to the start. From
            // Start 2 the expected indexes are 2, 0, 1 and 2.
            for (int Step = 0; Step <= 3; ++Step) {
                EXPECT_EQ(Shown(Form), Expected[(Start + Step) % 3]) << Step;
                Form.Next->click();
            }
            Close(Form);
        });
        Tips.Execute();
    }
}

// Every tip can come first, and the same seed always picks the same one.
TEST_F(TipsTest, TheFirstTipIsDrawnFromAllTipsAndASeedRepeatsIt)
{
    const QStringList Texts{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    Tips.SetTips(Texts);
    auto FirstShown = [this](quint32 Seed) {
        // The seed is set anew before each run, as the draw happens while the dialog is being
        // opened.
        SetTipSeed(Seed);
        QString First;
        WhenShown([&First](TTipForm& Form) {
            First = Form.Memo1->toPlainText();
            Close(Form);
        });
        Tips.Execute();
        return First;
    };
    std::set<QString> Firsts;
    // The seeds are fixed, so the result is the same in each run and does not fail by chance.
    // Comparing the whole set shows both that no tip is left out and that nothing else appears.
    for (quint32 Seed = 0; Seed < 40; ++Seed)
        Firsts.insert(FirstShown(Seed));
    EXPECT_EQ(Firsts, (std::set<QString>{Texts[0], Texts[1], Texts[2]}));
    EXPECT_EQ(FirstShown(11), FirstShown(11));
}

TEST_F(TipsTest, EscapeAndTheCloseButtonEndTheDialogWithCancel)
{
    Tips.SetTips({QStringLiteral("Eins"), QStringLiteral("Zwei")});
    // Escape is sent to the memo and to a button separately, because a focused control could
    // consume the key before the form sees it.
    const std::pair<const char*, std::function<void(TTipForm&)>> Ways[] = {
        {"Escape in the memo", [](TTipForm& F) { QTest::keyClick(F.Memo1, Qt::Key_Escape); }},
        {"Escape on Next", [](TTipForm& F) { QTest::keyClick(F.Next, Qt::Key_Escape); }},
        {"Schließen", [](TTipForm& F) { F.BitBtn1->click(); }},
    };
    for (const auto& [Name, Way] : Ways) {
        SCOPED_TRACE(Name);
        // Not a result the dialog is expected to give, so a missing finished signal shows up in
        // the comparison.
        int Result = -1;
        WhenShown([&, Way = Way](TTipForm& Form) {
            // Connected before the dialog is ended, or the signal would be missed. The code is
            // caught here because Execute returns just a bool.
            QObject::connect(&Form, &QDialog::finished, [&Result](int R) { Result = R; });
            Way(Form);
        });
        EXPECT_FALSE(Tips.Execute());
        // 2 is the code for cancel here. It differs from QDialog::Rejected, which is 0.
        EXPECT_EQ(Result, 2);
        // The global pointer must be cleared after the run, since WhenShown takes a set pointer to
        // a visible form as the sign that the dialog is up.
        EXPECT_EQ(TipsDlg, nullptr);
    }
}

TEST_F(TipsTest, ShowAtStartReadsBackTheCheckBox)
{
    struct Case { const char* Name; bool Before; bool Click; bool After; };
    // Both starting states are run with and without a click, so a property that is merely left
    // alone or fixed to one value fails in at least one case.
    const Case Cases[] = {{"ticked by the user", false, true, true},
                          {"cleared by the user", true, true, false},
                          {"left ticked", true, false, true},
                          {"left clear", false, false, false}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The property works in both directions: it sets the check box when the dialog opens and
        // takes over its state when the dialog ends.
        Tips.ShowAtStart = C.Before;
        WhenShown([&C](TTipForm& Form) {
            EXPECT_EQ(Form.ShowAtStart->isChecked(), C.Before);
            if (C.Click)
                Form.ShowAtStart->click();
            Close(Form);
        });
        Tips.Execute();
        EXPECT_EQ(Tips.ShowAtStart, C.After);
    }
}

// Return would press the focused or default button; the form takes it first
// and only moves the focus on.
TEST_F(TipsTest, ReturnMovesTheFocusOnWithoutPressingAButton)
{
    Tips.SetTips({QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei")});
    WhenShown([](TTipForm& Form) {
        // From the last control the focus goes round to the first one that takes it.
        const std::pair<QWidget*, QWidget*> Moves[] = {{Form.ShowAtStart, Form.Next},
                                                       {Form.Next, Form.BitBtn1},
                                                       {Form.BitBtn1, Form.Memo1}};
        for (const auto& [From, To] : Moves) {
            From->setFocus();
            // A failed ASSERT leaves just this lambda. The dialog is then still open, and the
            // guard in WhenShown closes it.
            ASSERT_EQ(Form.focusWidget(), From);
            const ShownTip Before = Shown(Form);
            QTest::keyClick(From, Qt::Key_Return);
            EXPECT_TRUE(Form.isVisible());
            EXPECT_EQ(Form.focusWidget(), To) << To->metaObject()->className();
            // An unchanged tip shows that Next was not pressed, and the visible form above shows
            // the same for the close button. With three tips a press of Next would change the
            // text.
            EXPECT_EQ(Shown(Form), Before);
        }
        Close(Form);
    });
    Tips.Execute();
}

TEST_F(TipsTest, CtrlDownAndCtrlUpMoveTheFocusOnAndBack)
{
    Tips.SetTips({QStringLiteral("Eins"), QStringLiteral("Zwei")});
    WhenShown([](TTipForm& Form) {
        Form.Next->setFocus();
        ASSERT_EQ(Form.focusWidget(), Form.Next);
        QTest::keyClick(Form.Next, Qt::Key_Down, Qt::ControlModifier);
        QWidget* After = Form.focusWidget();
        EXPECT_EQ(After, Form.BitBtn1);
        // The second key goes to the widget that has the focus now, as it would from a real
        // keyboard.
        QTest::keyClick(After, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(Form.focusWidget(), Form.Next);
        Close(Form);
    });
    Tips.Execute();
}

TEST_F(TipsTest, ANewDialogShowsItsOwnCaptionsAndTheBoldItalicSerifHeading)
{
    // Constructed directly and not through Execute, so these are the form's own starting values,
    // before a TTips object puts its title and header in their place.
    TTipForm Form;
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("TipForm"));
    EXPECT_EQ(Form.TipHeader->text(), QStringLiteral("TipHeader"));
    const QFont F = Form.TipHeader->font();
    // QFont reports the family that was asked for, so this holds even on a machine without that
    // font. The serif hint below guides the substitute.
    EXPECT_EQ(F.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(F.pixelSize(), 24);
    EXPECT_TRUE(F.bold());
    EXPECT_TRUE(F.italic());
    EXPECT_EQ(F.styleHint(), QFont::Serif);
    EXPECT_TRUE(Form.ShowAtStart->isChecked());
    EXPECT_EQ(Form.ShowAtStart->text(), QStringLiteral("diesen Dialog beim nächsten Mal wieder anzeigen"));
    EXPECT_EQ(Form.Next->text(), QStringLiteral("&Nächster Tip"));
    EXPECT_EQ(Form.BitBtn1->text(), QStringLiteral("&Schließen"));
    EXPECT_TRUE(Form.BitBtn1->isDefault());
    EXPECT_FALSE(Form.BitBtn1->icon().isNull());
    EXPECT_TRUE(Form.Memo1->isReadOnly());
}

TEST_F(TipsTest, TheDialogShowsTitleAndHeaderOnTheYellowPanelInTheScreenCentre)
{
    Tips.Title = QStringLiteral("Tipp des Tages");
    Tips.Header = QStringLiteral("Wussten Sie schon...");
    Tips.SetTips({QStringLiteral("Mit einem Doppelklick auf den Zahn öffnen Sie die Planung dieses Zahns. "
                                 "Die Befunde bleiben dabei erhalten.")});
    Tips.SetTipHeaders({QStringLiteral("Zahnplanung")});
    WhenShown([](TTipForm& Form) {
        EXPECT_EQ(Form.windowTitle(), QStringLiteral("Tipp des Tages"));
        EXPECT_EQ(Form.TipHeader->text(), QStringLiteral("Wussten Sie schon..."));
        const QPoint Centre = Form.screen()->availableGeometry().center();
        // The distance is the sum of the horizontal and vertical offsets. Two pixels are allowed
        // because the centre of an even width or height has to be rounded.
        EXPECT_LE((Form.frameGeometry().center() - Centre).manhattanLength(), 2);

        RenderCheck::Pin(Form);
        const QImage Image = RenderCheck::Render(Form, RenderCheck::Window);
        RenderCheck::SaveForReview(Image, QStringLiteral("tip_of_the_day"));
        const QRect Panel = Form.Panel1->geometry();
        // Between the sunken border and the picture, the panel's own colour.
        EXPECT_EQ(RenderCheck::At(Image, Panel.left() + 4, Panel.bottom() - 4), QColor(255, 255, 222));
        // Image1 may lie inside another widget, and its geometry would then be relative to that
        // one. Mapping its corner to the form gives the coordinates of the rendered image.
        const QRect Picture(Form.Image1->mapTo(&Form, QPoint(0, 0)), Form.Image1->size());
        // Counting pixels of one colour shows that the picture is there without fixing its exact
        // drawing. The limit of 100 keeps a few stray pixels from passing for it.
        EXPECT_GT(RenderCheck::Count(Image, Picture, QColor(255, 230, 60)), 100) << "the bulb's glass";
        Close(Form);
    });
    EXPECT_FALSE(Tips.Execute());
}

}  // namespace
