/*
 * Builds a search window over a private read-only table opened on the same database and table name
 * as the caller's, so sorting and filtering here leave the caller's table where it is. Prepare has
 * to run before the window is of use, as the constructor only sets up an empty table; ShowSearch
 * calls it and then shows the window modally. Typing, the search button and a new sort order all
 * end in Suchen, which narrows the private table to keys beginning with the typed text.
 */
#include "catalogue/TdlgTitelSuchen.h"

#include "core/PrGlobal.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TdlgTitelSuchen::TdlgTitelSuchen(QWidget* Owner)
    : TSuchDialog(Owner, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("dlgTitelSuchen"));
    setWindowTitle(QStringLiteral("Titel suchen"));
    auto* Leiste = new QWidget(this);
    lblIndex = new QLabel(QStringLiteral("Sortiert &nach :"), Leiste);
    cbIndex = new QComboBox(Leiste);
    lblIndex->setBuddy(cbIndex);
    SearchED = new QLineEdit(Leiste);
    lblSuchen = new QLabel(QStringLiteral("&Suchbegriff :"), Leiste);
    lblSuchen->setBuddy(SearchED);
    SuchKnopfAnlegen(Leiste);
    OKBtn = new QPushButton(QStringLiteral("&OK"), Leiste);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), Leiste);
    auto* Oben = new QHBoxLayout(Leiste);
    for (QWidget* W : std::initializer_list<QWidget*>{lblIndex, cbIndex, lblSuchen, SearchED, NearestBut, OKBtn,
                                                      CancelBtn})
        Oben->addWidget(W, W == SearchED ? 1 : 0);

    tblSuchen = std::make_unique<TTable>();
    DataSource = std::make_unique<TDataSource>();
    grdSuchen = new TDBGrid(this);
    grdSuchen->SetReadOnly(true);
    grdSuchen->SetRowSelect(true);
    grdSuchen->SetSelected({QStringLiteral("Nummer\t6\tNummer"), QStringLiteral("Bezeichnung\t32\tBezeichnung")});
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Leiste);
    Layout->addWidget(grdSuchen, 1);
    resize(520, 300);

    // activated fires only on a choice by the user, so filling the box in Prepare does not run
    // cbIndexChange.
    connect(cbIndex, &QComboBox::activated, this, [this] { cbIndexChange(); });
    // textEdited ignores text set by code; Prepare and cbIndexChange therefore call Suchen
    // themselves.
    connect(SearchED, &QLineEdit::textEdited, this, [this] { Suchen(); });
    connect(NearestBut, &QToolButton::clicked, this, [this] { Suchen(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    grdSuchen->OnDblClick = [this](QObject*) { done(mrOk); };
    for (QWidget* W : std::initializer_list<QWidget*>{cbIndex, SearchED, NearestBut, OKBtn, CancelBtn, grdSuchen})
        W->installEventFilter(this);
}

TdlgTitelSuchen::~TdlgTitelSuchen()
{
    // The grid is a child widget and is deleted after the owned table and data source are gone, so
    // it has to let go of them first.
    grdSuchen->SetDataSource(nullptr);
}

int TdlgTitelSuchen::ShowSearch(TTable& Table, const QString& Text)
{
    Prepare(Table, Text);
    return ShowModal();
}

void TdlgTitelSuchen::Prepare(TTable& Table, const QString& Text)
{
    Caller = &Table;
    // Grid and data source are detached before the assignment below destroys the old table;
    // otherwise they would point to a dead one on a second call.
    grdSuchen->SetDataSource(nullptr);
    DataSource->SetDataSet(nullptr);
    TDatabase* Db = Table.DatabaseObject();
    tblSuchen = std::make_unique<TTable>(Db ? &Db->Session() : nullptr);
    tblSuchen->Name = QStringLiteral("tblSuchen");
    tblSuchen->SetDatabaseName(Table.DatabaseName());
    tblSuchen->SetTableName(Table.TableName());
    tblSuchen->ReadOnly = true;
    DataSource->SetDataSet(tblSuchen.get());
    tblSuchen->Open();
    tblSuchen->Refresh();
    tblSuchen->SetIndexFieldNames(QStringLiteral("Nummer"));
    grdSuchen->SetDataSource(DataSource.get());

    IndexNames.clear();
    cbIndex->clear();
    tblSuchen->IndexDefsUpdate();
    bool Erster = true;
    for (const TIndexDef& Def : tblSuchen->IndexDefs) {
        // The first index is kept as an empty name, which cbIndexChange turns into the field
        // "Nummer". Two indexes, the second named X, give the entries "" and "X".
        IndexNames << (Erster ? QString() : Def.Name);
        cbIndex->addItem(Erster ? QStringLiteral("Nummer") : IndexAnzeige(Def.Name));
        Erster = false;
    }
    cbIndex->setCurrentIndex(0);
    setWindowTitle(QStringLiteral("Wählen Sie einen Datensatz"));
    SearchED->setText(Text);
    Suchen();
}

void TdlgTitelSuchen::cbIndexChange()
{
    const int Eintrag = cbIndex->currentIndex();
    // An empty box reports -1, which must not reach IndexNames.
    if (Eintrag < 0 || Eintrag >= IndexNames.size())
        return;
    tblSuchen->SetIndexFieldNames(IndexNames[Eintrag].isEmpty() ? QStringLiteral("Nummer")
                                                                 : GetIndexFields(*tblSuchen, IndexNames[Eintrag]));
    // The typed text belonged to the old sort field, so the new order starts unfiltered.
    SearchED->clear();
    tblSuchen->First();
    Suchen();
}

// Numbers beginning with the text, whatever character follows.
void TdlgTitelSuchen::Suchen()
{
    if (!NearestBut->isChecked() || !tblSuchen->Active())
        return;
    const QString Text = SearchED->text();
    // "12" keeps "12", "120" and "12A" but not "21"; without text the whole table shows again.
    if (Text.isEmpty())
        tblSuchen->CancelRange();
    else
        tblSuchen->SetPrefixRange({}, Text);
    if (tblSuchen->IsEmpty())
        MessageBeep(TBeepKind::Warning);
}
