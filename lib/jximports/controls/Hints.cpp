#include "lib/jximports/controls/Hints.h"

#include <QWidget>

QString KurzerHinweis(const QString& Hint)
{
    const qsizetype Bar = Hint.indexOf(QLatin1Char('|'));
    return Bar < 0 ? Hint : Hint.left(Bar);
}

QString LangerHinweis(const QString& Hint)
{
    const qsizetype Bar = Hint.indexOf(QLatin1Char('|'));
    return Bar < 0 ? Hint : Hint.mid(Bar + 1);
}

void HinweisSetzen(QWidget& Control, const QString& Hint)
{
    Control.setToolTip(KurzerHinweis(Hint));
    Control.setStatusTip(LangerHinweis(Hint));
}
