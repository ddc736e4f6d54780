/*
 * Lays out a stack of headers and pages and converts it to and from text lines. FItems holds the
 * stack from top to bottom, with the header of group G at 2 * G and its page at 2 * G + 1; FPages
 * tells the two kinds apart. Opening a page, a change of size and a changed item height lead to
 * ResizeItems, which sizes the open page and then calls AlignControls to place the items. The
 * destroyed signals of headers and pages lead to RemoveItem, which keeps the pairs whole.
 */
#include "lib/jximports/controls/JXOutlookBar.h"

#include "lib/jximports/controls/Canvas.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/FormText.h"
#include "lib/jximports/controls/JXOutlookBtn.h"
#include "lib/jximports/controls/JXOutlookPage.h"

#include <QJsonArray>
#include <QPainter>

TJXOutlookBar::TJXOutlookBar(QWidget* Parent)
    : QWidget(Parent)
{
    resize(104, height());
    ::SetAlign(this, alLeft);
}

TJXOutlookBar::~TJXOutlookBar()
{
    // The base class destructor deletes the child widgets after this body, and their destroyed
    // signals can still arrive. The flag makes RemoveItem return before it touches the lists.
    FRemoving = true;
}

TJXOutlookPageBtn* TJXOutlookBar::Header(int Group) const
{
    // QList::value gives nullptr past the end and the cast passes it on, so loops over groups can
    // run until Header or Page returns null.
    return qobject_cast<TJXOutlookPageBtn*>(FItems.value(2 * Group));
}

TJXOutlookPage* TJXOutlookBar::Page(int Group) const
{
    return qobject_cast<TJXOutlookPage*>(FItems.value(2 * Group + 1));
}

namespace {

// A button as the form keeps it: only what differs from a new button, so a
// plain entry stays a short line.
QJsonObject ButtonRecord(TJXOutlookBtn& Button)
{
    // A header paints with its small glyph whatever ButtonLarge says, so that flag is left out of
    // its record.
    const bool Header = qobject_cast<TJXOutlookPageBtn*>(&Button) != nullptr;
    QJsonObject R{{"Caption", Button.Caption()}};
    if (!Button.toolTip().isEmpty())
        R.insert("Hint", Button.toolTip());
    // A header starts in button face, an entry in button shadow.
    if (Button.Color() != (Header ? clBtnFace : clBtnShadow))
        R.insert("Color", int(Button.Color()));
    if (!Button.isEnabled())
        R.insert("Enabled", false);
    if (!Button.Visible())
        R.insert("Visible", false);
    if (Button.AutoSize())
        R.insert("AutoSize", true);
    if (Button.ButtonLarge() && !Header)
        R.insert("ButtonLarge", true);
    if (!Button.GlyphLarge().Glyph().isNull())
        R.insert("GlyphLarge", ImageToFormText(Button.GlyphLarge().Glyph()));
    if (!Button.GlyphSmall().Glyph().isNull())
        R.insert("GlyphSmall", ImageToFormText(Button.GlyphSmall().Glyph()));
    return R;
}

void TakeButtonRecord(TJXOutlookBtn& Button, const QJsonObject& R)
{
    Button.SetCaption(R.value("Caption").toString());
    Button.setToolTip(R.value("Hint").toString());
    // Without a stored colour the button keeps the one its constructor chose, which differs
    // between header and entry. The other fields fall back to fixed defaults.
    if (R.contains("Color"))
        Button.SetColor(TColor(R.value("Color").toInt()));
    Button.setEnabled(R.value("Enabled").toBool(true));
    Button.SetAutoSize(R.value("AutoSize").toBool(false));
    Button.SetButtonLarge(R.value("ButtonLarge").toBool(false));
    Button.GlyphLarge().SetGlyph(ImageFromFormText(R.value("GlyphLarge").toString()));
    Button.GlyphSmall().SetGlyph(ImageFromFormText(R.value("GlyphSmall").toString()));
    // Visible comes last because hiding stores the current height for later. By now caption,
    // glyphs and AutoSize have had their effect on it.
    Button.SetVisible(R.value("Visible").toBool(true));
}

}  // namespace

QStringList TJXOutlookBar::GroupLines() const
{
    QStringList Lines;
    for (int G = 0; Page(G); ++G) {
        QJsonArray Entries;
        // Entries are written in the page's child order; children that are not buttons are skipped
        // and do not appear in the line.
        for (QObject* C : Page(G)->children())
            if (auto* Entry = qobject_cast<TJXOutlookBtn*>(C))
                Entries.append(ButtonRecord(*Entry));
        QJsonObject Group = Header(G) ? ButtonRecord(*Header(G)) : QJsonObject{{"Caption", QString()}};
        Group.insert("Entries", Entries);
        Group.insert("Open", Page(G) == FActivePage);
        Lines << RecordToFormText(Group);
    }
    return Lines;
}

void TJXOutlookBar::SetGroupLines(const QStringList& Lines)
{
    // Groups made again would lose the controls on their pages.
    if (Lines == GroupLines())
        return;
    // Deleting a header sends destroyed, and RemoveItem then drops it from FItems and deletes its
    // page. The next group moves to index 0, so the loop ends when none is left.
    while (Header(0))
        delete Header(0);
    TJXOutlookPage* Open = nullptr;
    for (const QString& Line : Lines) {
        const QJsonObject R = RecordFromFormText(Line);
        TJXOutlookPage* NewPage = InsertItem();
        // InsertItem appends at the end, so the new header belongs to the last group: with 6 items
        // that is group 6 / 2 - 1 = 2, at index 4.
        TakeButtonRecord(*Header(ItemCount() / 2 - 1), R);
        // Forms of earlier versions kept an entry as its caption alone.
        for (const QJsonValue& Entry : R.value("Entries").toArray())
            TakeButtonRecord(*NewPage->InsertItem(),
                             Entry.isString() ? QJsonObject{{"Caption", Entry.toString()}} : Entry.toObject());
        if (R.value("Open").toBool())
            Open = NewPage;
    }
    // InsertItem opens the page it adds, so the stored choice is applied after the loop. Without
    // one the last group stays open.
    if (Open)
        SetActivePage(Open);
}

TJXOutlookPage* TJXOutlookBar::InsertItem()
{
    auto* Header = new TJXOutlookPageBtn(this);
    auto* NewPage = new TJXOutlookPage(this);
    // The page starts at height 0, like a closed one; SetActivePage below gives it the free
    // height.
    NewPage->resize(width(), 0);
    for (QWidget* W : {static_cast<QWidget*>(Header), static_cast<QWidget*>(NewPage)}) {
        FItems.append(W);
        connect(W, &QObject::destroyed, this, [this](QObject* Gone) { RemoveItem(Gone); });
        // Qt keeps a child hidden when it is added to a parent that is already on screen, so it
        // needs an explicit show.
        W->show();
    }
    // The page must be in both lists before SetActivePage, which ignores a page that FItems does
    // not hold.
    FPages.append(NewPage);
    SetActivePage(NewPage);
    AlignControls();
    return NewPage;
}

void TJXOutlookBar::RemoveItem(QObject* Control)
{
    if (FRemoving)
        return;
    // Control may be in the middle of its destruction, where qobject_cast no longer sees a page or
    // button. The pointer therefore serves just as an address to look up, here and in IsPage.
    const qsizetype At = FItems.indexOf(static_cast<QWidget*>(Control));
    if (At < 0)
        return;
    // Deleting the partner below sends destroyed and enters this method again; the flag turns that
    // call away.
    FRemoving = true;
    const bool WasPage = IsPage(Control);
    // The page at index 3 has its header at 2, and the header at 2 its page at 3. The neighbour
    // counts as partner when it is of the other kind.
    const qsizetype PartnerAt = WasPage ? At - 1 : At + 1;
    QWidget* Partner = PartnerAt >= 0 && PartnerAt < FItems.size() && IsPage(FItems[PartnerAt]) != WasPage
                           ? FItems[PartnerAt]
                           : nullptr;
    FItems.removeAt(At);
    FPages.removeAll(Control);
    if (Partner) {
        FItems.removeAll(Partner);
        FPages.removeAll(Partner);
        delete Partner;
    }
    FRemoving = false;
    // The QPointer may already have cleared itself when the page was deleted. The first remaining
    // page then takes over, and ResizeItems below gives it its height.
    if (!FActivePage || FActivePage == Control || FActivePage == Partner) {
        FActivePage = nullptr;
        SetActivePage(nullptr);
    }
    ResizeItems();
}

void TJXOutlookBar::SetActivePage(TJXOutlookPage* NewPage)
{
    if (!NewPage) {
        // None picks the first page, at the height it has.
        for (QWidget* W : std::as_const(FItems))
            if (IsPage(W)) {
                FActivePage = static_cast<TJXOutlookPage*>(W);
                return;
            }
        FActivePage = nullptr;
        return;
    }
    if (NewPage == FActivePage || !FItems.contains(NewPage))
        return;
    // The old page closes before ResizeItems adds up the heights, otherwise its height would be
    // missing from the new page.
    if (FActivePage)
        FActivePage->resize(FActivePage->width(), 0);
    FActivePage = NewPage;
    ResizeItems();
}

void TJXOutlookBar::ActivatePage(QWidget* Control)
{
    const qsizetype At = FItems.indexOf(Control);
    if (At < 0)
        return;
    if (IsPage(Control))
        SetActivePage(static_cast<TJXOutlookPage*>(Control));
    else if (At + 1 < FItems.size() && IsPage(FItems[At + 1]))
        SetActivePage(static_cast<TJXOutlookPage*>(FItems[At + 1]));
}

void TJXOutlookBar::ResizeItems()
{
    if (FActivePage) {
        int Others = 0;
        for (QWidget* W : std::as_const(FItems))
            if (W != FActivePage)
                Others += W->height();
        // The 2 is the frame, one pixel at the top and one at the bottom. A bar 300 high with
        // three headers of 22 leaves 300 - 2 - 66 = 232; too little room gives 0.
        FActivePage->resize(FActivePage->width(), qMax(0, height() - 2 - Others));
    }
    AlignControls();
}

void TJXOutlookBar::AlignControls()
{
    int Top = 1;
    for (QWidget* W : std::as_const(FItems)) {
        // The height is kept, so this does not set off another round through the buttons'
        // resizeEvent. Closed pages with height 0 do not move Top.
        W->setGeometry(1, Top, qMax(0, width() - 2), W->height());
        Top += W->height();
    }
    update();
}

void TJXOutlookBar::AlignItem(QWidget* Control)
{
    // The control may be deleted before the queued call runs; the QPointer is then null and
    // nothing is aligned.
    QPointer<QWidget> Moved(Control);
    QMetaObject::invokeMethod(
        this,
        [this, Moved] {
            if (Moved)
                AlignControls();
        },
        Qt::QueuedConnection);
}

void TJXOutlookBar::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    QRect R = rect();
    P.fillRect(R, palette().color(QPalette::Window));
    Frame3D(P, R, ColorToQColor(clBtnShadow, palette()), ColorToQColor(clBtnHighlight, palette()), 1);
}

void TJXOutlookBar::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The items are laid out before OnResize, so a handler sees their new sizes.
    ResizeItems();
    if (OnResize)
        AtControlEdge([this] { OnResize(this); });
}
