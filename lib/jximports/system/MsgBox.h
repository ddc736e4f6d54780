#pragma once
// The one road of every box and beep: the responder when one is installed,
// else the real box; the transcript either way.
#include "lib/jximports/system/MsgResponder.h"

#include <QImage>

// The program's name ("Quorbel", "Vashel"), title of the plain messages and of
// every box whose caption is empty; until the program sets it, the toolkit's
// application name.
QString ApplicationTitle();
void SetApplicationTitle(const QString& Title);
// Shows or answers Request; input boxes get the field's text back in Request.Input.
int RunMsgRequest(MsgRequest& Request);
// The width a box needs to show its title whole: the title in the bold
// application font, and the title bar's icon, buttons and margins.
constexpr int MsgTitleBarExtra = 112;
int MsgTitleWidth(const QString& Title);
// The title as the window system shows it: followed by " — " and the
// application's display name, unless the title holds that name already.
QString MsgTitleAsShown(const QString& Title);
// On in a host whose title bars add its name to every title (the form
// designer): each box is then at least as wide as its title as shown. Off in
// the program, whose boxes keep the widths their layout rules give them.
void SetMsgTitlesWithHostName(bool On);
// Caption of a standard button value (-217 to -201), else empty.
QString MsgButtonCaption(int Value);
// Built-in glyph 0 to 13 (18 x 17); a null image for other numbers.
QImage MsgGlyph(int Number);
// The help handler of MessageDlg.h, called when a help button with a context is pressed.
void CallMsgHelpHandler(int HelpContext);
