#pragma once
// "Auswahl der Versorgung": how a residual dentition is anchored. Each of
// the three buttons closes the dialog with result 1 and sets Versorgung;
// the close box leaves it at 0, the cast model.
#include "lib/jximports/controls/TForm.h"

class QPushButton;

class TdlgTKWahl : public TForm {
public:
    explicit TdlgTKWahl(QWidget* Owner = nullptr);
    QPushButton* btnTeleskope;
    QPushButton* btnWurzelstiftkappen;
    QPushButton* btnModellguss;
    // 1 telescopes, 2 root caps, 0 cast model.
    int Versorgung = 0;

private:
    QPushButton* Knopf(const char* Name, const QString& Text, int Art);
};
