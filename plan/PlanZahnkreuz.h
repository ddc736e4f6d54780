#pragma once
// The HKP tooth cross on the tab "Zahnkreuz": where its cells lie, which
// field of GZSKreuz.DB each cell shows for the jaw on screen, and the view
// state the session sets and the form applies.
//
// Cells are named from tooth numbers: q quadrant digit, i tooth digit, r row
// (edZK183 is quadrant 1, tooth 8, row 3). The three upper rows hold the
// practice codes (calculated 1irp/2irp), the findings row the finding of
// each tooth, the three lower rows the laboratory codes; the column at x 730
// holds the codes placed on the whole jaw.
#include "platform/imaging/TPicture.h"

#include <QMap>
#include <QString>

#include <vector>

enum class TZKZellenArt { Praxis, Befund, Labor, Kiefer, Zahnnummer };

struct TZKZelle {
    QString Name;
    int Left = 0, Top = 0;
    TZKZellenArt Art = TZKZellenArt::Labor;
};

// Every cell and tooth-number text of the cross with its place.
const std::vector<TZKZelle>& ZahnkreuzZellen();
inline constexpr int ZKZellenBreite = 39, ZKZellenHoehe = 14;
inline constexpr int ZKKieferSpalte = 730;

// The field a cell is bound to, or for a tooth-number text its caption, with
// the upper or the lower jaw on screen; empty for an unknown name.
QString ZahnkreuzFeld(const QString& Zelle, bool Unterkiefer);

// The calculated practice-code fields of the cross table, 111p ... 283p.
QStringList ZahnkreuzPraxisFelder();

// A code as the four-character cells of the cross store it. Laboratory codes
// may have five characters; every comparison of a stored cell with a code
// goes through this, so such a code still matches what the cell kept.
QString ZKKuerzel(const QString& Kuerzel);
bool ZKKuerzelGleich(const QString& Zelle, const QString& Kuerzel);

// The caption of lblPlan for a cross level: "RV" on 1, "n.TP" on 2 to 99.
QString ZahnkreuzEbenenText(int Ebene);

struct TZahnkreuzAnzeige {
    // The jaw shown: btnZKOK is visible with the upper jaw, btnZKUK with the lower.
    bool Unterkiefer = false;
    bool btnZKOKVisible() const { return !Unterkiefer; }
    bool btnZKUKVisible() const { return Unterkiefer; }
    // Cell name → bound field; tooth-number text → caption.
    QMap<QString, QString> Bindung;
    QString lblPlan;
    // The chart picture beside the cross, and whether it is scrolled to the
    // end of its range (lower jaw) or to the top.
    TPicture ImgZsBild;
    bool ImgZsUnten = false;
    int ImgZsStand = 0;  // counts the picture refreshes, so the form knows when to take a new one
    // Code entry: the cell the form gives the focus once (and then moves it
    // by FokusSchritt controls in tab order: 1 on, -1 back; the form clears
    // both), and the cell drawn in navy while a pick list has the focus.
    QString FokusZelle;
    int FokusSchritt = 0;
    QString Markiert;
    // The menu puZahnkreuz as it opens: the findings captions, the two tooth
    // commands enabled (a cell, not a tooth number), "Kalkulation anzeigen".
    bool MenueBefund = false;
    bool MenueZahnBefehle = true;
    bool MenueAbrechnung = false;
};
