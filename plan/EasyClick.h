#pragma once
// The quick findings window's rules without the window: which tooth and
// finding a grid cell stands for, how the window is sized on a screen, what
// the view panel says while scrolling, and the direct-entry field's keys.
#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace EasyClick {

enum class TBand { Keins, Blau, Gruen, Gelb };

struct TBefundCode {
    const char* Code;
    const char* Text;   // the status bar's long text
    TBand Band;
};
// The 20 codes; the index decides the grid row.
extern const TBefundCode Codes[20];

QColor BandFarbe(TBand Band);

// The tooth of a cell (0 for spacers and the rows 0 and 39).
int ToothAtCell(int Spalte, int Zeile);
// The code a cell offers, or its long text; empty without a tooth and in
// the tooth-number rows 19 and 20.
QString FindingAtCell(int Spalte, int Zeile, bool Lang);
// The code's index for a finding row, else -1.
int CodeIndexAtRow(int Zeile);

// The window's geometry by screen size.
struct TGroesse {
    QRect Fenster;
    int Abstand;        // spacer columns 0, 9 and 18
    int Rand;           // rows 0 and 39
    int Zahnzeile;      // rows 19 and 20
    int ZellBreite, ZellHoehe;
    int Schrift;        // point size, 0: the window's default
    int Scroll;         // the scroll box's position
    bool Gross;         // the grid, buttons and field are widened
};
TGroesse Groesse(const QSize& Bildschirm);

// The view panel's text for a scroll position.
QString AnsichtText(int Position);

// The direct-entry field: the entry being typed is the text after the last
// blank, at most its last six characters.
QString CurrentEntry(const QString& Text);

// What a key in the direct-entry field does: the new text, the findings to
// store or remove (each an entry "TT=cc": tooth in characters 1 and 2, code
// from character 4), whether every finding goes, and whether the window
// closes with 1.
struct TTastenFolge {
    QString Text;
    QStringList Setzen, Entfernen;
    bool AllesLoeschen = false;
    bool Schliessen = false;
};
// Key is a key code as the window system gives it.
TTastenFolge Taste(const QString& Text, int Key);

// The tooth and code of an entry "TT=cc" (0 and empty when invalid).
int EintragZahn(const QString& Eintrag);
QString EintragBefund(const QString& Eintrag);

}  // namespace EasyClick
