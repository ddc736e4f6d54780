#include "tools/designer/editors/PanelsEditor.h"

#include "lib/jximports/controls/JXStatusBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace DesignTime {

TJXSBPanelsEditor::TJXSBPanelsEditor(TJXStatusBar& Bar, QWidget* Parent) : QDialog(Parent), FBar(Bar)
{
    setWindowTitle(QStringLiteral("Panels bearbeiten"));
    setFixedSize(330, 230);
    lstPanels = new QListWidget(this);
    lstPanels->setGeometry(8, 8, 200, 214);
    btnAdd = new QPushButton(QStringLiteral("&Hinzufügen"), this);
    btnAdd->setGeometry(216, 8, 106, 25);
    btnDelete = new QPushButton(QStringLiteral("&Löschen"), this);
    btnDelete->setGeometry(216, 38, 106, 25);
    (new QLabel(QStringLiteral("Text:"), this))->setGeometry(216, 74, 106, 17);
    edtText = new QLineEdit(this);
    edtText->setGeometry(216, 92, 106, 21);
    (new QLabel(QStringLiteral("Breite:"), this))->setGeometry(216, 120, 106, 17);
    spnWidth = new QSpinBox(this);
    spnWidth->setRange(1, 10000);
    spnWidth->setGeometry(216, 138, 106, 21);
    btnClose = new QPushButton(QStringLiteral("&Schliessen"), this);
    btnClose->setGeometry(216, 197, 106, 25);
    connect(btnAdd, &QPushButton::clicked, this, &TJXSBPanelsEditor::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TJXSBPanelsEditor::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lstPanels, &QListWidget::currentRowChanged, this, &TJXSBPanelsEditor::SelectPanel);
    connect(edtText, &QLineEdit::textEdited, this, [this](const QString& Text) {
        const int Row = lstPanels->currentRow();
        if (Row < 0 || FFilling)
            return;
        FBar.Panels()->Items(Row)->SetText(Text);
        lstPanels->item(Row)->setText(FBar.Panels()->Items(Row)->GetDisplayName());
        FChanged = true;
    });
    connect(spnWidth, &QSpinBox::valueChanged, this, [this](int Width) {
        const int Row = lstPanels->currentRow();
        if (Row < 0 || FFilling)
            return;
        FBar.Panels()->Items(Row)->SetWidth(Width);
        FChanged = true;
    });
    FillList();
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
    edtText->setEnabled(Any);
    spnWidth->setEnabled(Any);
    if (!Any)
        return;
    FFilling = true;
    edtText->setText(FBar.Panels()->Items(Index)->Text());
    spnWidth->setValue(FBar.Panels()->Items(Index)->Width());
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
