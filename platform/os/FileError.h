#pragma once
// The reason a file could not be read or written, in German: the toolkit's
// own texts (errorString) are the system's English ones, and the messages
// that name a file are shown to the user.
#include <QString>

class QIODevice;

QString FileErrorReason(const QIODevice& Device);
