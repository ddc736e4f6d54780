#pragma once
// Takes the patient-information texts and the symbols' text references over
// from the support data delivered with an update (the data folder's
// "NeueGzsDB"), and fills the language copies of the texts. Existing local
// texts are never changed. The import dialog and the catalogue's update
// assistant both run it; the assistant runs it silently.
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

class TPatinfoImport {
public:
    bool Silent = false;
    // Sender, number, and whether the number is the new maximum (else the
    // current position).
    std::function<void(QObject* Sender, int Zahl, bool IstMaximum)> OnProgress;
    // The status line: the title being taken over, then the closing words.
    std::function<void(const QString& Text)> OnStatus;
    QObject* Sender = nullptr;
    // Every failure of the run, also those a silent run does not show.
    mutable QStringList Fehlerliste;

    void TexteUebernehmen();

    // Steps of the import; each reports its own failure and lets the next run.
    void TexteAusSupport(const QString& SupportOrdner);
    void VerweiseAusSupport(const QString& SupportOrdner);
    void Sprachkopien();

    // The counters that copies of a language text are added under.
    static QList<int> KopieZaehler(int Counter);

private:
    void Fehler(const QString& Text) const;
    void Maximum(int Wert) const;
    void Position(int Wert) const;
    void Status(const QString& Text) const;
};
