#pragma once
// A row stored ahead of its window's save and taken back when the window
// drops its changes: what the row held in the file before, read through a
// cursor of its own, and that state written back over it.
#include <QVariantMap>

#include <optional>

class TTable;

// The stored values of the row of Ansicht's table whose "Counter" is Nummer;
// none when no such row is stored.
std::optional<QVariantMap> GespeicherteZeile(const TTable& Ansicht, int Nummer);

// Writes Vorher back into the row T stands on, every field but "Counter",
// and posts it.
void ZeileZurueckschreiben(TTable& T, const QVariantMap& Vorher);
