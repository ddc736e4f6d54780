/*
 * Brackets its own lifetime with a read scope on the session's store; the session must outlive it.
 */
#include "platform/engine/TReadScope.h"

#include "platform/engine/Storage.h"
#include "platform/engine/TSession.h"

TReadScope::TReadScope(TSession& Session) : Session(Session)
{
    Session.Store().BeginReadScope();
}

TReadScope::~TReadScope()
{
    Session.Store().EndReadScope();
}
