/*
 * Drives the extended repair of one table at a time. Choosing a table sets Current and
 * CurrentName, and the handlers for checking, rebuilding and showing properties all work on that
 * pair. A check writes its findings into the problem table of the Scratch database, from which the
 * warnings page fills its grid when it is opened. tblVerify reads that table and is closed before
 * a new check runs. Progress comes back through the free function TUProgress, which finds the
 * window by the global dlgPdxRep.
 */
#include "repair/TdlgPdxRep.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/os/Exception.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <optional>

TdlgPdxRep* dlgPdxRep = nullptr;

namespace {

// Holds the wait cursor for one scope. Qt stacks override cursors, so each set needs exactly one
// restore; the destructor does this on early returns and exceptions too, and copying is forbidden
// because a copy would restore twice.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

QString ChooseFile(const TdlgPdxRep::TOpenDialog& Dialog)
{
    // The filter "DB Files|*.db" is split at the bar and put together again as "DB Files (*.db)",
    // the form Qt expects.
    const QString Pattern = Dialog.Filter.section(QLatin1Char('|'), 1);
    return QFileDialog::getOpenFileName(nullptr, QString(), QString(),
                                        Dialog.Filter.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" (") + Pattern +
                                            QStringLiteral(")"),
                                        nullptr, QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
}

}  // namespace

// Plain function rather than a method, so it can be handed to TBDEUtil as a callback. Without an
// open window a report is dropped.
void TUProgress(int Phase, int Percent)
{
    if (!dlgPdxRep)
        return;
    QProgressBar* Bar = nullptr;
    switch (Phase) {
    case spHeader:
        Bar = dlgPdxRep->PBHeader;
        break;
    case spIndexes:
        Bar = dlgPdxRep->PBIndexes;
        break;
    case spData:
        Bar = dlgPdxRep->PBData;
        break;
    case spRebuild:
        Bar = dlgPdxRep->PBRebuild;
        break;
    default:
        return;
    }
    // Percentages outside the bar's range are clamped: 130 shows as 100 and -5 as 0.
    Bar->setValue(qBound(0, Percent, 100));
}

TdlgPdxRep::TdlgPdxRep(TDatabase& Database, QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      tblVerify(&Database.Session()),
      Data(Database),
      Scratch(&Database.Session())
{
    HelpContext = 59;
    OpenDialog1.Execute = ChooseFile;
    CreateControls();
    // FormCreate: the problem table lives in a scratch database of the
    // process's own temporary folder, never in the data folder.
    Scratch.SetDatabaseName(QStringLiteral("PdxRep%1").arg(reinterpret_cast<quintptr>(this), 0, 16));
    Scratch.SetDirectory(GetTempDirectory());
    // The table finds its database by name, so this has to follow the naming of Scratch above.
    tblVerify.SetDatabaseName(Scratch.DatabaseName());
    tblVerify.SetTableName(TBDEUtil::ProblemTable);
    tblVerify.ReadOnly = true;
    dlgPdxRep = this;
}

TdlgPdxRep::~TdlgPdxRep()
{
    // FormDestroy.
    tblVerify.Close();
    try {
        if (Scratch.Connected() && Scratch.TableExists(TBDEUtil::ProblemTable))
            Scratch.DeleteTable(TBDEUtil::ProblemTable);
        Scratch.Close();
    } catch (const std::exception&) {
        // A destructor must not let an exception out, and a leftover temporary table is no reason
        // to disturb the user, so the failure is only logged.
        LogSwallowedError(QStringLiteral("Problemtabelle der erweiterten Reparatur nicht entfernt"));
    }
    // The pointer is cleared only if it still names this window; a second window opened later
    // keeps receiving its progress reports.
    if (dlgPdxRep == this)
        dlgPdxRep = nullptr;
}

// Builds the window with fixed pixel positions and connects the handlers at the end. By then both
// pages have been added, so the page change signal that the first addTab sends reaches no handler.
void TdlgPdxRep::CreateControls()
{
    setObjectName(QStringLiteral("dlgPdxRep"));
    setWindowTitle(QStringLiteral("erweiterte Tabellenreparatur"));
    setFixedSize(487, 405);
    QPalette Silver = palette();
    Silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(Silver);
    setAutoFillBackground(true);
    QFont Small = font();
    Small.setPointSize(8);
    setFont(Small);

    pc1 = new QTabWidget(this);
    pc1->setObjectName(QStringLiteral("pc1"));
    pc1->setGeometry(4, 4, 479, 397);
    pc1->tabBar()->setAttribute(Qt::WA_Hover, true);  // hot tracking
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pc1->addTab(TabSheet1, QStringLiteral("Tabellen-Auswahl"));
    pc1->addTab(TabSheet2, QStringLiteral("Warnungen"));

    // Table choice.
    GroupSelect = new QGroupBox(QStringLiteral("Tabellen-Auswahl"), TabSheet1);
    GroupSelect->setGeometry(6, 4, 461, 78);
    TableLabel = new QLabel(QStringLiteral("Tabellen Name:"), GroupSelect);
    TableLabel->setGeometry(10, 22, 90, 16);
    TableCombo = new QComboBox(GroupSelect);
    TableCombo->setObjectName(QStringLiteral("TableCombo"));
    TableCombo->setEditable(false);
    TableCombo->setMaxVisibleItems(12);
    TableCombo->setGeometry(104, 19, 250, 22);
    TableLabel->setBuddy(TableCombo);
    LocLabel = new QLabel(QStringLiteral("Tabellen-Pfad:"), GroupSelect);
    LocLabel->setGeometry(10, 50, 90, 16);
    TableLocEdit = new QLineEdit(GroupSelect);
    TableLocEdit->setObjectName(QStringLiteral("TableLocEdit"));
    TableLocEdit->setReadOnly(true);
    TableLocEdit->setGeometry(104, 47, 346, 22);
    ByDirectBtn = new QPushButton(QStringLiteral("Verzeichnis..."), GroupSelect);
    ByDirectBtn->setObjectName(QStringLiteral("ByDirectBtn"));
    ByDirectBtn->setGeometry(362, 18, 88, 24);
    ByDirectBtn->hide();

    // Properties and actions.
    GroupInfo = new QGroupBox(QStringLiteral(" Tabellen Information und Aktion: "), TabSheet1);
    GroupInfo->setGeometry(6, 88, 461, 150);
    // Creates a caption with its value label in a grid of two columns and returns the value label.
    // Columns are 160 pixels apart and rows 20: column 1, row 4 puts the caption at x 170 and the
    // value at x 272, both at y 100.
    auto Value = [this](const QString& Caption, const QString& Name, int Column, int Row) {
        auto* Caption_ = new QLabel(Caption, GroupInfo);
        Caption_->setGeometry(10 + Column * 160, 20 + Row * 20, 100, 16);
        auto* L = new QLabel(QStringLiteral("0"), GroupInfo);
        L->setObjectName(Name);
        QPalette Navy = L->palette();
        Navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
        L->setPalette(Navy);
        L->setGeometry(112 + Column * 160, 20 + Row * 20, 46, 16);
        return L;
    };
    FieldsLB = Value(QStringLiteral("Felder:"), QStringLiteral("FieldsLB"), 0, 0);
    RecSizeLB = Value(QStringLiteral("Satzgröße:"), QStringLiteral("RecSizeLB"), 0, 1);
    IndexLB = Value(QStringLiteral("Indizes:"), QStringLiteral("IndexLB"), 0, 2);
    ValidLB = Value(QStringLiteral("Gültigkeiten:"), QStringLiteral("ValidLB"), 0, 3);
    RefLB = Value(QStringLiteral("Referenzen:"), QStringLiteral("RefLB"), 0, 4);
    RestructLB = Value(QStringLiteral("Rekonstr. Version:"), QStringLiteral("RestructLB"), 1, 0);
    AuxPassLB = Value(QStringLiteral("Passwort:"), QStringLiteral("AuxPassLB"), 1, 1);
    CodePageLB = Value(QStringLiteral("Code Seite:"), QStringLiteral("CodePageLB"), 1, 2);
    BlockSizeLB = Value(QStringLiteral("Block Größe:"), QStringLiteral("BlockSizeLB"), 1, 3);
    TabLvlLB = Value(QStringLiteral("Tabellen Version:"), QStringLiteral("TabLvlLB"), 1, 4);
    VerifyBtn = new QPushButton(QStringLiteral("&Prüfen"), GroupInfo);
    VerifyBtn->setObjectName(QStringLiteral("VerifyBtn"));
    VerifyBtn->setGeometry(338, 18, 112, 26);
    // Checking and rebuilding need a chosen table, so both buttons stay disabled until ChooseTable
    // enables them.
    VerifyBtn->setEnabled(false);
    RebuildBtn = new QPushButton(QStringLiteral("&Rekonstruieren"), GroupInfo);
    RebuildBtn->setObjectName(QStringLiteral("RebuildBtn"));
    RebuildBtn->setGeometry(338, 50, 112, 26);
    RebuildBtn->setEnabled(false);
    CloseBtn = new QPushButton(QStringLiteral("&Schließen"), GroupInfo);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setGeometry(338, 112, 112, 26);

    // Status.
    GroupStatus = new QGroupBox(QStringLiteral(" Status: "), TabSheet1);
    GroupStatus->setGeometry(6, 244, 461, 120);
    // Creates one captioned bar per phase, 18 pixels below the previous one. Row 3 starts at y 72
    // and ends at 88, just above the message line at 91.
    auto Bar = [this](const QString& Caption, const QString& Name, int Row) {
        auto* L = new QLabel(Caption, GroupStatus);
        L->setGeometry(10, 18 + Row * 18, 60, 16);
        auto* B = new QProgressBar(GroupStatus);
        B->setObjectName(Name);
        B->setRange(0, 100);
        B->setValue(0);
        B->setGeometry(74, 18 + Row * 18, 376, 16);
        return B;
    };
    PBHeader = Bar(QStringLiteral("Kopf:"), QStringLiteral("PBHeader"), 0);
    PBIndexes = Bar(QStringLiteral("Indizes:"), QStringLiteral("PBIndexes"), 1);
    PBData = Bar(QStringLiteral("Daten:"), QStringLiteral("PBData"), 2);
    PBRebuild = Bar(QStringLiteral("Restruct:"), QStringLiteral("PBRebuild"), 3);
    auto* MessageCaption = new QLabel(QStringLiteral("Meldung:"), GroupStatus);
    MessageCaption->setGeometry(10, 91, 60, 16);
    MessageLB = new QLabel(GroupStatus);
    MessageLB->setObjectName(QStringLiteral("MessageLB"));
    // Two lines: a reconstruction says how many rows it could not save.
    MessageLB->setGeometry(74, 91, 380, 28);
    MessageLB->setWordWrap(true);
    MessageLB->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Warnings.
    grdVerify = new QTableWidget(0, 2, TabSheet2);
    grdVerify->setObjectName(QStringLiteral("grdVerify"));
    grdVerify->setGeometry(4, 4, 465, 360);
    grdVerify->setHorizontalHeaderLabels({QStringLiteral("Tabelle"), QStringLiteral("Fehler")});
    grdVerify->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdVerify->verticalHeader()->hide();
    // The column widths follow the font: room for 10 average characters of table name and 63 of
    // error text, plus 8 pixels of margin each.
    const int Char = grdVerify->fontMetrics().averageCharWidth();
    grdVerify->setColumnWidth(0, 10 * Char + 8);
    grdVerify->setColumnWidth(1, 63 * Char + 8);

    // The activated signal comes only from a choice by the user, not when code changes the combo
    // box. Like the other handlers, this one runs through Guarded.
    connect(TableCombo, &QComboBox::activated, this, [this] { Guarded([this] { TableComboChange(); }); });
    connect(ByDirectBtn, &QPushButton::clicked, this, [this] { Guarded([this] { ByDirectBtnClick(); }); });
    connect(VerifyBtn, &QPushButton::clicked, this, [this] { Guarded([this] { VerifyBtnClick(); }); });
    connect(RebuildBtn, &QPushButton::clicked, this, [this] { Guarded([this] { RebuildBtnClick(); }); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(pc1, &QTabWidget::currentChanged, this, [this] { Guarded([this] { pc1Change(); }); });
}

// Qt does not support exceptions passing through its signal delivery, so each handler runs in here
// and an error ends as a message box.
void TdlgPdxRep::Guarded(const std::function<void()>& Handler)
{
    try {
        Handler();
    } catch (const std::exception& E) {
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK, 0);
    }
}

void TdlgPdxRep::ResetDisplay()
{
    MessageLB->clear();
    for (QProgressBar* B : {PBHeader, PBIndexes, PBData, PBRebuild})
        B->setValue(0);
}

// Makes a table the one in work. Only a pointer to the database is kept, so the database must live
// as long as the choice does.
void TdlgPdxRep::ChooseTable(TDatabase& Database, const QString& TableName, const QString& Path)
{
    Current = &Database;
    CurrentName = TableName;
    TableLocEdit->setText(Path);
    VerifyBtn->setEnabled(true);
    // The order matters: ShowProps may disable this button again and write a refusal into the
    // message line, which ResetDisplay would otherwise wipe out.
    RebuildBtn->setEnabled(true);
    ResetDisplay();
    ShowProps();
}

void TdlgPdxRep::TableComboChange()
{
    const QString Name = TableCombo->currentText();
    if (Name.isEmpty())
        return;
    ChooseTable(Data, Name, QDir::toNativeSeparators(Data.Directory() + QLatin1Char('/') + Name));
}

void TdlgPdxRep::ByDirectBtnClick()
{
    // An Execute that is not set counts as a cancelled dialog, and an empty file name leaves the
    // current choice as it is.
    const QString File = OpenDialog1.Execute ? OpenDialog1.Execute(OpenDialog1) : QString();
    if (File.isEmpty())
        return;
    const QFileInfo Info(File);
    TableCombo->clear();
    // A file from the data folder itself is worked on through the existing database, so no second
    // connection to the same folder is opened.
    if (Info.absolutePath() == QFileInfo(Data.Directory()).absoluteFilePath()) {
        ChooseTable(Data, Info.fileName(), QDir::toNativeSeparators(Info.absoluteFilePath()));
        return;
    }
    Picked.reset();
    auto Folder = std::make_unique<TDatabase>(&Data.Session());
    Folder->SetDatabaseName(QStringLiteral("PdxRepDir%1").arg(reinterpret_cast<quintptr>(this), 0, 16));
    Folder->SetDirectory(Info.absolutePath());
    Folder->Open();
    // Picked takes ownership only once the folder has been opened; Current then points to this
    // object after the handler has returned.
    Picked = std::move(Folder);
    ChooseTable(*Picked, Info.fileName(), QDir::toNativeSeparators(Info.absoluteFilePath()));
}

// Reads the table's properties into the labels and decides whether a rebuild is offered. If they
// cannot be read, the labels and the button keep their state, so a damaged table can still be
// rebuilt.
void TdlgPdxRep::ShowProps()
{
    TTableProps Props;
    if (!Current || !TBDEUtil::GetTableProps(*Current, CurrentName, Props))
        return;
    FieldsLB->setText(QString::number(Props.Fields));
    RecSizeLB->setText(QString::number(Props.RecordSize));
    IndexLB->setText(QString::number(Props.Indexes));
    ValidLB->setText(QString::number(Props.ValidityChecks));
    RefLB->setText(QString::number(Props.References));
    RestructLB->setText(QString::number(Props.RestructureVersion));
    AuxPassLB->setText(Props.Password ? QStringLiteral("Ja") : QStringLiteral("Nein"));
    CodePageLB->setText(Props.CodePage);
    BlockSizeLB->setText(Props.BlockSize);
    TabLvlLB->setText(QString::number(Props.TableLevel));
    // A table that must not be rebuilt loses the button and the message line gives the reason;
    // checking it remains possible.
    if (!TBDEUtil::CanRebuild(Props)) {
        RebuildBtn->setEnabled(false);
        MessageLB->setText(TBDEUtil::RebuildRefusedText());
        MessageBeep(TBeepKind::Warning);
    } else {
        RebuildBtn->setEnabled(true);
    }
}

// Runs the check on the chosen table and shows its outcome as one line. The detailed findings go
// into the scratch database, where pc1Change picks them up.
void TdlgPdxRep::VerifyBtnClick()
{
    if (!Current)
        return;
    TWaitCursor Wait;
    ResetDisplay();
    MessageLB->setText(QStringLiteral("Bitte warten Sie bis die Überprüfung der Tabelle abgeschlossen ist"));
    // The check runs in this thread, so pending events are handled first; otherwise the waiting
    // text and the emptied bars would not be painted before it starts.
    QCoreApplication::processEvents();
    if (!Scratch.Connected())
        Scratch.Open();
    // The check writes the problem table anew, so the window's own view of it is closed first.
    tblVerify.Close();
    const TVerifyResult R = TBDEUtil::VerifyTable(*Current, CurrentName, Scratch, TUProgress);
    MessageLB->setText(TBDEUtil::StatusText(R.Status));
    MessageBeep(TBeepKind::Warning);
}

// Checks the table first and then rebuilds it, so the warnings page shows the findings that belong
// to this rebuild. The rebuild is tried whatever the check reports.
void TdlgPdxRep::RebuildBtnClick()
{
    if (!Current)
        return;
    TWaitCursor Wait;
    ResetDisplay();
    MessageLB->setText(QStringLiteral("Bitte warten Sie bis die Rekonstruktion der Tabelle abgeschlossen ist"));
    QCoreApplication::processEvents();
    if (!Scratch.Connected())
        Scratch.Open();
    tblVerify.Close();
    TBDEUtil::VerifyTable(*Current, CurrentName, Scratch, TUProgress);
    // Stays empty when the rebuild raised a database error; the result text and the new properties
    // are shown only if it holds a value.
    std::optional<TSalvageResult> Done;
    try {
        Done = TBDEUtil::RebuildTable(*Current, CurrentName, TUProgress);
    } catch (const EDatabaseError& E) {
        // This kind of error gets a fixed text and ends the handler at once; the others show the
        // engine's own reason.
        if (E.Kind() == TDbErrorKind::DamagedFile) {
            // Neither the file nor the schema tells the table's fields.
            MessageDlg(QStringLiteral("Fehler beim Füllen der Tabellenstruktur"), mtError, mbOK, 0);
            MessageBeep(TBeepKind::Warning);
            return;
        }
        // Another table's file, or one in use: the user needs the reason.
        MessageLB->setText(QStringLiteral("Rekonstruktion leider ohne Erfolg."));
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK, 0);
    }
    if (Done)
        MessageLB->setText(TBDEUtil::RebuildResultText(*Done));
    MessageBeep(TBeepKind::Warning);
    // The rebuild may have changed the figures, so they are read again. This comes after the
    // result text, because ShowProps may replace it with a refusal.
    if (Done)
        ShowProps();
}

// Copies the findings into the grid, one row per record. tblVerify must already be open; the grid
// is emptied first so that the findings of an earlier check do not pile up.
void TdlgPdxRep::FillWarnings()
{
    grdVerify->setRowCount(0);
    for (tblVerify.First(); !tblVerify.Eof(); tblVerify.Next()) {
        const int Row = grdVerify->rowCount();
        grdVerify->insertRow(Row);
        grdVerify->setItem(Row, 0, new QTableWidgetItem(tblVerify.FieldByName(QStringLiteral("Table Name")).AsString()));
        grdVerify->setItem(Row, 1, new QTableWidgetItem(tblVerify.FieldByName(QStringLiteral("Error Message")).AsString()));
    }
}

// Opens the problem table while the warnings page is shown and closes it on the way back, so it is
// not held open while a check is started from the first page.
void TdlgPdxRep::pc1Change()
{
    const int Now = pc1->currentIndex();
    if (pc1->widget(Now) == TabSheet2) {
        try {
            if (!Scratch.Connected())
                Scratch.Open();
            tblVerify.Open();
            FillWarnings();
        } catch (const std::exception&) {
            // No check ran yet: back to the first page without a word.
            tblVerify.Close();
            grdVerify->setRowCount(0);
            // Switching back sends the change signal again, so this method runs a second time
            // inside this call and records page 0 in Shown. The return below keeps the outer call
            // from overwriting that with the warnings page.
            pc1->setCurrentWidget(TabSheet1);
            return;
        }
    } else {
        tblVerify.Close();
    }
    Shown = Now;
}

QString TdlgPdxRep::TablePath() const
{
    return TableLocEdit->text();
}

void TdlgPdxRep::ExitBtnClick()
{
    close();
}
