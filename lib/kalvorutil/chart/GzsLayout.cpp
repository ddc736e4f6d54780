/*
 * Maps tooth numbers to rectangles and moves the whole set between memory and the layout file. A
 * tooth number is first looked up in the tooth slots, and the slot found then indexes the model or
 * quadrant array, so areas can be reached by tooth number after the tooth slots have been filled.
 * Reading works on a copy of the object, and writing builds the complete file in memory before it
 * touches the disk.
 */
#include "lib/kalvorutil/chart/GzsLayout.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZahnTypes.h"
#include "platform/os/FileNames.h"
#include "platform/os/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// Reads two bytes without a bounds check; LeseSaetze verifies the total size beforehand. The bytes
// 2C 01 give 300 on a host of either byte order.
std::int16_t Feld(const QByteArray& Bytes, qsizetype At)
{
    return qFromLittleEndian<std::int16_t>(Bytes.constData() + At);
}

void Schreibe(QByteArray& Out, std::int16_t Wert)
{
    char B[2];
    qToLittleEndian(Wert, B);
    Out.append(B, 2);
}

bool Passt16Bit(int Wert)
{
    return Wert >= -32768 && Wert <= 32767;
}

QString Anzeige(const QString& FileName)
{
    return QDir::toNativeSeparators(FileName);
}

}  // namespace

QString TGzsLayout::DateiName(const QString& DatenPfad, const QString& TableName)
{
    // Folder and last extension are dropped, so "Plan.alt.db" leads to "Plan.alt.REC".
    return JoinPath(DatenPfad, QFileInfo(TableName).completeBaseName() + QStringLiteral(".REC"));
}

void TGzsLayout::QuadrantenZuruecksetzen()
{
    for (int Slot = 1; Slot <= SlotAnzahl; ++Slot)
        Quadranten[Slot] = TLayoutSatz{.Kind = 4};
}

bool TGzsLayout::LeseGzsDefault(const QString& FileName)
{
    QString Found;
    if (!FindFileNoCase(FileName, Found)) {
        ShowMessage(ZahnSchemaText::DateiNichtVorhanden(Anzeige(FileName)));
        return false;
    }
    QFile File(Found);
    // A file that exists but cannot be opened raises, unlike a missing one, which gives a message
    // and false.
    if (!File.open(QIODevice::ReadOnly))
        throw EZahnSchemaError(ZahnSchemaText::DateiBeschaedigt(Anzeige(FileName)));
    // Read into a copy and take it over only when the whole file was good.
    TGzsLayout Neu = *this;
    // Neu starts with the present contents, so slots for which the file has no record keep their
    // values.
    Neu.LeseSaetze(File.readAll(), FileName);
    *this = Neu;
    return true;
}

void TGzsLayout::LeseSaetze(const QByteArray& Bytes, const QString& FileName)
{
    // With exactly 96 records of 12 bytes, the field reads below stay inside the buffer.
    if (Bytes.size() != DateiGroesse)
        throw EZahnSchemaError(ZahnSchemaText::DateiBeschaedigt(Anzeige(FileName)));
    int Zaehler[4] = {0, 0, 0, 0};
    for (qsizetype At = 0; At < Bytes.size(); At += SatzGroesse) {
        const TLayoutSatz Satz{Feld(Bytes, At), Feld(Bytes, At + 2), Feld(Bytes, At + 4),
                               Feld(Bytes, At + 6), Feld(Bytes, At + 8), Feld(Bytes, At + 10)};
        // This test must come before the counter is used, since Kind indexes an array of four.
        if (Satz.Kind < 1 || Satz.Kind > 3)
            continue;
        // Slots are given out by counting within a kind, starting at 1: the kinds 2, 1, 2 fill
        // model slot 1, tooth slot 1 and model slot 2.
        const int Slot = ++Zaehler[Satz.Kind];
        // The file size limits the total but not the share of one kind, so a 33rd record of a kind
        // has to be caught before it is stored.
        if (Slot > SlotAnzahl)
            throw EZahnSchemaError(ZahnSchemaText::DateiBeschaedigt(Anzeige(FileName)));
        if (Satz.Kind == 1) {
            TLayoutSatz& Z = Zaehne[Slot];
            Z = TLayoutSatz{Z.Kind, Satz.ZahnNr, Satz.Left, Satz.Top, Satz.Height, Satz.Width};
        } else {
            SlotsDer(Satz.Kind == 2 ? Art::Modell : Art::Quadrant)[Slot] = Satz;
        }
    }
}

void TGzsLayout::SchreibeGzsDefault(const QString& FileName) const
{
    QByteArray Out;
    Out.reserve(DateiGroesse);
    const std::int16_t Kinds[] = {1, 2, 3};
    for (Art A : {Art::Zahn, Art::Modell, Art::Quadrant})
        for (int Slot = 1; Slot <= SlotAnzahl; ++Slot) {
            const TLayoutSatz& S = SlotsDer(A)[Slot];
            // The kind comes from the array being written and not from S.Kind. A reset quadrant
            // slot holds 4, which the reader would skip, moving the later quadrants up by one
            // slot. Height stands before Width, as in the record.
            for (std::int16_t Wert : {Kinds[int(A)], S.ZahnNr, S.Left, S.Top, S.Height, S.Width})
                Schreibe(Out, Wert);
        }
    QString Target;
    // An existing file whose name differs in case is replaced under its own name, so no second
    // file appears beside it.
    WriteFileAtomically(FindFileNoCase(FileName, Target) ? Target : FileName, Out);
}

// The first match wins if a number occurs twice. Unfilled slots hold ZahnNr 0, so GetRect and
// SetRect check the number before they search.
int TGzsLayout::GetZahnIndex(int Zahn) const
{
    for (int Slot = 1; Slot <= SlotAnzahl; ++Slot)
        if (Zaehne[Slot].ZahnNr == Zahn)
            return Slot;
    return KeinSlot;
}

TGzsLayout::Slots& TGzsLayout::SlotsDer(Art A)
{
    return A == Art::Zahn ? Zaehne : A == Art::Modell ? Modelle : Quadranten;
}

const TGzsLayout::Slots& TGzsLayout::SlotsDer(Art A) const
{
    return A == Art::Zahn ? Zaehne : A == Art::Modell ? Modelle : Quadranten;
}

namespace {

// Takes an int because Art is private to the class; 0, 1 and 2 follow its order of tooth, model
// and quadrant.
QString UngueltigText(int A, int Zahn)
{
    return A == 0 ? ZahnSchemaText::ZahnNrUngueltig(Zahn)
           : A == 1 ? ZahnSchemaText::ModellZahnNrUngueltig(Zahn)
                    : ZahnSchemaText::QuadrantZahnNrUngueltig(Zahn);
}

}  // namespace

QRect TGzsLayout::GetRect(Art A, int Zahn) const
{
    if (!IstZahnNr(Zahn))
        throw EZahnSchemaError(UngueltigText(int(A), Zahn));
    const int Slot = GetZahnIndex(Zahn);
    // KeinSlot is 33, one past the last array index, and must be sorted out before the access.
    return Slot == KeinSlot ? QRect() : SlotsDer(A)[Slot].Rect();
}

void TGzsLayout::SetRect(Art A, int Zahn, const QRect& Rect)
{
    const int Slot = IstZahnNr(Zahn) ? GetZahnIndex(Zahn) : KeinSlot;
    if (Slot == KeinSlot)
        throw EZahnSchemaError(UngueltigText(int(A), Zahn));
    // The four values are checked before the first is stored, so a width of 40000 leaves the old
    // rectangle whole.
    for (int Wert : {Rect.left(), Rect.top(), Rect.width(), Rect.height()})
        if (!Passt16Bit(Wert))
            throw EZahnSchemaError(ZahnSchemaText::RechteckAusserhalb(Zahn));
    TLayoutSatz& S = SlotsDer(A)[Slot];
    S.Left = std::int16_t(Rect.left());
    S.Top = std::int16_t(Rect.top());
    S.Width = std::int16_t(Rect.width());
    S.Height = std::int16_t(Rect.height());
}

QRect TGzsLayout::GetZahnRect(int Zahn) const { return GetRect(Art::Zahn, Zahn); }
QRect TGzsLayout::GetModellRect(int Zahn) const { return GetRect(Art::Modell, Zahn); }
QRect TGzsLayout::GetQuadrantRect(int Zahn) const { return GetRect(Art::Quadrant, Zahn); }
void TGzsLayout::SetZahnRect(int Zahn, const QRect& Rect) { SetRect(Art::Zahn, Zahn, Rect); }
void TGzsLayout::SetModellRect(int Zahn, const QRect& Rect) { SetRect(Art::Modell, Zahn, Rect); }
void TGzsLayout::SetQuadrantRect(int Zahn, const QRect& Rect) { SetRect(Art::Quadrant, Zahn, Rect); }
