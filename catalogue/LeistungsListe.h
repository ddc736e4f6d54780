#pragma once
// Which service list a laboratory line's number belongs to. A line keeps its
// list and number, and the costing prices it by exactly that pair: a number
// typed under a list that does not hold it would be stored as "Leistung nicht
// gefunden!" and priced at nothing.
#include <QList>
#include <QString>

class TTable;

// The statutory, private and material list of the laboratory's parameter
// record, in that order; empty when the record cannot be read.
QList<int> ParameterListen();

// The list for a number typed into a new line: Vorgabe when it holds the
// number, else the first of the laboratory's statutory, private and material
// lists (the parameter record) that holds it; Vorgabe when none does.
int ListeFuerNummer(const TTable& Leistungen, int Vorgabe, const QString& Nummer);

// The list an article search opens on: Vorgabe when it holds a service, else
// the first of the parameter record's lists that holds one, else the first
// list of the file; Vorgabe when the file holds no service at all.
int ListeMitLeistungen(const TTable& Leistungen, int Vorgabe);
