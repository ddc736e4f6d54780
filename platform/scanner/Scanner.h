#pragma once
// Picture sources: scanners and cameras. The platform's source is SANE, which
// also reaches video cameras through its own backends, so a camera is one
// more device in the list. Each call starts and ends the SANE library, so a
// configuration changed in between applies to the next call. Tests put the
// double below in place of the real source.
#include "platform/os/Exception.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// A source failed (device, library or transfer); the text says what.
class EScanFehler : public Exception {
public:
    using Exception::Exception;
};

struct TScanGeraet {
    QString Name;  // what the library opens
    QString Hersteller, Modell, Art;
};

class TScanner {
public:
    virtual ~TScanner() = default;
    // At least one device is there. Searching can take seconds: backends
    // look for devices on the network.
    virtual bool IsAvailable() = 0;
    // A driver for sources is installed. Quick: no device is searched, so a
    // window may ask it while it opens.
    virtual bool HasDriver() = 0;
    // Waehlen gets the device list and gives the index chosen, or a negative
    // number for cancel. Returns 1 when a device was chosen, else 0.
    using TWahl = std::function<int(const QList<TScanGeraet>& Geraete)>;
    virtual int SelectSource(const TWahl& Waehlen) = 0;
    // One picture from the chosen device (the first one when none was
    // chosen), at 24 bits; SixteenBit asks the device for 16 bits per channel
    // where it offers them. 1 with Bild set, 0 when the device cancelled.
    // Raises EScanFehler on a failure.
    virtual int Acquire(bool SixteenBit, QImage& Bild) = 0;
};

// The source through libsane.
std::unique_ptr<TScanner> CreateSaneScanner();

// The process's source: SANE unless a test set another.
TScanner& Scanner();
// Takes the source over; nullptr goes back to SANE.
void SetScanner(std::unique_ptr<TScanner> Neu);

// A double with a fixed device list and scripted answers, counting the calls.
class TScannerDouble : public TScanner {
public:
    QList<TScanGeraet> Geraete;
    // The index chosen when SelectSource gets no chooser (negative: cancel).
    int Wahl = 0;
    // Acquire: a failure text raises, else Ergebnis with Bild.
    QString Fehler;
    int Ergebnis = 1;
    QImage Bild;

    int Auswahlen = 0, Aufnahmen = 0;
    bool Sechzehn = false;  // what the last Acquire asked for
    QString Gewaehlt;

    bool Treiber = false;
    int Suchen = 0;  // IsAvailable calls

    bool IsAvailable() override
    {
        ++Suchen;
        return !Geraete.isEmpty();
    }
    bool HasDriver() override { return Treiber; }
    int SelectSource(const TWahl& Waehlen) override;
    int Acquire(bool SixteenBit, QImage& Ziel) override;
};
