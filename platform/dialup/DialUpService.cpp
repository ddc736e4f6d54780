#include "platform/dialup/DialUpService.h"

namespace {

// Connections here go over the network the system already has; there is no
// phone book to dial from.
class TAbsentDialUpService final : public TDialUpService {
public:
    int Bind(bool) override { return DialUpNoLibrary; }
    int EnumEntries(const QString&, QStringList& Entries) override
    {
        Entries.clear();
        return DialUpNoLibrary;
    }
    int EnumConnections(QList<TDialUpConnection>& Active) override
    {
        Active.clear();
        return DialUpNoLibrary;
    }
    int GetEntryDialParams(const QString&, const QString&, TDialUpParams&) override { return DialUpNoLibrary; }
    int Dial(const QString&, const TDialUpParams&, std::uintptr_t& Handle) override
    {
        Handle = 0;
        return DialUpNoLibrary;
    }
    int HangUp(std::uintptr_t) override { return DialUpNoLibrary; }
    int GetConnectStatus(std::uintptr_t, int&, int&) override { return DialUpNoLibrary; }
    QString ErrorText(int) override { return QString(); }
};

}  // namespace

std::unique_ptr<TDialUpService> CreateDialUpService()
{
    return std::make_unique<TAbsentDialUpService>();
}
