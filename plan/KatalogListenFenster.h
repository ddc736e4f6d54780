#pragma once
// Registers the standard-care check and catalogue windows and the catalogue
// lists in a dialog factory under their class names.
class QWidget;
class TDialogFabrik;

void KatalogListenRegistrieren(TDialogFabrik& Dialoge, QWidget* Owner);
