#pragma once
// Editing a laboratory picture in the desktop's picture program. The editing
// copy is written under the data folder's KoFuText and opened by association;
// the question "Grafik übernehmen ?" comes when the program has saved the
// copy (its time or size changed) or when the user asks for it, never before,
// so "Ja" loads what the user saved.
#include "patients/LaborDatei.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <functional>

// Writes the editing copy: the field's bytes, or the picture's blank bitmap
// when the field is empty. Returns the copy's path; raises EInOutError when
// it cannot be written.
QString LaborBildKopieSchreiben(const QString& DatenPfad, TLaborBild Bild, const QByteArray& Inhalt);

class TGrafikUebernahme : public QObject {
public:
    // Laden receives the copy's bytes after "Ja".
    TGrafikUebernahme(const QString& Datei, std::function<void(const QByteArray&)> Laden);

    // Asks when the copy changed since it was written or last asked about.
    void Pruefen();
    // The user's own request: asks at once.
    void Jetzt();
    const QString& Datei() const { return Pfad; }

private:
    void Fragen();
    void Merken();
    QString Pfad;
    std::function<void(const QByteArray&)> Laden;
    QFileSystemWatcher Waechter;
    QDateTime Zeit;
    qint64 Groesse = -1;
    bool Fragt = false;
};
