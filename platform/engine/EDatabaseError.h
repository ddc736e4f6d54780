#pragma once
// The engine's exception: a kind callers can test and a German text naming the
// table, field or index involved.
#include "platform/os/Exception.h"

enum class TDbErrorKind {
    General,
    KeyViolation,
    RecordLocked,
    TableInUse,
    TableNotFound,
    FieldNotFound,
    IndexNotFound,
    NotEditing,
    ReadOnly,
    OutOfRange,
    Password,
    Busy,
    TooManyTables,
    DamagedFile,
};

class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const QString& Msg, TDbErrorKind Kind = TDbErrorKind::General)
        : Exception(Msg), ErrorKind(Kind) {}
    TDbErrorKind Kind() const { return ErrorKind; }

private:
    TDbErrorKind ErrorKind;
};

[[noreturn]] void DatabaseError(const QString& Msg, TDbErrorKind Kind = TDbErrorKind::General);
