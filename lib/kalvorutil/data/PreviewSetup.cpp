/*
 * Asks for the number of copies and the page range before a print. The caller fills the public
 * values and calls ShowModal; showing the dialog copies them into the fields, and done reads the
 * fields back whichever way it closes. The values are therefore also written on cancel, and the
 * caller must look at the result first. The radio buttons only fill or focus the two page fields,
 * which alone decide the range.
 */
#include "lib/kalvorutil/data/PreviewSetup.h"

#include "lib/jximports/system/MessageDlg.h"

#include <QDialogButtonBox>
#include <QShowEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>

TfrmPreviewSetup* frmPreviewSetup = nullptr;

namespace {

// The letter after "&" in the text moves the focus to Buddy, as a label cannot take it itself.
QLabel* Caption(const QString& Text, QWidget* Buddy, QWidget* Parent)
{
    auto* L = new QLabel(Text, Parent);
    L->setBuddy(Buddy);
    return L;
}

} // namespace

TfrmPreviewSetup::TfrmPreviewSetup(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Drucker einrichten"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* Group = new QGroupBox(QStringLiteral(" Drucker "), this);
    edtName = new QLineEdit(Group);
    edtName->setReadOnly(true);
    edtKopien = new QSpinBox(Group);
    // The field limits what it is given: 0 copies become 1, and 120 become 99.
    edtKopien->setRange(1, 99);
    rbnAlles = new QRadioButton(QStringLiteral("&Alle Seiten"), Group);
    rbnAktuell = new QRadioButton(QStringLiteral("A&ktuelle Seite"), Group);
    rbnVon = new QRadioButton(QStringLiteral("&Von"), Group);
    rbnAlles->setChecked(true);
    edtVon = new QSpinBox(Group);
    edtBis = new QSpinBox(Group);
    auto* Grid = new QGridLayout(Group);
    Grid->addWidget(Caption(QStringLiteral("&Name:"), edtName, Group), 0, 0);
    Grid->addWidget(edtName, 0, 1, 1, 4);
    Grid->addWidget(Caption(QStringLiteral("E&xemplare:"), edtKopien, Group), 1, 0);
    Grid->addWidget(edtKopien, 1, 1);
    Grid->addWidget(Caption(QStringLiteral("B&ereich:"), rbnAlles, Group), 2, 0);
    Grid->addWidget(rbnAlles, 2, 1, 1, 4);
    Grid->addWidget(rbnAktuell, 3, 1, 1, 4);
    Grid->addWidget(rbnVon, 4, 1);
    Grid->addWidget(edtVon, 4, 2);
    Grid->addWidget(Caption(QStringLiteral("&Bis"), edtBis, Group), 4, 3);
    Grid->addWidget(edtBis, 4, 4);
    auto* Buttons = new QDialogButtonBox(this);
    QPushButton* Ok = Buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    Buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    Ok->setDefault(true);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Group);
    Layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The clicked signal is used because setChecked does not emit it; only a real choice changes
    // the page fields.
    connect(rbnAlles, &QRadioButton::clicked, this, &TfrmPreviewSetup::rbnAllesClick);
    connect(rbnAktuell, &QRadioButton::clicked, this, &TfrmPreviewSetup::rbnAktuellClick);
    connect(rbnVon, &QRadioButton::clicked, this, &TfrmPreviewSetup::rbnVonClick);
    // Return anywhere, in the number fields too, is "OK".
    for (auto Key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(Key), this), &QShortcut::activated, this, &QDialog::accept);
}

int TfrmPreviewSetup::ShowModal()
{
    return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

// Spontaneous show events come from the window system, for instance when a minimised window
// returns. Filling the fields again then would discard what the user had entered.
void TfrmPreviewSetup::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!Event->spontaneous())
        FormShow();
}

// The ranges are set before the values, because a spin box cuts a value to its current range: with
// the default limit of 99, a last page of 120 would be lost. A PageCount of 0 gives the range 1 to
// 1. The dialog starts with the whole report whatever FirstPage and LastPage held.
void TfrmPreviewSetup::FormShow()
{
    edtName->setText(PrinterName);
    edtKopien->setValue(Copies);
    edtVon->setRange(1, std::max<int>(1, PageCount));
    edtVon->setValue(1);
    edtBis->setRange(1, std::max<int>(1, PageCount));
    edtBis->setValue(PageCount);
}

void TfrmPreviewSetup::rbnAllesClick()
{
    edtVon->setValue(1);
    edtBis->setValue(PageCount);
}

void TfrmPreviewSetup::rbnAktuellClick()
{
    edtVon->setValue(CurrentPage);
    edtBis->setValue(CurrentPage);
}

void TfrmPreviewSetup::rbnVonClick()
{
    edtVon->setFocus();
}

// Both accept and reject end here, so the fields are read in one place before the dialog closes.
void TfrmPreviewSetup::done(int Result)
{
    Copies = static_cast<uint16_t>(edtKopien->value());
    FirstPage = static_cast<uint16_t>(edtVon->value());
    LastPage = static_cast<uint16_t>(edtBis->value());
    // A reversed range shrinks to its last page: 8 to 3 becomes 3 to 3.
    if (LastPage < FirstPage)
        FirstPage = LastPage;
    QDialog::done(Result);
}
