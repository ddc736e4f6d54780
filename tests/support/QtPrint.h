#pragma once
// Lets GoogleTest print Qt strings (and so string lists) as text in failure
// messages instead of their bytes.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Os)
{
    *Os << '"' << Text.toStdString() << '"';
}
