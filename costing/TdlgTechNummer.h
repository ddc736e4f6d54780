#pragma once
// The technician query ("Techniker Abfrage") of the title positions: asks for
// the technician of one sub-position. "OK" answers 1, "&Alles" 8 (the same
// technician for every following query), "Abbruch" 2.
#include "lib/jximports/controls/TForm.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TTable;

class TdlgTechNummer : public TForm {
public:
    // Adressen: the address table the search button looks technicians up in.
    explicit TdlgTechNummer(TTable* Adressen, QWidget* Owner = nullptr);

    // Shows Prompt with the technician T; on 1 or 8 T takes the edited text.
    int Execute(const QString& Prompt, QString& Techniker, bool Splitten);

    QLabel* lblPrompt;
    QLineEdit* edTech;
    QToolButton* btnSuchen;
    QPushButton* OKBtn;
    QPushButton* btnAlles;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;
    QPushButton* btnSplitten;

    void SucheTechniker();

private:
    TTable* Adressen;
};
