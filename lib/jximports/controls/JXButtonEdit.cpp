#include "lib/jximports/controls/JXButtonEdit.h"

#include "lib/jximports/controls/EditButtons.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

QString ButtonBitmapName(TJXBEBitmap Bitmap)
{
    static const char* const Names[] = {"Left", "Up", "Right", "Down", "Dots"};
    return QString::fromLatin1(Names[Bitmap]);
}

// ---------------------------------------------------------------------------
// The button

TJXBEButton::TJXBEButton(TJXCustomButtonEdit* Owner) : QWidget(Owner), FOwner(Owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    resize(style()->pixelMetric(QStyle::PM_ScrollBarExtent), Owner->height());
    FNormal = EditButtonPicture(QStringLiteral("TJXBEDOWN"));
    FDisabled = EditButtonPicture(QStringLiteral("TJXBEDOWNDIS"));
}

void TJXBEButton::SetBitmap(TJXBEBitmap Value)
{
    if (Value == FBitmap)
        return;
    FBitmap = Value;
    FNormal = EditButtonPicture(QStringLiteral("TJXBE") + ButtonBitmapName(Value));
    FDisabled = EditButtonPicture(QStringLiteral("TJXBE") + ButtonBitmapName(Value) + QStringLiteral("Dis"));
    update();
}

void TJXBEButton::SetButtonEnabled(bool Value)
{
    FEnabled = Value;
    update();
}

void TJXBEButton::SetLook(bool ThreeD, bool Single)
{
    FThreeD = ThreeD;
    FSingle = Single;
    update();
}

void TJXBEButton::paintEvent(QPaintEvent*)
{
    FOwner->DoOnGetButtonBitmap(FNormal, FDisabled);
    QPainter P(this);
    PaintEditButton(P, rect(), palette(), FThreeD, FSingle, FPressed, FEnabled ? FNormal : FDisabled,
                    QSize(12, 12));
}

void TJXBEButton::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton || !FEnabled)
        return;
    FPressed = true;
    update();
}

void TJXBEButton::mouseMoveEvent(QMouseEvent* Event)
{
    if (!(Event->buttons() & Qt::LeftButton) || !FEnabled)
        return;
    const bool Inside = rect().contains(Event->position().toPoint());
    if (Inside != FPressed) {
        FPressed = Inside;
        update();
    }
}

void TJXBEButton::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton || !FEnabled)
        return;
    const bool Click = FPressed && rect().contains(Event->position().toPoint());
    FPressed = false;
    update();
    if (Click && OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------
// The edit

TJXCustomButtonEdit::TJXCustomButtonEdit(QWidget* Parent) : QLineEdit(Parent)
{
    FButton = new TJXBEButton(this);
    FButton->OnClick = [this](QObject*) { ButtonClick(); };
    AlignControls();
    SetEditRect();
}

QRect TJXCustomButtonEdit::ClientRect() const
{
    return hasFrame() ? rect().adjusted(2, 2, -2, -2) : rect();
}

void TJXCustomButtonEdit::SetEditRect()
{
    const QRect Client = ClientRect();
    QRect R(0, 0, Client.width(), Client.height());
    if (!hasFrame())
        R.setLeft(2);
    if (FButtonVisible)
        R.setRight(R.right() - FButton->width());
    if (!FCorrectLeft)
        R.setLeft(R.left() + 1);
    if (FCorrectTop)
        R.setTop(1);
    DoSetEditRect(R);
    FEditRect = R;
    // The line edit keeps its text inside its own contents rectangle; the
    // margins narrow that to R.
    setTextMargins(R.left(), R.top(), Client.width() - 1 - R.right(), 0);
}

void TJXCustomButtonEdit::AlignControls()
{
    QRect R = ClientRect();
    if (hasFrame() && !FCtl3D)
        R.adjust(0, 1, -1, -1);
    FButton->SetLook(FCtl3D, hasFrame());
    FButton->setGeometry(R.right() + 1 - FButton->width(), R.top(), FButton->width(), R.height());
}

void TJXCustomButtonEdit::SetButtonEnabled(bool Value)
{
    if (FButtonEnabledParent && Value != isEnabled())
        return;
    FButton->SetButtonEnabled(Value);
}

void TJXCustomButtonEdit::SetButtonEnabledParent(bool Value)
{
    FButtonEnabledParent = Value;
    if (Value)
        FButton->SetButtonEnabled(isEnabled());
}

void TJXCustomButtonEdit::SetButtonVisible(bool Value)
{
    FButtonVisible = Value;
    FButton->setVisible(Value);
    SetEditRect();
}

void TJXCustomButtonEdit::SetButtonWidth(int Value)
{
    if (Value > ClientRect().width())
        return;
    FButton->resize(qMax(Value, 0), FButton->height());
    AlignControls();
    SetEditRect();
}

void TJXCustomButtonEdit::SetCorrectLeft(bool Value)
{
    FCorrectLeft = Value;
    SetEditRect();
}

void TJXCustomButtonEdit::SetCorrectTop(bool Value)
{
    FCorrectTop = Value;
    SetEditRect();
}

void TJXCustomButtonEdit::SetCtl3D(bool Value)
{
    FCtl3D = Value;
    AlignControls();
}

void TJXCustomButtonEdit::DoOnGetButtonBitmap(QImage& NormalBmp, QImage& DisabledBmp)
{
    if (OnGetButtonBitmap)
        OnGetButtonBitmap(this, NormalBmp, DisabledBmp);
}

void TJXCustomButtonEdit::DoButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

void TJXCustomButtonEdit::ClickButton()
{
    if (FButtonVisible && FButton->ButtonEnabled())
        ButtonClick();
}

void TJXCustomButtonEdit::ButtonClick()
{
    update();
    DoButtonClick();
    if (DropDownMenu) {
        // Right-aligned: the menu's right edge under the edit's right edge.
        const QPoint Corner = mapToGlobal(QPoint(width(), height()));
        DropDownMenu->popup(Corner - QPoint(DropDownMenu->sizeHint().width(), 0));
    }
}

void TJXCustomButtonEdit::PasteText(const QString& Text)
{
    QString T = Text;
    T.remove(QLatin1Char('\r'));
    T.remove(QLatin1Char('\n'));
    insert(T);
}

void TJXCustomButtonEdit::keyPressEvent(QKeyEvent* Event)
{
    const int Key = Event->key();
    const Qt::KeyboardModifiers Mods = Event->modifiers() & ~Qt::KeypadModifier;
    const bool IsEnter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    const bool Alt = Mods == Qt::AltModifier;
    auto Click = [&] {
        int None = 0;
        if (OnKeyDown)
            OnKeyDown(this, None, ShiftStateOf(Event->modifiers(), Qt::NoButton));
        ButtonClick();
    };
    if (IsEnter && Mods == Qt::NoModifier && FButtonClickEnter) {
        Click();
        return;
    }
    if (IsEnter && Alt && FButtonClickArrow && ButtonBitmap() == bmDots) {
        Click();
        return;
    }
    if (Alt && FButtonClickArrow &&
        (Key == Qt::Key_Left || Key == Qt::Key_Up || Key == Qt::Key_Right || Key == Qt::Key_Down)) {
        const bool Matches = (Key == Qt::Key_Left && ButtonBitmap() == bmLeft) ||
                             (Key == Qt::Key_Up && ButtonBitmap() == bmUp) ||
                             (Key == Qt::Key_Right && ButtonBitmap() == bmRight) ||
                             (Key == Qt::Key_Down && ButtonBitmap() == bmDown);
        if (Matches)
            Click();
        return;   // any other Alt+arrow is dropped unseen
    }
    int K = Key;
    if (OnKeyDown)
        OnKeyDown(this, K, ShiftStateOf(Event->modifiers(), Qt::NoButton));
    if (K == 0)
        return;
    if (Event->matches(QKeySequence::Paste)) {
        if (!isReadOnly())
            PasteText(QApplication::clipboard()->text());
        return;
    }
    if (IsEnter) {
        Event->ignore();   // never a line break; left to the dialog
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TJXCustomButtonEdit::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    if (FAutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
    if (OnEnter)
        OnEnter(this);
}

void TJXCustomButtonEdit::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    if (OnExit)
        OnExit(this);
}

void TJXCustomButtonEdit::resizeEvent(QResizeEvent* Event)
{
    QLineEdit::resizeEvent(Event);
    if (ClientRect().width() < FButton->width())
        FButton->resize(qMax(ClientRect().width(), 0), FButton->height());
    AlignControls();
    SetEditRect();
}

void TJXCustomButtonEdit::changeEvent(QEvent* Event)
{
    QLineEdit::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange && FButtonEnabledParent)
        FButton->SetButtonEnabled(isEnabled());
}
