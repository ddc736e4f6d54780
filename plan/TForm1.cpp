/*
 * Fills one tab per catalogue table, each with its own table, data source and grid. The
 * constructor wires the three together from one row of a local list, so another tab needs another
 * row there and its members.
 */
#include "plan/TForm1.h"

#include "lib/kalvorutil/data/TDBGrid.h"

#include <QTabWidget>
#include <QVBoxLayout>

TForm1::TForm1(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    resize(600, 400);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const struct {
        const char* Seite;
        const char* Datenbank;
        const char* Tabelle;
        TTable* T;
        TDataSource* D;
        // The grids do not exist yet when the list is made, so it holds the address of the pointer
        // to fill.
        TDBGrid** Gitter;
    } Seiten[] = {
        {"jumsymb", "VozevaRaved", "GZSJUMSYM.DB", &Table1, &DataSource1, &DBGrid1},
        {"befund", "Daruze", "GZSBEFUND.DB", &Table2, &DataSource2, &DBGrid2},
        {"GZSLegende", "Daruze", "GZSLEGENDE.DB", &Table3, &DataSource3, &DBGrid3},
    };
    for (const auto& S : Seiten) {
        S.T->SetDatabaseName(QLatin1String(S.Datenbank));
        S.T->SetTableName(QLatin1String(S.Tabelle));
        S.D->SetDataSet(S.T);
        // Created without a parent; addTab makes it a child of the tab widget.
        auto* Seite = new QWidget;
        *S.Gitter = new TDBGrid(Seite);
        (*S.Gitter)->SetDataSource(S.D);
        auto* L = new QVBoxLayout(Seite);
        L->setContentsMargins(0, 0, 0, 0);
        L->addWidget(*S.Gitter);
        PageControl1->addTab(Seite, QLatin1String(S.Seite));
    }
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(PageControl1);
}
