#pragma once
// The one message a second start (or a local command) sends to the running
// instance over its socket. Little-endian:
//   magic "QBOI", format version (u16), kind (u16), body length (u32), body.
// Parameters body: count (u32), then per string its UTF-8 length (u32) and bytes.
// Command body: command (u32), two numbers (i32 each).
// A connection carries exactly one frame; anything else is dropped.
#include <QByteArray>
#include <QStringList>

namespace OneInstFrame {

constexpr qsizetype MaxFrameSize = 1 << 20;
constexpr qsizetype HeaderSize = 12;

enum class Kind : quint16 { Params = 1, Command = 2 };

struct TMessage {
    Kind MessageKind = Kind::Params;
    QStringList Params;  // ParamStr(0) first; never empty in a decoded frame
    quint32 Command = 0;
    qint32 WParam = 0;
    qint32 LParam = 0;
};

QByteArray EncodeParams(const QStringList& Params);
QByteArray EncodeCommand(quint32 Command, qint32 WParam, qint32 LParam);

enum class Status { Incomplete, Complete, Malformed };
// Judges what has arrived so far; Out is filled when the frame is complete.
// More bytes than the frame declares, more than MaxFrameSize, a wrong magic or
// version, a count that does not fit the body or text that is not UTF-8 are
// all Malformed.
Status Decode(const QByteArray& Buffer, TMessage& Out);

}  // namespace OneInstFrame
