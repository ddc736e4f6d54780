#pragma once
// The rules every symbol picture of the catalogue follows, without a window:
// pictures are kept only for the teeth of quadrants 1 and 4, a tooth of
// quadrant 2 or 3 shows its storage tooth's picture mirrored; pictures live
// compressed in the "Symbol" blob of their row; and the compositions of the
// chart graphics editors (shift, crop, underlay, overlay).
#include "platform/imaging/TBitmap.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <map>
#include <optional>
#include <utility>

class QWidget;
class TTable;

// 21..28 -> tooth - 10, 31..38 -> tooth + 10, every other tooth itself.
int SpeicherZahn(int Zahn);
// A tooth of quadrant 2 or 3: shows its storage tooth's picture mirrored.
bool SpiegelZahn(int Zahn);
// The tooth of a tooth image: characters 8 and 9 of "imgZahn.." (the page
// "Symbole"), the last two of "imgDef.." (the page "Defekt-Symbole"); 0 when
// the name holds no tooth.
int ZahnAusBildName(const QString& Name);
// The file names the open dialog proposes.
QString SymbolDateiVorschlag(const QString& Planung, int Zahn);
QString DefektDateiVorschlag(int Zahn);

// A mirrored copy (left to right).
TBitmap Gespiegelt(const TBitmap& Bild);
// The picture as a tooth shows it: mirrored for quadrants 2 and 3.
TBitmap AlsZahnBild(const TBitmap& Gespeichert, int Zahn);
// The picture as stored for a tooth's storage tooth.
TBitmap AlsSpeicherBild(const TBitmap& Gezeigt, int Zahn);

// The picture of the row Key of a picture table (read from its "Symbol"
// blob); false and an empty bitmap when there is no such row.
bool BildLesen(TTable& Tabelle, const QVariantList& Key, TBitmap& Bild);
// The current row's picture.
TBitmap ZeilenBild(TTable& Tabelle);
// Stores the picture compressed into the row the table stands on (put into
// edit state when it is browsing) and posts it. A failure cancels the edit,
// so the row stays as it was.
void BildSpeichern(TTable& Tabelle, const TBitmap& Bild);

// ---- Compositions of the chart graphics editors.
// The colour that does not draw: the bottom-left pixel.
QRgb Durchsichtfarbe(const TBitmap& Bild);
// Size W x H filled with Fuellfarbe, Quelle copied on it shifted by (X, Y);
// parts moved outside are cut off.
TBitmap Verschoben(const TBitmap& Quelle, int W, int H, int X, int Y, QRgb Fuellfarbe);
// Size W x H filled with Fuellfarbe, the pictures drawn on it in order, each
// at its offset and with its own bottom-left colour see-through.
struct TEbene {
    const TBitmap* Bild = nullptr;
    QPoint Versatz;
};
TBitmap Zusammengesetzt(int W, int H, QRgb Fuellfarbe, const std::vector<TEbene>& Ebenen);

// Top-view and jaw pictures loaded on the page "Symbole" and not yet stored,
// by the row of GZSSYMBOLE.DB they go to (symbol, storage tooth). They are
// stored with the symbol and dropped with its changes; until then the page
// shows them in place of the stored ones.
class TAusstehendeBilder {
public:
    // KoTr: the cost bearer a row made for the picture gets (none: left empty).
    void Merken(int JumSym, int Zahn, const TBitmap& Bild, std::optional<int> KoTr);
    // The picture pending for the row, or nullptr.
    const TBitmap* Bild(int JumSym, int Zahn) const;
    bool Leer() const { return Eintraege.empty(); }
    // The row's picture was stored another way (the chart graphics editor's
    // save): nothing is pending for it any more.
    void Vergessen(int JumSym, int Zahn) { Eintraege.erase({JumSym, Zahn}); }
    // Writes every pending picture into Symbole (a missing row is made) in
    // one transaction; afterwards nothing is pending. A failure stores none
    // and keeps them pending.
    void Speichern(TTable& Symbole);
    void Verwerfen() { Eintraege.clear(); }

private:
    struct TEintrag {
        TBitmap Bild;
        std::optional<int> KoTr;
    };
    std::map<std::pair<int, int>, TEintrag> Eintraege;
};

// The form's open dialog "od" as the symbol pages and editors preset it.
class TBildDialog {
public:
    QString Title = QStringLiteral("Symbole");
    QString Filter = QStringLiteral("Bilder (*.bmp)|*.bmp");
    QString DefaultExt = QStringLiteral("BMP");
    QString FileName;
    // The chosen file and its folder must exist (switched off for saving).
    bool DateiMussExistieren = true;

    // True when a file was chosen; FileName then holds it.
    bool Execute(QWidget* Parent = nullptr);
    // Tests answer in place of the window: the file, or empty for Cancel.
    static std::function<QString(const TBildDialog&)> TestAntwort;
};
