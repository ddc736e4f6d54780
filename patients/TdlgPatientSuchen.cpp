/*
 * Builds a modal pick dialog and runs it on a second, read-only table opened under the caller's
 * database and table name, so scrolling and filtering here leave the caller's own cursor alone.
 * Prepare remembers the caller's table, opens the search table, fills in the text and applies the
 * filter; ZeigeSuche does this and then shows the dialog. Typing and the toggle button both lead
 * to NearestButClick, which narrows the open table or shows it whole, so Prepare has to come
 * before any input.
 */
#include "patients/TdlgPatientSuchen.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TdlgPatientSuchen* dlgPatientSuchen = nullptr;

namespace {

const char* const GridFields[] = {"PatNummer", "VersNummer", "Name", "Vorname", "Strasse", "PLZ", "Ort"};

// Each entry holds field name, width and title, separated by tabs. The field names match
// GridFields, which the constructor uses to centre the titles, so a new column belongs in both
// lists.
QStringList GridColumns()
{
    return {"PatNummer\t10\tNummer", "VersNummer\t14\tVers.-Nummer", "Name\t21\tName", "Vorname\t13\tVorname",
            "Strasse\t18\tStrasse", "PLZ\t6\tPLZ",                  "Ort\t20\tOrt"};
}

}  // namespace

TdlgPatientSuchen::TdlgPatientSuchen(QWidget* Owner)
    : TSuchDialog(Owner, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("dlgPatientSuchen"));
    setWindowTitle(QStringLiteral("Suchen"));
    auto* Panel1 = new QWidget(this);
    SearchED = new QLineEdit(Panel1);
    Label1 = new QLabel(QStringLiteral("Name"), Panel1);
    Label1->setBuddy(SearchED);
    SuchKnopfAnlegen(Panel1);
    OKBtn = new QPushButton(QStringLiteral("&OK"), Panel1);
    CancelBtn = new QPushButton(QStringLiteral("&Abbrechen"), Panel1);
    auto* Edit = new QVBoxLayout;
    Edit->addWidget(Label1);
    Edit->addWidget(SearchED);
    auto* Bar = new QHBoxLayout(Panel1);
    Bar->addLayout(Edit, 1);
    for (QWidget* W : std::initializer_list<QWidget*>{NearestBut, OKBtn, CancelBtn})
        Bar->addWidget(W, 0, Qt::AlignBottom);

    // Stays unopened; OpenSearchTable replaces it with a table in the caller's session.
    tblSuchen = std::make_unique<TTable>();
    DataSource = std::make_unique<TDataSource>();
    grdSuchen = new TDBGrid(this);
    grdSuchen->SetReadOnly(true);
    grdSuchen->SetRowSelect(true);
    grdSuchen->SetSelected(GridColumns());
    QFont Bold = grdSuchen->horizontalHeader()->font();
    Bold.setBold(true);
    grdSuchen->horizontalHeader()->setFont(Bold);
    for (const char* Field : GridFields)
        grdSuchen->SetTitleAlignment(QString::fromLatin1(Field), taCenter);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Panel1);
    Layout->addWidget(grdSuchen, 1);
    setFixedSize(900, 320);

    // textEdited reports only typing by the user, not setText, which is why Prepare calls
    // NearestButClick itself.
    connect(SearchED, &QLineEdit::textEdited, this, &TdlgPatientSuchen::NearestButClick);
    connect(NearestBut, &QToolButton::clicked, this, &TdlgPatientSuchen::NearestButClick);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    grdSuchen->OnDblClick = [this](QObject*) { done(mrOk); };
    for (QWidget* W : std::initializer_list<QWidget*>{SearchED, NearestBut, OKBtn, CancelBtn, grdSuchen})
        W->installEventFilter(this);
}

TdlgPatientSuchen::~TdlgPatientSuchen()
{
    // The grid is a child widget that Qt deletes only after the data source and table members are
    // gone, so it must let go of them here.
    grdSuchen->SetDataSource(nullptr);
    if (dlgPatientSuchen == this)
        dlgPatientSuchen = nullptr;
}

int TdlgPatientSuchen::ZeigeSuche(TTable& Table, const QString& Text)
{
    Prepare(Table, Text);
    // Any result other than OK, such as closing the window from its title bar, counts as
    // cancelled.
    return ShowModal() == mrOk ? mrOk : mrCancel;
}

void TdlgPatientSuchen::Prepare(TTable& Table, const QString& Text)
{
    Caller = &Table;
    OpenSearchTable(Table);
    SearchED->setText(Text);
    NearestButClick();
    setWindowTitle(QStringLiteral("Wählen Sie einen Datensatz"));
}

// The dialog searches exactly the table file the caller will be positioned on.
void TdlgPatientSuchen::OpenSearchTable(TTable& Table)
{
    // Grid and data source are detached first because the assignment to tblSuchen below destroys
    // the table they may still point to.
    grdSuchen->SetDataSource(nullptr);
    DataSource->SetDataSet(nullptr);
    TDatabase* Db = Table.DatabaseObject();
    tblSuchen = std::make_unique<TTable>(Db ? &Db->Session() : nullptr);
    tblSuchen->SetDatabaseName(Table.DatabaseName());
    tblSuchen->SetTableName(Table.TableName());
    tblSuchen->ReadOnly = true;
    // Name leads the index, so the prefix range in NearestButClick applies to it.
    tblSuchen->SetIndexFieldNames(QStringLiteral("Name;Vorname"));
    tblSuchen->Open();
    tblSuchen->FieldByName(QStringLiteral("DatumZeit")).SetDisplayLabel(QStringLiteral("Geburtstag"));
    DataSource->SetDataSet(tblSuchen.get());
    grdSuchen->SetDataSource(DataSource.get());
    tblSuchen->Refresh();
}

// Every name that begins with the text, in any case and whatever character
// follows: a bound of text + "{" would drop names going on with a letter such
// as "é" or with "€", which sort after "{".
void TdlgPatientSuchen::NearestButClick()
{
    // With the button down, "Mei" keeps Meier and Meister; with the button up or no text, the full
    // list returns.
    if (!NearestBut->isChecked() || SearchED->text().isEmpty()) {
        tblSuchen->CancelRange();
    } else {
        tblSuchen->SetPrefixRange({}, SearchED->text());
    }
    if (NearestBut->isChecked() && tblSuchen->IsEmpty())
        MessageBeep(TBeepKind::Warning);
}

