/*
 * Shows progress texts in a fixed, centred window while the caller does blocking work. The
 * constructor enters the window in frmMailVersenden; ShowStatus can then be called repeatedly,
 * ahead of the single steps.
 */
#include "core/TfrmMailVersenden.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfrmMailVersenden* frmMailVersenden = nullptr;

TfrmMailVersenden::TfrmMailVersenden(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmMailVersenden"));
    setWindowTitle(QStringLiteral("Mail versenden"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont Bold = lblStatus->font();
    Bold.setBold(true);
    lblStatus->setFont(Bold);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setWordWrap(true);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(lblStatus);
    setFixedSize(340, 110);
    // Needs the fixed size set above: on a 1920 by 1080 screen the corner is 959 - 169 and 539 -
    // 54, that is 790, 485.
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->geometry().center() - rect().center());
    frmMailVersenden = this;
}

TfrmMailVersenden::~TfrmMailVersenden()
{
    if (frmMailVersenden == this)
        frmMailVersenden = nullptr;
}

void TfrmMailVersenden::ShowStatus(const QString& Text)
{
    lblStatus->setText(Text);
    if (!isVisible())
        show();
    // Runs waiting events at once, user input included.
    QApplication::processEvents();
}
