/*
 * Lets the user pick an address by working on a second, read-only table opened on the same
 * database and table name as the caller's. Prepare opens it, reads its indexes into the order list
 * and prefers the name order; SucheAdresse adds the modal run. From then on cbIndexChange switches
 * the order and Suchen sets the range, with Kind as its first value. IndexNames and cbIndex run in
 * parallel, position by position.
 */
#include "core/TdlgSuchen.h"

#include "core/PrGlobal.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The constructor does not set this; the destructor clears it when it still points to the dialog
// being destroyed.
TdlgSuchen* dlgSuchen = nullptr;

namespace {

// Matched as a whole entry in IndexNames, dot included; without such an index Prepare stays on the
// first order.
const QString NameIndex = QStringLiteral("Name.");

// Field, column width and title, separated by tabs: TelFirma is 14 wide and titled Tel.
QStringList GridColumns()
{
    return {"Nummer\t8\tNummer", "Name\t25\tName",  "Vorname\t15\tVorname", "Strasse\t18\tStrasse",
            "PLZ\t6\tPLZ",       "Ort\t17\tOrt",    "TelFirma\t14\tTel",    "Matchcode\t11\tMatchcode",
            "FaxFirma\t13\tFax"};
}

}  // namespace

TdlgSuchen::TdlgSuchen(QWidget* Owner)
    : TSuchDialog(Owner, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("dlgSuchen"));
    setWindowTitle(QStringLiteral("Suchen"));
    HelpContext = 9999;
    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(45);
    cbIndex = new QComboBox(Panel1);
    cbIndex->addItem(QStringLiteral("Nummer"));
    Label1 = new QLabel(QStringLiteral("Sortiert &nach :"), Panel1);
    Label1->setBuddy(cbIndex);
    SearchED = new QLineEdit(Panel1);
    Label3 = new QLabel(QStringLiteral("&Suchbegriff"), Panel1);
    Label3->setBuddy(SearchED);
    SuchKnopfAnlegen(Panel1);
    OKBtn = new QPushButton(QStringLiteral("&OK"), Panel1);
    CancelBtn = new QPushButton(QStringLiteral("&Abbrechen"), Panel1);
    auto* Bar = new QHBoxLayout(Panel1);
    for (QWidget* W : std::initializer_list<QWidget*>{Label1, cbIndex, Label3, SearchED, NearestBut, OKBtn, CancelBtn})
        Bar->addWidget(W, W == SearchED ? 1 : 0);

    tblSuchen = std::make_unique<TTable>();
    DataSource = std::make_unique<TDataSource>();
    grdSuchen = new TDBGrid(this);
    grdSuchen->SetReadOnly(true);
    grdSuchen->SetRowSelect(true);
    grdSuchen->SetSelected(GridColumns());
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Panel1);
    Layout->addWidget(grdSuchen, 1);
    // Wide enough for every address column, the fax number's title included.
    resize(std::max(593, grdSuchen->WholeColumnsWidth()), 270);
    grdSuchen->setFocus();

    // activated fires on a choice by the user, not on setCurrentIndex, so Prepare has to call
    // cbIndexChange itself.
    connect(cbIndex, &QComboBox::activated, this, &TdlgSuchen::cbIndexChange);
    // textEdited stays silent on clear(), which is why cbIndexChange calls Suchen after emptying
    // the field.
    connect(SearchED, &QLineEdit::textEdited, this, &TdlgSuchen::Suchen);
    connect(NearestBut, &QToolButton::clicked, this, &TdlgSuchen::Suchen);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    grdSuchen->OnDblClick = [this](QObject*) { done(mrOk); };
    for (QWidget* W : std::initializer_list<QWidget*>{cbIndex, SearchED, NearestBut, OKBtn, CancelBtn, grdSuchen})
        W->installEventFilter(this);
}

TdlgSuchen::~TdlgSuchen()
{
    // The grid is a child widget and goes in QWidget's destructor, after the members that hold the
    // data source and the table; it must let go of them here.
    grdSuchen->SetDataSource(nullptr);
    if (dlgSuchen == this)
        dlgSuchen = nullptr;
}

int TdlgSuchen::SucheAdresse(TTable& Table, int AKind)
{
    Prepare(Table, AKind);
    return ShowModal();
}

void TdlgSuchen::Prepare(TTable& Table, int AKind)
{
    Caller = &Table;
    Kind = AKind;
    OpenSearchTable(Table);
    tblSuchen->SetPrefixRange({Kind}, QString());
    ReadIndexNames();
    tblSuchen->Refresh();
    cbIndex->setCurrentIndex(0);
    const int NamePosition = IndexNames.indexOf(NameIndex);
    if (NamePosition >= 0) {
        cbIndex->setCurrentIndex(NamePosition);
        cbIndexChange();
    }
    setWindowTitle(QStringLiteral("Wählen Sie einen Datensatz"));
}

void TdlgSuchen::OpenSearchTable(TTable& Table)
{
    // Grid and source are detached first, because assigning the new table destroys the old one
    // they point to.
    grdSuchen->SetDataSource(nullptr);
    DataSource->SetDataSet(nullptr);
    TDatabase* Db = Table.DatabaseObject();
    // The new table joins the session of the caller's database, if there is one; as it has its own
    // cursor, browsing leaves the caller's row alone.
    tblSuchen = std::make_unique<TTable>(Db ? &Db->Session() : nullptr);
    tblSuchen->SetDatabaseName(Table.DatabaseName());
    tblSuchen->SetTableName(Table.TableName());
    tblSuchen->ReadOnly = true;
    DataSource->SetDataSet(tblSuchen.get());
    tblSuchen->Open();
    tblSuchen->SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
    grdSuchen->SetDataSource(DataSource.get());
}

// One name per index in the table's order; the primary index, which has no
// name, is offered as "Nummer".
void TdlgSuchen::ReadIndexNames()
{
    IndexNames.clear();
    cbIndex->clear();
    tblSuchen->IndexDefsUpdate();
    for (const TIndexDef& Def : tblSuchen->IndexDefs) {
        IndexNames << Def.Name;
        // The name was appended just before, so size 1 means the first index.
        cbIndex->addItem(IndexNames.size() == 1 ? QStringLiteral("Nummer") : IndexAnzeige(Def.Name));
    }
}

void TdlgSuchen::cbIndexChange()
{
    const int Position = cbIndex->currentIndex();
    // Position is -1 with an empty list; before Prepare the list holds one item but IndexNames
    // none, and 0 >= 0 returns too.
    if (Position < 0 || Position >= IndexNames.size())
        return;
    tblSuchen->SetIndexFieldNames(GetIndexFields(*tblSuchen, IndexNames[Position]));
    SearchED->clear();
    tblSuchen->First();
    Suchen();
}

// The prefix range takes every row of the kind whose second order field
// begins with the text, whatever character follows; an upper bound of
// text + "{" would lose names going on with a character sorted after "{".
void TdlgSuchen::Suchen()
{
    // With the button up, the range is the kind alone and the typed text narrows nothing.
    if (!NearestBut->isChecked()) {
        tblSuchen->SetRange({Kind}, {Kind});
        return;
    }
    tblSuchen->SetPrefixRange({Kind}, SearchED->text());
    if (tblSuchen->IsEmpty())
        MessageBeep(TBeepKind::Warning);
}

