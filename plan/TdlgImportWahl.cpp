/*
 * Fills the shared pick list with the columns for jumbo and name and puts a panel above it that
 * shows the code being translated. The caller sets the panel's texts, and two helpers supply the
 * measurements for placing the window.
 */
#include "plan/TdlgImportWahl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TdlgImportWahl::TdlgImportWahl(TDataSource* Uebersetzungen, QWidget* Owner)
    : TAuswahlListe(QStringLiteral("dlgImportWahl"), QStringLiteral("Import Auswahl"), Uebersetzungen,
                    {QStringLiteral("Jumbo\t7"), QStringLiteral("Bezeichnung\t50")}, Owner)
{
    resize(430, 190);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* PanelLayout = new QHBoxLayout(Panel1);
    PanelLayout->setContentsMargins(4, 2, 4, 2);
    PanelLayout->addWidget(new QLabel(QStringLiteral("Symbol :"), Panel1));
    lblSymbol = new QLabel(Panel1);
    lblSymbol->setObjectName(QStringLiteral("lblSymbol"));
    PanelLayout->addWidget(lblSymbol, 1);
    pnlDSWIN = new QLabel(Panel1);
    pnlDSWIN->setObjectName(QStringLiteral("pnlDSWIN"));
    // An explicitly hidden child stays hidden when the dialog is shown, so the label appears only
    // after DsWinZeigen.
    pnlDSWIN->hide();
    PanelLayout->addWidget(pnlDSWIN);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(Panel1);
    Layout->addWidget(DBGrid1, 1);
}

int TdlgImportWahl::TitelBreite() const
{
    // The title bar's font is the window system's; the application font in
    // bold is as wide or wider. Icon and the three buttons take the rest.
    QFont Titel = QApplication::font();
    Titel.setBold(true);
    return QFontMetrics(Titel).horizontalAdvance(windowTitle()) + 180;
}

void TdlgImportWahl::SymbolZeigen(const QString& Kuerzel)
{
    lblSymbol->setText(Kuerzel);
}

void TdlgImportWahl::DsWinZeigen(const QString& Text)
{
    pnlDSWIN->setText(Text);
    pnlDSWIN->show();
}

QRect ImportWahlLage(int Zeilen, const QPoint& Panel1LinksOben, int Panel1Breite, int Breite)
{
    // With the panel at (100, 50), 600 wide, a list 430 wide and 5 rows, the result starts at
    // (270, 50) and is 110 high. A list wider than the panel reaches out past its left edge.
    return QRect(Panel1LinksOben.x() + Panel1Breite - Breite, Panel1LinksOben.y(), Breite, Zeilen * 16 + 30);
}
