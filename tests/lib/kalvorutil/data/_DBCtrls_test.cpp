// The bound edits, the button edits, the combo box bound by item index and
// the memo's write-back.
#include "lib/kalvorutil/data/_DBCtrls.h"

#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/data/Dateedit.h"
#include "tests/lib/kalvorutil/data/DataControlsFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RealBoxes.h"
#include "tests/support/EditRoutes.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QTest>

#include <functional>

namespace {

// Adds nothing to the shared fixture but a suite name of its own. The tests start on a record
// whose Name is "Konto 1" and which is being browsed, so a test that changes the record without
// posting cancels before it goes on to another case.
class DBCtrls : public DataControlsFixture {};

// In an edit of 100 by 21 pixels the sunken frame leaves 4 pixels to the right of the button, 80 +
// 16 = 96, and a height of 21 - 4 = 17. The flat frame leaves one pixel on each side: 83 + 16 = 99
// and 21 - 2 = 19.
TEST(EditButtonGeometry, TheButtonSitsAtTheRightEndWithAndWithoutCtl3D)
{
    struct Case {
        const char* Name;
        bool Ctl3D;
        QRect Expected;
    } Cases[] = {{"ctl3d", true, QRect(80, 0, 16, 17)}, {"flat", false, QRect(83, 1, 16, 19)}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        T_DBEditButton DbEdit;
        T_EditButton Edit;
        DbEdit.SetCtl3D(C.Ctl3D);
        Edit.SetCtl3D(C.Ctl3D);
        // The bound and the plain button edit must lay out alike. Their common base is QLineEdit,
        // which knows nothing of the button, so the button is fetched from whichever object E
        // points to.
        for (QLineEdit* E : {static_cast<QLineEdit*>(&DbEdit), static_cast<QLineEdit*>(&Edit)}) {
            // Shown before it is resized, because Qt holds back the resize event of a hidden
            // widget until it is shown, and the button is to be checked at the new size.
            E->show();
            E->resize(100, 21);
            QWidget* Control = E == &DbEdit ? DbEdit.ButtonControl() : Edit.ButtonControl();
            TSpeedButton* Button = E == &DbEdit ? DbEdit.Button() : Edit.Button();
            EXPECT_EQ(Control->geometry(), C.Expected);
            EXPECT_EQ(Button->geometry(), QRect(0, 0, 16, C.Expected.height()));
            // The right margin is measured from the edit's right end: 100 - 78 = 22 pixels with
            // Ctl3D and 100 - 81 = 19 without, so typed text cannot run under the button.
            EXPECT_EQ(E->textMargins().right(), 100 - (C.Expected.x() - 2)) << "text ends 2 pixels before the button";
        }
    }
}

TEST(EditButtonGeometry, APlainButtonEditIs21PixelsHigh)
{
    T_EditButton Edit;
    EXPECT_EQ(Edit.height(), 21);
}

TEST_F(DBCtrls, AReadOnlyButtonEditTakesTheFocusInsteadOfFiringOnButtonClick)
{
    QWidget Form;
    auto* Edit = new T_DBEditButton(&Form);
    auto* Other = new QLineEdit(&Form);
    Edit->SetDataSource(&Source);
    Edit->SetDataField(QStringLiteral("Name"));
    int Clicks = 0;
    QObject* Sender = nullptr;
    Edit->OnButtonClick = [&](QObject* S) { ++Clicks; Sender = S; };
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));

    Edit->SetReadOnly(true);
    // The focus is put elsewhere first, otherwise the check after the click could not tell whether
    // the button moved it.
    Other->setFocus();
    Edit->Button()->Click();
    EXPECT_EQ(QApplication::focusWidget(), Edit);
    Other->setFocus();
    // Alt+Down is the keyboard's way to press the button and has to obey ReadOnly as well.
    QTest::keyClick(Edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Clicks, 0);

    Edit->SetReadOnly(false);
    Edit->Button()->Click();
    // Once writable, the click and the key each fire the handler, which makes two.
    QTest::keyClick(Edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(Sender, Edit) << "the edit, not the button, is the sender";
}

// Without Ctl3D the combo box and the memo have a flat frame of one line in
// the window-frame colour all round; with it the style's sunken frame, which
// is not that line. The combo's text still shows inside the flat frame.
TEST(DataControlsFrame, WithoutCtl3DTheComboAndTheMemoHaveOneFlatLine)
{
    using namespace RenderCheck;
    QWidget Board;
    Pin(Board);
    auto* Combo = new T_DBComboBox(&Board);
    // Without an inner line edit the combo paints its text itself, and that is what the last check
    // of this test looks for.
    Combo->setEditable(false);
    Combo->addItems({QStringLiteral("WWWWWW")});
    Combo->setGeometry(0, 0, 120, 24);
    auto* Memo = new T_DBMemo(&Board);
    Memo->setGeometry(0, 30, 120, 60);
    Board.resize(130, 100);
    Board.show();
    struct Case {
        const char* Name;
        QWidget* Control;
        // Control is held as a plain QWidget, which has no SetCtl3D, so each row brings its own
        // way to call it.
        std::function<void(bool)> SetCtl3D;
    } Cases[] = {{"combo", Combo, [&](bool V) { Combo->SetCtl3D(V); }},
                 {"memo", Memo, [&](bool V) { Memo->SetCtl3D(V); }}};
    const QColor Frame = ColorToQColor(clWindowFrame, Board.palette());
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const int W = C.Control->width(), H = C.Control->height();
        // Taken before anything is switched, so it shows the frame the controls start with and
        // serves as the reference for switching back at the end of the loop.
        const QImage Sunken = Render(*C.Control);
        C.SetCtl3D(false);
        const QImage Flat = Render(*C.Control);
        // The middle of each side, away from the corners; for the combo of 120 by 24 pixels these
        // are (60,0), (0,12), (60,23) and (119,12).
        for (const QPoint& P : {QPoint(W / 2, 0), QPoint(0, H / 2), QPoint(W / 2, H - 1), QPoint(W - 1, H / 2)}) {
            SCOPED_TRACE(testing::Message() << P.x() << "," << P.y());
            EXPECT_EQ(At(Flat, P.x(), P.y()), Frame);
        }
        EXPECT_NE(At(Sunken, W / 2, 0), Frame);
        EXPECT_NE(At(Flat, W / 2, 1), Frame) << "one line, not two";
        C.SetCtl3D(true);
        // Switching back must restore the first picture pixel for pixel, so nothing of the flat
        // line may stay behind.
        EXPECT_EQ(Render(*C.Control), Sunken);
    }
    const QImage FlatCombo = [&] {
        Combo->SetCtl3D(false);
        return Render(*Combo);
    }();
    // The rectangle begins inside the frame and ends well before the right side of the combo, so
    // the pixels counted are those of the text and not of the frame or the arrow.
    EXPECT_GT(Count(FlatCombo, QRect(2, 2, 80, 20), ButtonText), 10) << "the text still shows";
}

TEST(EditButtonGlyph, ADisabledButtonEditShowsTheGreyTriangle)
{
    T_EditButton Edit;
    RenderCheck::Pin(Edit);
    Edit.show();
    Edit.resize(100, 21);
    // The button's place in the edit's own coordinates, which limits the counts to the button and
    // leaves the edit's text out.
    const QRect Button = Edit.ButtonControl()->geometry();
    // Counted while enabled, to show that there is a black triangle at all; otherwise finding no
    // black when disabled would prove nothing.
    const int Black = RenderCheck::Count(RenderCheck::Render(Edit), Button, Qt::black);
    Edit.setEnabled(false);
    const QImage Disabled = RenderCheck::Render(Edit);
    EXPECT_GT(Black, 10);
    EXPECT_EQ(RenderCheck::Count(Disabled, Button, Qt::black), 0);
    EXPECT_GT(RenderCheck::Count(Disabled, Button, QColor(0x80, 0x80, 0x80)), 10);
}

// The order matters: a key first meets the field's filter, then the data set is asked for edit
// mode, and only then does the character go in. Gruppe is a number field, so "a" fails at the
// first step and the record stays untouched, while "7" passes all three.
TEST_F(DBCtrls, TypingAsksForEditModeAndARefusedCharacterBeeps)
{
    T_DBEdit Edit;
    Edit.SetDataSource(&Source);
    Edit.SetDataField(QStringLiteral("Gruppe"));
    EXPECT_TRUE(Edit.isReadOnly()) << "read-only while the data set browses";
    QTest::keyClick(&Edit, Qt::Key_A);
    ExpectBeep(TBeepKind::Plain);
    EXPECT_EQ(Table->State(), dsBrowse) << "a refused character does not start an edit";
    QTest::keyClick(&Edit, Qt::Key_7);
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Edit.text(), QStringLiteral("7"));
    QTest::keyClick(&Edit, Qt::Key_Escape);
    EXPECT_EQ(Edit.text(), QStringLiteral("7")) << "Esc leaves the typing to the form's question";
    // Esc left both the text and the edit mode in place, so the test has to drop the change
    // itself.
    Table->Cancel();
}

// CharCase turns typed and pasted letters into capitals or small letters;
// the text goes into the field as shown.
TEST_F(DBCtrls, CharCaseTurnsTypedAndPastedLetters)
{
    struct Case {
        UtilChoices::TEditCharCase CharCase;
        const char* Expected;
    } Cases[] = {{UtilChoices::TEditCharCase::ecUpperCase, "MÜLLER-B"},
                 {UtilChoices::TEditCharCase::ecLowerCase, "müller-b"},
                 {UtilChoices::TEditCharCase::ecNormal, "Müller-b"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Expected);
        T_DBEdit Edit;
        Edit.SetCharCase(C.CharCase);
        Edit.SetDataSource(&Source);
        Edit.SetDataField(QStringLiteral("Name"));
        // The first letter typed replaces the field's value instead of joining it.
        Edit.selectAll();
        QTest::keyClicks(&Edit, QStringLiteral("M"));
        QTest::sendKeyEvent(QTest::Click, &Edit, Qt::Key_Udiaeresis, QStringLiteral("ü"), Qt::NoModifier);
        QTest::keyClicks(&Edit, QStringLiteral("ller"));
        // The paste comes through a different path from the keys, and its "-b" has to turn into
        // "-B" under upper case as the typed letters do.
        QGuiApplication::clipboard()->setText(QStringLiteral("-b"));
        QTest::keySequence(&Edit, QKeySequence::Paste);
        EXPECT_EQ(Edit.text().toStdString(), C.Expected);
        // Moves the text into the field without posting, so the check sees the field's value and
        // the Cancel after it restores the record for the next case.
        Edit.UpdateRecord();
        EXPECT_EQ(FieldOf("Name").AsString().toStdString(), C.Expected);
        Table->Cancel();
    }
}

TEST_F(DBCtrls, ARefusedEditDropsTheKey)
{
    T_DBEdit Edit;
    // With AutoEdit off the data source does not let typing start an edit. The character is valid
    // for the field, so the refused edit mode is the one reason for it to vanish.
    Source.AutoEdit = false;
    Edit.SetDataSource(&Source);
    Edit.SetDataField(QStringLiteral("Name"));
    QTest::keyClick(&Edit, Qt::Key_X);
    EXPECT_EQ(Edit.text(), QStringLiteral("Konto 1"));
    EXPECT_EQ(Table->State(), dsBrowse);
}

// Post makes the edit write, the write fires the handler, and the handler asks for another write.
// That inner write has to reach the field, since "Zweimal" is what ends up there, but it must not
// fire the event again or the two would call each other without end.
TEST_F(DBCtrls, AnAfterUpdateFieldHandlerThatWritesAgainGetsNoSecondEvent)
{
    T_DBEdit Edit;
    Edit.SetDataSource(&Source);
    Edit.SetDataField(QStringLiteral("Name"));
    int Events = 0;
    Edit.AfterUpdateField = [&](QObject* Sender) {
        ++Events;
        EXPECT_EQ(Sender, &Edit);
        Edit.setText(QStringLiteral("Zweimal"));
        // QLineEdit sends textEdited for user input and not for setText, so the signal is sent by
        // hand to make the edit treat the text as changed. Other tests here do the same after
        // setText.
        emit Edit.textEdited(Edit.text());
        Table->UpdateRecord();  // the same edit writes again from inside the handler
    };
    Table->Edit();
    QTest::keyClicks(&Edit, QStringLiteral("X"));
    Table->Post();
    EXPECT_EQ(Events, 1);
    EXPECT_EQ(FieldOf("Name").AsString(), QStringLiteral("Zweimal"));
}

TEST_F(DBCtrls, AMaskedTextThatDoesNotFitIsNotWritten)
{
    // The two mask languages use the digits the other way round: 0 is a required digit in the edit
    // mask, but 9 is in Qt's, so the characters are exchanged. The leading "!" and the middle part
    // ";1" have no place in Qt's mask and are dropped, while the blank character "_" stays.
    EXPECT_EQ(InputMaskOf(QStringLiteral("!99/99/0000;1;_")), QStringLiteral("00/00/9999;_"));
    EXPECT_EQ(InputMaskOf(QStringLiteral(">LL")), QStringLiteral(">AA"));
    T_DBEdit Edit;
    Edit.SetDataSource(&Source);
    Edit.SetDataField(QStringLiteral("Name"));
    Edit.SetEditMask(QStringLiteral("0000;1;_"));
    Table->Edit();
    // Two digits where the mask requires four. The text is checked when the record is posted; the
    // error stops the Post and the field keeps its old value.
    Edit.setText(QStringLiteral("12"));
    emit Edit.textEdited(Edit.text());
    EXPECT_THROW(Table->Post(), EDBEditError);
    EXPECT_EQ(FieldOf("Name").AsString(), QStringLiteral("Konto 1"));
    Table->Cancel();
}

// The field holds the zero-based index and not the number shown: 3 selects the fourth item, "4.".
// Null and an index past the ten items both show an empty combo and raise nothing.
TEST_F(DBCtrls, AComboBoxBindsNumericFieldsByItemIndex)
{
    T_DBComboBox Combo;
    for (int N = 1; N <= 10; ++N)
        Combo.addItem(QStringLiteral("%1.").arg(N));
    Combo.SetDataSource(&Source);
    Combo.SetDataField(QStringLiteral("Gruppe"));
    struct Case {
        const char* Name;
        QVariant Value;
        QString Shown;
    } Cases[] = {{"three", 3, QStringLiteral("4.")}, {"null", QVariant(), QString()}, {"beyond", 12, QString()}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Table->Edit();
        FieldOf("Gruppe").SetValue(C.Value);
        Table->Post();
        EXPECT_EQ(Combo.currentText(), C.Shown);
    }
    // Choose acts as the user picking an item, so it brings the data set into edit mode itself.
    // Index 0 must be stored as a real 0, distinct from null.
    Combo.Choose(0);
    Table->Post();
    EXPECT_EQ(FieldOf("Gruppe").AsInteger(), 0);
    EXPECT_FALSE(FieldOf("Gruppe").IsNull());

    Table->Edit();
    // An index of -1 is not a value to store: the field keeps the 0 from the step before and
    // becomes neither -1 nor null.
    Combo.setCurrentIndex(-1);
    Table->Post();
    EXPECT_EQ(FieldOf("Gruppe").AsInteger(), 0) << "no selection leaves the field unchanged";
}

// Before, the editable combo took a typed text as a new item at the bottom
// of the list, and an index-bound field got that new item's index. (A text
// the list lacks is refused: see the command gate's tests.)
TEST_F(DBCtrls, ATypedTextOnAnIndexBoundComboWritesOnlyTheItemItNames)
{
    QWidget Form;
    auto* Combo = new T_DBComboBox(&Form);
    auto* Other = new QLineEdit(&Form);
    Other->move(0, 40);
    Combo->addItems({QStringLiteral("keine"), QStringLiteral("Hand"), QStringLiteral("Maschine")});
    Combo->SetDataSource(&Source);
    Combo->SetDataField(QStringLiteral("Gruppe"));
    Table->Edit();
    // Starts from item 1, so that both expected results, 2 and 0, differ from what the field held
    // before.
    FieldOf("Gruppe").SetAsInteger(1);
    Table->Post();
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    struct Case {
        const char* Row;
        const char* Typed;
        int Expected;
    } Cases[] = {{"an item's text in other case", "MASCHINE", 2},
                 {"an item's text", "keine", 0}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        Combo->setFocus();
        Combo->lineEdit()->selectAll();
        QTest::keyClicks(Combo, QString::fromLatin1(C.Typed));
        // Return and leaving the combo both come before the Post, so the typed text has been
        // through every step at which it could have been added to the list.
        QTest::keyClick(Combo, Qt::Key_Return);
        Other->setFocus();
        Table->Post();
        EXPECT_EQ(FieldOf("Gruppe").AsInteger(), C.Expected);
        EXPECT_EQ(Combo->count(), 3) << "no typed text joins the list";
        // Back to item 1 for the next row.
        Table->Edit();
        FieldOf("Gruppe").SetAsInteger(1);
        Table->Post();
    }
}

// Entering an aligned field shows its edit text; leaving it unchanged must
// bring back the display format rather than keep the edit text.
TEST_F(DBCtrls, ARightAlignedFieldLeftUnchangedShowsItsDisplayFormatAgain)
{
    // The two formats differ in the thousands separator, so the text shows which one is in use:
    // "1.234,50" for display and "1234,50" for editing.
    FieldOf("Betrag").DisplayFormat = QStringLiteral("#,##0.00");
    FieldOf("Betrag").EditFormat = QStringLiteral("0.00");
    FieldOf("Betrag").Alignment = taRightJustify;
    Table->Edit();
    FieldOf("Betrag").SetAsFloat(1234.5);
    Table->Post();
    QWidget Form;
    auto* Edit = new T_DBEdit(&Form);
    auto* Other = new QLineEdit(&Form);
    Other->move(0, 40);
    Edit->SetDataSource(&Source);
    Edit->SetDataField(QStringLiteral("Betrag"));
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    // A form gives the focus to one of its controls when it is shown, so it is moved away before
    // the display text is checked.
    Other->setFocus();
    EXPECT_EQ(Edit->text(), QStringLiteral("1.234,50"));
    Edit->setFocus();
    EXPECT_EQ(Edit->text(), QStringLiteral("1234,50"));
    // Nothing was typed between entering and leaving, so the edit has no change to write and has
    // to fetch the display text anew.
    Other->setFocus();
    EXPECT_EQ(Edit->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(Edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// The combo's keys and its list change the field: each asks for edit mode
// first, and a data set that refuses it keeps the combo as it is.
TEST_F(DBCtrls, ComboKeysAndTheListAskForEditModeAndARefusalChangesNothing)
{
    T_DBComboBox Combo;
    Combo.addItems({QStringLiteral("keine"), QStringLiteral("Hand"), QStringLiteral("Maschine")});
    Combo.SetDataSource(&Source);
    Combo.SetDataField(QStringLiteral("Gruppe"));
    Table->Edit();
    FieldOf("Gruppe").SetAsInteger(1);
    Table->Post();
    struct Case {
        const char* Row;
        std::function<void()> Act;
        int IndexWhenAllowed;
    } Cases[] = {
        {"Down", [&] { QTest::keyClick(&Combo, Qt::Key_Down); }, 2},
        {"Up", [&] { QTest::keyClick(&Combo, Qt::Key_Up); }, 0},
        {"a typed letter", [&] { QTest::keyClick(&Combo, Qt::Key_M); }, 1},
        {"F4 opening the list", [&] {
             QTest::keyClick(&Combo, Qt::Key_F4);
             // Closes the list again, so that the keys of the next round reach the combo and not
             // an open popup.
             static_cast<QComboBox&>(Combo).hidePopup();
         }, 1},
    };
    // Refused and allowed run through the same four actions: refused, the state stays dsBrowse and
    // the index 1; allowed, the state is dsEdit.
    for (bool AutoEdit : {false, true}) {
        Source.AutoEdit = AutoEdit;
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.Row) + (AutoEdit ? " allowed" : " refused"));
            C.Act();
            EXPECT_EQ(Table->State(), AutoEdit ? dsEdit : dsBrowse);
            EXPECT_EQ(Combo.currentIndex(), AutoEdit ? C.IndexWhenAllowed : 1);
            // Ends the edit the action may have started and puts the index back to 1, so the
            // actions do not build on each other.
            Table->Cancel();
            Combo.setCurrentIndex(1);
        }
    }
}

// A text field may hold a value that the list lacks: "Konto 1" is no item and is shown all the
// same. Choosing an item stores its text, where a number field would store its index.
TEST_F(DBCtrls, AComboBoxBindsTextFieldsByText)
{
    T_DBComboBox Combo;
    Combo.addItems({QStringLiteral("Konto 2"), QStringLiteral("Kasse")});
    Combo.SetDataSource(&Source);
    Combo.SetDataField(QStringLiteral("Name"));
    EXPECT_EQ(Combo.currentText(), QStringLiteral("Konto 1"));
    Combo.Choose(1);
    Table->Post();
    EXPECT_EQ(FieldOf("Name").AsString(), QStringLiteral("Kasse"));
}

// The memo's moment of writing depends on the field: on a string field leaving it changes nothing
// and Post collects the text, while on a blob field, as in the next test, leaving already writes.
TEST_F(DBCtrls, AMemoOnAStringFieldWritesOnPostNotOnLeaving)
{
    T_DBMemo Memo;
    Memo.SetDataSource(&Source);
    Memo.SetDataField(QStringLiteral("Name"));
    Table->Edit();
    Memo.setPlainText(QStringLiteral("Neu"));
    Memo.DoExit();
    EXPECT_EQ(FieldOf("Name").AsString(), QStringLiteral("Konto 1"));
    Table->Post();
    EXPECT_EQ(FieldOf("Name").AsString(), QStringLiteral("Neu"));
}

TEST_F(DBCtrls, AMemoOnABlobFieldWritesOnLeavingAndLoadsOnlyOnce)
{
    Table->Edit();
    FieldOf("Notiz").SetAsString(QStringLiteral("Erste Notiz"));
    Table->Post();
    T_DBMemo Memo;
    // Set before the field is bound; otherwise binding would already load the text.
    Memo.SetAutoDisplay(false);
    Memo.SetDataSource(&Source);
    Memo.SetDataField(QStringLiteral("Notiz"));
    EXPECT_NE(Memo.toPlainText(), QStringLiteral("Erste Notiz")) << "not loaded while AutoDisplay is off";
    Memo.LoadMemo();
    EXPECT_EQ(Memo.toPlainText(), QStringLiteral("Erste Notiz"));
    Table->Edit();
    Memo.setPlainText(QStringLiteral("Geändert"));
    // If a second LoadMemo read the field again, it would overwrite what the user has changed but
    // not yet saved.
    Memo.LoadMemo();
    EXPECT_EQ(Memo.toPlainText(), QStringLiteral("Geändert")) << "a loaded memo is not loaded again";
    Memo.DoExit();
    EXPECT_EQ(FieldOf("Notiz").AsString(), QStringLiteral("Geändert"));
    Table->Post();
}

// MaxLength limits what the user adds, by typing or pasting; a field's value
// longer than that is shown whole.
TEST_F(DBCtrls, AMemosMaxLengthStopsTypingAndCutsAPasteButShowsTheFieldWhole)
{
    T_DBMemo Memo;
    Memo.SetMaxLength(9);
    Memo.SetDataSource(&Source);
    Memo.SetDataField(QStringLiteral("Name"));
    Memo.show();
    Memo.setFocus();
    EXPECT_EQ(Memo.toPlainText(), QStringLiteral("Konto 1"));
    Memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&Memo, QStringLiteral("234"));
    EXPECT_EQ(Memo.toPlainText(), QStringLiteral("Konto 123"));
    ExpectBeep(TBeepKind::Warning);
    // A paste over a selection may take the selection's room.
    QApplication::clipboard()->setText(QStringLiteral("Kasse und Bank"));
    // With all 9 characters selected the paste has room for 9 new ones, so "Kasse und Bank" is cut
    // to "Kasse und". If the selection were not counted as free, there would be no room at all.
    Memo.selectAll();
    QTest::keyClick(&Memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Memo.toPlainText(), QStringLiteral("Kasse und"));
    Table->Cancel();
    Table->Edit();
    // 20 characters, more than twice the limit. Cutting a value for display would be dangerous,
    // since the shortened text could then be written back.
    FieldOf("Name").SetAsString(QStringLiteral("Ein langer Kontoname"));
    Table->Post();
    EXPECT_EQ(Memo.toPlainText(), QStringLiteral("Ein langer Kontoname"));
}

TEST_F(DBCtrls, AnErrorOnLeavingKeepsTheFocusWithTheWholeTextSelected)
{
    QWidget Form;
    auto* Edit = new T_DBEdit(&Form);
    Edit->SetDataSource(&Source);
    Edit->SetDataField(QStringLiteral("Gruppe"));
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Table->Edit();
    // Set by program, because the filter would not let an "x" be typed into a number field; this
    // way the failure comes from the conversion on leaving.
    Edit->setText(QStringLiteral("12x"));
    emit Edit->textEdited(Edit->text());
    // The error has to reach the caller and also leave the edit focused with its text selected, so
    // that the next key typed replaces the wrong value.
    EXPECT_ANY_THROW(Edit->DoExit());
    EXPECT_EQ(QApplication::focusWidget(), Edit);
    EXPECT_EQ(Edit->selectedText(), QStringLiteral("12x"));
    Table->Cancel();
}

// Before, a control refusing its value set the focus back while it was being
// left, so the control the focus was moving to was "left" without ever being
// entered: its exit ran (a bound edit's OnExit works on the record that holds
// the refused value) and brought a second message after the first one.
// Real boxes here, since only they take the activation and give it back.
TEST_F(DBCtrls, ARefusedValueBringsOneMessageAndTheNextControlIsNotLeft)
{
    int NextExits = 0;
    // A control that refuses "99.99.9999", with the one message it should bring. The bound edit
    // names the field by its caption, the calendar edit just the date.
    struct Refusing {
        const char* Row;
        std::function<QLineEdit*(QWidget& Form)> Create;
        QString Message;
    };
    const Refusing Refusings[] = {
        {"data edit",
         [this](QWidget& Form) {
             auto* E = new T_DBEdit(&Form);
             E->SetDataSource(&Source);
             E->SetDataField(QStringLiteral("Datum"));
             return E;
         },
         QStringLiteral("Ungültiger Wert für das Feld \"Letzter Termin\":\n'99.99.9999' ist kein gültiger Datumswert.")},
        {"calendar date edit", [](QWidget& Form) { return new TDateEdit(&Form); },
         QStringLiteral("ungültiges Datum : 99.99.9999")},
    };
    struct Next {
        const char* Row;
        std::function<QWidget*(QWidget& Form)> Create;
    };
    const Next Nexts[] = {
        {"a data edit",
         [&](QWidget& Form) {
             auto* E = new T_DBEdit(&Form);
             E->SetDataSource(&Source);
             E->SetDataField(QStringLiteral("Gruppe"));
             // Counts how often the next control is left. A count above zero straight after the
             // refusal would mean that its exit ran although the user never got there.
             E->OnExit = [&](QObject*) { ++NextExits; };
             return E;
         }},
        {"a calendar date edit",
         [&](QWidget& Form) {
             auto* E = new TDateEdit(&Form);
             E->OnExit = [&](QObject*) { ++NextExits; };
             return E;
         }},
    };
    const std::pair<const char*, std::function<void(QLineEdit&, QWidget&)>> Leaves[] = {
        {"Tab", [](QLineEdit& Edit, QWidget&) { QTest::keyClick(&Edit, Qt::Key_Tab); }},
        {"a click", [](QLineEdit&, QWidget& Other) { QTest::mouseClick(&Other, Qt::LeftButton); }},
    };
    for (const Refusing& R : Refusings)
        for (const Next& N : Nexts)
            for (const auto& [LeaveRow, Leave] : Leaves) {
                SCOPED_TRACE(QStringLiteral("%1, then %2, left by %3")
                                 .arg(QLatin1String(R.Row), QLatin1String(N.Row), QLatin1String(LeaveRow))
                                 .toStdString());
                NextExits = 0;
                QWidget Form;
                auto* Rows = new QFormLayout(&Form);
                QLineEdit* Edit = R.Create(Form);
                // The message takes its field name from this label, without the "&" of the
                // shortcut and without the colon.
                Rows->addRow(QStringLiteral("Letzter &Termin:"), Edit);
                QWidget* Other = N.Create(Form);
                Rows->addRow(QStringLiteral("Gruppe"), Other);
                Form.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
                // The window has to be really active before the test starts, because losing and
                // regaining the activation is part of what it checks.
                Form.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
                Edit->setFocus();
                QTest::keyClicks(Edit, QStringLiteral("99.99.9999"));
                {
                    // Real boxes are needed for the leaving alone; the block ends their use before
                    // the correction is typed.
                    RealBoxes Boxes;
                    Leave(*Edit, *Other);
                    // The box gives the activation back with a delay, so the focus is not checked
                    // until the form is active again.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &Form; }));
                    EXPECT_EQ(Boxes.Texts(), QStringList{R.Message});
                }
                EXPECT_EQ(NextExits, 0) << "the next control was never entered";
                EXPECT_EQ(QApplication::focusWidget(), Edit);
                EXPECT_EQ(Edit->text(), QStringLiteral("99.99.9999"));

                // Corrected, the edit is left for the next control, which is then left in its turn.
                Edit->selectAll();
                QTest::keyClicks(Edit, QStringLiteral("01.01.2026"));
                QTest::keyClick(Edit, Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), Other);
                // Leaving the next control properly has to run its exit exactly once. This also
                // shows that the handler is connected, so the 0 above was no accident.
                QTest::keyClick(Other, Qt::Key_Backtab);
                EXPECT_EQ(NextExits, 1);
                // Pairs without a bound edit may leave the table browsing, so there is something
                // to cancel only in some of the rounds.
                if (Table->State() != dsBrowse)
                    Table->Cancel();
            }
}

}  // namespace

namespace {

// Before, only typed keys met the field's filter: Ctrl+V, the context menu and
// a drop put "abc12.x3" into a number field, and leaving it then raised.
TEST_F(DBCtrls, PastedAndDroppedTextMeetsTheFieldsFilterAsAWhole)
{
    struct Case {
        const char* Field;
        const char* Text;
        const char* Taken;  // what the edit gains; nullptr: refused with a beep
    };
    // Text is taken or refused as a whole: "abc12.x3" is not thinned out to the digits a number
    // field could use. A line break at the end, as copied cells often carry, is dropped and does
    // not spoil the "12" before it. The text field takes the same "abc12.x3" unchanged.
    const Case Cases[] = {
        {"Gruppe", "abc12.x3", nullptr}, {"Gruppe", "12", "12"},  {"Gruppe", "12\r\n", "12"},
        {"Betrag", "1,5x", nullptr},     {"Betrag", "25", "25"},  {"Name", "abc12.x3", "abc12.x3"},
    };
    for (const EditRoutes::TRoute Route : EditRoutes::AllRoutes) {
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(EditRoutes::RouteName(Route)) + " " + C.Field + " " + C.Text);
            // Clears what the round before left behind, so that a beep found below belongs to this
            // insertion.
            TestResponder().Reset();
            QWidget Form;
            auto* Edit = new T_DBEdit(&Form);
            Edit->resize(200, 22);
            Edit->SetDataSource(&Source);
            Edit->SetDataField(QString::fromLatin1(C.Field));
            Form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
            QApplication::setActiveWindow(&Form);
            Edit->setFocus();
            // Edit mode is on from the start, which leaves the filter as the one thing that can
            // refuse the text; asking for edit mode is the next test's subject.
            Table->Edit();
            // With the cursor at the end, and nothing left selected, the expected result is simply
            // the old text followed by the part that was taken.
            Edit->setCursorPosition(int(Edit->text().size()));
            const QString Before = Edit->text();

            EXPECT_EQ(EditRoutes::Insert(*Edit, Route, QString::fromLatin1(C.Text)),
                      Before + QString::fromLatin1(C.Taken ? C.Taken : ""));
            if (!C.Taken)
                ExpectBeep(TBeepKind::Plain);
            Table->Cancel();
        }
    }
    // The clipboard is shared by the whole process, so a later test would otherwise find this text
    // in it.
    QApplication::clipboard()->clear();
}

TEST_F(DBCtrls, CtrlVAsksForEditModeFirst)
{
    QWidget Form;
    auto* Edit = new T_DBEdit(&Form);
    Edit->SetDataSource(&Source);
    Edit->SetDataField(QStringLiteral("Gruppe"));
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    // The text is checked before the data set is asked. In the other order a useless paste would
    // leave the record in edit mode with nothing changed.
    EditRoutes::PasteWithKeys(*Edit, QStringLiteral("abc"));
    EXPECT_EQ(Table->State(), dsBrowse) << "a refused paste starts no edit";
    EditRoutes::PasteWithKeys(*Edit, QStringLiteral("42"));
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Edit->text(), QStringLiteral("42"));
    // Writes the pasted text to the field, showing that a paste counts as a change of the edit
    // just as typing does.
    Edit->UpdateRecord();
    EXPECT_EQ(FieldOf("Gruppe").AsInteger(), 42);
    Table->Cancel();
    QApplication::clipboard()->clear();
}

// Before, the field's conversion error left the edit without saying which
// field it meant; on a form the user knows the field by its caption.
TEST_F(DBCtrls, AValueTheFieldCannotTakeIsNamedByItsCaptionAndKeepsTheFocus)
{
    struct Case {
        const char* Row;
        std::function<void(QWidget& Other)> Leave;
    };
    const Case Cases[] = {
        {"Tab", [](QWidget&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
        {"a click elsewhere", [](QWidget& Other) { QTest::mouseClick(&Other, Qt::LeftButton); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        TestResponder().Reset();
        QWidget Form;
        auto* Rows = new QFormLayout(&Form);
        auto* Datum = new T_DBEdit(&Form);
        Datum->SetDataSource(&Source);
        Datum->SetDataField(QStringLiteral("Datum"));
        Rows->addRow(QStringLiteral("Letzter &Termin:"), Datum);
        auto* Other = new QLineEdit(&Form);
        Rows->addRow(QStringLiteral("Bemerkung"), Other);
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        QApplication::setActiveWindow(&Form);
        Datum->setFocus();
        QTest::keyClicks(Datum, QStringLiteral("99.99.9999"));
        // Typing must have started the edit, or leaving would have nothing to write and no error
        // could come up.
        ASSERT_EQ(Table->State(), dsEdit);

        C.Leave(*Other);
        // One message, naming the field by the label next to it, not by its field name "Datum".
        // The text has a carriage return after the colon here, where the real box in the earlier
        // test shows a line feed.
        EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral(
                                  "Ungültiger Wert für das Feld \"Letzter Termin\":\r'99.99.9999' ist kein gültiger Datumswert.")});
        EXPECT_EQ(QApplication::focusWidget(), Datum);
        EXPECT_EQ(Datum->text(), QStringLiteral("99.99.9999")) << "the typed text stays for correcting";
        // The refused text did not reach the field, not even in part; it exists in the edit alone.
        EXPECT_TRUE(FieldOf("Datum").IsNull());
        Table->Cancel();
    }
}

// Before, the window losing the activation counted as leaving the edit: the
// message about a refused value took the activation and reported it a second
// time, and switching to another program did the same.
TEST_F(DBCtrls, AnotherWindowTakingTheActivationIsNoLeaving)
{
    struct Case {
        const char* Row;
        std::function<QLineEdit*(QWidget& Form)> Create;
        QString Message;
    };
    const Case Cases[] = {
        {"data edit",
         [this](QWidget& Form) {
             auto* E = new T_DBEdit(&Form);
             E->SetDataSource(&Source);
             E->SetDataField(QStringLiteral("Datum"));
             return E;
         },
         QStringLiteral("Ungültiger Wert für das Feld \"Wert\":\r'99.99.9999' ist kein gültiger Datumswert.")},
        {"calendar date edit", [](QWidget& Form) { return new TDateEdit(&Form); },
         QStringLiteral("ungültiges Datum : 99.99.9999")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        TestResponder().Reset();
        QWidget Form;
        auto* Rows = new QFormLayout(&Form);
        QLineEdit* Edit = C.Create(Form);
        Rows->addRow(QStringLiteral("Wert"), Edit);
        // Gives Tab a control to move to, so that staying in the first edit is the result of the
        // refusal.
        Rows->addRow(QStringLiteral("Bemerkung"), new QLineEdit(&Form));
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        QApplication::setActiveWindow(&Form);
        Edit->setFocus();
        QTest::keyClicks(Edit, QStringLiteral("99.99.9999"));
        ASSERT_EQ(Edit->text(), QStringLiteral("99.99.9999"));

        QWidget Other;
        Other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Other));
        // Qt takes the focus from the edit here, as it does on a real leaving. The wrong date is
        // in the edit at this moment, so an exit check that ran would have to bring a message.
        QApplication::setActiveWindow(&Other);
        EXPECT_TRUE(MsgTexts().isEmpty());
        QApplication::setActiveWindow(&Form);
        EXPECT_EQ(QApplication::focusWidget(), Edit);

        // Now the edit is really left, and the message held back before has to come, once. The
        // list has not been cleared since the window change, so a report from then would show up
        // as a second entry.
        QTest::keyClick(Edit, Qt::Key_Tab);
        EXPECT_EQ(MsgTexts(), QStringList{C.Message});
        EXPECT_EQ(QApplication::focusWidget(), Edit);
        EXPECT_EQ(Edit->text(), QStringLiteral("99.99.9999"));
        if (Table->State() != dsBrowse)
            Table->Cancel();
    }
}

}  // namespace
