#pragma once
// The rules of the address window, without a window: the kinds' names and
// colours, the shown name, the recipient list, the numbers of manual
// addresses and the split of a typed manual name.
#include "platform/engine/TDataSet.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

QString AdressTypText(int Typ);
// The font colour of the kind column; none for kinds shown unchanged.
std::optional<QColor> AdressTypFarbe(int Typ);

// "Name, Vorname" for a first name outside the manual kind 0, else the name.
QString AdressGesName(int Typ, const QString& Name, const QString& Vorname);

// Appends Mail unless a line of the list already equals it (without regard
// to case); an empty Mail is never added. True when it was appended.
bool EmpfaengerZufuegen(QStringList& Liste, const QString& Mail);

// The highest whole-number "Nummer" of the rows of the data set (the manual
// addresses); 0 without any. A number that is not a whole number is passed
// over, so one odd row does not shut the address book for everyone.
int LetzteManuelleNummer(TDataSet& Manuelle);

struct TNamensTeile {
    QString Name, Vorname;
};
// The typed name of a manual row: before the first comma the surname, after
// it the first name (a blank after the comma stays); a text without a comma,
// or whose only comma ends it, is the surname whole. Cut to the widths.
TNamensTeile ManuellenNamenTeilen(const QString& Text, int NameBreite = 40, int VornameBreite = 40);
