#pragma once
// The everyday boxes of the screens, all built on MsgOut/MsgInp: typed
// messages and questions, the plain message, input boxes and beeps.
#include "lib/jximports/system/MsgResponder.h"

#include <QString>

#include <functional>

// Results of MessageDlg, MessageBox and modal forms.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
              mrYes = 6, mrNo = 7, mrAll = 8;

// Type of a box: its icon and caption ("Warnung", "Fehler", "Information",
// "Bestätigen"; mtCustom: the application's title and no icon).
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons, combined with |; shown in this order.
enum TMsgDlgBtn : unsigned {
    mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32,
    mbIgnore = 64, mbAll = 128, mbHelp = 256,
};
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// A centred box of the type with the buttons; a help button shows when HelpContext > 0. Returns mrYes etc.
int MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpContext = 0);
// MessageDlg with its top left corner at X, Y (rules of MsgOutXY).
int MessageDlgPos(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpContext,
                  int X, int Y);
// MessageDlg with a caption of one's own.
int MessageBox(const QString& Text, const QString& Caption, TMsgDlgButtons Buttons, TMsgDlgType Type);
// The plain message: the application's title, no icon, an OK button.
void ShowMessage(const QString& Text);
// Asks for a text; the entered text on OK, else Default.
QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default);
// Asks for a text starting with Value; true and Value changed on OK, false and Value kept otherwise.
bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value);
// The warning, question, information or error beep, or the plain beep.
void MessageBeep(TBeepKind Kind);
// Called with the context when a box's help button is pressed (the help viewer sets it).
void SetMsgHelpHandler(std::function<void(int HelpContext)> Handler);
