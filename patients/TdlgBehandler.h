#pragma once
// The list of the treating dentists of a joint practice (BEHANDLER.DB): a
// grid of number, salutation, name and association number.
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include "lib/jximports/controls/TForm.h"

class QPushButton;
class TDBGrid;

class TdlgBehandler : public TForm {
public:
    explicit TdlgBehandler(QWidget* Owner = nullptr);
    ~TdlgBehandler() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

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

protected:
    // "Abbruch", Esc and the close box ask about a changed row.
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The row stays as typed, its number cell ready for the correction.
    void ZurKorrektur();
    QStringList AnredenListe;
};
