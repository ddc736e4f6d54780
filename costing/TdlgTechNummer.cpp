/*
 * Prompts for a technician number in a small modal dialog whose buttons end it with different
 * modal results. Execute loads the prompt and the present number, runs the dialog and hands the
 * edited text back after OK or "Alles" only. The search button fills the same field from the
 * address table, if one was given.
 */
#include "costing/TdlgTechNummer.h"

#include "core/TdlgSuchen.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "platform/engine/TTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TdlgTechNummer::TdlgTechNummer(TTable* AAdressen, QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      Adressen(AAdressen)
{
    setObjectName(QStringLiteral("dlgTechNummer"));
    setWindowTitle(QStringLiteral("Techniker Abfrage"));
    HelpContext = 203;
    lblPrompt = new QLabel(this);
    lblPrompt->setWordWrap(true);
    edTech = new QLineEdit(this);
    edTech->setObjectName(QStringLiteral("edTech"));
    edTech->setMaxLength(10);
    // textEdited reports typing but not setText, so the correction inside does not call itself.
    // For the same reason, text set by Execute or by the search keeps its case.
    connect(edTech, &QLineEdit::textEdited, edTech, [this](const QString& T) {
        if (T != T.toUpper()) {
            // setText moves the cursor to the end; without restoring it, typing in the middle of
            // the number would jump.
            const int Pos = edTech->cursorPosition();
            edTech->setText(T.toUpper());
            edTech->setCursorPosition(Pos);
        }
    });
    btnSuchen = new QToolButton(this);
    btnSuchen->setText(QStringLiteral("..."));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    btnAlles = new QPushButton(QStringLiteral("&Alles"), this);
    btnAlles->setToolTip(QStringLiteral("alle folgenden Abfragen auf diesen Techniker setzen"));
    CancelBtn = new QPushButton(QStringLiteral("Abbruch"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnSplitten = new QPushButton(QStringLiteral("Splitten F5"), this);
    btnSplitten->setToolTip(QStringLiteral("Leistung auf verschieden Techniker / Abteilungen aufsplitten"));

    auto* Eingabe = new QHBoxLayout;
    Eingabe->addWidget(edTech, 1);
    Eingabe->addWidget(btnSuchen);
    auto* Knoepfe = new QHBoxLayout;
    for (QPushButton* B : {OKBtn, btnAlles, CancelBtn, HelpBtn, btnSplitten})
        Knoepfe->addWidget(B);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(lblPrompt);
    Layout->addLayout(Eingabe);
    Layout->addLayout(Knoepfe);

    connect(OKBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnAlles, &QPushButton::clicked, this, [this] { SetModalResult(mrAll); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { CallMsgHelpHandler(HelpContext); });
    connect(btnSuchen, &QToolButton::clicked, this, [this] { AtControlEdge([this] { SucheTechniker(); }); });
}

// Techniker is both input and output. After any result other than mrOk or mrAll the caller's value
// is unchanged, even if the field was edited.
int TdlgTechNummer::Execute(const QString& Prompt, QString& Techniker, bool Splitten)
{
    lblPrompt->setText(Prompt);
    edTech->setText(Techniker);
    edTech->selectAll();
    edTech->setFocus();
    btnSplitten->setVisible(Splitten);
    const int Ergebnis = ShowModal();
    if (Ergebnis == mrOk || Ergebnis == mrAll)
        Techniker = edTech->text();
    return Ergebnis;
}

void TdlgTechNummer::SucheTechniker()
{
    // Without an address table the search button does nothing.
    if (!Adressen)
        return;
    TdlgSuchen Suche(this);
    // The number is cut to 10 characters because setText should not exceed what can be typed; any
    // result but 1 keeps the field.
    if (Suche.SucheAdresse(*Adressen, 2) == 1)
        edTech->setText(Adressen->FieldByName(QStringLiteral("Nummer")).AsString().left(10));
    // Focus returns to the field whether or not something was chosen.
    edTech->setFocus();
}
