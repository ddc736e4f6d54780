#pragma once
// The frame the update assistants share: a notebook of pages with
// "< &Zurück", "&Weiter >" and "&Abbrechen", a progress label and bar, and
// the close rules (1 finished, 2 cancelled after the question, 3 closed on
// the first page).
#include "catalogue/TdlgGzsJumboUpdate.h"
#include "lib/jximports/controls/LaufSperre.h"
#include "lib/jximports/controls/TForm.h"

#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class TUpdateAssi : public TForm {
public:
    // Programmname: the name the close question gives the program.
    TUpdateAssi(const QString& Programmname, QWidget* Owner);

    QStackedWidget* Notebook;
    QPushButton *btnZurueck, *btnWeiter, *btnAbbrechen;
    QLabel* lblFortschritt;
    QProgressBar* pbFortschritt;
    QCheckBox* cbSicherung;  // "&Ja, es liegt eine aktuelle Sicherung vor!"

    int PageIndex() const;
    QString PageName() const;
    void btnWeiterClick();
    void btnZurueckClick();
    void btnAbbrechenClick();

    void ProgressStart(const QString& Text, int Maximum);
    void ProgressStep(int Position = -1);
    void ProgressEnd();
    // The progress event for a window driven by this assistant.
    TAssiProgress Fortschritt();

protected:
    // Adds a page with its name and a text; returns its layout.
    QVBoxLayout* AddPage(const QString& Name, const QString& Text);
    virtual void PageEntered(int Page) = 0;
    // Leaves the page just entered in the direction of travel.
    bool SkipPage(bool Condition);
    // Runs a step of a button: the button disabled, a wait cursor; an error
    // is shown and gives false. While a step runs, the pages and the three
    // buttons are shut and the window stays open (Esc, the close box).
    bool RunStep(const std::function<void()>& Step);
    void SetPage(int Page);
    bool Last() const;
    void ResetFinish();

    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;

    bool MovingBack = false, MovingForward = false;

private:
    bool RunStepHeld(const std::function<void()>& Step);

    TLaufSperre Sperre;
    QString Programm;
    QString Weiter;
};
