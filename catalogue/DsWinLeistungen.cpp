/*
 * Moves laboratory services between the catalogue and the practice system in two separate loops.
 * The export walks the editor's table, tells the fee schedule from the shape of the service
 * number, hands the ticked price flags to the editor and then asks it to start the program. The
 * import walks a filtered DBF file, turns each IGEBNR into a service number, and writes only where
 * that number already exists in the list. Both loops report through a TDsMelder, whose callbacks
 * may each be unset.
 */
#include "catalogue/DsWinLeistungen.h"

#include "lib/kalvorutil/data/TDBF.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"

#include <QFileInfo>

namespace {

// Indexed by TDsSchema, so the order must follow the enum. BEL1 and BEL2 share the letter B;
// DsSchemaVonNummer tells them apart by length alone.
const QChar SchemaBuchstabe[DsSchemaAnzahl] = {QLatin1Char('B'), QLatin1Char('B'), QLatin1Char('9'), QLatin1Char('7')};

void Melden(const TDsMelder& M, const QString& Text)
{
    if (M.Status)
        M.Status(Text);
}

void Schritt(const TDsMelder& M, int Gegangen)
{
    if (M.Position)
        M.Position(Gegangen);
    if (M.Nachrichten)
        M.Nachrichten();
}

QString Name(const QString& Nummer, const QString& Bezeichnung)
{
    return QLatin1Char('[') + Nummer + QStringLiteral("] ") + Bezeichnung;
}

}  // namespace

bool DsStartMoeglich(const TDsAuswahl& A)
{
    for (int s = 0; s < DsSchemaAnzahl; ++s)
        if (A.Gruppe[s])
            for (bool P : A.Preise[s])
                if (P)
                    return true;
    return false;
}

std::optional<TDsSchema> DsSchemaVonNummer(const QString& Nummer)
{
    // Length decides between the two B schedules: "B123" is dsBEL1, "B1234" is dsBEL2. A number
    // that fits none of the four shapes has no schedule and is not exported.
    if (Nummer.startsWith(QLatin1Char('B')) && Nummer.size() == 4)
        return dsBEL1;
    if (Nummer.startsWith(QLatin1Char('B')) && Nummer.size() == 5)
        return dsBEL2;
    if (Nummer.startsWith(QLatin1Char('9')) && Nummer.size() == 5)
        return dsBEB90;
    if (Nummer.startsWith(QLatin1Char('7')) && Nummer.size() == 5)
        return dsBEB97;
    return std::nullopt;
}

std::optional<QString> DsLeistungsNummer(const QString& IgebNr, TDsSchema Schema)
{
    // "01234" becomes "B1234" for dsBEL2, "91234" for dsBEB90 and "71234" for dsBEB97. For dsBEL1
    // the zero is removed first, leaving "1234", and the letter then replaces the 1: "B234".
    QString Nummer = IgebNr.left(5);
    if (!Nummer.startsWith(QLatin1Char('0')))
        return std::nullopt;
    if (Schema == dsBEL1)
        Nummer.remove(0, 1);
    // A bare "0" is empty once dsBEL1 has dropped its character, and there would be no first
    // character to replace.
    if (Nummer.isEmpty())
        return std::nullopt;
    Nummer[0] = SchemaBuchstabe[Schema];
    return Nummer;
}

QString DsSchemaDatei(TDsSchema Schema)
{
    static const char* const Dateien[DsSchemaAnzahl] = {"BEL1.DBF", "BEL204.DBF", "BEB.DBF", "BEB97.DBF"};
    return QStringLiteral("DATEN\\") + QLatin1String(Dateien[Schema]);
}

QString DsWinDateiPfad(const QString& DsWinPfad, TDsSchema Schema)
{
    return ResolvePathNoCase(JoinPath(DsWinPfad, DsSchemaDatei(Schema)));
}

int DsLeistungenExportieren(TDsExportEditor& Editor, const TDsAuswahl& Auswahl, const TDsMelder& M)
{
    TDataSet& T = Editor.Leistungen();
    // A new row not yet posted is dropped, not saved, before the position is noted and the walk
    // begins.
    if (T.State() == dsInsert)
        T.Cancel();
    const TBookmark Merker = T.GetBookmark();
    T.DisableControls();
    int Gestartet = 0, Gegangen = 0;
    try {
        T.First();
        if (M.Maximum)
            M.Maximum(T.RecordCount());
        for (; !T.Eof(); T.Next()) {
            // Cleared for each row, so that a row without a schedule does not keep the flags of
            // the row before it.
            Editor.PreisFlagsSetzen({});
            const QString Nummer = T.FieldByName(QStringLiteral("Nummer")).AsString();
            const std::optional<TDsSchema> Schema =
                T.FieldByName(QStringLiteral("Kenner")).AsInteger() == 0 && !Nummer.isEmpty() ? DsSchemaVonNummer(Nummer)
                                                                                               : std::nullopt;
            if (Schema) {
                const std::array<bool, 4>& Preise = Auswahl.Preise[*Schema];
                // The flags must be set before ArtikelExportieren, which takes no prices as
                // arguments.
                Editor.PreisFlagsSetzen(Preise);
                const bool Gewaehlt = Auswahl.Gruppe[*Schema] && (Preise[0] || Preise[1] || Preise[2] || Preise[3]);
                // Only a started program counts: a service without a number
                // rule or without the import program was not handed over.
                if (Gewaehlt && Editor.ArtikelExportieren()) {
                    ++Gestartet;
                    Melden(M, Name(Nummer, T.FieldByName(QStringLiteral("Bezeichnung")).AsString()));
                }
            }
            Schritt(M, ++Gegangen);
        }
    } catch (...) {
        T.EnableControls();
        throw;
    }
    if (T.BookmarkValid(Merker))
        T.GotoBookmark(Merker);
    T.EnableControls();
    return Gestartet;
}

int DsWinDateiImportieren(TTable& Artikel, const QString& Pfad, TDsSchema Schema, const std::array<bool, 4>& Preise,
                          int Liste, const TDsMelder& M, QStringList* Fehler)
{
    TDBF Datei;
    Datei.ReadOnly = true;
    Datei.SetTableName(Pfad);
    Datei.SetFilter(QStringLiteral("NOTVISIBLE='N'"));
    Datei.SetFiltered(true);
    Datei.Open();
    if (M.Maximum)
        M.Maximum(Datei.RecordCount());
    TField& IgebNr = Datei.FieldByName(QStringLiteral("IGEBNR"));
    TField& Eigenlabor = Datei.FieldByName(QStringLiteral("EIGENLABOR"));
    TField* PreisFelder[4];
    // The file counts prices from 1 and the catalogue from 0, so PREIS_1 goes to Preis0. A null
    // pointer marks an unticked price, which the loop below leaves untouched.
    for (int i = 0; i < 4; ++i)
        PreisFelder[i] = Preise[i] ? &Datei.FieldByName(QStringLiteral("PREIS_%1").arg(i + 1)) : nullptr;
    const QString DateiName = QFileInfo(Datei.TableName()).fileName();

    int Geschrieben = 0, Gegangen = 0;
    for (Datei.First(); !Datei.Eof(); Datei.Next()) {
        const std::optional<QString> Nummer = DsLeistungsNummer(IgebNr.AsString(), Schema);
        // FindKey relies on the Liste;Nummer order of Artikel. Numbers missing from the list are
        // passed over; the import adds no services.
        if (Nummer && Artikel.FindKey({Liste, *Nummer})) {
            const QString Bezeichnung = Artikel.FieldByName(QStringLiteral("Bezeichnung")).AsString();
            try {
                Artikel.Edit();
                for (int i = 0; i < 4; ++i)
                    if (PreisFelder[i])  // the practice system's price as it stands, not rounded
                        Artikel.FieldByName(QStringLiteral("Preis%1").arg(i)).SetAsFloat(PreisFelder[i]->AsFloat());
                // Any other code leaves the stored marker as it is.
                const QString Code = Eigenlabor.AsString();
                if (Code == QLatin1String("J") || Code == QLatin1String("N") || Code == QLatin1String("A"))
                    Artikel.FieldByName(QStringLiteral("Eigenlabor")).SetAsString(Code);
                Artikel.Post();
                ++Geschrieben;
                Melden(M, Name(*Nummer, Bezeichnung));
            } catch (const Exception&) {
                // A failure in Edit itself may leave nothing to cancel. The loop then goes on with
                // the next row, so one bad row does not end the import.
                if (Artikel.State() == dsEdit)
                    Artikel.Cancel();
                Melden(M, QStringLiteral("FEHLER in Tabelle : ") + DateiName + QStringLiteral(" ") + Name(*Nummer, Bezeichnung));
                if (Fehler)
                    *Fehler << Name(*Nummer, Bezeichnung);
            }
        }
        Schritt(M, ++Gegangen);
    }
    return Geschrieben;
}
