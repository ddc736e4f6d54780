/*
 * Splits hint texts at the first bar and sets how long tooltips stay up. The time lives in one
 * filter object on the application, made at the first call of the setter or getter, which writes
 * it into a control when that control gets a tooltip event.
 */
#include "lib/jximports/controls/Hints.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Gives each control the application's time as its hint shows the first
// time; a control whose time is set already keeps it.
class THintPause : public QObject {
public:
    int Milliseconds = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::ToolTip && Milliseconds > 0)
            if (auto* Control = qobject_cast<QWidget*>(Watched); Control && Control->toolTipDuration() < 0)
                Control->setToolTipDuration(Milliseconds);
        // Passing the event on lets the control show its tip with the time just set.
        return false;
    }
};

THintPause& Pause()
{
    static THintPause* P = [] {
        auto* Neu = new THintPause;
        if (qApp) {
            Neu->setParent(qApp);
            qApp->installEventFilter(Neu);
        }
        return Neu;
    }();
    return *P;
}

}  // namespace

void SetHintHidePause(int Milliseconds)
{
    Pause().Milliseconds = Milliseconds;
}

int HintHidePause()
{
    return Pause().Milliseconds;
}

QString KurzerHinweis(const QString& Hint)
{
    const qsizetype Bar = Hint.indexOf(QLatin1Char('|'));
    return Bar < 0 ? Hint : Hint.left(Bar);
}

QString LangerHinweis(const QString& Hint)
{
    const qsizetype Bar = Hint.indexOf(QLatin1Char('|'));
    // Only the first bar splits: "a|b|c" gives "b|c" here and "a" as the short part.
    return Bar < 0 ? Hint : Hint.mid(Bar + 1);
}

void HinweisSetzen(QWidget& Control, const QString& Hint)
{
    Control.setToolTip(KurzerHinweis(Hint));
    Control.setStatusTip(LangerHinweis(Hint));
}
