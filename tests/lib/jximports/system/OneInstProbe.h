#pragma once
// Exit code of a probe whose event loop ended (a second start without
// Immediately); a second start with Immediately ends with 0 before it.
constexpr int ProbeLeftEventLoop = 3;
