#include "lib/jximports/controls/ControlEdge.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

void ReportControlError(const std::exception& E)
{
    if (dynamic_cast<const EAbort*>(&E))
        return;
    const auto* Own = dynamic_cast<const Exception*>(&E);
    MessageDlg(Own ? Own->Message() : QString::fromUtf8(E.what()), mtError, mbOK);
}

namespace {

// Swallows the one press under way. It goes once that press was met, with
// the release that ends the click, or with the next turn of the event loop.
class TPressDropper : public QObject {
public:
    TPressDropper()
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { delete this; });
    }
    ~TPressDropper() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        const bool Press =
            Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick;
        if (Press || Event->type() == QEvent::MouseButtonRelease) {
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return Press;
    }
};

}  // namespace

void KeepFocusAgainstPress(const QWidget& Control, const QFocusEvent& Event)
{
    // A message box shown on the refusal may still hold the activation: the
    // window's own focus child says where the focus returns.
    if (Event.reason() != Qt::MouseFocusReason || Control.window()->focusWidget() != &Control)
        return;
    new TPressDropper;
}

bool KeyForTheDialog(const QWidget& Control, const QKeyEvent& Key)
{
    if (Key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (Key.key() == Qt::Key_Escape)
        return true;
    if (Key.key() != Qt::Key_Return && Key.key() != Qt::Key_Enter)
        return false;
    QWidget* Window = Control.window();
    for (const QPushButton* B : Window->findChildren<QPushButton*>())
        if (B->isDefault() && B->isVisible() && B->isEnabled() && B->window() == Window)
            return true;
    return false;
}
