#pragma once
// The header of the tab "Planung" arranged by plan level: which controls show,
// on which panel and at which top, as a plain function of the level and the
// switches, so that the form only applies the result.
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// The level texts of the level choice, 0 to 5; level 100 has none.
QString EbenenText(int Ebene);
// The text the level choice shows for a level: its item ("text"#9"level")
// where the list holds one, else the level's own text.
QString EbenenAnzeige(const QStringList& Eintraege, int Ebene);
// The findings levels: 0, and 100 of the tooth cross.
bool IstBefundEbene(int Ebene);

struct TKopfEingabe {
    int Ebene = 0;
    bool Labor = false;           // chbLabor checked
    bool Praxis = false;          // chbPraxis checked
    bool Festkosten = false;      // DPARAM.DB field Festkosten
    bool MehrLaborModus = false;
    // Tops of the fixed controls the moved ones line up with.
    int luLaborTop = 8, lblKundeTop = 12, edPraxisTop = 88;
};

// Where a moved control goes.
struct TKopfPlatz {
    QString Parent;   // "Panel4", "Panel1" or "gbBetraege"
    int Top = 0;
};

struct TKopfAnordnung {
    bool Panel4Sichtbar = false;
    bool Panel4Vorn = false;
    // Visibility by control name; a control not named keeps its own.
    std::map<QString, bool> Sichtbar;
    std::map<QString, TKopfPlatz> Platz;
    // Set on the therapy levels only: edPraxis read-only with the
    // button-face colour (else writable with the window colour).
    std::optional<bool> edPraxisNurLesen;
};

TKopfAnordnung KopfAnordnung(const TKopfEingabe& E);
