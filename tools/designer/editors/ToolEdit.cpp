/*
 * Edits the button definitions of a tool bar in a dialog that works on a hidden copy of the bar,
 * so a cancel leaves the original as it was last written. FCurrent picks the button shown:
 * OpenControls copies it from the copy into the fields, and InquireControls checks the fields and
 * stores them back. Moving, adding and inserting therefore run InquireControls first and
 * OpenControls last. FillTargetToolbar fills the copy at the start, and FillSourceToolbar writes
 * it back on apply or after OK. The glyph has no field of its own and lives in the preview button
 * between the two steps.
 */
#include "tools/designer/editors/ToolEdit.h"

#include "tools/designer/editors/Editors.h"

#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/controls/ButWin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

namespace DesignTime {

// The position in this list is also the row in the dialog's picture list and the number from which
// StandardGlyph derives hue and mark, so inserting a name changes the pictures of the names after
// it.
const QStringList& StandardGlyphNames()
{
    static const QStringList Names = {"(Custom)", "Cancel", "Cash",    "Copy",    "Cut",     "Delete", "Detail",
                                      "Editor",   "Exit",   "Filter",  "Graph",   "HelpContext", "Look", "New",
                                      "OK",       "Open",   "Order",   "Paste",   "Phone",   "Preview", "Print",
                                      "Repair",   "Replace", "Saldo",  "Save",    "Search",  "Sort",   "Special",
                                      "Tips",     "Undo"};
    return Names;
}

QImage StandardGlyph(const QString& Name)
{
    // An unknown name gives -1 and "(Custom)" gives 0; both get the plain grey tile.
    const int Index = int(StandardGlyphNames().indexOf(Name));
    QImage Glyph(16, 16, QImage::Format_RGB32);
    Glyph.fill(QColor(192, 192, 192));
    if (Index <= 0)
        return Glyph;
    // Each picture: a tile of its own hue with the name's initial.
    QPainter P(&Glyph);
    P.setPen(Qt::black);
    // The 29 pictures share the colour circle, multiplied before the integer division: index 1
    // gives hue 0, index 2 gives 12 and index 29 gives 347, which stays below the 360 that fromHsv
    // refuses.
    P.setBrush(QColor::fromHsv((Index - 1) * 360 / 29, 160, 230));
    P.drawRoundedRect(QRectF(1.5, 1.5, 12, 12), 2, 2);
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(9);
    F.setBold(true);
    P.setFont(F);
    P.drawText(QRect(1, 1, 13, 13), Qt::AlignCenter, Name.left(1));
    // A mark in a corner tells names with the same initial apart.
    P.setPen(QColor::fromHsv((Index * 7) % 360, 255, 120));
    // The index is drawn in binary down column 15, right of the tile, one point for a set bit.
    // "Copy" has index 3, so bits 0 and 1 put points at heights 2 and 5; "Cash" has index 2 and
    // gets just the one at 5. Five bits reach 31, enough for 29 pictures.
    for (int Bit = 0; Bit < 5; ++Bit)
        if (Index & (1 << Bit))
            P.drawPoint(15, 2 + 3 * Bit);
    return Glyph;
}

namespace {

// Label and edit are children of Page, which deletes them; the returned pointer is for access, not
// ownership.
QLineEdit* Field(QWidget* Page, const QString& Caption, int Y)
{
    (new QLabel(Caption, Page))->setGeometry(8, Y + 3, 80, 17);
    auto* E = new QLineEdit(Page);
    E->setGeometry(90, Y, 160, 21);
    return E;
}

}  // namespace

// Builds the controls and connects them but loads no button, so Open must run before the dialog is
// shown. Edited is kept as a reference and has to outlive the dialog.
TfrmToolEdit::TfrmToolEdit(TButWin& Edited, QWidget* Parent)
    : QDialog(Parent), FEdited(Edited), FToolbar1(new TButWin(this))
{
    setWindowTitle(QStringLiteral("Toolbar Schaltflächen-Editor"));
    setFixedSize(430, 360);
    FToolbar1->setObjectName(QStringLiteral("Toolbar1"));
    FToolbar1->hide();
    Tabs = new QTabWidget(this);
    Tabs->setGeometry(6, 6, 418, 310);
    auto* Page = new QWidget;
    Tabs->addTab(Page, QStringLiteral("Schaltflächen"));
    edtIndex = Field(Page, QStringLiteral("Index :"), 8);
    edtIndex->setReadOnly(true);
    edtCaption = Field(Page, QStringLiteral("Caption :"), 34);
    edtId = Field(Page, QStringLiteral("ID :"), 60);
    (new QLabel(QStringLiteral("Style :"), Page))->setGeometry(8, 89, 80, 17);
    cboStyle = new QComboBox(Page);
    cboStyle->setGeometry(90, 86, 160, 21);
    cboStyle->addItems({QStringLiteral("Button"), QStringLiteral("Separator")});
    edtHint = Field(Page, QStringLiteral("Hint :"), 112);
    edtGroupIndex = Field(Page, QStringLiteral("GroupIndex :"), 138);
    chkVisible = new QCheckBox(QStringLiteral("Visible"), Page);
    chkVisible->setGeometry(8, 164, 110, 21);
    chkEnabled = new QCheckBox(QStringLiteral("Enabled"), Page);
    chkEnabled->setGeometry(130, 164, 110, 21);
    chkAllowAllUp = new QCheckBox(QStringLiteral("Allow all Up"), Page);
    chkAllowAllUp->setGeometry(8, 187, 110, 21);
    chkDown = new QCheckBox(QStringLiteral("Down"), Page);
    chkDown->setGeometry(130, 187, 110, 21);
    btnPrior = new QPushButton(QStringLiteral("<"), Page);
    btnPrior->setGeometry(8, 216, 30, 25);
    btnNext = new QPushButton(QStringLiteral(">"), Page);
    btnNext->setGeometry(42, 216, 30, 25);
    btnAdd = new QPushButton(QStringLiteral("Hinzufügen"), Page);
    btnAdd->setGeometry(76, 216, 88, 25);
    btnDelete = new QPushButton(QStringLiteral("Löschen"), Page);
    btnDelete->setGeometry(168, 216, 90, 25);
    btnInsert = new QPushButton(QStringLiteral("Einfügen"), Page);
    btnInsert->setGeometry(76, 246, 88, 25);
    btnLoad = new QPushButton(QStringLiteral(" Bild laden ..."), Page);
    btnLoad->setGeometry(168, 246, 90, 25);
    auto* PreviewBox = new QGroupBox(QStringLiteral("Vorschau "), Page);
    PreviewBox->setGeometry(262, 4, 140, 80);
    Preview = new TSpeedButton(PreviewBox);
    Preview->setGeometry(40, 22, 60, 46);
    Preview->SetLayout(blGlyphTop);
    // A speed button stays up outside a group: the preview is a group of its
    // own that may be released, so that "Down" can press and release it.
    Preview->SetGroupIndex(1);
    Preview->SetAllowAllUp(true);
    (new QLabel(QStringLiteral("Standard-Bilder :"), Page))->setGeometry(262, 90, 140, 17);
    lstStandard = new QListWidget(Page);
    lstStandard->setGeometry(262, 108, 140, 163);
    for (const QString& Name : StandardGlyphNames()) {
        // Constructing the item with the list appends it, so row and name index stay equal, as
        // lstStandardClick expects.
        auto* Item = new QListWidgetItem(Name, lstStandard);
        if (Name != StandardGlyphNames().first())
            Item->setIcon(QIcon(QPixmap::fromImage(StandardGlyph(Name))));
    }
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setGeometry(142, 326, 88, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setGeometry(236, 326, 88, 25);
    btnApply = new QPushButton(QStringLiteral("Ü&bernehmen"), this);
    btnApply->setGeometry(330, 326, 88, 25);

    connect(btnPrior, &QPushButton::clicked, this, &TfrmToolEdit::btnPriorClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmToolEdit::btnNextClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmToolEdit::btnAddClick);
    connect(btnInsert, &QPushButton::clicked, this, &TfrmToolEdit::btnInsertClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmToolEdit::btnDeleteClick);
    // A cancelled file dialog returns an empty name, which btnLoadClick ignores.
    connect(btnLoad, &QPushButton::clicked, this, [this] {
        btnLoadClick(QFileDialog::getOpenFileName(this, QStringLiteral("Symbol laden"), QString(), AnyCaseFilter(QStringLiteral("Symbole"), {QStringLiteral("bmp")})));
    });
    connect(lstStandard, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* Item) { lstStandardClick(lstStandard->row(Item)); });
    // The signal activated comes from a user's choice alone, so OpenControls can set the style
    // without running cboStyleChange, which would clear fields.
    connect(cboStyle, &QComboBox::activated, this, &TfrmToolEdit::cboStyleChange);
    // Setting the text in code does not emit textEdited, which is why OpenControls sets the
    // preview's caption itself. The toggled signals below also fire when code changes a check box.
    connect(edtCaption, &QLineEdit::textEdited, this, [this](const QString& T) { Preview->SetCaption(T); });
    connect(chkEnabled, &QCheckBox::toggled, Preview, &QWidget::setEnabled);
    connect(chkDown, &QCheckBox::toggled, this, [this](bool On) { Preview->SetDown(On); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmToolEdit::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, &TfrmToolEdit::btnApplyClick);
}

TfrmToolEdit::~TfrmToolEdit() = default;

void TfrmToolEdit::Open()
{
    FillTargetToolbar();
    FCurrent = 0;
    // With no button OpenControls would disable the fields and even the add button. One is added
    // here, and btnDeleteClick keeps to the same rule.
    if (FToolbar1->Buttons.Count() == 0)
        FToolbar1->Buttons.Add();
    OpenControls();
}

// Replaces the copy's definitions with those of the edited bar, in the same order; InitButtons
// follows once the list is complete.
void TfrmToolEdit::FillTargetToolbar()
{
    FToolbar1->Buttons.Clear();
    for (int I = 0; I < FEdited.Buttons.Count(); ++I)
        FToolbar1->Buttons.Add().Assign(FEdited.Buttons.GetBtn(I));
    FToolbar1->InitButtons();
}

// Replaces the edited bar's whole list with the copy. Entries still in the fields are not part of
// the copy, so InquireControls has to succeed first, as it does on both the OK and the apply path.
void TfrmToolEdit::FillSourceToolbar()
{
    FEdited.Buttons.Clear();
    for (int I = 0; I < FToolbar1->Buttons.Count(); ++I)
        FEdited.Buttons.Add().Assign(FToolbar1->Buttons.GetBtn(I));
    FEdited.InitButtons();
}

void TfrmToolEdit::OpenControls()
{
    const int Count = FToolbar1->Buttons.Count();
    const bool Any = Count > 0 && FCurrent >= 0 && FCurrent < Count;
    for (QWidget* W : std::initializer_list<QWidget*>{edtCaption, edtId, cboStyle, edtHint, edtGroupIndex, chkVisible,
                                                      chkEnabled, chkAllowAllUp, chkDown, lstStandard, btnLoad,
                                                      btnDelete, btnInsert, btnAdd})
        W->setEnabled(Any);
    // With three buttons, the first can only go forward, the second both ways and the third only
    // back.
    btnNext->setEnabled(Any && FCurrent < Count - 1);
    btnPrior->setEnabled(Any && FCurrent > 0);
    if (!Any)
        return;
    const TToolBtn& B = FToolbar1->Buttons.GetBtn(FCurrent);
    edtIndex->setText(QString::number(FCurrent));
    edtCaption->setText(B.Caption);
    edtHint->setText(B.Hint);
    edtId->setText(QString::number(B.Id));
    edtGroupIndex->setText(QString::number(B.GroupIndex));
    // A style other than 1 shows as "Button", and InquireControls then stores it as 0.
    cboStyle->setCurrentIndex(B.Style == 1 ? 1 : 0);
    // Selecting a row in code emits no itemClicked, so going back to "(Custom)" leaves the
    // button's glyph alone.
    lstStandard->setCurrentRow(0);
    Preview->SetGlyph(B.Glyph);
    Preview->SetNumGlyphs(B.NumGlyphs);
    Preview->SetCaption(B.Caption);
    chkVisible->setChecked(B.Visible);
    chkEnabled->setChecked(B.Enabled);
    chkAllowAllUp->setChecked(B.AllowAllUp);
    chkDown->setChecked(B.Down);
    // A separator has no caption, ID, hint, group, states or glyph.
    const bool Button = B.Style != 1;
    // The style box and the add, insert and delete buttons are left out, so a separator can still
    // be turned back into a button or removed.
    for (QWidget* W : std::initializer_list<QWidget*>{edtCaption, edtId, edtHint, edtGroupIndex, chkVisible,
                                                      chkEnabled, chkAllowAllUp, chkDown, lstStandard, btnLoad})
        W->setEnabled(Button);
}

// Stores the fields in the current button. False means that a message was shown and the caller
// must stay on this button; with no current button there is nothing to store and the result is
// true.
bool TfrmToolEdit::InquireControls()
{
    TToolBtns& Buttons = FToolbar1->Buttons;
    if (FCurrent < 0 || FCurrent >= Buttons.Count())
        return true;
    bool Ok = false;
    int Id = edtId->text().trimmed().toInt(&Ok);
    // Text that is no number, an empty field included, is reported and stored as ID 0, and the
    // method goes on.
    if (!Ok) {
        ShowMessage(QStringLiteral("Das Feld ID muß nummerisch sein !"));
        Id = 0;
    }
    // Only positive IDs must be unique, so many buttons may share 0, the ID of a reset button.
    // With IDs 5 and 7, entering 7 for the first is refused before anything is stored.
    if (Id > 0)
        for (int I = 0; I < Buttons.Count(); ++I)
            if (I != FCurrent && Buttons.GetBtn(I).Id == Id) {
                ShowMessage(QStringLiteral("Feld ID muß eindeutig sein."));
                return false;
            }
    TToolBtn& B = Buttons.GetBtn(FCurrent);
    B.Caption = edtCaption->text();
    B.Id = Id;
    B.Hint = edtHint->text();
    const int Group = edtGroupIndex->text().trimmed().toInt(&Ok);
    if (!Ok) {
        ShowMessage(QStringLiteral("GroupIndex muß nummerisch sein"));
        return false;
    }
    B.GroupIndex = Group;
    B.Style = cboStyle->currentIndex() == 1 ? 1 : 0;
    // The preview holds the picture chosen by btnLoadClick or lstStandardClick; it reaches the
    // button here.
    B.Glyph = Preview->Glyph();
    B.NumGlyphs = Preview->NumGlyphs();
    B.Visible = chkVisible->isChecked();
    B.Enabled = chkEnabled->isChecked();
    B.AllowAllUp = chkAllowAllUp->isChecked();
    B.Down = chkDown->isChecked();
    // After an apply no OpenControls follows, so the list is set back to "(Custom)" here.
    lstStandard->setCurrentRow(0);
    FToolbar1->InitButtons();
    return true;
}

void TfrmToolEdit::btnPriorClick()
{
    if (!InquireControls() || FCurrent <= 0)
        return;
    --FCurrent;
    OpenControls();
}

void TfrmToolEdit::btnNextClick()
{
    if (!InquireControls() || FCurrent >= FToolbar1->Buttons.Count() - 1)
        return;
    ++FCurrent;
    OpenControls();
}

// InquireControls must run while FCurrent still names the button shown; afterwards FCurrent moves
// to the new last button.
void TfrmToolEdit::btnAddClick()
{
    if (!InquireControls())
        return;
    FToolbar1->Buttons.Add();
    FCurrent = FToolbar1->Buttons.Count() - 1;
    FToolbar1->InitButtons();
    OpenControls();
}

// Overwrites the slot that btnInsertClick frees, which still holds the definition just copied to
// the next slot. Index must name an existing button.
void TfrmToolEdit::ResetDefinition(int Index)
{
    TToolBtn& B = FToolbar1->Buttons.GetBtn(Index);
    B.AllowAllUp = false;
    B.Down = false;
    B.Enabled = true;
    B.GroupIndex = 0;
    B.Hint.clear();
    B.NumGlyphs = 1;
    B.Visible = true;
    B.Id = 0;
    B.Style = 0;
    B.Caption.clear();
    B.Glyph = QImage();
}

void TfrmToolEdit::btnInsertClick()
{
    if (!InquireControls())
        return;
    TToolBtns& Buttons = FToolbar1->Buttons;
    Buttons.Add();
    // Shifts from the end so that no definition is overwritten before it is copied. With A, B, C
    // and FCurrent 1, slot 3 takes C and slot 2 takes B; slot 1 is then reset, giving A, new, B, C
    // with the new button current.
    for (int I = Buttons.Count() - 1; I > FCurrent; --I)
        Buttons.GetBtn(I).Assign(Buttons.GetBtn(I - 1));
    ResetDefinition(FCurrent);
    FToolbar1->InitButtons();
    OpenControls();
}

// The fields are not stored first, since they belong to the button being removed.
void TfrmToolEdit::btnDeleteClick()
{
    TToolBtns& Buttons = FToolbar1->Buttons;
    Buttons.Remove(FCurrent);
    // Removing the last of three leaves FCurrent 2 with two buttons, so it steps back to 1.
    // Elsewhere it stays and names the button that moved up.
    if (FCurrent > Buttons.Count() - 1)
        --FCurrent;
    if (Buttons.Count() == 0) {
        Buttons.Add();
        FCurrent = 0;
    }
    FToolbar1->InitButtons();
    OpenControls();
}

void TfrmToolEdit::btnLoadClick(const QString& File)
{
    if (File.isEmpty())
        return;
    QImage Glyph;
    if (!Glyph.load(File))
        return;  // a file that cannot be loaded is ignored
    Preview->SetGlyph(Glyph);
    // A picture wider than 16 pixels counts as two glyphs: 32 wide gives 2, 16 wide gives 1.
    Preview->SetNumGlyphs(Glyph.width() > 16 ? 2 : 1);
}

void TfrmToolEdit::lstStandardClick(int Row)
{
    // Row 0, "(Custom)", has no picture and leaves the preview as it is.
    if (Row <= 0 || Row >= StandardGlyphNames().size())
        return;
    Preview->SetGlyph(StandardGlyph(StandardGlyphNames().at(Row)));
    Preview->SetNumGlyphs(1);
}

// Switches the same fields as the end of OpenControls, so both lists must be kept alike. The
// button itself changes only in InquireControls.
void TfrmToolEdit::cboStyleChange(int Style)
{
    const bool Button = Style != 1;
    for (QWidget* W : std::initializer_list<QWidget*>{edtCaption, edtId, edtHint, edtGroupIndex, chkVisible,
                                                      chkEnabled, chkAllowAllUp, chkDown, lstStandard, btnLoad})
        W->setEnabled(Button);
    if (!Button) {
        edtCaption->clear();
        // ID 0 is exempt from the uniqueness check, so a bar can hold several separators.
        edtId->setText(QStringLiteral("0"));
    }
}

// Closes the dialog but does not write to the edited bar; EditToolBtns does that once exec
// returns.
void TfrmToolEdit::btnOKClick()
{
    if (InquireControls())
        accept();
}

void TfrmToolEdit::btnApplyClick()
{
    if (InquireControls()) {
        FillSourceToolbar();
        FApplied = true;
    }
}

// A cancel drops what was changed since the last apply, and the bar keeps the state applied then.
bool EditToolBtns(TButWin& Bar, QWidget* Parent)
{
    TfrmToolEdit Form(Bar, Parent);
    Form.Open();
    if (Form.exec() != QDialog::Accepted)
        return Form.Applied();  // "Übernehmen" changed the bar before the cancel
    Form.FillSourceToolbar();
    return true;
}

int GetNumSeparator(const TToolBtns& Buttons)
{
    int Result = 1;
    for (int I = 0; I < Buttons.Count(); ++I) {
        const TToolBtn& B = Buttons.GetBtn(I);
        if (B.Style == 1 && !B.Caption.isEmpty()) {
            bool Ok = false;
            // The last character alone is read. Separators ending in 2 and 7 raise the result to 3
            // and then 8; one ending in a letter is passed over.
            const int N = B.Caption.right(1).toInt(&Ok);
            if (Ok)
                Result = std::max(Result, N + 1);
        }
    }
    return Result;
}

}  // namespace DesignTime
