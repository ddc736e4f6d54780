#pragma once
// The patient pick list: the patients of the caller's own patient table in
// name order, narrowed to the names that begin with the typed text. It never
// writes a patient; on OK the caller's table stands on the chosen one.
#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDBGrid;
class TDataSource;
class TTable;

class TdlgPatientSuchen : public QDialog {
public:
    explicit TdlgPatientSuchen(QWidget* Owner = nullptr);
    ~TdlgPatientSuchen() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // 1 when a patient was chosen (Table stands on it), else 2.
    int ZeigeSuche(TTable& Table, const QString& Text);
    // Everything ZeigeSuche does before it shows the dialog.
    void Prepare(TTable& Table, const QString& Text);

    QLabel* Label1;
    QLineEdit* SearchED;
    QToolButton* NearestBut;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    TDBGrid* grdSuchen;
    std::unique_ptr<TTable> tblSuchen;
    std::unique_ptr<TDataSource> DataSource;

    void NearestButClick();
    void done(int Result) override;
    void reject() override { done(mrCancel); }

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool FormKeyDown(QObject* Control, int Key, Qt::KeyboardModifiers Shift);
    void OpenSearchTable(TTable& Table);

    TTable* Bound = nullptr;
};

// Every caller stores the dialog it created here and releases it after the call.
extern TdlgPatientSuchen* dlgPatientSuchen;
