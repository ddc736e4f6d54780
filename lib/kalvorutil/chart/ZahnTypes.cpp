/*
 * Supplies the table of tooth numbers, the membership test and the builders of the chart messages.
 * The test works on the digits and does not consult the table, and the builders only return text,
 * so raising or showing it is left to the caller.
 */
#include "lib/kalvorutil/chart/ZahnTypes.h"

#include <QFileInfo>

const std::array<std::uint8_t, 33> czaehne = {0,  11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 26, 27, 28,
                                              31, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46, 47, 48};

bool IstZahnNr(int Zahn)
{
    // The outer bounds alone would let 30 and 39 through; the last digit, 0 and 9 here, rules them
    // out.
    return Zahn >= 11 && Zahn <= 48 && Zahn % 10 >= 1 && Zahn % 10 <= 8;
}

namespace ZahnSchemaText {

namespace {
const QChar CR = QLatin1Char('\r');
}

QString ZahnNrUngueltig(int Zahn)
{
    return QStringLiteral("ZahnNr %1 ist ungültig").arg(Zahn);
}

QString ModellZahnNrUngueltig(int Zahn)
{
    return QStringLiteral("ZahnNr %1 für Modelle ist ungültig").arg(Zahn);
}

QString QuadrantZahnNrUngueltig(int Zahn)
{
    return QStringLiteral("ZahnNr %1 für Quadranten ist ungültig").arg(Zahn);
}

QString AktuelleZahnNrUngueltig(int Zahn)
{
    return QStringLiteral("Zahn-Nr. : %1 ist ungültig.").arg(Zahn);
}

QString BitmapNichtAssigned()
{
    return QStringLiteral("Bitmap ist nicht Assigned");
}

QString BitmapNichtZugewiesen()
{
    return QStringLiteral("Bitmap ist nicht zugewiesen");
}

QString HintergrundbildNichtGefunden(const QString& Datei)
{
    return QStringLiteral("Hintergrundbild nicht gefunden") + CR + QLatin1Char('"') + Datei + QStringLiteral("\"!");
}

QString DatenbankParameterFehlen()
{
    return QStringLiteral("Parameter DataBaseName und/oder TableName nicht gesetzt !");
}

QString NichtGefunden(const QString& Datei)
{
    return Datei + QStringLiteral(" nicht gefunden !");
}

QString AnsichtNichtGesetzt()
{
    return QStringLiteral("Parameter Ansicht nicht gesetzt");
}

QString DateiNichtVorhanden(const QString& Datei)
{
    return QStringLiteral("Die Datei : ") + Datei + CR + QStringLiteral("ist nicht vorhanden !");
}

QString ZahnkranzWert(const QString& TableName)
{
    // Without a table there is no name to derive, so the fixed placeholder stands in.
    if (TableName.isEmpty())
        return QStringLiteral("[Bitmap]");
    const QString Suffix = QFileInfo(TableName).suffix();
    // Cuts the suffix and its dot, so only the last extension goes: "Plan.DB" gives "[Plan.BMP]"
    // and "Plan.alt.DB" gives "[Plan.alt.BMP]". A name without an extension is kept whole.
    const QString Base = Suffix.isEmpty() ? TableName : TableName.left(TableName.size() - Suffix.size() - 1);
    return QStringLiteral("[") + Base + QStringLiteral(".BMP]");
}

QString DateiBeschaedigt(const QString& Datei)
{
    return QStringLiteral("Die Datei : ") + Datei + CR + QStringLiteral("ist beschädigt !");
}

QString RechteckAusserhalb(int Zahn)
{
    return QStringLiteral("Das Rechteck für ZahnNr %1 liegt außerhalb von -32768 bis 32767").arg(Zahn);
}

}  // namespace ZahnSchemaText
