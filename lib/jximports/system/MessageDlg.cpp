/*
 * Turns a set of button flags and a box type into a MsgRequest, runs it through RunMsgRequest()
 * and translates the button value that comes back into an mr result. The message functions go
 * through ShowDlg(), which leans on the DlgButtons table in both directions: flags to values
 * before the call, value to result after it. Input boxes and beeps fill a request of their own
 * instead. The help handler is the one piece of state kept between calls.
 */
#include "lib/jximports/system/MessageDlg.h"

#include "lib/jximports/system/MsgBox.h"

#include <QGuiApplication>

namespace {

struct DlgButton {
    TMsgDlgBtn Button;
    int Value;
    int Result;
};

// The row order is the order of the buttons in the box, and it also decides which button
// DefaultValue() finds first.
const DlgButton DlgButtons[] = {
    {mbYes, msgJa, mrYes},          {mbNo, msgNein, mrNo},
    {mbOK, msgOk, mrOk},            {mbCancel, msgAbbrechen, mrCancel},
    {mbAbort, msgAbbruch, mrAbort}, {mbRetry, msgWiederholen, mrRetry},
    {mbIgnore, msgIgnorieren, mrIgnore}, {mbAll, msgAlle, mrAll},
    {mbHelp, msgHilfe, mrNone},
};

std::function<void(int)> HelpHandler;

QString TypeCaption(TMsgDlgType Type)
{
    switch (Type) {
    case mtWarning: return QStringLiteral("Warnung");
    case mtError: return QStringLiteral("Fehler");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Bestätigen");
    case mtCustom: break;
    }
    return ApplicationTitle();
}

int TypeIcon(TMsgDlgType Type)
{
    switch (Type) {
    case mtWarning: return msgIconWarnung;
    case mtError: return msgIconStop;
    case mtInformation: return msgIconInfo;
    case mtConfirmation: return msgIconFrage;
    case mtCustom: break;
    }
    return msgNoPicture;
}

// OK, else Yes, else the first button is the default; Cancel, else No, else OK
// answers Escape.
int DefaultValue(TMsgDlgButtons Buttons)
{
    if (Buttons & mbOK)
        return msgOk;
    if (Buttons & mbYes)
        return msgJa;
    // mbAbortRetryIgnore has neither OK nor Yes, so the first matching row, msgAbbruch, becomes
    // the default.
    for (const DlgButton& B : DlgButtons)
        if (Buttons & B.Button)
            return B.Value;
    return msgKeinButton;
}

int CancelValue(TMsgDlgButtons Buttons)
{
    if (Buttons & mbCancel)
        return msgAbbrechen;
    if (Buttons & mbNo)
        return msgNein;
    if (Buttons & mbOK)
        return msgOk;
    return msgKeinButton;
}

int ResultOf(int Value)
{
    // The help row is skipped, so a box closed by a help button without a context gives mrCancel,
    // as does msgKeinButton, which has no row.
    for (const DlgButton& B : DlgButtons)
        if (B.Value == Value && B.Button != mbHelp)
            return B.Result;
    return mrCancel;
}

int ShowDlg(const QString& Caption, const QString& Text, TMsgDlgType Type,
            TMsgDlgButtons Buttons, int HelpContext, int X, int Y)
{
    // Must come before the button loop below, or the added help button would not be in the
    // request.
    if (HelpContext > 0)
        Buttons |= mbHelp;
    MsgRequest R;
    R.Caption = Caption;
    R.Text = Text;
    R.Icon = TypeIcon(Type);
    for (const DlgButton& B : DlgButtons)
        if (Buttons & B.Button)
            R.Buttons.append(B.Value);
    R.DefaultButton = DefaultValue(Buttons);
    R.CancelButton = CancelValue(Buttons);
    R.HelpContext = HelpContext;
    R.X = X;
    R.Y = Y;
    return ResultOf(RunMsgRequest(R));
}

}  // namespace

int MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpContext)
{
    return ShowDlg(TypeCaption(Type), Text, Type, Buttons, HelpContext, msgCentred, msgCentred);
}

int MessageDlgPos(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpContext,
                  int X, int Y)
{
    return ShowDlg(TypeCaption(Type), Text, Type, Buttons, HelpContext, X, Y);
}

int MessageBox(const QString& Text, const QString& Caption, TMsgDlgButtons Buttons, TMsgDlgType Type)
{
    return ShowDlg(Caption, Text, Type, Buttons, 0, msgCentred, msgCentred);
}

void ShowMessage(const QString& Text)
{
    ShowDlg(ApplicationTitle(), Text, mtCustom, mbOK, 0, msgCentred, msgCentred);
}

bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value)
{
    MsgRequest R;
    R.Kind = MsgRequest::TKind::Input;
    R.Caption = Caption;
    R.Text = Prompt;
    R.Buttons = {msgOk, msgAbbrechen};
    R.DefaultButton = msgOk;
    R.CancelButton = msgAbbrechen;
    R.Input = Value;
    // RunMsgRequest() may write to R.Input whichever button was pressed, so the text is copied to
    // Value only after msgOk.
    if (RunMsgRequest(R) != msgOk)
        return false;
    Value = R.Input;
    return true;
}

QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default)
{
    QString Value = Default;
    // The result can be ignored because Value still holds Default when the box was not left by OK.
    InputQuery(Caption, Prompt, Value);
    return Value;
}

void MessageBeep(TBeepKind Kind)
{
    MsgRequest R;
    R.Kind = MsgRequest::TKind::Beep;
    R.Beep = Kind;
    RunMsgRequest(R);
}

void SetMsgHelpHandler(std::function<void(int HelpContext)> Handler)
{
    HelpHandler = std::move(Handler);
}

void CallMsgHelpHandler(int HelpContext)
{
    // Calling an empty std::function throws, so without a handler the help button does nothing.
    if (HelpHandler)
        HelpHandler(HelpContext);
}
