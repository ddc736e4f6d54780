// The plan session's cursors: database, table, order, master link, filter,
// look-ups, calculated fields and events.
#include "plan/PlanSitzung.h"
#include "plan/PlanCursor.h"
#include "costing/KatalogMerker.h"

#include "core/TGzsDB.h"
#include "costing/PlanKuerzelIndex.h"
#include "documents/ArchivModul.h"
#include "platform/engine/TDatabase.h"

namespace {
// Database names handed to Def. Daruze holds the bulk of the tables, VozevaRaved the jumbo, symbol
// and jumbo line tables, and DuzozeZevu the four that are set up as temporary tables further down:
// tPos, tSu, tZaPos and tLabor.
const QString Daruze = QStringLiteral("Daruze");
const QString VozevaRaved = QStringLiteral("VozevaRaved");
const QString DuzozeZevu = QStringLiteral("DuzozeZevu");

// Gives a cursor its identity without opening it. Name is the key that FindDataSet compares, so
// changing it breaks callers that look the cursor up by name. Without IndexFieldNames no order is
// set here. Where a cursor is a detail, the leading index fields are the ones its master link
// fills, so their sequence matters beyond sorting.
void Def(TTable& Table, const char* Name, const QString& Database, const char* TableName,
         const char* IndexFieldNames = nullptr)
{
    Table.Name = QLatin1String(Name);
    Table.SetDatabaseName(Database);
    Table.SetTableName(QLatin1String(TableName));
    if (IndexFieldNames)
        Table.SetIndexFieldNames(QLatin1String(IndexFieldNames));
}

// The master fields pair by position with the detail's leading index fields, not by name. The two
// lists must therefore agree in order and type, and Def has to give the detail a matching index.
void Link(TTable& Detail, TDataSource& Master, const char* MasterFields)
{
    Detail.SetMasterSource(&Master);
    Detail.SetMasterFields(QLatin1String(MasterFields));
}

// Declares the fields of a table that has no stored structure to read them from. Each entry is
// name, type and size, with size 0 for the float fields; the one DisplayFormat goes to every field
// of the call. Exclusive is switched on as a side effect, so a caller that wants a shareable table
// must reset it afterwards.
void Temporary(TTempTable& Table, std::initializer_list<std::pair<const char*, std::pair<TFieldType, int>>> Fields,
               const QString& DisplayFormat = {})
{
    Table.Exclusive = true;
    for (const auto& [Name, Type] : Fields)
        Table.AddDataField(QLatin1String(Name), Type.first, Type.second).DisplayFormat = DisplayFormat;
}
}  // namespace

// Keeps only the address: the list does not own the data set, which has to live as long as the
// list is used. Nothing checks for duplicates.
void TPlanSitzung::Register(TDataSet& DataSet)
{
    AlleDataSets.push_back(&DataSet);
}

// Linear search with an exact, case-sensitive match, so the sums table is found as "TtblSummen"
// and not as "tblSummen". It finds nothing before SetUpTables has set the names and registered the
// cursors. Callers must be ready for a null result.
TDataSet* TPlanSitzung::FindDataSet(const QString& Name) const
{
    for (TDataSet* DataSet : AlleDataSets)
        if (DataSet->Name == Name)
            return DataSet;
    return nullptr;
}

// Call this once per session object and before SetUpCalculatedFields, which reads table structures
// through the names set here. A second call would register every cursor again and add the
// temporary fields again. The order inside matters too: definitions first, then data sources, then
// the links that rely on both.
void TPlanSitzung::SetUpTables()
{
    // Several cursors stand on the same file, BUCHUNG.DB for instance under tblBuchung, tblTypisch
    // and tblBuchSuch. Each has its own position, order and filter, so a search through one does
    // not move another or the details linked to it.
    Def(tblBuchung, "tblBuchung", Daruze, "BUCHUNG.DB", "Buchungs-Nr");
    Def(tblPlanung, "tblPlanung", Daruze, "GZSPlanung.db", "Buchung;PlanungNr;Zahn;Planung;Jumbo");
    Def(tblJumbo, "tblJumbo", VozevaRaved, "GZSJumbo.DB", "JumSym");
    Def(tblJumSym, "tblJumSym", VozevaRaved, "GZSJumSym.DB", "Counter");
    Def(tblTPos, "tblTPos", DuzozeZevu, "tPos.DB", "Liste;Nummer;KoTr");
    Def(tblTmpJumbo, "tblTmpJumbo", VozevaRaved, "GZSJumbo.DB", "Counter");
    Def(tblTmpJumZeil, "tblTmpJumZeil", VozevaRaved, "GZSJumZeil.DB",
        "Jumbo;KoTr;Teleskop;FunAest;Kostentraeger;Liste;Nummer");
    Def(tblGzsMaterial, "tblGzsMaterial", Daruze, "GZSMaterial.db",
        "BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer");
    Def(tblGrNot, "tblGrNot", Daruze, "GZSGrNot.DB", "Gruppe;GruppeNot;Flag;NotFlag");
    Def(tblPlanSuch, "tblPlanSuch", Daruze, "GZSPlanung.DB", "Buchung;PlanungNr;Zahn;Gruppe");
    Def(tblGruSuch, "tblGruSuch", Daruze, "GZSGruppe.DB", "Counter");
    Def(tblLegende, "tblLegende", Daruze, "GZSLegende.db", "Buchung;PlanungNr;Planung");
    Def(tblPhoto1, "tblPhoto1", Daruze, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
    Def(tblPhoto2, "tblPhoto2", Daruze, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
    Def(tblTypisch, "tblTypisch", Daruze, "BUCHUNG.DB", "Buchungs-Nr");
    Def(tblTypPhoto1, "tblTypPhoto1", Daruze, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
    Def(tblPlanWahl, "tblPlanWahl", Daruze, "GZSPlanWahl.db", "Buchung;PlanungNr");
    Def(tblTmpPlanWahl, "tblTmpPlanWahl", Daruze, "GZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
    Def(tblTypPlanung, "tblTypPlanung", Daruze, "GZSPLANUNG.DB", "Buchung");
    Def(tblTypPlanWahl, "tblTypPlanWahl", Daruze, "GZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
    Def(tblSymbole, "tblSymbole", Daruze, "GZSSYMBOLE.DB", "JumSym;Zahn");
    Def(tblTPhoto, "tblTPhoto", Daruze, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
    Def(tblJumSymZK, "tblJumSymZK", VozevaRaved, "GZSJumSym.DB", "Planung");
    Def(tblZahnkreuz, "tblZahnkreuz", Daruze, "GZSKreuz.DB", "Buchung;PlanungNr");
    Def(tblBefundZK, "tblBefundZK", Daruze, "GZSTRANSLATE.DB", "Export;AufBefund");
    Def(tblPlanWahlSuch, "tblPlanWahlSuch", Daruze, "GZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
    Def(tblLegendeSuch, "tblLegendeSuch", Daruze, "GZSLegende.db", "Buchung;PlanungNr;Planung");
    Def(tblMaterialSuch, "tblMaterialSuch", Daruze, "GZSMaterial.db",
        "BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer");
    Def(tblPhotoSuch, "tblPhotoSuch", Daruze, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
    Def(tblBuchSuch, "tblBuchSuch", Daruze, "BUCHUNG.DB", "Buchungs-Nr");
    Def(tblZKSuch, "tblZKSuch", Daruze, "GZSKreuz.DB", "Buchung;PlanungNr");
    Def(tblPlanungOK, "tblPlanungOK", Daruze, "GZSPLANUNG.DB", "Buchung;PlanungNr;Zahn;Planung;Jumbo");
    Def(tblPlanungUK, "tblPlanungUK", Daruze, "GZSPLANUNG.DB", "Buchung;PlanungNr;Zahn;Planung;Jumbo");
    Def(tblKassAnt, "tblKassAnt", Daruze, "KassAnt", "Kassenzuschuss");
    Def(TtblSummen, "TtblSummen", DuzozeZevu, "tSu.DB");
    Def(tblPraxis, "tblPraxis", Daruze, "Praxis", "Punktwert");
    Def(tblPhoto3, "tblPhoto3", Daruze, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
    Def(tblPhoto4, "tblPhoto4", Daruze, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
    Def(tblMaske, "tblMaske", Daruze, "Gzsmaske.DB", "JumSymb;ZahnNr");
    Def(tblZahnkreuzVL, "tblZahnkreuzVL", Daruze, "ZKVL.ZKZ");
    // The field definitions for this table come from code, while the other stored tables get none
    // in this method.
    tblZahnkreuzVL.FieldDefs = ZahnkreuzVLFelder();
    Def(tblTZaPos, "tblTZaPos", DuzozeZevu, "tZaPos.db", "PlanungNr;Liste;Nummer;KoTr;Manuell;Abdingung;Counter");
    Def(tblZaPlanWahl, "tblZaPlanWahl", Daruze, "ZaGZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
    Def(tblKassen, "tblKassen", Daruze, "ADRESSEN.DB", "Typ;Nummer");
    Def(tblZaGZSKoTr, "tblZaGZSKoTr", Daruze, "ZAGZSKOTR.DB");
    Def(tblGZSbZeilen, "tblGZSbZeilen", Daruze, "GZSBZEILEN.DB", "RefNummer;Zeile");
    Def(tblSpanne, "tblSpanne", Daruze, "GZSSPANNE.DB", "Gruppe");
    Def(tblGzsZaZeilen, "tblGzsZaZeilen", Daruze, "GZSZAZEILEN.DB", "RefNummer;PlanungNr;Sort;Kenner;Zeile");
    Def(tblBilder, "tblBilder", Daruze, "GZSBILDER.DB", "Buchung;PlanungNr");
    Def(tblSuchBilder, "tblSuchBilder", Daruze, "GZSBILDER.DB", "Buchung;PlanungNr");
    Def(tblTranslate, "tblTranslate", Daruze, "GZSTRANSLATE.DB", "Export;DSdefault");
    Def(tblPatient, "tblPatient", Daruze, "PATIENT.DB", "PatNummer");
    Def(tblAdressen, "tblAdressen", Daruze, "ADRESSEN.DB", "Typ;Nummer");
    Def(tblTLabor, "tblTLabor", DuzozeZevu, "tLabor");
    Def(tblPZeilen, "tblPZeilen", Daruze, "GZSPZEILEN.DB", "BuchungNr;PlanungNr;Liste;Nummer");
    Def(tblPNeueZeilen, "tblPNeueZeilen", Daruze, "GZSPZEILEN.DB");
    Def(tblBuchZus, "tblBuchZus", Daruze, "BUCHZUS.DB", "Buchungs-Nr;PlanungNr");
    Def(tblNeueBuchZus, "tblNeueBuchZus", Daruze, "BUCHZUS.DB", "Buchungs-Nr;PlanungNr");
    Def(tblJumboRef, "tblJumboRef", Daruze, "GZSJUMBOREF.DB", "Jumbo");
    Def(tblBEMAREF, "tblBEMAREF", Daruze, "GZSBEMAREF.DB");
    Def(tblSuchJumbo, "tblSuchJumbo", VozevaRaved, "GZSJumbo.DB", "Counter");
    Def(tblPRV, "tblPRV", Daruze, "GZSRVPOS.DB", "Referenz;PlanungNr;RVNummer");
    Def(tblRV, "tblRV", Daruze, "GZSRV.DB", "Nummer");
    Def(tblBehandler, "tblBehandler", Daruze, "BEHANDLER.DB", "NummerBehandler");
    Def(tblBefund, "tblBefund", Daruze, "GZSBEFUND.DB", "Planung");
    Def(tblZKSuchJumbo, "tblZKSuchJumbo", VozevaRaved, "GZSJUMBO.DB", "JumSym;Kostentraeger;KdNum");
    Def(tblPlanSuch1, "tblPlanSuch1", Daruze, "GZSPLANUNG.DB", "Buchung;PlanungNr;Zahn;Export");
    Def(tblArtNot, "tblArtNot", Daruze, "GZSARTNOT.DB", "Liste;Nummer");
    Def(tblExport, "tblExport", Daruze, "GZSEXPORT.DB", "Symbol");

    // These cursors only read. Changes to the same files have to go through a writable cursor, for
    // example tblJumbo for GZSJumbo.DB or tblPlanung for GZSPlanung.DB.
    for (TTable* Table : {&tblTmpJumbo, &tblGrNot, &tblGruSuch, &tblSuchJumbo, &tblZKSuchJumbo, &tblPlanSuch1})
        Table->ReadOnly = true;
    // Narrows the booking file to rows with a positive TypischeArbeit; rows holding 0 or null stay
    // out. tblBuchung and tblBuchSuch read the same file unfiltered.
    tblTypisch.SetFilter(QStringLiteral("TypischeArbeit>0"));
    tblTypisch.SetFiltered(true);
    // tblKassen shows only the type 6 rows of the address file, while tblAdressen sees them all.
    // The value must agree with the one tblKassenNewRecord writes.
    tblKassen.SetFilter(QStringLiteral("Typ=6"));
    tblKassen.SetFiltered(true);

    // The temporary tables: the sums record and the laboratory list are
    // opened at creation; the position tables get their fields from the
    // costing that fills them.
    Temporary(TtblSummen, {{"LaborKasse", {ftFloat, 0}}, {"LaborPrivat", {ftFloat, 0}}, {"LaborMat", {ftFloat, 0}},
                           {"LaborGesamt", {ftFloat, 0}}, {"PraxisKasse", {ftFloat, 0}}, {"PraxisPrivat", {ftFloat, 0}},
                           {"PraxisMat", {ftFloat, 0}}, {"PraxisGesamt", {ftFloat, 0}},
                           {"Festzuschuss", {ftFloat, 0}}, {"PatAnteil", {ftFloat, 0}}},
              QStringLiteral("0,.00"));
    // These totals are not stored; TtblSummenCalcFields fills them. They come after Temporary
    // because a data set with a calculated field knows only its declared fields, and the stored
    // sums are declared by that call.
    for (const char* Name : {"LaborKassePrivat", "PraxisKassePrivat", "Gesamt"})
        TtblSummen.AddCalcField(QLatin1String(Name), ftFloat).DisplayFormat = QStringLiteral("0,.00");
    Temporary(tblTLabor, {{"Nummer", {ftString, 10}}, {"Name", {ftString, 40}}});
    // Takes back the exclusive access that Temporary has just switched on, so that more than one
    // cursor can have the laboratory list open. The primary key on Nummer allows one row per
    // number.
    tblTLabor.Exclusive = false;
    tblTLabor.PrimaryIndexFieldNames = QStringLiteral("Nummer");
    tblTPos.Exclusive = true;
    tblTZaPos.Exclusive = true;
    // Copies the order given by Def, so key and sort order cannot drift apart. It has to run after
    // that Def call. Counter as the last key field lets positions that agree in all the other six
    // fields stand side by side.
    tblTZaPos.PrimaryIndexFieldNames = tblTZaPos.IndexFieldNames();

    // Pairs each data source with its cursor. The sources used as masters below (dsBuchung,
    // dsjumSym, dsTmpJumbo and dsTypisch) must be in this list, or their details would have no row
    // to follow.
    const std::pair<TDataSource*, TDataSet*> Sources[] = {
        {&dsBuchung, &tblBuchung}, {&dsTypisch, &tblTypisch}, {&dsPlanung, &tblPlanung},
        {&dsPlanungOK, &tblPlanungOK}, {&dsPlanungUK, &tblPlanungUK}, {&dsjumSym, &tblJumSym},
        {&dsJumbo, &tblJumbo}, {&dsTmpJumbo, &tblTmpJumbo}, {&dsTmpJumZeil, &tblTmpJumZeil},
        {&dsJumSymZK, &tblJumSymZK}, {&dsMaske, &tblMaske}, {&dsZahnkreuz, &tblZahnkreuz},
        {&dsBefundZK, &tblBefundZK}, {&dsTranslate, &tblTranslate}, {&dsGzsZaZeilen, &tblGzsZaZeilen},
        {&dsPhoto1, &tblPhoto1}, {&dsPhoto2, &tblPhoto2}, {&dsPhoto3, &tblPhoto3}, {&dsPhoto4, &tblPhoto4},
        {&dstypPhoto1, &tblTypPhoto1}, {&dsKasseAnt, &tblKassAnt}, {&dsPraxis, &tblPraxis},
        {&dsKassen, &tblKassen}, {&dsZaGzsKoTr, &tblZaGZSKoTr}, {&dsTPos, &tblTPos}, {&dsSummen, &TtblSummen},
        {&dsTZaPos, &tblTZaPos},
    };
    for (const auto& [Source, DataSet] : Sources)
        Source->SetDataSet(DataSet);

    Link(tblPlanung, dsBuchung, "Buchungs-Nr;PlanungNr");
    // Counter of the current symbol is matched with JumSym, the index field of tblJumbo, so the
    // cursor shows the jumbos of that symbol.
    Link(tblJumbo, dsjumSym, "Counter");
    // KoTr and TeleskopPrivat are calculated fields of tblTmpJumbo, so the lines shown depend on
    // tblTmpJumboCalcFields. With Counter 17, KoTr 3 and TeleskopPrivat 1, the detail holds the
    // lines with Jumbo 17, KoTr 3 and Teleskop 1. Renaming one of those calculated fields, or
    // changing its value range, changes which lines are found.
    Link(tblTmpJumZeil, dsTmpJumbo, "Counter;KoTr;TeleskopPrivat");
    // The second index field is Bild-Nr, so the booking's Photo1 selects the picture: booking 120
    // with Photo1 = 4 shows the row with Buchungs-Nr 120 and Bild-Nr 4. The other three photo
    // links work alike with their own fields.
    Link(tblPhoto1, dsBuchung, "Buchungs-Nr;Photo1");
    Link(tblPhoto2, dsBuchung, "Buchungs-Nr;Photo2");
    Link(tblPhoto3, dsBuchung, "Buchungs-Nr;Photo3");
    Link(tblPhoto4, dsBuchung, "Buchungs-Nr;Photo4");
    Link(tblPlanWahl, dsBuchung, "Buchungs-Nr;PlanungNr");
    // Linked by booking alone, so this cursor runs over the selections of all the booking's plans,
    // whereas tblPlanWahl is held to the current PlanungNr.
    Link(tblTmpPlanWahl, dsBuchung, "Buchungs-Nr");
    Link(tblTypPlanung, dsTypisch, "Buchungs-Nr");
    Link(tblTypPlanWahl, dsTypisch, "Buchungs-Nr");
    Link(tblZahnkreuz, dsBuchung, "Buchungs-Nr;PlanungNr");
    Link(tblZaPlanWahl, dsBuchung, "Buchungs-Nr;PlanungNr");

    // A new cursor must be added here as well, or FindDataSet will not return it. The list type is
    // spelled out because the entries are pointers to different classes, which convert to
    // TDataSet* only when the target type is given.
    for (TDataSet* DataSet : std::initializer_list<TDataSet*>{
             &tblBuchung, &tblBuchSuch, &tblBuchZus, &tblNeueBuchZus, &tblTypisch, &tblPlanung, &tblPlanSuch,
             &tblPlanSuch1, &tblPlanungOK, &tblPlanungUK, &tblTypPlanung, &tblPlanWahl, &tblTmpPlanWahl,
             &tblPlanWahlSuch, &tblTypPlanWahl, &tblZaPlanWahl, &tblJumSym, &tblJumbo, &tblTmpJumbo, &tblTmpJumZeil,
             &tblSuchJumbo, &tblZKSuchJumbo, &tblJumSymZK, &tblGruSuch, &tblGrNot, &tblSymbole, &tblMaske,
             &tblSpanne, &tblJumboRef, &tblBEMAREF, &tblArtNot, &tblExport, &tblBefund, &tblZahnkreuz, &tblZKSuch,
             &tblZahnkreuzVL, &tblBefundZK, &tblTranslate, &tblGzsMaterial, &tblMaterialSuch, &tblLegende,
             &tblLegendeSuch, &tblGZSbZeilen, &tblGzsZaZeilen, &tblPZeilen, &tblPNeueZeilen, &tblPhoto1, &tblPhoto2,
             &tblPhoto3, &tblPhoto4, &tblTPhoto, &tblPhotoSuch, &tblTypPhoto1, &tblBilder, &tblSuchBilder, &tblPRV,
             &tblRV, &tblKassAnt, &tblPraxis, &tblKassen, &tblZaGZSKoTr, &tblAdressen, &tblPatient, &tblBehandler,
             &tblTPos, &TtblSummen, &tblTZaPos, &tblTLabor})
        Register(*DataSet);
}

// The handlers capture this, so the session must outlive any cursor activity that can fire them.
// Calling it again merely replaces the handlers with equal ones.
void TPlanSitzung::ConnectEvents()
{
    tblBuchung.OnNewRecord = [this](TDataSet& D) { tblBuchungNewRecord(D); };
    tblBuchung.OnPostError = [this](TDataSet& D, EDatabaseError& E, TDataAction& A) { tblBuchungPostError(D, E, A); };
    tblPlanung.BeforeDelete = [this](TDataSet& D) { tblPlanungBeforeDelete(D); };
    tblPlanung.OnCalcFields = [this](TDataSet& D) { tblPlanungCalcFields(D); };
    tblPlanungOK.OnCalcFields = [this](TDataSet& D) { tblPlanungOKCalcFields(D); };
    tblPlanungUK.OnCalcFields = [this](TDataSet& D) { tblPlanungUKCalcFields(D); };
    dsPlanung.OnDataChange = [this](TDataSource&, const TField*) { dsPlanungDataChange(); };
    tblJumbo.OnCalcFields = [this](TDataSet& D) { tblJumboCalcFields(D); };
    tblTmpJumbo.OnCalcFields = [this](TDataSet& D) { tblTmpJumboCalcFields(D); };
    // Shares the handler of tblTmpJumbo. That works because the handler writes only to the data
    // set it is passed, and because both cursors are given the same three calculated fields.
    tblSuchJumbo.OnCalcFields = [this](TDataSet& D) { tblTmpJumboCalcFields(D); };
    tblTmpJumZeil.OnCalcFields = [this](TDataSet& D) { tblTmpJumZeilCalcFields(D); };
    // The costing walks step through many lines and positions and read the
    // hide marks of few, the text and total of none: these are computed when
    // read, from the row and the catalogue, which stay while a cursor stands.
    tblTmpJumZeil.CalcFieldsOnRead = true;
    tblTypisch.BeforeDelete = [this](TDataSet& D) { tblTypischBeforeDelete(D); };
    tblJumSymZK.OnCalcFields = [this](TDataSet& D) { tblJumSymZKCalcFields(D); };
    tblJumSymZK.OnFilterRecord = [this](TDataSet& D, bool& Accept) { tblJumSymZKFilterRecord(D, Accept); };
    tblZahnkreuz.OnCalcFields = [this](TDataSet& D) { tblZahnkreuzCalcFields(D); };
    tblBefundZK.OnCalcFields = [this](TDataSet& D) { tblBefundZKCalcFields(D); };
    TtblSummen.OnCalcFields = [this](TDataSet& D) { TtblSummenCalcFields(D); };
    tblTZaPos.BeforeOpen = [this](TDataSet& D) { tblTZaPosBeforeOpen(D); };
    tblTZaPos.OnNewRecord = [this](TDataSet& D) { tblTZaPosNewRecord(D); };
    tblTZaPos.OnCalcFields = [this](TDataSet& D) { tblTZaPosCalcFields(D); };
    tblTZaPos.CalcFieldsOnRead = true;
    tblKassen.OnNewRecord = [this](TDataSet& D) { tblKassenNewRecord(D); };
    tblTranslate.OnCalcFields = [this](TDataSet& D) { tblTranslateCalcFields(D); };
    tblPRV.OnCalcFields = [this](TDataSet& D) { tblPRVCalcFields(D); };
    // The index is told before the cursor closes, while its rows can still be reached.
    // KuerzelIndex is read when the event fires, not here, so it may be created later but must
    // exist at every close of this cursor.
    tblPlanSuch1.BeforeClose = [this](TDataSet&) { KuerzelIndex->Verwerfen(); };
}

// A data set that declares a calculated field has only its declared fields,
// so the stored ones are declared from the table's structure first.
void TPlanSitzung::DeclareTableFields(TTable& Table)
{
    // Reads the structure from the table itself, so name and database must already be set and the
    // table must be reachable. The loop then declares one field per definition, by name alone.
    Table.FieldDefsUpdate();
    for (int i = 0; i < Table.FieldDefs.Count(); ++i)
        Table.AddDataField(Table.FieldDefs[i].Name);
}

// Runs after SetUpTables and before the cursors are used with their calculated fields. The
// handlers set by ConnectEvents write to these fields by name, so a field removed or renamed here
// must be changed in its handler too.
void TPlanSitzung::SetUpCalculatedFields()
{
    // Makes repeated calls harmless: without the flag each field would be declared a second time.
    if (FieldsDeclared)
        return;
    // Every table that gets a calculated or look-up field directly in this method must be listed
    // here. If one were left out, its cursor would offer the added field but none of its stored
    // ones.
    for (TTable* Table : {&tblJumbo, &tblTmpJumbo, &tblSuchJumbo, &tblTmpJumZeil, &tblSpanne, &tblPRV, &tblPlanungOK,
                          &tblPlanungUK, &tblTranslate})
        DeclareTableFields(*Table);
    // The translation rows' pick list names each row's jumbo.
    tblTranslate.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 60);
    // The jaw grids name each record's jumbo.
    for (TTable* Table : {&tblPlanungOK, &tblPlanungUK})
        Table->AddCalcField(QStringLiteral("JumboBezeichnung"), ftString, 60);
    tblPRV.AddCalcField(QStringLiteral("Festzuschuss"), ftFloat);
    tblJumbo.AddCalcField(QStringLiteral("KoTr"), ftInteger);
    // Two of these three, KoTr and TeleskopPrivat, also serve as master fields for tblTmpJumZeil.
    // KoTrPraxis is the counterpart of KoTr taken from the practice table.
    for (TTable* Table : {&tblTmpJumbo, &tblSuchJumbo}) {
        Table->AddCalcField(QStringLiteral("KoTr"), ftInteger);
        Table->AddCalcField(QStringLiteral("KoTrPraxis"), ftInteger);
        Table->AddCalcField(QStringLiteral("TeleskopPrivat"), ftInteger);
    }
    tblTmpJumZeil.AddCalcField(QStringLiteral("Ausblenden"), ftInteger);
    tblTmpJumZeil.AddCalcField(QStringLiteral("AlleAusblenden"), ftInteger);
    // Takes Gruppe of the current row, finds the tblGruSuch record whose Counter equals it and
    // shows that record's Beschreibung. tblGruSuch is ordered by Counter, which suits this search,
    // and must be open for a text to appear.
    tblSpanne.AddLookupField(QStringLiteral("Bezeichnung"), ftString, 40, &tblGruSuch, QStringLiteral("Gruppe"),
                             QStringLiteral("Counter"), QStringLiteral("Beschreibung"));
    ZahnkreuzFelderAnlegen();
    FieldsDeclared = true;
}

// The field is fetched by name on each call, and the reference follows the cursor: after a move it
// yields the new record's value. Copy the value if it must survive a change of row.
TField& TPlanSitzung::tblBuchungKundenNr() const
{
    return tblBuchung.FieldByName(QStringLiteral("Kunden-Nr"));
}

TField& TPlanSitzung::tblBuchungLaborTyp() const
{
    return tblBuchung.FieldByName(QStringLiteral("LaborTyp"));
}

TField& TPlanSitzung::tblBuchungLaborNr() const
{
    return tblBuchung.FieldByName(QStringLiteral("LaborNr"));
}

// Lets callers write to the booking without tracking its state: Edit is called only when
// InBearbeitung reports that no editing is under way, so changes already begun are carried on.
void TPlanSitzung::BuchungSelbstBearbeiten()
{
    if (!InBearbeitung(tblBuchung))
        tblBuchung.Edit();
}

// Type 6 is what the filter on tblKassen asks for; a new record with another type would drop out
// of this cursor once stored. Praxislabor starts as false instead of null.
void TPlanSitzung::tblKassenNewRecord(TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("Typ")).SetAsInteger(6);
    DataSet.FieldByName(QStringLiteral("Praxislabor")).SetAsBoolean(false);
}

// KoTr does not come from the jumbo row: it is the Counter of the row on which GzsDB->tblKoTr
// stands when the handler runs. If that table is closed or empty, the field is left unset, unlike
// in tblTmpJumboCalcFields, which writes 0.
void TPlanSitzung::tblJumboCalcFields(TDataSet& DataSet)
{
    if (GzsDB && GzsDB->tblKoTr.Active() && !GzsDB->tblKoTr.IsEmpty())
        DataSet.FieldByName(QStringLiteral("KoTr")).SetAsInteger(GzsDB->tblKoTr.FieldByName(QStringLiteral("Counter")).AsInteger());
}

// Adds the current cost bearers and the telescope choice to a jumbo row. The results depend on the
// positions of three other cursors, tblKoTr, tblKoTrPraxis and tblPlanung, so moving one of them
// does not by itself change a value already calculated.
void TPlanSitzung::tblTmpJumboCalcFields(TDataSet& DataSet)
{
    // A closed or empty table counts as 0, so the two fields are not left null while GzsDB exists.
    auto CounterOf = [](TTable& Table) {
        return Table.Active() && !Table.IsEmpty() ? Table.FieldByName(QStringLiteral("Counter")).AsInteger() : 0;
    };
    if (GzsDB) {
        DataSet.FieldByName(QStringLiteral("KoTr")).SetAsInteger(CounterOf(GzsDB->tblKoTr));
        DataSet.FieldByName(QStringLiteral("KoTrPraxis")).SetAsInteger(CounterOf(GzsDB->tblKoTrPraxis));
    }
    // Telescopes are charged privately when the current plan record says so.
    int PlanTeleskop = 0;
    // Without a current plan record the value stays 0, which is neither of the private settings,
    // so the telescope is not treated as private.
    if (tblPlanung.Active() && !tblPlanung.IsEmpty())
        PlanTeleskop = tblPlanung.FieldByName(QStringLiteral("TeleskopPrivat")).AsInteger();
    // Both conditions must hold. TeleskopFlag 1 with plan value 2 or 10 gives 1; TeleskopFlag 1
    // with plan value 3 gives 0, as does TeleskopFlag 0 with plan value 2.
    const bool Privat = DataSet.FieldByName(QStringLiteral("TeleskopFlag")).AsInteger() > 0 &&
                        (PlanTeleskop == 2 || PlanTeleskop == 10);
    DataSet.FieldByName(QStringLiteral("TeleskopPrivat")).SetAsInteger(Privat ? 1 : 0);
}

void TPlanSitzung::tblTmpJumZeilCalcFields(TDataSet& DataSet)
{
    AusblendenBerechnen(DataSet);
}

// Sets two 0/1 marks on a line: Ausblenden if it is hidden for the booking's customer,
// AlleAusblenden if it is hidden for everyone. The data set needs the fields Counter, Ausblenden
// and AlleAusblenden. The marks sit in a separate table, chosen by the file the line comes from.
void TPlanSitzung::AusblendenBerechnen(TDataSet& DataSet)
{
    // A data set that is not a TTable gives a null pointer here and is handled like the laboratory
    // lines. The comparison ignores case because table names are written in mixed case in this
    // program.
    const auto* Table = dynamic_cast<const TTable*>(&DataSet);
    const bool Praxis =
        Table && Table->TableName().compare(QLatin1String("ZAGZSJUMZEIL.DB"), Qt::CaseInsensitive) == 0;
    TTable* Ausblend = GzsDB ? (Praxis ? &GzsDB->tblZaAusblend : &GzsDB->tblAusblend) : nullptr;
    // Tells in the mark rows which line table Datensatz refers to. The single look-up and the pass
    // over all marks must use the same value, or a marked line would be missed.
    const int Datei = Praxis ? 5 : 4;
    int Ausblenden = 0, AlleAusblenden = 0;
    if (Ausblend && Ausblend->Active()) {
        const QVariant Counter = DataSet.FieldByName(QStringLiteral("Counter")).Value();
        // Without a current booking the customer is null. Both questions in Lesen then ask for the
        // same rows, so the two marks come out equal.
        const QVariant Kunde = tblBuchung.Active() && !tblBuchung.IsEmpty() ? tblBuchungKundenNr().Value() : QVariant();
        // A null customer stands for the rows hidden for everyone.
        auto Vorhanden = [&](const QVariant& Fuer) {
            return !Ausblend
                        ->Lookup(QStringLiteral("Kunde;Datei;Datensatz"), QVariantList{Fuer, Datei, Counter},
                                 QStringLiteral("RefNummer"))
                        .isNull();
        };
        // Up to here nothing is looked up; the work is done only when Lesen is called. The pair's
        // order is customer first, everyone second, and is relied on where Marken is taken apart.
        auto Lesen = [&] { return std::pair<int, int>(Vorhanden(Kunde) ? 1 : 0, Vorhanden(QVariant()) ? 1 : 0); };
        // In a run the lines any mark names are read once, in one pass over
        // the marks (through a cursor of its own, the shared one stays); a
        // line among them is looked up as before.
        auto Benannt = [&] {
            // Collects the lines marked for any customer, without regard to Kunde, so membership
            // means only that a look-up is worthwhile. A line marked for customer 12 alone is in
            // the set, yet yields 0 and 0 when the booking belongs to customer 40.
            QSet<int> Zeilen;
            TDatabase* Db = Ausblend->DatabaseObject();
            // Uses the session of the mark table's database where there is one, so that the name
            // set next is resolved in the same place.
            TTable Alle(Db ? &Db->Session() : nullptr);
            Alle.SetDatabaseName(Ausblend->DatabaseName());
            Alle.SetTableName(Ausblend->TableName());
            Alle.ReadOnly = true;
            Alle.Open();
            const TField& DateiFeld = Alle.FieldByName(QStringLiteral("Datei"));
            const TField& Zeile = Alle.FieldByName(QStringLiteral("Datensatz"));
            for (Alle.First(); !Alle.Eof(); Alle.Next())
                if (!DateiFeld.IsNull() && DateiFeld.AsInteger() == Datei && !Zeile.IsNull())
                    Zeilen.insert(Zeile.AsInteger());
            return Zeilen;
        };
        // May be null, in which case each line is looked up directly.
        TKatalogMerker* Merker = KatalogMerkerVon(*this);
        const std::pair<int, int> Marken =
            !Merker || Counter.isNull() ? Lesen()
            : Merker->AusblendZeilen(Praxis, Benannt).contains(Counter.toInt())
                ? Merker->Ausblendung(Praxis, Counter.toInt(), Kunde, Lesen)
                : std::pair<int, int>(0, 0);
        Ausblenden = Marken.first;
        AlleAusblenden = Marken.second;
    }
    // Written in every case, so a line reads as visible, not as null, when GzsDB is absent or the
    // mark table is closed.
    DataSet.FieldByName(QStringLiteral("Ausblenden")).SetAsInteger(Ausblenden);
    DataSet.FieldByName(QStringLiteral("AlleAusblenden")).SetAsInteger(AlleAusblenden);
}
