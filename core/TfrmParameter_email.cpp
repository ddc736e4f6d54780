// The page "E-Mail": direct mail over SMTP and POP3 (page "MailStd") or the
// workstation's mail program (page "MailApi"), the form documents are sent
// in, and the mail folders. Passwords are shown as "*" and never logged.
#include "core/TfrmParameter.h"

#include "core/ParameterRegeln.h"
#include "core/ParameterSeitenRegeln.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/TJXDfuAccess.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "plan/TOpenDialog.h"
#include "platform/os/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Takes a plain char pointer, unlike the helper of the same name on the printer page. Both live in
// unnamed namespaces and do not clash.
template <class T>
T* Benannt(T* W, const char* Name)
{
    W->setObjectName(QLatin1String(Name));
    return W;
}

QLineEdit* Text(QWidget* Eltern, const char* Name)
{
    return Benannt(new QLineEdit(Eltern), Name);
}

// Masks the display only. text() still returns the real password, which is what EMailWerte reads
// and passes on to be saved.
QLineEdit* Passwort(QWidget* Eltern, const char* Name)
{
    auto* E = Text(Eltern, Name);
    E->setEchoMode(QLineEdit::Password);
    E->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    return E;
}

QCheckBox* Kasten(QWidget* Eltern, const char* Name, const QString& Text)
{
    return Benannt(new QCheckBox(Text, Eltern), Name);
}

// Rows of "label: control" in a grid layout.
class TZeilen {
public:
    // The layout may still be without a parent, as Kopf and Fuss are while they are filled. Labels
    // made then have no parent widget either; Qt gives them one when the layout is added to
    // Spalte.
    explicit TZeilen(QGridLayout* L) : Layout(L) {}
    // Returns the label so that the caller can keep it when it must be hidden or disabled together
    // with its control. Zweites goes into the third column of the same row, as the folder buttons
    // do.
    QLabel* Zeile(const QString& Text, QWidget* Control, QWidget* Zweites = nullptr)
    {
        auto* Label = new QLabel(Text, Layout->parentWidget());
        Label->setBuddy(Control);
        Layout->addWidget(Label, Reihe, 0);
        Layout->addWidget(Control, Reihe, 1);
        if (Zweites)
            Layout->addWidget(Zweites, Reihe, 2);
        ++Reihe;
        return Label;
    }
    // Spans three columns because the folder rows use a third one for their button.
    void Ganz(QWidget* Control) { Layout->addWidget(Control, Reihe++, 0, 1, 3); }

private:
    QGridLayout* Layout;
    // Next free row. It starts at 0 and knows nothing of widgets added in other ways, so one
    // TZeilen should fill a layout from the start.
    int Reihe = 0;
};

QToolButton* OrdnerKnopf(QWidget* Eltern, const char* Name)
{
    auto* B = Benannt(new QToolButton(Eltern), Name);
    B->setText(QStringLiteral("..."));
    return B;
}
}  // namespace

// Creates the controls first and connects them last. It must run before EMailLaden, which uses the
// widgets unchecked.
void TfrmParameter::EMailBauen()
{
    QWidget* S = tshEMail;
    auto* Spalte = new QVBoxLayout(S);
    auto* Kopf = new QGridLayout;
    TZeilen K(Kopf);
    cbMethode = Benannt(new QComboBox(S), "cbMethode");
    // The order of MailMethoden matters: index 1 is taken as the workstation's mail program
    // wherever the method is queried, any other index as direct mail.
    cbMethode->addItems(MailMethoden);
    K.Zeile(QStringLiteral("Bevorzugte Methode"), cbMethode);
    Spalte->addLayout(Kopf);

    nbMail = Benannt(new QStackedWidget(S), "nbMail");
    MailStd = Benannt(new QWidget(nbMail), "MailStd");
    MailApi = Benannt(new QWidget(nbMail), "MailApi");
    nbMail->addWidget(MailStd);
    nbMail->addWidget(MailApi);
    Spalte->addWidget(nbMail);

    auto* Std = new QGridLayout(MailStd);
    TZeilen Z(Std);
    edEMailAdresse = Text(MailStd, "edEMailAdresse");
    Z.Zeile(QStringLiteral("E-Mail-Adresse"), edEMailAdresse);
    edAbsender = Text(MailStd, "edAbsender");
    Z.Zeile(QStringLiteral("Absender-Name"), edAbsender);
    edSMTP = Text(MailStd, "edSMTP");
    Z.Zeile(QStringLiteral("SMTP-Server"), edSMTP);
    edPOP3 = Text(MailStd, "edPOP3");
    Z.Zeile(QStringLiteral("POP3-Server"), edPOP3);
    edKontoName = Text(MailStd, "edKontoName");
    Z.Zeile(QStringLiteral("POP3-Kontoname"), edKontoName);
    edUserPW = Passwort(MailStd, "edUserPW");
    Z.Zeile(QStringLiteral("POP3-Passwort"), edUserPW);
    cbDFUE = Benannt(new QComboBox(MailStd), "cbDFUE");
    Z.Zeile(QStringLiteral("DFÜ-Verbindung"), cbDFUE);
    chkVerbTrennen = Kasten(MailStd, "chkVerbTrennen",
                            QStringLiteral("Verbindung nach dem Versenden/Abh. automatisch trennen"));
    Z.Ganz(chkVerbTrennen);
    chkAuthentifizierung = Kasten(MailStd, "chkAuthentifizierung",
                                  QStringLiteral("SMTP-Versand erfordert eine Authentifizierung"));
    Z.Ganz(chkAuthentifizierung);
    chkSMTPFromPOP3 =
        Kasten(MailStd, "chkSMTPFromPOP3", QStringLiteral("SMTP-Versand mit POP3-Login authentifizieren"));
    Z.Ganz(chkSMTPFromPOP3);
    edSMTPKontoName = Text(MailStd, "edSMTPKontoName");
    // Kept as a member because chkAuthentifizierungClick and chkSMTPFromPOP3Click have to switch
    // the label along with its edit.
    lblSMTPKontoName = Benannt(Z.Zeile(QStringLiteral("SMTP-Kontoname"), edSMTPKontoName), "lblSMTPKontoName");
    edSMTPUserPW = Passwort(MailStd, "edSMTPUserPW");
    lblSMTPUserPW = Benannt(Z.Zeile(QStringLiteral("SMTP-Passwort"), edSMTPUserPW), "lblSMTPUserPW");
    chkKlartextAnmeldung =
        Kasten(MailStd, "chkKlartextAnmeldung", QStringLiteral("Anmeldung ohne Verschlüsselung erlauben"));
    Z.Ganz(chkKlartextAnmeldung);
    chkAutoMail = Kasten(MailStd, "chkAutoMail", QStringLiteral("Mails autom. abholen"));
    seZeitintervall = Benannt(new QSpinBox(MailStd), "seZeitintervall");
    // A stored interval of 0 is shown as 1 and one of 200 as 120, and the shown value is what gets
    // saved.
    seZeitintervall->setRange(1, 120);
    Z.Ganz(chkAutoMail);
    lblZeitintervall = Benannt(Z.Zeile(QStringLiteral("Zeitintervall"), seZeitintervall), "lblZeitintervall");
    // Never shown and without a caption, yet needed: it carries the stored AutoLoeschen from
    // EMailLaden to EMailWerte, so a save does not change the setting.
    chkAutoLoeschen = Kasten(MailStd, "chkAutoLoeschen", QString());
    chkAutoLoeschen->setVisible(false);
    Z.Ganz(chkAutoLoeschen);

    auto* Api = new QGridLayout(MailApi);
    TZeilen A(Api);
    // A second pair of edits for the same address and sender as on MailStd. cbMethodeChange copies
    // the texts across when the method changes.
    edApiEMailAdresse = Text(MailApi, "edApiEMailAdresse");
    A.Zeile(QStringLiteral("E-Mail-Adresse"), edApiEMailAdresse);
    edApiAbsender = Text(MailApi, "edApiAbsender");
    A.Zeile(QStringLiteral("Absender-Name"), edApiAbsender);
    chkLocalLogon = Kasten(MailApi, "chkLocalLogon",
                           QStringLiteral("Mail-Client erfordert eine Anmeldung am internen Profil"));
    A.Ganz(chkLocalLogon);
    edLocalKontoName = Text(MailApi, "edLocalKontoName");
    lblLocalKontoName = Benannt(A.Zeile(QStringLiteral("Client-Profilname"), edLocalKontoName), "lblLocalKontoName");
    edLocalKontoPW = Passwort(MailApi, "edLocalKontoPW");
    lblLocalKontoPW = Benannt(A.Zeile(QStringLiteral("Client-Passwort"), edLocalKontoPW), "lblLocalKontoPW");
    chkLocalLogonSmtp = Kasten(MailApi, "chkLocalLogonSmtp",
                               QStringLiteral("Anmeldung erforderlich für E-Mail-Versand (SMTP)"));
    chkLocalLogonPop3 = Kasten(MailApi, "chkLocalLogonPop3",
                               QStringLiteral("Anmeldung erforderlich für E-Mail-Abholung (POP3)"));
    chkLocalLogonStay = Kasten(MailApi, "chkLocalLogonStay",
                               QStringLiteral("Verbindung zum Mail-Client nach der Anmeldung halten"));
    chkLocalDialog = Kasten(MailApi, "chkLocalDialog",
                            QStringLiteral("Standard-Dialog des Mail-Clients beim Versand einblenden"));
    chkLocalDelete =
        Kasten(MailApi, "chkLocalDelete", QStringLiteral("Mails nach Abholung im Mail-Client löschen"));
    // The order in this list is the order on the page, since each Ganz call takes the next row.
    for (QCheckBox* C : {chkLocalLogonSmtp, chkLocalLogonPop3, chkLocalLogonStay, chkLocalDialog, chkLocalDelete})
        A.Ganz(C);
    // rowCount() is the index of the first row after the last one used. Giving that empty row the
    // stretch keeps the controls together at the top.
    Api->setRowStretch(Api->rowCount(), 1);

    auto* Fuss = new QGridLayout;
    TZeilen F(Fuss);
    cbBelegVersandArt = Benannt(new QComboBox(S), "cbBelegVersandArt");
    cbBelegVersandArt->addItems(BelegVersandArten);
    F.Zeile(QStringLiteral("Aufträge versenden als"), cbBelegVersandArt);
    edPostAusPfad = Text(S, "edPostAusPfad");
    btnPostAusPfad = OrdnerKnopf(S, "btnPostAusPfad");
    F.Zeile(QStringLiteral("Postausgangsordner"), edPostAusPfad, btnPostAusPfad);
    edPostEinPfad = Text(S, "edPostEinPfad");
    btnPostEinPfad = OrdnerKnopf(S, "btnPostEinPfad");
    F.Zeile(QStringLiteral("Posteingangsordner"), edPostEinPfad, btnPostEinPfad);
    Spalte->addLayout(Fuss);
    Spalte->addStretch();

    // A function rather than a list, so that EMailLaden asks for the connections anew each time it
    // runs. Without a main form or dial-up access the list is empty.
    DfuVerbindungen = [] {
        QStringList Liste;
        if (frmMain && frmMain->DfuAccess())
            frmMain->DfuAccess()->GetConnectionList(Liste);
        return Liste;
    };

    // Wraps a step by value, so the connected slot owns it after this method has returned. The
    // connections come this late because filling a combo box already emits currentIndexChanged;
    // cbMethodeChange would then use edits not yet created.
    auto Kante = [](auto Schritt) { return [Schritt] { AtControlEdge(Schritt); }; };
    connect(cbMethode, &QComboBox::currentIndexChanged, this, Kante([this] { cbMethodeChange(); }));
    connect(cbDFUE, &QComboBox::currentIndexChanged, this, Kante([this] { cbDFUEChange(); }));
    connect(chkAuthentifizierung, &QCheckBox::toggled, this, Kante([this] { chkAuthentifizierungClick(); }));
    connect(chkSMTPFromPOP3, &QCheckBox::toggled, this, Kante([this] { chkSMTPFromPOP3Click(); }));
    connect(chkAutoMail, &QCheckBox::toggled, this, Kante([this] { chkAutoMailClick(); }));
    connect(chkLocalLogon, &QCheckBox::toggled, this, Kante([this] { chkLocalLogonClick(); }));
    // Both address edits share one check, and the captured pointer tells it which one was left.
    // editingFinished comes on Enter as well as on loss of focus.
    for (QLineEdit* E : {edEMailAdresse, edApiEMailAdresse})
        connect(E, &QLineEdit::editingFinished, this, Kante([this, E] { edEMailAdresseExit(E); }));
    connect(btnPostAusPfad, &QToolButton::clicked, this, Kante([this] { btnPostAusPfadClick(); }));
    connect(btnPostEinPfad, &QToolButton::clicked, this, Kante([this] { btnPostEinPfadClick(); }));
    connect(edPostAusPfad, &QLineEdit::editingFinished, this, Kante([this] { edPostAusPfadExit(); }));
    connect(edPostEinPfad, &QLineEdit::editingFinished, this, Kante([this] { edPostEinPfadExit(); }));
}

// Shows Settings in the controls. Which controls are visible or enabled is worked out at the end,
// since that depends on check boxes filled before.
void TfrmParameter::EMailLaden()
{
    const TSettings& S = Settings;
    // Holds back the signals of the six controls that have change handlers until the method ends.
    // Otherwise cbDFUEChange would replace the stored VerbTrennen with its own default, and
    // cbMethodeChange would copy texts between the pages while loading.
    const QSignalBlocker B1(cbMethode), B2(cbDFUE), B3(chkAuthentifizierung), B4(chkSMTPFromPOP3),
        B5(chkAutoMail), B6(chkLocalLogon);
    edEMailAdresse->setText(S.EMailAdresse);
    edAbsender->setText(S.Absender);
    edSMTP->setText(S.SMTP);
    edPOP3->setText(S.POP3);
    edKontoName->setText(S.KontoName);
    edUserPW->setText(S.UserPW);
    cbDFUE->clear();
    // This entry takes position 0, so a stored DFUE of 1 means the first real connection.
    cbDFUE->addItem(KeineDfuVerbindung);
    if (DfuVerbindungen)
        cbDFUE->addItems(DfuVerbindungen());
    // With two connections the box has three entries, and 0 to 2 are valid; a stored 3 falls back
    // to 0, no connection.
    cbDFUE->setCurrentIndex(S.DFUE >= 0 && S.DFUE < cbDFUE->count() ? S.DFUE : 0);
    chkVerbTrennen->setEnabled(S.DFUE > 0);
    chkVerbTrennen->setChecked(S.VerbTrennen && S.DFUE > 0);
    chkAutoMail->setChecked(S.AutoMail);
    seZeitintervall->setValue(S.Zeitintervall);
    chkAutoLoeschen->setChecked(S.AutoLoeschen);
    chkSMTPFromPOP3->setChecked(S.SMTPFromPOP3);
    edSMTPKontoName->setText(S.SMTPKontoName);
    edSMTPUserPW->setText(S.SMTPUserPW);
    chkAuthentifizierung->setChecked(S.Authentifizierung > 0);
    chkKlartextAnmeldung->setChecked(S.KlartextAnmeldung);
    // Both pages start from the same stored address and sender, whichever of them is shown.
    edApiEMailAdresse->setText(S.EMailAdresse);
    edApiAbsender->setText(S.Absender);
    chkLocalLogon->setChecked(S.LocalLogon);
    edLocalKontoName->setText(S.LocalKontoName);
    edLocalKontoPW->setText(S.LocalKontoPW);
    chkLocalLogonSmtp->setChecked(S.LocalLogonSmtp);
    chkLocalLogonPop3->setChecked(S.LocalLogonPop3);
    chkLocalLogonStay->setChecked(S.LocalLogonStay);
    chkLocalDialog->setChecked(S.LocalDialog);
    chkLocalDelete->setChecked(S.LocalDelete);
    cbMethode->setCurrentIndex(S.LocalClient ? 1 : 0);
    // The blocked signal of cbMethode does not switch the page, so it is done here.
    nbMail->setCurrentWidget(S.LocalClient ? MailApi : MailStd);
    // An unknown stored value leaves the box without a selection. EMailWerte turns that -1 into 0,
    // so saving then stores the first entry.
    cbBelegVersandArt->setCurrentIndex(
        S.BelegVersandArt >= 0 && S.BelegVersandArt < cbBelegVersandArt->count() ? S.BelegVersandArt : -1);
    // The two members hold the folders last accepted and give the folder dialog its starting
    // point; the edits may meanwhile show text still being typed.
    PostAusPfad = S.PostAusPfad;
    PostEinPfad = S.PostEinPfad;
    edPostAusPfad->setText(PostAusPfad);
    edPostEinPfad->setText(PostEinPfad);

    const bool Auth = chkAuthentifizierung->isChecked();
    for (QWidget* W : std::initializer_list<QWidget*>{chkSMTPFromPOP3, lblSMTPKontoName, edSMTPKontoName,
                                                      lblSMTPUserPW, edSMTPUserPW})
        W->setVisible(Auth);
    // Called directly because the signals are blocked; they bring the enabled and visible states
    // in line with the values just loaded.
    chkSMTPFromPOP3Click();
    chkAutoMailClick();
    // Repeats only the enabling part of chkLocalLogonClick. Calling that handler would also fill
    // an empty profile name from the mail client, and loading would then show something that is
    // not stored.
    const bool Logon = chkLocalLogon->isChecked();
    for (QWidget* W : std::initializer_list<QWidget*>{lblLocalKontoName, edLocalKontoName, lblLocalKontoPW,
                                                      edLocalKontoPW, chkLocalLogonSmtp, chkLocalLogonPop3,
                                                      chkLocalLogonStay})
        W->setEnabled(Logon);
}

// Leaving a refused address edit is impossible; a save must not store it either.
void TfrmParameter::EMailAdressePruefen()
{
    // Checks the address of the chosen method only; a refused one on the other page does not hold
    // up a save. edEMailAdresseExit ends in an exception, which carries through to the caller.
    QLineEdit* Adresse = cbMethode->currentIndex() == 1 ? edApiEMailAdresse : edEMailAdresse;
    if (!EMailAdresseZulaessig(Adresse->text()))
        edEMailAdresseExit(Adresse);
}

// Collects the page as it is shown, hidden and disabled controls included, without changing
// Settings or a control.
TEMailWerte TfrmParameter::EMailWerte() const
{
    TEMailWerte W;
    // The one edit stands for the whole page: if it was not built, the default values are
    // returned.
    if (!edEMailAdresse)
        return W;
    W.EMailAdresse = edEMailAdresse->text();
    W.Absender = edAbsender->text();
    W.SMTP = edSMTP->text();
    W.POP3 = edPOP3->text();
    W.KontoName = edKontoName->text();
    W.UserPW = edUserPW->text();
    // A combo box without a selection reports -1, which becomes 0, the entry for no connection.
    W.DFUE = std::max(0, cbDFUE->currentIndex());
    W.VerbTrennen = chkVerbTrennen->isChecked();
    W.AutoMail = chkAutoMail->isChecked();
    W.Zeitintervall = seZeitintervall->value();
    W.AutoLoeschen = chkAutoLoeschen->isChecked();
    W.SMTPFromPOP3 = chkSMTPFromPOP3->isChecked();
    W.SMTPKontoName = edSMTPKontoName->text();
    W.SMTPUserPW = edSMTPUserPW->text();
    W.Authentifizierung = chkAuthentifizierung->isChecked();
    W.KlartextAnmeldung = chkKlartextAnmeldung->isChecked();
    W.LocalClient = cbMethode->currentIndex() == 1;
    // The address and sender of both pages are handed over side by side, together with
    // LocalClient, which tells the page in use.
    W.ApiEMailAdresse = edApiEMailAdresse->text();
    W.ApiAbsender = edApiAbsender->text();
    W.LocalKontoName = edLocalKontoName->text();
    W.LocalKontoPW = edLocalKontoPW->text();
    W.LocalLogon = chkLocalLogon->isChecked();
    W.LocalLogonSmtp = chkLocalLogonSmtp->isChecked();
    W.LocalLogonPop3 = chkLocalLogonPop3->isChecked();
    W.LocalLogonStay = chkLocalLogonStay->isChecked();
    W.LocalDelete = chkLocalDelete->isChecked();
    W.LocalDialog = chkLocalDialog->isChecked();
    W.BelegVersandArt = std::max(0, cbBelegVersandArt->currentIndex());
    // The folders as the edits show them: one typed and not yet left counts.
    W.PostAusPfad = OhneEndTrenner(edPostAusPfad->text());
    W.PostEinPfad = OhneEndTrenner(edPostEinPfad->text());
    return W;
}

// The order matters: the address check comes first and throws on a refused address, so nothing has
// been written by then. The two folder steps follow because an edit may still have the focus and
// not have passed its exit handler.
void TfrmParameter::EMailSpeichern()
{
    EMailAdressePruefen();
    edPostAusPfadExit();
    edPostEinPfadExit();
    // Without a main form the client is null. The callback uses frmMain unchecked and so may run
    // only when a client was passed.
    EMailWerteSpeichern(EMailWerte(), Settings, frmMain ? frmMain->EMail : nullptr,
                        [](TKalvorMail& Client) { frmMain->ConfigureMailClient(Client); });
}

// ---- Control rules

void TfrmParameter::cbMethodeChange()
{
    // Runs when the selection changes, so the page being left has the current texts. Going from
    // index 0 to 1, MailApi takes address and sender from MailStd. setText does not emit
    // editingFinished, so copying does not set off the address check.
    const bool Lokal = cbMethode->currentIndex() == 1;
    nbMail->setCurrentWidget(Lokal ? MailApi : MailStd);
    // Both pages edit the same address and sender: the page shown takes what
    // the other one shows, typed or stored.
    (Lokal ? edApiEMailAdresse : edEMailAdresse)->setText((Lokal ? edEMailAdresse : edApiEMailAdresse)->text());
    (Lokal ? edApiAbsender : edAbsender)->setText((Lokal ? edAbsender : edApiAbsender)->text());
}

// Choosing a connection ticks automatic disconnect, and so does moving from one connection to
// another, even if the user had unticked it before. Without a connection the box is cleared and
// disabled.
void TfrmParameter::cbDFUEChange()
{
    const bool Verbindung = cbDFUE->currentIndex() > 0;
    chkVerbTrennen->setChecked(Verbindung);
    chkVerbTrennen->setEnabled(Verbindung);
}

// Changes visibility only. The texts in the hidden edits stay and are still returned by
// EMailWerte.
void TfrmParameter::chkAuthentifizierungClick()
{
    const bool Auth = chkAuthentifizierung->isChecked();
    for (QWidget* W : std::initializer_list<QWidget*>{chkSMTPFromPOP3, lblSMTPKontoName, edSMTPKontoName,
                                                      lblSMTPUserPW, edSMTPUserPW})
        W->setVisible(Auth);
}

// With the POP3 login in use, separate SMTP credentials have no effect and their edits are greyed
// out. This sets the enabled state, chkAuthentifizierungClick the visibility, so the two can run
// in either order.
void TfrmParameter::chkSMTPFromPOP3Click()
{
    const bool Eigenes = !chkSMTPFromPOP3->isChecked();
    for (QWidget* W :
         std::initializer_list<QWidget*>{lblSMTPKontoName, edSMTPKontoName, lblSMTPUserPW, edSMTPUserPW})
        W->setEnabled(Eigenes);
}

// A hidden interval keeps its value and is saved with the rest, so it is back when the box is
// ticked again.
void TfrmParameter::chkAutoMailClick()
{
    lblZeitintervall->setVisible(chkAutoMail->isChecked());
    seZeitintervall->setVisible(chkAutoMail->isChecked());
}

void TfrmParameter::chkLocalLogonClick()
{
    const bool Logon = chkLocalLogon->isChecked();
    for (QWidget* W : std::initializer_list<QWidget*>{lblLocalKontoName, edLocalKontoName, lblLocalKontoPW,
                                                      edLocalKontoPW, chkLocalLogonSmtp, chkLocalLogonPop3,
                                                      chkLocalLogonStay})
        W->setEnabled(Logon);
    // Suggests the client's own profile name, but only into an empty edit, so a name already typed
    // is kept. Unticking the box does not remove it.
    if (Logon && edLocalKontoName->text().isEmpty() && frmMain && frmMain->EMailApi())
        edLocalKontoName->setText(frmMain->EMailApi()->LogonName);
}

void TfrmParameter::edEMailAdresseExit(QLineEdit* Edit)
{
    // Moving the focus and processing events below can make an edit report editingFinished again.
    // The flag lets such a nested call return at once instead of starting a second check and
    // raising a second error.
    if (AdresseWirdGeprueft || EMailAdresseZulaessig(Edit->text()))
        return;
    AdresseWirdGeprueft = true;
    try {
        pgcParameter->setCurrentWidget(tshEMail);
        // Lets the page change take effect before the focus is set, as a widget on a hidden page
        // cannot take it yet.
        QCoreApplication::processEvents();
        Edit->setEnabled(true);
        Edit->setFocus();
        QCoreApplication::processEvents();
    } catch (...) {
        // Without this reset an exception from an event handler would leave the flag set, and
        // later calls would accept any address.
        AdresseWirdGeprueft = false;
        throw;
    }
    // Cleared before the throw, which leaves the method. The exception is also what stops
    // EMailSpeichern.
    AdresseWirdGeprueft = false;
    throw Exception(EMailAdresseFehler);
}

// ---- Mail folders

void TfrmParameter::MailOrdnerWaehlen(QLineEdit* Edit, QString& Wert, const QString& Titel)
{
    // Uses the file dialog to choose a folder. Wert is a reference to PostAusPfad or PostEinPfad,
    // so the member itself is updated.
    TOpenDialog& od = OpenDialog();
    od.Title = Titel;
    od.InitialDir = Wert;
    od.Filter = QStringLiteral("Alle Dateien (*.*)|*.*");
    // A file name is preset so that the user can confirm in any folder without picking a file. It
    // is cut off again below.
    od.FileName = QStringLiteral("(ohne)");
    od.DefaultExt.clear();
    if (!od.Execute())
        return;
    // Member and edit change together, and only after confirmation; cancelling leaves both as they
    // were.
    Wert = OrdnerDerDatei(od.FileName);
    Edit->setText(Wert);
}

// Opens in the folder last accepted, which may differ from text still being typed in the edit.
void TfrmParameter::btnPostAusPfadClick()
{
    MailOrdnerWaehlen(edPostAusPfad, PostAusPfad, QStringLiteral("Postausgang"));
}

void TfrmParameter::btnPostEinPfadClick()
{
    MailOrdnerWaehlen(edPostEinPfad, PostEinPfad, QStringLiteral("Posteingang"));
}

// Removes a trailing separator and writes the result back, so that edit and member agree.
// EMailSpeichern calls it too, for a folder typed but not yet left.
void TfrmParameter::edPostAusPfadExit()
{
    PostAusPfad = OhneEndTrenner(edPostAusPfad->text());
    edPostAusPfad->setText(PostAusPfad);
}

// The same for the inbox folder. Running it twice does no harm, since the second pass starts from
// the text already trimmed.
void TfrmParameter::edPostEinPfadExit()
{
    PostEinPfad = OhneEndTrenner(edPostEinPfad->text());
    edPostEinPfad->setText(PostEinPfad);
}
