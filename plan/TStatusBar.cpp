/*
 * Builds a status bar from labels that serve as panels; a panel's index is the place of its
 * AddPanel call, counted from 0.
 */
#include "plan/TStatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* Parent)
    : QStatusBar(Parent)
{
    setSizeGripEnabled(false);
}

void TStatusBar::AddPanel(int Width, const QString& Text, Qt::Alignment Alignment)
{
    auto* Panel = new QLabel(Text, this);
    Panel->setAlignment(Alignment | Qt::AlignVCenter);
    if (Width > 0)
        Panel->setFixedWidth(Width);
    // Stretch 1 lets a panel without a fixed width grow.
    addPermanentWidget(Panel, Width > 0 ? 0 : 1);
    Panels.append(Panel);
}

QString TStatusBar::PanelText(int Index) const
{
    return Panels.at(Index)->text();
}

void TStatusBar::SetPanelText(int Index, const QString& Text)
{
    Panels.at(Index)->setText(Text);
}

QRect TStatusBar::PanelRect(int Index) const
{
    return Panels.at(Index)->geometry();
}
