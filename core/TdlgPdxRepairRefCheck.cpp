/*
 * Lists vouchers in a read-only grid for checking by hand. ShowReferences has FillReferences turn
 * each record into one row and then runs the dialog. The free functions shape the cell texts: they
 * put dashes into the numbers and turn the voucher kind into its name. The grid and the window are
 * sized in the constructor, from the column titles and the fixed minimum widths.
 */
#include "core/TdlgPdxRepairRefCheck.h"

#include "platform/os/Format.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Inserts "-" before the 1-based Position, or appends it when the text is shorter.
QString InsertDash(QString Text, int Position)
{
    // The 1-based position becomes a 0-based index. The minimum keeps it within the text, as
    // QString::insert would fill a gap beyond the end: "12" with position 5 gives "12-".
    Text.insert(std::min<qsizetype>(Position - 1, Text.size()), QLatin1Char('-'));
    return Text;
}

QLabel* WrappedLabel(const QString& Text, QWidget* Parent)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setWordWrap(true);
    return Label;
}

}  // namespace

QString RgNummerMitStrichen(const QString& RG_Nummer)
{
    // The second position counts the first dash: "20240100123" becomes "2024-0100123", then
    // "2024-01-00123". A short "123" ends as "123--".
    return RG_Nummer.isEmpty() ? RG_Nummer : InsertDash(InsertDash(RG_Nummer, 5), 8);
}

QString AufNummerMitStrichen(const QString& AufNummer)
{
    return AufNummer.isEmpty() ? AufNummer : InsertDash(AufNummer, 5);
}

QString BelegTypName(int BelegTyp)
{
    // The index is the voucher kind itself, so the order of the names must not change.
    static const QStringList Names = {"Rechnung", "Gutschrift", "Kulanz", "Reklamation", "Kostenvoranschlag",
                                      "Alternativ-Beleg", "Lieferschein", "Umbuchung", "Auftrag"};
    return BelegTyp >= 0 && BelegTyp < Names.size() ? Names[BelegTyp] : QString();
}

TdlgPdxRepairRefCheck::TdlgPdxRepairRefCheck(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("dlgPdxRepairRefCheck"));
    setWindowTitle(QStringLiteral("Tabellen-Reparatur"));
    Grid = new QTableWidget(0, 6, this);
    Grid->setHorizontalHeaderLabels(
        {"Beleg-Typ", "Kunden-Nr.", "Kunden-Name", "Rech.-Nr.", "Auftr.-Nr.", "Beleg-Datum"});
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Always shown, so that the width reserved for it below holds for any number of rows.
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A column is never narrower than its title.
    const int Widths[] = {100, 64, 150, 90, 90, 70};
    int Spalten = 0;
    for (int Column = 0; Column < 6; ++Column) {
        // The width is read back after setting, so Spalten sums what the grid really uses.
        Grid->setColumnWidth(Column, std::max(Widths[Column], Grid->horizontalHeader()->sectionSizeHint(Column)));
        Spalten += Grid->columnWidth(Column);
    }
    auto* OKBtn = new QPushButton(QStringLiteral("OK"), this);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(OKBtn);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(WrappedLabel(QStringLiteral("Die Konsistenz-Prüfung der Beleg-Tabelle hat Beleg-Datensätze "
                                                  "gefunden, deren Beleg-Zeilen fehlen oder fehlerhaft sind."),
                                   this));
    Layout->addWidget(WrappedLabel(QStringLiteral("Bitte prüfen sie folgende Belege manuell:"), this));
    Layout->addWidget(Grid, 1);
    Layout->addLayout(Buttons);
    // Wide enough for every column beside the scroll bar.
    const QMargins Rand = Layout->contentsMargins();
    // The minimum widths add up to 564, so 605 holds until wider titles, scroll bar, frame and
    // margins need more than 41 beyond that.
    resize(std::max(605, Spalten + Grid->verticalScrollBar()->sizeHint().width() + 2 * Grid->frameWidth() +
                             Rand.left() + Rand.right()),
           367);
}

// Expects numbers still without dashes: the records are changed in place, and filling from the
// same list again would turn "2024-0815" into "2024--0815".
void TdlgPdxRepairRefCheck::FillReferences(std::vector<TBelegRec>& List)
{
    Grid->setRowCount(int(List.size()));
    for (int Row = 0; Row < int(List.size()); ++Row) {
        TBelegRec& Rec = List[Row];
        Rec.RG_Nummer = RgNummerMitStrichen(Rec.RG_Nummer);
        Rec.AufNummer = AufNummerMitStrichen(Rec.AufNummer);
        // The cells follow the order of the header titles set in the constructor.
        const QString Cells[] = {BelegTypName(Rec.BelegTyp), Rec.Kunde, Rec.Name, Rec.RG_Nummer, Rec.AufNummer,
                                 FormatDateTime(QStringLiteral("dd.mm.yyyy"), Rec.BelegDatum)};
        // The grid takes ownership of each item and deletes the one it replaces, so filling again
        // leaks nothing.
        for (int Column = 0; Column < 6; ++Column)
            Grid->setItem(Row, Column, new QTableWidgetItem(Cells[Column]));
    }
}

int TdlgPdxRepairRefCheck::ShowReferences(std::vector<TBelegRec>& List)
{
    FillReferences(List);
    return exec();
}
