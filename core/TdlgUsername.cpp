/*
 * Collects a user name and a password without checking them; Login hands both entries to its
 * caller when the dialog ends with mrOk. showEvent prepares the fields before they appear, and
 * eventFilter passes key presses from the form and its controls to FormKeyDown, which turns them
 * into focus moves or button clicks. The validator and the style belong to the line edits they
 * serve, so they go with the form.
 */
#include "core/TdlgUsername.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Typed lower case appears upper case, as user names are stored.
class TUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // QLineEdit takes over the text changed through Input, so typing smith shows SMITH; Acceptable
    // means that no character is refused.
    State validate(QString& Input, int&) const override
    {
        Input = Input.toUpper();
        return Acceptable;
    }
};

// "*" for every character of the password, whatever the platform's bullet.
class TAsteriskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Return) const override
    {
        if (Hint == SH_LineEdit_PasswordCharacter)
            return '*';
        // Other hints go to the style underneath, so the field otherwise looks like its neighbour.
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

QLabel* RightLabel(const QString& Text, QWidget* Parent)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return Label;
}

}  // namespace

TdlgUsername::TdlgUsername(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("dlgUsername"));
    HelpContext = 131;
    auto* Frame = new QFrame(this);
    Frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Edit1 = new QLineEdit(Frame);
    Edit1->setValidator(new TUpperCaseValidator(Edit1));
    Edit2 = new QLineEdit(Frame);
    Edit2->setEchoMode(QLineEdit::Password);
    auto* Asterisk = new TAsteriskStyle;
    // setStyle does not take ownership; the parent makes Edit2 delete the style.
    Asterisk->setParent(Edit2);
    Edit2->setStyle(Asterisk);
    auto* Fields = new QGridLayout(Frame);
    Fields->addWidget(RightLabel(QStringLiteral("Benutzer-Name"), Frame), 0, 0);
    Fields->addWidget(Edit1, 0, 1);
    Fields->addWidget(RightLabel(QStringLiteral("Kennwort"), Frame), 1, 0);
    Fields->addWidget(Edit2, 1, 1);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("&Abbrechen"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Hilfe"), this);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TdlgUsername::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { CallMsgHelpHandler(HelpContext); });
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    for (QPushButton* B : {OKBtn, CancelBtn, HelpBtn})
        Buttons->addWidget(B);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Frame);
    Layout->addLayout(Buttons);
    Layout->setSizeConstraint(QLayout::SetFixedSize);
    // The window's size follows its fields; they are made wide enough for the
    // title to stay whole.
    const QMargins Rand = Layout->contentsMargins();
    // The margins lie outside the frame: a title of 300 with margins of 9 on both sides needs a
    // frame of 282.
    Frame->setMinimumWidth(MsgTitleWidth(QStringLiteral("Quorbel Benutzer anmelden")) - Rand.left() - Rand.right());

    installEventFilter(this);
    // The search is recursive, so the fields inside Frame are reached too.
    for (QWidget* Control : findChildren<QWidget*>())
        Control->installEventFilter(this);
}

bool TdlgUsername::Login(QString& Name, QString& Password)
{
    // After a cancel Name and Password keep the values the caller passed in.
    if (ShowModal() != mrOk)
        return false;
    Name = Edit1->text();
    Password = Edit2->text();
    return true;
}

void TdlgUsername::showEvent(QShowEvent* Event)
{
    TForm::showEvent(Event);
    setWindowTitle(QStringLiteral("Quorbel Benutzer anmelden"));
    // Without a current user the name from the last showing stays.
    if (!CurrentUser.isEmpty())
        Edit1->setText(CurrentUser);
    Edit2->clear();
    Edit1->setFocus();
    // Selected, so that typing replaces the offered name.
    Edit1->selectAll();
}

// The form sees every key before its controls do.
bool TdlgUsername::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        // Enter on the number pad carries KeypadModifier; left in, it would not count as plain.
        if (FormKeyDown(Key->key(), Key->modifiers() & ~Qt::KeypadModifier))
            return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

bool TdlgUsername::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    // Exact comparisons: Ctrl+Shift+Down is neither and falls through to false, which leaves the
    // key to the control.
    const bool Plain = Shift == Qt::NoModifier;
    const bool Ctrl = Shift == Qt::ControlModifier;
    // Return moves on even from a button, so it does not confirm; F4 or a press of OK does that.
    if ((Plain && (Key == Qt::Key_Return || Key == Qt::Key_Enter)) || (Ctrl && Key == Qt::Key_Down))
        focusNextChild();
    else if (Ctrl && Key == Qt::Key_Up)
        focusPreviousChild();
    else if (Key == Qt::Key_Escape)
        CancelBtn->click();
    else if (Plain && Key == Qt::Key_F4)
        OKBtn->click();
    else
        return false;
    return true;
}
