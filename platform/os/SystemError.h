#pragma once
// The system's own text for an error number.
#include <QString>

// 0 with the text in Text, or the error number that kept the system from
// giving one (an unknown code gives EINVAL).
int SystemErrorText(int Code, QString& Text);
