#pragma once
// Runs its action when the scope ends, however it ends: the repair window's
// runs hide their panel, give the lock table back and point "Daruze" home
// also when a table step raised.
template <typename F>
struct TFinally {
    F Action;
    ~TFinally() { Action(); }
};
template <typename F>
TFinally(F) -> TFinally<F>;
