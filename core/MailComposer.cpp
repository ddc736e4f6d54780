/*
 * Keeps one replaceable factory in a function-local static, built on first use, and makes
 * composers through it; an empty factory yields null.
 */
#include "core/MailComposer.h"

#include "core/PrintReport.h"

namespace {

TMailComposerFactory& Factory()
{
    static TMailComposerFactory F;
    return F;
}

}  // namespace

TMailComposer::TMailComposer()
{
    MailStapeln = false;
}

TMailComposer::~TMailComposer()
{
    MailStapeln = false;
}

void SetMailComposerFactory(TMailComposerFactory F)
{
    Factory() = std::move(F);
}

std::unique_ptr<TMailComposer> CreateMailComposer()
{
    return Factory() ? Factory()() : nullptr;
}
