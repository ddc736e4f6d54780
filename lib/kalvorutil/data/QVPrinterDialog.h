#pragma once
// The printer choice ("Drucker wählen"): a caller presets Index and Copies,
// calls Execute, and on true reads both back. Index is the position in the
// installed printer list, -1 for none.
#include "lib/kalvorutil/data/PrinterList.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmDialog : public QDialog {
public:
    explicit TfrmDialog(QWidget* Parent = nullptr);

    QComboBox* cbxName;
    QPushButton* btnSetup;
    QLabel* lblTyp;
    QLabel* lblOrt;
    QLabel* lblTreiber;
    QLineEdit* edtKopien;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    std::function<void()> OnChange, OnShow, OnClose;
    // The orientation of the job the printer is chosen for (true: landscape);
    // unset: the job takes the one of the printer's set-up.
    std::optional<bool> Landscape;

    void cbxNameClick();
    void btnSetupClick();
    // Shows the selected printer's name, location and make-and-model.
    void ShowPrinterValues();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    TPrinterList List;
};

class TQVPrinterDialog {
public:
    TQVPrinterDialog();
    virtual ~TQVPrinterDialog() = default;

    bool Setup = false;
    // The job's orientation, which "&Eigenschaften" shows: a job prints in
    // its own orientation whatever the printer's set-up says. After Execute
    // it holds the orientation chosen there for this job, if any was.
    std::optional<bool> Landscape;
    int Copies() const { return FCopies; }
    void SetCopies(int Value);
    int Index() const { return FIndex; }
    void SetIndex(int Value);
    QString GetPrinterName() const;

    bool Execute();
    // Execute's steps around the modal run, for callers that drive the form.
    void Prepare(TfrmDialog& Form);
    void Accept(const TfrmDialog& Form);

    std::function<void(TQVPrinterDialog& Sender)> OnChange, OnShow, OnClose;

protected:
    virtual void DoChangeEvent();
    virtual void DoShowEvent();
    virtual void DoCloseEvent();

private:
    int FCopies = 1;
    int FIndex = -1;
};
