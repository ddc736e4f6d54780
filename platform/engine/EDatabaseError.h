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
    RecordChanged,  // changed or deleted by another user since the cursor read it
    DiskFull,       // the medium written to has no room left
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

// In a destructor's catch block: logs the error being handled, which a
// destructor must not raise.
void LogSwallowedError(const QString& Where) noexcept;
