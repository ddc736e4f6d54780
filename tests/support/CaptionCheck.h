#pragma once
// Captions a user cannot read whole, looked for on a shown form: a text
// wider or higher than its control, a label whose text a later sibling
// covers, a status bar panel too narrow for its text.
#include "lib/jximports/controls/JXStatusBar.h"
#include "lib/jximports/controls/TSpeedButton.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace CaptionCheck {

inline QStringList AbgeschnitteneTexte(QWidget& Wurzel)
{
    QStringList Befund;
    auto Name = [](const QWidget* W, const QString& Text) {
        return (W->objectName().isEmpty() ? QString::fromLatin1(W->metaObject()->className()) : W->objectName()) +
               QStringLiteral(" \"") + Text + QLatin1Char('"');
    };
    for (QWidget* W : Wurzel.findChildren<QWidget*>()) {
        if (!W->isVisible() || W->width() <= 0)
            continue;
        QString Text;
        QSize Braucht;
        if (auto* L = qobject_cast<QLabel*>(W); L && !L->text().isEmpty() && L->pixmap().isNull()) {
            Text = L->text();
            Braucht = L->sizeHint();
        } else if (auto* B = qobject_cast<QAbstractButton*>(W); B && !B->text().isEmpty()) {
            Text = B->text();
            Braucht = B->sizeHint();
            // Buttons of a fixed small size draw their caption on fewer pixels
            // than the style's hint wants: only the text itself has to fit.
            const int Text_ = B->fontMetrics().horizontalAdvance(QString(Text).remove(QLatin1Char('&')));
            if (qobject_cast<QPushButton*>(W))
                Braucht = QSize(Text_ + 6, B->fontMetrics().height());
            else if (qobject_cast<QToolButton*>(W))
                Braucht = QSize(Text_, B->fontMetrics().height());
        } else if (auto* G = qobject_cast<QGroupBox*>(W); G && !G->title().isEmpty()) {
            Text = G->title();
            Braucht = QSize(G->fontMetrics().horizontalAdvance(Text) + 12, 0);
        } else if (auto* S = dynamic_cast<TSpeedButton*>(W); S && !S->Caption().isEmpty()) {
            // The caption beside the glyph, inside the button's frame.
            Text = S->Caption();
            const QRect Beschriftung = S->CaptionRect();
            Braucht = QSize(S->width() + std::max(0, 2 - Beschriftung.left()) +
                                std::max(0, Beschriftung.right() - (S->width() - 3)),
                            S->fontMetrics().height());
        } else {
            continue;
        }
        if (Braucht.width() > W->width() || Braucht.height() > W->height()) {
            Befund << Name(W, Text) + QStringLiteral(" needs ") + QString::number(Braucht.width()) + QLatin1Char('x') +
                          QString::number(Braucht.height()) + QStringLiteral(", has ") + QString::number(W->width()) +
                          QLatin1Char('x') + QString::number(W->height());
            continue;
        }
        // Text covered by a sibling drawn above it.
        if (!qobject_cast<QLabel*>(W) && !qobject_cast<QGroupBox*>(W))
            continue;
        QWidget* Eltern = W->parentWidget();
        if (!Eltern)
            continue;
        const QRect TextRechteck = qobject_cast<QGroupBox*>(W)
                                       ? QRect(W->pos(), QSize(Braucht.width(), W->fontMetrics().height()))
                                       : QRect(W->pos(), W->sizeHint().boundedTo(W->size()));
        const QObjectList& Geschwister = Eltern->children();
        for (qsizetype i = Geschwister.indexOf(W) + 1; i < Geschwister.size(); ++i) {
            auto* Oben = qobject_cast<QWidget*>(Geschwister[i]);
            if (Oben && Oben->isVisible() && !Oben->isWindow() && Oben->geometry().intersects(TextRechteck) &&
                !Oben->geometry().contains(W->geometry()))
                Befund << Name(W, Text) + QStringLiteral(" covered by ") + Name(Oben, QString());
        }
    }
    auto* Bar = Wurzel.findChild<TJXStatusBar*>();
    for (int i = 0; Bar && i < Bar->Panels()->Count(); ++i) {
        TJXSBPanels& P = *Bar->Panels();
        const QString Text = P[i]->Text();
        if (!Text.isEmpty() && QFontMetrics(P[i]->Font()).horizontalAdvance(Text) + 2 * 2 + 2 * 2 > P[i]->Width())
            Befund << QStringLiteral("StatusBar1 panel ") + QString::number(i) + QStringLiteral(" \"") + Text +
                          QLatin1Char('"');
    }
    return Befund;
}

}  // namespace CaptionCheck
