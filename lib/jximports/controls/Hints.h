#pragma once
// Hints in the class library's form "short|long": the short part is what the
// tooltip shows, the long part what the status bar of a window shows while
// the pointer rests on the control. A hint without a bar is both.

#include <QString>

class QWidget;

QString KurzerHinweis(const QString& Hint);
QString LangerHinweis(const QString& Hint);
// The short part as the control's tooltip, the long part as its status tip,
// which a main window's status bar shows.
void HinweisSetzen(QWidget& Control, const QString& Hint);

// How long a hint stays up, in milliseconds, on every control of the
// application that sets no time of its own (the class library's hide pause
// of the application's hints); 0 or less gives Qt's own time back.
void SetHintHidePause(int Milliseconds);
int HintHidePause();
