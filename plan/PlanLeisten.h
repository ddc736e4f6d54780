#pragma once
// View state of the plan screen's button bars, its tooth menu and its keys:
// what the session decides and the form puts on its controls.
#include "lib/jximports/controls/ControlTypes.h"

#include <QImage>
#include <QString>

#include <vector>

class TTable;

// The picture of a field of the table's current row, in the plain or the
// compressed form, stretched to a square of Kante pixels; none when the
// field is empty or unreadable.
QImage LeistenGlyphe(TTable& T, const char* Feld, int Kante);

// One button of a bar.
struct TLeistenKnopf {
    QString Caption;
    QString Hint;
    QImage Glyph;
    bool Enabled = true;
    bool Visible = true;
    bool Down = false;
};

// A button bar: its buttons in order and whether it shows.
struct TLeiste {
    std::vector<TLeistenKnopf> Knoepfe;
    bool Visible = true;
    int KnopfBreite = 114;
    int KnopfHoehe = 28;

    int Count() const { return static_cast<int>(Knoepfe.size()); }
    void SetCount(int Anzahl) { Knoepfe.assign(static_cast<size_t>(Anzahl < 0 ? 0 : Anzahl), TLeistenKnopf()); }
    void AlleLoesen()
    {
        for (TLeistenKnopf& K : Knoepfe)
            K.Down = false;
    }
    // The caption of the first button, empty without one.
    QString ErsteCaption() const { return Knoepfe.empty() ? QString() : Knoepfe.front().Caption; }
};

// An item of the tooth menu.
struct TMenuePunkt {
    QString Caption;
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    int ImageIndex = -1;
    int HelpContext = 0;
    QString Hint{};
};

// The tooth menu of the chart.
struct TZahnMenue {
    TMenuePunkt cmPlanungLeeren{QStringLiteral("Befund &löschen")};
    TMenuePunkt cmGesamtePlanungLoeschen{.Caption = QStringLiteral("Befund und alle Planungen l&öschen"), .HelpContext = 17};
    TMenuePunkt cmLastPlanUndo{QStringLiteral("Letzte Planung(en) &rückgängig")};
    TMenuePunkt cmPlanungAufZahnAnzeigen{QStringLiteral("gesamte Planung anzeigen"), true, true, false, 19};
    TMenuePunkt cmMaterialbearbeiten{QStringLiteral("&Material bearbeiten")};
    TMenuePunkt HKPParameterbearbeiten1{QStringLiteral("HKP-Parameter &bearbeiten")};
    TMenuePunkt cmGeschiebeausblenden{.Caption = QStringLiteral("&Konstruktionszeichnung für Laborauftrag"), .HelpContext = 21};
    TMenuePunkt cmNurPrimaer{.Caption = QStringLiteral("nur &Primärteile anzeigen"),
                              .HelpContext = 74,
                              .Hint = QStringLiteral("|nur die Konstruktionselemente anzeigen")};
    TMenuePunkt cmProthetikfreistellen{.Caption = QStringLiteral("Prothetik &freistellen"), .HelpContext = 22};
    TMenuePunkt cmPrOhneZK{QStringLiteral("Prothetik ohne &Zahnkranz"), false};
    TMenuePunkt cmBefundaufPlanunganzeigen{QStringLiteral("Befund auf &Planung anzeigen")};
    TMenuePunkt cmHintergrundfarbe{.Caption = QStringLiteral("&Hintergrundfarbe..."), .Visible = false, .HelpContext = 15};
    TMenuePunkt N4{QStringLiteral("-")};
    TMenuePunkt cm3DAnsichtAnzeigen{QStringLiteral("&3D-Ansichten anzeigen"), false};
    TMenuePunkt cmPruefAssi{QStringLiteral("&Jumbo-Prüf-Assistent"), false};
    TMenuePunkt cmPosListe{QStringLiteral("Jumbo-Positions-L&iste"), false};
    // Hidden in the form; the session shows it when it is created.
    TMenuePunkt cmNotizen{.Caption = QStringLiteral("&Notizen bearbeiten"), .Visible = false, .HelpContext = 24};
    TMenuePunkt N2{QStringLiteral("-"), false};
    TMenuePunkt btnTypischAdd{QStringLiteral("Als \"&Wahlleistung\" speichern")};
};

// The help menu behind the toolbar's help button, right-aligned under it.
struct THilfeMenue {
    TMenuePunkt cmHilfe{QStringLiteral("&Hilfe")};
    TMenuePunkt N1{QStringLiteral("-")};
    TMenuePunkt cmInfo{.Caption = QStringLiteral("&Info"), .HelpContext = 111};
    TMenuePunkt N3{QStringLiteral("-")};
    TMenuePunkt cmDateireparatur{QStringLiteral("&Tabellenreparatur")};
    TMenuePunkt N10{QStringLiteral("-")};
    TMenuePunkt cmPatinfoImport{.Caption = QStringLiteral("Patienteninfo-Texte &einpflegen"), .Visible = false,
                                .HelpContext = 102};
    TMenuePunkt cmJumboUpdateAssistent{.Caption = QStringLiteral("&Jumbo-Update-Assistent aufrufen"),
                                       .HelpContext = 103};
};

// The kind of control that has the focus when a key arrives.
enum class TFokusArt { Sonstige, Gitter };

// What the plan screen does with a key.
enum class TTastenAktion {
    Keine,
    TestlaufStoppen,
    TabellenAnzeigen,     // the table viewer "Form1"
    Rueckgaengig,
    FokusWeiter,
    FokusZurueck,
    Schliessen,
    Speichern,            // btnOk clicked
};

struct TTastenErgebnis {
    TTastenAktion Aktion = TTastenAktion::Keine;
    bool Verbraucht = false;  // the key is used up (Key := 0)
};

// The four modifier keys compared exactly: Shift, Ctrl and Alt, nothing else.
inline TShiftState TastenModifikatoren(TShiftState Shift)
{
    return Shift & (TShiftState(ssShift) | ssCtrl | ssAlt);
}
