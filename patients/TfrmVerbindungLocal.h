#pragma once
// "E-Mails zum Import markieren": every mail of the workstation's own mail
// program, read once when the window is first shown; the marked ones go into
// the mail box's inbox when the window closes with OK.
#include "lib/jximports/controls/TForm.h"
#include "patients/MailImport.h"

#include <QList>

class QLabel;
class QPushButton;
class QTableWidget;
class TJXMailApi;
class TMailbox;

class TfrmVerbindungLocal : public TForm {
public:
    TfrmVerbindungLocal(TMailbox& Box, TJXMailApi& Api, QWidget* Owner = nullptr);

    QTableWidget* grdMails;
    QLabel* pnlFortschritt;
    QPushButton* btnAlle;
    QPushButton* btnKeine;
    QPushButton* btnImportieren;
    QPushButton* btnAbbrechen;
    QPushButton* btnHilfe;

    // The mails read (the list the grid shows, in its order).
    QList<TLokaleMail> tEM1;
    // 1 while reading or importing: the window cannot close then.
    int Tag = 0;
    bool Gelesen = false;
    int Importiert = 0;

    // Reads the mail program's mails into the list.
    void Lesen();
    void btnAlleClick();
    void btnKeineClick();
    QList<int> Markiert() const;

protected:
    void FormActivate() override;
    void showEvent(QShowEvent* Event) override;
    void FormCloseQuery(bool& CanClose) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    void Importieren();
    void Fortschritt(const QString& Text);

    TMailbox& Box;
    TJXMailApi& Api;
};
