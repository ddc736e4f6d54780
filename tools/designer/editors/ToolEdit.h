#pragma once
// The tool-button bar editor: steps through a TButWin's button definitions
// on a copy and writes them back on "OK" or "Übernehmen".
#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TButWin;
class TSpeedButton;
class TToolBtns;

namespace DesignTime {

// The standard glyphs: "(Custom)" and 29 pictures, sorted.
const QStringList& StandardGlyphNames();
// The 16 x 16 picture of "DT_" + the name in upper case, drawn in code.
QImage StandardGlyph(const QString& Name);

class TfrmToolEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmToolEdit(TButWin& Edited, QWidget* Parent = nullptr);
    ~TfrmToolEdit() override;

    // Copies the edited bar's definitions into the hidden bar and shows the
    // first (an empty one when there is none).
    void Open();
    void FillTargetToolbar();
    void FillSourceToolbar();
    void OpenControls();
    bool InquireControls();
    int Current() const { return FCurrent; }
    // "Übernehmen" wrote the definitions into the edited bar.
    bool Applied() const { return FApplied; }
    TButWin& Toolbar1() { return *FToolbar1; }

    void btnPriorClick();
    void btnNextClick();
    void btnAddClick();
    void btnInsertClick();
    void btnDeleteClick();
    void btnLoadClick(const QString& File);
    void lstStandardClick(int Row);
    void cboStyleChange(int Style);
    void btnOKClick();
    void btnApplyClick();

    QTabWidget* Tabs;
    QLineEdit* edtIndex;
    QLineEdit* edtCaption;
    QLineEdit* edtId;
    QComboBox* cboStyle;
    QLineEdit* edtHint;
    QLineEdit* edtGroupIndex;
    QCheckBox* chkVisible;
    QCheckBox* chkEnabled;
    QCheckBox* chkAllowAllUp;
    QCheckBox* chkDown;
    QPushButton* btnPrior;
    QPushButton* btnNext;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    QPushButton* btnInsert;
    QPushButton* btnLoad;
    TSpeedButton* Preview;
    QListWidget* lstStandard;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnApply;

private:
    void ResetDefinition(int Index);
    TButWin& FEdited;
    TButWin* FToolbar1;
    int FCurrent = 0;
    bool FApplied = false;
};

// Runs the editor on a bar; true when it was closed with "OK".
bool EditToolBtns(TButWin& Bar, QWidget* Parent = nullptr);
// 1 + the largest number a separator's caption ends with, at least 1.
int GetNumSeparator(const TToolBtns& Buttons);

}  // namespace DesignTime
