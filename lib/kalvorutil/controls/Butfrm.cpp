/*
 * Moves and closes a window without a system frame, using its own caption panel as the title bar.
 * The panel's mouse handlers run a press, move and release sequence that shares Dragging and the
 * press point: a move shifts only a rubber-band outline, and the window itself jumps once on
 * release. OnEndMoving then reports what lay under the pointer, and closing asks OnCloseQuery
 * first.
 */
#include "lib/kalvorutil/controls/Butfrm.h"

#include "lib/jximports/controls/JXLabel.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QRubberBand>

TRollUp::TRollUp(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      pnContainer(new TJXPanel(this)), CaptionPanel(new TJXPanel(pnContainer)),
      CloseButton(new QPushButton(QStringLiteral("X"), CaptionPanel)),
      FocusRect(new QRubberBand(QRubberBand::Rectangle))
{
    pnContainer->SetCaption(QString());
    pnContainer->SetBorderStyle(bsSingle);
    pnContainer->SetBorderIndent(2);
    pnContainer->SetAlign(alClient);

    CaptionPanel->setGeometry(0, 0, 100, 15);
    CaptionPanel->SetAlign(alTop);
    CaptionPanel->SetBorderStyle(bsNone);
    CaptionPanel->SetColor(clNavy);
    CaptionPanel->SetFontColor(clWhite);
    CaptionPanel->SetCaptionAlignHorz(haLeft);
    QFont CaptionFont = CaptionPanel->font();
    CaptionFont.setPixelSize(9);
    CaptionPanel->setFont(CaptionFont);

    QFont Bold = CloseButton->font();
    Bold.setBold(true);
    CloseButton->setFont(Bold);
    CloseButton->setFixedSize(15, 13);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);

    // No layout holds the close button, so the caption has to move it whenever its width changes.
    CaptionPanel->OnResize = [this](QObject*) { KeepCloseButtonRight(); };
    CaptionPanel->OnMouseDown = [this](QObject*, TMouseButton B, TShiftState, int X, int Y) {
        CaptionMouseDown(B, {X, Y});
    };
    CaptionPanel->OnMouseMove = [this](QObject*, TShiftState, int X, int Y) {
        CaptionMouseMove({X, Y});
    };
    CaptionPanel->OnMouseUp = [this](QObject*, TMouseButton B, TShiftState, int X, int Y) {
        CaptionMouseUp(B, {X, Y});
    };
    KeepCloseButtonRight();
}

TRollUp::~TRollUp()
{
    // The rubber band was created without a parent, so Qt does not delete it along with the
    // window.
    delete FocusRect;
}

void TRollUp::KeepCloseButtonRight()
{
    CloseButton->move(CaptionPanel->width() - CloseButton->width(), 0);
}

void TRollUp::closeEvent(QCloseEvent* Event)
{
    bool CanClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, CanClose);
    if (CanClose)
        Event->accept();
    else
        Event->ignore();
}

void TRollUp::CaptionMouseDown(TMouseButton Button, QPoint Local)
{
    if (Button != mbLeft)
        return;
    // The grab brings later moves and the release here even when the pointer has left the caption;
    // CaptionMouseUp ends it.
    CaptionPanel->grabMouse();
    Dragging = true;
    DownLocal = Local;
    DownGlobal = CaptionPanel->mapToGlobal(Local);
    FocusRect->setGeometry(frameGeometry());
    FocusRect->show();
}

void TRollUp::CaptionMouseMove(QPoint Local)
{
    if (!Dragging)
        return;
    // Measured from the press, not from the last move, since the window stays put meanwhile:
    // pressed at (100, 100) and now at (130, 90), the outline lies 30 right and 10 up.
    const QPoint Moved = CaptionPanel->mapToGlobal(Local) - DownGlobal;
    FocusRect->setGeometry(frameGeometry().translated(Moved));
}

void TRollUp::CaptionMouseUp(TMouseButton Button, QPoint Local)
{
    if (Button != mbLeft || !Dragging)
        return;
    const QPoint Global = CaptionPanel->mapToGlobal(Local);
    // Looked up before move() puts this window's own caption under the release point.
    QWidget* Target = FindControlAt(Global);
    CaptionPanel->releaseMouse();
    FocusRect->hide();
    Dragging = false;
    move(pos() + Global - DownGlobal);
    const QPoint At = Target ? Target->mapFromGlobal(Global) : Global;
    if (OnEndMoving)
        OnEndMoving(CaptionPanel, Target, At.x(), At.y(), DownLocal.x(), DownLocal.y());
}
