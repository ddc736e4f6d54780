/*
 * Fills the print half of a split record from the user's ticks. Execute keeps a pointer to the
 * caller's record, copies the preselection into it and runs the dialog modally; the two print
 * buttons then write their answer through that pointer and close. Both close with mrOk, so the
 * caller tells them apart by BelegNichtDrucken or by the record. TBelegSplitFenster only forwards
 * to the form it owns, and its title and combined setting are to be set before Execute, which
 * blocks.
 */
#include "costing/TdlgBelegSplit.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order is the record's index: box i is preselected from byte i and answers in byte i + 9, so
// "Kulanz" (7) answers in byte 16.
const char* const Belege[9] = {"Kasse 1",  "Kasse 2",  "Privat 1", "Privat 2",   "Privat 3",
                               "Privat 4", "Privat 5", "Kulanz",   "Reklamation"};

// The boxes that "Alles auf einen Beleg" switches off: the seven cost-bearer
// groups; "Kulanz" and "Reklamation" stay.
constexpr int Zusammengefasst = 7;

}  // namespace

TdlgBelegSplit::TdlgBelegSplit(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("dlgBelegSplit"));
    setWindowTitle(QStringLiteral("Beleg-Splitting"));
    HelpContext = 182;
    GroupBox1 = new QGroupBox(QStringLiteral("zu druckende Belege :"), this);
    auto* Raster = new QGridLayout(GroupBox1);
    for (int i = 0; i < 9; ++i) {
        chbBeleg[size_t(i)] = new QCheckBox(QString::fromUtf8(Belege[i]), GroupBox1);
        // Fills column by column, five rows each: box 6 lands in row 1, column 1.
        Raster->addWidget(chbBeleg[size_t(i)], i % 5, i / 5);
    }
    chbZusammen = new QCheckBox(QStringLiteral("Alles auf einen Beleg"), this);
    chbZusammen->setObjectName(QStringLiteral("chbZusammen"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    btnNichtDrucken = new QPushButton(QStringLiteral("&Nicht drucken"), this);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Hilfe"), this);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch(1);
    for (QPushButton* B : {OKBtn, btnNichtDrucken, CancelBtn, HelpBtn})
        Knoepfe->addWidget(B);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(GroupBox1);
    Layout->addWidget(chbZusammen);
    Layout->addLayout(Knoepfe);

    // toggled also fires when code changes the box, so AllesAufEinenBelegSetzen updates the group
    // boxes too.
    connect(chbZusammen, &QCheckBox::toggled, this, [this] { chbZusammenClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(btnNichtDrucken, &QPushButton::clicked, this, [this] { btnNichtDruckenClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { CallMsgHelpHandler(HelpContext); });
}

int TdlgBelegSplit::Execute(TBelegSplitAuswahl& A)
{
    Auswahl = &A;
    for (size_t i = 0; i < 9; ++i) {
        // Written before the user answers, so this copy remains in the record after a cancel;
        // bytes 18 to 20 then keep their old values.
        A[i + 9] = A[i];
        chbBeleg[i]->setChecked(A[i + 9]);
    }
    // Until a button says otherwise the user has not agreed to a print.
    BelegNichtDrucken = true;
    MessageBeep(TBeepKind::Warning);
    return ShowModal();
}

void TdlgBelegSplit::FormShow()
{
    HelpContext = 39;
    // toggled fires only on a change, so the enabled state is brought in line at each showing.
    chbZusammenClick();
}

void TdlgBelegSplit::chbZusammenClick()
{
    const bool Zusammen = chbZusammen->isChecked();
    // Disabling leaves the ticks as they are, and OKBtnClick still stores them.
    for (int i = 0; i < Zusammengefasst; ++i)
        chbBeleg[size_t(i)]->setEnabled(!Zusammen);
}

void TdlgBelegSplit::OKBtnClick()
{
    if (Auswahl) {
        TBelegSplitAuswahl& A = *Auswahl;
        for (size_t i = 0; i < 9; ++i)
            A[i + 9] = chbBeleg[i]->isChecked();
        const bool Zusammen = chbZusammen->isChecked();
        // With the combined box ticked, bytes 18, 19, 20 become 1, 1, 0; otherwise 0, 0, 1.
        A[18] = Zusammen;
        A[19] = Zusammen;
        A[20] = !Zusammen;
    }
    BelegNichtDrucken = false;
    SetModalResult(mrOk);
}

void TdlgBelegSplit::btnNichtDruckenClick()
{
    if (Auswahl) {
        TBelegSplitAuswahl& A = *Auswahl;
        for (size_t i = 9; i <= 17; ++i)
            A[i] = false;
        const bool Zusammen = chbZusammen->isChecked();
        // Byte 19 is cleared even when the combined box is ticked, giving 1, 0, 0; bytes 18 and 20
        // still record that choice.
        A[18] = Zusammen;
        A[19] = false;
        A[20] = !Zusammen;
    }
    BelegNichtDrucken = true;
    SetModalResult(mrOk);
}

TBelegSplitFenster::TBelegSplitFenster(QWidget* Owner) : Form(std::make_unique<TdlgBelegSplit>(Owner)) {}

void TBelegSplitFenster::SetCaption(const QString& Text)
{
    Form->setWindowTitle(Text);
}

void TBelegSplitFenster::AllesAufEinenBelegSetzen(bool An)
{
    Form->chbZusammen->setChecked(An);
}

int TBelegSplitFenster::Execute(TBelegSplitAuswahl& Auswahl)
{
    return Form->Execute(Auswahl);
}
