#pragma once
// A write transaction for code that may run inside a caller's transaction
// (mirrors, counters, copies): it joins an open transaction, and commits or
// rolls back only one it began itself. Leaving the scope without Commit rolls
// back what it began.
class TDatabase;

class TTransactionScope {
public:
    explicit TTransactionScope(TDatabase& Database);
    ~TTransactionScope();
    TTransactionScope(const TTransactionScope&) = delete;
    TTransactionScope& operator=(const TTransactionScope&) = delete;

    void Commit();
    bool Began() const { return Own; }

private:
    TDatabase& Db;
    bool Own = false;
    bool Done = false;
};
