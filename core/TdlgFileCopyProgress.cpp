/*
 * Shows how far a long operation has come while the caller's own loop keeps the thread busy.
 * Start, Progress and Finish are called in this order; Running, set between the first and the
 * last, refuses a close, and each step lets Qt handle its events, as no event loop runs meanwhile.
 */
#include "core/TdlgFileCopyProgress.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TdlgFileCopyProgress* dlgFileCopyProgress = nullptr;

TdlgFileCopyProgress::TdlgFileCopyProgress(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("dlgFileCopyProgress"));
    auto* Panel = new QFrame(this);
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblHeader = new QLabel(QStringLiteral("Dateien werden kopiert. Bitte warten..."), Panel);
    lblHeader->setAlignment(Qt::AlignCenter);
    lblProgress = new QLabel(Panel);
    ProgressBar = new QProgressBar(Panel);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    auto* Line = new QHBoxLayout;
    Line->addWidget(new QLabel(QStringLiteral("Fortschritt:"), Panel));
    Line->addWidget(lblProgress, 1);
    auto* Inner = new QVBoxLayout(Panel);
    Inner->addWidget(lblHeader);
    Inner->addLayout(Line);
    Inner->addWidget(ProgressBar);
    auto* Outer = new QVBoxLayout(this);
    Outer->setContentsMargins(0, 0, 0, 0);
    Outer->addWidget(Panel);
    resize(320, 130);
    // Only the address is compared, since destroyed is emitted when the window's own members are
    // already gone.
    connect(this, &QObject::destroyed, [this] {
        if (dlgFileCopyProgress == this)
            dlgFileCopyProgress = nullptr;
    });
}

void TdlgFileCopyProgress::Start(int Maximum, const QString& Header)
{
    Running = true;
    if (!Header.isEmpty())
        lblHeader->setText(Header);
    // A maximum of 0 would turn the bar into Qt's busy indicator, hence 100.
    ProgressBar->setMaximum(Maximum > 0 ? Maximum : 100);
    show();
    QApplication::processEvents();
}

void TdlgFileCopyProgress::Progress(int Position, const QString& Text)
{
    // Capped because QProgressBar ignores values beyond its maximum: at 99 of 100 a step gives
    // 100, and further steps stay there.
    if (Position < 0)
        ProgressBar->setValue(std::min(ProgressBar->value() + 1, ProgressBar->maximum()));
    else if (Position > 0)
        ProgressBar->setValue(Position);
    if (!Text.isEmpty())
        lblProgress->setText(Text);
    Repaint();
}

void TdlgFileCopyProgress::Finish()
{
    lblProgress->clear();
    ProgressBar->setValue(ProgressBar->maximum());
    Repaint();
    // Override cursors form a stack and each restore takes off one, so this runs until none is
    // left.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Running = false;
    hide();
}

void TdlgFileCopyProgress::Repaint()
{
    repaint();
    QApplication::processEvents();
}
