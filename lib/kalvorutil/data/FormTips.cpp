/*
 * Shows a modal dialog with one tip at a time, starting at a random one and stepping round the
 * list. FormShow runs on each real show: it fills empty lists with placeholders, seeds the
 * generator and picks the tip. Closing goes through done, which empties the lists, so they have to
 * be filled again before the next show. Keys are seen first by an event filter on the child
 * controls, which hands them to FormKeyDown.
 */
#include "lib/kalvorutil/data/FormTips.h"

#include "lib/jximports/system/MessageDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QColor PanelColor(255, 255, 222);

// Empty means that FormShow seeds from the clock. The static sits inside the function, so it is
// built on first use whatever the order of static initialisation.
std::optional<quint32>& FixedSeed()
{
    static std::optional<quint32> Seed;
    return Seed;
}

QRandomGenerator& TipGenerator()
{
    static QRandomGenerator Generator;
    return Generator;
}

// A lit bulb: yellow glass over a grey screw base, with a few rays.
QPixmap LightBulb()
{
    QPixmap Picture(40, 48);
    Picture.fill(Qt::transparent);
    QPainter P(&Picture);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(QColor(200, 150, 0), 2));
    for (const QLineF& Ray : {QLineF(20, 1, 20, 5), QLineF(5, 8, 8, 11), QLineF(35, 8, 32, 11),
                              QLineF(1, 20, 5, 20), QLineF(39, 20, 35, 20)})
        P.drawLine(Ray);
    QPainterPath Glass;
    Glass.addEllipse(QRectF(8, 8, 24, 24));
    Glass.addRect(QRectF(14, 26, 12, 8));
    P.setPen(QPen(QColor(120, 90, 0), 1.5));
    P.setBrush(QColor(255, 230, 60));
    // Merging circle and neck into one outline keeps the pen from drawing their overlapping edges
    // inside the glass.
    P.drawPath(Glass.simplified());
    P.setPen(QPen(QColor(60, 60, 60), 1));
    P.setBrush(QColor(170, 170, 170));
    P.drawRect(QRectF(14, 34, 12, 9));
    for (qreal Y : {37.0, 40.0})
        P.drawLine(QLineF(14, Y, 26, Y));
    P.setBrush(QColor(60, 60, 60));
    P.drawEllipse(QRectF(17, 43, 6, 4));
    return Picture;
}

// A green check mark for the closing button.
QPixmap CheckMark()
{
    QPixmap Glyph(16, 16);
    Glyph.fill(Qt::transparent);
    QPainter P(&Glyph);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    return Glyph;
}

}  // namespace

// Takes effect at the next FormShow; a fixed seed with the same number of tips gives the same
// first tip each time.
void SetTipSeed(std::optional<quint32> Seed)
{
    FixedSeed() = Seed;
}

TTipForm::TTipForm(QWidget* Parent) : QDialog(Parent)
{
    FormCreate();
}

TTipForm::~TTipForm() = default;

int TTipForm::ShowModal()
{
    return exec();
}

void TTipForm::FormCreate()
{
    setWindowTitle(QStringLiteral("TipForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint
                   | Qt::WindowCloseButtonHint);

    TipHeader = new QLabel(QStringLiteral("TipHeader"), this);
    QFont HeaderFont(QStringLiteral("Times New Roman"));
    HeaderFont.setStyleHint(QFont::Serif);  // the system's serif face where Times New Roman is missing
    HeaderFont.setPixelSize(24);
    HeaderFont.setBold(true);
    HeaderFont.setItalic(true);
    TipHeader->setFont(HeaderFont);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    QPalette PanelPalette = Panel1->palette();
    PanelPalette.setColor(QPalette::Window, PanelColor);
    Panel1->setPalette(PanelPalette);
    Image1 = new QLabel(Panel1);
    Image1->setPixmap(LightBulb());
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    TipHelp = new QLabel(Panel1);
    QFont HelpFont = TipHelp->font();
    HelpFont.setBold(true);
    TipHelp->setFont(HelpFont);
    TipHelp->setWordWrap(true);
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    ShowAtStart = new QCheckBox(QStringLiteral("diesen Dialog beim nächsten Mal wieder anzeigen"), this);
    ShowAtStart->setChecked(true);
    Next = new QPushButton(QStringLiteral("&Nächster Tip"), this);
    BitBtn1 = new QPushButton(QIcon(CheckMark()), QStringLiteral("&Schließen"), this);
    BitBtn1->setDefault(true);

    auto* Text = new QVBoxLayout;
    Text->addWidget(TipHelp);
    Text->addWidget(Memo1, 1);
    auto* PanelLayout = new QHBoxLayout(Panel1);
    PanelLayout->addWidget(Image1, 0, Qt::AlignTop);
    PanelLayout->addLayout(Text, 1);
    Panel1->setMinimumSize(400, 170);
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(ShowAtStart);
    Buttons->addStretch(1);
    Buttons->addWidget(Next);
    Buttons->addWidget(BitBtn1);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(TipHeader);
    Layout->addWidget(Panel1, 1);
    Layout->addLayout(Buttons);
    // Ties the dialog to its layout's size hint, so the user cannot resize it; the panel's minimum
    // size keeps room for the text.
    Layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Next, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Has to come after all controls are built, since the filter reaches only children that exist
    // by now.
    PreviewKeysOf(this);
}

// The search is recursive, so inner widgets such as the memo's viewport are covered as well.
void TTipForm::PreviewKeysOf(QWidget* Control)
{
    for (QWidget* Child : Control->findChildren<QWidget*>())
        Child->installEventFilter(this);
}

void TTipForm::FormShow()
{
    // The placeholder goes in before the size is tested and the index drawn: an empty list becomes
    // one tip, Next is disabled and the draw has a range of at least one.
    if (Tips.isEmpty())
        Tips << QStringLiteral("Kein Tip vorhanden... ");
    if (TipHeaders.isEmpty())
        TipHeaders << QStringLiteral(" ");
    if (Tips.size() == 1)
        Next->setEnabled(false);
    TipGenerator().seed(FixedSeed().value_or(quint32(QDateTime::currentMSecsSinceEpoch())));
    // The bound is exclusive: five tips give an index from 0 to 4.
    TipIndex = int(TipGenerator().bounded(quint32(Tips.size())));
    ShowCurrentTip();
}

// Headers may be fewer than tips: with three tips and one header, the second and third tip appear
// with an empty header. The memo is cleared first because appending would add to the previous tip.
void TTipForm::ShowCurrentTip()
{
    Memo1->clear();
    Memo1->appendPlainText(Tips.value(TipIndex));
    TipHelp->setText(TipIndex < TipHeaders.size() ? TipHeaders.at(TipIndex) : QString());
}

void TTipForm::NextClick()
{
    if (Tips.isEmpty())
        return;
    // Wraps at the end: with three tips the index runs 0, 1, 2, 0.
    TipIndex = TipIndex + 1 < Tips.size() ? TipIndex + 1 : 0;
    ShowCurrentTip();
}

void TTipForm::FormClose()
{
    Tips.clear();
    TipHeaders.clear();
}

// Setting Key to 0 tells the caller that the key is used up; otherwise it goes on to the control.
// Plain Return moves the focus like Tab instead of pressing the default button, and Escape closes
// whatever the modifiers. Up and Down count only with Ctrl alone, which leaves the plain arrows to
// the memo for scrolling.
void TTipForm::FormKeyDown(QObject*, int& Key, TShiftState Shift)
{
    const bool Return = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    const bool UpDown = Key == Qt::Key_Up || Key == Qt::Key_Down;
    if (Return && Shift == TShiftState()) {
        SelectNext(true);
        Key = 0;
    } else if (Key == Qt::Key_Escape) {
        done(mrCancel);
        Key = 0;
    } else if (UpDown && Shift == TShiftState(ssCtrl)) {
        SelectNext(Key == Qt::Key_Down);
        Key = 0;
    }
}

// Goes by the form's own focus control, which it keeps also while another
// window is active, where Qt's own tab chain walk would start from nothing.
void TTipForm::SelectNext(bool Forward)
{
    // With no focus control the walk starts at the form itself. The focus chain is a ring, so the
    // loop ends on coming back to the start, leaving the focus alone if nothing qualifies.
    QWidget* From = focusWidget() ? focusWidget() : this;
    QWidget* Control = From;
    do {
        Control = Forward ? Control->nextInFocusChain() : Control->previousInFocusChain();
        // Skips the form and whatever cannot take the focus by Tab, is hidden or is disabled, such
        // as Next when there is a single tip.
        if (Control != this && isAncestorOf(Control) && (Control->focusPolicy() & Qt::TabFocus)
            && Control->isVisibleTo(this) && Control->isEnabled()) {
            Control->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    } while (Control != From);
}

bool TTipForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(Watched, Event);
    auto* KeyEvent = static_cast<QKeyEvent*>(Event);
    int Key = KeyEvent->key();
    FormKeyDown(Watched, Key, ShiftStateOf(KeyEvent->modifiers(), Qt::NoButton));
    // True stops the event here, so the control never sees a key the form has used.
    return Key == 0;
}

// Keys reach the form itself only when no control has the focus; those its
// controls let through were already seen by the filter.
void TTipForm::keyPressEvent(QKeyEvent* Event)
{
    QWidget* Focus = focusWidget();
    if (!Focus || Focus == this) {
        int Key = Event->key();
        FormKeyDown(this, Key, ShiftStateOf(Event->modifiers(), Qt::NoButton));
        if (Key == 0)
            return;
    }
    QDialog::keyPressEvent(Event);
}

void TTipForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; they must not draw a new tip or move the dialog.
    if (Event->spontaneous())
        return;
    FormShow();
    // Follows FormShow because the tip's header can change the size needed, and precedes the
    // centring, which uses the final size.
    adjustSize();
    if (QScreen* Screen = screen()) {
        const QSize Frame = frameGeometry().size();
        move(Screen->availableGeometry().center() - QPoint(Frame.width() / 2, Frame.height() / 2));
    }
}

// Close button, Escape and reject all meet here, so the lists are emptied however the dialog is
// closed.
void TTipForm::done(int Result)
{
    FormClose();
    QDialog::done(Result);
}

// QDialog also calls this for the title bar's close box, which therefore returns mrCancel like the
// button.
void TTipForm::reject()
{
    done(mrCancel);
}
