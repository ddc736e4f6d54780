/*
 * Asks for one line of text, either in the shared dialog or through a scripted responder.
 * RegisterAskTextDialog creates the dialog and installs a handler that picks one of the two for
 * each question. Both ways apply the same defaults and return an empty text unless OK was chosen,
 * so a caller cannot tell a cancelled question from an empty answer.
 */
#include "core/TdlgFragen.h"

#include "core/PrGlobal.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgFragen* dlgFragen = nullptr;

TdlgFragen::TdlgFragen(QWidget* Owner) : TForm(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    HelpContext = 9999;
    setObjectName(QStringLiteral("dlgFragen"));
    setWindowTitle(QStringLiteral("Abfrage ?"));
    Label1 = new QLabel(this);
    Label1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Label1->setWordWrap(true);
    Edit1 = new QLineEdit(this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(OKBtn);
    Buttons->addWidget(CancelBtn);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Label1, 1);
    Layout->addWidget(Edit1);
    Layout->addLayout(Buttons);
    resize(388, 143);
}

QString TdlgFragen::Execute(const QString& Prompt, const QString& Default, int MaxLength, int Context)
{
    HelpContext = Context > 0 ? Context : 9999;
    Label1->setText(Prompt);
    // The limit is set before the text: the instance is reused, and a limit of 10 from the last
    // question would cut a default of 20 characters.
    Edit1->setMaxLength(MaxLength > 0 ? MaxLength : 32767);
    Edit1->setText(Default);
    Edit1->selectAll();
    Edit1->setFocus();
    return ShowModal() == mrOk ? Edit1->text() : QString();
}

namespace {
// While scripted answers stand in for the program's boxes, they stand in for
// this dialog too: the same question with its length and help context.
QString ScriptedAnswer(const QString& Prompt, const QString& Default, int MaxLength, int HelpContext)
{
    const int Laenge = MaxLength > 0 ? MaxLength : 32767;
    MsgRequest R;
    R.Kind = MsgRequest::TKind::Input;
    R.Caption = QStringLiteral("Abfrage ?");
    R.Text = Prompt;
    R.Buttons = {msgOk, msgAbbrechen};
    R.DefaultButton = msgOk;
    R.CancelButton = msgAbbrechen;
    R.Input = Default;
    R.MaxLength = Laenge;
    R.HelpContext = HelpContext > 0 ? HelpContext : 9999;
    // Holds a scripted answer to the limit the edit field would enforce: with a length of 5,
    // "ABCDEFG" comes back as "ABCDE".
    return RunMsgRequest(R) == msgOk ? R.Input.left(Laenge) : QString();
}
}  // namespace

void RegisterAskTextDialog(QWidget* Owner)
{
    // A second call changes nothing, even with another Owner.
    if (dlgFragen)
        return;
    dlgFragen = new TdlgFragen(Owner);
    // The handler calls through dlgFragen, so both are cleared together when the dialog goes.
    QObject::connect(dlgFragen, &QObject::destroyed, [] {
        dlgFragen = nullptr;
        SetAskTextHandler(nullptr);
    });
    // The responder is looked up at each question, so it may be set or removed after the
    // registration.
    SetAskTextHandler([](const QString& Prompt, const QString& Default, int MaxLength, int HelpContext) {
        return GetMsgResponder() ? ScriptedAnswer(Prompt, Default, MaxLength, HelpContext)
                                 : dlgFragen->Execute(Prompt, Default, MaxLength, HelpContext);
    });
}
