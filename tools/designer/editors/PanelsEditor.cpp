/*
 * Lets the user add, delete and edit the panels of a status bar; edits go straight into the live
 * bar, so closing the dialog undoes nothing. The chosen list row decides which panel is edited:
 * SelectPanel loads its values into the fields, and a field's signal goes through Change, which
 * runs the panel's setter, catches a refusal and has ShowPanel display what the panel now holds.
 * FFilling is raised while code fills the fields, so that the signals this causes do not write
 * back. The Text field takes a longer way through TakeText and TakeBackText, because a half-typed
 * text may be refused.
 */
#include "tools/designer/editors/PanelsEditor.h"

#include "tools/designer/editors/Editors.h"

#include "lib/jximports/controls/JXStatusBar.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

namespace DesignTime {

// Builds and fills the widgets before the first connect, so that adding combo entries and setting
// spin box ranges sends nothing to a panel. The widgets are children of the dialog, which deletes
// them.
TJXSBPanelsEditor::TJXSBPanelsEditor(TJXStatusBar& Bar, QWidget* Parent) : QDialog(Parent), FBar(Bar)
{
    setWindowTitle(QStringLiteral("Panels bearbeiten"));
    setFixedSize(730, 430);
    lstPanels = new QListWidget(this);
    lstPanels->setGeometry(8, 8, 200, 414);
    btnAdd = new QPushButton(QStringLiteral("&Hinzufügen"), this);
    btnAdd->setGeometry(216, 8, 134, 25);
    btnDelete = new QPushButton(QStringLiteral("&Löschen"), this);
    btnDelete->setGeometry(358, 8, 134, 25);
    int Top = 44;
    // Places one captioned field of the first column and moves Top down 27 pixels for the next:
    // Style at 44, Text at 71, Alignment at 206. Top is captured by reference, so the check boxes
    // placed afterwards stand at 233.
    auto Row = [this, &Top](const QString& Caption, QWidget* Field) {
        (new QLabel(Caption, this))->setGeometry(216, Top + 2, 90, 17);
        Field->setGeometry(310, Top, 182, 21);
        Top += 27;
    };
    cbxStyle = new QComboBox(this);
    // The position of a name is its enum value: the slot casts the index to TJXSBPanelStyle and
    // SelectPanel casts the style back to an index. The names must therefore stay in the order of
    // the enum.
    for (const char* Name : JXSBPanelStyleNames)
        cbxStyle->addItem(QString::fromLatin1(Name));
    Row(QStringLiteral("Style:"), cbxStyle);
    edtText = new QLineEdit(this);
    Row(QStringLiteral("Text:"), edtText);
    edtTextFormat = new QLineEdit(this);
    Row(QStringLiteral("TextFormat:"), edtTextFormat);
    edtHint = new QLineEdit(this);
    Row(QStringLiteral("Hint:"), edtHint);
    spnWidth = new QSpinBox(this);
    spnWidth->setRange(1, 10000);
    Row(QStringLiteral("Breite:"), spnWidth);
    cbxBevel = new QComboBox(this);
    // The slot casts the index to TJXSBPanelBevel, so these entries must follow the order of that
    // enum. The alignment entries below depend on TAlignment in the same way.
    cbxBevel->addItems({QStringLiteral("pbNone"), QStringLiteral("pbLowered"), QStringLiteral("pbRaised")});
    Row(QStringLiteral("Bevel:"), cbxBevel);
    cbxAlignment = new QComboBox(this);
    cbxAlignment->addItems({QStringLiteral("taLeftJustify"), QStringLiteral("taRightJustify"), QStringLiteral("taCenter")});
    Row(QStringLiteral("Alignment:"), cbxAlignment);
    chkVisible = new QCheckBox(QStringLiteral("Visible"), this);
    chkVisible->setGeometry(310, Top, 90, 21);
    chkEnabled = new QCheckBox(QStringLiteral("Enabled"), this);
    chkEnabled->setGeometry(402, Top, 90, 21);
    // The second column: gauge, indents, colours, font, glyph and field.
    Top = 44;
    auto Row2 = [this, &Top](const QString& Caption, QWidget* Field) {
        (new QLabel(Caption, this))->setGeometry(504, Top + 2, 90, 17);
        Field->setGeometry(598, Top, 124, 21);
        Top += 27;
    };
    // The range given here is also a guard for the setters: fields made with 0 to 65535 are later
    // cast to uint16_t, and a wider range would let 65536 arrive there as 0.
    auto Spin = [this](int Min, int Max) {
        auto* S = new QSpinBox(this);
        S->setRange(Min, Max);
        return S;
    };
    spnGaugeMin = Spin(INT_MIN, INT_MAX);
    Row2(QStringLiteral("GaugeMin:"), spnGaugeMin);
    spnGaugeMax = Spin(INT_MIN, INT_MAX);
    Row2(QStringLiteral("GaugeMax:"), spnGaugeMax);
    btnGaugeColor = new QPushButton(this);
    Row2(QStringLiteral("GaugeColor:"), btnGaugeColor);
    spnGaugeSpeed = Spin(0, 65535);
    Row2(QStringLiteral("GaugeSpeed:"), spnGaugeSpeed);
    spnBarIndent = Spin(0, 65535);
    Row2(QStringLiteral("BarIndent:"), spnBarIndent);
    spnBarSize = Spin(0, 65535);
    Row2(QStringLiteral("BarSize:"), spnBarSize);
    spnTextIndent = Spin(0, 65535);
    Row2(QStringLiteral("TextIndent:"), spnTextIndent);
    btnColor = new QPushButton(this);
    Row2(QStringLiteral("Color:"), btnColor);
    edtDataField = new QLineEdit(this);
    Row2(QStringLiteral("DataField:"), edtDataField);
    chkParentColor = new QCheckBox(QStringLiteral("ParentColor"), this);
    chkParentColor->setGeometry(598, Top, 124, 21);
    Top += 27;
    btnFont = new QPushButton(QStringLiteral("Font ..."), this);
    btnFont->setGeometry(504, Top, 90, 23);
    chkParentFont = new QCheckBox(QStringLiteral("ParentFont"), this);
    chkParentFont->setGeometry(598, Top, 124, 21);
    Top += 27;
    btnGlyph = new QPushButton(QStringLiteral("Glyph ..."), this);
    btnGlyph->setGeometry(504, Top, 90, 23);
    btnGlyphClear = new QPushButton(QStringLiteral("Glyph löschen"), this);
    btnGlyphClear->setGeometry(598, Top, 124, 23);
    btnClose = new QPushButton(QStringLiteral("&Schliessen"), this);
    btnClose->setGeometry(588, 397, 134, 25);
    // Enter finishes a field's input; it must not add or delete a panel.
    for (QPushButton* B : {btnAdd, btnDelete, btnClose, btnFont, btnGlyph, btnGlyphClear, btnGaugeColor, btnColor})
        B->setAutoDefault(false);
    connect(btnAdd, &QPushButton::clicked, this, &TJXSBPanelsEditor::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TJXSBPanelsEditor::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (TakeText(true))
            accept();
    });
    // From here on a change of the current row fills the fields. FillList relies on this and does
    // not call SelectPanel itself.
    connect(lstPanels, &QListWidget::currentRowChanged, this, &TJXSBPanelsEditor::SelectPanel);
    connect(cbxStyle, &QComboBox::currentIndexChanged, this, [this](int Index) {
        Change([Index](TJXSBPanel& P) { P.SetStyle(TJXSBPanelStyle(Index)); });
    });
    // A text the panel refuses (a "-" on the way to "-5") stays in the field
    // while it is typed; it is refused with the panel's message when the
    // field is left or the editor closed.
    // The panel then keeps the text it had before the typing, never the
    // last prefix it took on the way.
    connect(edtText, &QLineEdit::textEdited, this, [this](const QString& Text) {
        // The row is checked here as well as in Change, because the panel's text is read before
        // Change gets its turn.
        const int Row = lstPanels->currentRow();
        if (Row < 0 || Row >= FBar.Panels()->Count() || FFilling)
            return;
        // Recorded at the first keystroke only and kept until TakeText settles the text or another
        // panel is chosen. Recording at each keystroke would save an accepted prefix instead of
        // the text from before the typing.
        if (!FTextBefore)
            FTextBefore = FBar.Panels()->Items(Row)->Text();
        // Passing edtText as the source leaves the typed characters in the field although the
        // panel may go back to its old text. The message is off, or it would appear in the middle
        // of typing.
        if (!Change([&Text](TJXSBPanel& P) { P.SetText(Text); }, edtText, false))
            TakeBackText();
    });
    // Qt sends editingFinished on Enter and on loss of focus, so both hand the text over.
    connect(edtText, &QLineEdit::editingFinished, this, [this] { TakeText(false); });
    connect(edtTextFormat, &QLineEdit::editingFinished, this, &TJXSBPanelsEditor::ApplyTextFormat);
    connect(edtHint, &QLineEdit::textEdited, this,
            [this](const QString& Text) { Change([&Text](TJXSBPanel& P) { P.SetHint(Text); }); });
    connect(spnWidth, &QSpinBox::valueChanged, this,
            [this](int Width) { Change([Width](TJXSBPanel& P) { P.SetWidth(Width); }); });
    connect(cbxBevel, &QComboBox::currentIndexChanged, this, [this](int Index) {
        Change([Index](TJXSBPanel& P) { P.SetBevel(TJXSBPanelBevel(Index)); });
    });
    connect(cbxAlignment, &QComboBox::currentIndexChanged, this, [this](int Index) {
        Change([Index](TJXSBPanel& P) { P.SetTextAlignment(TAlignment(Index)); });
    });
    connect(chkVisible, &QCheckBox::toggled, this,
            [this](bool On) { Change([On](TJXSBPanel& P) { P.SetVisible(On); }); });
    connect(chkEnabled, &QCheckBox::toggled, this,
            [this](bool On) { Change([On](TJXSBPanel& P) { P.SetEnabled(On); }); });
    // Connects a spin box to a setter and names the box as the source of the change, so that
    // ShowPanel does not overwrite the number being typed. The inner lambda may capture by
    // reference because Change runs it before returning.
    auto OnSpin = [this](QSpinBox* Box, std::function<void(TJXSBPanel&, int)> Set) {
        connect(Box, &QSpinBox::valueChanged, this,
                [this, Box, Set](int V) { Change([&](TJXSBPanel& P) { Set(P, V); }, Box); });
    };
    OnSpin(spnGaugeMin, [](TJXSBPanel& P, int V) { P.SetGaugeMin(V); });
    OnSpin(spnGaugeMax, [](TJXSBPanel& P, int V) { P.SetGaugeMax(V); });
    OnSpin(spnGaugeSpeed, [](TJXSBPanel& P, int V) { P.SetGaugeSpeed(uint16_t(V)); });
    OnSpin(spnBarIndent, [](TJXSBPanel& P, int V) { P.SetBarIndent(uint16_t(V)); });
    OnSpin(spnBarSize, [](TJXSBPanel& P, int V) { P.SetBarSize(uint16_t(V)); });
    OnSpin(spnTextIndent, [](TJXSBPanel& P, int V) { P.SetTextIndent(uint16_t(V)); });
    connect(btnGaugeColor, &QPushButton::clicked, this, [this] {
        PickColor([](const TJXSBPanel& P) { return TColor(P.GaugeColor()); },
                  [](TJXSBPanel& P, TColor C) { P.SetGaugeColor(C); });
    });
    connect(btnColor, &QPushButton::clicked, this, [this] {
        PickColor([](const TJXSBPanel& P) { return TColor(P.Color()); }, [](TJXSBPanel& P, TColor C) { P.SetColor(C); });
    });
    connect(chkParentColor, &QCheckBox::toggled, this,
            [this](bool On) { Change([On](TJXSBPanel& P) { P.SetParentColor(On); }); });
    connect(chkParentFont, &QCheckBox::toggled, this,
            [this](bool On) { Change([On](TJXSBPanel& P) { P.SetParentFont(On); }); });
    connect(edtDataField, &QLineEdit::textEdited, this,
            [this](const QString& Text) { Change([&Text](TJXSBPanel& P) { P.SetDataField(Text); }, edtDataField); });
    connect(btnFont, &QPushButton::clicked, this, &TJXSBPanelsEditor::btnFontClick);
    connect(btnGlyph, &QPushButton::clicked, this, &TJXSBPanelsEditor::btnGlyphClick);
    // A null image takes the glyph away; ShowPanel then disables this button once the panel
    // reports a null glyph.
    connect(btnGlyphClear, &QPushButton::clicked, this,
            [this] { Change([](TJXSBPanel& P) { P.SetGlyph(QImage()); }); });
    // The dialogs are reached through replaceable functions, so a caller can answer without
    // opening a window. getFont returns a font on cancel too; only Ok tells the two cases apart.
    ChooseFont = [this](const QFont& Current) -> std::optional<QFont> {
        bool Ok = false;
        const QFont Font = QFontDialog::getFont(&Ok, Current, this);
        return Ok ? std::optional<QFont>(Font) : std::nullopt;
    };
    ChooseColor = [this](TColor Current) -> std::optional<TColor> {
        const std::optional<QColor> Chosen = ColorFromDialog(ColorToQColor(Current, palette()), this);
        return Chosen ? std::optional<TColor>(QColorToColor(*Chosen)) : std::nullopt;
    };
    ChooseGlyphFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Glyph laden"), QString(), GlyphFilter());
    };
    // Must come after the connects: selecting a row here is what fills the fields for the first
    // time.
    FillList();
}

// The common path for edits of the chosen panel. With no row chosen, or while the fields are being
// filled, it does nothing and returns true, so that callers do not take the case for a refusal.
// Only an Exception counts as a refusal; other exception types pass through.
bool TJXSBPanelsEditor::Change(const std::function<void(TJXSBPanel&)>& Apply, QWidget* Source, bool SayRefusal)
{
    const int Row = lstPanels->currentRow();
    if (Row < 0 || FFilling)
        return true;
    TJXSBPanel& Panel = *FBar.Panels()->Items(Row);
    bool Taken = true;
    try {
        Apply(Panel);
    } catch (const Exception& E) {
        // A value the panel refuses never leaves the editor's slot: Designer
        // would end, or lose the edits made so far.
        Taken = false;
        if (SayRefusal)
            ShowMessage(E.Message());
    }
    // The line is renewed after every change, since the display name may depend on the value just
    // set.
    lstPanels->item(Row)->setText(Panel.GetDisplayName());
    FChanged = true;
    // A style may refuse the text it had, a setter couple or refuse a
    // value; show what the panel keeps.
    ShowPanel(Source);
    return Taken;
}

// Called when the Text field is left and again when the dialog is to close. True means that
// nothing stands in the way: the text was taken, was already in the panel, or there is no usable
// field. False keeps the dialog open.
bool TJXSBPanelsEditor::TakeText(bool Closing)
{
    const int Row = lstPanels->currentRow();
    if (Row < 0 || Row >= FBar.Panels()->Count() || FFilling || !edtText->isEnabled())
        return true;
    const QString Text = edtText->text();
    TJXSBPanel& Panel = *FBar.Panels()->Items(Row);
    // The usual case, since each accepted keystroke has already reached the panel. Forgetting the
    // old text here lets the next typing record a new starting point.
    if (Text == Panel.Text()) {
        FRefusedText.reset();
        FTextBefore.reset();
        return true;
    }
    // Leaving the field for "Schliessen" has just said why.
    const bool Said = Closing && FRefusedText == Text;
    if (Change([&Text](TJXSBPanel& P) { P.SetText(Text); }, edtText, !Said)) {
        FRefusedText.reset();
        FTextBefore.reset();
        return true;
    }
    // The panel returns to its earlier text while the field keeps the refused one for correction.
    // Since the two now differ, the next call tries the text again instead of returning early.
    TakeBackText();
    FRefusedText = Text;
    edtText->setFocus();
    return false;
}

// FTextBefore stays set afterwards, so a second refusal during the same typing falls back to the
// same text. Without a recorded text the panel is left alone.
void TJXSBPanelsEditor::TakeBackText()
{
    if (!FTextBefore)
        return;
    const QString Before = *FTextBefore;
    Change([&Before](TJXSBPanel& P) { P.SetText(Before); }, edtText, false);
}

// Get supplies the colour the dialog starts with and Set stores the answer through Change. After a
// cancel Change is not called, so FChanged stays as it was.
void TJXSBPanelsEditor::PickColor(const std::function<TColor(const TJXSBPanel&)>& Get,
                                  const std::function<void(TJXSBPanel&, TColor)>& Set)
{
    const int Row = lstPanels->currentRow();
    if (Row < 0 || !ChooseColor)
        return;
    if (const std::optional<TColor> Color = ChooseColor(Get(*FBar.Panels()->Items(Row))))
        Change([&](TJXSBPanel& P) { Set(P, *Color); });
}

// A colour shows as its swatch and its value in the property editor's
// hexadecimal form ("$00BBGGRR").
void TJXSBPanelsEditor::ShowColor(QPushButton* Button, TColor Color)
{
    QPixmap Swatch(24, 12);
    Swatch.fill(ColorToQColor(Color, palette()));
    Button->setIcon(QIcon(Swatch));
    // The conversion to quint32 keeps a value with its high bit set at eight digits instead of
    // giving a minus sign. A value of 255 shows as $000000FF.
    Button->setText(QStringLiteral("$%1").arg(quint32(Color), 8, 16, QLatin1Char('0')).toUpper());
}

void TJXSBPanelsEditor::btnFontClick()
{
    const int Row = lstPanels->currentRow();
    if (Row < 0 || !ChooseFont)
        return;
    if (const std::optional<QFont> Font = ChooseFont(FBar.Panels()->Items(Row)->Font()))
        Change([&Font](TJXSBPanel& P) { P.SetFont(*Font); });
}

// A file that is no picture is refused with a message; the glyph stays.
void TJXSBPanelsEditor::btnGlyphClick()
{
    const int Row = lstPanels->currentRow();
    // No chosen row, no dialog function and a cancelled dialog all end as an empty name and leave
    // the glyph alone.
    const QString File = Row >= 0 && ChooseGlyphFile ? ChooseGlyphFile() : QString();
    if (File.isEmpty())
        return;
    QImage Glyph;
    if (!Glyph.load(File)) {
        ShowMessage(QStringLiteral("Die Datei %1 ist kein Bild.").arg(File));
        return;
    }
    Change([&Glyph](TJXSBPanel& P) { P.SetGlyph(Glyph); });
}

// Refreshes the fields that a setter may have altered besides its own. The source of the change
// and a field with the focus are skipped, because rewriting them would disturb the typing.
void TJXSBPanelsEditor::ShowPanel(QWidget* Source)
{
    const int Row = lstPanels->currentRow();
    if (Row < 0 || Row >= FBar.Panels()->Count())
        return;
    const TJXSBPanel& P = *FBar.Panels()->Items(Row);
    // The old flag is put back at the end rather than cleared, so that a call made during another
    // filling does not end that one early.
    const bool Was = FFilling;
    FFilling = true;
    if (Source != edtText && !edtText->hasFocus())
        edtText->setText(P.Text());
    // The int conversions give all pairs one type; with mixed types the braced list could not be
    // deduced.
    for (auto [Box, Value] : {std::pair{spnGaugeMin, P.GaugeMin()}, std::pair{spnGaugeMax, P.GaugeMax()},
                              std::pair{spnGaugeSpeed, int(P.GaugeSpeed())},
                              std::pair{spnBarIndent, int(P.BarIndent())}, std::pair{spnBarSize, int(P.BarSize())},
                              std::pair{spnTextIndent, int(P.TextIndent())}})
        if (Box != Source && !Box->hasFocus())
            Box->setValue(Value);
    ShowColor(btnGaugeColor, TColor(P.GaugeColor()));
    ShowColor(btnColor, TColor(P.Color()));
    chkParentColor->setChecked(P.ParentColor());
    chkParentFont->setChecked(P.ParentFont());
    if (Source != edtDataField && !edtDataField->hasFocus())
        edtDataField->setText(P.DataField());
    btnGlyphClear->setEnabled(!P.Glyph().isNull());
    // Only a data panel has a field.
    edtDataField->setEnabled(P.Style() == psDataField);
    FFilling = Was;
}

// A format the style cannot use is refused with its message; the panel keeps
// the format it had.
void TJXSBPanelsEditor::ApplyTextFormat()
{
    const int Row = lstPanels->currentRow();
    if (Row < 0 || FFilling)
        return;
    TJXSBPanel& Panel = *FBar.Panels()->Items(Row);
    // An unchanged format returns here, so merely passing through the field neither calls the
    // setter nor sets FChanged.
    if (edtTextFormat->text() == Panel.TextFormat())
        return;
    if (!Change([this](TJXSBPanel& P) { P.SetTextFormat(edtTextFormat->text()); }))
        edtTextFormat->setText(Panel.TextFormat());
}

// Rebuilds the list from the bar's panels and keeps the selected row number where it can. The row
// is read first because clearing the list loses it.
void TJXSBPanelsEditor::FillList()
{
    const int Row = lstPanels->currentRow();
    lstPanels->clear();
    for (int I = 0; I < FBar.Panels()->Count(); ++I)
        lstPanels->addItem(FBar.Panels()->Items(I)->GetDisplayName());
    // With row 2 chosen and two lines left, min(max(2, 0), 1) selects row 1. Without an earlier
    // choice row 0 is taken, and an empty list gives -1, which selects nothing.
    lstPanels->setCurrentRow(std::min(std::max(Row, 0), lstPanels->count() - 1));
    btnDelete->setEnabled(lstPanels->count() > 0);
}

void TJXSBPanelsEditor::SelectPanel(int Index)
{
    // The saved text belongs to the panel just left; kept, it could be written into the newly
    // chosen one.
    FTextBefore.reset();
    const bool Any = Index >= 0 && Index < FBar.Panels()->Count();
    // Everything is enabled alike first; ShowPanel at the end then narrows this for the data field
    // and the button that clears the glyph.
    for (QWidget* Field : std::initializer_list<QWidget*>{
             cbxStyle, edtText, edtTextFormat, edtHint, spnWidth, cbxBevel, cbxAlignment, chkVisible, chkEnabled,
             spnGaugeMin, spnGaugeMax, btnGaugeColor, spnGaugeSpeed, spnBarIndent, spnBarSize, spnTextIndent,
             btnColor, chkParentColor, edtDataField, btnFont, chkParentFont, btnGlyph, btnGlyphClear})
        Field->setEnabled(Any);
    if (!Any)
        return;
    const TJXSBPanel& P = *FBar.Panels()->Items(Index);
    FFilling = true;
    cbxStyle->setCurrentIndex(int(P.Style()));
    edtText->setText(P.Text());
    edtTextFormat->setText(P.TextFormat());
    edtHint->setText(P.Hint());
    spnWidth->setValue(P.Width());
    cbxBevel->setCurrentIndex(int(P.Bevel()));
    cbxAlignment->setCurrentIndex(int(P.TextAlignment()));
    chkVisible->setChecked(P.Visible());
    chkEnabled->setChecked(P.Enabled());
    FFilling = false;
    ShowPanel();
}

void TJXSBPanelsEditor::btnAddClick()
{
    FBar.Panels()->Add();
    FChanged = true;
    FillList();
    // FillList has restored the former row, so the last line is selected explicitly to bring up
    // the added panel.
    lstPanels->setCurrentRow(lstPanels->count() - 1);
}

void TJXSBPanelsEditor::btnDeleteClick()
{
    const int Row = lstPanels->currentRow();
    if (Row < 0)
        return;
    // The list still shows the deleted panel's line until FillList has rebuilt it, so nothing may
    // look up a panel by row in between.
    delete FBar.Panels()->Items(Row);
    FChanged = true;
    FillList();
}

}  // namespace DesignTime
