#pragma once
// The address search: the rows of one address kind of the caller's address
// table, in a chosen order, narrowed by the typed beginning of the order's
// second field. On OK the caller's table stands on the chosen row.
#include <QDialog>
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

class TdlgSuchen : public QDialog {
public:
    explicit TdlgSuchen(QWidget* Owner = nullptr);
    ~TdlgSuchen() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // 1 when a row was chosen (Table stands on it), else 2.
    int SucheAdresse(TTable& Table, int Kind);
    // Everything SucheAdresse does before it shows the dialog.
    void Prepare(TTable& Table, int Kind);

    int HelpContext = 9999;
    QWidget* Panel1;
    QLabel* Label1;
    QComboBox* cbIndex;
    QLabel* Label3;
    QLineEdit* SearchED;
    QToolButton* NearestBut;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    TDBGrid* grdSuchen;
    std::unique_ptr<TTable> tblSuchen;
    std::unique_ptr<TDataSource> DataSource;

    void done(int Result) override;
    void reject() override { done(mrCancel); }

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void cbIndexChange();
    void Suchen();
    bool FormKeyDown(QObject* Control, int Key, Qt::KeyboardModifiers Shift);
    void OpenSearchTable(TTable& Table);
    void ReadIndexNames();

    TTable* Caller = nullptr;
    int Kind = 0;
    QStringList IndexNames;
};

extern TdlgSuchen* dlgSuchen;
