/*
 * Compares the delivered translation rows with the working ones and lets a row be assigned to a
 * jumbo. Fuellen opens both sides and writes a row into tblTT for each delivered row in range, the
 * delivered values in the s fields and the working ones in the o fields. Weiter and Zurueck then
 * step between rows that differ by RowDiffers, and ZeilenStatus words the differences and sets
 * tblJumbo up for the choice. Zuweisen writes the jumbo that tblJumbo stands on into the working
 * table and into tblTT, so the cursor of tblJumbo is part of its input.
 */
#include "plan/RvPruefung.h"

#include "platform/engine/TDatabase.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString Counter = QStringLiteral("Counter");
// Within one code the rows are sorted by DSdefault; this order decides which working row
// ArbeitsZeileSuchen takes as the first.
const QString ExportIndex = QStringLiteral("Export;DSdefault");

QString Text(const TDataSet& D, const char* Feld)
{
    return D.FieldByName(QLatin1String(Feld)).AsString();
}

void SetzeText(TDataSet& D, const char* Feld, const QString& Wert)
{
    D.FieldByName(QLatin1String(Feld)).SetAsString(Wert);
}

void SetzeZahl(TDataSet& D, const char* Feld, int Wert)
{
    D.FieldByName(QLatin1String(Feld)).SetAsInteger(Wert);
}

int Zahl(const TDataSet& D, const char* Feld)
{
    return D.FieldByName(QLatin1String(Feld)).AsInteger();
}

void Binden(TTable& T, const char* Name, const QString& Datenbank, const char* Tabelle)
{
    T.Name = QLatin1String(Name);
    T.SetDatabaseName(Datenbank);
    T.SetTableName(QLatin1String(Tabelle));
}

// Clears the busy mark however the block ends.
struct TBeschaeftigt {
    explicit TBeschaeftigt(TTable& T) : Tabelle(T) { Tabelle.Tag = 1; }
    // Sets 0 rather than the former value, so two marks on the same table must not be nested.
    ~TBeschaeftigt() { Tabelle.Tag = 0; }
    TTable& Tabelle;
};

}  // namespace

bool RowDiffers(const TDataSet& TT)
{
    // Only the four text pairs count. The jumbo numbers sJC and oJC may differ without the row
    // being reported, as long as code and name of the jumbo agree.
    return Text(TT, "sExport") != Text(TT, "oExport") || Text(TT, "sPlanung") != Text(TT, "oPlanung") ||
           Text(TT, "sJumbo") != Text(TT, "oJumbo") || Text(TT, "sBez") != Text(TT, "oBez");
}

QString RvFuellMeldung(TRvFuellung Ergebnis)
{
    switch (Ergebnis) {
    case TRvFuellung::SupportFehlt:
        return QStringLiteral("Fehler beim Öffnen der Support-Daten !");
    case TRvFuellung::OriginalFehlt:
        return QStringLiteral("Fehler beim Öffnen der Original-Daten !");
    case TRvFuellung::Lesefehler:
        return QStringLiteral("Fehler beim Lesen der Daten !");
    case TRvFuellung::Ok:
        break;
    }
    return {};
}

TRvPruefung::TRvPruefung(const QString& DatenPfad)
    : SupportOrdner(JoinPath(DatenPfad, QStringLiteral("NeueGzsDB"))), SupportDb(std::make_unique<TDatabase>())
{
    // The delivered catalogue is a plain folder beside the working data, so
    // it gets a database alias of its own for the time of the check.
    SupportDb->SetDatabaseName(QStringLiteral("RvCheckNeueGzsDb"));
    // Binden copies the alias, so the database has to be named before this point.
    Binden(tblSupTranslate, "tblSupTranslate", SupportDb->DatabaseName(), "GZSTRANSLATE.DB");
    Binden(tblSupJumbo, "tblSupJumbo", SupportDb->DatabaseName(), "GZSJUMBO.DB");
    Binden(tblTranslate, "tblTranslate", QStringLiteral("Daruze"), "GZSTRANSLATE.DB");
    Binden(tblJumbo, "tblJumbo", QStringLiteral("VozevaRaved"), "GZSJUMBO.DB");
    tblSupTranslate.SetIndexFieldNames(ExportIndex);
    tblSupJumbo.SetIndexFieldNames(Counter);
    tblTranslate.SetIndexFieldNames(ExportIndex);
    tblJumbo.SetIndexFieldNames(Counter);

    Binden(tblTT, "tblTT", QStringLiteral("DuzozeZevu"), "RvCheck.DB");
    tblTT.Exclusive = true;
    tblTT.AddDataField(Counter, ftAutoInc);
    for (const char* Feld : {"sExport", "oExport", "sPlanung", "oPlanung", "sJumbo", "oJumbo"})
        tblTT.AddDataField(QLatin1String(Feld), ftString, 6);
    for (const char* Feld : {"sJC", "oJC"})
        tblTT.AddDataField(QLatin1String(Feld), ftInteger);
    for (const char* Feld : {"sBez", "oBez"})
        tblTT.AddDataField(QLatin1String(Feld), ftString, 40);
    // The Counter of the working row found. It stays null when the code has none, which is how
    // TranslateZeileSchreiben knows that it must append.
    tblTT.AddDataField(QStringLiteral("oTC"), ftInteger);
    tblTT.PrimaryIndexFieldNames = Counter;
    tblTT.SetIndexFieldNames(Counter);
    dsTT.SetDataSet(&tblTT);
    dsJumbo.SetDataSet(&tblJumbo);
}

TRvPruefung::~TRvPruefung()
{
    // Detached here because the members are destroyed after this body; the sources then no longer
    // point at a table that is going away.
    dsTT.SetDataSet(nullptr);
    dsJumbo.SetDataSet(nullptr);
}

// Runs the three stages in order and stops at the first that fails, so the result names the side
// that could not be opened or read.
TRvFuellung TRvPruefung::Fuellen()
{
    try {
        SupportOeffnen();
    } catch (const std::exception&) {
        return TRvFuellung::SupportFehlt;
    }
    try {
        OriginalOeffnen();
    } catch (const std::exception&) {
        return TRvFuellung::OriginalFehlt;
    }
    try {
        VergleichAufbauen();
    } catch (const std::exception&) {
        tblJumbo.Tag = 0;
        return TRvFuellung::Lesefehler;
    }
    return TRvFuellung::Ok;
}

void TRvPruefung::SupportOeffnen()
{
    const QString Ordner = ResolvePathNoCase(SupportOrdner);
    if (!QFileInfo(Ordner).isDir())
        throw Exception(QStringLiteral("Der Ordner %1 fehlt.").arg(SupportOrdner));
    // The alias needs its folder before the two tables bound to it are opened.
    SupportDb->SetDirectory(Ordner);
    tblSupTranslate.Open();
    tblSupJumbo.Open();
    // Limits the delivered side to codes that begin with an underscore.
    tblSupTranslate.SetPrefixRange({}, QStringLiteral("_"));
}

void TRvPruefung::OriginalOeffnen()
{
    tblTranslate.Open();
    // Needs the open table, because the upper bound is worked out from the size of its Export
    // field.
    TranslateBereichSetzen();
    tblJumbo.Open();
}

// The working rows from "_" up to every code that begins with "_X": the
// upper bound is the one the engine's prefix range gives "_X", padded past
// the field's size with the character that sorts after every other.
void TRvPruefung::TranslateBereichSetzen()
{
    const QString Praefix = QStringLiteral("_X");
    const int Groesse = tblTranslate.FieldByName(QStringLiteral("Export")).Size();
    // With a field size of 6 this adds five characters to the two of the prefix, seven in all and
    // one more than a code can have. At least one is added however short the field is.
    const QString Obergrenze = Praefix + QString(std::max<int>(1, Groesse - int(Praefix.size()) + 1), QChar(0xFF));
    tblTranslate.SetRange({QStringLiteral("_")}, {Obergrenze});
}

void TRvPruefung::VergleichAufbauen()
{
    tblTT.Open();
    {
        TBeschaeftigt Mark(tblJumbo);
        for (tblSupTranslate.First(); !tblSupTranslate.Eof(); tblSupTranslate.Next())
            VergleichsZeileAnhaengen();
    }
    // Leaves tblTT on the first differing row. If there is none, the loop ends at Eof and
    // WeiterMoeglich reports false.
    tblTT.First();
    while (!tblTT.Eof() && !RowDiffers(tblTT))
        tblTT.Next();
}

void TRvPruefung::VergleichsZeileAnhaengen()
{
    tblTT.Append();
    SetzeText(tblTT, "sExport", Text(tblSupTranslate, "Export"));
    SetzeText(tblTT, "sPlanung", Text(tblSupTranslate, "Planung"));
    SetzeText(tblTT, "sJumbo", Text(tblSupTranslate, "Jumbo"));
    const int sJC = Zahl(tblSupTranslate, "JumboCounterRef");
    SetzeZahl(tblTT, "sJC", sJC);
    if (tblSupJumbo.FindKey({sJC}))
        SetzeText(tblTT, "sBez", Text(tblSupJumbo, "Bezeichnung"));
    if (ArbeitsZeileSuchen(Text(tblTT, "sExport")))
        ArbeitsSeiteUebernehmen();
    else
        SetzeText(tblTT, "oBez", QStringLiteral("RV-Kürzel nicht vorhanden"));
    tblTT.Post();
}

// The first working row of the code in index order, as the delivered rows
// are walked: a code may have several rows without a default.
bool TRvPruefung::ArbeitsZeileSuchen(const QString& Export)
{
    tblTranslate.SetRange({Export}, {Export});
    const bool Gefunden = !tblTranslate.IsEmpty();
    // The values are copied before the range is set back, since the cursor does not stay on the
    // row found.
    if (Gefunden)
        ArbeitsZeile = {Text(tblTranslate, "Export"), Text(tblTranslate, "Planung"), Text(tblTranslate, "Jumbo"),
                        Zahl(tblTranslate, "JumboCounterRef"), Zahl(tblTranslate, "Counter")};
    TranslateBereichSetzen();
    return Gefunden;
}

void TRvPruefung::ArbeitsSeiteUebernehmen()
{
    SetzeText(tblTT, "oExport", ArbeitsZeile.Export);
    SetzeText(tblTT, "oPlanung", ArbeitsZeile.Planung);
    SetzeText(tblTT, "oJumbo", ArbeitsZeile.Jumbo);
    const int oJC = ArbeitsZeile.JumboCounterRef;
    SetzeZahl(tblTT, "oJC", oJC);
    SetzeZahl(tblTT, "oTC", ArbeitsZeile.Counter);
    // The search below is by Counter, while ZeilenStatus may have left tblJumbo sorted by Planung
    // and limited to a range.
    JumboIndexCounter();
    SetzeText(tblTT, "oBez",
              tblJumbo.FindKey({oJC}) ? Text(tblJumbo, "Bezeichnung") : QStringLiteral("RV-Jumbo nicht vorhanden"));
}

void TRvPruefung::JumboIndexCounter()
{
    if (tblJumbo.IndexFieldNames() != Counter) {
        tblJumbo.CancelRange();
        tblJumbo.SetIndexFieldNames(Counter);
    }
}

// Words the first difference found; later ones are skipped once a line exists, except for the
// jumbo, which is added in any case. If planning code, jumbo and name all differ, the lines are
// FEHLER, the planning code and the jumbo. Besides building the text, the call also moves
// tblJumbo.
TRvPruefung::TStatus TRvPruefung::ZeilenStatus()
{
    TStatus S;
    if (!tblTT.Active() || tblTT.IsEmpty())
        return S;
    QStringList& Z = S.Zeilen;
    if (Text(tblTT, "sExport") != Text(tblTT, "oExport"))
        Z << QStringLiteral("FEHLER") << QStringLiteral("Exportkürzel abweichend !");
    if (Text(tblTT, "sPlanung") != Text(tblTT, "oPlanung") && Z.isEmpty())
        Z << QStringLiteral("FEHLER") << QStringLiteral("Planungskürzel abweichend !");
    if (Text(tblTT, "sJumbo") != Text(tblTT, "oJumbo")) {
        if (Z.isEmpty())
            Z << QStringLiteral("FEHLER");
        Z << QStringLiteral("Jumbo abweichend !");
    }
    if (Text(tblTT, "sBez") != Text(tblTT, "oBez") && Z.isEmpty())
        Z << QStringLiteral("FEHLER") << QStringLiteral("Jumbo-Bezeichnung abweichend !");
    // Has to be set before the line for the good case is added, which would make the list
    // non-empty.
    S.Fehler = !Z.isEmpty();
    if (!S.Fehler)
        Z << QStringLiteral("Keinen Fehler festgestellt !");
    JumboAuswahlEinstellen(S);
    return S;
}

void TRvPruefung::JumboAuswahlEinstellen(TStatus& S)
{
    if (!tblJumbo.Active())
        return;
    tblJumbo.CancelRange();
    tblJumbo.SetIndexFieldNames(QStringLiteral("Planung"));
    // Two lines or more mean a difference, since the good case has one. The list then offers the
    // jumbos whose Planung begins with the delivered jumbo code.
    if (S.Zeilen.size() >= 2) {
        const QString sJumbo = Text(tblTT, "sJumbo");
        tblJumbo.SetPrefixRange({}, sJumbo);
        // Nothing matches: the range is lifted so that the whole list can be chosen from, and the
        // added lines ask for a choice.
        if (tblJumbo.IsEmpty()) {
            tblJumbo.CancelRange();
            S.Zeilen << QStringLiteral("Keine passenden Jumbos für diese RV gefunden !")
                     << QStringLiteral("Bitte einen Jumbo für :") << Text(tblTT, "sBez")
                     << QStringLiteral("auswählen und dieser RV zuordnen !");
        }
    } else {
        // Without a difference the table goes to the jumbo already assigned.
        tblJumbo.SetIndexFieldNames(Counter);
        tblJumbo.FindKey({Zahl(tblTT, "oJC")});
    }
}

bool TRvPruefung::Zuweisen()
{
    // Without a jumbo there is nothing to assign: writing a reference of 0
    // would break the translation the standard-care take-over relies on.
    if (!tblJumbo.Active() || tblJumbo.IsEmpty() || !tblTT.Active() || tblTT.IsEmpty())
        return false;
    try {
        TranslateZeileSchreiben();
    } catch (...) {
        // An unfinished edit is dropped before the index is changed. Index and range are restored
        // on failure as on success, because ArbeitsZeileSuchen expects the order by Export.
        if (tblTranslate.State() == dsEdit || tblTranslate.State() == dsInsert)
            tblTranslate.Cancel();
        tblTranslate.SetIndexFieldNames(ExportIndex);
        TranslateBereichSetzen();
        throw;
    }
    tblTranslate.SetIndexFieldNames(ExportIndex);
    TranslateBereichSetzen();
    return true;
}

void TRvPruefung::TranslateZeileSchreiben()
{
    const int JumboCounter = Zahl(tblJumbo, "Counter");
    const QString JumboPlanung = Text(tblJumbo, "Planung");
    const QString JumboBez = Text(tblJumbo, "Bezeichnung");
    // The row is looked up by Counter, so the range on Export has to go before the index is
    // switched.
    tblTranslate.CancelRange();
    tblTranslate.SetIndexFieldNames(Counter);
    const int oTC = Zahl(tblTT, "oTC");
    // The null test comes first because an empty number field reads as 0. A row that can no longer
    // be found is appended anew.
    if (!tblTT.FieldByName(QStringLiteral("oTC")).IsNull() && tblTranslate.FindKey({oTC}))
        tblTranslate.Edit();
    else
        tblTranslate.Append();
    SetzeZahl(tblTranslate, "JumboCounterRef", JumboCounter);
    SetzeText(tblTranslate, "Jumbo", JumboPlanung);
    SetzeText(tblTranslate, "Planung", Text(tblTT, "sPlanung"));
    SetzeZahl(tblTranslate, "AufPlanung", 1);
    SetzeZahl(tblTranslate, "DSdefault", 1);
    SetzeText(tblTranslate, "Export", Text(tblTT, "sExport"));
    tblTranslate.Post();

    TBeschaeftigt Mark(tblJumbo);
    tblTT.Edit();
    // The row in tblTT is brought in line without a new comparison. It still counts as differing
    // if the chosen jumbo has another code or name than the delivered one.
    SetzeText(tblTT, "oExport", Text(tblTT, "sExport"));
    SetzeText(tblTT, "oPlanung", Text(tblTT, "sPlanung"));
    SetzeText(tblTT, "oJumbo", JumboPlanung);
    SetzeZahl(tblTT, "oJC", JumboCounter);
    // Read after Post, when an appended row has its number. With it, a second assignment edits
    // this row instead of appending another.
    SetzeZahl(tblTT, "oTC", Zahl(tblTranslate, "Counter"));
    SetzeText(tblTT, "oBez", JumboBez);
    tblTT.Post();
}

void TRvPruefung::Weiter()
{
    // Steps off the current row before testing, so a differing row does not hold the cursor.
    // Without another one the loop runs to Eof; Zurueck does the same towards Bof.
    do
        tblTT.Next();
    while (!tblTT.Eof() && !RowDiffers(tblTT));
}

void TRvPruefung::Zurueck()
{
    do
        tblTT.Prior();
    while (!tblTT.Bof() && !RowDiffers(tblTT));
}

bool TRvPruefung::WeiterMoeglich() const
{
    // Says that the end has not been reached, not that a differing row follows. The last Weiter
    // may therefore run to the end without finding one.
    return tblTT.Active() && !tblTT.IsEmpty() && !tblTT.Eof();
}

bool TRvPruefung::ZurueckMoeglich() const
{
    return tblTT.Active() && !tblTT.IsEmpty() && !tblTT.Bof();
}
