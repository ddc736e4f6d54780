#pragma once
// The status bar's panel list: add and remove panels and edit each panel's
// properties that the form keeps (the list editor of a collection with the
// inspector's part for the chosen item).
#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class TJXSBPanel;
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
    QComboBox* cbxStyle;
    QLineEdit* edtText;
    QLineEdit* edtTextFormat;
    QLineEdit* edtHint;
    QSpinBox* spnWidth;
    QComboBox* cbxBevel;
    QComboBox* cbxAlignment;
    QCheckBox* chkVisible;
    QCheckBox* chkEnabled;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    QPushButton* btnClose;

private:
    // Applies a change to the chosen panel and refreshes its line.
    void Change(const std::function<void(TJXSBPanel&)>& Apply);
    void ApplyTextFormat();

    TJXStatusBar& FBar;
    bool FChanged = false;
    bool FFilling = false;
};

}  // namespace DesignTime
