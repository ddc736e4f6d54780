#include "platform/engine/InternedName.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <cstring>

QString InternedName(const char* Text)
{
    if (!Text)
        return QString();
    struct Entry {
        const char* Place = nullptr;
        QByteArray Copy;  // what stood there, to tell a reused buffer
        QString Name;
    };
    // Per thread, so no lock is needed; a clash of two places just makes
    // the later one anew.
    thread_local std::array<Entry, 256> Table;
    Entry& E = Table[(reinterpret_cast<std::uintptr_t>(Text) >> 2) % Table.size()];
    if (E.Place == Text && std::strcmp(E.Copy.constData(), Text) == 0)
        return E.Name;
    E.Place = Text;
    E.Copy = QByteArray(Text);
    E.Name = QString::fromLatin1(E.Copy);
    return E.Name;
}
