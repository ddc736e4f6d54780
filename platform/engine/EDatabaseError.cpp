#include "platform/engine/EDatabaseError.h"

void DatabaseError(const QString& Msg, TDbErrorKind Kind)
{
    throw EDatabaseError(Msg, Kind);
}
