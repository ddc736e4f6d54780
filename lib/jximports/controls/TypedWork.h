#pragma once
// What is typed into a form's data-aware controls but not yet in their
// records (an open cell editor, the focused control's text) goes into them,
// as leaving the control takes it. The close guard of TForm runs it before a
// form is left; a step that replaces what a form shows without the user
// leaving a control (a call from outside) runs it before it decides whether
// anything changed.
#include <QList>

class QWidget;
class TDataSet;

// Returns the data sets whose text could not be taken (a date that cannot be
// one): they count as changed.
QList<TDataSet*> TakeTypedWork(const QWidget& Form);
