#pragma once
// The status bar's panel list: add, remove and edit the text and width of
// each panel (the list editor of a collection).
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class TJXStatusBar;

namespace DesignTime {

class TJXSBPanelsEditor : public QDialog {
    Q_OBJECT
public:
    explicit TJXSBPanelsEditor(TJXStatusBar& Bar, QWidget* Parent = nullptr);

    void FillList();
    void btnAddClick();
    void btnDeleteClick();
    void SelectPanel(int Index);
    bool Changed() const { return FChanged; }

    QListWidget* lstPanels;
    QLineEdit* edtText;
    QSpinBox* spnWidth;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    QPushButton* btnClose;

private:
    TJXStatusBar& FBar;
    bool FChanged = false;
    bool FFilling = false;
};

}  // namespace DesignTime
