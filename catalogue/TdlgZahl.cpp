/*
 * Asks for a quantity in a modal dialog and turns the typed text into a number. Prepare fills the
 * field, FormCloseQuery checks the text when OK tries to close and puts the number into Wert, and
 * AskQuantity hands Wert to the caller after OK.
 */
#include "catalogue/TdlgZahl.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "platform/os/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// "1,5" gives 1.5, but "1.234,5" has two separators and is refused. "1.234" is read as a little
// over one, not as a thousand.
std::optional<double> MengeLesen(const QString& Text)
{
    QString T = Text.trimmed();
    if (T.count(QLatin1Char(',')) + T.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    T.replace(QLatin1Char(','), QLatin1Char('.'));
    bool Ok = false;
    const double Wert = T.toDouble(&Ok);
    if (!Ok || !std::isfinite(Wert))
        return std::nullopt;
    return Wert;
}

TdlgZahl::TdlgZahl(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("dlgZahl"));
    setWindowTitle(QStringLiteral("Menge eingeben :"));
    Label1 = new QLabel(this);
    edZahl = new QLineEdit(this);
    edZahl->setAlignment(Qt::AlignRight);
    Label1->setBuddy(edZahl);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(OKBtn);
    Knoepfe->addWidget(CancelBtn);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Label1);
    Layout->addWidget(edZahl);
    Layout->addLayout(Knoepfe);
    // The buttons just set the result; the text is checked in FormCloseQuery.
    connect(OKBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    setMinimumWidth(MsgTitleWidth(windowTitle()));
}

// Wert starts as the offered number, so Menge has a value before OK.
void TdlgZahl::Prepare(const QString& Prompt, double Quantity)
{
    Wert = Quantity;
    Label1->setText(Prompt);
    edZahl->setText(FormatFloat(QStringLiteral("0.00"), Quantity));
    edZahl->selectAll();
    edZahl->setFocus();
}

int TdlgZahl::AskQuantity(const QString& Prompt, double& Quantity)
{
    Prepare(Prompt, Quantity);
    const int Result = ShowModal();
    if (Result == mrOk)
        Quantity = Wert;
    return Result;
}

void TdlgZahl::FormCloseQuery(bool& CanClose)
{
    // Cancel skips the check, so unreadable text can't hold the dialog open.
    if (ModalResult() != mrOk)
        return;
    const std::optional<double> Eingabe = MengeLesen(edZahl->text());
    if (!Eingabe) {
        MessageBeep(TBeepKind::Warning);
        edZahl->selectAll();
        edZahl->setFocus();
        CanClose = false;
        return;
    }
    Wert = *Eingabe;
}
