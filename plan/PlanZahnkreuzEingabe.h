#pragma once
// What a cell of the HKP tooth cross stands for, read from the field it is
// bound to and the jaw on screen: laboratory, jaw, findings or practice
// cell, its tooth (1 the upper, -1 the lower jaw), its row and the
// laboratory field of the same tooth and row.
#include <QString>

enum class TZKArt { Keine, Labor, Kiefer, Befund, Praxis };

struct TZKBedeutung {
    TZKArt Art = TZKArt::Keine;
    int Zahn = 0;        // 11 ... 48, 1 upper jaw, -1 lower jaw, 0 none
    int Zeile = 0;       // 1 ... 3; 0 for a findings cell
    QString LaborFeld;   // the laboratory field of tooth and row; empty for findings
    bool operator==(const TZKBedeutung&) const = default;
};

// Feld: the cell's bound field (181, OK1, 18B, OKB, 121p ...); Unterkiefer:
// the lower jaw is shown. A practice cell stands for the lower tooth while
// the lower jaw is shown (121p: tooth 41, laboratory field 421).
TZKBedeutung ZKZellenBedeutung(const QString& Feld, bool Unterkiefer);

// "OK"/"UK" or the tooth number: the start of the tooth's field names.
QString ZKZahnPraefix(int Zahn);
// The three row fields and the findings field of a tooth or jaw.
QString ZKZeilenFeld(int Zahn, int Zeile);
QString ZKBefundFeld(int Zahn);
