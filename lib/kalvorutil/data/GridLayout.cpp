/*
 * Keeps a grid's column entries in one ini section; both directions build their keys through
 * EntryKey, so a saved list reads back in the same order.
 */
#include "lib/kalvorutil/data/GridLayout.h"

#include "platform/os/TIniFile.h"

namespace {

QString EntryKey(int Index)
{
    // Pads to two digits at least: 7 gives F07, 100 gives F100.
    return QStringLiteral("F%1").arg(Index, 2, 10, QLatin1Char('0'));
}

}  // namespace

void LoadGridLayout(const TIniFile& Ini, QStringList& Selected, const QString& Section)
{
    // Without a stored count the list passed in stays.
    const int Count = Ini.ReadInteger(Section, QStringLiteral("ANZ"), -1);
    if (Count <= 0)
        return;
    Selected.clear();
    for (int I = 0; I < Count; ++I)
        Selected << Ini.ReadString(Section, EntryKey(I), QString()).replace(QLatin1Char('~'), QLatin1Char('\t'));
}

void SaveGridLayout(TIniFile& Ini, const QStringList& Selected, const QString& Section)
{
    Ini.WriteInteger(Section, QStringLiteral("ANZ"), static_cast<int>(Selected.size()));
    for (int I = 0; I < Selected.size(); ++I)
        Ini.WriteString(Section, EntryKey(I), QString(Selected.at(I)).replace(QLatin1Char('\t'), QLatin1Char('~')));
}
