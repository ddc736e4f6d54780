/*
 * Shows a station's mail box and turns clicks and drops into calls on Box, which holds the folders
 * and the mail table. Choosing a tree node runs trvKontenChange, which loads that folder into
 * Box.tblEMail; ListeZeigen copies the rows into the grid, and ZeileGewaehlt puts the table back
 * on the chosen row and shows its texts. Changes to the filing folders are made in the tree first,
 * then written by BaumSpeichern. Server work runs under ServerBeschaeftigt: a close asked for
 * meanwhile is noted in FormCloseQuery and carried out by NachServerArbeit once the flag is down.
 */
#include "patients/TfrmVerbindung.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMailVersenden.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "patients/TfrmVerbindungLocal.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

TfrmVerbindung* frmVerbindung = nullptr;

namespace {

QString Quoted(const QString& Text)
{
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

// Makes a tree node with its folder number under Qt::UserRole, where KontoVon reads it. The node
// has no parent yet, so the caller must put it into the tree, which then owns it.
QTreeWidgetItem* Eintrag(const QString& Text, int Konto)
{
    auto* I = new QTreeWidgetItem(QStringList{Text});
    I->setData(0, Qt::UserRole, Konto);
    return I;
}

// Wait cursor for the length of a scope. Qt stacks override cursors, so each set needs its
// restore; the destructor gives it on an early return or an exception too.
struct Sanduhr {
    Sanduhr() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sanduhr() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// ---------------------------------------------------------------------------

void TKontenBaum::dragEnterEvent(QDragEnterEvent* Event)
{
    // Decides by the source of the drag alone, because the node under the mouse changes as it
    // moves; dragMoveEvent judges the target.
    if (Event->source() == this || (MailQuelle && Event->source() == MailQuelle))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

// Asks anew for each position: a folder must pass DarfOrdnerHin, while mails may go onto any node
// except the two headings, which hold no mails. Without the hook, or over empty space, the drop is
// refused.
void TKontenBaum::dragMoveEvent(QDragMoveEvent* Event)
{
    QTreeWidgetItem* Ziel = itemAt(Event->position().toPoint());
    bool Ok = false;
    if (Event->source() == this)
        Ok = DarfOrdnerHin && DarfOrdnerHin(currentItem(), Ziel);
    else if (MailQuelle && Event->source() == MailQuelle)
        Ok = Ziel && TfrmVerbindung::KontoVon(Ziel) != KontoPostfach && TfrmVerbindung::KontoVon(Ziel) != KontoAblagen;
    if (Ok)
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TKontenBaum::dropEvent(QDropEvent* Event)
{
    QTreeWidgetItem* Ziel = itemAt(Event->position().toPoint());
    // The tree is never rearranged by Qt itself: the drop is ours.
    Event->setDropAction(Qt::IgnoreAction);
    // With the action set to ignore, the drag does not end as a move, so the view that started it
    // leaves its own rows alone.
    Event->accept();
    if (Event->source() == this) {
        // The dragged folder is the tree's current item, since pressing on a node to drag it makes
        // it current. The check is made again here, at the place of the drop itself.
        if (OrdnerAbgelegt && DarfOrdnerHin && DarfOrdnerHin(currentItem(), Ziel))
            OrdnerAbgelegt(currentItem(), Ziel);
    } else if (MailQuelle && Event->source() == MailQuelle && Ziel && MailsAbgelegt) {
        MailsAbgelegt(Ziel);
    }
}

// ---------------------------------------------------------------------------

TfrmVerbindung::TfrmVerbindung(TSession* Session, TKalvorMail& Client_, TJXMailApi& Api_, QWidget* Owner)
    : TForm(Owner), Box(Session, GetStationId(), Settings.PostEinPfad), Client(Client_), Api(Api_)
{
    setObjectName(QStringLiteral("frmVerbindung"));
    setWindowTitle(QStringLiteral("E-Mails abrufen"));
    trvKonten = new TKontenBaum(this);
    trvKonten->setObjectName(QStringLiteral("trvKonten"));
    trvKonten->setHeaderHidden(true);
    trvKonten->setDragEnabled(true);
    trvKonten->setAcceptDrops(true);
    trvKonten->setDragDropMode(QAbstractItemView::DragDrop);
    trvKonten->setContextMenuPolicy(Qt::CustomContextMenu);
    pmKonten = new QMenu(this);
    miUmbenennen = pmKonten->addAction(QStringLiteral("&Umbebennen"));
    miEinfuegen = pmKonten->addAction(QStringLiteral("Eintrag &einfügen"));
    miUntereintrag = pmKonten->addAction(QStringLiteral("Untereintrag e&infügen"));
    miLoeschen = pmKonten->addAction(QStringLiteral("&Löschen"));
    grdHeader = new QTableWidget(0, 3, this);
    grdHeader->setObjectName(QStringLiteral("grdHeader"));
    grdHeader->setHorizontalHeaderLabels({QStringLiteral("Von"), QStringLiteral("Betreff"), QStringLiteral("Erhalten")});
    grdHeader->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdHeader->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdHeader->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // dragMoveEvent and dropEvent compare the drag's source with this pointer, so without it no
    // mail could be dropped on the tree.
    trvKonten->MailQuelle = grdHeader;
    grdHeader->setDragEnabled(true);
    grdHeader->setDragDropMode(QAbstractItemView::DragOnly);
    grdHeader->verticalHeader()->hide();
    grdHeader->verticalHeader()->setDefaultSectionSize(20);
    grdHeader->setWordWrap(false);
    grdHeader->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    memInhalt = new QPlainTextEdit(this);
    memInhalt->setObjectName(QStringLiteral("memInhalt"));
    memInhalt->setReadOnly(true);
    memAttachement = new QPlainTextEdit(this);
    memAttachement->setObjectName(QStringLiteral("memAttachement"));
    memAttachement->setReadOnly(true);
    memAttachement->setMaximumHeight(70);
    // In a text edit the mouse events arrive at the viewport, not at the edit itself, so the
    // filter has to sit there to see double clicks.
    memAttachement->viewport()->installEventFilter(this);
    StatusBar = new QStatusBar(this);
    btnAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnVerbinden = new QPushButton(QStringLiteral("&Verbinden"), this);
    btnServerLoeschen = new QPushButton(QStringLiteral("L&öschen"), this);
    btnServerLoeschen->setToolTip(QStringLiteral("Löscht die E-Mail auf dem Server"));
    btnLoeschen = new QPushButton(QStringLiteral("&Löschen"), this);
    btnParameter = new QPushButton(QStringLiteral("&Parameter"), this);

    auto* Rechts = new QSplitter(Qt::Vertical, this);
    Rechts->addWidget(grdHeader);
    Rechts->addWidget(memInhalt);
    Rechts->addWidget(memAttachement);
    auto* Mitte = new QSplitter(Qt::Horizontal, this);
    Mitte->addWidget(trvKonten);
    Mitte->addWidget(Rechts);
    Mitte->setStretchFactor(1, 3);
    Mitte->setSizes({200, 620});
    auto* Knoepfe = new QHBoxLayout;
    for (QPushButton* B : {btnVerbinden, btnServerLoeschen, btnLoeschen, btnParameter})
        Knoepfe->addWidget(B);
    Knoepfe->addStretch();
    Knoepfe->addWidget(btnAbbrechen);
    Knoepfe->addWidget(btnHilfe);
    auto* Spalte = new QVBoxLayout(this);
    Spalte->addWidget(Mitte, 1);
    Spalte->addLayout(Knoepfe);
    Spalte->addWidget(StatusBar);
    resize(820, 560);

    connect(btnVerbinden, &QPushButton::clicked, this, [this] { btnVerbindenClick(); });
    connect(btnLoeschen, &QPushButton::clicked, this, [this] { btnLoeschenClick(); });
    connect(btnServerLoeschen, &QPushButton::clicked, this, [this] { btnServerLoeschenClick(); });
    connect(btnParameter, &QPushButton::clicked, this, [this] { btnParameterClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { ApplicationHelpRequest(HelpContext); });
    connect(trvKonten, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* Item, QTreeWidgetItem*) { trvKontenChange(Item); });
    // The menu commands work on the current item, so the node under the mouse is made current
    // first. A right click on empty space keeps the old current item, and the menu is set up for
    // that one.
    connect(trvKonten, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) {
        if (QTreeWidgetItem* I = trvKonten->itemAt(P))
            trvKonten->setCurrentItem(I);
        MenueAnpassen(trvKonten->currentItem());
        pmKonten->popup(trvKonten->viewport()->mapToGlobal(P));
    });
    connect(miUmbenennen, &QAction::triggered, this, [this] { miUmbenennenClick(); });
    connect(miEinfuegen, &QAction::triggered, this, [this] { miEinfuegenClick(); });
    connect(miUntereintrag, &QAction::triggered, this, [this] { miUntereintragClick(); });
    connect(miLoeschen, &QAction::triggered, this, [this] { miLoeschenClick(); });
    connect(grdHeader, &QTableWidget::currentCellChanged, this, [this] { ZeileGewaehlt(); });
    trvKonten->DarfOrdnerHin = [this](QTreeWidgetItem* Q, QTreeWidgetItem* Z) { return DarfOrdnerHin(Q, Z); };
    trvKonten->OrdnerAbgelegt = [this](QTreeWidgetItem* Q, QTreeWidgetItem* Z) { OrdnerAblegen(Q, Z); };
    trvKonten->MailsAbgelegt = [this](QTreeWidgetItem* Z) { MailsAblegen(Z); };

    // Set before the mail box is opened, so the global pointer already names this window while the
    // tree and the list are filled.
    frmVerbindung = this;
    // BaumAufbauen selects the inbox with trvKontenChange held off, so the list has to be filled
    // by the separate call that follows.
    BaumAufbauen(Box.Oeffnen());
    ListeZeigen();
    // Deleting on the server by hand is offered only where mails are fetched directly and the
    // automatic deletion is off.
    btnServerLoeschen->setVisible(!Settings.AutoLoeschen && !Settings.LocalClient);
    // Shown when the settings dialog is there and the user may use it.
    btnParameter->setVisible(false);
}

TfrmVerbindung::~TfrmVerbindung()
{
    // A second window may have taken over the pointer in the meantime; then it stays as it is.
    if (frmVerbindung == this)
        frmVerbindung = nullptr;
}

// ---- the tree ---------------------------------------------------------

void TfrmVerbindung::BaumAufbauen(const QList<TAblage>& Ordner)
{
    // Clearing the tree and setting the current item both change the selection; the flag keeps
    // trvKontenChange from loading folders in between.
    BaumWirdGefuellt = true;
    trvKonten->clear();
    QTreeWidgetItem* Wurzel = Eintrag(QStringLiteral("Postfach"), KontoPostfach);
    trvKonten->addTopLevelItem(Wurzel);
    Wurzel->addChild(Eintrag(QStringLiteral("Posteingang"), KontoPosteingang));
    Wurzel->addChild(Eintrag(QStringLiteral("Postausgang"), KontoPostausgang));
    Wurzel->addChild(Eintrag(QStringLiteral("Postversand"), KontoPostversand));
    Wurzel->addChild(Eintrag(QStringLiteral("Papierkorb"), KontoPapierkorb));
    QTreeWidgetItem* Ablage = Eintrag(QStringLiteral("Ablagen"), KontoAblagen);
    trvKonten->addTopLevelItem(Ablage);
    QList<QTreeWidgetItem*> Pfad = {Ablage};   // Pfad[n]: the last node of level n
    for (const TAblage& A : Ordner) {
        QTreeWidgetItem* I = Eintrag(A.Name, A.Konto);
        // Cuts the path back to the parent's level. With the levels 1, 2, 1 the third folder
        // shrinks Pfad from three nodes to one, so Pfad[0], the heading, becomes its parent.
        Pfad.resize(A.Level);
        Pfad[A.Level - 1]->addChild(I);
        Pfad << I;
    }
    trvKonten->expandAll();
    trvKonten->setCurrentItem(Knoten(KontoPosteingang));
    // The tree now equals the list it was built from, so nothing is left to store.
    BaumGeaendert = false;
    BaumWirdGefuellt = false;
}

QTreeWidgetItem* TfrmVerbindung::Postfach() const
{
    // Relies on the order in which BaumAufbauen adds the two top-level nodes: the mail box first,
    // the filing folders second.
    return trvKonten->topLevelItem(0);
}

QTreeWidgetItem* TfrmVerbindung::Ablagen() const
{
    return trvKonten->topLevelItem(1);
}

// Walks the tree from the top and gives the first node with this number, or null if there is none.
QTreeWidgetItem* TfrmVerbindung::Knoten(int Konto) const
{
    for (QTreeWidgetItemIterator It(trvKonten); *It; ++It)
        if (KontoVon(*It) == Konto)
            return *It;
    return nullptr;
}

// Gives 0 for a null item, so callers may pass the result of itemAt or currentItem unchecked.
int TfrmVerbindung::KontoVon(const QTreeWidgetItem* Item)
{
    return Item ? Item->data(0, Qt::UserRole).toInt() : 0;
}

// Counts the steps up to the top node, but lets them count only below the filing heading. A folder
// inside a folder there gives 2; the inbox also has a parent, yet gives 0, as do null and a node
// not in the tree. Callers therefore use 0 as the single test for "not a filing folder".
int TfrmVerbindung::Ebene(const QTreeWidgetItem* Item)
{
    int Ebene = 0;
    for (const QTreeWidgetItem* I = Item; I && I->parent(); I = I->parent())
        ++Ebene;
    const QTreeWidgetItem* Oben = Item;
    while (Oben && Oben->parent())
        Oben = Oben->parent();
    return Oben && KontoVon(Oben) == KontoAblagen ? Ebene : 0;
}

// Number of levels a folder takes up with its subfolders: 1 for one without children, 2 if it has
// children but no grandchildren. Item must not be null.
int TfrmVerbindung::Tiefe(const QTreeWidgetItem* Item)
{
    int Tiefste = 0;
    for (int i = 0; i < Item->childCount(); ++i)
        Tiefste = std::max(Tiefste, Tiefe(Item->child(i)));
    return Tiefste + 1;
}

// Lists the folders as the iterator meets them, a parent before its children, which is the order
// BaumAufbauen needs to find the parents again. A folder A holding B, followed by C, gives the
// levels 1, 2, 1.
QList<TAblage> TfrmVerbindung::AblagenDesBaums() const
{
    QList<TAblage> Liste;
    for (QTreeWidgetItemIterator It(Ablagen()); *It; ++It)
        if (*It != Ablagen() && Ebene(*It) > 0)
            Liste << TAblage{(*It)->text(0), Ebene(*It), KontoVon(*It)};
    return Liste;
}

// Loads the chosen folder and shows it. While the tree is being filled, or the current item is set
// by code that loads the folder itself, the flag makes this do nothing.
void TfrmVerbindung::trvKontenChange(QTreeWidgetItem* Item)
{
    if (BaumWirdGefuellt || !Item)
        return;
    Box.ZeigeOrdner(KontoVon(Item));
    ListeZeigen();
}

// Item may be null; Ebene then gives 0 and all four commands are disabled.
void TfrmVerbindung::MenueAnpassen(QTreeWidgetItem* Item)
{
    const bool Ablage = Ebene(Item) > 0;
    miUmbenennen->setEnabled(Ablage);
    miEinfuegen->setEnabled(Ablage);
    // A folder with subfolders cannot be deleted; they have to go first. miLoeschenClick keeps the
    // same rule.
    miLoeschen->setEnabled(Ablage && Item->childCount() == 0);
    // A new entry lies one level below its parent, so a parent on level 2 still gives level 3, the
    // deepest one allowed.
    miUntereintrag->setEnabled(Item && (Item == Ablagen() || (Ablage && Ebene(Item) <= 2)));
}

// Asks for a name and gives a new node that is not in the tree yet; the caller inserts it. Null
// means cancelled or an empty name, and no folder number is used up then.
QTreeWidgetItem* TfrmVerbindung::NeuerOrdner(const QString& Titel)
{
    QString Name;
    if (!InputQuery(Titel, QStringLiteral("Geben Sie die Bezeichnung ein"), Name) || Name.isEmpty())
        return nullptr;
    return Eintrag(Name, Box.NaechsteKonto++);
}

void TfrmVerbindung::miUmbenennenClick()
{
    QTreeWidgetItem* I = trvKonten->currentItem();
    if (Ebene(I) == 0)
        return;
    QString Name = I->text(0);
    if (InputQuery(QStringLiteral("Umbenennen"), QStringLiteral("Geben Sie die Bezeichnung ein"), Name) &&
        !Name.isEmpty()) {
        I->setText(0, Name);
        BaumSpeichern();
    }
}

// Puts the new folder right behind the current one, on the same level. The level test ensures that
// a parent exists, since a filing folder lies at least below the heading.
void TfrmVerbindung::miEinfuegenClick()
{
    QTreeWidgetItem* I = trvKonten->currentItem();
    if (Ebene(I) == 0)
        return;
    if (QTreeWidgetItem* Neu = NeuerOrdner(QStringLiteral("Neuer Eintrag"))) {
        I->parent()->insertChild(I->parent()->indexOfChild(I) + 1, Neu);
        trvKonten->setCurrentItem(Neu);
        BaumSpeichern();
    }
}

void TfrmVerbindung::miUntereintragClick()
{
    QTreeWidgetItem* I = trvKonten->currentItem();
    // Same condition as in MenueAnpassen, kept here as well because the method can be called
    // without the menu. The heading itself is allowed, which is how the first filing folder comes
    // about.
    if (!I || !(I == Ablagen() || (Ebene(I) > 0 && Ebene(I) <= 2)))
        return;
    if (QTreeWidgetItem* Neu = NeuerOrdner(QStringLiteral("Neuer Unter-Eintrag"))) {
        I->addChild(Neu);
        I->setExpanded(true);
        trvKonten->setCurrentItem(Neu);
        BaumSpeichern();
    }
}

void TfrmVerbindung::miLoeschenClick()
{
    QTreeWidgetItem* I = trvKonten->currentItem();
    if (Ebene(I) == 0 || I->childCount() > 0)
        return;
    if (MessageDlg(QStringLiteral("Soll der Eintrag ") + Quoted(I->text(0)) +
                       QStringLiteral(" wirklich gelöscht und die\renthaltenen Mails in den Papierkorb verschoben "
                                      "werden?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // The folder is made the shown one because its mails are taken from the box's rows. They are
    // moved before the node goes, so that none is left under a number no node carries.
    Box.ZeigeOrdner(KontoVon(I));
    Box.InPapierkorb(Box.Zeilen());
    // Deleting a node also takes it out of its tree, so the list stored next no longer has it.
    delete I;
    BaumSpeichern();
    // Loads the folder that is current now, so that list and box do not stay on the deleted one.
    trvKontenChange(trvKonten->currentItem());
}

// A folder may be dropped on another filing folder, but not on the heading, on itself or into its
// own subtree. The walk up from the target finds the last case, which would cut the subtree off
// from the tree.
bool TfrmVerbindung::DarfOrdnerHin(QTreeWidgetItem* Quelle, QTreeWidgetItem* Ziel) const
{
    if (Ebene(Quelle) == 0 || Ebene(Ziel) == 0 || Quelle == Ziel)
        return false;
    for (const QTreeWidgetItem* I = Ziel; I; I = I->parent())
        if (I == Quelle)
            return false;
    // Keeps the tree at three levels. The sum is the deepest level if the folder goes below the
    // target, and one more than it if it goes beside it. A single folder dropped on level 3 gives
    // 3 + 1 = 4 and still fits beside the target; with a subfolder it gives 5 and is refused.
    return Ebene(Ziel) + Tiefe(Quelle) <= 4;
}

void TfrmVerbindung::OrdnerAblegen(QTreeWidgetItem* Quelle, QTreeWidgetItem* Ziel)
{
    if (!DarfOrdnerHin(Quelle, Ziel))
        return;
    const QString Name = Quoted(Ziel->text(0));
    bool AlsKind = false;
    // At 4 there is only room beside the target, so the question is a plain yes or no. Below that,
    // yes means under the target, no means in front of it, and cancel leaves the tree as it was.
    if (Ebene(Ziel) + Tiefe(Quelle) >= 4) {
        if (MessageDlg(QStringLiteral("Soll die Ablage ") + Name + QStringLiteral(" an dieser Stelle eingefügt werden?"),
                       mtConfirmation, mbYesNoCancel) != mrYes)
            return;
    } else {
        const int Antwort =
            MessageDlg(QStringLiteral("Soll die Ablage ") + Name + QStringLiteral(" als Untereintrag eingefügt werden?"),
                       mtConfirmation, mbYesNoCancel);
        if (Antwort != mrYes && Antwort != mrNo)
            return;
        AlsKind = Antwort == mrYes;
    }
    // Taken out before the target's index is looked up: if both share a parent, the removal can
    // move the target up by one, and an index read earlier would be off.
    Quelle->parent()->removeChild(Quelle);
    if (AlsKind)
        Ziel->addChild(Quelle);
    else
        Ziel->parent()->insertChild(Ziel->parent()->indexOfChild(Ziel), Quelle);
    Quelle->setExpanded(true);
    // Taking nodes out of the tree loses their expanded state, so the moved subtree is opened
    // again. The iterator would run on into the following folders; the first node no deeper than
    // the moved one ends the loop.
    for (QTreeWidgetItemIterator It(Quelle); *It && (*It == Quelle || Ebene(*It) > Ebene(Quelle)); ++It)
        (*It)->setExpanded(true);
    trvKonten->setCurrentItem(Quelle);
    BaumSpeichern();
}

// The folders are stored with every change of the tree, not when the window
// closes: a mail moved into a new folder is stored at once, and after a crash
// the folder must be there to show it (it was gone, the mail invisible in
// every folder). A store that fails is said and tried again before the next
// move and on closing.
bool TfrmVerbindung::BaumSpeichern()
{
    // Raised before the attempt, so that an exception leaves it standing for MailsAblegen and
    // FormClose to try again.
    BaumGeaendert = true;
    try {
        Box.AblagenSpeichern(AblagenDesBaums());
        BaumGeaendert = false;
    } catch (const std::exception& E) {
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
    return !BaumGeaendert;
}

// Moves the marked mails into the folder they were dropped on, then shows the current folder anew
// without them. The headings are refused here too, as in dragMoveEvent.
void TfrmVerbindung::MailsAblegen(QTreeWidgetItem* Ziel)
{
    const int Konto = KontoVon(Ziel);
    if (!Ziel || Konto == KontoPostfach || Konto == KontoAblagen)
        return;
    const QList<TMailSchluessel> Mails = Markierte();
    if (Mails.isEmpty())
        return;
    // No mail goes into a folder that is not stored.
    if (BaumGeaendert && !BaumSpeichern())
        return;
    Box.Verschieben(Mails, Konto);
    ListeZeigen();
}

// ---- the list -------------------------------------------------------------

void TfrmVerbindung::ListeZeigen()
{
    // Clearing, filling and setting the current cell would each report a changed cell and run
    // ZeileGewaehlt on a half-built grid. The signals stay blocked to the end of the method, which
    // is why it is called once by hand there.
    const QSignalBlocker Ruhe(grdHeader);
    grdHeader->clearContents();
    grdHeader->setRowCount(0);
    TTable& T = Box.tblEMail;
    int Zeile = 0;
    for (T.First(); !T.Eof(); T.Next(), ++Zeile) {
        grdHeader->insertRow(Zeile);
        const QStringList Zellen = {
            T.FieldByName(QStringLiteral("Von")).AsString(), T.FieldByName(QStringLiteral("Betreff")).AsString(),
            ToQDateTime(T.FieldByName(QStringLiteral("Datum")).AsDateTime()).toString(QStringLiteral("dd.MM.yyyy HH:mm"))};
        // Mails of the box's current session appear in bold.
        const bool Neu = T.FieldByName(QStringLiteral("SitzungNr")).AsInteger() == Box.SitzungNr;
        for (int c = 0; c < 3; ++c) {
            auto* Z = new QTableWidgetItem(Zellen[c]);
            QFont F = Z->font();
            F.setBold(Neu);
            Z->setFont(F);
            grdHeader->setItem(Zeile, c, Z);
        }
        // The two halves of the mail's key: the session number goes to column 0, the mail number
        // to column 1. ZeileGewaehlt, Markierte and Markieren read them back from just these
        // cells.
        grdHeader->item(Zeile, 0)->setData(Qt::UserRole, T.FieldByName(QStringLiteral("SitzungNr")).AsInteger());
        grdHeader->item(Zeile, 1)->setData(Qt::UserRole, T.FieldByName(QStringLiteral("MailNr")).AsInteger());
    }
    btnLoeschen->setEnabled(Zeile > 0);
    btnServerLoeschen->setEnabled(Zeile > 0);
    // Starts on the last row: with five mails that is row 4. An empty folder has no current row,
    // and ZeileGewaehlt then clears the texts.
    if (Zeile > 0)
        grdHeader->setCurrentCell(Zeile - 1, 0);
    ZeileGewaehlt();
}

void TfrmVerbindung::ZeileGewaehlt()
{
    const int Zeile = grdHeader->currentRow();
    // Gehe moves the box's table to the mail of this row. That position matters beyond the
    // display, as AnhangDoppelklick reads the path from the same record. Without a row, or if the
    // mail is not found, the texts are emptied.
    if (Zeile < 0 || !grdHeader->item(Zeile, 0) ||
        !Box.Gehe({grdHeader->item(Zeile, 0)->data(Qt::UserRole).toInt(),
                   grdHeader->item(Zeile, 1)->data(Qt::UserRole).toInt()})) {
        memInhalt->clear();
        memAttachement->clear();
        memAttachement->setToolTip({});
        return;
    }
    // Line ends become a single \n, the character AnhangDoppelklick splits the attachment text at.
    auto Zeilen = [this](const char* Feld) {
        return Box.tblEMail.FieldByName(QString::fromLatin1(Feld)).AsString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    memInhalt->setPlainText(Zeilen("Nachricht"));
    const QString Anhaenge = Zeilen("Attachements");
    memAttachement->setPlainText(Anhaenge);
    memAttachement->setToolTip(Anhaenge.trimmed().isEmpty()
                                   ? QString()
                                   : QStringLiteral("Doppelklick öffnet den Anhang"));
}

// Looks at column 0 only, which is enough because the grid selects whole rows.
QList<TMailSchluessel> TfrmVerbindung::Markierte() const
{
    QList<TMailSchluessel> Mails;
    for (int r = 0; r < grdHeader->rowCount(); ++r)
        if (grdHeader->item(r, 0) && grdHeader->item(r, 0)->isSelected())
            Mails << TMailSchluessel{grdHeader->item(r, 0)->data(Qt::UserRole).toInt(),
                                     grdHeader->item(r, 1)->data(Qt::UserRole).toInt()};
    return Mails;
}

void TfrmVerbindung::Markieren(const QList<TMailSchluessel>& Mails)
{
    grdHeader->clearSelection();
    for (int r = 0; r < grdHeader->rowCount(); ++r) {
        const TMailSchluessel K{grdHeader->item(r, 0)->data(Qt::UserRole).toInt(),
                                grdHeader->item(r, 1)->data(Qt::UserRole).toInt()};
        if (Mails.contains(K))
            for (int c = 0; c < 3; ++c)
                grdHeader->item(r, c)->setSelected(true);
    }
}

void TfrmVerbindung::Status(const QString& Text)
{
    StatusBar->showMessage(Text);
    // Paints at once instead of waiting for the event loop, so the text shows even if server work
    // follows directly.
    StatusBar->repaint();
}

// ---- the buttons ----------------------------------------------------------

void TfrmVerbindung::btnVerbindenClick()
{
    if (Settings.LocalClient) {
        // Saying the inbox is empty would hide that nothing can be fetched this way.
        if (!Api.CanReadMail()) {
            MessageDlg(QStringLiteral("Über das E-Mail-Programm des Arbeitsplatzes können hier keine E-Mails "
                                      "abgeholt werden.\rBitte wählen Sie unter \"Parameter\" auf der Seite "
                                      "\"E-Mail\" die direkte Abholung (POP3) als bevorzugte Methode."),
                       mtInformation, mbOK);
            return;
        }
        TfrmVerbindungLocal Import(Box, Api, this);
        if (Import.ShowModal() == mrOk) {
            // The inbox may already be the current node, and then no change would be reported. So
            // the signal is held off and the folder loaded explicitly, once in either case.
            BaumWirdGefuellt = true;
            trvKonten->setCurrentItem(Knoten(KontoPosteingang));
            BaumWirdGefuellt = false;
            Box.ZeigeOrdner(KontoPosteingang);
            ListeZeigen();
        }
        return;
    }
    // The status window the connection opens goes with this run: while it
    // exists, opening the connection returns at once without dialling.
    const bool Waehlen = Settings.DFUE > 0 && OpenMailConnection;
    // Its destructor runs on each way out from here, a failed dial included. If this run does not
    // dial, the window is left alone.
    struct TStatusfenster {
        bool Freigeben;
        ~TStatusfenster()
        {
            if (Freigeben)
                delete frmMailVersenden;
        }
    } Statusfenster{Waehlen};
    if (Waehlen && !OpenMailConnection())
        return;
    {
        // The retrieval lets messages through: a delete here or on the server
        // would reach into its session and the list it fills, the parameters
        // into its client, the folder menu into the folders it stores into.
        const auto Gehalten =
            Sperre.Beginnen({btnVerbinden, btnLoeschen, btnServerLoeschen, btnParameter, trvKonten});
        Sanduhr Warten;
        TMailAbruf Abruf(Box, Client);
        Abruf.Status = [this](const QString& Text) { Status(Text); };
        // Asked by the retrieval while it runs; FormCloseQuery raises the flag when the user wants
        // to close.
        Abruf.Abbrechen = [this] { return SchliessenDanach; };
        ServerBeschaeftigt = true;
        // An error ends the retrieval but not the method: the flag must be lowered, the list
        // reloaded and the line hung up all the same.
        try {
            Abruf.Abrufen();
        } catch (const std::exception& E) {
            Status(QStringLiteral("Fehler"));
            MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        }
        ServerBeschaeftigt = false;
    }
    // Reloads the folder that was open, so new mails show if it is the inbox. This comes after the
    // block, when the controls are no longer held, so ListeZeigen has the last word on the two
    // delete buttons.
    Box.ZeigeOrdner(Box.Konto);
    ListeZeigen();
    if (Settings.DFUE > 0 && Settings.VerbTrennen && CloseDialUp)
        CloseDialUp();
    // Comes last because it may close the window.
    NachServerArbeit();
}

// The close asked for while the server session ran, now that it is over.
void TfrmVerbindung::NachServerArbeit()
{
    if (!SchliessenDanach)
        return;
    // Lowered first, or the next retrieval would be told to stop at once. The server flag is
    // already down here, so FormCloseQuery does not hold up this close.
    SchliessenDanach = false;
    SetModalResult(SchliessenMit);
}

// Closing under a running server session would close EMail.DB while the
// session still stores mails in it: the session is stopped after the mail
// in hand and the window closes then.
void TfrmVerbindung::FormCloseQuery(bool& CanClose)
{
    if (!ServerBeschaeftigt)
        return;
    CanClose = false;
    SchliessenDanach = true;
    // The result is kept for the later close; a close without one, as by the window's frame,
    // counts as cancel.
    SchliessenMit = ModalResult() == mrNone ? mrCancel : ModalResult();
    Status(QStringLiteral("Abruf wird beendet..."));
}

// In the trash the marked mails are deleted for good, in other folders they go to the trash. The
// list is rebuilt either way, even after a no.
void TfrmVerbindung::btnLoeschenClick()
{
    const QList<TMailSchluessel> Mails = Markierte();
    if (Mails.isEmpty())
        return;
    if (Box.Konto == KontoPapierkorb) {
        if (MessageDlg(QStringLiteral("Soll(en) die markierte(n) E-Mail(s) wirklich gelöscht werden?"), mtConfirmation,
                       mbYes | mbNo) == mrYes)
            Box.Loeschen(Mails);
        else
            grdHeader->clearSelection();
    } else {
        if (MessageDlg(QStringLiteral("Soll(en) die markierte(n) E-Mail(s) wirklich in den Papierkorb verschoben werden?"),
                       mtConfirmation, mbYes | mbNo) == mrYes)
            Box.InPapierkorb(Mails);
        else
            grdHeader->clearSelection();
    }
    ListeZeigen();
}

void TfrmVerbindung::btnServerLoeschenClick()
{
    // One server session at a time: a second one ended the retrieval's.
    if (ServerBeschaeftigt)
        return;
    // Works on the one mail the box stands on, not on all marked rows. Mail number 0 means there
    // is none.
    const TMailSchluessel Mail = Box.Aktuell();
    if (Mail.MailNr == 0)
        return;
    {
        Sanduhr Warten;
        TMailAbruf Abruf(Box, Client);
        Abruf.Status = [this](const QString& Text) { Status(Text); };
        ServerBeschaeftigt = true;
        // Lowers the flag even if the deletion throws. Nothing is caught here, and a flag left
        // standing would keep the window from closing.
        struct TFrei {
            bool& B;
            ~TFrei() { B = false; }
        } Frei{ServerBeschaeftigt};
        Abruf.AufServerLoeschen(Mail);
    }
    NachServerArbeit();
}

void TfrmVerbindung::btnParameterClick()
{
    if (!ParameterDialog)
        return;
    ReloadSettingsIfChanged();
    ParameterDialog();
    if (frmMain && frmMain->tblParam.Active())
        frmMain->tblParam.Refresh();
}

void TfrmVerbindung::AnhangDoppelklick(int Zeile)
{
    const QStringList Zeilen = memAttachement->toPlainText().split(QLatin1Char('\n'));
    if (Zeile < 0 || Zeile >= Zeilen.size())
        return;
    const TAnhangAktion Aktion = AnhangAktion(
        Box.PostEinPfad, Box.tblEMail.IsEmpty() ? QString() : Box.tblEMail.FieldByName(QStringLiteral("Pfad")).AsString(),
        Zeilen[Zeile], {Settings.PostAusPfad, Box.PostEinPfad, Settings.DatenPfad});
    switch (Aktion.Art) {
    case TAnhangAktion::Nichts:
        return;
    case TAnhangAktion::Austausch:
        // The file name is set before the modal result, so that the caller finds it when the
        // window returns mrAustausch.
        AttachmentFile = Aktion.Datei;
        SetModalResult(mrAustausch);
        return;
    case TAnhangAktion::Abgelehnt:
        MessageDlg(Aktion.Meldung, mtWarning, mbOK);
        return;
    default:
        // AnhangOeffnen gives an error text; an empty one means there is nothing to report.
        if (const QString Fehler = AnhangOeffnen(Aktion); !Fehler.isEmpty())
            MessageDlg(Fehler, mtError, mbOK);
    }
}

bool TfrmVerbindung::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == memAttachement->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        const auto* M = static_cast<QMouseEvent*>(Event);
        // blockNumber counts lines of text from 0, not lines on the screen, so a wrapped
        // attachment name still counts as one. Returning true keeps the memo from selecting a word
        // with the double click.
        AnhangDoppelklick(memAttachement->cursorForPosition(M->position().toPoint()).blockNumber());
        return true;
    }
    return TForm::eventFilter(Watched, Event);
}

void TfrmVerbindung::FormShow()
{
    // Decided on showing and not in the constructor, because the caller can set ParameterDialog
    // only once the window exists.
    btnParameter->setVisible(ParameterDialog && frmMain &&
                             frmMain->CheckUserRight(QStringLiteral("Parameter"), false));
}

void TfrmVerbindung::FormClose(TCloseAction& Action)
{
    TForm::FormClose(Action);
    // Last try for folders whose store failed, made while the box is still open. BaumSpeichern
    // reports a standard exception itself, so the box is closed even if this try fails too.
    if (BaumGeaendert)
        BaumSpeichern();
    Box.Schliessen();
}
