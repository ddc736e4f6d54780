#include "costing/LegendenBild.h"

#include "core/TSettings.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/imaging/BmpCodec.h"

#include <QPainter>

namespace {
bool Gespiegelt(int Zahn)
{
    return (Zahn >= 21 && Zahn <= 28) || (Zahn >= 31 && Zahn <= 38);
}
}  // namespace

int TLegendenBild::BildZahn(int Zahn, int DrawAs)
{
    int p = Zahn;
    if (Zahn >= 21 && Zahn <= 28)
        p = Zahn - 10;
    else if (Zahn >= 31 && Zahn <= 38)
        p = Zahn + 10;
    if (DrawAs == 2)
        p = (p / 10) * 10 + 1;
    return p;
}

QColor TLegendenBild::Hintergrund() const
{
    const TColor Farbe = Sitzung.Anzeige.AktiveSeite == TPlanSeite::tshZahnschemaPhoto ? Settings.GZSFarbe : clWindow;
    return ColorToQColor(Farbe);
}

bool TLegendenBild::Anlegen(int Buchung, int Ebene, int Zahn, int JumSym)
{
    TTable& Symbole = Sitzung.tblJumSym;
    TabelleOeffnen(Symbole);
    const QVariant Werte = Symbole.Lookup(QStringLiteral("Counter"), JumSym,
                                          QStringLiteral("DrawLegende;DrawAs;LinkDraufsicht"));
    if (Werte.isNull())
        return true;
    const QVariantList Symbol = Werte.toList();
    if (!Symbol.value(0).toBool())
        return true;
    if (Zahn <= 10)
        return false;
    TTable& Legende = Sitzung.tblLegende;
    TabelleOeffnen(Legende);
    if (!Legende.Lookup(QStringLiteral("Buchung;PlanungNr;Planung"), QVariantList{Buchung, Ebene, JumSym},
                        QStringLiteral("Buchung"))
             .isNull())
        return true;

    TTable& Bilder = Sitzung.tblSymbole;
    TabelleOeffnen(Bilder);
    if (!Bilder.FindKey({Symbol.value(2).toInt(), BildZahn(Zahn, Symbol.value(1).toInt())}))
        return false;
    auto* Blob = dynamic_cast<TBlobField*>(&Bilder.FieldByName(QStringLiteral("Symbol")));
    if (!Blob || Blob->BlobSize() == 0)
        return false;
    TBitmap Bild;
    UnzipBlobToBitmap(Bild, *Blob, true);
    if (Bild.Empty())
        return false;
    if (Gespiegelt(Zahn))
        ReverseBitmap(Bild);

    // The symbol's pictures keep their background in the bottom-left pixel,
    // which does not draw.
    QImage Fertig(Bild.Width(), Bild.Height(), QImage::Format_RGB32);
    Fertig.fill(Hintergrund());
    Bild.Transparent = true;
    {
        QPainter Maler(&Fertig);
        Maler.drawImage(0, 0, Bild.ImageForDrawing());
    }
    Legende.Append();
    Legende.FieldByName(QStringLiteral("Buchung")).SetAsInteger(Buchung);
    Legende.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
    Legende.FieldByName(QStringLiteral("Planung")).SetAsInteger(JumSym);
    dynamic_cast<TBlobField&>(Legende.FieldByName(QStringLiteral("Bild"))).SetBytes(EncodeBmp(Fertig, 24));
    Legende.Post();
    return true;
}
