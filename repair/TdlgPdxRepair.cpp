/*
 * Lets the user pick tables in two lists and runs repair steps on them, in the data folder and,
 * where it applies, in the laboratory folders below it. BeginWork takes the exclusive lock and
 * sets Busy, which blocks closing; EndWork gives the lock back and sets the buttons from the
 * lists. Data is one connection that PointAt moves between folders, with CurrentDataPath kept in
 * step. Failed tables are remembered by folder and name in FailedTables, and TableFailed makes
 * FormClose end the program. Button handlers run through Guarded, which turns exceptions into
 * messages.
 */
#include "repair/TdlgPdxRepair.h"

#include "core/CreateDB.h"
#include "core/PrGlobal.h"
#include "core/StartupChecks.h"
#include "core/TDatenSicherung.h"
#include "core/TSettings.h"
#include "core/TdlgSupportPW.h"
#include "lib/jximports/controls/Hints.h"
#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"
#include "repair/BDEUtil.h"
#include "repair/ScopeExit.h"
#include "repair/TableRestructure.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>

TdlgPdxRepair* dlgPdxRepair = nullptr;
bool TdlgPdxRepair::RestartRequested = false;

namespace {

const QString CR = QStringLiteral("\r");
const QString Vorgaben = QStringLiteral("Vorgaben");

void SetHints(QWidget* Control, const QString& Hint)
{
    HinweisSetzen(*Control, Hint);
}

// Shows the wait cursor until the scope ends. Qt keeps a stack of override cursors, so the restore
// has to happen exactly once per set, also after an exception; that is why copying is ruled out.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};


// The restore chooser of the class library: the part after "|" of the
// filter is the file pattern; the folder of the chosen file is the answer.
QString ChooseBackupFolder(const TdlgPdxRepair::TFileChooser& Chooser)
{
    const QString Pattern = Chooser.Filter.section(QLatin1Char('|'), 1);
    const QString Name = QFileDialog::getOpenFileName(nullptr, Chooser.Title, Chooser.InitialDir,
                                                      Chooser.Filter.section(QLatin1Char('|'), 0, 0) +
                                                          QStringLiteral(" (") + Pattern + QStringLiteral(")"));
    // Cancelling the dialog gives an empty string. It is tested first because the absolute path of
    // an empty file name would be no sign of a cancel.
    return Name.isEmpty() ? QString() : QFileInfo(Name).absolutePath();
}

}  // namespace

TdlgPdxRepair::TdlgPdxRepair(TDatabase& Database, QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      tblRep(&Database.Session()),
      tblOri(&Database.Session()),
      tblTParam(&Database.Session()),
      tblBelege(&Database.Session()),
      tblBuchung(&Database.Session()),
      tblGZSBefund(&Database.Session()),
      tblArtUms(&Database.Session()),
      tblDKDZUS(&Database.Session()),
      tblPhotos(&Database.Session()),
      tblGTRBuch(&Database.Session()),
      tblLabor(&Database.Session()),
      tblGzsSymbole(&Database.Session()),
      tblJumsym(&Database.Session()),
      tblJumbo(&Database.Session()),
      tblChargen(&Database.Session()),
      Data(Database)
{
    // The host hands over a database of its own beside its "Daruze"; a name
    // lets the window's tables find exactly this one.
    if (Data.DatabaseName().isEmpty() && !Data.Connected())
        Data.SetDatabaseName(QStringLiteral("PdxRepair%1").arg(reinterpret_cast<quintptr>(this), 0, 16));
    HelpContext = 128;
    // These actions are function members, so they can be replaced without changing the handlers
    // that call them. By default the event loop ends with exit code 1.
    EndApplication = [] { QCoreApplication::exit(1); };
    AskSupportPassword = [this] {
        TdlgSupportPW Dialog(this);
        return Dialog.ShowModal() == mrOk;
    };
    dlgAsk.Execute = ChooseBackupFolder;
    RebuildVoucherSearchTable = [](TdlgPdxRepair& Window) { Window.RebuildVoucherSearchTableNow(); };
    dlgPdxRepair = this;
    // The three steps build on each other: FormCreate fills the lists made by CreateControls and,
    // in multi-laboratory mode, opens tblLabor, which CreateWorkTables has bound to the database.
    CreateControls();
    CreateWorkTables();
    FormCreate();
}

TdlgPdxRepair::~TdlgPdxRepair()
{
    // The lock is given back here as well, in case the window is destroyed while a run still holds
    // it, and before the members, among them the window's own lock table, are destroyed.
    Guard.Release();
    if (dlgPdxRepair == this)
        dlgPdxRepair = nullptr;
}

void TdlgPdxRepair::CreateControls()
{
    setObjectName(QStringLiteral("dlgPdxRepair"));
    setWindowTitle(QStringLiteral("Tabellen-Reparatur"));
    setFixedSize(666, 473);
    QFont Small = font();
    Small.setPointSize(8);
    setFont(Small);

    // Makes a button and, if a handler is given, routes its click through Guarded. The three
    // restore buttons pass a null handler because they share one method that needs to know which
    // button was pressed.
    auto Button = [this](QWidget* Parent, const QString& Caption, const QString& Hint, QRect Geometry,
                         void (TdlgPdxRepair::*Handler)()) {
        auto* B = new TSpeedButton(Parent);
        B->SetCaption(Caption);
        SetHints(B, Hint);
        B->SetShowHint(!Hint.isEmpty());
        B->setGeometry(Geometry);
        if (Handler)
            B->OnClick = [this, Handler](QObject*) { Guarded([this, Handler] { (this->*Handler)(); }); };
        return B;
    };

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 666, 34);
    const int W = 111;
    btnTableVerify = Button(Panel1, QStringLiteral("Tabelle prüfen"),
                            QStringLiteral("Tabellen überprüfen|prüft alle angewählten Tabellen und ergänzt fehlende "
                                           "Felder, Indizes etc."),
                            QRect(0, 3, W, 28), &TdlgPdxRepair::btnTableVerifyClick);
    btnTableRepair = Button(Panel1, QStringLiteral("Tabelle reparieren"),
                            QStringLiteral("Tabellenreparatur|repariert alle angewählten Tabellen mit den aktuellen "
                                           "Parametern"),
                            QRect(W, 3, W, 28), &TdlgPdxRepair::btnTableRepairClick);
    btnTableCreate = Button(Panel1, QStringLiteral("Tabelle neu erstellen"),
                            QStringLiteral("Tabelle leeren|Erstellt eine LEERE neue Tabelle"), QRect(2 * W, 3, W, 28),
                            &TdlgPdxRepair::btnTableCreateClick);
    btnIndexCreate = Button(Panel1, QStringLiteral("Index neu erstellen"),
                            QStringLiteral("Indizes neu erstellen|Erstellt alle Indizes für die angewählten Tabellen neu"),
                            QRect(3 * W, 3, W, 28), &TdlgPdxRepair::btnIndexCreateClick);
    btnCancel = Button(Panel1, QStringLiteral("Abbrechen"), QString(), QRect(4 * W, 3, W, 28),
                       &TdlgPdxRepair::btnCancelClick);
    btnHelp = Button(Panel1, QStringLiteral("Hilfe"), QString(), QRect(5 * W, 3, W, 28), &TdlgPdxRepair::btnHelpClick);
    // The flat buttons take the width of their captions, side by side.
    int Left = 2;
    for (TSpeedButton* B : {btnTableVerify, btnTableRepair, btnTableCreate, btnIndexCreate, btnCancel, btnHelp}) {
        B->SetFlat(true);
        const int Width = B->fontMetrics().horizontalAdvance(B->Caption()) + 20;
        B->setGeometry(Left, 3, Width, 28);
        Left += Width + 2;
    }

    SrcLabel = new QLabel(QStringLiteral("Daruze-Tabellen :"), this);
    SrcLabel->setGeometry(8, 40, 160, 16);
    SrcList = new QListWidget(this);
    SrcList->setGeometry(8, 58, 160, 226);
    SrcList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The source list keeps itself sorted, so tables moved back fall into place. The selection
    // list is not sorted and keeps the order in which tables were added.
    SrcList->setSortingEnabled(true);
    connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { Guarded([this] { SrcListDblClick(); }); });
    DstLabel = new QLabel(QStringLiteral("Angewählte Tabellen :"), this);
    DstLabel->setGeometry(208, 40, 160, 16);
    DstList = new QListWidget(this);
    DstList->setGeometry(208, 58, 160, 226);
    DstList->setSelectionMode(QAbstractItemView::ExtendedSelection);

    IncludeBtn = Button(this, QStringLiteral(">"), QString(), QRect(173, 100, 30, 26), &TdlgPdxRepair::IncludeBtnClick);
    IncAllBtn = Button(this, QStringLiteral(">>"), QString(), QRect(173, 132, 30, 26), &TdlgPdxRepair::IncAllBtnClick);
    ExcludeBtn = Button(this, QStringLiteral("<"), QString(), QRect(173, 164, 30, 26), &TdlgPdxRepair::ExcludeBtnClick);
    ExAllBtn = Button(this, QStringLiteral("<<"), QString(), QRect(173, 196, 30, 26), &TdlgPdxRepair::ExcAllBtnClick);
    // Nothing is selected yet, so there is nothing to take back; EndWork keeps these buttons in
    // step with the list from then on.
    ExcludeBtn->setEnabled(false);
    ExAllBtn->setEnabled(false);

    btnExtRepair = Button(this, QStringLiteral("Erweiterte Reparatur ..."),
                          QStringLiteral("erweiterte Reparatur|im Notfall können hier aus einer defekten Tabelle die "
                                         "intakten Datensätze repariert werden"),
                          QRect(370, 58, 290, 26), &TdlgPdxRepair::btnExtRepairClick);
    btnDelTempTables = Button(this, QStringLiteral("Temporäre Tabellen löschen"),
                              QStringLiteral("|Löscht alle überflüssigen Zwischentabellen des Programms"),
                              QRect(370, 90, 290, 26), &TdlgPdxRepair::btnDelTempTablesClick);
    btnBackup = Button(this, QStringLiteral("Manuelle Datensicherung erstellen"),
                       QStringLiteral("|Erstellt eine Datensicherung der aktuellen Orvanta-Daten"),
                       QRect(370, 122, 290, 26), &TdlgPdxRepair::btnBackupClick);
    btnManuRestore = Button(this, QStringLiteral("Manuelle Datensicherung zurücklesen"),
                            QStringLiteral("|Liest die letzte manuell erstellte Datensicherung zurück"),
                            QRect(370, 154, 290, 26), nullptr);
    btnAutoRestore = Button(this, QStringLiteral("Automatische Datensicherung zurücklesen"),
                            QStringLiteral("|Liest die vor dem letzten Update automatisch erstellte Datensicherung zurück"),
                            QRect(370, 186, 290, 26), nullptr);
    btnFinishRestore = Button(this, QStringLiteral("Datensicherung \"Programm beenden\" zurücklesen"),
                              QStringLiteral("|Liest die bei dem letzten Programmende erstellte Datensicherung zurück"),
                              QRect(370, 218, 290, 26), nullptr);

    // Each button passes itself on, so btnRestoreClick can tell the three backups apart.
    for (TSpeedButton* B : {btnManuRestore, btnAutoRestore, btnFinishRestore})
        B->OnClick = [this, B](QObject*) { Guarded([this, B] { btnRestoreClick(B); }); };

    chbCheckConsist = new QCheckBox(QStringLiteral("Datenintegrität prüfen"), this);
    chbCheckConsist->setGeometry(8, 292, 200, 20);
    chbFinishRestore = new QCheckBox(QStringLiteral("Datensicherung \"Programm beenden\" abfragen"), this);
    chbFinishRestore->setGeometry(370, 250, 290, 20);

    Panel2 = new TJXPanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(8, 318, 650, 68);
    Label1 = new QLabel(QStringLiteral("Bitte warten Sie die Reparatur / Ergänzung Ihrer Dateien ab. Sollte die "
                                       "Festplatte über einen längeren Zeitraum nicht arbeiten, merken Sie sich die "
                                       "unten angezeigten Informationen und wenden Sie sich an den KALVOR-Support."),
                        Panel2);
    QFont Bold = Label1->font();
    Bold.setBold(true);
    Label1->setFont(Bold);
    Label1->setWordWrap(true);
    Label1->setGeometry(8, 4, 634, 60);
    // The waiting notice stays hidden until a run shows it.
    Panel2->hide();

    lblPath = new QLabel(QStringLiteral("Datenbank"), this);
    lblPath->setGeometry(8, 390, 650, 16);
    pBar1 = new QProgressBar(this);
    pBar1->setRange(0, 100);
    pBar1->setValue(0);
    pBar1->setGeometry(8, 408, 650, 14);
    pBar = new QProgressBar(this);
    pBar->setRange(0, 100);
    pBar->setValue(0);
    pBar->setGeometry(8, 426, 650, 18);
    sb = new QStatusBar(this);
    sb->setSizeGripEnabled(false);
    sb->setGeometry(0, 451, 666, 22);
}

// Binds the window's tables to the database by name and gives them their file and sort order.
// Nothing is opened here.
void TdlgPdxRepair::CreateWorkTables()
{
    const QString Daruze = Data.DatabaseName();
    // An empty order leaves the index fields unset, so the table keeps its default order.
    auto Set = [&Daruze](TTable& Table, const QString& Name, const QString& Order) {
        Table.SetDatabaseName(Daruze);
        Table.SetTableName(Name);
        if (!Order.isEmpty())
            Table.SetIndexFieldNames(Order);
    };
    // tblRep and tblOri get no table name here because they serve changing tables; both are opened
    // exclusively.
    tblRep.SetDatabaseName(Daruze);
    tblRep.Exclusive = true;
    tblOri.SetDatabaseName(Daruze);
    tblOri.Exclusive = true;
    Set(tblTParam, QStringLiteral("Dparam.DB"), QString());
    Set(tblBelege, QStringLiteral("BELEG.DB"), QString());
    // The window only reads vouchers and bookings through these two tables, so they are opened
    // without the right to write.
    tblBelege.ReadOnly = true;
    Set(tblBuchung, QStringLiteral("BUCHUNG.DB"), QStringLiteral("Buchungs-Nr"));
    tblBuchung.ReadOnly = true;
    Set(tblGZSBefund, QStringLiteral("GZSBEFUND.DB"), QStringLiteral("Berechnet;Symbol"));
    Set(tblArtUms, QStringLiteral("ARTUMS.DB"), QStringLiteral("Liste;Nummer;Jahr;Monat"));
    Set(tblDKDZUS, QStringLiteral("DKDZUS.DB"), QString());
    Set(tblPhotos, QStringLiteral("PHOTOS.DB"), QStringLiteral("Buchungs-Nr;Bild-Nr"));
    Set(tblGTRBuch, QStringLiteral("GTRBUCH.DB"), QStringLiteral("Referenz"));
    Set(tblLabor, QStringLiteral("ADRESSEN.DB"), QString());
    Set(tblGzsSymbole, QStringLiteral("GZSSYMBOLE.DB"), QStringLiteral("JumSym"));
    Set(tblChargen, QStringLiteral("CHARGEN.DB"), QStringLiteral("Material;Charge"));
    // The orphan removal points these at the folder in work; until then they
    // name the catalogue database.
    tblJumsym.SetDatabaseName(QStringLiteral("VozevaRaved"));
    tblJumsym.SetTableName(QStringLiteral("GZSJUMSYM.DB"));
    tblJumsym.SetIndexFieldNames(QStringLiteral("Counter"));
    tblJumbo.SetDatabaseName(QStringLiteral("VozevaRaved"));
    tblJumbo.SetTableName(QStringLiteral("GZSJUMBO.DB"));
    tblJumbo.SetIndexFieldNames(QStringLiteral("Counter"));
}

// Loads the settings, settles an interrupted restore, connects the data folder and fills the
// source list. The connection has to be open before the laboratory folders and table names are
// read.
void TdlgPdxRepair::FormCreate()
{
    RestartRequired = false;
    LabPass = false;
    TIniFile Ini(IniFileName(0));
    // The default lies beside the data folder, not in it: "D:/Daten" gives
    // "D:/Daten_BackupFinish".
    FinBackPath = Ini.ReadString(Vorgaben, QStringLiteral("FinBackPath"), Settings.DatenPfad + QStringLiteral("_BackupFinish"));
    chbFinishRestore->setChecked(Ini.ReadBool(Vorgaben, QStringLiteral("FinBackAsk"), true));
    // Failure keys are built from this path, so it must name the folder that Data is connected to.
    CurrentDataPath = Settings.DatenPfad;
    // A restore cut off by a crash is finished or undone before any table opens.
    TDatenSicherung Sicherung(Settings.DatenPfad);
    if (!Sicherung.FinishInterruptedRestore())
        ShowMessage(QStringLiteral("Eine unterbrochene Rücksicherung konnte nicht abgeschlossen werden:") + CR +
                    Sicherung.Fehler);
    if (!Data.Connected())
        Data.Open();
    BuildLabFolders();
    QStringList Names;
    FillTableNameList(Names);
    SrcList->addItems(Names);
    SupportUnlocked = false;
    lblPath->setText(QStringLiteral("Verzeichnis : ") + Settings.DatenPfad);
    Busy = false;
    SavedLockExclusive = false;
    SavedLockActive = false;
    // With Busy still false this releases no lock; it only sets the buttons to match the freshly
    // filled lists.
    EndWork();
}

// Any failure leaves the list as far as it was built: without it, a table
// is simply worked on in the data folder only.
void TdlgPdxRepair::BuildLabFolders()
{
    // No value means that there is no laboratory pass at all, which is what LabPassApplies tests.
    LabFolders.reset();
    if (!Settings.MehrLaborModus)
        return;
    try {
        tblLabor.Open();
        // Closes the table on the early return below and on an exception while reading, as well as
        // at the normal end.
        TFinally CloseLabor{[this] { tblLabor.Close(); }};
        QStringList Numbers;
        for (tblLabor.First(); !tblLabor.Eof(); tblLabor.Next())
            if (tblLabor.FieldByName(QStringLiteral("Typ")).AsInteger() == 19)
                Numbers << tblLabor.FieldByName(QStringLiteral("Nummer")).AsString();
        // A single laboratory needs no folder pass. The count includes rows without a number,
        // which are skipped only afterwards: "1", "2" and an empty one pass this test and give
        // Labor1 and Labor2.
        if (Numbers.size() <= 1)
            return;
        LabFolders.emplace();
        for (const QString& Nummer : Numbers)
            if (!Nummer.isEmpty())
                LabFolders->append(QStringLiteral("Labor") + Nummer);
    } catch (const std::exception&) {
    }
}

// Saves the settings, closes the connections and ends the program if a table failed or a restart
// is needed. Both closeEvent and ShowModal call it.
void TdlgPdxRepair::FormClose()
{
    // Closing through the title bar reaches this method twice, first from closeEvent and then
    // after exec returns, so the second call must do nothing.
    if (Closing)
        return;
    Closing = true;
    try {
        TIniFile Ini(IniFileName(0));
        Ini.WriteString(Vorgaben, QStringLiteral("FinBackPath"), FinBackPath);
        Ini.WriteBool(Vorgaben, QStringLiteral("FinBackAsk"), chbFinishRestore->isChecked());
    } catch (const std::exception& Error) {
        // Settings that cannot be written are reported, but the window still closes and the
        // databases are still disconnected.
        ShowMessage(QString::fromUtf8(Error.what()));
    }
    Data.Close();
    if (TDatabase* Catalogue = Data.Session().FindDatabase(QStringLiteral("VozevaRaved")))
        Catalogue->Close();
    // A failed table takes precedence over a pending restart, so the user sees one message and the
    // program is ended once.
    if (TableFailed) {
        ShowMessage(QStringLiteral("Einige Tabellen konnten nicht geöffnet werden und daher") + CR +
                    QStringLiteral("muss das Programm jetzt beendet und erneut gestartet werden!"));
        if (EndApplication)
            EndApplication();
    } else if (RestartRequired) {
        ShowMessage(QStringLiteral("Um eine korrekte Initialisierung zu gewährleisten,") + CR +
                    QStringLiteral("muss das Programm jetzt beendet und erneut gestartet werden!"));
        if (EndApplication)
            EndApplication();
    }
}

void TdlgPdxRepair::closeEvent(QCloseEvent* Event)
{
    // During a run the handlers let events through, so a click on the close box can arrive in the
    // middle of a table step; it is ignored until EndWork clears Busy.
    if (Busy) {
        Event->ignore();
        return;
    }
    FormClose();
    TForm::closeEvent(Event);
}

// Can only withdraw the permission to close and never grants it, so a refusal already made by the
// caller stands.
void TdlgPdxRepair::FormCloseQuery(bool& CanClose)
{
    if (Busy)
        CanClose = false;
}

int TdlgPdxRepair::ShowModal()
{
    const int Result = exec();
    // A dialog ended by done() does not pass through closeEvent, so the closing work is done here
    // for that case.
    FormClose();
    return Result;
}

void TdlgPdxRepair::btnCancelClick()
{
    // Both ways end in FormClose: close() reaches it through closeEvent, done() through ShowModal.
    if (RestartRequired || TableFailed)
        close();
    else
        done(mrCancel);
}

void TdlgPdxRepair::btnHelpClick()
{
    CallMsgHelpHandler(HelpContext);
}

// Gives the topmost highlighted row, or -1 when none is. SetItem accepts the -1 and turns it into
// row 0.
int TdlgPdxRepair::GetFirstSelection(QListWidget* List)
{
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected())
            return i;
    return -1;
}

// Walks from the last entry up, so several highlighted entries arrive in the
// selection list in reverse order; the sorted source list does not care.
void TdlgPdxRepair::MoveSelected(QListWidget* List, QListWidget* Target)
{
    // Taking an entry out shifts only the rows below it. With rows 2 and 5 highlighted, 5 goes
    // first and 2 is still row 2 when its turn comes; walking down would skip entries.
    for (int i = List->count() - 1; i >= 0; --i) {
        if (!List->item(i)->isSelected())
            continue;
        // takeItem hands the entry over to this code and addItem gives it to the target list, so
        // it is neither copied nor deleted.
        QListWidgetItem* Item = List->takeItem(i);
        Item->setSelected(false);
        Target->addItem(Item);
    }
}

// Puts focus and highlight on a row after entries have moved, so the user can go on with the next
// table by pressing the same button again.
void TdlgPdxRepair::SetItem(QListWidget* List, int Index)
{
    List->setFocus();
    List->clearSelection();
    if (List->count() > 0) {
        // If the last of five rows was moved, Index is 4 but only four rows remain, so row 3 is
        // chosen. The count test above is needed because std::clamp requires a lower bound that
        // does not exceed the upper one.
        Index = std::clamp(Index, 0, List->count() - 1);
        List->setCurrentRow(Index, QItemSelectionModel::ClearAndSelect);
    }
    // The lists have changed, so the buttons are set anew. During a run this must not happen,
    // because EndWork would give the lock back.
    if (!Busy)
        EndWork();
}

void TdlgPdxRepair::IncludeBtnClick()
{
    // The row is noted before the move, since afterwards the highlighted entries are gone from the
    // list.
    const int i = GetFirstSelection(SrcList);
    MoveSelected(SrcList, DstList);
    SetItem(SrcList, i);
}

void TdlgPdxRepair::ExcludeBtnClick()
{
    const int i = GetFirstSelection(DstList);
    MoveSelected(DstList, SrcList);
    SetItem(DstList, i);
}

void TdlgPdxRepair::IncAllBtnClick()
{
    // Taking row 0 each time adds the tables to the selection in their sorted order.
    while (SrcList->count() > 0)
        DstList->addItem(SrcList->takeItem(0));
    SetItem(SrcList, 0);
}

void TdlgPdxRepair::ExcAllBtnClick()
{
    while (DstList->count() > 0)
        SrcList->addItem(DstList->takeItem(0));
    SetItem(DstList, 0);
}

void TdlgPdxRepair::SrcListDblClick()
{
    // Going through the button gives the double click the same path as a press on ">", error
    // handling included.
    IncludeBtn->Click();
}

// Returns the lock table set from outside if there is one; otherwise the window's own is made on
// first use and kept for later runs.
TTable& TdlgPdxRepair::Lock()
{
    if (LockTable)
        return *LockTable;
    if (!OwnLockTable) {
        // On a database of the folder's own, not on "Daruze": the laboratory
        // pass disconnects "Daruze", which would close the lock table with it
        // and let stations start in the middle of the run.
        OwnLockTable = std::make_unique<TTable>(&Data.Session());
        OwnLockTable->SetDatabaseName(Settings.DatenPfad);
        OwnLockTable->SetTableName(LockTableName);
    }
    return *OwnLockTable;
}

// Starts a run: takes exclusive access, sets Busy and disables the controls. On false nothing has
// been disabled and Busy is unchanged, so the caller must simply stop; after true, EndWork has to
// follow.
bool TdlgPdxRepair::BeginWork()
{
    TTable& Table = Lock();
    SavedLockExclusive = Table.Exclusive;
    SavedLockActive = Table.Active();
    Guard = AcquireExclusiveAccess(Table);
    if (!Guard)
        return false;
    Busy = true;
    for (QWidget* Control : std::initializer_list<QWidget*>{
             IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn, btnTableVerify, btnTableRepair, btnTableCreate,
             btnIndexCreate, btnExtRepair, btnDelTempTables, btnBackup, btnManuRestore, btnAutoRestore, btnCancel,
             btnHelp, chbCheckConsist, btnFinishRestore, chbFinishRestore})
        Control->setEnabled(false);
    return true;
}

// Ends a run, and also serves as the refresh of the buttons while the window is idle.
void TdlgPdxRepair::EndWork()
{
    // Only a run holds the lock, so calls from FormCreate and SetItem skip the release.
    if (Busy)
        Guard.Release();
    const bool HasSource = SrcList->count() > 0;
    const bool HasSelection = DstList->count() > 0;
    IncludeBtn->setEnabled(HasSource);
    IncAllBtn->setEnabled(HasSource);
    for (QWidget* Control : std::initializer_list<QWidget*>{ExcludeBtn, ExAllBtn, btnTableVerify, btnTableRepair,
                                                            btnTableCreate, btnIndexCreate})
        Control->setEnabled(HasSelection);
    for (QWidget* Control : std::initializer_list<QWidget*>{btnExtRepair, btnDelTempTables, btnBackup, btnCancel,
                                                            btnHelp, chbCheckConsist, btnFinishRestore,
                                                            chbFinishRestore})
        Control->setEnabled(true);
    // These two buttons depend on the disk: a backup made during the run enables its restore
    // button here, without reopening the window.
    btnManuRestore->setEnabled(QDir(Settings.DatenPfad + QStringLiteral("_BackupManu")).exists());
    btnAutoRestore->setEnabled(QDir(Settings.DatenPfad + QStringLiteral("_BackupAuto")).exists());
    Busy = false;
}

// Runs are carried out in the window's own thread, so repainting happens only when it is called.
// It lets user input through as well, which is why Busy and the disabled controls are needed.
void TdlgPdxRepair::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TdlgPdxRepair::ShowStatus(const QString& Text)
{
    sb->showMessage(Text);
}

// Receives the progress of a check or rebuild. The cancel flag is left untouched, so a run cannot
// be stopped from here.
void TdlgPdxRepair::RestructureProgress(int Percent, const QString& Text, bool&)
{
    try {
        // The text is shown only at 0 percent. For a rebuild the label reads "Tabelle ... wird
        // geprüft", then "50 % bearbeitet", then "100 % bearbeitet".
        lblPath->setText(Percent > 0 ? QString::number(Percent) + QStringLiteral(" % bearbeitet") : Text);
        ProcessMessages();
    } catch (const std::exception& Error) {
        // Errors in the display are caught here so that they do not break off the table step that
        // is reporting its progress.
        ShowMessage(QString::fromUtf8(Error.what()));
    }
}

// Checks or rebuilds the file behind Table and then puts the component back as it was, open or
// closed, exclusive or shared.
void TdlgPdxRepair::RestructureTable(TTable& Table, bool CheckOnly)
{
    const bool WasExclusive = Table.Exclusive;
    const bool WasActive = Table.Active();
    Table.DisableControls();
    // The table step requires that the file is not open in this process, so the component lets go
    // of it first.
    Table.Close();
    Table.Exclusive = true;
    TRestructureResult Result;
    {
        TWaitCursor Hourglass;
        // The leading colons are needed: without them the name would mean this method and not the
        // free function that does the work.
        Result = ::RestructureTable(Data, Table.TableName(), Table.TableType, CheckOnly,
                                    [this](int Percent, const QString& Text, bool& Cancel) {
                                        RestructureProgress(Percent, Text, Cancel);
                                    });
    }
    if (Result.Failed) {
        ReportTableFailure(Result.Status, Table.TableName());
    } else {
        ShowStatus(Result.Status);
        // A table of unknown type was not examined at all, so it must not count as mended. The
        // test relies on the wording that the free function returns.
        if (!Result.Status.startsWith(QStringLiteral("ungültiger")))
            MarkMended(Table.TableName());
    }
    Table.Close();
    Table.Exclusive = WasExclusive;
    if (WasActive)
        Table.Open();
    Table.EnableControls();
    ProcessMessages();
    lblPath->setText(QString());
}

// Shows the reason in the status line and a general text in the dialog. Events are handled in
// between so that the reason is already visible behind the dialog.
void TdlgPdxRepair::ReportTableFailure(const QString& Status, const QString& T)
{
    ShowStatus(Status);
    ProcessMessages();
    MessageBeep(TBeepKind::Warning);
    MessageDlg(QStringLiteral("Fehler in Tabellenreparatur"), mtError, mbOK);
    MarkFailed(T);
    ++RunFailures;
}

// Builds the key under which a failure is remembered. Table "beleg.db" with current path
// "D:/Daten/Labor2/" gives "D:/Daten/Labor2/BELEG.DB", so the same table in two folders is tracked
// separately and the spelling of the name does not matter.
QString TdlgPdxRepair::FailedKey(const QString& T) const
{
    return QDir::cleanPath(CurrentDataPath) + QLatin1Char('/') + T.toUpper();
}

// Several failures of one table leave a single entry, so one successful mend is enough to clear
// it.
void TdlgPdxRepair::MarkFailed(const QString& T)
{
    FailedTables.insert(FailedKey(T));
    TableFailed = true;
}

void TdlgPdxRepair::MarkMended(const QString& T)
{
    // The flag falls only when the last remembered failure is removed. Mending a table that was
    // never marked changes nothing.
    if (FailedTables.remove(FailedKey(T)) && FailedTables.isEmpty())
        TableFailed = false;
}

// Rebuilds one table and counts it as mended only after a second check finds no damage. Returns
// false if the rebuild raised an error or damage remains; in both cases the table stays marked as
// failed and the user is told.
bool TdlgPdxRepair::MendDamagedTable(const QString& T)
{
    // The window's own work table may still have this file open, and the rebuild has to replace
    // it.
    tblRep.Close();
    ShowStatus(QStringLiteral("Tabelle [") + T + QStringLiteral("] wird rekonstruiert."));
    ProcessMessages();
    QString Text;
    try {
        // PointAt leaves the database closed after changing the folder, so the connection may have
        // to be made here.
        if (!Data.Connected())
            Data.Open();
        TSalvageResult Result;
        {
            TWaitCursor Hourglass;
            Result = TBDEUtil::RebuildTable(Data, T);
        }
        Text = TBDEUtil::RebuildResultText(Result);
    } catch (const std::exception& Error) {
        ShowStatus(QStringLiteral("Tabelle [") + T + QStringLiteral("] konnte nicht rekonstruiert werden."));
        MarkFailed(T);
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("Die Tabelle ") + T + QStringLiteral(" konnte nicht rekonstruiert werden:") + CR +
                       QString::fromUtf8(Error.what()),
                   mtError, mbOK);
        return false;
    }
    // A rebuild that ran through is not proof enough; the file is examined again before the
    // failure mark is removed.
    if (!DamageOf(T).isEmpty()) {
        ShowStatus(QStringLiteral("Tabelle [") + T + QStringLiteral("] ist nach der Rekonstruktion noch beschädigt."));
        MarkFailed(T);
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("Die Tabelle ") + T + QStringLiteral(" ist nach der Rekonstruktion noch beschädigt.") +
                       CR + Text,
                   mtError, mbOK);
        return false;
    }
    MarkMended(T);
    ShowStatus(QStringLiteral("Tabelle [") + T + QStringLiteral("] wurde rekonstruiert."));
    ShowMessage(QStringLiteral("Die Tabelle ") + T + QStringLiteral(" wurde rekonstruiert.") + CR + Text);
    return true;
}

// Asks before anything is changed. The result is true only if the user agreed and the rebuild
// succeeded, so false covers a refusal as well as a failed attempt.
bool TdlgPdxRepair::OfferMend(const QString& T)
{
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Die Tabelle ") + T + QStringLiteral(" ist beschädigt.") + CR +
                       QStringLiteral("Soll sie jetzt rekonstruiert werden?") + CR +
                       QStringLiteral("Was sich noch lesen lässt, wird übernommen; die beschädigte Datei wird vorher "
                                      "gesichert."),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    return MendDamagedTable(T);
}

// Lists the failed tables that lie directly in the data folder. For the data path "D:/Daten", the
// key "D:/Daten/BELEG.DB" gives "BELEG.DB", while "D:/Daten/Labor2/BELEG.DB" still has a slash
// after the prefix and is left out.
QStringList TdlgPdxRepair::FailedInDataFolder() const
{
    const QString Prefix = QDir::cleanPath(Settings.DatenPfad) + QLatin1Char('/');
    QStringList Names;
    for (const QString& Key : FailedTables)
        if (Key.startsWith(Prefix) && !Key.mid(Prefix.size()).contains(QLatin1Char('/')))
            Names << Key.mid(Prefix.size());
    Names.sort();
    return Names;
}

// Returns the findings of the engine's check line by line; an empty list stands for an intact
// table.
QStringList TdlgPdxRepair::DamageOf(const QString& T)
{
    QString Report;
    try {
        if (!Data.Connected())
            Data.Open();
        Report = Data.CheckTable(T);
    } catch (const EDatabaseError& Error) {
        // A file too damaged to be checked raises an error instead of giving a report, so its text
        // becomes the finding. Other errors, such as a failed connection, say nothing about damage
        // and are passed on.
        if (Error.Kind() != TDbErrorKind::DamagedFile)
            throw;
        Report = QString::fromUtf8(Error.what());
    }
    if (Report.trimmed() == QLatin1String("ok"))
        return {};
    return Report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Checks the remembered failures below the current folder again and drops those that have been put
// right in the meantime.
void TdlgPdxRepair::ForgetMendedTables()
{
    const QString Prefix = QDir::cleanPath(CurrentDataPath) + QLatin1Char('/');
    // The loop runs over a copy because MarkMended removes keys from the set while it is going on.
    for (const QString& Key : QStringList(FailedTables.begin(), FailedTables.end())) {
        if (!Key.startsWith(Prefix))
            continue;
        const QString T = Key.mid(Prefix.size());
        try {
            // A table that no longer exists has not been mended, so its failure mark stays.
            if (!Data.TableExists(T))
                continue;
            if (DamageOf(T).isEmpty()) {
                TTable Probe(&Data.Session());
                Probe.SetDatabaseName(Data.DatabaseName());
                Probe.SetTableName(T);
                // Passing the check is not enough, the table must open as well. An error here goes
                // to the empty handler below and leaves the mark in place.
                Probe.Open();
                Probe.Close();
                MarkMended(T);
            }
        } catch (const std::exception&) {
        }
    }
}

// The pass needs multi-laboratory mode, a folder list from BuildLabFolders, a loaded catalogue
// list and the table's name in it. The name is compared without extension, so "BELEG.DB" is looked
// up as "BELEG".
bool TdlgPdxRepair::LabPassApplies(const QString& T) const
{
    return Settings.MehrLaborModus && LabFolders && CatalogTables && CatalogTables->contains(TableBaseName(T));
}

// Moves the connection to another folder and leaves it closed; the next step opens it.
// CurrentDataPath changes along with it, otherwise failures would be remembered under the wrong
// folder.
void TdlgPdxRepair::PointAt(const QString& Folder)
{
    Data.Close();
    Data.SetParams({QStringLiteral("Path=") + Folder});
    CurrentDataPath = Folder;
}

// Repeats a step for one table in each laboratory folder that exists. Step receives the bare
// folder name such as "Labor2", and by then Data already points to that folder.
void TdlgPdxRepair::LabPassFor(const QString& T, const std::function<void(const QString& Folder)>& Step)
{
    if (!LabPassApplies(T))
        return;
    // Leads back to the data folder however the pass ends. Without it, an exception in Step would
    // leave later work running in a laboratory folder.
    TFinally PointBack{[this] {
        LabPass = false;
        tblRep.Close();
        PointAt(Settings.DatenPfad);
    }};
    for (const QString& Name : *LabFolders) {
        const QString Folder = JoinPath(Settings.DatenPfad, Name);
        if (!QDir(Folder).exists())
            continue;
        PointAt(Folder);
        Step(Name);
        // A step may leave tblRep open or on another table, so it is closed and named anew before
        // the connection moves on.
        tblRep.Close();
        tblRep.SetTableName(T);
    }
}

void TdlgPdxRepair::Guarded(const std::function<void()>& Handler)
{
    try {
        Handler();
    } catch (const EAbort&) {
    } catch (const std::exception& Error) {
        ShowMessage(QString::fromUtf8(Error.what()));
    }
}
