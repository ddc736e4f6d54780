#pragma once
// The child side of "another station edits this voucher": opens BELEG.DB of
// the folder Args[0], puts the voucher Args[1] (split 0) into edit and says
// "holding"; on "release" it cancels and says "released", then waits for the
// parent's last line. Says "missing" (1) without the voucher and
// "refused …" (2) when the edit is refused.
#include <QStringList>

int HoldVoucherInEdit(const QStringList& Args);
