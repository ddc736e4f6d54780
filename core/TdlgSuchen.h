#pragma once
// The address search: the rows of one address kind of the caller's address
// table, in a chosen order, narrowed by the typed beginning of the order's
// second field. On OK the caller's table stands on the chosen row.
#include "core/TSuchDialog.h"

#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDBGrid;
class TDataSource;
class TTable;

class TdlgSuchen : public TSuchDialog {
public:
    explicit TdlgSuchen(QWidget* Owner = nullptr);
    ~TdlgSuchen() override;

    // 1 when a row was chosen (Table stands on it), else 2.
    int SucheAdresse(TTable& Table, int Kind);
    // Everything SucheAdresse does before it shows the dialog.
    void Prepare(TTable& Table, int Kind);

    QWidget* Panel1;
    QLabel* Label1;
    QComboBox* cbIndex;
    QLabel* Label3;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    void cbIndexChange();
    void Suchen();
    void OpenSearchTable(TTable& Table);
    void ReadIndexNames();

    int Kind = 0;
    QStringList IndexNames;
};

extern TdlgSuchen* dlgSuchen;
