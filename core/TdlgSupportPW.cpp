/*
 * Asks for a password and ends with mrOk or mrCancel. The constructor builds the form and installs
 * it as event filter, showEvent empties the entry, and OK and F4 both lead to btnSaveClick, which
 * lets Gate judge the text for Datum. Wrong entries are counted in Gate, not here, so they add up
 * over several dialogs. Datum and Gate are read at the click and can be replaced until then.
 */
#include "core/TdlgSupportPW.h"

#include "lib/jximports/system/MessageDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* HeaderLabel(QWidget* Parent)
{
    // The second sentence starts its own line. A run of blanks to push it
    // there only worked for one font and width and left "Er" behind.
    auto* Label = new QLabel(QStringLiteral("Dieser Programmteil ist geschützt!\n"
                                            "Er lässt sich nur über ein Passwort freigeben, welches Sie "
                                            "telefonisch vom Kalvor Software-Support erhalten."),
                             Parent);
    Label->setObjectName(QStringLiteral("lblHeader"));
    Label->setTextFormat(Qt::PlainText);
    // Wraps at the form's fixed width of 360, so the height follows the font.
    Label->setWordWrap(true);
    Label->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Label->setMargin(6);
    return Label;
}

}  // namespace

TdlgSupportPW::TdlgSupportPW(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("dlgSupportPW"));
    HelpContext = 9999;
    edtPassword = new QLineEdit(this);
    auto* Prompt = new QLabel(QStringLiteral("&Passwort"), this);
    Prompt->setBuddy(edtPassword);
    btnSave = new QPushButton(QStringLiteral("&OK"), this);
    btnSave->setDefault(true);
    btnDont = new QPushButton(QStringLiteral("&Abbrechen"), this);
    connect(btnSave, &QPushButton::clicked, this, &TdlgSupportPW::btnSaveClick);
    connect(btnDont, &QPushButton::clicked, this, &TdlgSupportPW::reject);

    auto* Entry = new QHBoxLayout;
    Entry->addWidget(Prompt);
    Entry->addWidget(edtPassword);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnSave);
    Buttons->addWidget(btnDont);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(HeaderLabel(this));
    Layout->addLayout(Entry);
    Layout->addLayout(Buttons);
    setFixedWidth(360);

    // Covers the controls that exist now; one added further down would miss F4.
    installEventFilter(this);
    for (QWidget* Control : findChildren<QWidget*>())
        Control->installEventFilter(this);

    setWindowTitle(QStringLiteral("Quorbel Support-Passwort"));
    // Sounds at construction, before the form is shown.
    MessageBeep(TBeepKind::Warning);
}

void TdlgSupportPW::btnSaveClick()
{
    // Read before Accepts, which may lock the gate by counting this entry: the entry that causes
    // the lock is still reported as a wrong password, the next one as locked.
    const bool SchonGesperrt = Gate->Locked();
    if (Gate->Accepts(edtPassword->text(), Datum)) {
        done(mrOk);
        return;
    }
    MessageBeep(TBeepKind::Warning);
    // Once locked even the right password fails; the same text as for a
    // wrong one sent the user and the support after a mistyped number.
    if (SchonGesperrt)
        ShowMessage(QStringLiteral("Nach zu vielen falschen Eingaben nimmt das Programm kein Support-Passwort mehr an.") +
                    QChar(13) + QStringLiteral("Bitte beenden Sie das Programm und starten Sie es neu, dann können Sie "
                                               "das Support-Passwort wieder eingeben."));
    else
        ShowMessage(QStringLiteral("Leider kein gültiges Support-Passwort"));
    // A failed entry closes the dialog as well; another try needs a new call.
    done(mrCancel);
}

void TdlgSupportPW::showEvent(QShowEvent* Event)
{
    TForm::showEvent(Event);
    // A form shown again starts without the earlier entry.
    edtPassword->clear();
    edtPassword->setFocus();
}

// The form sees F4 before its controls do.
bool TdlgSupportPW::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        // The keypad flag is masked out, while Alt+F4 or Shift+F4 fail the comparison and pass on.
        if (Key->key() == Qt::Key_F4 && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            btnSave->click();
            // True swallows the key, so the focused control does not get it.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
