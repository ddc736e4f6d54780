#pragma once
// "E-Mails abrufen": the station's mail box. The folder tree on the left
// (the fixed folders and the station's filing folders), the mails of the
// chosen folder with text and attachments on the right; retrieval over POP3
// or the import from the workstation's mail program. The logic lives in
// TMailbox and TMailAbruf; this window shows it.
#include "lib/jximports/controls/LaufSperre.h"
#include "lib/jximports/controls/TForm.h"
#include "patients/Mailbox.h"

#include <QTreeWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTreeWidgetItem;
class TJXMailApi;
class TKalvorMail;

// The folder tree: folders and mails are dropped on it.
class TKontenBaum : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<bool(QTreeWidgetItem* Quelle, QTreeWidgetItem* Ziel)> DarfOrdnerHin;
    std::function<void(QTreeWidgetItem* Quelle, QTreeWidgetItem* Ziel)> OrdnerAbgelegt;
    std::function<void(QTreeWidgetItem* Ziel)> MailsAbgelegt;
    // The list whose marked mails may be dropped here; a drop from anywhere
    // else, another program included, is refused.
    QWidget* MailQuelle = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
};

class TfrmVerbindung : public TForm {
public:
    // Client and Api are the host's mail client and mail program component.
    TfrmVerbindung(TSession* Session, TKalvorMail& Client, TJXMailApi& Api, QWidget* Owner = nullptr);
    ~TfrmVerbindung() override;

    // The modal result when an exchange file was chosen.
    static constexpr int mrAustausch = 5;
    QString AttachmentFile;

    QStatusBar* StatusBar;
    QTableWidget* grdHeader;
    QPlainTextEdit* memInhalt;
    QPlainTextEdit* memAttachement;
    TKontenBaum* trvKonten;
    QMenu* pmKonten;
    QAction* miUmbenennen;
    QAction* miEinfuegen;
    QAction* miUntereintrag;
    QAction* miLoeschen;
    QPushButton* btnAbbrechen;
    QPushButton* btnHilfe;
    QPushButton* btnVerbinden;
    QPushButton* btnServerLoeschen;
    QPushButton* btnLoeschen;
    QPushButton* btnParameter;

    TMailbox Box;
    // A change of the folders not yet stored (its store failed).
    bool BaumGeaendert = false;

    // The caller's hooks: dial-up before and after a retrieval, the
    // settings dialog with only its e-mail page (the button stays hidden
    // without it).
    std::function<bool()> OpenMailConnection;
    std::function<void()> CloseDialUp;
    std::function<void()> ParameterDialog;

    // The fixed nodes.
    QTreeWidgetItem* Postfach() const;
    QTreeWidgetItem* Ablagen() const;
    QTreeWidgetItem* Knoten(int Konto) const;
    static int KontoVon(const QTreeWidgetItem* Item);
    // Level below "Ablagen": 1 directly under it; 0 for the fixed nodes.
    static int Ebene(const QTreeWidgetItem* Item);

    void btnVerbindenClick();
    void btnLoeschenClick();
    void btnServerLoeschenClick();
    void btnParameterClick();
    void trvKontenChange(QTreeWidgetItem* Item);
    void MenueAnpassen(QTreeWidgetItem* Item);
    void miUmbenennenClick();
    void miEinfuegenClick();
    void miUntereintragClick();
    void miLoeschenClick();
    // A double click on a line of the attachment memo.
    void AnhangDoppelklick(int Zeile);
    // Dropping a filing folder on another; the questions of the drop.
    bool DarfOrdnerHin(QTreeWidgetItem* Quelle, QTreeWidgetItem* Ziel) const;
    void OrdnerAblegen(QTreeWidgetItem* Quelle, QTreeWidgetItem* Ziel);
    // Dropping the marked mails on a folder.
    void MailsAblegen(QTreeWidgetItem* Ziel);
    // Test seam: marks the rows of these mails in the list, as clicks would.
    void Markieren(const QList<TMailSchluessel>& Mails);
    QList<TMailSchluessel> Markierte() const;
    void ListeZeigen();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BaumAufbauen(const QList<TAblage>& Ordner);
    QList<TAblage> AblagenDesBaums() const;
    bool BaumSpeichern();
    void ZeileGewaehlt();
    void Status(const QString& Text);
    QTreeWidgetItem* NeuerOrdner(const QString& Titel);
    static int Tiefe(const QTreeWidgetItem* Item);

    TKalvorMail& Client;
    TJXMailApi& Api;
    bool BaumWirdGefuellt = false;
    // A server session runs (retrieval or server delete); a close asked for
    // meanwhile waits for its end, with the result it was asked with.
    bool ServerBeschaeftigt = false;
    // What the retrieval holds shut while it runs.
    TLaufSperre Sperre;
    bool SchliessenDanach = false;
    int SchliessenMit = 0;
    void NachServerArbeit();
};

// The window while it is open.
extern TfrmVerbindung* frmVerbindung;
