/*
 * Round-trips parameter lists and commands through the frame encoder and decoder, then feeds the
 * decoder damaged bytes. Good frames come from EncodeParams or EncodeCommand, and most broken ones
 * are made by patching such a frame. The patches rely on the layout: version at byte 4, kind at
 * byte 6, body length at byte 8, body from HeaderSize on. A change of that layout has to be
 * followed here.
 */
#include "lib/jximports/system/OneInstFrame.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace OneInstFrame;

namespace {

// Frame is taken by value, so the caller's bytes stay as they are; it must hold at least 12 bytes,
// since the length fills bytes 8 to 11.
QByteArray WithBodyLength(QByteArray Frame, quint32 Length)
{
    qToLittleEndian(Length, Frame.data() + 8);
    return Frame;
}

}  // namespace

TEST(OneInstFrame, ParameterListsSurviveWholeAndInOrder)
{
    const QStringList Cases[] = {
        {QStringLiteral("/opt/quorbel/quorbel")},
        {QStringLiteral("/p"), QString(), QStringLiteral("Müller Zähne.svp"), QStringLiteral("a \"b\" ; $HOME")},
        {QStringLiteral("/p"), QString(400, QLatin1Char('x')), QStringLiteral("€"), QStringLiteral("zehnter"),
         QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
         QStringLiteral("8"), QStringLiteral("elfter")},
    };
    for (const QStringList& Params : Cases) {
        SCOPED_TRACE(Params.join(QLatin1Char('|')).toStdString());
        TMessage Out;
        ASSERT_EQ(Decode(EncodeParams(Params), Out), Status::Complete);
        EXPECT_EQ(Out.MessageKind, Kind::Params);
        EXPECT_EQ(Out.Params, Params);
    }
}

TEST(OneInstFrame, CommandCarriesItsKindAndBothNumbers)
{
    TMessage Out;
    ASSERT_EQ(Decode(EncodeCommand(1, 12345, -54321), Out), Status::Complete);
    EXPECT_EQ(Out.MessageKind, Kind::Command);
    EXPECT_EQ(Out.Command, 1u);
    EXPECT_EQ(Out.WParam, 12345);
    EXPECT_EQ(Out.LParam, -54321);
}

TEST(OneInstFrame, EveryPrefixOfAFrameIsIncomplete)
{
    QByteArray Frame = EncodeParams({QStringLiteral("/p"), QStringLiteral("Zähne")});
    // Starts at 0, so an empty buffer also has to count as Incomplete, and stops one byte short of
    // the whole frame.
    for (qsizetype n = 0; n < Frame.size(); ++n) {
        TMessage Out;
        EXPECT_EQ(Decode(Frame.left(n), Out), Status::Incomplete) << n;
    }
}

TEST(OneInstFrame, BrokenFramesAreMalformed)
{
    QByteArray Good = EncodeParams({QStringLiteral("/p"), QStringLiteral("a")});
    QByteArray BadUtf8 = Good;
    // The last byte is the text "a", and 0xFF never occurs in UTF-8.
    BadUtf8[BadUtf8.size() - 1] = char(0xFF);
    QByteArray WrongVersion = Good;
    WrongVersion[4] = 2;
    QByteArray UnknownKind = Good;
    UnknownKind[6] = 9;
    QByteArray CountTooHigh = Good;
    // The frame holds two strings, but the count now announces three.
    CountTooHigh[HeaderSize] = 3;
    QByteArray NoStrings = EncodeParams({});
    struct Case {
        const char* Name;
        QByteArray Bytes;
    } Cases[] = {
        {"wrong magic at the first byte", QByteArray("X")},
        {"wrong magic", QByteArray("QBOX") + Good.mid(4)},
        {"wrong version", WrongVersion},
        {"unknown kind", UnknownKind},
        {"body longer than 1 MiB announced", WithBodyLength(Good.left(HeaderSize), quint32(MaxFrameSize))},
        {"bytes after the frame", Good + "x"},
        {"count beyond the strings", CountTooHigh},
        {"no program path", NoStrings},
        {"text not UTF-8", BadUtf8},
        {"command body of wrong size", WithBodyLength(EncodeCommand(1, 2, 3) + "x", 13)},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TMessage Out;
        EXPECT_EQ(Decode(c.Bytes, Out), Status::Malformed);
    }
}

TEST(OneInstFrame, AFrameOfExactlyOneMebibyteIsAccepted)
{
    QByteArray Frame = EncodeParams({QStringLiteral("/p"), QString()});
    // The frame with an empty second string measures the overhead; each 'a' then adds one UTF-8
    // byte up to the limit.
    QString Filler(MaxFrameSize - Frame.size(), QLatin1Char('a'));
    Frame = EncodeParams({QStringLiteral("/p"), Filler});
    ASSERT_EQ(Frame.size(), MaxFrameSize);
    TMessage Out;
    EXPECT_EQ(Decode(Frame, Out), Status::Complete);
    EXPECT_EQ(Decode(EncodeParams({QStringLiteral("/p"), Filler + QLatin1Char('a')}), Out), Status::Malformed);
}
