#pragma once
// Copying the service lines of a jumbo into another jumbo or into a new jumbo
// of the same symbol ("&Jumbo kopieren", "Jumbo &einfügen"). The copy buffer
// keeps the copied jumbo, the cost bearer and the line mode of the copy, the
// symbol's picture and the line-selection dialog with the lines the user
// chose; an insert writes the target jumbo, its lines and the symbol's
// picture in one write transaction.
#include "core/TGzsDB.h"
#include "platform/engine/TDataSet.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TKatalogSitzung;
class TdlgGZSJumZeilAuswahl;

// The line-selection dialog of the copy buffer, while one exists.
extern TdlgGZSJumZeilAuswahl* dlgGZSJumZeilAuswahl;

class TJumboKopie {
public:
    explicit TJumboKopie(TKatalogSitzung& Sitzung);
    ~TJumboKopie();
    TJumboKopie(const TJumboKopie&) = delete;
    TJumboKopie& operator=(const TJumboKopie&) = delete;

    // "&Jumbo kopieren": takes the current jumbo and cost bearer and lets the
    // user choose lines. True when "Jumbo &einfügen" is to be enabled.
    bool Kopieren();
    // "Jumbo &einfügen": inserts the chosen lines after the questions. True
    // when something was written.
    bool Einfuegen();
    // A copy with at least one chosen line waits.
    bool Bereit() const;
    // Releases the dialog and forgets the copy.
    void Freigeben();

    // ---- The copy buffer.
    std::optional<TBookmark> Lesezeichen;   // the copied jumbo in tblTmpJumbo
    int JumboNummer = 0;                    // its Counter
    int KoTr = 0;                           // the cost bearer of the copy
    bool Praxis = false;                    // practice lines were copied
    int LinkDraufsicht = 0, LinkSymbol = 0;
    std::optional<QByteArray> Bild;         // the symbol's picture, used at most once
    std::unique_ptr<TdlgGZSJumZeilAuswahl> Auswahl;

    // ---- What the form fills in.
    // Shows the selection modally; true on OK. Preset with the dialog's Execute.
    std::function<bool(TdlgGZSJumZeilAuswahl& Dialog, int Jumbo, int KoTr)> ZeilenWaehlen;
    // Switches the editor to the practice (true) or laboratory lines, as the
    // buttons "&Praxis" and "&Labor" do. Preset with the session's switch.
    std::function<void(bool Praxis)> ModusWechseln;

    // The cursor that writes the new lines (a view of its own on the line
    // table of the copy's mode, open while an insert runs).
    TCounterTable tblZiel;

private:
    void DialogTabellen(bool PraxisZeilen);
    QString Benennen(const QString& Vorschlag) const;
    void NeuerJumbo(const QString& Name);

    TKatalogSitzung& S;
};

// Copies every field of Quelle's current row that Ziel has under the same
// name (compared without case) as a data field, but the names in Ohne.
void FelderKopieren(const TDataSet& Quelle, TDataSet& Ziel, const QStringList& Ohne);
