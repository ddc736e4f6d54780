// The plan session's lifecycle: creation, first activation, tab change, save,
// close query, close and destroy, and the status bar.
#include "plan/PlanSitzung.h"
#include "plan/Arbeitskopien.h"
#include "plan/FestzuschussAblage.h"
#include "plan/PlanGrenze.h"
#include "plan/Werksdaten.h"

#include "core/PrGlobal.h"
#include "core/StartupChecks.h"
#include "core/TabellenFehler.h"
#include "core/TAboutBox.h"
#include "core/TDatenSicherung.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TUserRights.h"
#include "core/TfrmMain.h"
#include "costing/LegendenBild.h"
#include "costing/PlanKuerzelIndex.h"
#include "costing/TBelegVorgang.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/controls/Label3D.h"
#include "plan/PlanCursor.h"
#include "plan/PlanLayout.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/Format.h"
#include "platform/os/TDateTime.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <climits>

#include <utility>

TPlanSitzung* PlanSitzung = nullptr;
bool ChartActive = false;
const QString TabellenNichtGeoeffnet = QStringLiteral("Einige Tabellen konnten nicht geöffnet werden !");

namespace {
const QChar CR(13);
const QChar LF(10);

// Copies a folder's files and subfolders that the target lacks.
void OrdnerErgaenzen(const QString& Quelle, const QString& Ziel)
{
    QDir().mkpath(Ziel);
    const QDir Dir(Quelle);
    for (const QFileInfo& Eintrag : Dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString Pfad = JoinPath(Ziel, Eintrag.fileName());
        if (Eintrag.isDir())
            OrdnerErgaenzen(Eintrag.filePath(), Pfad);
        else if (!FileExistsNoCase(Pfad))
            QFile::copy(Eintrag.filePath(), Pfad);
    }
}

QString Text(const std::exception& E)
{
    return QString::fromUtf8(E.what());
}

bool Bearbeitet(const TDataSet& DataSet)
{
    return DataSet.State() == dsEdit || DataSet.State() == dsInsert;
}

// A field of a parameter table, or the default while the table is closed.
int ParamInt(const TTable& Table, const char* Name, int Default = 0)
{
    if (!Table.Active() || Table.IsEmpty())
        return Default;
    const TField* Field = Table.FindField(QLatin1String(Name));
    return Field ? Field->AsInteger() : Default;
}

// A value as the comparison reads it: empty and null alike.
QString Wert(const TField& F)
{
    return F.IsNull() ? QString() : F.AsString();
}

// The legend of the booking shown: the costing rebuilds it and it goes with
// the working copy, so a close that cannot reach the data folder must not
// stop at it.
void LegendeVerwerfen(TPlanSitzung& Z)
{
    try {
        Z.LegendeLoeschen(Z.GezeigteBuchung(), Z.AktuelleEbene(), true);
    } catch (const std::exception&) {
    }
}

// The voucher's values the order and inquiry windows set (shade, notes):
// they wait in the voucher's edit for the plan's save, so they are compared
// with the voucher as stored.
QStringList BelegUnterschiede(TTable& Beleg)
{
    if (!Beleg.Active() || Beleg.IsEmpty())
        return {};
    TTable Gespeichert;
    Gespeichert.SetDatabaseName(Beleg.DatabaseName());
    Gespeichert.SetTableName(Beleg.TableName());
    Gespeichert.SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
    Gespeichert.Open();
    const bool Da = Gespeichert.FindKey({Beleg.FieldByName(QStringLiteral("Referenz")).Value(),
                                         Beleg.FieldByName(QStringLiteral("BelegSplit")).Value()});
    QStringList Zeilen;
    for (const char* Name : {"Zahnfarbe", "Notizen"}) {
        const QString Feld = QLatin1String(Name);
        const QString Vorher = Da ? Wert(Gespeichert.FieldByName(Feld)) : QString();
        const QString Jetzt = Wert(Beleg.FieldByName(Feld));
        if (Vorher != Jetzt)
            Zeilen << QStringLiteral("-BELEG.DB|%1=%2").arg(Feld, Vorher)
                   << QStringLiteral("+BELEG.DB|%1=%2").arg(Feld, Jetzt);
    }
    return Zeilen;
}

// The appointments of the voucher, the fields the list takes from the
// stored rows and the save writes back.
const char* const TerminFelder[] = {"Nummer", "Bemerkung", "Art", "Abteilung", "TechAus", "KundeAus", "KundeEin",
                                    "TechEin", "AusgangErledigt", "EingangErledigt", "ArbeitErledigt",
                                    "AusgangErledigtTe", "EingangErledigtTe", "ArbeitErledigtTe",
                                    "AusgangErledigtAm", "EingangErledigtAm", "ArbeitErledigtAm"};

QString TerminZeile(const TDataSet& T)
{
    QStringList Teile;
    for (const char* Name : TerminFelder)
        Teile << QLatin1String(Name) + QLatin1Char('=') + Wert(T.FieldByName(QLatin1String(Name)));
    return QStringLiteral("TERMINE|") + Teile.join(QLatin1Char(';'));
}

// The appointment list waits for the plan's save too; what the save would
// store is compared with the voucher's stored appointments. The list is
// taken as the save takes it: an edit posted, a new row without a date
// dropped.
QStringList TerminUnterschiede(TTempTable& Liste, const TTable& Termine, const TTable& Beleg)
{
    if (!Liste.Active() || !Beleg.Active() || Beleg.IsEmpty())
        return {};
    if (Liste.State() == dsEdit) {
        Liste.Post();
    } else if (Liste.State() == dsInsert) {
        bool Datum = false;
        for (const char* Name : {"TechAus", "KundeAus", "KundeEin", "TechEin"})
            Datum = Datum || !Liste.FieldByName(QLatin1String(Name)).IsNull();
        if (Datum)
            Liste.Post();
        else
            Liste.Cancel();
    }
    QStringList Jetzt;
    {
        Liste.DisableControls();
        const TBookmark Stelle = Liste.GetBookmark();
        for (Liste.First(); !Liste.Eof(); Liste.Next())
            Jetzt << TerminZeile(Liste);
        if (Liste.BookmarkValid(Stelle))
            Liste.GotoBookmark(Stelle);
        Liste.EnableControls();
    }
    QStringList Vorher;
    {
        TTable Gespeichert;
        Gespeichert.SetDatabaseName(Termine.DatabaseName());
        Gespeichert.SetTableName(Termine.TableName());
        Gespeichert.SetIndexFieldNames(QStringLiteral("Referenz;Nummer"));
        Gespeichert.Open();
        const int Referenz = Beleg.FieldByName(QStringLiteral("Referenz")).AsInteger();
        Gespeichert.SetRange({Referenz, 0}, {Referenz, INT_MAX});
        for (Gespeichert.First(); !Gespeichert.Eof(); Gespeichert.Next())
            Vorher << TerminZeile(Gespeichert);
    }
    Jetzt.sort();
    Vorher.sort();
    QStringList Zeilen;
    for (const QString& Z : Vorher)
        if (!Jetzt.contains(Z))
            Zeilen << QLatin1Char('-') + Z;
    for (const QString& Z : Jetzt)
        if (!Vorher.contains(Z))
            Zeilen << QLatin1Char('+') + Z;
    return Zeilen;
}
}  // namespace

QList<int> PlanBuchungenDesBelegs(int Referenz)
{
    QList<int> Nummern;
    if (Referenz <= 0)
        return Nummern;
    TTable B;
    B.SetDatabaseName(QStringLiteral("Daruze"));
    B.SetTableName(QStringLiteral("BUCHUNG.DB"));
    B.Open();
    for (B.First(); !B.Eof(); B.Next()) {
        const TField& Beleg = B.FieldByName(QStringLiteral("BelegReferenz"));
        if (!Beleg.IsNull() && Beleg.AsInteger() == Referenz &&
            B.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger() == 0)
            Nummern << B.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger();
    }
    return Nummern;
}

void DatenordnerErgaenzen(const QString& DatenPfad, const QString& Vorlage)
{
    if (DatenPfad.isEmpty() || !QFileInfo(Vorlage).isDir())
        return;
    for (const char* Name : {"gzsdefault.BMP", "Hinter.bmp", "gzsdefault.REC", "DefPos.ini"}) {
        QString Quelle;
        if (!FindFileNoCase(JoinPath(Vorlage, QLatin1String(Name)), Quelle))
            continue;
        const QString Ziel = JoinPath(DatenPfad, QLatin1String(Name));
        if (!FileExistsNoCase(Ziel)) {
            QDir().mkpath(DatenPfad);
            QFile::copy(Quelle, Ziel);
        }
    }
    const QString Katalog = JoinPath(Vorlage, QStringLiteral("NeueGzsDb"));
    const QString KatalogZiel = JoinPath(DatenPfad, QStringLiteral("NeueGzsDb"));
    if (QFileInfo(Katalog).isDir() && !QFileInfo(ResolvePathNoCase(KatalogZiel)).isDir())
        OrdnerErgaenzen(Katalog, KatalogZiel);
}

TPlanSitzung::TPlanSitzung(TZahnschemaPhoto* C) : KuerzelIndex(std::make_unique<TPlanKuerzelIndex>()), Chart(C)
{
    SetUpTables();
    ConnectEvents();
    if (Chart)
        Schema = std::make_unique<TZahnschemaPhotoSchema>(*Chart);
    PlanSitzung = this;
    PlanGrenzeEinrichten();
}

TPlanSitzung::~TPlanSitzung()
{
    if (PlanSitzung == this)
        PlanSitzung = nullptr;
    if (frmMain)
        frmMain->Belege().ShowLaboratory = nullptr;
    // Details go before their masters.
    for (auto It = AlleDataSets.rbegin(); It != AlleDataSets.rend(); ++It) {
        try {
            (*It)->Close();
        } catch (const std::exception&) {
        }
    }
}

TfrmMain& TPlanSitzung::Host() const
{
    if (!frmMain)
        throw Exception(QStringLiteral("Das Hauptfenster fehlt."));
    return *frmMain;
}

void TPlanSitzung::NachrichtenVerarbeiten()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TPlanSitzung::ZahnFolgeFuellen()
{
    ZahnFolge[0] = 99;
    ZahnFolge[33] = 99;
    for (int i = 1; i <= 8; ++i) {
        ZahnFolge[i] = 19 - i;
        ZahnFolge[i + 8] = 20 + i;
        ZahnFolge[i + 16] = 39 - i;
        ZahnFolge[i + 24] = 40 + i;
    }
}

// ---------------------------------------------------------------------------
// Creation

void TPlanSitzung::Erstellen()
{
    DatenordnerErgaenzen(Settings.DatenPfad, WerksdatenOrdner());
    UndoLeeren();
    Anzeige.cmBefundaufPlanunganzeigen.Checked = Settings.BefundAufPlanungAnzeigen;
    puZahn.cmBefundaufPlanunganzeigen.Checked = Settings.BefundAufPlanungAnzeigen;
    ProthetikFreistellen = false;
    puZahn.cmPrOhneZK.Checked = Settings.PrOhneZK;
    Anzeige.Sanduhr = true;

    UebergabeAktiv = false;
    UebergabeImportAusstehend = false;
    BefundGeaendert = false;
    ZahnFolgeFuellen();

    if (!Chart) {
        EigenesSchema = std::make_unique<TZahnschemaPhoto>();
        Chart = EigenesSchema.get();
    }
    if (!Schema)
        Schema = std::make_unique<TZahnschemaPhotoSchema>(*Chart);
    Chart->DataBaseName = QStringLiteral("Daruze");
    Chart->TableName = QStringLiteral("gzsdefault.DB");
    Schema->SetColor(Settings.GZSFarbe);
    Anzeige.SeiteSichtbar[int(TPlanSeite::tshZahnschema)] = false;
    Anzeige.SeiteSichtbar[int(TPlanSeite::tshGKV)] = false;
    for (TPlanSeite Seite : {TPlanSeite::tshZahnkreuz, TPlanSeite::tshVideos, TPlanSeite::tshRecall})
        Anzeige.SeiteSichtbar[int(Seite)] = true;
    Anzeige.btn3D.Visible = true;
    Anzeige.cm3DAnsichtAnzeigen.Visible = true;
    try {
        Schema->SetActive(true);
    } catch (...) {
        Anzeige.Sanduhr = false;
        throw;
    }
    Anzeige.btnSenden.Enabled = SendenMoeglich();
    Anzeige.btnSumme.Hint = QStringLiteral("Beträge kalkulieren");

    try {
        tblTLabor.Open();
        TabellenOeffnen();
    } catch (...) {
        // The chart's own tables go with the screen's.
        Schema->SetActive(false);
        throw;
    }

    Anzeige.cbKasse.DropDownCount = DropDownZeilen(tblKassAnt.RecordCount());
    tblPraxis.First();
    Anzeige.cbPraxis.DropDownCount = DropDownZeilen(tblPraxis.RecordCount());
    AuswahlListenFuellen();

    for (TControlZustand* C : {&Anzeige.edBenutzer, &Anzeige.btnPreisspiegel, &Anzeige.btnLaborBearbeiten,
                               &Anzeige.luLabor})
        C->Visible = true;
    Anzeige.edKunde.Visible = false;

    LaborSchritt();
    BehandlerZeileAnordnen();
    VideoLaeuft = false;
    VideoTitelZeichnen(QStringLiteral("Videos"));
    Anzeige.Panel1.Visible = true;
    Anzeige.PanelBusi.Visible = false;
    Anzeige.N9.Visible = true;
    Anzeige.cmNotizen.Visible = true;
    puZahn.cmNotizen.Visible = true;

    if (!Settings.PlanPraxis) {
        Anzeige.btnPraxis.Visible = false;
        Settings.SendPraxisBeleg = false;
    }
    Anzeige.Sanduhr = false;
    Anzeige.StatusPanel3 = Settings.WindowsUserName;
    LaufzeitenFuellen();

    const bool Festkosten = frmMain && ParamInt(frmMain->tblParam, "Festkosten") != 0;
    Anzeige.lblKasse.Visible = !Festkosten;
    Anzeige.cbKasse.Visible = !Festkosten;
    Anzeige.btnFestkosten.Visible = Festkosten;
    Anzeige.cbBonus.Visible = Festkosten;
    Anzeige.chbRendered.Checked = Settings.Rendered;
    // A booking the voucher lifecycle shows afresh brings its laboratory's catalogue.
    if (frmMain)
        frmMain->Belege().ShowLaboratory = [this] {
            LaborAnzeigen();
            LaborWechseln(QStringLiteral("Labor") + tblBuchungLaborNr().AsString());
        };
    Anzeige.Melden();
}

void TPlanSitzung::TabellenOeffnen()
{
    try {
        SetUpCalculatedFields();
        for (TDataSet* Table : std::initializer_list<TDataSet*>{
                 &tblJumSym, &tblJumbo, &tblTmpJumbo, &tblBuchung, &tblBuchZus, &tblPlanung, &tblPlanungOK,
                 &tblPlanungUK, &tblGrNot, &tblPlanSuch, &tblGruSuch, &tblLegende, &tblPhoto1, &tblPhoto2, &tblPhoto3,
                 &tblPhoto4, &tblTypisch, &tblTypPhoto1, &tblSymbole, &tblJumSymZK})
            TabelleOeffnen(*Table);
        tblBefundZK.SetFilter(QString());
        tblBefundZK.SetFiltered(false);
        TabelleOeffnen(tblBefundZK);
        tblBefundZK.SetFilter(QStringLiteral("AufBefund=1"));
        tblBefundZK.SetFiltered(true);
        for (TDataSet* Table : std::initializer_list<TDataSet*>{&tblZaGZSKoTr, &tblZahnkreuz, &TtblSummen, &tblMaske,
                                                                &tblKassAnt})
            TabelleOeffnen(*Table);
        tblKassAnt.First();
        TabelleOeffnen(tblPraxis);
        TabelleOeffnen(tblKassen);
        if (GzsDB && !GzsDB->tblKoTr.Active())
            TabelleOeffnen(GzsDB->tblKoTr);
    } catch (const std::exception& Error) {
        Anzeige.Sanduhr = false;
        MessageBeep(TBeepKind::Warning);
        // Nothing of a failed creation stays open.
        for (auto It = AlleDataSets.rbegin(); It != AlleDataSets.rend(); ++It) {
            try {
                (*It)->Close();
            } catch (const std::exception&) {
            }
        }
        // The table and the engine's reason go with the message, so the
        // start can name the table and offer its repair.
        // A table can already fail while its fields are declared, before
        // it is opened; the engine's message then names it.
        const QString Meldung = TabellenNichtGeoeffnet + CR + Text(Error);
        if (const auto* Tabelle = dynamic_cast<const ETabelleNichtGeoeffnet*>(&Error))
            throw ETabelleNichtGeoeffnet(*Tabelle, Meldung);
        if (const auto* Engine = dynamic_cast<const EDatabaseError*>(&Error)) {
            const QString Tabelle = TabelleImText(Text(Error));
            if (!Tabelle.isEmpty())
                throw ETabelleNichtGeoeffnet(ETabelleNichtGeoeffnet(Tabelle, Text(Error), Engine->Kind()), Meldung);
        }
        throw Exception(Meldung);
    }
}

void TPlanSitzung::LaborSchritt()
{
    if (Settings.MehrLaborModus) {
        try {
            BuildCatalogTableList();
            LaborListeFuellen();
            Anzeige.luLabor.Enabled = tblTLabor.Active() && tblTLabor.RecordCount() > 1;
            Anzeige.luLaborDropDownKnopf = Anzeige.luLabor.Enabled;
            Anzeige.luLabor.Hint = QStringLiteral("|Laborname");
            LaborAnzeigen();
            Anzeige.edKunde.Hint = QStringLiteral("|Praxis-/ bzw. Laborname");
        } catch (const std::exception&) {
            tblTLabor.Close();
        }
        return;
    }
    // One laboratory: nothing to choose.
    Anzeige.luLabor.Enabled = false;
    Anzeige.luLaborDropDownKnopf = false;
    try {
        LaborListeFuellen();
        Anzeige.edKunde.Hint = QStringLiteral("|Praxis-/ bzw. Laborname");
    } catch (const std::exception&) {
    }
}

void TPlanSitzung::BehandlerZeileAnordnen()
{
    if (!tblBehandler.Active())
        tblBehandler.Open();
    tblBehandler.Refresh();
    const bool Sichtbar = frmMain && ParamInt(frmMain->tblParam2, "Gemeinschaftspraxis") != 0;
    Anzeige.luBehandler.Visible = Sichtbar;
    Anzeige.lblBehandler.Visible = Sichtbar;
}

void TPlanSitzung::luBehandlerCloseUp(const QString& Nummer)
{
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return;
    TField& Feld = tblBuchung.FieldByName(QStringLiteral("BehandlerNr"));
    if (Feld.AsString() == Nummer)
        return;
    if (tblBuchung.State() != dsEdit && tblBuchung.State() != dsInsert)
        tblBuchung.Edit();
    Feld.SetAsString(Nummer);
    Anzeige.Melden();
}

TPlanSeite TPlanSitzung::StartSeiteSetzen()
{
    const int Start = frmMain ? ParamInt(frmMain->tblParam, "GZSStartseite") : 0;
    Anzeige.AktiveSeite = StartSeite(Start);
    LetzteSeite = Anzeige.AktiveSeite;
    return Anzeige.AktiveSeite;
}

QString TPlanSitzung::HilfeDateiName() const
{
    return JoinPath(Settings.ProgramPath, QStringLiteral("QUORBEL.HLP"));
}

void TPlanSitzung::GroesseAnpassen(int Breite, int Hoehe, int Daneben)
{
    const TGroessenKlasse K = GroessenKlasse(Breite, Hoehe, Daneben);
    Anzeige.SchemaBreite = K.SchemaBreite;
    Anzeige.SchemaHoehe = K.SchemaHoehe;
    Anzeige.VideoBreite = K.VideoBreite;
    Anzeige.VideoHoehe = K.VideoHoehe;
    VideoScreenGroesse = QSize(K.VideoBreite, K.VideoHoehe);
    if (!MediaPlayer1 || MediaPlayer1->Mode() != mpWiedergabe)
        VideoTitelZeichnen(QStringLiteral("Videos"));
    for (TControlZustand* C : {&Anzeige.btnUndo, &Anzeige.btnBearbeiten, &Anzeige.btnHKPParam, &Anzeige.chbRendered})
        C->Visible = K.ControlsUnterSchema;
    Anzeige.chbKPREF.Visible =
        K.ControlsUnterSchema && frmMain && ParamInt(frmMain->tblParam2, "KPREFAuto") > 0;
    const bool Breit = Breite >= 1024;
    Anzeige.Panel8.Visible = !Breit;
    Anzeige.Panel20.Visible = Breit;
    if (Schema)
        Schema->SetRendered(Anzeige.chbRendered.Visible && Anzeige.chbRendered.Checked);
    Anzeige.Melden();
}

// ---------------------------------------------------------------------------
// Activation

void TPlanSitzung::FormActivate()
{
    ChartActive = true;
    ErsteAktivierung();
}

void TPlanSitzung::FormDeactivate()
{
    ChartActive = false;
}

void TPlanSitzung::ErsteAktivierung()
{
    if (ErsteAktivierungErledigt)
        return;
    ErsteAktivierungErledigt = true;
    if (!Anzeige.BildschirmAktiv || !frmMain || !frmMain->tblParam.Active())
        return;
    const TTable& Param = frmMain->tblParam;

    Anzeige.Sanduhr = true;
    NachrichtenVerarbeiten();
    Anzeige.btnBrimmet.Visible = false;
    Anzeige.btnUnterKiefer.Visible = Schema && Schema->Active();
    Anzeige.btnAbrechnung.Visible = ParamInt(Param, "AbrechnungsAssistent") != 0;
    LeistenVorbereiten();

    Anzeige.cmGeschiebeausblenden.Checked = !GeschiebeAusblenden;
    puZahn.cmGeschiebeausblenden.Checked = !GeschiebeAusblenden;
    for (TControlZustand* C : {&Anzeige.cmZKPlanung, &Anzeige.cmZKBefund, &Anzeige.cmGruppeBearbeiten,
                               &Anzeige.cmToolsBearbeiten})
        C->Enabled = true;

    if (ArbeitsartNeu && !UebergabeImportAusstehend && !SvpImportPending)
        TypischeArbeitAnbieten();
    if (ParamInt(Param, "GZSStartseite") < 2)
        SummenVeraltet = false;

    const TPlanSeite Seite = Anzeige.AktiveSeite;
    if (Seite == TPlanSeite::tshZahnschemaPhoto)
        chbLaborClick();
    else if (Seite == TPlanSeite::tshZahnkreuz)
        Anzeige.edZK181.FokusAnfordern = true;
    Anzeige.btnUnterKiefer.Visible = Seite == TPlanSeite::tshZahnschemaPhoto;
    Anzeige.btnEmpfangen.Visible = true;
    Anzeige.btnSenden.Visible = true;
    Anzeige.btnBrimmet.Visible = Seite == TPlanSeite::tshBilder || Seite == TPlanSeite::tshZahnkreuz;

    PageControlTag = 1;
    PageControl1Change(Seite);
    PageControlTag = 0;
    ChartActive = true;

    if (!ArbeitsartNeu && ParamInt(Param, "PlanungSchrittweise") != 0) {
        if (Seite == TPlanSeite::tshZahnschemaPhoto || Seite == TPlanSeite::tshZahnschema) {
            NachrichtenVerarbeiten();
            ZahnschemataInitialisieren();
            const QString Arbeitsart =
                tblBuchung.Active() ? tblBuchung.FieldByName(QStringLiteral("Arbeitsart")).AsString() : QString();
            SchrittweiseUebernahme =
                MessageDlg(QStringLiteral("Soll die Arbeit \"") + Arbeitsart +
                               QStringLiteral("\" schrittweise übernommen werden ?"),
                           mtConfirmation, mbYes | mbNo) == mrYes;
        }
        ZahnschemaNeuZeichnen();
    }

    if (UebergabeImportAusstehend && !frmMain->MessageImportActive) {
        try {
            PlanungImportieren();
            SummenBerechnen();
            UebergabeImportAusstehend = false;
            Anzeige.btnSumme.RoteSchrift = true;
        } catch (const std::exception&) {
            ShowMessage(QStringLiteral("Datenimport fehlgeschlagen !"));
            UebergabeLaeuft = false;
        }
    }
    if (SvpImportPending) {
        // An order read into a new plan before the screen opened: nothing of
        // it is stored yet, so the plan is compared with an empty one and the
        // end asks.
        if (UebergabeAktiv && !frmMain->BelegVorhanden)
            GespeicherterStand.Merken(TPlanPuffer{});
        try {
            SvpImportPending = false;
            SummenBerechnen();
            SummenVeraltet = true;
        } catch (const std::exception&) {
            ShowMessage(QStringLiteral("Auftragsimport fehlgeschlagen !"));
        }
    }
    if (tblBuchung.Active() && Bearbeitet(tblBuchung))
        tblBuchung.Post();

    if (frmMain->CommandLine.First.isEmpty() && ParamInt(frmMain->tblParam2, "PatEinblenden") == 1 && ArbeitsartNeu &&
        Anzeige.btnNeuePlanung.Visible)
        PatientendatenZeigen();
    Anzeige.Sanduhr = false;
    NachrichtenVerarbeiten();
    Anzeige.Melden();
}

// ---------------------------------------------------------------------------
// Tab change

void TPlanSitzung::PageControl1Changing()
{
    const TPlanSeite Seite = Anzeige.AktiveSeite;
    if ((Seite == TPlanSeite::tshZahnschema || Seite == TPlanSeite::tshZahnschemaPhoto) && DsWinVorhanden &&
        !UebergabeImportAusstehend && ModusDsWin)
        SummenBerechnen();
}

void TPlanSitzung::PageControl1Change(TPlanSeite NeueSeite)
{
    Anzeige.AktiveSeite = NeueSeite;
    if (IstStarterSeite(NeueSeite)) {
        Anzeige.AktiveSeite = LetzteSeite;
        Anzeige.Melden();
        StarterOeffnen(NeueSeite);
        Anzeige.Melden();
        return;
    }
    // The cross tab is entered and left with the page: the rebuild follows
    // the page's show, leaving it puts the booking's level back first.
    if (LetzteSeite == TPlanSeite::tshZahnkreuz && NeueSeite != TPlanSeite::tshZahnkreuz)
        tshZahnkreuzExit();
    if (LetzteSeite == TPlanSeite::tshVideos && NeueSeite != TPlanSeite::tshVideos)
        VideoSeiteVerlassen();
    LetzteSeite = NeueSeite;
    GewoehnlicheSeite(NeueSeite);
    if (NeueSeite == TPlanSeite::tshZahnkreuz)
        tshZahnkreuzEnter();
    Anzeige.Melden();
}

void TPlanSitzung::StarterOeffnen(TPlanSeite Seite)
{
    switch (Seite) {
    case TPlanSeite::tshWahlleistungen:
        luArbeitsartCustomDlg();
        break;
    case TPlanSeite::tshRecall:
        Dialoge.Zeigen(QStringLiteral("TfrmPatRecall"));
        break;
    case TPlanSeite::tshVdds:
        Dialoge.Zeigen(QStringLiteral("TfrmVddsImport"));
        break;
    case TPlanSeite::tshFlyer:
        Dialoge.Zeigen(QStringLiteral("TfrmFlyer"));
        break;
    case TPlanSeite::tshParameter:
        ParameterOeffnen();
        break;
    case TPlanSeite::tshRVK:
        Dialoge.Zeigen(QStringLiteral("TfrmRVSuchen"));
        break;
    case TPlanSeite::tshPatientenDaten:
        PatientendatenZeigen();
        break;
    default:
        break;
    }
}

bool TPlanSitzung::RechtPruefen(const QString& Recht, bool Melden)
{
    return frmMain && frmMain->CheckUserRight(Recht, Melden);
}

void TPlanSitzung::ParameterOeffnen()
{
    if (!RechtPruefen(QStringLiteral("Parameter"), true))
        return;
    // The settings dialog answers 5 when the user asked for the table check.
    if (Dialoge.Zeigen(QStringLiteral("TfrmParameter")) == 5) {
        Anzeige.ModalResult = mrCancel;
        return;
    }
    Anzeige.btnAbrechnung.Visible = ParamInt(Host().tblParam, "AbrechnungsAssistent") != 0;
    KostaufZeigen = ParamInt(Host().tblParam2, "KostaufZeigen");
    MatabfrageZeigen = ParamInt(Host().tblParam2, "MatabfrageZeigen") != 0;
    KopfbereichAnpassen();
    BehandlerZeileAnordnen();
    SummenBerechnen();
}

void TPlanSitzung::GewoehnlicheSeite(TPlanSeite Seite)
{
    Anzeige.btnBrimmet.Visible = false;
    if (Seite == TPlanSeite::tshZahnschemaPhoto) {
        Anzeige.btnOberkiefer.Visible = false;
        Anzeige.btnUnterKiefer.Visible = true;
        Anzeige.btnNeuePlanung.Enabled = true;
        Anzeige.sbxJumbo.Visible = sbxGruppeEingeklappt;
        Anzeige.cbPlanungNr.Modified = false;
        cbPlanungNrCloseUp();
        if (tblJumSymZK.Active())
            tblJumSymZK.SetFiltered(false);
    } else {
        Anzeige.btnOberkiefer.Visible = false;
        Anzeige.btnUnterKiefer.Visible = false;
        Anzeige.btnNeuePlanung.Enabled = false;
    }
    if (PageControlTag == 0 && (Seite == TPlanSeite::tshZahnschema || Seite == TPlanSeite::tshZahnschemaPhoto)) {
        const bool Veraltet = SummenVeraltet;
        ZahnschemaNeuZeichnen();
        SummenVeraltet = Veraltet;
        KopfbereichAnpassen();
    }
    if (Seite == TPlanSeite::tshZahnkreuz) {
        Anzeige.btnBrimmet.Visible = true;
        Anzeige.btnBrimmet.Caption = QStringLiteral("&ZK-Archiv");
        Anzeige.btnBrimmet.Hint = QStringLiteral("Archiv-Module|Öffnet die Archiv-Module");
        ArchivModulKnopfPruefen();
        Anzeige.btnNeuePlanung.Enabled = true;
        tblJumSymZK.SetFilter(QStringLiteral("Gruppe <> 15"));
        if (tblJumSymZK.Active())
            tblJumSymZK.SetFiltered(true);
        if (tblZahnkreuz.Active() && Bearbeitet(tblZahnkreuz))
            tblZahnkreuz.Post();
        const int Ebene = tblBuchung.Active() && !tblBuchung.IsEmpty()
                              ? tblBuchung.FieldByName(QStringLiteral("PlanungNr")).AsInteger()
                              : -1;
        const int Start = frmMain ? ParamInt(frmMain->tblParam, "GZSStartseite") : 0;
        if ((Start == 3 || Ebene == 0 || Ebene == 100) && Anzeige.edZK18B.Enabled)
            Anzeige.edZK18B.FokusAnfordern = true;
        else if (Anzeige.edZK481.Enabled)
            Anzeige.edZK481.FokusAnfordern = true;
    } else if (Seite == TPlanSeite::tshBilder) {
        Anzeige.btnBrimmet.Visible = true;
        Anzeige.btnBrimmet.Caption = QStringLiteral("&Bild-Archiv");
        Anzeige.btnBrimmet.Hint = QStringLiteral("Archiv-Module|Öffnet die Archiv-Module");
        ArchivModulKnopfPruefen();
        for (TTable* Photo : {&tblPhoto1, &tblPhoto2, &tblPhoto3, &tblPhoto4})
            if (Photo->Active())
                Photo->Refresh();
        BilderNeuLaden();
    }
    const bool Videos = Seite == TPlanSeite::tshVideos;
    Anzeige.btnDrucken.Enabled = !Videos;
    Anzeige.btnPlanungSuchen.Enabled = !Videos;
    Anzeige.btnOk.Enabled = !Videos;
    Anzeige.btnSenden.Enabled = !Videos && SendenMoeglich();
}

// ---------------------------------------------------------------------------
// Save into the voucher

void TPlanSitzung::btnOKClick()
{
    if (Anzeige.AktiveSeite == TPlanSeite::tshZahnschemaPhoto && tblBuchung.Active() &&
        tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString().trimmed().isEmpty()) {
        const int Antwort =
            MessageDlg(QStringLiteral("Sie haben keinen Patienten zugeordnet.") + CR +
                           QStringLiteral("Soll der Patient neu erfasst werden ?"),
                       mtConfirmation, mbYes | mbAbort | mbIgnore);
        if (Antwort == mrAbort) {
            Anzeige.BildschirmAktiv = true;
            Anzeige.edPatientenName.FokusAnfordern = true;
            Anzeige.Melden();
            return;
        }
        if (Antwort == mrYes)
            PatientendatenZeigen();
    }
    const int Buchung = GezeigteBuchung();
    if (!GezeigteBuchungGespeichert()) {
        VerloreneBuchungNeuLaden(Buchung);
        return;
    }
    Anzeige.BildschirmAktiv = false;
    Anzeige.Sanduhr = true;
    // The header boxes take no click while the save computes the positions.
    InternesSchreiben = true;
    Anzeige.Melden();
    try {
        Speichern();
    } catch (const EDatabaseError& E) {
        InternesSchreiben = false;
        Anzeige.BildschirmAktiv = true;
        Anzeige.Sanduhr = false;
        Anzeige.Melden();
        if (E.Kind() != TDbErrorKind::RecordChanged || GezeigteBuchungGespeichert())
            throw;
        VerloreneBuchungNeuLaden(Buchung);
        return;
    } catch (...) {
        InternesSchreiben = false;
        Anzeige.BildschirmAktiv = true;
        Anzeige.Sanduhr = false;
        Anzeige.Melden();
        throw;
    }
    AufrufModiBeenden();
    Anzeige.Melden();
}

// The booking shown is this station's own working copy; it is gone only when
// another station or a data check deleted it meanwhile.
bool TPlanSitzung::GezeigteBuchungGespeichert()
{
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return true;
    TabelleOeffnen(tblBuchSuch);
    tblBuchSuch.Refresh();
    return tblBuchSuch.FindKey({GezeigteBuchung()});
}

// A save cannot bring back a booking another station deleted: the rows this
// station added under its number would stay behind without it, and the
// voucher would point at nothing. They go, the user is told, and the voucher
// is opened again as it is stored now, so list, chart and voucher agree and
// no later save claims to have kept the lost change.
void TPlanSitzung::VerloreneBuchungNeuLaden(int Buchung)
{
    {
        if (tblBuchung.Active() && Bearbeitet(tblBuchung))
            tblBuchung.Cancel();
        BuchungLoeschen(Buchung, true, false);
    }
    OhneFrageVerwerfen();
    BefundGeaendert = false;
    MessageBeep(TBeepKind::Warning);
    MessageDlg(QStringLiteral("Die Planung wurde inzwischen an einer anderen Station geändert oder gelöscht.") + CR +
                   QStringLiteral("Ihre Änderungen konnten nicht gespeichert werden.") + CR +
                   QStringLiteral("Die gespeicherte Planung wird jetzt neu geladen."),
               mtWarning, mbOK);
    TfrmMain& H = Host();
    TTable& Beleg = H.tblBelege;
    const QVariantList Schluessel{Beleg.FieldByName(QStringLiteral("Referenz")).Value(),
                                  Beleg.FieldByName(QStringLiteral("BelegSplit")).Value()};
    TTable& Temp = H.tblBelegeTemp;
    TabelleOeffnen(Temp);
    Temp.Refresh();
    if (Temp.Locate(QStringLiteral("Referenz;BelegSplit"), Schluessel, {})) {
        btnPlanungSuchenClick(false);
        return;
    }
    // The voucher went as well: a new plan, and whatever "&Neu" stored for
    // the lost number goes after it.
    Temp.Close();
    btnNeuePlanungClick();
    if (GezeigteBuchung() != Buchung)
        BuchungLoeschen(Buchung, true, false);
}

int TPlanSitzung::AktuelleEbene() const
{
    return tblBuchung.Active() && !tblBuchung.IsEmpty()
               ? tblBuchung.FieldByName(QStringLiteral("PlanungNr")).AsInteger()
               : 0;
}

void TPlanSitzung::EbeneWechseln(int Ebene)
{
    if (!Bearbeitet(tblBuchung))
        tblBuchung.Edit();
    tblBuchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
    cbPlanungNrCloseUp();
}

void TPlanSitzung::Speichern()
{
    const TFlagSetzen Laeuft(SpeichernLaeuft);
    // The save replaces the stored plan.
    const TPlanGrenzeFrei Frei;
    const bool Veraltet = SummenVeraltet;
    if (UebergabeAktiv && ModusDsWin) {
        if (PositionenBehalten && AktuelleEbene() != 1) {
            const int Ebene = AktuelleEbene();
            EbeneWechseln(1);
            SpannenEndenSetzen(1);
            LaborPositionenBerechnen();
            EbeneWechseln(Ebene);
        }
        SpannenEndenSetzen(AktuelleEbene());
    }
    SummenVeraltet = Veraltet;
    PositionenBehalten = true;
    LaborPositionenBerechnen();
    PositionenBehalten = false;
    if (UebergabeAktiv) {
        SummenBerechnen();
        NachrichtenVerarbeiten();
        tshZahnkreuzEnter();
        NachrichtenVerarbeiten();
        PlanungExportieren();
        NachrichtenVerarbeiten();
    }
    PraxisZeilenSpeichern();
    BuchZusSpeichern();
    // The positions are computed: the header boxes take clicks again.
    InternesSchreiben = false;
    VoucherSchreiben(GespeichertenStandKopieren());
    StandMerken();
    TermineSpeichern();
    BefundGeaendert = false;
    Anzeige.BildschirmAktiv = true;
    Anzeige.Sanduhr = false;
    PlanungNrListeAktualisieren();
    UebergabeLaeuft = false;
    NachrichtenVerarbeiten();
}

// The voucher is posted naming the booking that now holds the stored plan
// before the booking it replaces is deleted: a failure or a kill in between
// then leaves an orphaned old booking, never a voucher whose booking is gone.
void TPlanSitzung::VoucherSchreiben(int Gespeichert)
{
    TfrmMain& H = Host();
    TTable& Beleg = H.tblBelege;
    if (!Bearbeitet(Beleg))
        Beleg.Edit();
    const int Buchung = GezeigteBuchung();
    Beleg.FieldByName(QStringLiteral("NichtGespeichert")).SetAsBoolean(false);
    Beleg.FieldByName(QStringLiteral("Patient")).SetAsString(
        tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString());
    Beleg.FieldByName(QStringLiteral("Arbeitsart")).SetAsString(
        tblBuchung.FieldByName(QStringLiteral("Arbeitsart")).AsString());
    Beleg.FieldByName(QStringLiteral("ZS_Referenz")).SetAsInteger(Gespeichert);
    Beleg.Post();
    const int Ersetzt = H.AlteBuchung;
    if (Ersetzt != Gespeichert && Ersetzt != Buchung && Ersetzt > 0 && H.BelegVorhanden) {
        if (!BuchungLoeschen(Ersetzt, true, false))
            UebrigeBuchungMerken(Ersetzt, Beleg.FieldByName(QStringLiteral("Referenz")).AsInteger());
        LegendeLoeschen(Ersetzt, 0, true);
    }
    // The fixed allowances as stored before are replaced now; with a fresh
    // copy, the copy set aside the ones just stored.
    if (Gespeichert == Buchung)
        TFestzuschussAblage(Beleg.FieldByName(QStringLiteral("Referenz")).AsInteger()).Verwerfen();
    LegendeLoeschen(Buchung, AktuelleEbene(), true);
    H.AlteBuchung = Gespeichert;
    H.BelegVorhanden = true;
    // The plan stays open, so the voucher stays held: another station's plan
    // search then refuses it instead of making a second working copy, whose
    // save would delete this station's booking under it.
    if (!Bearbeitet(Beleg))
        Beleg.Edit();
}

// What is to be stored is copied at once under a new number, which from now
// on holds the stored plan; the screen goes on under its own number, again a
// working copy. So "Nein" at the end, at "&Neu" or at "Ö&ffnen" drops only
// what came after the save, and the next save replaces the copy made here.
// A typical work is edited in place and has no copy. Returns the booking
// that holds the stored plan.
int TPlanSitzung::GespeichertenStandKopieren()
{
    const int Buchung = GezeigteBuchung();
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return Buchung;
    if (tblBuchung.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger() > 0) {
        ArbeitskopieVergessen();
        return Buchung;
    }
    if (Bearbeitet(tblBuchung))
        tblBuchung.Post();
    int Gespeichert = Buchung + 1;
    bool Kopiert = false;
    for (int Versuch = 0; Versuch < 3 && !Kopiert; ++Versuch) {
        Kopiert = BuchungKopieren(Gespeichert, false, true);
        if (!Kopiert && !KopieBelegt)
            break;
    }
    if (!Kopiert) {
        // The plan is stored as it is shown; the screen goes on editing it
        // in place, and no mark names anything to remove.
        ArbeitskopieVergessen();
        ShowMessage(QStringLiteral("Die Planung konnte nicht temporär gesichert werden!") + CR + CR + KopierFehler);
        return Buchung;
    }
    return Gespeichert;
}

void TPlanSitzung::TermineSpeichern()
{
    try {
        Host().SaveAppointments();
    } catch (const std::exception& E) {
        ShowMessage(QStringLiteral("Die Termine konnten nicht gespeichert werden. Der Fehler lautet:") + CR + CR +
                    Text(E));
    }
}

void TPlanSitzung::AufrufModiBeenden()
{
    for (bool* Modus : {&ModusPlanungImp, &ModusDios, &ModusDsWin}) {
        if (*Modus) {
            *Modus = false;
            Anzeige.Minimieren = true;
        }
    }
}

// ---------------------------------------------------------------------------
// Close

void TPlanSitzung::btnCancelClick()
{
    Anzeige.ModalResult = mrCancel;
    Anzeige.Melden();
}

void TPlanSitzung::btnCloseClick()
{
    if (tblBuchung.Active() && Bearbeitet(tblBuchung))
        tblBuchung.Post();
    Anzeige.ModalResult = mrCancel;
    Anzeige.Melden();
}

int TPlanSitzung::GezeigteBuchung() const
{
    return tblBuchung.Active() && !tblBuchung.IsEmpty()
               ? tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger()
               : 0;
}

// ---------------------------------------------------------------------------
// The plan's state: what the save question compares

TPlanPuffer TPlanSitzung::StandPuffer()
{
    TPlanPuffer P;
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return P;
    // An edit of another table the plan owns goes into the working copy
    // first, as the save posts it; the booking itself is read as the screen
    // holds it.
    {
        for (TTable* T : {&tblZahnkreuz, &tblPhoto1, &tblPhoto2, &tblPhoto3, &tblPhoto4, &tblBilder, &tblPlanung,
                          &tblGzsMaterial, &tblPRV})
            if (T->Active() && T->State() == dsEdit)
                T->Post();
    }
    P.Buchung = GezeigteBuchung();
    P.Ebene = AktuelleEbene();
    // The practice fee is summed anew by the costing and left out of the
    // comparison: alone it gives the level no values of its own.
    P.EbeneEigen = !EbeneWieGezeigt(false);
    for (int I = 0; I < tblBuchung.FieldCount(); ++I) {
        const TField& F = tblBuchung.Fields(I);
        if (F.FieldKind() == fkData)
            P.Buchungsfelder.append({F.FieldName(), F.Value()});
    }
    const TField& Referenz = tblBuchung.FieldByName(QStringLiteral("BelegReferenz"));
    P.Referenz = Referenz.IsNull() ? 0 : Referenz.AsInteger();
    if (frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty()) {
        P.Preis = frmMain->tblBelege.FieldByName(QStringLiteral("Preis")).Value();
        P.PreisPrivat = frmMain->tblBelege.FieldByName(QStringLiteral("PreisPrivat")).Value();
        P.Kassenanteil = frmMain->tblBelege.FieldByName(QStringLiteral("PatAnteil")).Value();
        if (const TField* Punktwert = frmMain->tblBelege.FindField(QStringLiteral("Punktwert")))
            P.Punktwert = Punktwert->Value();
    }
    // The practice lines as the save writes them.
    if (tblBuchung.FieldByName(QStringLiteral("Praxis")).AsBoolean())
        P.Praxiszeilen = GespeichertePraxiszeilen();
    return P;
}

void TPlanSitzung::StandMerken()
{
    if (!tblBuchung.Active() || tblBuchung.IsEmpty()) {
        GespeicherterStand.Vergessen();
        return;
    }
    // The level shown is noted as shown: the copy starts with its values.
    EbeneGezeigtMerken();
    GespeicherterStand.Merken(StandPuffer());
}

void TPlanSitzung::OhneFrageVerwerfen()
{
    GespeicherterStand.Vergessen();
}

QStringList TPlanSitzung::PlanUnterschiede()
{
    if (!GespeicherterStand.Gemerkt() || !tblBuchung.Active() || tblBuchung.IsEmpty())
        return {};
    QStringList Zeilen = GespeicherterStand.Unterschiede(StandPuffer());
    if (frmMain) {
        // The voucher and its appointments are read afresh from the data
        // folder. With the folder out of reach nothing can be stored there
        // anyway: the copy alone decides, so an untouched plan asks nothing.
        try {
            Zeilen << BelegUnterschiede(frmMain->tblBelege);
            Zeilen << TerminUnterschiede(frmMain->tblTTermine, frmMain->tblTermine, frmMain->tblBelege);
        } catch (const std::exception&) {
            if (TDatenSicherung::IsDataFolder(Settings.DatenPfad))
                throw;
        }
    }
    return Zeilen;
}

bool TPlanSitzung::PlanUngespeichert()
{
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return false;
    // Every plan put on screen has its state noted; none is noted after a
    // discard that asks no more.
    if (!GespeicherterStand.Gemerkt())
        return false;
    try {
        return !PlanUnterschiede().isEmpty();
    } catch (const std::exception&) {
        // With the data folder out of reach the plan can be neither read nor
        // stored: a question whose "Ja" must fail is not asked, and the end
        // says which folder is gone and that what was stored stays there.
        if (!TDatenSicherung::IsDataFolder(Settings.DatenPfad))
            return false;
        // What cannot be read cannot be told unchanged: the user decides.
        return true;
    }
}

bool TPlanSitzung::FormCloseQuery()
{
    const bool CanClose = SchliessenErlaubt();
    if (!CanClose && frmMain) {
        // The user stays on the screen: nothing asked for with the close may
        // run later unasked, at the next "&Ende".
        frmMain->CatalogUpdateRequested = false;
        frmMain->MaintenancePending = false;
        frmMain->MaintenanceImport = false;
        frmMain->MaintenanceLab.clear();
        frmMain->MaintenanceLabMail.clear();
        frmMain->MaintenanceFile.clear();
    }
    return CanClose;
}

bool TPlanSitzung::SchliessenErlaubt()
{
    if (TabellenreparaturAngefordert)
        return true;
    if (frmMain && frmMain->AutostartWaiting) {
        LegendeVerwerfen(*this);
        frmMain->AutostartCancelled = true;
        frmMain->AutostartWaiting = false;
        return true;
    }
    // A screen started by a client is closed by that client; the user's
    // close ends it only with a plain Yes to the question below.
    bool KlientBehaeltFenster = false;
    if (KlientModus) {
        KlientBehaeltFenster = true;
        MessageBeep(TBeepKind::Warning);
        MessageBeep(TBeepKind::Warning);
        const QString Frage = QStringLiteral("Das Programm wurde von einen Klienten gestartet") + LF +
                              QStringLiteral("und wird auch von diesem beendet !") + LF +
                              QStringLiteral("Durch das Beenden gehen alle Änderungen verloren !") + LF +
                              QStringLiteral("Möchten Sie die Bearbeitung wirklich abbrechen ?");
        if (MessageDlg(Frage, mtConfirmation, mbYes | mbNo) == mrYes) {
            LegendeVerwerfen(*this);
            UebergabeLaeuft = false;
            return true;
        }
    }
    if (PlanUngespeichert()) {
        MessageBeep(TBeepKind::Warning);
        switch (MessageDlg(QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"), mtConfirmation,
                           mbYesNoCancel)) {
        case mrNo:
            // The discard is decided here; the host drops the copy after the
            // close, and whatever it cannot drop the next start removes. So
            // nothing written here may keep the user from ending.
            BeimSchliessenVerworfen = true;
            Anzeige.ModalResult = mrCancel;
            LegendeVerwerfen(*this);
            break;
        case mrYes:
            // A save the user refused ("Abbruch" at the missing patient)
            // leaves the plan unsaved: the user stays with it.
            btnOKClick();
            if (PlanUngespeichert())
                return false;
            Anzeige.ModalResult = mrOk;
            break;
        default:
            return false;
        }
    }
    if (KlientBehaeltFenster) {
        Anzeige.ModalResult = mrNone;
        BeimSchliessenVerworfen = false;
        return false;
    }
    // With the data folder gone the close writes nothing more: the host
    // leaves the copy for the next start.
    if (DatenordnerVerlorenMelden())
        BeimSchliessenVerworfen = true;
    return true;
}

void TPlanSitzung::FormClose(int Fensterzustand, int Left, int Top, int Width, int Height)
{
    PreisspiegelSchliessen();
    Settings.Rendered = Anzeige.chbRendered.Checked;
    if (Schema)
        Schema->SetRendered(false);
    if (Fensterzustand == wsNormal) {
        Settings.AppLeft = Left;
        Settings.AppTop = Top;
        Settings.AppWidth = Width;
        Settings.AppHeight = Height;
    }
    if (Fensterzustand != Settings.AppWinState) {
        Settings.AppWinState = Fensterzustand;
        SaveSettings();
    }
    if (DruckGrafikBuchungen) {
        while (!DruckGrafikBuchungen->isEmpty()) {
            DruckGrafikLoeschen(DruckGrafikBuchungen->last().toInt());
            DruckGrafikBuchungen->removeLast();
        }
    }
    LeistenZuruecksetzen();
    Anzeige.sbxJumbo.Visible = false;
    const bool Verworfen = std::exchange(BeimSchliessenVerworfen, false);
    if (Anzeige.AktiveSeite != TPlanSeite::tshZahnkreuz && !Verworfen) {
        try {
            tshZahnkreuzEnter();
        } catch (const std::exception&) {
        }
    }
    // What was not saved goes with the working copy, which the host drops
    // whole after the close; nothing is posted that could fail as a save the
    // user did not ask for.
    if (tblBuchung.Active() && Bearbeitet(tblBuchung) && !Verworfen) {
        try {
            tblBuchung.Post();
        } catch (const std::exception& E) {
            // The close goes on, but the user learns that the plan was not kept.
            ShowMessage(QStringLiteral("Die Planung konnte nicht gespeichert werden. Der Fehler lautet:") + CR + CR +
                        Text(E));
            try {
                tblBuchung.Cancel();
            } catch (const std::exception&) {
            }
        }
    }
    Anzeige.Melden();
}

// A typical work keeps its stored chart picture: the plan search shows it.
void TPlanSitzung::DruckGrafikLoeschen(int Buchung)
{
    if (!tblBuchSuch.Active())
        tblBuchSuch.Open();
    if (!tblBuchSuch.FindKey({Buchung}))
        return;
    tblBuchSuch.Edit();
    tblBuchSuch.FieldByName(QStringLiteral("Zahnschema")).Clear();
    const bool Typisch = tblBuchSuch.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger() > 0;
    const int Vorgabe = frmMain ? ParamInt(frmMain->tblParam2, "VorgabePlanungNr") : 0;
    if (Vorgabe != 0 && !Typisch) {
        tblBuchSuch.FieldByName(QStringLiteral("ZahnschemaPhoto")).Clear();
        tblBuchSuch.FieldByName(QStringLiteral("GrafikVorhanden")).SetAsBoolean(false);
    }
    if (!tblPhotoSuch.Active())
        tblPhotoSuch.Open();
    tblPhotoSuch.SetRange({Buchung}, {Buchung});
    for (tblPhotoSuch.First(); !tblPhotoSuch.Eof(); tblPhotoSuch.Next()) {
        tblPhotoSuch.Edit();
        tblPhotoSuch.FieldByName(QStringLiteral("Bild")).Clear();
        tblPhotoSuch.Post();
    }
    tblPhotoSuch.CancelRange();
    tblBuchSuch.Post();
}

void TPlanSitzung::FormDestroy()
{
    UndoLeeren();
    if (DruckAnsichtBuchungen) {
        tblBilder.Open();
        for (int i = int(DruckAnsichtBuchungen->size()) - 1; i >= 0; --i) {
            const int Buchung = DruckAnsichtBuchungen->at(i).toInt();
            tblBilder.SetRange({Buchung}, {Buchung});
            tblBilder.First();
            while (!tblBilder.Eof())
                tblBilder.Delete();
        }
        tblBilder.CancelRange();
        tblBilder.Close();
    }
    for (TDataSet* Table : SchliessReihenfolge())
        Table->Close();
    if (Schema)
        Schema->SetActive(false);
}

std::vector<TDataSet*> TPlanSitzung::SchliessReihenfolge()
{
    return {&tblZahnkreuz, &tblJumSymZK, &tblBefundZK, &tblZaGZSKoTr, &tblJumSym, &tblJumbo, &tblTmpJumbo,
            &tblPlanung, &tblPlanungOK, &tblPlanungUK, &tblBuchZus, &tblGrNot, &tblPlanSuch, &tblGruSuch,
            &tblLegende, &tblPhoto1, &tblPhoto2, &tblPhoto3, &tblPhoto4, &tblTypisch, &tblTypPhoto1, &tblSymbole,
            &tblKassAnt, &tblPraxis, &TtblSummen, &tblMaske};
}

// ---------------------------------------------------------------------------
// Status bar and hints

void TPlanSitzung::StatuszeileSetzen(const QString& Text)
{
    Anzeige.StatusPanel1 = Text;
    Anzeige.Melden();
}

bool TPlanSitzung::SendenMoeglich() const
{
    return Anzeige.AktiveSeite != TPlanSeite::tshVideos;
}

void TPlanSitzung::HinweisAnzeigen(const QString& Hinweis)
{
    const int Strich = Hinweis.indexOf(QLatin1Char('|'));
    StatuszeileSetzen(Strich < 0 ? Hinweis : Hinweis.mid(Strich + 1));
}

bool TPlanSitzung::AnmeldenSichtbar() const
{
    return CurrentUser.isEmpty();
}

void TPlanSitzung::puStatusUserLoginClick()
{
    RechtPruefen(QStringLiteral("Parameter"), false);
}

void TPlanSitzung::puStatusUserLogoutClick()
{
    Logout();
}

// ---------------------------------------------------------------------------
// Legend, about box, chart

void TPlanSitzung::LegendeLoeschen(int Buchung, int PlanungNr, bool AlleEbenen)
{
    if (!tblLegende.Active())
        tblLegende.Open();
    LegendenZeilenLoeschen(tblLegende, Buchung, AlleEbenen ? std::nullopt : std::optional<int>(PlanungNr));
}

void TPlanSitzung::cmInfoClick()
{
    QDir::setCurrent(Settings.ProgramPath);
    const QFileInfo Programm(QCoreApplication::applicationFilePath());
    const QString Version =
        QStringLiteral("Ver. 7.0.3.5 vom ") + DateTimeToStr(FromQDateTime(Programm.lastModified()));
    Dialoge.Zeigen(QStringLiteral("TAboutBox"), [&](TPlanDialog& Dialog) {
        if (auto* Box = DialogFenster<TAboutBox>(Dialog)) {
            Box->Label3D2->SetCaption(QStringLiteral("1994-") + QString::number(QDate::currentDate().year()));
            Box->Version->setText(Version);
            Box->HelpContext = 111;
        }
    });
    QDir::setCurrent(Settings.ProgramPath);
}

