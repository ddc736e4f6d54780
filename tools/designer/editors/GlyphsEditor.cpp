/*
 * Lets the user edit the glyph set of a TJXButton through eight slot widgets, each holding a
 * picture of its own. The constructor builds slots, buttons and context menu, then calls FormShow,
 * which fills the slots from the set. A slot turns mouse and drop events into OnClick, OnDrop and
 * OnEndDrag, and the dialog answers these and the menu by changing slot pictures. The set stays
 * untouched until done() runs with Accepted and writes the slots back. FGlyphs is a reference, so
 * the set must outlive the dialog.
 */
#include "tools/designer/editors/GlyphsEditor.h"

#include "tools/designer/editors/Editors.h"

#include "lib/jximports/controls/JXButton.h"
#include "lib/jximports/controls/JXDrag.h"
#include "lib/jximports/system/MessageDlg.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace DesignTime {

namespace {
// A MIME type of the editor's own, under which a drag carries the source slot's number as decimal
// text. Other drags have no data under it, so dragEnterEvent does not accept them.
const char* const SlotFormat = "application/x-quorbel-glyph-slot";
}

QString TJXButtonGlyphsPropEdit::Filter()
{
    const QStringList Kinds = {QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("ico"),
                               QStringLiteral("emf"), QStringLiteral("wmf")};
    return QStringList{AnyCaseFilter(QStringLiteral("Alle Dateien"), Kinds),
                       AnyCaseFilter(QStringLiteral("Bitmaps"), {Kinds[0]}),
                       AnyCaseFilter(QStringLiteral("PNG-Bilder"), {Kinds[1]}),
                       AnyCaseFilter(QStringLiteral("Symbole"), {Kinds[2]}),
                       AnyCaseFilter(QStringLiteral("Erweiterte Metadateien"), {Kinds[3]}),
                       AnyCaseFilter(QStringLiteral("Metadateien"), {Kinds[4]})}
        .join(QStringLiteral(";;"));
}

// The number is part of the object name, and dropEvent finds the source of a drag as "Panel" plus
// its number, so renaming the slots breaks dropping.
TGlyphSlot::TGlyphSlot(int Number, QWidget* Parent) : QFrame(Parent), FNumber(Number)
{
    setObjectName(QStringLiteral("Panel%1").arg(Number));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAcceptDrops(true);
    setToolTip(QStringLiteral("Laden: Linke Maustaste") + QChar(13) + QStringLiteral("Löschen: Rechte Maustaste"));
}

void TGlyphSlot::Clear()
{
    Picture.Clear();
    Caption = QStringLiteral("(Leer)");
    update();
}

void TGlyphSlot::paintEvent(QPaintEvent* Event)
{
    QFrame::paintEvent(Event);
    QPainter P(this);
    P.drawText(rect(), Qt::AlignCenter, Caption);
    if (!Empty()) {
        const QImage& I = Picture.Image();
        // Centred: a 32 x 32 image in a 122 x 62 slot lands at (45, 15). A larger image gets a
        // negative offset, so its middle shows and its edges are clipped.
        P.drawImage(QPoint((width() - I.width()) / 2, (height() - I.height()) / 2), I);
    }
}

void TGlyphSlot::mousePressEvent(QMouseEvent* Event)
{
    // FPressed doubles as state: (-1, -1) means that no left press is pending, which the drag
    // start and the click test both read from x.
    if (Event->button() == Qt::LeftButton)
        FPressed = Event->position().toPoint();
    QFrame::mousePressEvent(Event);
}

void TGlyphSlot::mouseMoveEvent(QMouseEvent* Event)
{
    // A drag starts once the mouse has moved the system's drag distance with
    // a picture under it; a hand's tremble during a click stays a click.
    if (FPressed.x() < 0 || Empty() || !(Event->buttons() & Qt::LeftButton))
        return;
    if ((Event->position().toPoint() - FPressed).manhattanLength() < QApplication::startDragDistance())
        return;
    // Forgetting the press here keeps a release after the drag from counting as a click and
    // further moves from starting a second drag.
    FPressed = QPoint(-1, -1);
    QDrag Drag(this);
    auto* Data = new QMimeData;
    Data->setData(QString::fromLatin1(SlotFormat), QByteArray::number(FNumber));
    Drag.setMimeData(Data);
    // Qt::IgnoreAction means that no target took the drag; ImageEndDrag then empties this slot.
    const bool Accepted = TDragSupport::Runner(Drag) != Qt::IgnoreAction;
    if (OnEndDrag)
        OnEndDrag(this, Accepted);
}

void TGlyphSlot::mouseReleaseEvent(QMouseEvent* Event)
{
    const bool Click = FPressed.x() >= 0 && Event->button() == Qt::LeftButton;
    // Reset before OnClick runs, because the handler may open a file dialog and the slot must not
    // still count as pressed meanwhile.
    FPressed = QPoint(-1, -1);
    if (Click && OnClick)
        OnClick(this);
}

void TGlyphSlot::dragEnterEvent(QDragEnterEvent* Event)
{
    const QByteArray Source = Event->mimeData()->data(QString::fromLatin1(SlotFormat));
    if (!Source.isEmpty() && Source.toInt() != FNumber)
        Event->acceptProposedAction();
}

void TGlyphSlot::dropEvent(QDropEvent* Event)
{
    const int Source = Event->mimeData()->data(QString::fromLatin1(SlotFormat)).toInt();
    // The source is looked up below this slot's parent, so both slots must sit in the same dialog.
    // An unknown number ends the drop without a change.
    auto* From = parentWidget() ? parentWidget()->findChild<TGlyphSlot*>(QStringLiteral("Panel%1").arg(Source))
                                : nullptr;
    if (!From || From == this)
        return;
    Event->acceptProposedAction();
    if (OnDrop)
        OnDrop(this, From);
}

// Slot must lie between 1 and 8, since Slot - 1 is the index. The order has to match the captions
// in the constructor: slot 7 is labelled "Normal (Disabled)" and maps to NormalDisabled.
int TJXButtonGlyphsPropEdit::PictureOfSlot(int Slot)
{
    static const int Map[8] = {TJXButtonGlyphs::Normal,          TJXButtonGlyphs::NormalMouseIn,
                               TJXButtonGlyphs::NormalMouseDown, TJXButtonGlyphs::Checked,
                               TJXButtonGlyphs::CheckedMouseIn,  TJXButtonGlyphs::CheckedMouseDown,
                               TJXButtonGlyphs::NormalDisabled,  TJXButtonGlyphs::CheckedDisabled};
    return Map[Slot - 1];
}

TJXButtonGlyphsPropEdit::TJXButtonGlyphsPropEdit(TJXButtonGlyphs& Glyphs, QWidget* Parent)
    : QDialog(Parent), FGlyphs(Glyphs)
{
    setWindowTitle(QStringLiteral("Glyphs bearbeiten"));
    setFixedSize(440, 320);
    QFont F(QStringLiteral("MS Sans Serif"));
    F.setPointSize(8);
    setFont(F);
    static const char* const Captions[8] = {"Normal",  "Normal (MouseIn)",  "Normal (MouseDown)",
                                            "Checked", "Checked (MouseIn)", "Checked (MouseDown)",
                                            "Normal (Disabled)", "Checked (Disabled)"};
    // The slots fill a 3 x 3 grid row by row: I = 7 gives column 1, row 2, so X = 155 and Y = 201.
    // The ninth cell holds the two buttons.
    const int Lefts[3] = {15, 155, 295};
    const int Tops[3] = {13, 107, 201};
    for (int I = 0; I < 8; ++I) {
        const int X = Lefts[I % 3];
        const int Y = Tops[I / 3];
        auto* L = new QLabel(QString::fromUtf8(Captions[I]), this);
        L->setObjectName(QStringLiteral("Label%1").arg(I + 1));
        L->move(X, Y);
        FLabels[size_t(I)] = L;
        auto* S = new TGlyphSlot(I + 1, this);
        S->setGeometry(X, Y + 16, 122, 62);
        S->setContextMenuPolicy(Qt::CustomContextMenu);
        S->OnClick = [this](TGlyphSlot* Slot) { ImageClick(Slot); };
        S->OnDrop = [this](TGlyphSlot* Target, TGlyphSlot* Source) { ImageDragDrop(Target, Source); };
        S->OnEndDrag = [this](TGlyphSlot* Source, bool Accepted) { ImageEndDrag(Source, Accepted); };
        connect(S, &QWidget::customContextMenuRequested, this, [this, S](const QPoint& At) {
            popMenuPopup(S);
            QAction* Chosen = popMenu->exec(S->mapToGlobal(At));
            // Dismissing the menu gives null and "Abbrechen" carries no tag, so both end without a
            // change.
            if (Chosen && Chosen->data().isValid())
                popMenuClick(Chosen->data().toInt(), S);
        });
        FSlots[size_t(I)] = S;
    }
    btnOk = new QPushButton(QStringLiteral("Anwenden"), this);
    btnOk->setGeometry(295, Tops[2] + 16, 122, 25);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setGeometry(295, Tops[2] + 53, 122, 25);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    auto Item = [](QMenu* Menu, const QString& Text, int Tag) {
        QAction* A = Menu->addAction(Text);
        A->setData(Tag);
        return A;
    };
    Item(popMenu, QStringLiteral("&Einlesen"), 1);
    popMenu->setDefaultAction(Item(popMenu, QStringLiteral("&Löschen"), 2));
    popMenu->addSeparator();
    QMenu* Halves = popMenu->addMenu(QStringLiteral("&Halbieren"));
    Item(Halves, QStringLiteral("&1. Hälfte"), 21);
    Item(Halves, QStringLiteral("&2. Hälfte"), 22);
    QMenu* Thirds = popMenu->addMenu(QStringLiteral("&Dritteln"));
    for (int K = 1; K <= 3; ++K)
        Item(Thirds, QStringLiteral("&%1. Drittel").arg(K), 30 + K);
    QMenu* Quarters = popMenu->addMenu(QStringLiteral("&Vierteln"));
    for (int K = 1; K <= 4; ++K)
        Item(Quarters, QStringLiteral("&%1. Viertel").arg(K), 40 + K);
    // Disabling a submenu's own action greys out the whole submenu, so popMenuPopup needs just
    // these three.
    popCut2 = Halves->menuAction();
    popCut3 = Thirds->menuAction();
    popCut4 = Quarters->menuAction();
    popMenu->addSeparator();
    popMenu->addAction(QStringLiteral("&Abbrechen"));

    ChooseFile = [this] { return QFileDialog::getOpenFileName(this, QStringLiteral("Glyph laden"), QString(), Filter()); };
    FormShow();
}

void TJXButtonGlyphsPropEdit::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
}

// Reads the set afresh and so drops slot changes that were not applied. The blank caption keeps
// "(Leer)" from showing behind a picture.
void TJXButtonGlyphsPropEdit::FormShow()
{
    for (TGlyphSlot* S : FSlots) {
        S->Picture.Assign(FGlyphs.Picture(PictureOfSlot(S->Number())));
        S->Caption = (S->Picture.Width() != 0 || S->Picture.Height() != 0) ? QStringLiteral(" ")
                                                                           : QStringLiteral("(Leer)");
        S->update();
    }
}

void TJXButtonGlyphsPropEdit::done(int Result)
{
    // Only "Anwenden" writes the slots into the set, in slot order.
    if (Result == QDialog::Accepted)
        for (TGlyphSlot* S : FSlots)
            FGlyphs.SetPicture(PictureOfSlot(S->Number()), S->Picture);
    // The base call hides the dialog and emits its signals, so it comes last: whoever reacts to
    // them finds the set already written.
    QDialog::done(Result);
}

void TJXButtonGlyphsPropEdit::LoadSlot(TGlyphSlot* Slot)
{
    const QString File = ChooseFile ? ChooseFile() : QString();
    if (File.isEmpty())
        return;
    // Loading goes into a local picture, so an exception comes before the slot's picture or
    // caption is touched.
    TPicture Loaded;
    try {
        Loaded.LoadFromFile(File);
    } catch (const std::exception& E) {
        // The slot keeps its picture.
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        return;
    }
    Slot->Caption = QStringLiteral(" ");
    Slot->Picture.Assign(Loaded);
    Slot->update();
}

void TJXButtonGlyphsPropEdit::ImageClick(TGlyphSlot* Slot)
{
    if (Slot->Empty())
        LoadSlot(Slot);
}

// A drop copies: the source keeps its picture, because an accepted drag makes ImageEndDrag leave
// it alone.
void TJXButtonGlyphsPropEdit::ImageDragDrop(TGlyphSlot* Target, TGlyphSlot* Source)
{
    Target->Picture.Assign(Source->Picture);
    Target->Caption = QStringLiteral(" ");
    Target->update();
}

// A drag that no target accepts, for example one let go outside the dialog, removes the picture
// from its slot.
void TJXButtonGlyphsPropEdit::ImageEndDrag(TGlyphSlot* Source, bool Accepted)
{
    if (!Accepted)
        Source->Clear();
}

void TJXButtonGlyphsPropEdit::popMenuPopup(TGlyphSlot* Slot)
{
    // Only pictures that convert to a bitmap can be cut.
    const bool CanCut = Slot->Picture.Kind() == TGraphicKind::Bitmap && !Slot->Empty();
    for (QAction* A : {popCut2, popCut3, popCut4})
        A->setEnabled(CanCut);
}

void TJXButtonGlyphsPropEdit::popMenuClick(int Tag, TGlyphSlot* Slot)
{
    if (Tag == 1) {
        LoadSlot(Slot);
        return;
    }
    if (Tag == 2) {
        Slot->Clear();
        return;
    }
    // Tag 32 gives N = 3 and K = 2: of a picture 48 wide, that is 16 columns starting at x = 16.
    const int N = Tag / 10;
    const int K = Tag % 10;
    // Tags that name no part end here, such as 10 (N = 1) or 25 (K above N).
    if (N < 2 || N > 4 || K < 1 || K > N || Slot->Picture.Kind() != TGraphicKind::Bitmap)
        return;
    const QImage& Whole = Slot->Picture.Image();
    const int W = Whole.width();
    // Part k of n equal parts; the columns left over at the right are lost.
    const QImage Part = Whole.copy((K - 1) * W / N, 0, W / N, Whole.height());
    // copy() gave Part its own pixels, so it stays intact while SetBitmap replaces the picture it
    // was cut from. A further cut works on the part: halving twice leaves a quarter of the width.
    Slot->Picture.SetBitmap(Part);
    Slot->update();
}

}  // namespace DesignTime
