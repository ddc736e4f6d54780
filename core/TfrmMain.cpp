/*
 * Hosts the program's shared databases, tables and data sources behind a small start picture. The
 * constructor describes the tables first, then FormCreate loads the settings, settles an
 * interrupted restore and opens the databases. The first show runs FormShow and, once the picture
 * is exposed or the wait is over, FormActivate. Voucher data for reports is read back from these
 * tables through frmMain. A second start of the program and the cancelling of a waiting automatic
 * start both end AutostartLoop and use AutostartWaiting to tell whether one is waiting.
 */
#include "core/TfrmMain.h"

#include "core/Autostart.h"
#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/ExecutableName.h"
#include "core/MailDispatch.h"
#include "core/TDatenSicherung.h"
#include "core/TdlgFragen.h"
#include "core/TUserRights.h"
#include "lib/jximports/controls/Hints.h"
#include "core/SettingsKeys.h"
#include "documents/DsWinOrt.h"
#include "documents/AuftragEmpfang.h"
#include "documents/HostUebergabe.h"
#include "lib/jximports/system/TJXOneInst.h"
#include "lib/jximports/system/TJXAppExec.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/TfrmGzs.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TSession.h"
#include "platform/os/Roots.h"
#include "platform/os/TIniFile.h"
#include "platform/os/Version.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <map>

// Not set in the constructor; once the destructor has cleared it, CurrentVoucherForReports returns
// defaults.
TfrmMain* frmMain = nullptr;
bool RgTestMode = false;
bool TestRunActive = false;
bool TestRunStop = false;
char ChartMode = 'P';
bool MatabfrageZeigen = false;
int KostaufZeigen = 0;
int KassePreis = 0;
QString ActiveLabNumber;
QString ActiveLabSuffix;
int PrivatPreis = 0;
bool SvpImportPending = false;
bool DsWinVorhanden = false;
int PrintRunMarker = 0;

namespace {
// Database names that join a table to its TDatabase, so SetUpTables and SetUpComponents must use
// the same ones. ConnectDatabases puts the data folder behind Daruze and VozevaRaved and the
// temporary folder behind DuzozeZevu.
const QString Daruze = QStringLiteral("Daruze");
const QString VozevaRaved = QStringLiteral("VozevaRaved");
const QString DuzozeZevu = QStringLiteral("DuzozeZevu");

// Describes a table without opening it; when IndexFieldNames is left out, the table's order is not
// touched.
void SetUp(TTable& Table, const char* Name, const QString& Database, const char* TableName,
           const char* IndexFieldNames = nullptr)
{
    Table.Name = QLatin1String(Name);
    Table.SetDatabaseName(Database);
    Table.SetTableName(QLatin1String(TableName));
    if (IndexFieldNames)
        Table.SetIndexFieldNames(QLatin1String(IndexFieldNames));
}
// The start picture: the edition's name and the version on a calm gradient.
QPixmap StartPicture()
{
    // The same size as the window and Image1 in SetUpComponents; the text rectangles below span
    // this width too.
    QPixmap Picture(266, 129);
    QPainter Painter(&Picture);
    QLinearGradient Gradient(0, 0, 0, 129);
    Gradient.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    Gradient.setColorAt(1, QColor(0xc8, 0xd6, 0xe8));
    Painter.fillRect(Picture.rect(), Gradient);
    QFont Font = Painter.font();
    Font.setPointSize(22);
    Font.setBold(true);
    Painter.setFont(Font);
    Painter.setPen(QColor(0x1f, 0x3a, 0x5f));
    Painter.drawText(QRect(0, 20, 266, 60), Qt::AlignCenter, EditionCaption());
    // The painter keeps its own copy of the font, so the changed one has to be set again.
    Font.setPointSize(9);
    Font.setBold(false);
    Painter.setFont(Font);
    Painter.drawText(QRect(0, 85, 266, 24), Qt::AlignCenter, QStringLiteral("Version ") + ProgramVersion());
    return Picture;
}
// Titles and mail subjects of a print name the voucher the host stands on.
// Read through frmMain, so a provider outliving its host reads nothing.
TReportVoucher CurrentVoucherForReports()
{
    TReportVoucher V;
    if (!frmMain)
        return V;
    const TTable& Beleg = frmMain->tblBelege;
    // A closed or empty table leaves the defaults of V, and so does a single field the table
    // lacks.
    if (Beleg.Active() && !Beleg.IsEmpty()) {
        auto Feld = [&Beleg](const char* Name) -> const TField* { return Beleg.FindField(QLatin1String(Name)); };
        if (const TField* F = Feld("BelegTyp"))
            V.BelegTyp = F->AsInteger();
        if (const TField* F = Feld("RG_Nummer"))
            V.RG_Nummer = F->AsString();
        if (const TField* F = Feld("BelegSplit"))
            V.BelegSplit = F->AsInteger();
        if (const TField* F = Feld("AufNummer"))
            V.AufNummer = F->AsString();
        if (const TField* F = Feld("BelegDatum"))
            V.BelegDatum = F->AsDateTime();
        if (const TField* F = Feld("Patient"))
            V.Patient = F->AsString();
    }
    // The report switches come from the parameter row, whether or not a voucher is there.
    const TTable& Param2 = frmMain->tblParam2;
    if (Param2.Active() && !Param2.IsEmpty()) {
        if (const TField* F = Param2.FindField(QStringLiteral("UseNeueReports")))
            V.UseNeueReports = F->AsInteger();
        if (const TField* F = Param2.FindField(QStringLiteral("HKPFormular")))
            V.HKPFormular = F->AsInteger();
    }
    return V;
}
}  // namespace

TfrmMain::TfrmMain(const QStringList& Params, QWidget* Owner)
    : QWidget(Owner, Qt::FramelessWindowHint), CommandLine(ParseCommandLine(Params))
{
    // QCoreApplication::exit ends the event loop and then returns, so with this default the code
    // after a call to EndProgram still runs.
    EndProgram = [](int ExitCode) { QCoreApplication::exit(ExitCode); };
    // The order matters: databases get their names, tables their descriptions, and FormCreate,
    // which opens the databases, comes last.
    SetUpComponents();
    SetUpTables();
    SetUpTemporaryTables();
    FormCreate();
}

// What the settings hold at the end of the run is kept.
TfrmMain::~TfrmMain()
{
    // The plan screen closes its tables while the databases still exist.
    if (frmGzs && frmGzs->parent() == this)
        delete frmGzs;
    if (frmMain == this)
        frmMain = nullptr;
    RemoveHelp();
    FreeMailServices();
    // A destructor must not let an exception out, or the program would be terminated; a failed
    // save is dropped.
    try {
        SaveSettings();
    } catch (const std::exception&) {
    }
}

void TfrmMain::SetUpComponents()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(EditionCaption());
    setFixedSize(266, 129);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 266, 129);
    Image1->setFrameShape(QFrame::Box);
    Image1->setPixmap(StartPicture());
    edNummer = new QLineEdit(this);
    edNummer->setObjectName(QStringLiteral("edNummer"));
    edNummer->hide();
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->geometry().center() - rect().center());
    btnGZS = new QPushButton(QStringLiteral("Zahnschema"), this);
    btnGZS->setObjectName(QStringLiteral("btnGZS"));
    btnGZS->setGeometry(8, 140, 100, 25);
    btnGZS->hide();
    connect(btnGZS, &QPushButton::clicked, this, [this] { ZeigeGZS(); });
    dbDental.SetDatabaseName(Daruze);
    dbVozevaRaved.SetDatabaseName(VozevaRaved);
    dbTemp.SetDatabaseName(DuzozeZevu);
}

void TfrmMain::SetUpTables()
{
    // Handed to tblBelege below as its search table; the two share the same order.
    SetUp(tblBelegSuch, "tblBelegSuch", Daruze, "Beleg2.db", "Referenz;BelegSplit");
    SetUp(tblBelege, "tblBelege", Daruze, "beleg.db", "Referenz;BelegSplit");
    tblBelege.Set_SearchTable(&tblBelegSuch);
    tblBelege.AfterEdit = [this](TDataSet& D) { tblBelegeAfterEdit(D); };
    tblBelege.OnNewRecord = [this](TDataSet& D) { tblBelegeNewRecord(D); };
    // A second table object on beleg.db with another order, so moving it leaves tblBelege on its
    // row.
    SetUp(tblBelegeTemp, "tblBelegeTemp", Daruze, "beleg.db", "Kunde;Typ;RG_Nummer;BelegSplit");
    SetUp(tblParam, "tblParam", Daruze, "DPARAM.DB");
    SetUp(tblParam2, "tblParam2", Daruze, "DPARAM2.DB");
    SetUp(tblArtikel, "tblArtikel", VozevaRaved, "ARTIKEL.DB", "Liste;Nummer");
    SetUp(tblArtSplit, "tblArtSplit", Daruze, "ARTSPLIT.DB", "Liste;Nummer;LListe;LNummer;LPos");
    SetUp(tblTitel, "tblTitel", Daruze, "Titel.DB");
    SetUp(tblTiZeil, "tblTiZeil", Daruze, "TiZeil.db", "Referenz");
    SetUp(tblAdressen, "tblAdressen", Daruze, "ADRESSEN.DB", "Typ;Nummer");
    SetUp(tblTermine, "tblTermine", Daruze, "Termine.db");
    SetUp(tblTerBesch, "tblTerBesch", Daruze, "TerBesch.db", "Beschreibung");
    SetUp(tblZfarben, "tblZfarben", Daruze, "ZFARBEN.DB", "Farbe");
    // The user table's only index is its primary one, on "Benutzer".
    SetUp(tblUser, "tblUser", Daruze, "DUsr.DB");
    SetUp(tblArbArt, "tblArbArt", Daruze, "ARBART.DB", "Bezeichnung");
    SetUp(tblZugriff, "tblZugriff", Daruze, "007Ex.db");

    dsBelege.SetDataSet(&tblBelege);
    dsBTZeilen.SetDataSet(&tblBTZeilen);
    dsParam.SetDataSet(&tblParam);
    dsParam2.SetDataSet(&tblParam2);
    dsTitel.SetDataSet(&tblTitel);
    dsLeistung.SetDataSet(&tblArtikel);
    dtsTermine.SetDataSet(&tblTermine);
    dsTTermine.SetDataSet(&tblTTermine);
    dsTerBesch.SetDataSet(&tblTerBesch);
    dsZfarben.SetDataSet(&tblZfarben);
    dtsUser.SetDataSet(&tblUser);
    // ARTSPLIT follows the article row tblArtikel stands on: Liste and Nummer of the master meet
    // the first two fields of its own order, Liste;Nummer;LListe;LNummer;LPos.
    tblArtSplit.SetMasterSource(&dsLeistung);
    tblArtSplit.SetMasterFields(QStringLiteral("Liste;Nummer"));
    // Here the names differ: Nummer of the title row is matched with Referenz, the order field of
    // tblTiZeil.
    tblTiZeil.SetMasterSource(&dsTitel);
    tblTiZeil.SetMasterFields(QStringLiteral("Nummer"));
}

void TfrmMain::SetUpTemporaryTables()
{
    SetUp(tblTTermine, "tblTTermine", DuzozeZevu, "tTer.DB");
    tblTTermine.Exclusive = true;
    tblTTermine.SetFiltered(true);
    // Name, type and size; the strings have a size, such as 50 for Bemerkung, and the other types
    // stand with 0.
    const std::pair<const char*, std::pair<TFieldType, int>> Termine[] = {
        {"Nummer", {ftInteger, 0}}, {"TechAus", {ftDateTime, 0}}, {"KundeAus", {ftDateTime, 0}},
        {"KundeEin", {ftDateTime, 0}}, {"TechEin", {ftDateTime, 0}}, {"Art", {ftBoolean, 0}},
        {"Bemerkung", {ftString, 50}}, {"EingangErledigt", {ftBoolean, 0}}, {"AusgangErledigt", {ftBoolean, 0}},
        {"ArbeitErledigt", {ftBoolean, 0}}, {"Abteilung", {ftSmallint, 0}}, {"AusgangErledigtTe", {ftString, 10}},
        {"EingangErledigtTe", {ftString, 10}}, {"ArbeitErledigtTe", {ftString, 10}},
        {"AusgangErledigtChanged", {ftBoolean, 0}}, {"EingangErledigtChanged", {ftBoolean, 0}},
        {"ArbeitErledigtChanged", {ftBoolean, 0}}, {"AusgangErledigtAm", {ftDateTime, 0}},
        {"EingangErledigtAm", {ftDateTime, 0}}, {"ArbeitErledigtAm", {ftDateTime, 0}}, {"AlteNummer", {ftSmallint, 0}},
    };
    for (const auto& [Name, Type] : Termine)
        tblTTermine.AddDataField(QLatin1String(Name), Type.first, Type.second);
    tblTTermine.AfterPost = [this](TDataSet& D) { tblTTermineAfterPost(D); };
    tblTTermine.BeforeCancel = [this](TDataSet& D) { tblTTermineBeforeCancel(D); };
    tblTTermine.BeforeDelete = [this](TDataSet& D) { tblTTermineBeforeDelete(D); };
    tblTTermine.AfterScroll = [this](TDataSet& D) { tblTTermineAfterScroll(D); };
    tblTTermine.OnNewRecord = [this](TDataSet& D) { tblTTermineNewRecord(D); };

    SetUp(tblBTZeilen, "tblBTZeilen", DuzozeZevu, "tbz.DB");
    tblBTZeilen.Exclusive = true;
    const std::pair<const char*, std::pair<TFieldType, int>> Zeilen[] = {
        {"LNummer", {ftString, 5}}, {"Bezeichnung", {ftString, 40}}, {"Menge", {ftFloat, 0}},
        {"Preis", {ftFloat, 0}}, {"Sonder", {ftSmallint, 0}}, {"PrGruppe", {ftSmallint, 0}},
        {"Abteilung", {ftSmallint, 0}}, {"Tech", {ftString, 10}}, {"Manuell", {ftBoolean, 0}},
        {"Sort", {ftSmallint, 0}}, {"Liste", {ftSmallint, 0}}, {"Zeile", {ftInteger, 0}}, {"Typ", {ftSmallint, 0}},
        {"Zusatz", {ftMemo, 40}}, {"Zeitwert", {ftFloat, 0}}, {"TeSplit", {ftBlob, 0}},
        {"Versand", {ftBoolean, 0}}, {"Titel", {ftBlob, 0}}, {"Termin", {ftString, 20}},
        {"TechnikerTyp", {ftSmallint, 0}}, {"Kunde", {ftString, 10}}, {"ErloesKonto", {ftInteger, 0}},
        {"Fremdlabor", {ftString, 1}}, {"NurPatient", {ftSmallint, 0}},
    };
    // Column titles for fields that should not appear under their own name; a field missing here
    // keeps its label.
    const std::map<QString, QString> Zeilentitel = {{QStringLiteral("LNummer"), QStringLiteral("Nummer")},
                                                    {QStringLiteral("Preis"), QStringLiteral("E-Preis")},
                                                    {QStringLiteral("PrGruppe"), QStringLiteral("PG")},
                                                    {QStringLiteral("Abteilung"), QStringLiteral("Abt")}};
    for (const auto& [Name, Type] : Zeilen) {
        TField& Feld = tblBTZeilen.AddDataField(QLatin1String(Name), Type.first, Type.second);
        const auto Titel = Zeilentitel.find(Feld.FieldName());
        if (Titel != Zeilentitel.end())
            Feld.SetDisplayLabel(Titel->second);
        // Menge and Preis get two decimals; Zeitwert, the third ftFloat field, is left as it is.
        if (Type.first == ftFloat && Feld.FieldName() != QLatin1String("Zeitwert")) {
            Feld.DisplayFormat = QStringLiteral("0,.00");
            Feld.EditFormat = QStringLiteral("0.00");
        }
    }
    // The line total is formatted text, but an amount: it stands right-aligned
    // under the unit price, and so does its total in the lists' footers.
    TField& GPreis = tblBTZeilen.AddCalcField(QStringLiteral("GPreis"), ftString, 12);
    GPreis.SetDisplayLabel(QStringLiteral("G-Preis"));
    GPreis.Alignment = taRightJustify;
    tblBTZeilen.AddCalcField(QStringLiteral("SonderText"), ftString, 10);
    // Calculated fields are not stored; this handler supplies GPreis and SonderText.
    tblBTZeilen.OnCalcFields = [this](TDataSet& D) { tblBTZeilenCalcFields(D); };
    // The line total comes from the row alone; the voucher's build and sums
    // walk the lines without reading it.
    tblBTZeilen.CalcFieldsOnRead = true;
}

// The steps build on each other: command line and settings first, then the passwords and the data
// folder they hold, then the databases. A step moved up may read Settings before LoadSettings has
// filled it.
void TfrmMain::FormCreate()
{
    TestRunActive = false;
    TestRunStop = false;
    RegisterAskTextDialog(this);
    SetHintHidePause(5000);
    AppExec = new TJXAppExec(this);
    LocateDsWin();
    Settings.TerminalServerMode = CommandLine.TerminalServerMode;
    RgTestMode = CommandLine.RgTestMode;
    CreateMailServices();
    LoadSettings();
    SaveSettings();
    // Password-protected tables are opened with the passwords the session knows, so both are added
    // before ConnectDatabases.
    TSession::Default().AddPassword(Settings.KatalogPasswort2);
    TSession::Default().AddPassword(Settings.KatalogPasswort1);
    // Needs DatenPfad from Settings and must be over before ConnectDatabases takes the folder.
    FinishInterruptedRestore();
    ConnectDatabases();
    InstallHelp();
    StartStoredAutoMail();
    // A plain function is registered, not a lambda holding this, so it stays callable when the
    // host is gone.
    SetReportVoucherProvider(CurrentVoucherForReports);
    ChartMode = 'P';
    // Without the switch the constructor leaves the window hidden. show() also triggers showEvent,
    // and with it FormShow, still inside the constructor.
    if (CommandLine.ShowHostWindow) {
        show();
        btnGZS->show();
    }
}

// A restore cut off by a crash is finished or undone before any table of the
// data folder is opened.
void TfrmMain::FinishInterruptedRestore()
{
    // There are three outcomes: a failure shows Fehler, a discarded restore tells the user to
    // repeat it, and otherwise nothing is shown. The start goes on after the message.
    TDatenSicherung Sicherung(Settings.DatenPfad);
    if (!Sicherung.FinishInterruptedRestore())
        ShowMessage(QStringLiteral("Eine unterbrochene Rücksicherung konnte nicht abgeschlossen werden:") + QChar(13) +
                    Sicherung.Fehler);
    else if (Sicherung.RestoreVerworfen)
        ShowMessage(QStringLiteral("Die letzte Rücksicherung wurde abgebrochen, bevor sie Daten ersetzt hatte.") +
                    QChar(13) +
                    QStringLiteral("Sie hat nicht stattgefunden: Der Datenbestand ist unverändert. Bitte lesen Sie "
                                   "die Datensicherung erneut zurück."));
}

void TfrmMain::ConnectDatabases()
{
    // Closed first, so that the method can be called again when the data folder has changed; the
    // new path is set while they are closed.
    for (TDatabase* Database : {&dbVozevaRaved, &dbDental, &dbTemp})
        Database->Close();
    const std::pair<TDatabase*, QString> Paths[] = {
        {&dbTemp, GetTempDirectory()}, {&dbDental, Settings.DatenPfad}, {&dbVozevaRaved, Settings.DatenPfad}};
    for (const auto& [Database, Folder] : Paths) {
        Database->SetParams({QStringLiteral("Path=") + Folder});
        Database->Open();
    }
}

void TfrmMain::CloseDatabases()
{
    // ConnectDatabases opens them again, with the folder that Settings holds by then.
    for (TDatabase* Database : {&dbDental, &dbVozevaRaved, &dbTemp})
        Database->Close();
}

void TfrmMain::FormShow()
{
    // Runs on the first show of a start, so a changed setting or a moved program reaches the entry
    // then.
    UpdateAutostartEntry(Settings.RegisterAutostart, ExecutablePath());
    if (CommandLine.Autostart) {
        setWindowTitle(windowTitle() + QStringLiteral(" [Autostart]"));
        ShowTaskbarButton(false);
        // A width of zero keeps the box out of sight and tells ActivateWhenShown not to wait for
        // it.
        setFixedWidth(0);
    }
}

// A tool window gets no task-bar button (on Windows, and on the X11 desktops
// for their utility windows). The flag goes to the native window as it is:
// QWidget::setWindowFlags would hide and re-create it, and FormShow runs in
// the middle of the first show. Back to an ordinary window, a shown window is
// mapped again, so that X11 drops the tool window's transient hint as well.
void TfrmMain::ShowTaskbarButton(bool Show)
{
    // Clears the window type bits and keeps the rest, such as FramelessWindowHint, then puts in
    // Window or Tool.
    const Qt::WindowFlags Flags = (windowFlags() & ~Qt::WindowType_Mask) | (Show ? Qt::Window : Qt::Tool);
    overrideWindowFlags(Flags);
    // Without a native window the recorded flags are enough; they serve when it is created.
    if (QWindow* Native = windowHandle())
        Native->setFlags(Flags);
    // Activated keeps this out of the first show. The repeated show() reaches showEvent again,
    // which returns early for the same reason.
    if (Show && isVisible() && Activated) {
        hide();
        show();
    }
}

void TfrmMain::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window; they must not start the program's work again.
    if (Event->spontaneous() || Activated)
        return;
    FormShow();
    // Posted, so that the show is finished first. 100 tries of 10 ms make up the limit of one
    // second.
    QTimer::singleShot(0, this, [this] { ActivateWhenShown(100); });
}

// The start's long work waits until the start box is on the screen: a shown
// window is exposed a little later (under a window manager, or on a busy
// machine), and a box painted before that stayed black for as long as the
// start worked without the event loop. An invisible or zero-width box (the
// automatic start) is not waited for, nor anything longer than a second.
void TfrmMain::ActivateWhenShown(int Tries)
{
    const QWindow* Native = windowHandle();
    // Tries counts down from 100; at 0, or when one of the other conditions fails, the work
    // starts, exposed or not.
    if (Native && !Native->isExposed() && Tries > 0 && isVisible() && width() > 0) {
        QTimer::singleShot(10, this, [this, Tries] { ActivateWhenShown(Tries - 1); });
        return;
    }
    FormActivate();
}

void TfrmMain::LocateDsWin()
{
    // Cleared first, so an exception below leaves it false.
    DsWinVorhanden = false;
    if (Settings.ProgramPath.isEmpty())
        Settings.ProgramPath = WithoutTrailingSeparator(ProgramDir());
    TIniFile Site(IniFileName(0));
    DsWinVorhanden = DsWinOrten(Site, Settings.DsWinPfad);
}

void TfrmMain::ImportExchangeFile(const QString& FileName, const QString& Folder)
{
    // The receiver lives for this one call and works through this host.
    TAuftragEmpfang(*this).ImportExchangeFile(FileName, Folder);
}

bool TfrmMain::CheckUserRight(const QString& RightName, bool ShowMessage)
{
    // A checker is made for each call, on the shared user table; the parameter ShowMessage hides
    // the function of that name here.
    return TUserRights(tblUser).CheckUserRight(RightName, ShowMessage);
}

void TfrmMain::CancelAutostart(int WParam, int LParam)
{
    // Both numbers must match and an automatic start must be waiting; otherwise the call has no
    // effect.
    if (WParam != 12345 || LParam != 54321 || !AutostartWaiting)
        return;
    // Set before the loop ends, since this tells a cancel from a second start, which ends the same
    // wait without it.
    AutostartCancelled = true;
    AutostartWaiting = false;
    // Queued: the quit is delivered as an event rather than called from here.
    if (AutostartLoop)
        QMetaObject::invokeMethod(AutostartLoop, "quit", Qt::QueuedConnection);
}

void TfrmMain::JXOneInstQuorbelSecondStart()
{
    // Kept before it is cleared, because the way the hand-over takes depends on it further down.
    const bool Wartete = AutostartWaiting;
    AutostartWaiting = false;
    if (AutostartLoop)
        QMetaObject::invokeMethod(AutostartLoop, "quit", Qt::QueuedConnection);
    // A start without parameters still ends the wait, but hands nothing over.
    if (!JXOneInstQuorbel || JXOneInstQuorbel->ParamCount() < 1)
        return;
    // A waiting automatic start has no plan screen yet to take the hand-over:
    // it is kept and acted on once the plan screen shows.
    if (Wartete) {
        KeepAutostartHandover(JXOneInstQuorbel->ParamStr(1));
        return;
    }
    THostUebergabe(*this).SecondStart(JXOneInstQuorbel->ParamStr(1));
}
