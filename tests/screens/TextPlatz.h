#pragma once
// Texts a user cannot read whole on a shown window: captions of labels,
// buttons, check and radio boxes and group boxes; tab captions; column
// titles against their column, also while the grid is scrolled sideways;
// combo entries against the closed combo; the day names and week column of
// a calendar against their cells; list entries against their place when the
// list cannot scroll sideways; and grid cells that are meant to show whole
// (numbers, amounts, dates and times, and the columns a list stretches to
// fill). A text cut by a parent's edge counts as cut; a text inside a scroll
// area may be scrolled to and does not.
#include <QStringList>

class QWidget;

namespace TextPlatz {

// One line per cut text: "Fenster › Control › "Text" › braucht N, hat M".
QStringList Befunde(QWidget& Fenster, const QString& FensterName);

// Amount-looking cells ("1.234,56") that are not right-aligned, one line each.
QStringList LinksBuendigeBetraege(QWidget& Fenster, const QString& FensterName);

}  // namespace TextPlatz
