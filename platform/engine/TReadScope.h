#pragma once
// A run of reads that must see the shared tables at one commit each (the
// costing run reads catalogue and plan many times over): while the scope
// lives, every shared table file it reads keeps the read lock of its first
// read, so no other station's commit comes between two of its reads, and no
// read takes a lock or asks for the file's version again. Writes still work:
// a write of this process to a held file lets that file go first, and the
// process's private tables are never held. The holds end with the scope,
// also when it is left by an exception, and whenever the program waits for
// the user or for events, so another station never waits on an open window.
class TSession;

class TReadScope {
public:
    explicit TReadScope(TSession& Session);
    ~TReadScope();
    TReadScope(const TReadScope&) = delete;
    TReadScope& operator=(const TReadScope&) = delete;

private:
    TSession& Session;
};
