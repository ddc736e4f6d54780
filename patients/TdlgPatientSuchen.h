#pragma once
// The patient pick list: the patients of the caller's own patient table in
// name order, narrowed to the names that begin with the typed text. It never
// writes a patient; on OK the caller's table stands on the chosen one.
#include "core/TSuchDialog.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDBGrid;
class TDataSource;
class TTable;

class TdlgPatientSuchen : public TSuchDialog {
public:
    explicit TdlgPatientSuchen(QWidget* Owner = nullptr);
    ~TdlgPatientSuchen() override;

    // 1 when a patient was chosen (Table stands on it), else 2.
    int ZeigeSuche(TTable& Table, const QString& Text);
    // Everything ZeigeSuche does before it shows the dialog.
    void Prepare(TTable& Table, const QString& Text);

    QLabel* Label1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void NearestButClick();

private:
    void OpenSearchTable(TTable& Table);
};

// Every caller stores the dialog it created here and releases it after the call.
extern TdlgPatientSuchen* dlgPatientSuchen;
