/*
 * Hands out the process-wide help service through one replaceable pointer, and implements the
 * double that logs requests as text.
 */
#include "platform/help/HelpService.h"

#include "platform/help/THelpViewer.h"

namespace {
THelpService* Current = nullptr;
}  // namespace

THelpService& HelpService()
{
    if (Current)
        return *Current;
    static TViewerHelpService Viewer;
    return Viewer;
}

void SetHelpService(THelpService* Service)
{
    // Only the pointer is kept, so the caller must keep the object alive until it is replaced.
    Current = Service;
}

void THelpServiceDouble::SetHelpFile(const QString& HelpFile)
{
    Calls << QStringLiteral("file: ") + HelpFile;
}

void THelpServiceDouble::ShowContents()
{
    Calls << QStringLiteral("contents");
}

void THelpServiceDouble::ShowContext(int HelpContext)
{
    Calls << QStringLiteral("context: %1").arg(HelpContext);
}

void THelpServiceDouble::ShowTopic(const QString& TopicName)
{
    Calls << QStringLiteral("topic: ") + TopicName;
}
