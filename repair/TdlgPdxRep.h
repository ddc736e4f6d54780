#pragma once
// The extended repair: one table file of the data folder (or one the user
// picks anywhere) is examined, checked and, when needed, reconstructed so
// that its intact rows survive. The check's findings are shown on the page
// "Warnungen" from the problem table of a scratch database in the process's
// temporary folder.
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSalvage.h"
#include "platform/engine/TTable.h"
#include "platform/help/HelpContext.h"
#include "repair/BDEUtil.h"

#include "lib/jximports/controls/TForm.h"
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

class TdlgPdxRep : public TForm {
public:
    // Database is the data folder's; the combo box lists its tables.
    explicit TdlgPdxRep(TDatabase& Database, QWidget* Owner = nullptr);
    ~TdlgPdxRep() override;

    // The file chooser: default extension, filter, and the file picked (empty: none).
    struct TOpenDialog {
        QString DefaultExt = QStringLiteral("*.db");
        QString Filter = QStringLiteral("DB Files|*.db");
        std::function<QString(const TOpenDialog&)> Execute;
    } OpenDialog1;

    // Page control and pages.
    QTabWidget* pc1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    // "Tabellen-Auswahl".
    QGroupBox* GroupSelect;
    QLabel* TableLabel;
    QComboBox* TableCombo;
    QLabel* LocLabel;
    QLineEdit* TableLocEdit;
    QPushButton* ByDirectBtn;
    // " Tabellen Information und Aktion: ".
    QGroupBox* GroupInfo;
    QLabel* FieldsLB;
    QLabel* RecSizeLB;
    QLabel* IndexLB;
    QLabel* ValidLB;
    QLabel* RefLB;
    QLabel* RestructLB;
    QLabel* AuxPassLB;
    QLabel* CodePageLB;
    QLabel* BlockSizeLB;
    QLabel* TabLvlLB;
    QPushButton* VerifyBtn;
    QPushButton* RebuildBtn;
    QPushButton* CloseBtn;
    // " Status: ".
    QGroupBox* GroupStatus;
    QProgressBar* PBHeader;
    QProgressBar* PBIndexes;
    QProgressBar* PBData;
    QProgressBar* PBRebuild;
    QLabel* MessageLB;
    // "Warnungen".
    QTableWidget* grdVerify;
    TTable tblVerify;

    // Handlers.
    void TableComboChange();
    void ByDirectBtnClick();
    void VerifyBtnClick();
    void RebuildBtnClick();
    void pc1Change();
    void ExitBtnClick();

    // The table in work: its database and name.
    QString TablePath() const;

private:
    void CreateControls();
    void ResetDisplay();
    void ChooseTable(TDatabase& Database, const QString& TableName, const QString& Path);
    void ShowProps();
    void FillWarnings();
    void Guarded(const std::function<void()>& Handler);

    TDatabase& Data;
    TDatabase Scratch;
    std::unique_ptr<TDatabase> Picked;  // the folder of a file chosen with ByDirectBtn
    TDatabase* Current = nullptr;
    QString CurrentName;
    int Shown = 0;  // the page shown before the change
};

// The open extended repair; the engine's progress reports reach its bars here.
extern TdlgPdxRep* dlgPdxRep;
// Moves the bar of a phase of the open window: 0 PBHeader, 1 PBIndexes,
// 2 PBData, 8 PBRebuild; other phases move nothing.
void TUProgress(int Phase, int Percent);
