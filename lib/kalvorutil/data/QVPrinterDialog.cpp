/*
 * Lets the user choose a printer, its page set-up and the number of copies. TQVPrinterDialog holds
 * the caller's values: Execute has Prepare copy them into a TfrmDialog, runs the form modally, and
 * has Accept read them back only after OK. While it is open, the form reports showing, choosing
 * and closing through three function members, which Prepare ties to the wrapper's overridable
 * events. Printers are passed around as positions in the installed printer list, so a position
 * means something only against that list.
 */
#include "lib/kalvorutil/data/QVPrinterDialog.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/reports/PdfFilePrinter.h"
#include "platform/reports/PrinterPageSetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// List is read once here and fills the combo box; ShowPrinterValues relies on both having the same
// order.
TfrmDialog::TfrmDialog(QWidget* Parent) : QDialog(Parent), List(InstalledPrinters())
{
    setWindowTitle(QStringLiteral("Drucker wählen"));
    setFixedSize(446, 190);
    auto* Group = new QGroupBox(QStringLiteral(" Drucker "), this);
    cbxName = new QComboBox(Group);
    cbxName->setMaxVisibleItems(10);
    cbxName->addItems(List.Names());
    btnSetup = new QPushButton(QStringLiteral("&Eigenschaften"), Group);
    btnSetup->setEnabled(false);
    lblTyp = new QLabel(Group);
    lblOrt = new QLabel(Group);
    lblTreiber = new QLabel(Group);
    edtKopien = new QLineEdit(QStringLiteral("1"), Group);

    auto* NameRow = new QHBoxLayout;
    NameRow->addWidget(cbxName, 1);
    NameRow->addWidget(btnSetup);
    auto* Form = new QFormLayout(Group);
    auto* NameLabel = new QLabel(QStringLiteral("&Name:"), Group);
    NameLabel->setBuddy(cbxName);
    Form->addRow(NameLabel, NameRow);
    Form->addRow(QStringLiteral("Typ:"), lblTyp);
    Form->addRow(QStringLiteral("Ort:"), lblOrt);
    Form->addRow(QStringLiteral("Treiber:"), lblTreiber);
    auto* CopiesLabel = new QLabel(QStringLiteral("E&xemplare:"), Group);
    CopiesLabel->setBuddy(edtKopien);
    Form->addRow(CopiesLabel, edtKopien);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnOK);
    Buttons->addWidget(btnCancel);
    auto* Main = new QVBoxLayout(this);
    Main->addWidget(Group);
    Main->addLayout(Buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated comes only from a choice by the user, so presetting the index in Prepare does not
    // call OnChange. currentIndexChanged comes for changes made in code as well and keeps the
    // labels in step.
    connect(cbxName, &QComboBox::activated, this, &TfrmDialog::cbxNameClick);
    connect(cbxName, &QComboBox::currentIndexChanged, this, &TfrmDialog::ShowPrinterValues);
    connect(btnSetup, &QPushButton::clicked, this, &TfrmDialog::btnSetupClick);
}

void TfrmDialog::ShowPrinterValues()
{
    const int I = cbxName->currentIndex();
    // With no printer installed the current index is -1 and the labels are emptied.
    const bool Valid = I >= 0 && I < List.Printers.size();
    lblTyp->setText(Valid ? List.Printers[I].Name : QString());
    lblOrt->setText(Valid ? List.Printers[I].Location : QString());
    lblTreiber->setText(Valid ? List.Printers[I].MakeAndModel : QString());
}

void TfrmDialog::cbxNameClick()
{
    ShowPrinterValues();
    if (OnChange)
        OnChange();
}

// The set-up chosen here holds for the prints that follow on this printer.
void TfrmDialog::btnSetupClick()
{
    const QString Name = cbxName->currentText();
    const QPrinterInfo Info = QPrinterInfo::printerInfo(Name);
    std::unique_ptr<QPrinter> Printer;
    // The PDF-file printer is recognised by its name first and gets a QPrinter that writes PDF;
    // any other name must be known to the system.
    if (IsPdfFilePrinter(Name)) {
        Printer = std::make_unique<QPrinter>();
        Printer->setOutputFormat(QPrinter::PdfFormat);
    } else if (!Info.isNull()) {
        Printer = std::make_unique<QPrinter>(Info);
    } else {
        ShowMessage(QStringLiteral("Die Druckereigenschaften konnten nicht aufgerufen werden!"));
        return;
    }
    // The stored set-up goes in first and the job's orientation over it; the other way round, the
    // stored layout would overwrite the orientation.
    if (const std::optional<QPageLayout> Gewaehlt = PrinterPageSetup(Name))
        Printer->setPageLayout(*Gewaehlt);
    if (Landscape)
        Printer->setPageOrientation(*Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPageSetupDialog Dialog(Printer.get(), this);
    // Cancelling leaves both the stored set-up and the job's orientation as they were.
    if (Dialog.exec() == QDialog::Accepted) {
        SetPrinterPageSetup(Name, Printer->pageLayout());
        // The orientation chosen here is the one of the job being printed;
        // later jobs bring their own again.
        if (Landscape)
            Landscape = Printer->pageLayout().orientation() == QPageLayout::Landscape;
    }
    ShowPrinterValues();
    // Return after the set-up prints, as it does before; it must not open
    // the set-up again.
    btnOK->setFocus();
}

void TfrmDialog::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (OnShow)
        OnShow();
}

// OK, Abbrechen and Escape all end in done, so OnClose is called for each of them, while the form
// still holds its values.
void TfrmDialog::done(int Result)
{
    if (OnClose)
        OnClose();
    QDialog::done(Result);
}

TQVPrinterDialog::TQVPrinterDialog() = default;

void TQVPrinterDialog::SetCopies(int Value)
{
    // A value out of range is not moved to the nearest bound: 0 and 100 both become 1.
    FCopies = Value >= 1 && Value <= 99 ? Value : 1;
}

// A position outside the list falls back to the system's default printer.
void TQVPrinterDialog::SetIndex(int Value)
{
    const TPrinterList List = InstalledPrinters();
    // With five printers, 7 first becomes -1 and then, like a passed -1, the position of the
    // default printer.
    if (Value < -1 || Value >= List.Printers.size())
        Value = -1;
    if (Value == -1)
        Value = List.IndexOf(List.DefaultPrinter);
    FIndex = Value;
}

// The list is read afresh, so the name is that of the printer now at this position; a position
// outside the list gives an empty string.
QString TQVPrinterDialog::GetPrinterName() const
{
    const TPrinterList List = InstalledPrinters();
    return FIndex >= 0 && FIndex < List.Printers.size() ? List.Printers[FIndex].Name : QString();
}

// The callbacks capture this object, so it must outlive the form or at least the form's last
// event.
void TQVPrinterDialog::Prepare(TfrmDialog& Form)
{
    Form.OnShow = [this] { DoShowEvent(); };
    Form.OnClose = [this] { DoCloseEvent(); };
    Form.OnChange = [this] { DoChangeEvent(); };
    Form.btnSetup->setEnabled(Setup);
    Form.Landscape = Landscape;
    Form.edtKopien->setText(QString::number(FCopies));
    // A position the box does not have selects the first printer.
    Form.cbxName->setCurrentIndex(FIndex >= 0 && FIndex < Form.cbxName->count() ? FIndex : 0);
    // Needed although the index was just set: setCurrentIndex sends no signal when that entry is
    // already the current one, and the labels would stay empty.
    Form.ShowPrinterValues();
}

// The typed copies are taken as they are, without the setter's bounds.
void TQVPrinterDialog::Accept(const TfrmDialog& Form)
{
    // "3" with blanks around it gives 3, "250" stays 250, and empty or non-numeric text gives 1.
    bool Ok = false;
    const int Typed = Form.edtKopien->text().trimmed().toInt(&Ok);
    FCopies = Ok ? Typed : 1;
    FIndex = Form.cbxName->currentIndex();
    Landscape = Form.Landscape;
}

bool TQVPrinterDialog::Execute()
{
    TfrmDialog Form;
    Prepare(Form);
    if (Form.exec() != QDialog::Accepted)
        return false;
    Accept(Form);
    return true;
}

void TQVPrinterDialog::DoChangeEvent()
{
    if (OnChange)
        OnChange(*this);
}

void TQVPrinterDialog::DoShowEvent()
{
    if (OnShow)
        OnShow(*this);
}

void TQVPrinterDialog::DoCloseEvent()
{
    if (OnClose)
        OnClose(*this);
}
