// The printer choice against a fixed list of three printers.
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class PrinterDialogTest : public testing::Test {
protected:
    // The list is handed out through this object, so a change a test makes to List is seen at the
    // next query. That is also why TearDown must take the source back before the fixture goes.
    void SetUp() override { SetPrinterListSource([this] { return List; }); }
    void TearDown() override { SetPrinterListSource({}); }

    // Runs Action on the form as soon as Execute shows it.
    static void WhenShown(const std::function<void(TfrmDialog&)>& Action)
    {
        // Execute blocks until the form closes, so the action has to be run by a timer inside its
        // event loop. The timer outlives this function and is therefore on the heap.
        auto* Timer = new QTimer;
        Timer->setInterval(5);
        QObject::connect(Timer, &QTimer::timeout, [Timer, Action] {
            if (auto* Form = dynamic_cast<TfrmDialog*>(QApplication::activeModalWidget())) {
                // Stopped before the action, which may process events itself and would otherwise
                // be started again. deleteLater leaves the timer, and with it this running lambda,
                // alive until the action is over.
                Timer->stop();
                Timer->deleteLater();
                Action(*Form);
            }
        });
        Timer->start();
    }

    // Opens the name list, walks to Row with the keys and takes it with
    // Return, as a user picks a printer.
    static void AusListeWaehlen(QComboBox& Combo, int Row)
    {
        Combo.showPopup();
        QAbstractItemView* Liste = Combo.view();
        // Steps down from the current row, so going from 0 to 2 takes two presses; a Row above the
        // current one isn't reached.
        for (int I = Combo.currentIndex(); I < Row; ++I)
            QTest::keyClick(Liste, Qt::Key_Down);
        QTest::keyClick(Liste, Qt::Key_Return);
    }

    TPrinterList List = ThreePrinters();
    TQVPrinterDialog Dialog;
};

TEST_F(PrinterDialogTest, CopiesOutsideOneTo99BecomeOne)
{
    // A value out of range becomes 1 and not the nearest bound: 100 gives 1, not 99.
    const std::pair<int, int> Cases[] = {{0, 1}, {100, 1}, {99, 99}, {1, 1}, {-3, 1}, {42, 42}};
    for (const auto& [Set, Expected] : Cases) {
        SCOPED_TRACE(Set);
        Dialog.SetCopies(Set);
        EXPECT_EQ(Dialog.Copies(), Expected);
    }
}

TEST_F(PrinterDialogTest, IndexOutsideTheListFallsBackToTheDefaultPrinter)
{
    // The default printer is at place 1 in the list of three, so 5, -2 and even -1 end there,
    // while 0 and 2 are valid and stay.
    const std::pair<int, int> Cases[] = {{5, 1}, {3, 1}, {-2, 1}, {-1, 1}, {0, 0}, {2, 2}};
    for (const auto& [Set, Expected] : Cases) {
        SCOPED_TRACE(Set);
        Dialog.SetIndex(Set);
        EXPECT_EQ(Dialog.Index(), Expected);
    }
    Dialog.SetIndex(2);
    EXPECT_EQ(Dialog.GetPrinterName(), QStringLiteral("Etiketten"));
}

TEST_F(PrinterDialogTest, WithoutDefaultPrinterOrPrintersIndexStaysMinusOne)
{
    List.DefaultPrinter.clear();
    Dialog.SetIndex(5);
    EXPECT_EQ(Dialog.Index(), -1);
    List.DefaultPrinter = QStringLiteral("tinte");   // names are compared exactly
    Dialog.SetIndex(-1);
    EXPECT_EQ(Dialog.Index(), -1);
    EXPECT_EQ(Dialog.GetPrinterName(), QString());
    // With no printers at all even index 0 is out of range, and there is no default to fall back
    // to.
    List = {};
    Dialog.SetIndex(0);
    EXPECT_EQ(Dialog.Index(), -1);
}

TEST_F(PrinterDialogTest, TypedCopiesAreTakenWithoutBoundsOnOk)
{
    // Typed text passes by the bounds of SetCopies: 250 stays 250, where SetCopies would make it
    // 1. Text that isn't a number gives 1.
    const std::pair<const char*, int> Cases[] = {{"250", 250}, {"abc", 1}, {"7", 7}};
    for (const auto& [Typed, Expected] : Cases) {
        SCOPED_TRACE(Typed);
        // Back to 0 each time, so that the 2 expected below comes from this round's OK and not
        // from the one before.
        Dialog.SetIndex(0);
        WhenShown([Typed](TfrmDialog& Form) {
            Form.edtKopien->setText(QString::fromLatin1(Typed));
            Form.cbxName->setCurrentIndex(2);
            Form.btnOK->click();
        });
        ASSERT_TRUE(Dialog.Execute());
        EXPECT_EQ(Dialog.Copies(), Expected);
        EXPECT_EQ(Dialog.Index(), 2);
    }
}

TEST_F(PrinterDialogTest, CancelKeepsIndexAndCopies)
{
    Dialog.SetIndex(0);
    Dialog.SetCopies(3);
    WhenShown([](TfrmDialog& Form) {
        // Both inputs are changed before the cancel, so the old values prove that the form's
        // contents are taken over only by OK.
        Form.edtKopien->setText(QStringLiteral("9"));
        Form.cbxName->setCurrentIndex(2);
        Form.btnCancel->click();
    });
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(Dialog.Index(), 0);
    EXPECT_EQ(Dialog.Copies(), 3);
}

TEST_F(PrinterDialogTest, ValueLabelsFollowTheSelection)
{
    TfrmDialog Form;
    Dialog.Setup = true;
    Dialog.SetIndex(1);
    int Changes = 0;
    Dialog.OnChange = [&](TQVPrinterDialog&) { ++Changes; };
    // Fills the form without showing it, so the labels can be checked outside a modal loop.
    Dialog.Prepare(Form);
    EXPECT_TRUE(Form.btnSetup->isEnabled());
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Drucker wählen"));
    EXPECT_EQ(Form.cbxName->count(), 3);
    EXPECT_EQ(Form.lblTyp->text(), QStringLiteral("Tinte"));
    EXPECT_EQ(Form.lblOrt->text(), QStringLiteral("Labor"));
    EXPECT_EQ(Form.lblTreiber->text(), QStringLiteral("Canon Pixma"));
    Form.cbxName->setCurrentIndex(2);
    Form.cbxNameClick();
    EXPECT_EQ(Form.lblTyp->text(), QStringLiteral("Etiketten"));
    EXPECT_EQ(Form.lblOrt->text(), QStringLiteral("Lager"));
    EXPECT_EQ(Form.lblTreiber->text(), QStringLiteral("Zebra GK420"));
    // Just the one pick is reported; filling the list and choosing the first entry in Prepare must
    // not count as a change.
    EXPECT_EQ(Changes, 1);
    // With no row chosen the labels are emptied, and this happens without a call of cbxNameClick.
    Form.cbxName->setCurrentIndex(-1);
    EXPECT_EQ(Form.lblTyp->text(), QString());
    EXPECT_EQ(Form.lblTreiber->text(), QString());
}

// Opened from a window, the choice belongs to it and stays above it; a
// printer picked in the list shows its values, is reported at once and is
// the one taken by OK.
TEST_F(PrinterDialogTest, OpensOverItsWindowAndTakesThePrinterPickedInTheList)
{
    QWidget Fenster;
    Fenster.setWindowTitle(QStringLiteral("Planung"));
    Fenster.show();
    // The form takes the active window as its owner, so the window has to be active before Execute
    // is called.
    QApplication::setActiveWindow(&Fenster);
    Dialog.SetIndex(0);
    QStringList Gemeldet;
    QString Eigner, Typ, Ort;
    Dialog.OnChange = [&](TQVPrinterDialog&) { Gemeldet << QStringLiteral("Wechsel"); };
    WhenShown([&](TfrmDialog& Form) {
        // The owner can only be read while the form is on screen. A form without a native window
        // or owner yields "keines", which makes the comparison fail with a readable text.
        const QWindow* Oben = Form.windowHandle() ? Form.windowHandle()->transientParent() : nullptr;
        Eigner = Oben ? Oben->title() : QStringLiteral("keines");
        AusListeWaehlen(*Form.cbxName, 2);
        // Read before OK is clicked, so the labels must have followed the pick itself.
        Typ = Form.lblTyp->text();
        Ort = Form.lblOrt->text();
        QTest::mouseClick(Form.btnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Eigner, QStringLiteral("Planung"));
    // Walking over the rows with the keys reports nothing; only the Return that takes row 2 does.
    EXPECT_EQ(Gemeldet, QStringList{QStringLiteral("Wechsel")});
    EXPECT_EQ(Typ, QStringLiteral("Etiketten"));
    EXPECT_EQ(Ort, QStringLiteral("Lager"));
    EXPECT_EQ(Dialog.Index(), 2);
    EXPECT_EQ(Dialog.GetPrinterName(), QStringLiteral("Etiketten"));
}

}  // namespace
