// Retrieval of one message and its MIME parsing.
#include "lib/kalvorutil/data/TKalvorMail.h"

bool TKalvorMail::GetSingleMail(int Number)
{
    Q_UNUSED(Number);
    return false;
}
