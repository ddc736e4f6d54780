/*
 * Shows groups, symbols and jumbos in three read-only grids and closes with OK. The rows come from
 * data sources of the caller; the dialog neither opens tables nor records the chosen row, so the
 * choice lies in where the caller's datasets stand when it closes. A helper gives the three grids
 * the same behaviour and the same grey drawing. The panel with the symbol's name stays hidden
 * until SymbolZeigen is called.
 */
#include "plan/TdlgRVJumboAuswahl.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/AuswahlGitter.h"
#include "platform/engine/TDataSet.h"
#include "platform/engine/TDataSource.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The grid gets Owner as its Qt parent, which deletes it, so callers must not.
TDBGrid* Liste(QWidget* Owner, const char* Name, TDataSource* Quelle, const QStringList& Spalten)
{
    auto* G = new TDBGrid(Owner);
    G->setObjectName(QLatin1String(Name));
    G->SetDataSource(Quelle);
    G->SetSelected(Spalten);
    G->SetReadOnly(true);
    // Marks whole rows, since the choice here is a record and not a single cell.
    G->SetRowSelect(true);
    G->verticalHeader()->hide();
    // Rows hidden in the catalogue are drawn grey.
    VerborgeneGrauZeichnen(*G, [](const TDataSet& Zeile) { return AusblendMarke(Zeile); });
    return G;
}
}  // namespace

TdlgRVJumboAuswahl::TdlgRVJumboAuswahl(TDataSource* Gruppen, TDataSource* Symbole, TDataSource* Jumbos,
                                       QWidget* Owner)
    : TForm(Owner)
{
    setObjectName(QStringLiteral("dlgRVJumboAuswahl"));
    setWindowTitle(QStringLiteral("Regelversorgungs-Symbol-Auswahl"));
    resize(640, 420);
    pnlSymbol = new QWidget(this);
    pnlSymbol->setObjectName(QStringLiteral("pnlSymbol"));
    auto* PanelLayout = new QHBoxLayout(pnlSymbol);
    PanelLayout->setContentsMargins(4, 2, 4, 2);
    PanelLayout->addWidget(new QLabel(QStringLiteral("Symbol :"), pnlSymbol));
    lblSymbol = new QLabel(pnlSymbol);
    lblSymbol->setObjectName(QStringLiteral("lblSymbol"));
    PanelLayout->addWidget(lblSymbol, 1);
    // Hidden from the start, so a caller that names no symbol gets no empty caption line.
    pnlSymbol->hide();

    // Each column is given as field name, width and, if wanted, a heading, separated by tabs.
    grdGruppen = Liste(this, "grdGruppen", Gruppen, {QStringLiteral("Beschreibung\t30\tPlanungsgruppe")});
    grdSymbole = Liste(this, "grdSymbole", Symbole,
                       {QStringLiteral("Planung\t7"), QStringLiteral("Beschreibung\t40\tJumbo-Bezeichnung")});
    grdJumbos = Liste(this, "grdJumbos", Jumbos,
                      {QStringLiteral("Planung\t7"), QStringLiteral("Bezeichnung\t50\tAuswahl-Jumbo-Bezeichnung")});
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });

    auto* Oben = new QHBoxLayout;
    // The stretch factors 1 and 2 give the groups about a third of the width and the symbols the
    // rest.
    Oben->addWidget(grdGruppen, 1);
    Oben->addWidget(grdSymbole, 2);
    auto* Unten = new QHBoxLayout;
    Unten->addStretch(1);
    Unten->addWidget(btnOK);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(pnlSymbol);
    Layout->addLayout(Oben, 1);
    Layout->addWidget(grdJumbos, 1);
    Layout->addLayout(Unten);
}

void TdlgRVJumboAuswahl::SymbolZeigen(const QString& Kuerzel)
{
    // May be called again: the text is replaced and the panel stays shown.
    lblSymbol->setText(Kuerzel);
    pnlSymbol->show();
}
