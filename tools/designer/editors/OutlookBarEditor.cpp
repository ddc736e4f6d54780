/*
 * Edits the groups of a navigation bar in a dialog and hands them back as text lines. The
 * constructor parses each line into a record in FGroups, which is the one source of truth; Fill
 * rebuilds the tree from it and stores in each tree item the indexes that lead back to its record.
 * Choosing an item runs ShowChosen, which fills the fields, and editing a field runs Change, which
 * writes to the record. FShowing keeps the two from triggering each other. Adding, deleting or
 * opening changes FGroups or FOpen first, then calls Fill and Select in that order. The two
 * functions at the end run a dialog and touch the caller's lines after it was accepted.
 */
#include "tools/designer/editors/OutlookBarEditor.h"

#include "tools/designer/editors/Editors.h"

#include "lib/jximports/controls/FormText.h"
#include "lib/jximports/system/MessageDlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace DesignTime {

namespace {

// Shown, and offered to the colour dialog, for a record without a Color of its own.
const TColor DefaultButtonColor = clBtnShadow;

QPixmap GlyphPreview(const QString& FormText)
{
    const QImage Image = ImageFromFormText(FormText);
    // 96 by 32 fits inside the preview label of 100 by 36. The proportions are kept, so a glyph of
    // 64 by 64 becomes 32 by 32.
    return Image.isNull() ? QPixmap() : QPixmap::fromImage(Image.scaled(96, 32, Qt::KeepAspectRatio));
}

// The open group's line in the list.
QString OpenMark(const QString& Caption)
{
    // The mark belongs to the tree's text and not to the record's Caption, so whoever sets the
    // line of the open group has to add it again.
    return Caption + QStringLiteral("  (offen)");
}

void ShowSwatch(QLabel* Swatch, TColor Color)
{
    QPalette P = Swatch->palette();
    // The window colour becomes visible because the constructor switches on autoFillBackground for
    // the label.
    P.setColor(QPalette::Window, ColorToQColor(Color, Swatch->palette()));
    Swatch->setPalette(P);
}

}  // namespace

TJXOutlookBarEditorForm::TJXOutlookBarEditorForm(const QStringList& GroupLines, QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Gruppen bearbeiten"));
    for (int G = 0; G < GroupLines.size(); ++G) {
        QJsonObject Header = RecordFromFormText(GroupLines[G]);
        TGroup Group;
        // take removes the entries from the header record, as it does with Open below, so that
        // what is left is the header's own data; GroupLines puts both back. An entry given as a
        // plain string becomes a record with just a caption.
        for (const QJsonValue& Entry : Header.take("Entries").toArray())
            Group.Entries.push_back(Entry.isString() ? QJsonObject{{"Caption", Entry.toString()}} : Entry.toObject());
        // If several lines are marked open, the last one counts; if none is, FOpen stays -1.
        if (Header.take("Open").toBool())
            FOpen = G;
        Group.Header = Header;
        FGroups.push_back(Group);
    }

    tvGruppen = new QTreeWidget(this);
    tvGruppen->setHeaderHidden(true);
    tvGruppen->setMinimumSize(220, 260);
    btnGruppe = new QPushButton(QStringLiteral("&Gruppe hinzufügen"), this);
    btnEintrag = new QPushButton(QStringLiteral("&Eintrag hinzufügen"), this);
    btnLoeschen = new QPushButton(QStringLiteral("&Löschen"), this);
    btnOeffnen = new QPushButton(QStringLiteral("Ö&ffnen"), this);
    auto* ListButtons = new QGridLayout;
    ListButtons->addWidget(btnGruppe, 0, 0);
    ListButtons->addWidget(btnEintrag, 0, 1);
    ListButtons->addWidget(btnLoeschen, 1, 0);
    ListButtons->addWidget(btnOeffnen, 1, 1);
    auto* Left = new QVBoxLayout;
    Left->addWidget(tvGruppen);
    Left->addLayout(ListButtons);

    auto* Fields = new QFormLayout;
    edtCaption = new QLineEdit(this);
    Fields->addRow(QStringLiteral("Caption:"), edtCaption);
    edtHint = new QLineEdit(this);
    Fields->addRow(QStringLiteral("Hint:"), edtHint);
    shpColor = new QLabel(this);
    shpColor->setFrameShape(QFrame::Box);
    shpColor->setAutoFillBackground(true);
    shpColor->setFixedSize(45, 23);
    btnColor = new QPushButton(QStringLiteral("ändern ..."), this);
    auto* ColorRow = new QHBoxLayout;
    ColorRow->addWidget(shpColor);
    ColorRow->addWidget(btnColor);
    ColorRow->addStretch();
    Fields->addRow(QStringLiteral("Color:"), ColorRow);
    chkEnabled = new QCheckBox(QStringLiteral("Enabled"), this);
    chkVisible = new QCheckBox(QStringLiteral("Visible"), this);
    chkAutoSize = new QCheckBox(QStringLiteral("AutoSize"), this);
    chkButtonLarge = new QCheckBox(QStringLiteral("ButtonLarge"), this);
    auto* Switches = new QGridLayout;
    Switches->addWidget(chkEnabled, 0, 0);
    Switches->addWidget(chkVisible, 0, 1);
    Switches->addWidget(chkAutoSize, 1, 0);
    Switches->addWidget(chkButtonLarge, 1, 1);
    Fields->addRow(Switches);
    // The pointers come in by reference, so that the lambda sets the form's own members for each
    // of the two glyph rows.
    auto GlyphRow = [this, Fields](const QString& Caption, QLabel*& Preview, QPushButton*& Load, QPushButton*& Clear) {
        Preview = new QLabel(this);
        Preview->setFrameShape(QFrame::StyledPanel);
        Preview->setFixedSize(100, 36);
        Preview->setAlignment(Qt::AlignCenter);
        Load = new QPushButton(QStringLiteral("Glyph ..."), this);
        Clear = new QPushButton(QStringLiteral("Glyph löschen"), this);
        auto* Row = new QHBoxLayout;
        Row->addWidget(Preview);
        Row->addWidget(Load);
        Row->addWidget(Clear);
        Fields->addRow(Caption, Row);
    };
    GlyphRow(QStringLiteral("GlyphLarge:"), imgGlyphLarge, btnGlyphLarge, btnGlyphLargeClear);
    GlyphRow(QStringLiteral("GlyphSmall:"), imgGlyphSmall, btnGlyphSmall, btnGlyphSmallClear);
    auto* Right = new QGroupBox(this);
    Right->setLayout(Fields);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* Bottom = new QHBoxLayout;
    Bottom->addStretch();
    Bottom->addWidget(btnOK);
    Bottom->addWidget(btnAbbrechen);

    auto* Top = new QHBoxLayout;
    Top->addLayout(Left);
    Top->addWidget(Right, 1);
    auto* Whole = new QVBoxLayout(this);
    Whole->addLayout(Top);
    Whole->addLayout(Bottom);

    // Kept in a replaceable member, so the button's handler below does not depend on a real
    // dialog. A cancelled dialog gives nullopt, which differs from every colour, black included.
    ChooseColor = [this](TColor Current) -> std::optional<TColor> {
        const std::optional<QColor> Chosen = ColorFromDialog(ColorToQColor(Current, palette()), this);
        return Chosen ? std::optional<TColor>(QColorToColor(*Chosen)) : std::nullopt;
    };
    ChooseGlyphFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Glyph laden"), QString(),
                                            GlyphFilter());
    };

    // Choosing another line, by mouse, by key or through Select, refreshes the fields.
    connect(tvGruppen, &QTreeWidget::currentItemChanged, this, [this] { ShowChosen(); });
    connect(btnGruppe, &QPushButton::clicked, this, &TJXOutlookBarEditorForm::btnGruppeClick);
    connect(btnEintrag, &QPushButton::clicked, this, &TJXOutlookBarEditorForm::btnEintragClick);
    connect(btnLoeschen, &QPushButton::clicked, this, &TJXOutlookBarEditorForm::btnLoeschenClick);
    connect(btnOeffnen, &QPushButton::clicked, this, &TJXOutlookBarEditorForm::btnOeffnenClick);
    // textEdited reports typing but not setText, so filling the fields from code does not come
    // back here. toggled, used for the boxes below, does report setChecked, which is why Change
    // tests FShowing.
    connect(edtCaption, &QLineEdit::textEdited, this, [this](const QString& Text) { Change("Caption", Text); });
    connect(edtHint, &QLineEdit::textEdited, this, [this](const QString& Text) { Change("Hint", Text); });
    connect(chkEnabled, &QCheckBox::toggled, this, [this](bool On) { Change("Enabled", On); });
    connect(chkVisible, &QCheckBox::toggled, this, [this](bool On) { Change("Visible", On); });
    connect(chkAutoSize, &QCheckBox::toggled, this, [this](bool On) { Change("AutoSize", On); });
    connect(chkButtonLarge, &QCheckBox::toggled, this, [this](bool On) { Change("ButtonLarge", On); });
    connect(btnColor, &QPushButton::clicked, this, [this] {
        const QJsonObject* Item = Chosen();
        if (!Item || !ChooseColor)
            return;
        // The test asks whether a colour was chosen, not whether its value is zero.
        if (const std::optional<TColor> Color = ChooseColor(TColor(Item->value("Color").toInt(DefaultButtonColor))))
            Change("Color", int(*Color));
    });
    connect(btnGlyphLarge, &QPushButton::clicked, this, [this] { LoadGlyph("GlyphLarge"); });
    connect(btnGlyphSmall, &QPushButton::clicked, this, [this] { LoadGlyph("GlyphSmall"); });
    // Clearing stores an empty text under the key; the key itself stays in the record.
    connect(btnGlyphLargeClear, &QPushButton::clicked, this, [this] { Change("GlyphLarge", QString()); });
    connect(btnGlyphSmallClear, &QPushButton::clicked, this, [this] { Change("GlyphSmall", QString()); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    Fill();
    // Without an open group the first one is chosen. Without any group there is no item to find,
    // and Select leaves the fields disabled.
    Select(FOpen >= 0 ? FOpen : 0);
}

// Reverses the constructor: each header gets its entries and its Open flag back. The flag is
// derived from FOpen, so at most one line says true, whatever the lines said at the start.
QStringList TJXOutlookBarEditorForm::GroupLines() const
{
    QStringList Lines;
    for (size_t G = 0; G < FGroups.size(); ++G) {
        QJsonObject Line = FGroups[G].Header;
        QJsonArray Entries;
        for (const QJsonObject& Entry : FGroups[G].Entries)
            Entries.append(Entry);
        Line.insert("Entries", Entries);
        Line.insert("Open", int(G) == FOpen);
        Lines << RecordToFormText(Line);
    }
    return Lines;
}

// A new header or entry shows a caption of its own, named as the class
// library names the part it adds ("JXOutlookPageBtn1", "JXOutlookBtn1").
QString TJXOutlookBarEditorForm::UniqueCaption(const QString& Stem) const
{
    // Headers and entries share one pool of names. The lowest free number wins: with
    // "JXOutlookBtn1" and "JXOutlookBtn3" taken, the result is "JXOutlookBtn2".
    QStringList Taken;
    for (const TGroup& G : FGroups) {
        Taken << G.Header.value("Caption").toString();
        for (const QJsonObject& E : G.Entries)
            Taken << E.value("Caption").toString();
    }
    int N = 1;
    while (Taken.contains(Stem + QString::number(N)))
        ++N;
    return Stem + QString::number(N);
}

void TJXOutlookBarEditorForm::btnGruppeClick()
{
    FGroups.push_back({QJsonObject{{"Caption", UniqueCaption(QStringLiteral("JXOutlookPageBtn"))}}, {}});
    // The bar opens the group it adds.
    FOpen = int(FGroups.size()) - 1;
    // The tree has to be rebuilt before Select, which looks for the new group among the tree's
    // items.
    Fill();
    Select(FOpen);
    edtCaption->setFocus();
    // With the whole caption selected, the first key typed replaces the generated name.
    edtCaption->selectAll();
}

void TJXOutlookBarEditorForm::btnEintragClick()
{
    // An entry needs a group to live in, so an empty bar gets one first; that call also makes the
    // new group the current item.
    if (FGroups.empty())
        btnGruppeClick();
    int Group = FOpen >= 0 ? FOpen : 0;
    // The current item decides, and an entry's item carries its group's index too, so a new entry
    // lands in the same group as the chosen one. Without a current item the open group is used,
    // else the first.
    if (QTreeWidgetItem* Item = tvGruppen->currentItem())
        Group = Item->data(0, Qt::UserRole).toInt();
    FGroups[size_t(Group)].Entries.push_back(QJsonObject{{"Caption", UniqueCaption(QStringLiteral("JXOutlookBtn"))}});
    Fill();
    Select(Group, int(FGroups[size_t(Group)].Entries.size()) - 1);
    edtCaption->setFocus();
    edtCaption->selectAll();
}

void TJXOutlookBarEditorForm::btnLoeschenClick()
{
    QTreeWidgetItem* Item = tvGruppen->currentItem();
    if (!Item)
        return;
    const int Group = Item->data(0, Qt::UserRole).toInt();
    const int Entry = Item->data(0, Qt::UserRole + 1).toInt();
    if (Entry >= 0) {
        auto& Entries = FGroups[size_t(Group)].Entries;
        Entries.erase(Entries.begin() + Entry);
        Fill();
        // The entry that moved up is chosen next, or the new last one. Deleting index 2 of three
        // gives min(2, 1) = 1; deleting the sole entry gives -1, which selects the header.
        Select(Group, std::min(Entry, int(Entries.size()) - 1));
        return;
    }
    // A header goes with its page and the page's entries.
    FGroups.erase(FGroups.begin() + Group);
    // FOpen is an index and must follow the erase. If the open group went, the first one opens, or
    // none if the bar is empty; if an earlier one went, the index moves down, so 3 becomes 2 after
    // group 1 is deleted.
    if (FOpen == Group)
        FOpen = FGroups.empty() ? -1 : 0;
    else if (FOpen > Group)
        --FOpen;
    Fill();
    // After the last group is gone this passes -1, for which the tree has no item, so nothing is
    // chosen.
    Select(std::min(Group, int(FGroups.size()) - 1));
}

void TJXOutlookBarEditorForm::btnOeffnenClick()
{
    if (QTreeWidgetItem* Item = tvGruppen->currentItem()) {
        // A chosen entry opens the group it belongs to. Fill then moves the mark to the new line,
        // and the selection goes to the header.
        FOpen = Item->data(0, Qt::UserRole).toInt();
        Fill();
        Select(FOpen);
    }
}

// Rebuilds the whole tree, since the indexes in its items are out of date once a group or entry is
// added or removed. Old item pointers are dead afterwards and no item is chosen, so the callers
// follow up with Select.
void TJXOutlookBarEditorForm::Fill()
{
    // Keeps ShowChosen quiet if the current item changes while the tree is half built.
    FShowing = true;
    tvGruppen->clear();
    for (size_t G = 0; G < FGroups.size(); ++G) {
        auto* Header = new QTreeWidgetItem(tvGruppen);
        const QString Caption = FGroups[G].Header.value("Caption").toString();
        Header->setText(0, int(G) == FOpen ? OpenMark(Caption) : Caption);
        Header->setData(0, Qt::UserRole, int(G));
        // -1 in the second slot marks a header; entries have their index, from 0 up, there.
        Header->setData(0, Qt::UserRole + 1, -1);
        for (size_t E = 0; E < FGroups[G].Entries.size(); ++E) {
            auto* Entry = new QTreeWidgetItem(Header);
            Entry->setText(0, FGroups[G].Entries[E].value("Caption").toString());
            Entry->setData(0, Qt::UserRole, int(G));
            Entry->setData(0, Qt::UserRole + 1, int(E));
        }
    }
    tvGruppen->expandAll();
    FShowing = false;
}

void TJXOutlookBarEditorForm::Select(int Group, int Entry)
{
    QTreeWidgetItem* Item = tvGruppen->topLevelItem(Group);
    if (Item && Entry >= 0)
        Item = Item->child(Entry);
    tvGruppen->setCurrentItem(Item);
    // setCurrentItem sends no signal if the current item stays the same, for instance none before
    // and none after, so the fields are refreshed here in any case.
    ShowChosen();
}

// Follows the indexes in the current item to its record. The pointer leads into FGroups, so it
// must not be kept across anything that adds or removes groups or entries; Change therefore asks
// for it anew. Null means that nothing is chosen.
QJsonObject* TJXOutlookBarEditorForm::Chosen()
{
    QTreeWidgetItem* Item = tvGruppen->currentItem();
    if (!Item)
        return nullptr;
    const int Group = Item->data(0, Qt::UserRole).toInt();
    const int Entry = Item->data(0, Qt::UserRole + 1).toInt();
    if (Group < 0 || size_t(Group) >= FGroups.size())
        return nullptr;
    return Entry < 0 ? &FGroups[size_t(Group)].Header : &FGroups[size_t(Group)].Entries.at(size_t(Entry));
}

// Also false when nothing is chosen, so a caller who needs an entry must check for an item as
// well.
bool TJXOutlookBarEditorForm::ChosenIsHeader() const
{
    const QTreeWidgetItem* Item = tvGruppen->currentItem();
    return Item && Item->data(0, Qt::UserRole + 1).toInt() < 0;
}

void TJXOutlookBarEditorForm::ShowChosen()
{
    if (FShowing)
        return;
    FShowing = true;
    const QJsonObject* Item = Chosen();
    // Stands in when nothing is chosen, so the fields below fall back to their defaults without a
    // test for each.
    const QJsonObject None;
    const QJsonObject& R = Item ? *Item : None;
    for (QWidget* W : std::initializer_list<QWidget*>{edtCaption, edtHint, btnColor, chkEnabled, chkVisible,
                                                      chkAutoSize, btnGlyphLarge, btnGlyphLargeClear,
                                                      btnGlyphSmall, btnGlyphSmallClear, btnLoeschen})
        W->setEnabled(Item != nullptr);
    // A header always shows its small glyph left of its caption.
    chkButtonLarge->setEnabled(Item && !ChosenIsHeader());
    btnOeffnen->setEnabled(Item != nullptr);
    edtCaption->setText(R.value("Caption").toString());
    edtHint->setText(R.value("Hint").toString());
    ShowSwatch(shpColor, TColor(R.value("Color").toInt(DefaultButtonColor)));
    // A missing key means on for Enabled and Visible and off for AutoSize and ButtonLarge; the
    // bar's records need not spell these values out.
    chkEnabled->setChecked(R.value("Enabled").toBool(true));
    chkVisible->setChecked(R.value("Visible").toBool(true));
    chkAutoSize->setChecked(R.value("AutoSize").toBool(false));
    chkButtonLarge->setChecked(R.value("ButtonLarge").toBool(false));
    imgGlyphLarge->setPixmap(GlyphPreview(R.value("GlyphLarge").toString()));
    imgGlyphSmall->setPixmap(GlyphPreview(R.value("GlyphSmall").toString()));
    FShowing = false;
}

void TJXOutlookBarEditorForm::Change(const char* Key, const QJsonValue& Value)
{
    QJsonObject* Item = Chosen();
    // While ShowChosen fills the boxes, their toggled signals arrive here. Without this test,
    // merely choosing an item could write default values such as Enabled into its record.
    if (FShowing || !Item)
        return;
    Item->insert(QLatin1String(Key), Value);
    // Of all keys, the caption is the one the tree displays, so its line is updated in place, with
    // the mark if it is the header of the open group. A rebuild through Fill would lose the
    // current item during typing.
    if (qstrcmp(Key, "Caption") == 0) {
        QTreeWidgetItem* Line = tvGruppen->currentItem();
        const bool Open = ChosenIsHeader() && Line->data(0, Qt::UserRole).toInt() == FOpen;
        Line->setText(0, Open ? OpenMark(Value.toString()) : Value.toString());
    } else {
        // The other keys show in the fields alone; this brings the colour swatch and the glyph
        // previews up to date.
        ShowChosen();
    }
}

void TJXOutlookBarEditorForm::LoadGlyph(const char* Key)
{
    const QString File = ChooseGlyphFile ? ChooseGlyphFile() : QString();
    // An empty name means the dialog was cancelled, and the glyph stays as it is.
    if (File.isEmpty())
        return;
    const QImage Image = QImageReader(File).read();
    // read gives a null image for a file it cannot decode; the user is told and the record keeps
    // its old glyph.
    if (Image.isNull()) {
        MessageDlg(QStringLiteral("Die Datei %1 ist kein Bild.").arg(File), mtWarning, mbOK);
        return;
    }
    Change(Key, ImageToFormText(Image));
}

bool EditOutlookGroups(QWidget* Parent, QStringList& Lines, TOutlookStart Start)
{
    TJXOutlookBarEditorForm Form(Lines, Parent);
    // The new part is added to the form's own copy before the dialog shows, so cancelling drops it
    // together with all other edits.
    if (Start == TOutlookStart::NewGroup)
        Form.btnGruppeClick();
    else if (Start == TOutlookStart::NewEntry)
        Form.btnEintragClick();
    // Accepting without a difference counts as no change, and the caller's lines stay untouched.
    if (Form.exec() != QDialog::Accepted || Form.GroupLines() == Lines)
        return false;
    Lines = Form.GroupLines();
    return true;
}

bool ChooseOpenOutlookGroup(QWidget* Parent, QStringList& Lines)
{
    if (Lines.isEmpty())
        return false;
    QDialog Dialog(Parent);
    Dialog.setWindowTitle(QStringLiteral("Gruppe öffnen"));
    auto* Layout = new QVBoxLayout(&Dialog);
    Layout->addWidget(new QLabel(QStringLiteral("Welche Gruppe soll offen sein?"), &Dialog));
    auto* Box = new QComboBox(&Dialog);
    Box->setObjectName(QStringLiteral("cbxGruppe"));
    int Open = 0;
    // Rows are added in the order of the lines, so a row number in the box is also the group's
    // index. As in the editor form, the last line marked open counts.
    for (int G = 0; G < Lines.size(); ++G) {
        const QJsonObject R = RecordFromFormText(Lines[G]);
        Box->addItem(R.value("Caption").toString());
        if (R.value("Open").toBool())
            Open = G;
    }
    Box->setCurrentIndex(Open);
    Layout->addWidget(Box);
    auto* Buttons = new QDialogButtonBox(&Dialog);
    Buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    Buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Layout->addWidget(Buttons);
    if (Dialog.exec() != QDialog::Accepted || Box->currentIndex() == Open)
        return false;
    // Each line is rewritten, not just the chosen one, so that the group open before loses its
    // flag and exactly one keeps it. The rest of each record is carried over from its parsed line.
    for (int G = 0; G < Lines.size(); ++G) {
        QJsonObject R = RecordFromFormText(Lines[G]);
        R.insert("Open", G == Box->currentIndex());
        Lines[G] = RecordToFormText(R);
    }
    return true;
}

}  // namespace DesignTime
