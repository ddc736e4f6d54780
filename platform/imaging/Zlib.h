#pragma once
// zlib streams (RFC 1950) between devices: the compressed picture blobs and
// the data-maintenance packages.
#include "platform/os/Exception.h"

#include <QByteArray>

class QIODevice;

// Damaged or truncated compressed data.
class EDecompressionError : public Exception {
public:
    using Exception::Exception;
};

// Compresses everything Plain still holds into Zipped (deflate, window bits
// 15, memory level 8, default strategy) at Level 0...9. Write errors raise
// EInOutError.
void DeflateDevice(QIODevice& Plain, QIODevice& Zipped, int Level);
// Expands one zlib stream from Zipped into Plain, reading 4096 bytes at a
// time; data that ends before the stream does raises EDecompressionError.
void InflateDevice(QIODevice& Zipped, QIODevice& Plain);

QByteArray Deflate(const QByteArray& Plain, int Level);
QByteArray Inflate(const QByteArray& Zipped);

// True when Head begins with a valid zlib stream header (deflate, window up
// to 32 KB, header check sum, no preset dictionary).
bool IsZlibStream(const QByteArray& Head);
