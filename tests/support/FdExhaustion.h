#pragma once
// Uses up the process's file handles but Free of them while it lives, so that
// a test can make the step after an open fail the way a busy system makes it.
#include <vector>

class FdExhaustion {
public:
    explicit FdExhaustion(int Free);
    ~FdExhaustion();
    FdExhaustion(const FdExhaustion&) = delete;
    FdExhaustion& operator=(const FdExhaustion&) = delete;
    bool IsValid() const { return FValid; }

private:
    std::vector<int> FHeld;
    unsigned long long FOldSoftLimit = 0;
    bool FLimitChanged = false;
    bool FValid = false;
};
