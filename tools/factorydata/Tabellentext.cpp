/*
 * Turns readable text files into database tables in two steps. LeseTabellenText parses one file
 * into a TTabellenText and checks that each row is as long as the heading; SchreibeTabelle then
 * creates the table from its schema and converts every value by the type of its field. Tooth
 * selections take a path of their own: ZahnAuswahl evaluates the words, and SetzeZahnflags spreads
 * the result over 32 boolean fields. An unknown schema raises EInOutError before any table is
 * created.
 */
#include "tools/factorydata/Tabellentext.h"

#include "core/CreateDB.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "lib/kalvorutil/chart/ZahnTypes.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"
#include "platform/os/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

QStringList Teile(const QString& Zeile)
{
    QStringList Werte = Zeile.split(QLatin1Char('|'));
    for (QString& W : Werte)
        W = W.trimmed();
    return Werte;
}

// Text that is none of the known words is read as a tooth number. toInt gives 0 for what is no
// number, and 0 equals no tooth, so "keine" selects nothing without a case of its own.
bool Passt(int Zahn, const QString& Gruppe)
{
    if (Gruppe == QLatin1String("alle"))
        return true;
    if (Gruppe == QLatin1String("OK"))
        return Zahn < 30;
    if (Gruppe == QLatin1String("UK"))
        return Zahn > 30;
    if (Gruppe == QLatin1String("front"))
        return IstFrontzahn(Zahn);
    if (Gruppe == QLatin1String("seite"))
        return IstSeitenzahn(Zahn);
    return Gruppe.toInt() == Zahn;
}

// Writes all 32 flags, the unselected ones as false, so a second call with the same prefix fully
// replaces the first. SchreibeTabelle relies on this.
void SetzeZahnflags(TTable& T, const QString& Praefix, const QString& Wert)
{
    const std::vector<int> Gewaehlt = ZahnAuswahl(Wert);
    for (int I = 1; I <= 32; ++I) {
        const int Zahn = czaehne[I];
        T.FieldByName(Praefix + QString::number(Zahn))
            .SetAsBoolean(std::find(Gewaehlt.begin(), Gewaehlt.end(), Zahn) != Gewaehlt.end());
    }
}

void SetzeWert(TField& F, const QString& Wert)
{
    // Has to come before the conversions: toInt would turn an empty value into 0 instead of null.
    if (Wert.isEmpty())
        return F.Clear();
    switch (F.DataType()) {
    case ftBoolean: return F.SetAsBoolean(Wert == QLatin1String("1"));
    case ftSmallint:
    case ftInteger: return F.SetAsInteger(Wert.toInt());
    case ftFloat:
    case ftCurrency: return F.SetAsFloat(Wert.toDouble());
    // The file spells a line break as backslash and n, since a real one would end the row.
    default: return F.SetAsString(QString(Wert).replace(QLatin1String("\\n"), QLatin1String("\r\n")));
    }
}

}  // namespace

std::vector<int> ZahnAuswahl(const QString& Wert)
{
    // Indexed by the tooth number itself, hence 49 entries for numbers up to 48.
    std::vector<bool> An(49, false);
    for (const QString& Teil : Wert.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool Weg = Teil.startsWith(QLatin1Char('-'));
        const QString Gruppe = Weg ? Teil.mid(1) : Teil;
        // Words act from left to right and the last one to match a tooth decides: "alle -18"
        // leaves 31 teeth, "-18 alle" gives all 32.
        for (int I = 1; I <= 32; ++I)
            if (Passt(czaehne[I], Gruppe))
                An[czaehne[I]] = !Weg;
    }
    std::vector<int> Zaehne;
    for (int I = 1; I <= 32; ++I)
        if (An[czaehne[I]])
            Zaehne.push_back(czaehne[I]);
    return Zaehne;
}

TTabellenText LeseTabellenText(const QString& Datei)
{
    QFile F(Datei);
    if (!F.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("%1 kann nicht gelesen werden").arg(Datei));
    TTabellenText Text;
    // Only the last suffix goes: "GZSJUMSYM.DB.txt" gives "GZSJUMSYM.DB".
    Text.Tabelle = QFileInfo(Datei).completeBaseName();
    int Nummer = 0;
    for (const QByteArray& Roh : F.readAll().split('\n')) {
        // Counts the skipped lines too, so an error message names the line an editor shows.
        ++Nummer;
        // Trimming also drops the CR of a CR LF file. A trailing "|" stays, so a last empty value
        // still counts: "a|b|" has three values.
        const QString Zeile = QString::fromUtf8(Roh).trimmed();
        if (Zeile.isEmpty() || Zeile.startsWith(QLatin1Char('#')))
            continue;
        if (Text.Spalten.isEmpty()) {
            Text.Spalten = Teile(Zeile);
            continue;
        }
        const QStringList Werte = Teile(Zeile);
        if (Werte.size() != Text.Spalten.size())
            throw EInOutError(QStringLiteral("%1, Zeile %2: %3 Werte statt %4")
                                  .arg(Datei).arg(Nummer).arg(Werte.size()).arg(Text.Spalten.size()));
        Text.Zeilen.push_back(Werte);
    }
    return Text;
}

std::vector<TTabellenText> LeseTabellenOrdner(const QString& Ordner)
{
    std::vector<TTabellenText> Tabellen;
    const QStringList Dateien = QDir(Ordner).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString& Datei : Dateien)
        Tabellen.push_back(LeseTabellenText(QDir(Ordner).filePath(Datei)));
    return Tabellen;
}

void SchreibeTabelle(TDatabase& Datenbank, const TTabellenText& Text)
{
    QString Alias;
    TFieldDefs Felder;
    TIndexDefs Indizes;
    if (!FillTableStructure(Text.Tabelle, Alias, Felder, Indizes))
        throw EInOutError(QStringLiteral("Keine Tabellendefinition für %1").arg(Text.Tabelle));
    Datenbank.CreateTable(Text.Tabelle, Felder, Indizes);
    TTable T(&Datenbank.Session());
    T.SetDatabaseName(Datenbank.DatabaseName());
    T.SetTableName(Text.Tabelle);
    T.Open();
    const bool HatZahnflags = Felder.IndexOf(QStringLiteral("Zahn11")) >= 0;
    const bool HatKpZahnflags = Felder.IndexOf(QStringLiteral("KpZahn11")) >= 0;
    // One transaction spans all rows and is committed after the last Post.
    Datenbank.StartTransaction();
    for (const QStringList& Zeile : Text.Zeilen) {
        T.Append();
        // The defaults go in first; a pseudo-column met in the loop below overwrites them.
        if (HatZahnflags)
            SetzeZahnflags(T, QStringLiteral("Zahn"), QStringLiteral("alle"));
        if (HatKpZahnflags)
            SetzeZahnflags(T, QStringLiteral("KpZahn"), QStringLiteral("alle"));
        for (int I = 0; I < Text.Spalten.size(); ++I) {
            const QString& Spalte = Text.Spalten[I];
            if (Spalte == QLatin1String("@Zahn"))
                SetzeZahnflags(T, QStringLiteral("Zahn"), Zeile[I]);
            else if (Spalte == QLatin1String("@KpZahn"))
                SetzeZahnflags(T, QStringLiteral("KpZahn"), Zeile[I]);
            else if (TField& F = T.FieldByName(Spalte); F.DataType() != ftAutoInc)
                SetzeWert(F, Zeile[I]);
        }
        T.Post();
    }
    Datenbank.Commit();
}
