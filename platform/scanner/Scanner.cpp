/*
 * Fetches pictures from SANE devices and turns them into 24-bit images. Each call that needs the
 * library runs in its own session, so only the name of the chosen device is carried from
 * SelectSource to Acquire. Acquire opens the device, asks for 16 bits if wanted, reads up to three
 * frames and merges them pixel by pixel. The process-wide source is created on first use and can
 * be swapped for another, such as the scripted double at the end.
 */
#include "platform/scanner/Scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QByteArray>

#include <cstring>

namespace {

QString StatusText(SANE_Status Status)
{
    return QString::fromLocal8Bit(sane_strstatus(Status));
}

// Starts the library for one use and ends it on every way out.
class TSaneSitzung {
public:
    // When sane_init fails the constructor throws, so the destructor with its sane_exit does not
    // run for a session that never began.
    TSaneSitzung()
    {
        SANE_Int Version = 0;
        const SANE_Status Status = sane_init(&Version, nullptr);
        if (Status != SANE_STATUS_GOOD)
            throw EScanFehler(QStringLiteral("Die Scanner-Schnittstelle konnte nicht gestartet werden: ") +
                              StatusText(Status));
    }
    ~TSaneSitzung() { sane_exit(); }
    TSaneSitzung(const TSaneSitzung&) = delete;
    TSaneSitzung& operator=(const TSaneSitzung&) = delete;

    // A failed search gives the same empty list as a search without finds. The array ends with a
    // null pointer and belongs to the library, so the strings are copied into the result, which
    // may outlive the session.
    QList<TScanGeraet> Geraete() const
    {
        const SANE_Device** Liste = nullptr;
        QList<TScanGeraet> Ergebnis;
        if (sane_get_devices(&Liste, SANE_FALSE) != SANE_STATUS_GOOD || !Liste)
            return Ergebnis;
        for (int i = 0; Liste[i]; ++i)
            Ergebnis << TScanGeraet{QString::fromLocal8Bit(Liste[i]->name), QString::fromLocal8Bit(Liste[i]->vendor),
                                    QString::fromLocal8Bit(Liste[i]->model), QString::fromLocal8Bit(Liste[i]->type)};
        return Ergebnis;
    }
};

// Keeps one device open for the length of a scope. A failed open throws from the constructor, so
// the destructor only sees a handle that sane_open has filled.
class TGeoeffnet {
public:
    explicit TGeoeffnet(const QString& Name)
    {
        const QByteArray N = Name.toLocal8Bit();
        const SANE_Status Status = sane_open(N.constData(), &Handle);
        if (Status != SANE_STATUS_GOOD)
            throw EScanFehler(QStringLiteral("Das Gerät \"%1\" konnte nicht geöffnet werden: %2")
                                  .arg(Name, StatusText(Status)));
    }
    ~TGeoeffnet()
    {
        // Ends a scan that is still under way, for instance when reading threw halfway, before the
        // handle is closed.
        sane_cancel(Handle);
        sane_close(Handle);
    }
    TGeoeffnet(const TGeoeffnet&) = delete;
    TGeoeffnet& operator=(const TGeoeffnet&) = delete;
    SANE_Handle Handle = nullptr;
};

// Sets the bit depth to 16 when the device lists that value.
void SechzehnBitWaehlen(SANE_Handle Handle)
{
    // Option 0 holds the number of options and counts itself, so the others run from 1 to Anzahl -
    // 1.
    SANE_Int Anzahl = 0;
    if (sane_control_option(Handle, 0, SANE_ACTION_GET_VALUE, &Anzahl, nullptr) != SANE_STATUS_GOOD)
        return;
    for (SANE_Int i = 1; i < Anzahl; ++i) {
        const SANE_Option_Descriptor* D = sane_get_option_descriptor(Handle, i);
        if (!D || !D->name || std::strcmp(D->name, SANE_NAME_BIT_DEPTH) != 0 || D->type != SANE_TYPE_INT ||
            !SANE_OPTION_IS_SETTABLE(D->cap) || !SANE_OPTION_IS_ACTIVE(D->cap))
            continue;
        bool Angeboten = false;
        if (D->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            // The first word of a list is its length; the values follow from index 1.
            const SANE_Word* Liste = D->constraint.word_list;
            for (SANE_Word k = 1; k <= Liste[0]; ++k)
                Angeboten = Angeboten || Liste[k] == 16;
        } else if (D->constraint_type == SANE_CONSTRAINT_RANGE) {
            Angeboten = D->constraint.range->min <= 16 && D->constraint.range->max >= 16;
        }
        // Without the value 16 the device keeps its setting. The outcome of the request is not
        // needed here, because RahmenLesen takes the depth from the parameters of each frame.
        if (Angeboten) {
            SANE_Int Wert = 16;
            sane_control_option(Handle, i, SANE_ACTION_SET_VALUE, &Wert, nullptr);
        }
        return;
    }
}

// One sample of a line as 0..255. At one bit a set bit is black in a grey
// frame and full intensity in a colour one.
int Probe(const unsigned char* Zeile, int Index, int Tiefe, bool Grau)
{
    switch (Tiefe) {
    case 1: {
        // Eight samples share a byte, highest bit first: Index 10 reads byte 1 and shifts it right
        // by 5.
        const bool Gesetzt = (Zeile[Index / 8] >> (7 - Index % 8)) & 1;
        return Gesetzt != Grau ? 255 : 0;
    }
    case 16: {
        quint16 Wert;
        // SANE delivers 16-bit samples in the byte order of the machine, so they can be copied as
        // they are. Only the high byte is kept: 0xABCD becomes 0xAB.
        std::memcpy(&Wert, Zeile + 2 * Index, 2);
        return Wert >> 8;
    }
    default:
        return Zeile[Index];
    }
}

struct TRahmen {
    SANE_Parameters P{};
    QByteArray Daten;
};

// Reads one frame up to its end. A cancel, at the start or while reading, sets Abgebrochen and
// returns an incomplete frame that the caller must discard; other failures raise.
TRahmen RahmenLesen(SANE_Handle Handle, bool& Abgebrochen)
{
    TRahmen R;
    SANE_Status Status = sane_start(Handle);
    if (Status == SANE_STATUS_CANCELLED) {
        Abgebrochen = true;
        return R;
    }
    if (Status != SANE_STATUS_GOOD)
        throw EScanFehler(QStringLiteral("Das Einlesen konnte nicht beginnen: ") + StatusText(Status));
    // Asked after sane_start, since before it the values are only an estimate.
    Status = sane_get_parameters(Handle, &R.P);
    if (Status != SANE_STATUS_GOOD)
        throw EScanFehler(QStringLiteral("Das Bildformat des Geräts ist unbekannt: ") + StatusText(Status));
    if (R.P.depth != 1 && R.P.depth != 8 && R.P.depth != 16)
        throw EScanFehler(QStringLiteral("Die Farbtiefe %1 wird nicht unterstützt.").arg(R.P.depth));
    // Lets through grey, RGB and the three single bands. Acquire relies on this when it computes a
    // colour index from the format.
    if (R.P.format > SANE_FRAME_BLUE)
        throw EScanFehler(QStringLiteral("Das Bildformat %1 wird nicht unterstützt.").arg(int(R.P.format)));
    unsigned char Puffer[32768];
    for (;;) {
        SANE_Int Gelesen = 0;
        Status = sane_read(Handle, Puffer, SANE_Int(sizeof Puffer), &Gelesen);
        if (Status == SANE_STATUS_EOF)
            break;
        if (Status == SANE_STATUS_CANCELLED) {
            Abgebrochen = true;
            return R;
        }
        if (Status != SANE_STATUS_GOOD)
            throw EScanFehler(QStringLiteral("Das Einlesen ist fehlgeschlagen: ") + StatusText(Status));
        // A read may fill only part of the buffer, so the count it returned decides how much is
        // appended.
        R.Daten.append(reinterpret_cast<const char*>(Puffer), Gelesen);
    }
    return R;
}

class TSaneScanner : public TScanner {
public:
    bool IsAvailable() override
    {
        // A library that does not start raises here, whereas HasDriver turns the same failure into
        // false.
        TSaneSitzung Sitzung;
        return !Sitzung.Geraete().isEmpty();
    }

    bool HasDriver() override
    {
        try {
            const TSaneSitzung Sitzung;
            return true;
        } catch (const EScanFehler&) {
            return false;
        }
    }

    int SelectSource(const TWahl& Waehlen) override
    {
        TSaneSitzung Sitzung;
        const QList<TScanGeraet> Liste = Sitzung.Geraete();
        // An empty list or a missing chooser counts as a cancel, and an earlier choice then stays
        // in force.
        const int Index = Liste.isEmpty() || !Waehlen ? -1 : Waehlen(Liste);
        if (Index < 0 || Index >= Liste.size())
            return 0;
        Gewaehlt = Liste[Index].Name;
        return 1;
    }

    int Acquire(bool SixteenBit, QImage& Bild) override
    {
        TSaneSitzung Sitzung;
        QString Name = Gewaehlt;
        if (Name.isEmpty()) {
            const QList<TScanGeraet> Liste = Sitzung.Geraete();
            if (Liste.isEmpty())
                throw EScanFehler(QStringLiteral("Es ist kein Gerät vorhanden."));
            Name = Liste.first().Name;
        }
        // Declared after the session and therefore destroyed before it, so the device is closed
        // before sane_exit runs.
        TGeoeffnet Geraet(Name);
        if (SixteenBit)
            SechzehnBitWaehlen(Geraet.Handle);

        // A colour device may send its three bands one after another.
        QList<TRahmen> Rahmen;
        for (;;) {
            bool Abgebrochen = false;
            Rahmen << RahmenLesen(Geraet.Handle, Abgebrochen);
            if (Abgebrochen)
                return 0;
            // A grey or RGB picture normally ends after its single frame. The limit of three ends
            // the loop even when no frame is marked as the last.
            if (Rahmen.last().P.last_frame || Rahmen.size() == 3)
                break;
        }
        const SANE_Parameters& P = Rahmen.first().P;
        const int Breite = P.pixels_per_line;
        const int ZeilenBytes = P.bytes_per_line;
        if (Breite <= 0 || ZeilenBytes <= 0)
            throw EScanFehler(QStringLiteral("Das Gerät hat kein Bild geliefert."));
        // A device that does not know the height in advance reports -1 lines; the height then
        // follows from the bytes received.
        int Hoehe = P.lines > 0 ? P.lines : int(Rahmen.first().Daten.size() / ZeilenBytes);
        // The shortest frame sets the height, so no band is read past its end. At 300 bytes per
        // line, frames of 30000, 30000 and 29700 bytes give 99 lines; an incomplete last line is
        // dropped by the division.
        for (const TRahmen& R : Rahmen)
            Hoehe = std::min(Hoehe, int(R.Daten.size() / ZeilenBytes));
        if (Hoehe <= 0)
            throw EScanFehler(QStringLiteral("Das Gerät hat kein Bild geliefert."));

        QImage Ergebnis(Breite, Hoehe, QImage::Format_RGB888);
        for (int y = 0; y < Hoehe; ++y) {
            uchar* Ziel = Ergebnis.scanLine(y);
            for (int x = 0; x < Breite; ++x) {
                int Farbe[3] = {0, 0, 0};
                for (const TRahmen& R : Rahmen) {
                    const auto* Zeile = reinterpret_cast<const unsigned char*>(R.Daten.constData()) +
                                        qsizetype(y) * ZeilenBytes;
                    switch (R.P.format) {
                    case SANE_FRAME_GRAY:
                        Farbe[0] = Farbe[1] = Farbe[2] = Probe(Zeile, x, R.P.depth, true);
                        break;
                    case SANE_FRAME_RGB:
                        for (int c = 0; c < 3; ++c)
                            Farbe[c] = Probe(Zeile, 3 * x + c, R.P.depth, false);
                        break;
                    default:
                        // A single band fills one colour and leaves the others to their own
                        // frames: green minus red is 1, the middle entry.
                        Farbe[R.P.format - SANE_FRAME_RED] = Probe(Zeile, x, R.P.depth, false);
                        break;
                    }
                }
                Ziel[3 * x] = uchar(Farbe[0]);
                Ziel[3 * x + 1] = uchar(Farbe[1]);
                Ziel[3 * x + 2] = uchar(Farbe[2]);
            }
        }
        Bild = Ergebnis;
        return 1;
    }

private:
    QString Gewaehlt;
};

// The static lives inside a function, so it is built on first access and does not depend on the
// start-up order of other files.
std::unique_ptr<TScanner>& Aktueller()
{
    static std::unique_ptr<TScanner> Quelle;
    return Quelle;
}

}  // namespace

std::unique_ptr<TScanner> CreateSaneScanner()
{
    return std::make_unique<TSaneScanner>();
}

TScanner& Scanner()
{
    if (!Aktueller())
        Aktueller() = CreateSaneScanner();
    return *Aktueller();
}

// The old source is destroyed here, so a reference obtained from Scanner() earlier must not be
// used afterwards.
void SetScanner(std::unique_ptr<TScanner> Neu)
{
    Aktueller() = std::move(Neu);
}

int TScannerDouble::SelectSource(const TWahl& Waehlen)
{
    ++Auswahlen;
    // Wahl passes through the same range check as a chooser's answer, so with an empty device list
    // the default 0 also counts as a cancel.
    const int Index = Waehlen ? Waehlen(Geraete) : Wahl;
    if (Index < 0 || Index >= Geraete.size())
        return 0;
    Gewaehlt = Geraete[Index].Name;
    return 1;
}

int TScannerDouble::Acquire(bool SixteenBit, QImage& Ziel)
{
    ++Aufnahmen;
    Sechzehn = SixteenBit;
    // The call is counted and the requested depth recorded before the scripted failure raises, so
    // both can be checked after an exception.
    if (!Fehler.isEmpty())
        throw EScanFehler(Fehler);
    if (Ergebnis >= 1)
        Ziel = Bild;
    return Ergebnis;
}
