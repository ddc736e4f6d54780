#include "patients/TAdressenFrm.h"

#include "lib/jximports/controls/CommandGate.h"

#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "patients/AdressenListe.h"
#include "platform/os/Exception.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

int LastManualAddressNumber = 0;

namespace {

QPushButton* Knopf(const char* Text, QWidget* Parent)
{
    auto* B = new QPushButton(QString::fromUtf8(Text), Parent);
    B->setAutoDefault(false);
    return B;
}

// The shown name is worked out from the row, so a typed name goes to the
// split instead of into the calculated field.
class TNameDelegate : public QStyledItemDelegate {
public:
    TNameDelegate(std::function<void(const QString&)> Fertig, QObject* Parent)
        : QStyledItemDelegate(Parent), Fertig(std::move(Fertig)) {}
    void setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex&) const override
    {
        if (auto* Zeile = qobject_cast<QLineEdit*>(Editor))
            Fertig(Zeile->text());
    }

private:
    std::function<void(const QString&)> Fertig;
};

}  // namespace

TAdressenFrm::TAdressenFrm(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("AdressenFrm"));
    setWindowTitle(QStringLiteral("Adressen"));
    dsAdressen.SetDataSet(&tblAdressen);
    grdKundenListe = new TDBGrid(this);
    grdKundenListe->setObjectName(QStringLiteral("grdKundenListe"));
    grdKundenListe->SetMultiSelect(true);
    lbEmpfaenger = new QListWidget(this);
    lbEmpfaenger->setObjectName(QStringLiteral("lbEmpfaenger"));
    lbEmpfaenger->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbEmpfaenger->setContextMenuPolicy(Qt::NoContextMenu);
    btnAbbrechen = Knopf("&Abbrechen", this);
    // Reaching for "&Abbrechen" leaves a name being typed in its cell, so the
    // save question covers it rather than the name's own store on leaving.
    btnAbbrechen->setFocusPolicy(Qt::TabFocus);
    SetWayOut(*btnAbbrechen);
    btnOK = Knopf("&OK", this);
    btnNeu = Knopf("&Neu", this);
    btnLoeschen = Knopf("&Löschen", this);
    btnZufuegen = Knopf("&Zufügen", this);
    btnEntfernen = Knopf("&Entfernen", this);

    auto* Mitte = new QVBoxLayout;
    Mitte->addStretch(1);
    Mitte->addWidget(btnZufuegen);
    Mitte->addWidget(btnEntfernen);
    Mitte->addStretch(1);
    auto* Listen = new QHBoxLayout;
    Listen->addWidget(grdKundenListe, 3);
    Listen->addLayout(Mitte);
    Listen->addWidget(lbEmpfaenger, 2);
    auto* Unten = new QHBoxLayout;
    Unten->addWidget(btnNeu);
    Unten->addWidget(btnLoeschen);
    Unten->addStretch(1);
    Unten->addWidget(btnOK);
    Unten->addWidget(btnAbbrechen);
    auto* Haupt = new QVBoxLayout(this);
    Haupt->addLayout(Listen, 1);
    Haupt->addLayout(Unten);

    const auto Edge = [this](void (TAdressenFrm::*Handler)()) {
        return [this, Handler] { AtControlEdge([this, Handler] { (this->*Handler)(); }); };
    };
    // An address typed into the list and not yet left is kept by "&OK".
    connect(btnOK, &QPushButton::clicked, this, [this] {
        AtControlEdge([this] {
            if (tblAdressen.State() == dsEdit || tblAdressen.State() == dsInsert)
                tblAdressen.Post();
            done(mrOk);
        });
    });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnNeu, &QPushButton::clicked, this, Edge(&TAdressenFrm::btnNeuClick));
    connect(btnLoeschen, &QPushButton::clicked, this, Edge(&TAdressenFrm::btnLoeschenClick));
    connect(btnZufuegen, &QPushButton::clicked, this, Edge(&TAdressenFrm::btnZufuegenClick));
    connect(btnEntfernen, &QPushButton::clicked, this, Edge(&TAdressenFrm::btnEntfernenClick));
    grdKundenListe->OnDblClick = [this](QObject*) { AtControlEdge([this] { grdKundenListeDblClick(); }); };
    grdKundenListe->OnCalcCellColors = [this](QObject*, TField* Field, bool, TColor& AFont, TColor&, bool&) {
        if (!Field || Field->FieldName() != QStringLiteral("TypText") || !tblAdressen.Active())
            return;
        if (const std::optional<QColor> Farbe = AdressTypFarbe(tblAdressen.FieldByName(QStringLiteral("Typ")).AsInteger()))
            AFont = RGBColor(Farbe->red(), Farbe->green(), Farbe->blue());
    };
    grdKundenListe->setItemDelegateForColumn(1, new TNameDelegate(
        [this](const QString& Text) { AtControlEdge([&] { NameSpalteVerlassen(Text); }); }, grdKundenListe));
    grdKundenListe->OnRowChanged = [this](QObject*) { ZeilenRegeln(); };
    lbEmpfaenger->installEventFilter(this);
    lbEmpfaenger->viewport()->installEventFilter(this);
    resize(760, 420);
    FormCreate();
    // The list's columns are known once the form has set them up; the window
    // grows until the last one shows its title whole.
    grdKundenListe->setMinimumWidth(grdKundenListe->WholeColumnsWidth());
    // The recipients are whole addresses; the list keeps room for a long one
    // beside the address grid rather than what the grid leaves over.
    const int Rahmen = 2 * lbEmpfaenger->frameWidth() + lbEmpfaenger->verticalScrollBar()->sizeHint().width() + 8;
    lbEmpfaenger->setMinimumWidth(
        lbEmpfaenger->fontMetrics().horizontalAdvance(QStringLiteral("dr.hans-peter.mustermann@zahnarztpraxis-nord.de")) +
        Rahmen);
    resize(size().expandedTo(sizeHint()));
}

TAdressenFrm::~TAdressenFrm()
{
    grdKundenListe->SetDataSource(nullptr);
    tblAnreden.Close();
    tblLand.Close();
    tblAdressen.Close();
}

void TAdressenFrm::FormCreate()
{
    tblAdressen.SetDatabaseName(QStringLiteral("Daruze"));
    tblAdressen.SetTableName(QStringLiteral("ADRESSEN.DB"));
    // The window's fields; every other column of a row stays as it is.
    for (const char* Feld : {"Typ", "Nummer", "Name", "Vorname", "Ort", "Mail"})
        tblAdressen.AddDataField(QString::fromLatin1(Feld));
    tblAdressen.AddCalcField(QStringLiteral("GesName"), ftString, 82);
    tblAdressen.AddCalcField(QStringLiteral("TypText"), ftString, 12);
    tblAdressen.OnCalcFields = [this](TDataSet& D) { tblAdressenCalcFields(D); };
    tblAdressen.OnNewRecord = [this](TDataSet& D) { tblAdressenNewRecord(D); };
    tblAdressen.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
    tblAdressen.Open();
    tblAdressen.SetRange({0}, {0});
    LastManualAddressNumber = LetzteManuelleNummer(tblAdressen);
    tblAdressen.SetIndexFieldNames(QStringLiteral("Typ;Name"));
    tblAdressen.CancelRange();
    tblAdressen.SetFilter(QStringLiteral("Mail <> ''"));
    tblAdressen.SetFiltered(true);
    tblAdressen.First();
    for (auto [T, Name, Index] : {std::tuple{&tblLand, "LAENDER.DB", "Nummer"}, std::tuple{&tblAnreden, "ANREDEN.DB", "Anrede"}}) {
        T->SetDatabaseName(QStringLiteral("Daruze"));
        T->SetTableName(QString::fromLatin1(Name));
        T->SetIndexFieldNames(QString::fromLatin1(Index));
        T->Open();
    }
    grdKundenListe->SetSelected({QStringLiteral("TypText\t10\tTyp"), QStringLiteral("GesName\t29\tName"),
                                 QStringLiteral("Mail\t40\tMail-Adresse")});
    grdKundenListe->SetDataSource(&dsAdressen);
    ZeilenRegeln();
}

void TAdressenFrm::tblAdressenCalcFields(TDataSet& DataSet)
{
    const int Typ = DataSet.FieldByName(QStringLiteral("Typ")).AsInteger();
    DataSet.FieldByName(QStringLiteral("GesName"))
        .SetAsString(AdressGesName(Typ, DataSet.FieldByName(QStringLiteral("Name")).AsString(),
                                   DataSet.FieldByName(QStringLiteral("Vorname")).AsString()));
    DataSet.FieldByName(QStringLiteral("TypText")).SetAsString(AdressTypText(Typ));
}

void TAdressenFrm::tblAdressenNewRecord(TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("Typ")).SetAsInteger(0);
    DataSet.FieldByName(QStringLiteral("Nummer")).SetAsString(QString::number(++LastManualAddressNumber));
    DataSet.FieldByName(QStringLiteral("Mail")).SetAsString(QStringLiteral("@"));
}

void TAdressenFrm::ZeilenRegeln()
{
    // Only a manual address may have its name typed in place. Typing,
    // F2 or a click starts the editor; a mere change of row never does, or
    // an editor opened on the way would pull the cursor back to its row and
    // every walk over the list would stop there.
    const bool Manuell = tblAdressen.Active() && !tblAdressen.IsEmpty() && IstManuell();
    grdKundenListe->AllowDelete = Manuell;
    grdKundenListe->setEditTriggers(Manuell ? QAbstractItemView::EditTriggers(QAbstractItemView::AllEditTriggers).setFlag(QAbstractItemView::CurrentChanged, false)
                                            : QAbstractItemView::NoEditTriggers);
}

bool TAdressenFrm::IstManuell() const
{
    return tblAdressen.FieldByName(QStringLiteral("Typ")).AsInteger() == 0;
}

std::vector<TBookmark> TAdressenFrm::MarkierteZeilen() const
{
    QModelIndexList Zeilen = grdKundenListe->selectionModel()->selectedRows();
    std::sort(Zeilen.begin(), Zeilen.end(), [](const QModelIndex& A, const QModelIndex& B) { return A.row() < B.row(); });
    std::vector<TBookmark> Marken;
    for (const QModelIndex& Z : Zeilen)
        Marken.push_back(grdKundenListe->Model().RowBookmark(Z.row()));
    return Marken;
}

QStringList TAdressenFrm::Empfaenger() const
{
    QStringList Liste;
    for (int I = 0; I < lbEmpfaenger->count(); ++I)
        Liste << lbEmpfaenger->item(I)->text();
    return Liste;
}

void TAdressenFrm::btnZufuegenClick()
{
    QStringList Liste = Empfaenger();
    for (const TBookmark& Marke : MarkierteZeilen()) {
        tblAdressen.GotoBookmark(Marke);
        const QString Mail = tblAdressen.FieldByName(QStringLiteral("Mail")).AsString();
        if (EmpfaengerZufuegen(Liste, Mail))
            lbEmpfaenger->addItem(Mail);
    }
    grdKundenListe->UnselectAll();
}

void TAdressenFrm::grdKundenListeDblClick()
{
    if (tblAdressen.State() == dsEdit || tblAdressen.State() == dsInsert)
        tblAdressen.Post();
    QStringList Liste = Empfaenger();
    const QString Mail = tblAdressen.FieldByName(QStringLiteral("Mail")).AsString();
    if (EmpfaengerZufuegen(Liste, Mail))
        lbEmpfaenger->addItem(Mail);
    grdKundenListe->UnselectAll();
}

void TAdressenFrm::btnEntfernenClick()
{
    for (int I = lbEmpfaenger->count() - 1; I >= 0; --I)
        if (lbEmpfaenger->item(I)->isSelected())
            delete lbEmpfaenger->takeItem(I);
}

void TAdressenFrm::btnNeuClick()
{
    grdKundenListe->setFocus();
    NeueZeile();
}

void TAdressenFrm::NeueZeile()
{
    if (tblAdressen.State() == dsEdit || tblAdressen.State() == dsInsert)
        tblAdressen.Post();
    tblAdressen.Append();
    const QModelIndex Jetzt = grdKundenListe->currentIndex();
    if (Jetzt.isValid())
        grdKundenListe->setCurrentIndex(Jetzt.sibling(Jetzt.row(), 1));
}

QString TAdressenFrm::LoeschFrage() const
{
    return QStringLiteral("Soll der Mailempfänger \"") + tblAdressen.FieldByName(QStringLiteral("GesName")).AsString() +
           QStringLiteral("\" wirklich gelöscht werden ?");
}

void TAdressenFrm::NameSpalteVerlassen(const QString& Text)
{
    if (!IstManuell() || Text.isEmpty())
        return;
    const TNamensTeile Teile = ManuellenNamenTeilen(Text, tblAdressen.FieldByName(QStringLiteral("Name")).Size(),
                                                    tblAdressen.FieldByName(QStringLiteral("Vorname")).Size());
    // Left by Enter or Tab (not by a click into another cell): the cursor is
    // still on this row's name.
    const QModelIndex Jetzt = grdKundenListe->currentIndex();
    const bool AmNamen = Jetzt.isValid() && Jetzt.column() == 1 && Jetzt.row() == grdKundenListe->Model().CurrentRow();
    if (tblAdressen.State() != dsEdit && tblAdressen.State() != dsInsert)
        tblAdressen.Edit();
    tblAdressen.FieldByName(QStringLiteral("Name")).SetAsString(Teile.Name);
    tblAdressen.FieldByName(QStringLiteral("Vorname")).SetAsString(Teile.Vorname);
    const QString Nummer = tblAdressen.FieldByName(QStringLiteral("Nummer")).AsString();
    // "&Abbrechen", Esc and the close box decline the recipients; a name
    // taken from the open cell as the window is left is stored or dropped as
    // the user answers the form's save question, like every other way out.
    if (IsClosing())
        return;
    tblAdressen.Post();
    if (!AmNamen)
        return;
    // The stored row moves to its place by name, and the grid, reading its
    // rows anew, comes back on another one: the cursor goes on from this
    // row's name to its mail address, or the address typed next is lost.
    tblAdressen.Locate(QStringLiteral("Typ;Nummer"), QVariant(QVariantList{0, Nummer}), 0);
    const int Zeile = grdKundenListe->Model().CurrentRow();
    if (Zeile < 0)
        return;
    grdKundenListe->selectionModel()->setCurrentIndex(grdKundenListe->Model().index(Zeile, 2),
                                                      QItemSelectionModel::NoUpdate);
    // The name's editor went with the rows; the keys go to the grid again.
    grdKundenListe->setFocus();
}

void TAdressenFrm::btnLoeschenClick()
{
    const std::vector<TBookmark> Marken = MarkierteZeilen();
    for (const TBookmark& Marke : Marken) {
        tblAdressen.GotoBookmark(Marke);
        const int Typ = tblAdressen.FieldByName(QStringLiteral("Typ")).AsInteger();
        if (Typ != 0)
            throw Exception(QStringLiteral("Ein Stammdatensatz (") + AdressTypText(Typ) +
                            QStringLiteral(") kann nicht gelöscht werden!"));
        if (MessageDlg(LoeschFrage(), mtConfirmation, mbYes | mbNo) == mrYes)
            tblAdressen.Delete();
    }
    grdKundenListe->UnselectAll();
}

bool TAdressenFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == lbEmpfaenger && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
        btnEntfernenClick();
        return true;
    }
    if (Watched == lbEmpfaenger->viewport() && Event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::RightButton) {
        if (QListWidgetItem* Zeile = lbEmpfaenger->itemAt(static_cast<QMouseEvent*>(Event)->position().toPoint()))
            lbEmpfaenger->setCurrentItem(Zeile, QItemSelectionModel::NoUpdate);
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
