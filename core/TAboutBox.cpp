/*
 * Builds a fixed-size information dialog and fills it with program, machine and registration data.
 * The constructor only creates and arranges widgets; the figures come later, from Fuellen, which
 * setVisible calls on each change from hidden to shown, before the base class acts. Closing and
 * reopening the same box therefore reads them afresh. Settings must be loaded by then, since the
 * registered company and user come from it.
 */
#include "core/TAboutBox.h"

#include "core/ExecutableName.h"
#include "core/TSettings.h"
#include "core/_InitBDE_.h"
#include "lib/kalvorutil/controls/Label3D.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* Owner, const TSysInfoSource& Source)
    : TForm(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), SysInfo(Source)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Infos"));
    ProgramIcon = new QLabel(this);
    ProductName = new TLabel3D(this);
    ProductName->SetTextStyle(tsRaised);
    QFont Big = ProductName->font();
    Big.setPointSize(Big.pointSize() * 2);
    Big.setBold(true);
    ProductName->setFont(Big);
    Label3D2 = new TLabel3D(this);
    Version = new QLabel(this);
    auto* Head = new QHBoxLayout;
    Head->addWidget(ProgramIcon, 0, Qt::AlignTop);
    auto* Titles = new QVBoxLayout;
    Titles->addWidget(ProductName);
    Titles->addWidget(Label3D2);
    Head->addLayout(Titles, 1);

    auto* Values = new QFormLayout;
    // Makes one row and returns its value label, which stays empty until Fuellen. Its text can be
    // selected with the mouse, for instance to copy it; the Version row is added by hand because
    // that label already exists.
    const auto AddValue = [this, Values](const char* Caption) {
        auto* Value = new QLabel(this);
        Value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Values->addRow(QString::fromUtf8(Caption), Value);
        return Value;
    };
    Values->addRow(QStringLiteral("Programmversion"), Version);
    lblBdeVersion = AddValue("BDE-Version");
    lblSpeicher = AddValue("Arbeitsspeicher");
    lblBetriebssystem = AddValue("Betriebsystem");
    lblFirma = AddValue("Firma");
    lblName = AddValue("Name");
    lblComputerName = AddValue("Computer-Name");
    lblBenutzerName = AddValue("Benutzer-Name");

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(OKButton);
    Buttons->addStretch();

    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Head);
    Layout->addLayout(Values);
    Layout->addLayout(Buttons);
}

// Filled before QDialog sizes the box to its contents and centres it; filled
// in the show event, the texts arrived after the centring and the box grew
// to the right and down.
void TAboutBox::setVisible(bool Visible)
{
    if (Visible && !isVisible())
        Fuellen();
    TForm::setVisible(Visible);
}

void TAboutBox::Fuellen()
{
    ProductName->SetCaption(EditionCaption());
    ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    // The 3D labels size themselves to their captions; the layout keeps that room.
    for (TLabel3D* Label : {ProductName, Label3D2}) {
        // Without a painter the call serves to measure only: the size comes back in Extent. The
        // caption and the enlarged font must be set before this, or the minimum size would fit
        // another text.
        QRect Extent;
        Label->DoDrawText(nullptr, Extent, true);
        Label->setMinimumSize(Extent.size());
    }
    lblBdeVersion->setText(GetBdeVersionText());
    lblSpeicher->setText(SysInfo.TotalMemory());
    lblBetriebssystem->setText(SysInfo.OperatingSystem() + QStringLiteral(" Vers. ") + SysInfo.WinVersion());
    // Company and name fall back separately: with RegFirma empty and RegName set, the box shows
    // the machine's organisation beside the registered name.
    lblFirma->setText(Settings.RegFirma.isEmpty() ? SysInfo.Organisation() : Settings.RegFirma);
    lblName->setText(Settings.RegName.isEmpty() ? SysInfo.Owner() : Settings.RegName);
    lblComputerName->setText(SysInfo.ComputerName());
    lblBenutzerName->setText(SysInfo.UserName());
}
