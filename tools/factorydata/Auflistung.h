#pragma once
// The readable listing of the factory data that later work names rows by:
// the chart geometry and every row of every catalogue table, with its
// counters, codes and flags; pictures appear as their size.
#include <QString>

class TDatabase;
class TZahnkranz;

QString Auflistung(TDatabase& Katalog, const TZahnkranz& Kranz);
