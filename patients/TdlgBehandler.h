#pragma once
// The list of the treating dentists of a joint practice (BEHANDLER.DB): a
// grid of number, salutation, name and association number.
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QDialog>

class QPushButton;
class TDBGrid;

class TdlgBehandler : public QDialog {
public:
    explicit TdlgBehandler(QWidget* Owner = nullptr);
    ~TdlgBehandler() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;
    static constexpr int HelpContext = 95;

    TTable tblBehandler, tblAnreden;
    TDataSource dsBehandler;
    TDBGrid* grdBehandler;
    QPushButton* btnOK;
    QPushButton* btnAbbruch;
    QPushButton* btnHilfe;

    void FormCreate();
    void btnOKClick();
    void btnAbbruchClick();
    bool FormKeyDown(QObject* Control, int Key, Qt::KeyboardModifiers Shift);
    // The salutations offered in the salutation column.
    QStringList Anreden() const { return AnredenListe; }

    void reject() override { btnAbbruchClick(); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Schliessen(int Result);
    QStringList AnredenListe;
};
