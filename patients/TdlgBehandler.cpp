#include "patients/TdlgBehandler.h"

#include "core/TfrmMain.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "patients/BehandlerDatei.h"
#include "platform/help/HelpContext.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The salutation column offers the salutations in a drop-down of 12 rows;
// any other text may still be typed.
class TAnredeDelegate : public QStyledItemDelegate {
public:
    TAnredeDelegate(const QStringList& Anreden, QObject* Parent) : QStyledItemDelegate(Parent), Anreden(Anreden) {}
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* Box = new QComboBox(Parent);
        Box->setEditable(true);
        Box->setMaxVisibleItems(12);
        Box->addItems(Anreden);
        return Box;
    }
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        auto* Box = static_cast<QComboBox*>(Editor);
        Box->setCurrentText(Index.data(Qt::EditRole).toString());
        // Typing replaces the salutation, as in the other columns.
        Box->lineEdit()->selectAll();
    }
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        Model->setData(Index, static_cast<QComboBox*>(Editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList Anreden;
};

}  // namespace

TdlgBehandler::TdlgBehandler(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("dlgBehandler"));
    setWindowTitle(QStringLiteral("Behandler bearbeiten"));
    dsBehandler.SetDataSet(&tblBehandler);
    grdBehandler = new TDBGrid(this);
    grdBehandler->setObjectName(QStringLiteral("grdBehandler"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setToolTip(QStringLiteral("Daten speichern und beenden"));
    btnAbbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    btnAbbruch->setToolTip(QStringLiteral("Bearbeitung ohne Änderung abbrechen"));
    btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    HelpContext = 95;
    for (QPushButton* B : {btnOK, btnAbbruch, btnHilfe})
        B->setAutoDefault(false);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnOK);
    Knoepfe->addWidget(btnAbbruch);
    Knoepfe->addWidget(btnHilfe);
    auto* Haupt = new QVBoxLayout(this);
    Haupt->addWidget(grdBehandler, 1);
    Haupt->addLayout(Knoepfe);
    connect(btnOK, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnOKClick(); }); });
    connect(btnAbbruch, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnAbbruchClick(); }); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { AtControlEdge([this] { ApplicationHelpRequest(HelpContext); }); });
    FormCreate();
    // Wide enough for all four columns, the last title included.
    const QMargins Rand = Haupt->contentsMargins();
    resize(std::max(640, grdBehandler->WholeColumnsWidth() + Rand.left() + Rand.right()), 360);
    for (QWidget* W : findChildren<QWidget*>())
        W->installEventFilter(this);
}

TdlgBehandler::~TdlgBehandler()
{
    grdBehandler->SetDataSource(nullptr);
}

void TdlgBehandler::FormCreate()
{
    tblAnreden.SetDatabaseName(QStringLiteral("Daruze"));
    tblAnreden.SetTableName(QStringLiteral("ANREDEN.DB"));
    tblAnreden.SetIndexFieldNames(QStringLiteral("Anrede"));
    tblAnreden.Open();
    for (tblAnreden.First(); !tblAnreden.Eof(); tblAnreden.Next())
        AnredenListe.append(tblAnreden.FieldByName(QStringLiteral("Anrede")).AsString());
    tblBehandler.SetDatabaseName(QStringLiteral("Daruze"));
    tblBehandler.SetTableName(QStringLiteral("BEHANDLER.DB"));
    tblBehandler.SetIndexFieldNames(QStringLiteral("NummerBehandler"));
    // Every post, by "OK" or by leaving a row in the grid, turns a number
    // away that exists already.
    tblBehandler.BeforePost = [this](TDataSet&) { BehandlerVorPost(tblBehandler); };
    tblBehandler.OnPostError = [this](TDataSet&, EDatabaseError& E, TDataAction& Action) {
        BehandlerPostFehler(tblBehandler, E, Action);
    };
    tblBehandler.Open();
    grdBehandler->SetSelected({QStringLiteral("NummerBehandler\t10\tNummer"), QStringLiteral("Anrede\t30\tAnrede"),
                               QStringLiteral("Name\t30\tName"), QStringLiteral("KZVNummer\t20\tKZVNummer")});
    grdBehandler->SetDataSource(&dsBehandler);
    grdBehandler->setItemDelegateForColumn(1, new TAnredeDelegate(AnredenListe, grdBehandler));
    // A click that stores a row sorts the rows anew before the clicked cell
    // is highlighted, so the highlight would land on the row that moved into
    // the clicked place; it belongs to the current cell.
    QItemSelectionModel* Auswahl = grdBehandler->selectionModel();
    connect(Auswahl, &QItemSelectionModel::selectionChanged, this, [Auswahl] {
        const QModelIndex Aktuell = Auswahl->currentIndex();
        if (Aktuell.isValid() && !Auswahl->isSelected(Aktuell))
            Auswahl->select(Aktuell, QItemSelectionModel::ClearAndSelect);
    });
}

void TdlgBehandler::btnOKClick()
{
    // F4 moves no focus: a cell still being typed into must count before
    // anything is decided.
    grdBehandler->CommitEditor();
    if (BehandlerOk(tblBehandler))
        SetModalResult(mrOk);
    else
        ZurKorrektur();
}

void TdlgBehandler::btnAbbruchClick()
{
    SetModalResult(mrCancel);
}

void TdlgBehandler::FormCloseQuery(bool& CanClose)
{
    if (ModalResult() == mrOk)
        return;
    grdBehandler->CommitEditor();
    CanClose = false;
    AtControlEdge([&] { CanClose = BehandlerAbbruch(tblBehandler) != 0; });
    if (!CanClose)
        ZurKorrektur();
}

void TdlgBehandler::ZurKorrektur()
{
    // The row could not be stored, or the user went back to it.
    if (grdBehandler->currentIndex().isValid())
        grdBehandler->setCurrentIndex(grdBehandler->model()->index(grdBehandler->currentIndex().row(), 0));
    grdBehandler->setFocus();
}

void TdlgBehandler::FormClose(TCloseAction&)
{
    // What is still pending now is a row nobody typed into, or one the user
    // chose to drop.
    if (tblBehandler.State() == dsEdit || tblBehandler.State() == dsInsert)
        tblBehandler.Cancel();
}

bool TdlgBehandler::eventFilter(QObject* Watched, QEvent* Event)
{
    if (PreviewKey(
            Event, [&](int Key, Qt::KeyboardModifiers Shift) { return FormKeyDown(Watched, Key, Shift); }))
        return true;
    return QDialog::eventFilter(Watched, Event);
}

bool TdlgBehandler::FormKeyDown(QObject* Control, int Key, Qt::KeyboardModifiers Shift)
{
    const Qt::KeyboardModifiers Held = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Held != Qt::NoModifier || Control == grdBehandler || Control == grdBehandler->viewport())
            return false;
        focusNextChild();
        return true;
    case Qt::Key_Escape:
        btnAbbruchClick();
        return true;
    case Qt::Key_F4:
        btnOKClick();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (Held != Qt::ControlModifier)
            return false;
        Key == Qt::Key_Down ? focusNextChild() : focusPreviousChild();
        return true;
    default:
        return false;
    }
}
