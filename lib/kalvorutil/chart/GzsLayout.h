#pragma once
// The geometry of one chart picture: where each tooth, its model area and its
// quadrant area lie, kept in three arrays of 32 slots and stored in the
// layout file (the chart table's name with the extension ".REC").
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

// One 12-byte record of the layout file: six signed 16-bit little-endian
// values in this order.
struct TLayoutSatz {
    std::int16_t Kind = 0;  // 1 tooth, 2 model, 3 quadrant area
    std::int16_t ZahnNr = 0;
    std::int16_t Left = 0;
    std::int16_t Top = 0;
    std::int16_t Height = 0;
    std::int16_t Width = 0;

    QRect Rect() const { return QRect(Left, Top, Width, Height); }
    bool operator==(const TLayoutSatz&) const = default;
};

class TGzsLayout {
public:
    static constexpr int SlotAnzahl = 32;
    static constexpr int KeinSlot = 33;
    static constexpr int SatzGroesse = 12;
    static constexpr int DateiGroesse = 3 * SlotAnzahl * SatzGroesse;

    // The layout file of a chart table: the data path and the table name
    // with its extension changed to ".REC".
    static QString DateiName(const QString& DatenPfad, const QString& TableName);

    // Every quadrant slot becomes Kind 4 with all other fields 0, so that a
    // slot the file does not fill stays recognisably empty. The chart calls
    // it at every activation, before reading the file.
    void QuadrantenZuruecksetzen();

    // Reads the layout file. Each record fills the next slot of its kind
    // (tooth records give ZahnNr and the rectangle, the tooth slot keeping its
    // own Kind; model and quadrant records the whole record); other kinds are
    // skipped. A missing file is reported through the message service and
    // nothing is read (result false). A file that is not exactly 1,152 bytes
    // or holds more than 32 records of one kind raises EZahnSchemaError and
    // leaves every slot as it was.
    bool LeseGzsDefault(const QString& FileName);
    // Writes all 96 records, 32 of each kind in slot order with Kind 1, 2, 3.
    // The old file is replaced only by a complete one; a failure raises
    // EFCreateError naming the file.
    void SchreibeGzsDefault(const QString& FileName) const;

    // The first tooth slot holding Zahn, KeinSlot when none does.
    int GetZahnIndex(int Zahn) const;

    // A model or quadrant area belongs to the tooth in the same slot. An
    // invalid tooth number raises EZahnSchemaError; a valid one in no slot
    // has an empty rectangle.
    QRect GetZahnRect(int Zahn) const;
    QRect GetModellRect(int Zahn) const;
    QRect GetQuadrantRect(int Zahn) const;
    // Store Left, Top, Width and Height of the rectangle. Every value must
    // fit 16 bits and the tooth must be in a slot; otherwise they raise
    // EZahnSchemaError and change nothing.
    void SetZahnRect(int Zahn, const QRect& Rect);
    void SetModellRect(int Zahn, const QRect& Rect);
    void SetQuadrantRect(int Zahn, const QRect& Rect);

    // Slots 1 to 32.
    const TLayoutSatz& Zahn(int Slot) const { return Zaehne.at(Slot); }
    const TLayoutSatz& Modell(int Slot) const { return Modelle.at(Slot); }
    const TLayoutSatz& Quadrant(int Slot) const { return Quadranten.at(Slot); }

private:
    using Slots = std::array<TLayoutSatz, SlotAnzahl + 1>;  // index 0 unused
    enum class Art { Zahn, Modell, Quadrant };

    void LeseSaetze(const QByteArray& Bytes, const QString& FileName);
    Slots& SlotsDer(Art A);
    const Slots& SlotsDer(Art A) const;
    QRect GetRect(Art A, int Zahn) const;
    void SetRect(Art A, int Zahn, const QRect& Rect);

    Slots Zaehne{}, Modelle{}, Quadranten{};
};
