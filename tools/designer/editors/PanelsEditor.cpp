#include "tools/designer/editors/PanelsEditor.h"

#include "lib/jximports/controls/JXStatusBar.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace DesignTime {

TJXSBPanelsEditor::TJXSBPanelsEditor(TJXStatusBar& Bar, QWidget* Parent) : QDialog(Parent), FBar(Bar)
{
    setWindowTitle(QStringLiteral("Panels bearbeiten"));
    setFixedSize(500, 330);
    lstPanels = new QListWidget(this);
    lstPanels->setGeometry(8, 8, 200, 314);
    btnAdd = new QPushButton(QStringLiteral("&Hinzufügen"), this);
    btnAdd->setGeometry(216, 8, 134, 25);
    btnDelete = new QPushButton(QStringLiteral("&Löschen"), this);
    btnDelete->setGeometry(358, 8, 134, 25);
    int Top = 44;
    auto Row = [this, &Top](const QString& Caption, QWidget* Field) {
        (new QLabel(Caption, this))->setGeometry(216, Top + 2, 90, 17);
        Field->setGeometry(310, Top, 182, 21);
        Top += 27;
    };
    cbxStyle = new QComboBox(this);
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
    cbxBevel->addItems({QStringLiteral("pbNone"), QStringLiteral("pbLowered"), QStringLiteral("pbRaised")});
    Row(QStringLiteral("Bevel:"), cbxBevel);
    cbxAlignment = new QComboBox(this);
    cbxAlignment->addItems({QStringLiteral("taLeftJustify"), QStringLiteral("taRightJustify"), QStringLiteral("taCenter")});
    Row(QStringLiteral("Alignment:"), cbxAlignment);
    chkVisible = new QCheckBox(QStringLiteral("Visible"), this);
    chkVisible->setGeometry(310, Top, 90, 21);
    chkEnabled = new QCheckBox(QStringLiteral("Enabled"), this);
    chkEnabled->setGeometry(402, Top, 90, 21);
    btnClose = new QPushButton(QStringLiteral("&Schliessen"), this);
    btnClose->setGeometry(358, 297, 134, 25);
    // Enter finishes a field's input; it must not add or delete a panel.
    for (QPushButton* B : {btnAdd, btnDelete, btnClose})
        B->setAutoDefault(false);
    connect(btnAdd, &QPushButton::clicked, this, &TJXSBPanelsEditor::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TJXSBPanelsEditor::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lstPanels, &QListWidget::currentRowChanged, this, &TJXSBPanelsEditor::SelectPanel);
    connect(cbxStyle, &QComboBox::currentIndexChanged, this, [this](int Index) {
        Change([Index](TJXSBPanel& P) { P.SetStyle(TJXSBPanelStyle(Index)); });
    });
    connect(edtText, &QLineEdit::textEdited, this,
            [this](const QString& Text) { Change([&Text](TJXSBPanel& P) { P.SetText(Text); }); });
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
    FillList();
}

void TJXSBPanelsEditor::Change(const std::function<void(TJXSBPanel&)>& Apply)
{
    const int Row = lstPanels->currentRow();
    if (Row < 0 || FFilling)
        return;
    TJXSBPanel& Panel = *FBar.Panels()->Items(Row);
    Apply(Panel);
    lstPanels->item(Row)->setText(Panel.GetDisplayName());
    FChanged = true;
    // A style may refuse the text it had; show what the panel keeps.
    FFilling = true;
    if (!edtText->hasFocus())
        edtText->setText(Panel.Text());
    FFilling = false;
}

// A format the style cannot use is refused with its message; the panel keeps
// the format it had.
void TJXSBPanelsEditor::ApplyTextFormat()
{
    const int Row = lstPanels->currentRow();
    if (Row < 0 || FFilling)
        return;
    TJXSBPanel& Panel = *FBar.Panels()->Items(Row);
    if (edtTextFormat->text() == Panel.TextFormat())
        return;
    try {
        Change([this](TJXSBPanel& P) { P.SetTextFormat(edtTextFormat->text()); });
    } catch (const Exception& E) {
        edtTextFormat->setText(Panel.TextFormat());
        ShowMessage(E.Message());
    }
}

void TJXSBPanelsEditor::FillList()
{
    const int Row = lstPanels->currentRow();
    lstPanels->clear();
    for (int I = 0; I < FBar.Panels()->Count(); ++I)
        lstPanels->addItem(FBar.Panels()->Items(I)->GetDisplayName());
    lstPanels->setCurrentRow(std::min(std::max(Row, 0), lstPanels->count() - 1));
    btnDelete->setEnabled(lstPanels->count() > 0);
}

void TJXSBPanelsEditor::SelectPanel(int Index)
{
    const bool Any = Index >= 0 && Index < FBar.Panels()->Count();
    for (QWidget* Field : std::initializer_list<QWidget*>{cbxStyle, edtText, edtTextFormat, edtHint, spnWidth,
                                                          cbxBevel, cbxAlignment, chkVisible, chkEnabled})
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
}

void TJXSBPanelsEditor::btnAddClick()
{
    FBar.Panels()->Add();
    FChanged = true;
    FillList();
    lstPanels->setCurrentRow(lstPanels->count() - 1);
}

void TJXSBPanelsEditor::btnDeleteClick()
{
    const int Row = lstPanels->currentRow();
    if (Row < 0)
        return;
    delete FBar.Panels()->Items(Row);
    FChanged = true;
    FillList();
}

}  // namespace DesignTime
