/*
 * Builds the selection dialog in code and hands its ticks to TFormularDruck, which does the
 * printing. One index runs through everything: the position of a box is also the index of its
 * caption, its tick and its report. The start button collects the ticks through Haken, prints, and
 * then sets the modal result.
 */
#include "documents/FormularAuswahl.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/help/HelpService.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor; it does not own the dialog.
TdlgFormularAuswahl* dlgFormularAuswahl = nullptr;

TdlgFormularAuswahl::TdlgFormularAuswahl(TPlanSitzung& S, QWidget* Owner) : TForm(Owner), Sitzung(S)
{
    dlgFormularAuswahl = this;
    setObjectName(QStringLiteral("dlgFormularAuswahl"));
    setWindowTitle(QStringLiteral("Formular-Auswahl"));
    HelpContext = 44;
    Label1 = new QLabel(QString::fromUtf8("Welche Formulare möchten Sie drucken/senden ?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Label1);
    // The local array lets one loop create the boxes; the named members are assigned from it
    // afterwards and must keep the same order.
    std::array<QCheckBox*, FormularAnzahl> B{};
    for (int I = 0; I < FormularAnzahl; ++I) {
        B[size_t(I)] = new QCheckBox(TFormularDruck::Caption(I), this);
        // Index 0 becomes "chbHKP", index 3 "chbFormular03".
        B[size_t(I)]->setObjectName(I == 0 ? QStringLiteral("chbHKP") : QString::asprintf("chbFormular%.2d", I));
        Layout->addWidget(B[size_t(I)]);
    }
    chbHKP = B[0];
    chbFormular01 = B[1];
    chbFormular02 = B[2];
    chbFormular03 = B[3];
    chbFormular04 = B[4];
    chbFormular05 = B[5];
    chbFormular06 = B[6];
    chbHKP->setChecked(true);
    // The box is created all the same, so the indexes of the later ones do not shift. Haken leaves
    // it out while it is hidden.
    chbFormular03->setVisible(false);

    btnOK = new QPushButton(QStringLiteral("&Starten"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    connect(btnOK, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { HelpService().ShowContext(HelpContext); });
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnOK);
    Knoepfe->addWidget(btnCancel);
    Knoepfe->addWidget(btnHelp);
    Layout->addSpacing(8);
    Layout->addLayout(Knoepfe);
}

TdlgFormularAuswahl::~TdlgFormularAuswahl()
{
    // If a newer dialog has taken over the pointer, the end of the older one must not clear it.
    if (dlgFormularAuswahl == this)
        dlgFormularAuswahl = nullptr;
}

std::array<QCheckBox*, FormularAnzahl> TdlgFormularAuswahl::Boxen() const
{
    return {chbHKP, chbFormular01, chbFormular02, chbFormular03, chbFormular04, chbFormular05, chbFormular06};
}

TFormularHaken TdlgFormularAuswahl::Haken() const
{
    TFormularHaken H{};
    const auto B = Boxen();
    // isVisibleTo asks whether the box would show along with the dialog. Plain isVisible would be
    // false for every box while the dialog itself is not on screen, and no tick would count.
    for (size_t I = 0; I < B.size(); ++I)
        H[I] = B[I]->isChecked() && B[I]->isVisibleTo(this);
    return H;
}

// The result is set only after the run has returned, and it is mrOk also when the run ended early
// at the printer dialog.
void TdlgFormularAuswahl::btnOKClick()
{
    TFormularDruck(Sitzung).Drucken(Haken());
    SetModalResult(mrOk);
}

// The temporary object holds nothing but the session reference, so no state is kept between calls.
void TdlgFormularAuswahl::PraxisZeilenFuellen()
{
    TFormularDruck(Sitzung).PraxisZeilenFuellen();
}
