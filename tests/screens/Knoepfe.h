#pragma once
// Buttons a user can press on a shown window: push buttons, tool buttons and
// the control library's speed buttons. A button nothing answers (no receiver
// of its clicked, pressed, released or toggled signal, no click event, no
// menu, no action, not in a button box or group that handles it) is a dead
// control.
#include <QList>
#include <QStringList>

class QAbstractButton;
class QWidget;

namespace Knoepfe {

// One line per button that nothing answers: "Fenster › Knopf › "Text"".
QStringList Taube(QWidget& Fenster, const QString& FensterName);

// The visible, enabled help buttons ("&Hilfe", "Hilfe") of the window.
QList<QWidget*> Hilfe(QWidget& Fenster);

// The window's own visible, enabled "Abbrechen"/"Abbruch" button; none when
// it has no such button.
QAbstractButton* Abbrechen(QWidget& Fenster);

// A button's name for findings: its object name, else its class.
QString Name(const QWidget& Knopf);

// A button's caption without its mnemonic mark, else its tool tip.
QString Text(const QWidget& Knopf);

}  // namespace Knoepfe
