#include "tests/support/RealBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

RealBoxes::RealBoxes() : Script(GetMsgResponder())
{
    SetMsgResponder(nullptr);
    qApp->installEventFilter(this);
}

RealBoxes::~RealBoxes()
{
    qApp->removeEventFilter(this);
    SetMsgResponder(Script);
}

bool RealBoxes::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* Box = qobject_cast<QDialog*>(Watched);
    if (Event->type() != QEvent::Show || !Box || !Box->isModal())
        return false;
    QStringList Labels;
    for (const QLabel* L : Box->findChildren<QLabel*>())
        if (!L->text().isEmpty())
            Labels << L->text();
    Shown << Labels.join(QLatin1Char('\n'));
    // The user answers once the box is in front; the window under it is then
    // activated again, as the window manager does.
    QPointer<QDialog> Open(Box);
    QPointer<QWidget> Under(QApplication::activeWindow());
    QTimer::singleShot(0, Box, [Open, Under] {
        Open->activateWindow();
        // Answered also when it never comes to the front.
        (void)QTest::qWaitFor([&] { return !Open || QApplication::activeWindow() == Open; }, 2000);
        if (!Open)
            return;
        if (auto* First = Open->findChild<QPushButton*>(QStringLiteral("btn0")))
            QTest::mouseClick(First, Qt::LeftButton);
        else
            Open->reject();
        if (Under)
            QTimer::singleShot(0, Under, [Under] { Under->activateWindow(); });
    });
    return false;
}
