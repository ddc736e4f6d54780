#pragma once
// An encoder of the two SMS framings written independently in Python, from
// the description of the fields, maps and checksums: the byte-exact oracle
// of the framing tests and of the peer's expectations over a serial line.
#include <QByteArray>
#include <QList>

struct SmsOracleCase {
    bool Tap = false;
    QByteArray Number;    // code page 1252 bytes, as handed to the encoder
    QByteArray Callback;  // UCP only
    QByteArray Text;
};

// The frame of each case, in order.
QList<QByteArray> SmsOracleFrames(const QList<SmsOracleCase>& Cases);
