/*
 * Packs a parameter list or a command into a single binary frame and unpacks it again. The
 * encoders build the body first, because the header in front of it carries its length. Decode
 * keeps no state between calls: the receiver passes everything collected so far and repeats the
 * call with more bytes while the result is Incomplete. Once header and size agree, the kind
 * selects the body decoder, which must use up the body exactly.
 */
#include "lib/jximports/system/OneInstFrame.h"

#include <QStringDecoder>
#include <QtEndian>

namespace OneInstFrame {

namespace {

constexpr char Magic[4] = {'Q', 'B', 'O', 'I'};
constexpr quint16 Version = 1;
// Three fields of four bytes: command, WParam and LParam.
constexpr qsizetype CommandBodySize = 12;

// Callers name T explicitly, which fixes the field's width on the wire whatever type the argument
// has.
template <typename T>
void Append(QByteArray& Out, T Value)
{
    char Bytes[sizeof(T)];
    qToLittleEndian(Value, Bytes);
    Out.append(Bytes, sizeof(T));
}

// The length counts the body alone: a command frame declares 12 and is 24 bytes long.
QByteArray WithHeader(Kind FrameKind, const QByteArray& Body)
{
    QByteArray Out(Magic, sizeof(Magic));
    Append<quint16>(Out, Version);
    Append<quint16>(Out, static_cast<quint16>(FrameKind));
    Append<quint32>(Out, static_cast<quint32>(Body.size()));
    return Out + Body;
}

// Reads little-endian numbers and strings from a body; any read past its end
// marks the reader as failed.
class BodyReader {
public:
    explicit BodyReader(QByteArrayView Body) : Body(Body) {}
    bool Failed = false;

    template <typename T>
    T Read()
    {
        // Pos never passes the end, so the subtraction cannot go negative. A failed read returns
        // zero and leaves Pos where it was.
        if (Body.size() - Pos < qsizetype(sizeof(T))) {
            Failed = true;
            return T();
        }
        T Value = qFromLittleEndian<T>(Body.data() + Pos);
        Pos += sizeof(T);
        return Value;
    }

    QString ReadText()
    {
        quint32 Length = Read<quint32>();
        // The length comes from the sender and must be checked before slicing, as sliced requires
        // a range inside the view.
        if (Failed || Body.size() - Pos < qsizetype(Length)) {
            Failed = true;
            return QString();
        }
        QStringDecoder Utf8(QStringDecoder::Utf8);
        QString Text = Utf8(Body.sliced(Pos, Length));
        Failed = Utf8.hasError();
        Pos += Length;
        return Text;
    }

    bool AtEnd() const { return Pos == Body.size(); }

private:
    QByteArrayView Body;
    qsizetype Pos = 0;
};

bool DecodeParams(QByteArrayView Body, TMessage& Out)
{
    BodyReader Reader(Body);
    quint32 Count = Reader.Read<quint32>();
    // Every string needs at least its length field, which bounds the count
    // before anything is reserved for it.
    if (Reader.Failed || Count == 0 || Count > quint32(Body.size() / 4))
        return false;
    QStringList Params;
    for (quint32 i = 0; i < Count && !Reader.Failed; ++i)
        Params << Reader.ReadText();
    // Bytes left after the last string mean that count and content disagree. Out is untouched on
    // this path.
    if (Reader.Failed || !Reader.AtEnd())
        return false;
    Out = TMessage{Kind::Params, Params};
    return true;
}

bool DecodeCommand(QByteArrayView Body, TMessage& Out)
{
    // With the size fixed here, the three reads below cannot fail.
    if (Body.size() != CommandBodySize)
        return false;
    BodyReader Reader(Body);
    Out = TMessage{Kind::Command, {}};
    Out.Command = Reader.Read<quint32>();
    Out.WParam = Reader.Read<qint32>();
    Out.LParam = Reader.Read<qint32>();
    return true;
}

}  // namespace

// The list {"ab"} gives a body of 4 + 4 + 2 = 10 bytes and a frame of 22. An empty list can be
// encoded, but Decode rejects its count of 0.
QByteArray EncodeParams(const QStringList& Params)
{
    QByteArray Body;
    Append<quint32>(Body, static_cast<quint32>(Params.size()));
    for (const QString& Param : Params) {
        QByteArray Utf8 = Param.toUtf8();
        Append<quint32>(Body, static_cast<quint32>(Utf8.size()));
        Body += Utf8;
    }
    return WithHeader(Kind::Params, Body);
}

QByteArray EncodeCommand(quint32 Command, qint32 WParam, qint32 LParam)
{
    QByteArray Body;
    Append<quint32>(Body, Command);
    Append<qint32>(Body, WParam);
    Append<qint32>(Body, LParam);
    return WithHeader(Kind::Command, Body);
}

Status Decode(const QByteArray& Buffer, TMessage& Out)
{
    QByteArrayView Received(Buffer);
    // Compares only as much of the magic as has arrived: "QB" is Incomplete, while "QX" is
    // Malformed at once.
    QByteArrayView MagicPart = Received.first(qMin<qsizetype>(Received.size(), sizeof(Magic)));
    if (MagicPart != QByteArrayView(Magic, MagicPart.size()))
        return Status::Malformed;
    if (Received.size() < HeaderSize)
        return Status::Incomplete;
    BodyReader Header(Received.first(HeaderSize).sliced(sizeof(Magic)));
    quint16 FrameVersion = Header.Read<quint16>();
    quint16 FrameKind = Header.Read<quint16>();
    quint32 BodyLength = Header.Read<quint32>();
    // Checked before waiting for the body, so an oversized declaration (above 1048564 bytes) ends
    // the exchange without collecting it.
    if (FrameVersion != Version || BodyLength > quint32(MaxFrameSize - HeaderSize))
        return Status::Malformed;
    qsizetype FrameSize = HeaderSize + qsizetype(BodyLength);
    if (Received.size() < FrameSize)
        return Status::Incomplete;
    if (Received.size() > FrameSize)
        return Status::Malformed;
    QByteArrayView Body = Received.sliced(HeaderSize);
    // Stays false for an unknown kind, which makes the frame Malformed.
    bool Ok = false;
    if (FrameKind == quint16(Kind::Params))
        Ok = DecodeParams(Body, Out);
    else if (FrameKind == quint16(Kind::Command))
        Ok = DecodeCommand(Body, Out);
    return Ok ? Status::Complete : Status::Malformed;
}

}  // namespace OneInstFrame
