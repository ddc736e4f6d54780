/*
 * Shows the jumbos of a catalogue folder in a read-only grid and lets the user pick one as a
 * template. The grid reads Vorlagen.dsJumbo, so the row left current when the dialog ends is the
 * choice the caller reads through TemplateJumbo. OK and a double click end the dialog alike;
 * JumboSuchErzeugen builds it on the configured data folder.
 */
#include "plan/TdlgJumboSuch.h"

#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/help/HelpService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// An entry is field name, width and an optional heading, split by tabs. The loops add 32 narrow
// columns, one per quadrant and tooth: 4 and 8 give "Zahn48", width 2, heading "48". %1 and %2
// both occur twice, and one arg call fills both places of its marker.
QStringList Spalten()
{
    QStringList S{QStringLiteral("Planung\t7"),     QStringLiteral("Bezeichnung\t40"),
                  QStringLiteral("Kostentraeger\t4\tKoTr"), QStringLiteral("Jumbotyp\t4\tTyp"),
                  QStringLiteral("KdNum\t8"),       QStringLiteral("Modell\t6")};
    for (int Quadrant = 1; Quadrant <= 4; ++Quadrant)
        for (int Zahn = 1; Zahn <= 8; ++Zahn)
            S << QStringLiteral("Zahn%1%2\t2\t%1%2").arg(Quadrant).arg(Zahn);
    return S;
}
}  // namespace

TdlgJumboSuch::TdlgJumboSuch(const QString& DataFolder, QWidget* Owner) : TForm(Owner), Vorlagen(DataFolder)
{
    setObjectName(QStringLiteral("dlgJumboSuch"));
    setWindowTitle(QStringLiteral("Jumbo als Vorlage einlesen"));
    resize(900, 420);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(&Vorlagen.dsJumbo);
    DBGrid1->SetSelected(Spalten());
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->OnDblClick = [this](QObject*) { SetModalResult(mrOk); };

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnHilfe->setObjectName(QStringLiteral("btnHilfe"));
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { HelpService().ShowContext(HelpContext); });

    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnOK);
    Knoepfe->addWidget(btnCancel);
    Knoepfe->addWidget(btnHilfe);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(DBGrid1, 1);
    Layout->addLayout(Knoepfe);
}

bool TdlgJumboSuch::Execute()
{
    // A table already open is not reopened and keeps its current row.
    if (!Vorlagen.tblJumbo.Active())
        Vorlagen.tblJumbo.Open();
    return ShowModal() == mrOk;
}

std::unique_ptr<TJumboSuch> JumboSuchErzeugen(TTable& CatalogueJumbo)
{
    // No owner widget is passed, so the returned pointer alone frees the dialog.
    auto Dialog = std::make_unique<TdlgJumboSuch>(Settings.DatenPfad);
    Dialog->CatalogueJumbo = &CatalogueJumbo;
    return Dialog;
}
