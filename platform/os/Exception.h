#pragma once
// The one base of the program's own exceptions. what() carries the German text
// (UTF-8); screens catch Exception at their edge and show it, and stay silent on
// EAbort.
#include <QString>
#include <stdexcept>

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& Msg);
    QString Message() const;
};

// A silent abort: the operation stops, nobody shows a message.
class EAbort : public Exception {
public:
    EAbort();
    explicit EAbort(const QString& Msg) : Exception(Msg) {}
};

[[noreturn]] void Abort();

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// An index or capacity outside a list's bounds.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Integer arithmetic that left the range of its type.
class EIntOverflow : public Exception {
public:
    using Exception::Exception;
};

// Access outside the elements an array or argument list holds.
class ERangeError : public Exception {
public:
    using Exception::Exception;
};
