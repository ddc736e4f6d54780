#pragma once
// The status bar's panel list: add and remove panels and edit each panel's
// properties that the form keeps (the list editor of a collection with the
// inspector's part for the chosen item).
#include "lib/jximports/controls/Colors.h"

#include <QDialog>
#include <QFont>

#include <functional>
#include <optional>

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
    void btnFontClick();
    void btnGlyphClick();

    // The font and glyph dialogs; empty: cancelled.
    std::function<std::optional<QFont>(const QFont& Current)> ChooseFont;
    std::function<QString()> ChooseGlyphFile;
    // The colour dialog; empty: cancelled (test seam: tests answer in its place).
    std::function<std::optional<TColor>(TColor Current)> ChooseColor;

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
    QSpinBox* spnGaugeMin;
    QSpinBox* spnGaugeMax;
    QPushButton* btnGaugeColor;
    QSpinBox* spnGaugeSpeed;
    QSpinBox* spnBarIndent;
    QSpinBox* spnBarSize;
    QSpinBox* spnTextIndent;
    QPushButton* btnColor;
    QCheckBox* chkParentColor;
    QLineEdit* edtDataField;
    QPushButton* btnFont;
    QCheckBox* chkParentFont;
    QPushButton* btnGlyph;
    QPushButton* btnGlyphClear;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    QPushButton* btnClose;

private:
    // Applies a change to the chosen panel and refreshes its line.
    // Source, the field the change was typed into, keeps what was typed.
    // False when the panel refused the change (with its message unless
    // SayRefusal is off).
    bool Change(const std::function<void(TJXSBPanel&)>& Apply, QWidget* Source = nullptr, bool SayRefusal = true);
    // Hands the typed text to the panel; false when refused (said once).
    bool TakeText(bool Closing);
    void ApplyTextFormat();
    void PickColor(const std::function<TColor(const TJXSBPanel&)>& Get,
                   const std::function<void(TJXSBPanel&, TColor)>& Set);
    void ShowColor(QPushButton* Button, TColor Color);
    // Shows the chosen panel's values again (a setter may refuse or couple).
    void ShowPanel(QWidget* Source = nullptr);

    TJXStatusBar& FBar;
    bool FChanged = false;
    bool FFilling = false;
    std::optional<QString> FRefusedText;
    // The panel's text before the typing in the Text field began.
    std::optional<QString> FTextBefore;
    // Gives the panel back the text it had before a refused typing.
    void TakeBackText();
};

}  // namespace DesignTime
