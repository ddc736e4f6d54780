#pragma once
// Modal message and input boxes built from code: a caption, a text, an optional
// icon, up to eight buttons with German standard captions or free texts, an
// optional input field, a position and an optional time limit. Every message,
// question, input and beep of the program passes here (see MsgResponder.h for
// the scripted answers of tests).
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

#include <climits>
#include <variant>

// Standard buttons: fixed caption and built-in glyph; the box returns the value.
constexpr int msgHilfe = -217, msgAbbruch = -216, msgEnde = -215, msgBeenden = -214,
              msgAbbrechen = -213, msgSchliessen = -212, msgIgnorieren = -211,
              msgWiederholen = -210, msgWeiter = -209, msgZurueck = -208, msgOk = -207,
              msgKeine = -206, msgNeinFuerAlle = -205, msgNein = -204, msgAlle = -203,
              msgJaFuerAlle = -202, msgJa = -201;
constexpr int msgKeinButton = -200;  // "no button" as default or cancel value

// Icons (also as glyph: msgNoPicture). A QImage of one's own may stand in.
constexpr int msgIconStop = -105, msgIconWarnung = -104, msgIconInfo = -103,
              msgIconFrage = -102, msgIconLogo = -101, msgNoPicture = -100;
constexpr int msgOwnGlyph = -106;    // glyph: the built-in glyph of the button's value
constexpr int msgCentred = INT_MAX;  // coordinate that centres the box

// A button: a standard value (other integers give a caption-less button that
// returns 0) or a caption (the box returns the button's position 0 to 7).
using TMsgButton = std::variant<int, QString>;
// An icon or glyph: one of the codes above or a picture of one's own.
using TMsgPicture = std::variant<int, QImage>;

enum class TMsgCharCase { Normal, Upper, Lower };

// Shows a centred box; returns the closing button's value, or CancelButton when closed otherwise.
int MsgOut(const QString& Caption, const QString& Text, const TMsgPicture& Icon,
           const QList<TMsgButton>& Buttons, const QList<TMsgPicture>& Glyphs,
           int DefaultButton, int CancelButton);
// MsgOut at X, Y (negative: right or bottom edge at -X, -Y; msgCentred: centred).
int MsgOutXY(const QString& Caption, const QString& Text, const TMsgPicture& Icon,
             const QList<TMsgButton>& Buttons, const QList<TMsgPicture>& Glyphs,
             int DefaultButton, int CancelButton, int X, int Y);
// MsgOut with an input field; Value is read and written back whichever button closed the box.
int MsgInp(const QString& Caption, const QString& Text, const TMsgPicture& Icon,
           const QList<TMsgButton>& Buttons, const QList<TMsgPicture>& Glyphs,
           int DefaultButton, int CancelButton, TMsgCharCase CharCase, QChar PasswordChar,
           int MaxLength, QString& Value);
// MsgInp at X, Y as MsgOutXY.
int MsgInpXY(const QString& Caption, const QString& Text, const TMsgPicture& Icon,
             const QList<TMsgButton>& Buttons, const QList<TMsgPicture>& Glyphs,
             int DefaultButton, int CancelButton, TMsgCharCase CharCase, QChar PasswordChar,
             int MaxLength, QString& Value, int X, int Y);
// A box that closes itself after IntervalMs (-215); -200 at once for an empty text or interval 0.
int MsgTime(const QString& Caption, const QString& Text, const TMsgPicture& Icon,
            int CancelButton, int IntervalMs);
// Shows type and value of Value for diagnosis (text of MsgShowText, one "&Ok" button).
void MsgShow(const QVariant& Value);
// The text MsgShow shows: "Integer-Typ:" CR LF "42" and so on; empty for other types.
QString MsgShowText(const QVariant& Value);
