#pragma once
// The mail stack without its window: the station's stacked mails by document
// kind, counted, sent over SMTP kind by kind, or taken off the stack.
//
// A mail leaves the stack when every recipient in An accepted it; it is then
// marked sent and filed under "Postversand". When a recipient is refused, the
// recipients that accepted are taken out of An, so the next run sends only to
// those still waiting.
#include "platform/engine/TTable.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class TKalvorMail;
class TSession;

struct TStapelArt {
    const char* Pfad;      // the document kind in the field Pfad
    const char* Titel;     // the check box's caption
};
// Every kind the composer may put on the stack is one of these, in sending
// order; the composer refuses to stack any other (a stacked mail of a kind
// missing here would wait forever unseen).
inline constexpr std::array<TStapelArt, 5> StapelArten = {{
    {"TEXT", "Text"},
    {"BELEG", "Labor-/ Praxis-Belege"},
    {"AUFTRAG", "Labor-Aufträge / Kostenanfragen"},
    {"PATINFO", "Patienteninformationen"},
    {"ANFRAGE_ERKLAERUNG", "Ankaufanfragen / Einverständniserklärungen"},
}};
inline constexpr size_t StapelArtAnzahl = StapelArten.size();
// Whether the stack sends mails of the log folder Pfad.
bool StapelArtBekannt(const QString& Pfad);

// The sender of a row: "Name (address)" gives both, anything else is both.
struct TAbsender {
    QString Name;
    QString Adresse;
};
TAbsender AbsenderTeile(const QString& Von);

class TMailStapel {
public:
    TMailStapel(TSession* Session, const QString& Station);
    ~TMailStapel();

    std::array<int, StapelArtAnzahl> Anzahl{};
    std::array<bool, StapelArtAnzahl> Gewaehlt{};

    // Counts every kind. The first count chooses the kinds that have mails;
    // a later one (after a run) keeps the user's choice, so that a kind held
    // back stays held back, and only lets go of kinds left empty.
    void Zaehlen();
    // The mails of the chosen kinds.
    int Summe() const;
    QString SummenText() const;

    // Set by the caller: the SMTP settings for the fresh client of a run.
    std::function<void(TKalvorMail&)> ConfigureMailClient;
    // Status text, meter percent, and the abort question between mails
    // (true: stop now).
    std::function<void(const QString& Text)> Status;
    std::function<void(int Percent)> Meter;
    std::function<bool()> Abbrechen;

    // Sends the chosen kinds; the number of mails that left the stack (0, and
    // nothing done, when called again while a run is under way). Rot
    // tells whether the run ended short (a failed connection, a refused
    // recipient), Abgebrochen whether the user stopped it.
    int Senden();
    bool Rot = false;
    bool Abgebrochen = false;
    // The client of the run in progress.
    TKalvorMail* Mail() const { return FMail.get(); }

    // Takes the chosen kinds off the stack into "Papierkorb", where the user
    // still finds them; the number of mails removed.
    int Entfernen();

private:
    void Bereich(int Art);
    QList<QPair<int, int>> Schluessel(int Art);
    int ArtSenden(int Art, int SchonGesendet, int Gesamt);
    bool ZeileSenden(int Art);
    void AnlageFehlt(int Art, const QString& Betreff, const QString& Grund);
    void ZeigeStatus(const QString& Text);

    bool FGezaehlt = false;
    TTable tblEMail;   // the stack, by Stapel;Benutzer;Pfad
    TTable tblZeile;   // one mail, by its key
    const QString Station;
    std::unique_ptr<TKalvorMail> FMail;
};
