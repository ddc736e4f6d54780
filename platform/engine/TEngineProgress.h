#pragma once
// Progress of a long engine operation (copies, index builds, checks), called
// on the calling thread. Setting Cancel stops the operation with EAbort and
// leaves the target as it was.
#include <QString>

#include <functional>

using TEngineProgress = std::function<void(int Percent, const QString& Text, bool& Cancel)>;

// Reports and raises EAbort when cancelled; without a callback nothing happens.
void ReportProgress(const TEngineProgress& Progress, int Percent, const QString& Text);
