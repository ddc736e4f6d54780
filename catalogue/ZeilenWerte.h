#pragma once
// The value lists of a jumbo line's choice fields as both line editors show
// them (the catalogue editor and the jumbo check assistant), and the shown
// text of a stored value.
#include "patients/PatientControls.h"

#include <QList>
#include <QStringList>

class TField;

// Texts with their stored values (0, 1, 2, … when none are given).
TWertListe WerteListe(const QStringList& Texte, const QList<int>& Werte = {});
// "JeZKQAM": tooth, jaw, quadrant, work, span.
const TWertListe& ZeilenBerechnung();
// "MaxMengeAuf": off, tooth, jaw, quadrant, work.
const TWertListe& ZeilenMaximumJe();
// "Kostentraeger": the two statutory and five private price lists.
const TWertListe& ZeilenKostentraeger();
// The text of the field's value in the list; the value itself when missing.
QString WertText(const TWertListe& L, const TField& F);
