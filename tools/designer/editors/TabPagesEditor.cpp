/*
 * Edits the tabs of a notebook component in a dialog with two stacked pages, a grid that lists
 * them and a form for one tab. The grid is a copy: FillGrid rebuilds it from the component, and
 * edits go out through the four functions in FOps, after which the grid is filled again. Adding
 * and editing share the form, and its headline text tells btnOKClick which of the two is under
 * way. Selecting a row also selects that tab in the component, except while FillGrid has the
 * grid's signals blocked.
 */
#include "tools/designer/editors/TabPagesEditor.h"

#include "lib/jximports/controls/JXTabPages.h"
#include "lib/jximports/system/MessageDlg.h"

#include <QColorDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace DesignTime {

namespace {

// The colour column: the cell cleared, then a swatch inset by 3 pixels with
// a black outline.
class TSwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The base colour is used for a selected row as well, so the highlight never tints the
        // swatch.
        Painter->fillRect(Option.rect, Option.palette.base());
        // The right and bottom edges give up 4 because drawRect with a one pixel pen reaches one
        // pixel past the rectangle's size. A 45 by 17 cell at 0,0 gives 38 by 10 at 3,3; the
        // outline covers x 3 to 41 and y 3 to 13, leaving 3 pixels on every side.
        const QRect R = Option.rect.adjusted(3, 3, -4, -4);
        Painter->setPen(Qt::black);
        Painter->setBrush(ColorToQColor(TColor(Index.data(Qt::UserRole).toInt())));
        Painter->drawRect(R);
    }
};

QPushButton* Button(QWidget* Parent, const QString& Text, int X, int Y, int W = 90)
{
    auto* B = new QPushButton(Text, Parent);
    B->setGeometry(X, Y, W, 25);
    return B;
}

}  // namespace

TTabPageOps DirectTabPageOps(TJXTabPages& Pages)
{
    // The functions can be copied and kept longer than the notebook lives. The QPointer turns null
    // when the notebook is destroyed, and each call then does nothing.
    QPointer<TJXTabPages> Held(&Pages);
    // The order must be that of the struct's fields: Insert, Delete, Move, Replace. Insert takes
    // the colour before the help context, Replace takes them the other way round.
    return {[Held](int Position, const QString& Line, TColor Color, int HelpContext) {
                if (Held)
                    Held->InsertTab(Position, Line, Color, HelpContext);
            },
            [Held](int Position) {
                if (Held)
                    Held->DeleteTab(Position);
            },
            [Held](int Position, int Direction) {
                if (Held)
                    Held->SwapTab(Position, Direction);
            },
            [Held](int Position, const QString& Line, int HelpContext, TColor Color) {
                if (Held)
                    Held->ReplaceTab(Position, Line, HelpContext, Color);
            }};
}

// Component must not be null, since it is dereferenced here to build the operations.
TJXTabPagesEditorForm::TJXTabPagesEditorForm(TJXTabPages* Component, QWidget* Parent)
    : TJXTabPagesEditorForm(Component, DirectTabPageOps(*Component), Parent)
{
}

// Component is kept as a plain pointer and must outlive the dialog. All four functions in Ops must
// be set, because the button handlers call them without checking.
TJXTabPagesEditorForm::TJXTabPagesEditorForm(TJXTabPages* Component, TTabPageOps Ops, QWidget* Parent)
    : QDialog(Parent), FComponent(Component), FOps(std::move(Ops))
{
    setWindowTitle(QStringLiteral("Items bearbeiten"));
    setFixedSize(470, 260);
    Notebook = new QStackedWidget(this);
    Notebook->setGeometry(0, 0, 470, 260);

    // The pages belong to the dialog before their buttons are made, or a
    // default button would not be the dialog's.
    auto* GridPage = new QWidget(Notebook);
    GridPage->setObjectName(QStringLiteral("Grid"));
    Grid = new QTableWidget(0, 4, GridPage);
    Grid->setGeometry(8, 8, 360, 244);
    Grid->setHorizontalHeaderLabels({QStringLiteral("Caption"), QStringLiteral("Hint"), QStringLiteral("HelpCtxt"),
                                     QStringLiteral("Color")});
    // "HelpCtxt" needs more room than its numbers.
    const int Widths[4] = {95, 140, 65, 45};
    for (int C = 0; C < 4; ++C)
        Grid->setColumnWidth(C, Widths[C]);
    Grid->verticalHeader()->setMinimumSectionSize(17);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setDefaultSectionSize(17);
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; a double click is thus free to open the edit page, where
    // all of a tab's values are changed together.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate, so the grid is made its parent to have it
    // deleted.
    Grid->setItemDelegateForColumn(3, new TSwatchDelegate(Grid));
    btnEditieren = Button(GridPage, QStringLiteral("&Editieren"), 374, 8);
    btnEditieren->setDefault(true);
    btnHinzufuegen = Button(GridPage, QStringLiteral("&Hinzufügen"), 374, 38);
    btnLoeschen = Button(GridPage, QStringLiteral("&Löschen"), 374, 68);
    btnAufwaerts = Button(GridPage, QStringLiteral("A&ufwärts"), 374, 108);
    btnAbwaerts = Button(GridPage, QStringLiteral("A&bwärts"), 374, 138);
    btnSchliessen = Button(GridPage, QStringLiteral("&Schliessen"), 374, 227);
    // The order of the addWidget calls fixes the page numbers ShowPage uses: the grid is 0, the
    // edit page 1.
    Notebook->addWidget(GridPage);

    auto* EditPage = new QWidget(Notebook);
    EditPage->setObjectName(QStringLiteral("Edit"));
    lblHeadline = new QLabel(EditPage);
    lblHeadline->setGeometry(16, 12, 300, 20);
    QFont Bold = lblHeadline->font();
    Bold.setBold(true);
    lblHeadline->setFont(Bold);
    // The label sits 3 pixels lower than its field so that their middles meet: 3 plus half of 17
    // and half of 23 are both 11.5.
    auto Row = [EditPage](const QString& Caption, int Y) {
        (new QLabel(Caption, EditPage))->setGeometry(16, Y + 3, 90, 17);
        auto* E = new QLineEdit(EditPage);
        E->setGeometry(110, Y, 250, 23);
        return E;
    };
    edtCaption = Row(QStringLiteral("Caption:"), 44);
    edtHint = Row(QStringLiteral("Hint:"), 76);
    edtHelpContext = Row(QStringLiteral("HelpContext:"), 108);
    (new QLabel(QStringLiteral("Color:"), EditPage))->setGeometry(16, 143, 90, 17);
    shpColor = new QLabel(EditPage);
    shpColor->setGeometry(110, 140, 45, 23);
    shpColor->setFrameShape(QFrame::Box);
    // Without this the label would not paint its Window colour, which is how SetSwatch shows the
    // chosen colour.
    shpColor->setAutoFillBackground(true);
    btnColor = Button(EditPage, QStringLiteral("ändern"), 165, 139, 75);
    btnOK = Button(EditPage, QStringLiteral("&OK"), 110, 190);
    btnOK->setDefault(true);
    btnAbbrechen = Button(EditPage, QStringLiteral("&Abbrechen"), 210, 190);
    Notebook->addWidget(EditPage);

    connect(btnEditieren, &QPushButton::clicked, this, &TJXTabPagesEditorForm::btnEditierenClick);
    // The row and column of the signal are dropped; the handler works on the current row, which
    // the first press has already set.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, &TJXTabPagesEditorForm::btnEditierenClick);
    connect(btnHinzufuegen, &QPushButton::clicked, this, &TJXTabPagesEditorForm::btnHinzufuegenClick);
    connect(btnLoeschen, &QPushButton::clicked, this, &TJXTabPagesEditorForm::btnLoeschenClick);
    connect(btnAufwaerts, &QPushButton::clicked, this, &TJXTabPagesEditorForm::btnAufwaertsClick);
    connect(btnAbwaerts, &QPushButton::clicked, this, &TJXTabPagesEditorForm::btnAbwaertsClick);
    // Nothing is left to apply on closing, as each OK, deletion or move has taken effect at once.
    // Changed() tells the caller whether there was one.
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOK, &QPushButton::clicked, this, &TJXTabPagesEditorForm::btnOKClick);
    connect(btnAbbrechen, &QPushButton::clicked, this, &TJXTabPagesEditorForm::btnAbbrechenClick);
    connect(btnColor, &QPushButton::clicked, this, [this] {
        const QColor C = QColorDialog::getColor(ColorToQColor(FSwatch), this);
        // The colour is invalid when the colour dialog was cancelled; the swatch then stays as it
        // was.
        if (C.isValid())
            SetSwatch(QColorToColor(C));
    });
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int Row) {
        // Selecting a row selects that tab in the component.
        if (Row >= 0 && Row != FComponent->Index()) {
            try {
                FComponent->SetIndex(std::int16_t(Row));
            } catch (const std::exception&) {
                // A tab without page: the strip keeps the new index.
            }
        }
    });
    FillGrid();
    // Making btnOK the default above took that role from btnEditieren; this gives it back for the
    // grid page.
    ShowPage(0);
}

// Gives -1 when the grid has no current cell, which the callers have to handle.
int TJXTabPagesEditorForm::Selected() const
{
    return Grid->currentRow();
}

// A row outside the grid is ignored. Unless signals are blocked, a change of row here also
// switches the component's tab.
void TJXTabPagesEditorForm::Select(int Row)
{
    if (Row >= 0 && Row < Grid->rowCount())
        Grid->setCurrentCell(Row, 0);
}

void TJXTabPagesEditorForm::FillGrid()
{
    const QStringList& Lines = FComponent->Items();
    // Refilling and restoring the selection would otherwise fire currentCellChanged and write a
    // row back to the component while the grid is only half filled.
    const QSignalBlocker Block(Grid);
    Grid->setRowCount(int(Lines.size()));
    for (int R = 0; R < Lines.size(); ++R) {
        const QString& Line = Lines[R];
        // An item holds caption and hint in one string, split at the first equals sign:
        // "Start=Main page" gives "Start" and "Main page", and "a=b=c" gives "a" and "b=c".
        // Without the sign the whole line is the caption.
        const qsizetype Eq = Line.indexOf(QLatin1Char('='));
        // A tab may have no page; it is then listed with help context 0 and the notebook's own
        // colour.
        TJXTabPage* Page = FComponent->Page(R);
        const int Help = Page ? Page->HelpContext : 0;
        const TColor Color = Page ? Page->Color() : FComponent->Color();
        Grid->setItem(R, 0, new QTableWidgetItem(Eq < 0 ? Line : Line.left(Eq)));
        Grid->setItem(R, 1, new QTableWidgetItem(Eq < 0 ? QString() : Line.mid(Eq + 1)));
        Grid->setItem(R, 2, new QTableWidgetItem(QString::number(Help)));
        auto* ColorItem = new QTableWidgetItem(QString::number(Color));
        // The swatch delegate and btnEditierenClick read the colour from this role, not from the
        // cell's text.
        ColorItem->setData(Qt::UserRole, int(Color));
        Grid->setItem(R, 3, ColorItem);
    }
    Select(std::clamp(int(FComponent->Index()), 0, int(Lines.size()) - 1));
}

void TJXTabPagesEditorForm::SetSwatch(TColor Color)
{
    // FSwatch is the value btnOKClick hands on; the label only displays it.
    FSwatch = Color;
    QPalette P = shpColor->palette();
    P.setColor(QPalette::Window, ColorToQColor(Color));
    shpColor->setPalette(P);
}

void TJXTabPagesEditorForm::btnHinzufuegenClick()
{
    lblHeadline->setText(QStringLiteral("Tab hinzufügen"));
    edtCaption->clear();
    edtHint->clear();
    edtHelpContext->clear();
    SetSwatch(FComponent->Color());
    ShowPage(1);
}

void TJXTabPagesEditorForm::ShowPage(int Index)
{
    Notebook->setCurrentIndex(Index);
    // The button clicked is on the page just hidden: it would stay the
    // dialog's default, and Enter would do nothing; and without the focus
    // set, typing would go wherever the hidden button hands it.
    if (Index == 1) {
        btnOK->setDefault(true);
        edtCaption->setFocus();
    } else {
        btnEditieren->setDefault(true);
        Grid->setFocus();
    }
}

void TJXTabPagesEditorForm::btnEditierenClick()
{
    const int Row = Selected();
    if (Row < 0)
        return;
    lblHeadline->setText(QStringLiteral("Tab bearbeiten"));
    // The fields are filled from the grid, not from the component, so every change to the tabs has
    // to be followed by FillGrid.
    edtCaption->setText(Grid->item(Row, 0)->text());
    edtHint->setText(Grid->item(Row, 1)->text());
    edtHelpContext->setText(Grid->item(Row, 2)->text());
    SetSwatch(TColor(Grid->item(Row, 3)->data(Qt::UserRole).toInt()));
    ShowPage(1);
}

void TJXTabPagesEditorForm::btnOKClick()
{
    // The reverse of the split in FillGrid. An empty hint adds no equals sign, so "Start" alone
    // stays "Start".
    const QString Line = edtHint->text().isEmpty() ? edtCaption->text()
                                                   : edtCaption->text() + QLatin1Char('=') + edtHint->text();
    const int Help = edtHelpContext->text().toInt();  // 0 when not a number
    // With no row selected, -1 becomes 0 and a new tab goes to the front; otherwise it is inserted
    // at the selected row's position.
    const int Row = std::max(Selected(), 0);
    // The headline serves as the mode flag. Its text must stay identical to the one
    // btnEditierenClick sets, or an edit would be inserted as a new tab.
    if (lblHeadline->text() == QLatin1String("Tab bearbeiten"))
        FOps.Replace(Row, Line, Help, FSwatch);
    else
        FOps.Insert(Row, Line, FSwatch, Help);
    FChanged = true;
    ShowPage(0);
    FillGrid();
    // FillGrid went back to the component's own index with signals blocked. This call runs
    // unblocked, so the component follows to the tab just added or edited.
    Select(Row);
}

void TJXTabPagesEditorForm::btnAbbrechenClick()
{
    // No operation is called and FChanged stays untouched, so only the typed values are dropped.
    edtCaption->clear();
    edtHint->clear();
    edtHelpContext->clear();
    SetSwatch(FComponent->Color());
    ShowPage(0);
}

void TJXTabPagesEditorForm::btnLoeschenClick()
{
    // The last remaining tab is refused before the question is asked.
    if (FComponent->Items().size() < 2) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("TJXTabPages benötigt mindestens ein TabPage!"), mtWarning, mbOK);
        return;
    }
    MessageBeep(TBeepKind::Question);
    if (MessageDlg(QStringLiteral("TabPage mit allen Komponenten löschen?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    const int Row = Selected();
    if (Row < 0)
        return;
    FOps.Delete(Row);
    FChanged = true;
    // No row is selected afterwards, unlike in the other handlers: FillGrid takes over whichever
    // index the component has after the deletion.
    FillGrid();
}

void TJXTabPagesEditorForm::btnAufwaertsClick()
{
    const int Row = Selected();
    // Covers both the top row, which has no neighbour above, and -1 for no selection.
    if (Row <= 0) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    FOps.Move(Row, -1);
    FChanged = true;
    FillGrid();
    // The selection follows the moved tab, so repeated clicks carry it further: from row 2 it
    // swaps with row 1 and row 1 is selected.
    Select(Row - 1);
}

void TJXTabPagesEditorForm::btnAbwaertsClick()
{
    const int Row = Selected();
    // With 4 rows, row 3 is the last and has no neighbour below to swap with.
    if (Row < 0 || Row >= Grid->rowCount() - 1) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    FOps.Move(Row, +1);
    FChanged = true;
    FillGrid();
    Select(Row + 1);
}

}  // namespace DesignTime
