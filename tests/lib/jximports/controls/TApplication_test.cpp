// The application object as the last net under the event handlers, the
// toolkit's own texts in German and the program's name on the boxes.
#include "lib/jximports/controls/TApplication.h"

#include "lib/jximports/controls/JXFloatEdit.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "platform/os/Exception.h"
#include "tests/support/EditRoutes.h"
#include "tests/support/MsgScript.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Posts a click on the button and a quit after it, and runs the event loop as
// the program does; false when the loop never came to the quit.
bool ClickUnderTheEventLoop(QPushButton& Button)
{
    // The mouse events are posted, not sent, so the button's handler runs inside Loop.exec() and
    // an exception out of it meets the application object, not this function. The event queue
    // takes ownership of both events. The release carries NoButton as its held buttons because the
    // left one is already up by then.
    const QPointF Centre = QRectF(Button.rect()).center();
    QCoreApplication::postEvent(&Button, new QMouseEvent(QEvent::MouseButtonPress, Centre, Button.mapToGlobal(Centre),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&Button, new QMouseEvent(QEvent::MouseButtonRelease, Centre, Button.mapToGlobal(Centre),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QEventLoop Loop;
    bool Quit = false;
    // Only this timer sets Quit. The guard further down also ends the loop, after five seconds,
    // but leaves Quit false, so a loop that hangs is told apart from one that ran through.
    QTimer::singleShot(0, &Loop, [&] {
        Quit = true;
        Loop.quit();
    });
    QTimer Guard;
    Guard.setSingleShot(true);
    QObject::connect(&Guard, &QTimer::timeout, &Loop, &QEventLoop::quit);
    Guard.start(5000);
    Loop.exec();
    return Quit;
}

}  // namespace

// Before, the first exception out of a handler ended the whole program, and
// with it whatever the user had typed.
TEST(ApplicationNet, AnExceptionOutOfAButtonHandlerIsShownAndTheProgramGoesOn)
{
    // The net sits in the application object, so under a plain QApplication the rows below would
    // test nothing and the first throw would leave the event loop.
    ASSERT_NE(qobject_cast<TApplication*>(qApp), nullptr) << "the tests run under the program's application object";
    struct Case {
        const char* Row;
        std::function<void()> Throw;
        const char* Shown;  // nullptr: nothing shown
    };
    const Case Cases[] = {
        {"the program's own error", [] { throw EConvertError(QStringLiteral("'abc12.x3' ist kein gültiger Integerwert.")); },
         "'abc12.x3' ist kein gültiger Integerwert."},
        {"a library's error", [] { throw std::out_of_range("vector::at"); }, "Unerwarteter Programmfehler: vector::at"},
        {"anything else", [] { throw 42; }, "Unerwarteter Programmfehler."},
        {"an abort stays silent", [] { Abort(); }, nullptr},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        // The log is emptied for each row, since the checks count exactly one message or none.
        TestResponder().Reset();
        QWidget Form;
        auto* Button = new QPushButton(QStringLiteral("OK"), &Form);
        Button->resize(80, 24);
        int Clicks = 0;
        // The click is counted before the throw, so Clicks proves that the handler ran even though
        // it did not finish.
        QObject::connect(Button, &QPushButton::clicked, [&] {
            ++Clicks;
            C.Throw();
        });
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));

        EXPECT_TRUE(ClickUnderTheEventLoop(*Button)) << "the event loop goes on after the handler";
        EXPECT_EQ(Clicks, 1);
        if (C.Shown) {
            ASSERT_EQ(MsgLog().size(), 1);
            EXPECT_EQ(MsgLog().at(0).Text, QString::fromUtf8(C.Shown));
            EXPECT_EQ(MsgLog().at(0).Caption, QStringLiteral("Fehler"));
        } else {
            ExpectNothingAsked();
        }
        // The second click throws again. It is judged by the count and the loop's end alone,
        // because the message was already compared after the first click.
        EXPECT_TRUE(ClickUnderTheEventLoop(*Button)) << "and the button still works";
        EXPECT_EQ(Clicks, 2);
    }
}

TEST(ApplicationNet, AQueuedSignalsHandlerThatThrowsIsCaughtAsWell)
{
    QObject Sender;
    int Runs = 0;
    // Queued delivery means that setObjectName only posts the call. The handler then runs from the
    // event loop with no button or mouse event around it, which is another way into the
    // application object than the click above.
    QObject::connect(&Sender, &QObject::objectNameChanged, &Sender, [&] {
        ++Runs;
        throw EConvertError(QStringLiteral("'99.99.9999' ist kein gültiger Datumswert."));
    }, Qt::QueuedConnection);
    Sender.setObjectName(QStringLiteral("x"));
    QEventLoop Loop;
    // The quit is queued behind the signal's call, so the handler has its turn before the loop
    // ends.
    QTimer::singleShot(0, &Loop, &QEventLoop::quit);
    Loop.exec();
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("'99.99.9999' ist kein gültiger Datumswert.")});
}

// Before, no translator was loaded: "Undo", "Paste", "Look in".
TEST(ToolkitTexts, TheEditsMenuAndTheFileDialogSpeakGerman)
{
    // The translator goes in before the widgets are built, so that they pick up the German texts
    // as they are created. The test owns the returned object and takes it out of the application
    // before deleting it.
    QTranslator* Texts = InstallGermanToolkitTexts();
    ASSERT_NE(Texts, nullptr) << "qt6-translations-l10n is installed by scripts/bootstrap";
    QWidget Form;
    auto* Plain = new QLineEdit(&Form);
    auto* Float = new TJXFloatEdit(&Form);
    Float->move(0, 30);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    // The cast is needed because a braced list in a range loop must hold one single type. The
    // plain edit and the float edit both go through the same check, as the float edit could bring
    // a menu of its own.
    for (QLineEdit* Edit : {Plain, static_cast<QLineEdit*>(Float)}) {
        const QStringList Menu = EditRoutes::ContextMenuTexts(*Edit);
        EXPECT_TRUE(Menu.contains(QStringLiteral("&Rückgängig"))) << Menu.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Menu.contains(QStringLiteral("Einf&ügen"))) << Menu.join(QLatin1Char('|')).toStdString();
    }
    QFileDialog Dialog;
    // A native dialog has no Qt child widgets to search, so the label could not be found by its
    // object name.
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* LookIn = Dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(LookIn, nullptr);
    EXPECT_EQ(LookIn->text(), QStringLiteral("Suchen in:"));
    QCoreApplication::removeTranslator(Texts);
    delete Texts;
}

// Before, a box without a caption and every plain message showed the
// lower-case name of the executable ("quorbel", "vashel").
TEST(MessageTitles, BoxesWithoutACaptionCarryTheProgramsName)
{
    SetApplicationTitle(QStringLiteral("Vashel"));
    // Without a responder the message calls open real boxes and block until they are closed. The
    // test's responder is put back below before the comparison, so that a failure cannot leave it
    // unset.
    SetMsgResponder(nullptr);
    QStringList Titles;
    // This has to be called before the box is opened, as the opening call does not return until
    // the box is gone. The timer fires inside the box's own event loop. If no modal box is up by
    // then, no title is added and the comparison of the two titles fails.
    const auto CloseNextBox = [&Titles] {
        QTimer::singleShot(0, [&Titles] {
            if (QWidget* Box = QApplication::activeModalWidget()) {
                Titles << Box->windowTitle();
                Box->close();
            }
        });
    };
    CloseNextBox();
    MessageBox(QStringLiteral("ungültiges Datum : 31.02.2026"), QString(), mbOK, mtWarning);
    CloseNextBox();
    ShowMessage(QStringLiteral("Gespeichert."));
    SetMsgResponder(&TestResponder());
    SetApplicationTitle(QString());
    EXPECT_EQ(Titles, QStringList({QStringLiteral("Vashel"), QStringLiteral("Vashel")}));
}
