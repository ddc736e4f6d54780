#pragma once
// The four topics of the online dental consultation, each a link that opens
// its page in the browser. The service's web server is the site setting
// [Vorgaben] OnlineBeratungServer; only an "https://" address is used, and
// without one the links stay disabled.
#include "lib/jximports/controls/TForm.h"

#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class TJXHyperlink;

// The four addresses in the order of the links; empty when the server is no
// "https://" address.
QStringList OnlineBeratungAdressen(const QString& Server);
// What the dialog says instead when there is no such address: what to set in
// which file.
QString OnlineBeratungOhneServer(const QString& IniDatei);

class TdlgOnlineBeratung : public TForm {
public:
    explicit TdlgOnlineBeratung(QWidget* Owner = nullptr);

    QLabel* lblThema;
    QLabel* lblKeinServer;
    TJXHyperlink* hlTypischeFaelle;
    TJXHyperlink* hlZahnversorgung;
    TJXHyperlink* hlBefundMail;
    TJXHyperlink* hlPlanungMail;
    QPushButton* btnAbbrechen;
    QPushButton* btnHilfe;

    // A click on a link, after its mouse down opened it.
    void LinkClick();
};
