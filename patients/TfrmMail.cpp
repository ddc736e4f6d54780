/*
 * Composes one e-mail with recipient, sender, subject, attachment kind and message, and offers a
 * table of reusable phrases for the text. btnMailClick checks the input, and Absenden then calls
 * the Versenden callback while the window is still open, so the form closes with mrOk only once
 * that has succeeded. Leaving in another way goes through FormCloseQuery, which compares the
 * fields with the state noted in FormShow. TMailKomposerFormular presents the form as a
 * TMailComposer and copies the values into it before showing and back afterwards.
 */
#include "patients/TfrmMail.h"

#include "core/MailComposer.h"
#include "core/MailDispatch.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "patients/PatientDatei.h"
#include "patients/TAdressenFrm.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TField.h"
#include "platform/os/TDateTime.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString CR = QStringLiteral("\r");
const QString Mail = QStringLiteral("Mail");
// Value of the key field Typ for customers. ZeigeMail combines it with the voucher's number to
// find the address.
constexpr int Kunde = 1;

QPushButton* Knopf(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint = {})
{
    auto* B = new QPushButton(Text, Parent);
    B->setObjectName(QString::fromLatin1(Name));
    B->setAutoDefault(false);
    if (!Hint.isEmpty())
        B->setToolTip(Hint);
    return B;
}

QLabel* Beschriftung(QWidget* Parent, const QString& Text)
{
    return new QLabel(Text, Parent);
}

// Only sets the names; the table stays closed until the caller opens it. An empty Index leaves the
// order unset.
void Oeffnen(TTable& T, const char* TableName, const QString& Index = {})
{
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QString::fromLatin1(TableName));
    if (!Index.isEmpty())
        T.SetIndexFieldNames(Index);
}

// The customer of the host's current voucher; empty without one.
QString KundeDesBelegs()
{
    // The order counts: frmMain can be null, and that has to end the test before its table is
    // touched.
    if (!frmMain || !frmMain->tblBelege.Active() || frmMain->tblBelege.IsEmpty())
        return QString();
    const TField* F = frmMain->tblBelege.FindField(QStringLiteral("Kunde"));
    return F ? F->AsString() : QString();
}

bool RechtZLJumbos()
{
    // Without a host window no user is known, as when none is defined.
    return !frmMain || frmMain->CheckUserRight(QStringLiteral("ZLJumbos"), false);
}

void TabellenSchliessen(TTable& A, TTable& B)
{
    A.Close();
    B.Close();
}

}  // namespace

TfrmMail::TfrmMail(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("frmMail"));
    setWindowTitle(QStringLiteral("E-Mail-Versand"));
    HelpContext = 239;
    dsFloskel.SetDataSet(&tblFloskel);
    // The order is fixed: ConnectHandlers and Einpassen use the controls that BuildControls
    // creates, and FormCreate fills the combo box and the grid.
    BuildControls();
    ConnectHandlers();
    resize(640, 560);
    Einpassen();
    FormCreate();
}

// Big enough for the whole scroll box, the phrase buttons included. Run
// again when the form shows: the caller may have shown the note under the
// attachment kind since, and the phrase list would be cut by its height.
void TfrmMail::Einpassen()
{
    // The name has to match the one given in BuildControls.
    auto* Box = findChild<QScrollArea*>(QStringLiteral("sbxMail"));
    const int Rand = 2 * Box->frameWidth();
    // The frame takes its width on both sides, so a content of 600 x 480 with a frame of 1 asks
    // for 602 x 482. With this minimum in force, the form's own size hint covers the whole
    // content.
    Box->setMinimumSize(Box->widget()->sizeHint() + QSize(Rand, Rand));
    // expandedTo takes the larger value in each direction, so a window that is already bigger is
    // not shrunk.
    const QSize Ganz = sizeHint().expandedTo(size());
    // The minimum served only for the measurement. If it stayed, the user could not make the
    // window smaller and scroll.
    Box->setMinimumSize(0, 0);
    resize(Ganz);
    // A wrapped note needs more height when the form is narrower than the
    // note's own width.
    layout()->activate();
    // activate has just given the viewport its new size, so the difference is current. A content
    // needing 520 in a viewport of 490 makes the form 30 higher. Without a height that depends on
    // the width, Qt returns -1 and nothing is added.
    const int Fehlt = Box->widget()->heightForWidth(Box->viewport()->width()) - Box->viewport()->height();
    if (Fehlt > 0)
        resize(width(), height() + Fehlt);
}

TfrmMail::~TfrmMail()
{
    FormDestroy();
    // The grid is deleted by the base class after the members dsFloskel and tblFloskel, so it is
    // detached while they still exist.
    dbGridFloskeln->SetDataSource(nullptr);
}

void TfrmMail::BuildControls()
{
    btnMail = Knopf(this, "btnMail", QStringLiteral("&Senden"));
    btnStapel = Knopf(this, "btnStapel", QStringLiteral("A&blage"),
                      QStringLiteral("legt die aktuelle Mail auf den Mailstapel"));
    btnAbbruch = Knopf(this, "btnAbbruch", QStringLiteral("Abbruch"));
    btnHilfe = Knopf(this, "btnHilfe", QStringLiteral("&Hilfe"));
    btnNachricht = Knopf(this, "btnNachricht", QStringLiteral("&Text-Nachricht"));
    btnAdressen = Knopf(this, "btnAdressen", QStringLiteral("A&dressen"));
    // FormShow brings it up when Settings.LocalClient is set, and hides btnStapel in exchange.
    btnAdressen->hide();
    auto* Leiste = new QHBoxLayout;
    for (QPushButton* B : {btnMail, btnStapel, btnAbbruch, btnHilfe, btnNachricht, btnAdressen})
        Leiste->addWidget(B);
    Leiste->addStretch(1);

    auto* Box = new QScrollArea(this);
    Box->setObjectName(QStringLiteral("sbxMail"));
    // Makes the content follow the width of the viewport. Einpassen relies on this when it asks
    // for the height at that width.
    Box->setWidgetResizable(true);
    auto* Inhalt = new QWidget(Box);
    Box->setWidget(Inhalt);

    edAn = new QLineEdit(Inhalt);
    edAn->setObjectName(QStringLiteral("edAn"));
    SpeedButton1 = new TSpeedButton(Inhalt);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetCaption(QStringLiteral("X"));
    SpeedButton1->SetHint(QStringLiteral("Empfänger-Adresse(n) löschen"));
    SpeedButton2 = new TSpeedButton(Inhalt);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->SetCaption(QStringLiteral("..."));
    SpeedButton2->SetHint(QStringLiteral("Adressbuch"));
    for (TSpeedButton* B : {SpeedButton1, SpeedButton2})
        B->setFixedSize(24, 22);
    edVon = new QLineEdit(Inhalt);
    edVon->setObjectName(QStringLiteral("edVon"));
    edBetreff = new QLineEdit(Inhalt);
    edBetreff->setObjectName(QStringLiteral("edBetreff"));
    rgrAnhangTyp = new QComboBox(Inhalt);
    rgrAnhangTyp->setObjectName(QStringLiteral("rgrAnhangTyp"));
    rgrAnhangTyp->addItems({QStringLiteral("Nur Nachricht (ohne Anhang)"), QStringLiteral("Acrobat-Reader-Format (.PDF)")});
    Label5 = Beschriftung(Inhalt, QStringLiteral("Patienten-Nr. :"));
    Label5->setObjectName(QStringLiteral("Label5"));
    edPatNr = new QLineEdit(Inhalt);
    edPatNr->setObjectName(QStringLiteral("edPatNr"));
    edPatNr->setMaximumWidth(120);
    // Both stay hidden until rgrAnhangTypClick meets a kind that needs the number. btnMailClick
    // reads this state of edPatNr to decide whether the number is checked.
    Label5->hide();
    edPatNr->hide();
    Label7 = Beschriftung(Inhalt, QString());
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setWordWrap(true);
    Label7->hide();
    memNachricht = new QPlainTextEdit(Inhalt);
    memNachricht->setObjectName(QStringLiteral("memNachricht"));
    btnNachLoesch = Knopf(Inhalt, "btnNachLoesch", QStringLiteral("Lösch."));
    dbGridFloskeln = new TDBGrid(Inhalt);
    dbGridFloskeln->setObjectName(QStringLiteral("dbGridFloskeln"));
    dbGridFloskeln->SetRowSelect(true);
    btnNeu = Knopf(Inhalt, "btnNeu", QStringLiteral("Neu"));
    btnBearb = Knopf(Inhalt, "btnBearb", QStringLiteral("Bearb."));
    btnLoesch = Knopf(Inhalt, "btnLoesch", QStringLiteral("Lösch."));
    btnUebern = Knopf(Inhalt, "btnUebern", QStringLiteral("Übernehmen"));

    // The recipient field shares its row with "X" and "..."; with them
    // hidden it takes the whole row, as wide as the sender below it.
    auto* AnZeile = new QHBoxLayout;
    AnZeile->setSpacing(2);
    AnZeile->addWidget(edAn, 1);
    AnZeile->addWidget(SpeedButton1);
    AnZeile->addWidget(SpeedButton2);
    auto* ArtZeile = new QHBoxLayout;
    ArtZeile->addWidget(rgrAnhangTyp, 1);
    ArtZeile->addSpacing(12);
    ArtZeile->addWidget(Label5);
    ArtZeile->addWidget(edPatNr);
    auto* NachrichtKnoepfe = new QVBoxLayout;
    NachrichtKnoepfe->addWidget(btnNachLoesch);
    NachrichtKnoepfe->addStretch(1);
    auto* FloskelKnoepfe = new QVBoxLayout;
    for (QPushButton* B : {btnNeu, btnBearb, btnLoesch, btnUebern})
        FloskelKnoepfe->addWidget(B);
    FloskelKnoepfe->addStretch(1);

    auto* Felder = new QGridLayout(Inhalt);
    Felder->addWidget(Beschriftung(Inhalt, QStringLiteral("An:")), 0, 0);
    Felder->addLayout(AnZeile, 0, 1);
    Felder->addWidget(Beschriftung(Inhalt, QStringLiteral("Von:")), 1, 0);
    Felder->addWidget(edVon, 1, 1);
    Felder->addWidget(Beschriftung(Inhalt, QStringLiteral("Betreff:")), 2, 0);
    Felder->addWidget(edBetreff, 2, 1);
    Felder->addWidget(Beschriftung(Inhalt, QStringLiteral("Anhang:")), 3, 0);
    Felder->addLayout(ArtZeile, 3, 1);
    Felder->addWidget(Label7, 4, 1, 1, 2);
    Felder->addWidget(Beschriftung(Inhalt, QStringLiteral("Nachricht:")), 5, 0, Qt::AlignTop);
    Felder->addWidget(memNachricht, 5, 1);
    Felder->addLayout(NachrichtKnoepfe, 5, 2);
    Felder->addWidget(Beschriftung(Inhalt, QStringLiteral("Floskeln:")), 6, 0, Qt::AlignTop);
    Felder->addWidget(dbGridFloskeln, 6, 1);
    Felder->addLayout(FloskelKnoepfe, 6, 2);
    // As the window grows, the message and the phrases share the height about 3 to 2, while the
    // single-line rows keep theirs.
    Felder->setRowStretch(5, 3);
    Felder->setRowStretch(6, 2);
    Felder->setColumnStretch(1, 1);

    auto* Haupt = new QVBoxLayout(this);
    Haupt->addLayout(Leiste);
    Haupt->addWidget(Box, 1);
}

void TfrmMail::ConnectHandlers()
{
    // Makes a slot out of a member function. The inner lambda copies this and the member pointer,
    // since Edge and its parameter are gone when the signal arrives. It takes no arguments, so it
    // fits clicked(bool) as well as activated(int), whose values are dropped.
    const auto Edge = [this](void (TfrmMail::*Handler)()) {
        return [this, Handler] { AtControlEdge([this, Handler] { (this->*Handler)(); }); };
    };
    connect(btnMail, &QPushButton::clicked, this, Edge(&TfrmMail::btnMailClick));
    connect(btnStapel, &QPushButton::clicked, this, Edge(&TfrmMail::btnStapelClick));
    connect(btnAbbruch, &QPushButton::clicked, this, Edge(&TfrmMail::btnAbbruchClick));
    connect(btnHilfe, &QPushButton::clicked, this, Edge(&TfrmMail::btnHilfeClick));
    connect(btnNachricht, &QPushButton::clicked, this, Edge(&TfrmMail::btnNachrichtClick));
    connect(btnAdressen, &QPushButton::clicked, this, Edge(&TfrmMail::btnAdressenClick));
    // Only the user's choice is a kind change; the caller's preselection is not.
    connect(rgrAnhangTyp, &QComboBox::activated, this, Edge(&TfrmMail::rgrAnhangTypClick));
    SpeedButton1->OnClick = [this](QObject*) { AtControlEdge([this] { SpeedButton1Click(); }); };
    SpeedButton2->OnClick = [this](QObject*) { AtControlEdge([this] { SpeedButton2Click(); }); };
    connect(btnNachLoesch, &QPushButton::clicked, this, Edge(&TfrmMail::btnNachLoeschClick));
    connect(btnNeu, &QPushButton::clicked, this, Edge(&TfrmMail::btnNeuClick));
    connect(btnBearb, &QPushButton::clicked, this, Edge(&TfrmMail::btnBearbClick));
    connect(btnLoesch, &QPushButton::clicked, this, Edge(&TfrmMail::btnLoeschClick));
    connect(btnUebern, &QPushButton::clicked, this, Edge(&TfrmMail::btnUebernClick));
    dbGridFloskeln->OnDblClick = [this](QObject*) { AtControlEdge([this] { btnUebernClick(); }); };
    dbGridFloskeln->OnRowChanged = [this](QObject*) { AtControlEdge([this] { dbGridFloskelnCellChanged(); }); };
}

void TfrmMail::FormCreate()
{
    rgrAnhangTyp->setCurrentIndex(AnhangNurNachricht);
    Oeffnen(tblAdressen, "ADRESSEN.DB", QStringLiteral("Typ;Nummer"));
    tblAdressen.Open();
    Oeffnen(tblFloskel, "floskel.db");
    tblFloskel.Open();
    // The two contact tables only get their names here. KontaktProtokoll opens them for the moment
    // of writing.
    Oeffnen(tblDKoZeil, "DKOZEIL.DB", QStringLiteral("Typ;Nummer"));
    Oeffnen(tblDKoZus, "DKOZUS.DB", QStringLiteral("Typ;Nummer"));
    Oeffnen(tblEMail, "EMail.DB");
    Merker.Leeren();
    MailStapeln = false;
    tblEMail.Open();
    dbGridFloskeln->SetSelected({QStringLiteral("Floskel\t255\tFloskel")});
    dbGridFloskeln->SetDataSource(&dsFloskel);
    FloskelBearbeitung(false);
}

bool TfrmMail::ZeigeMail(const QString& Sender)
{
    edVon->setText(Sender);
    const QString Nummer = KundeDesBelegs();
    // The key follows the index "Typ;Nummer" chosen in FormCreate: voucher customer "4711" is
    // looked up as {1, "4711"}. Without a voucher or a matching address, edAn keeps what the
    // caller put there.
    if (!Nummer.isEmpty() && tblAdressen.FindKey({Kunde, Nummer}))
        edAn->setText(tblAdressen.FieldByName(Mail).AsString());
    return ShowModal() == mrOk;
}

void TfrmMail::FormShow()
{
    Einpassen();
    if (Settings.LocalClient) {
        btnStapel->hide();
        btnAdressen->show();
    }
    if (edAn->text().isEmpty())
        edAn->setFocus();
    if (IstLaborDokument(MailExportFile)) {
        // The address is filled in first because EmpfaengerSperren locks only a field that already
        // holds one.
        LaborAdresseUebernehmen();
        if (!RechtZLJumbos())
            EmpfaengerSperren();
    }
    // Noted last, after the laboratory address has been filled in; otherwise closing an untouched
    // mail would raise the question about discarding it.
    AnBeimZeigen = edAn->text();
    BetreffBeimZeigen = edBetreff->text();
    NachrichtBeimZeigen = Nachricht();
}

// Compares contents, not keystrokes, so text typed and removed again counts as untouched. The
// sender and the attachment kind are not taken into account.
bool TfrmMail::Getippt() const
{
    return edAn->text() != AnBeimZeigen || edBetreff->text() != BetreffBeimZeigen || Nachricht() != NachrichtBeimZeigen;
}

// Read without moving the plan screen's address cursor, which its
// laboratory list stands on.
void TfrmMail::LaborAdresseUebernehmen()
{
    QString LaborNr;
    int LaborTyp = 0;
    if (!PlanSitzung || !PlanBuchungLabor(LaborNr, LaborTyp))
        return;
    TTable& Adressen = PlanSitzung->tblAdressen;
    if (!Adressen.Active())
        Adressen.Open();
    // The result lists the fields in the order asked for, Typ at 0 and Mail at 1. An invalid
    // variant means no matching row, and the recipient then stays as it is.
    const QVariant Zeile =
        Adressen.Lookup(QStringLiteral("Typ;Nummer"), QVariantList{LaborTyp, LaborNr}, QStringLiteral("Typ;Mail"));
    if (Zeile.isValid())
        edAn->setText(Zeile.toList().value(1).toString());
}

void TfrmMail::EmpfaengerSperren()
{
    SpeedButton1->hide();
    SpeedButton2->hide();
    // An empty field stays editable: btnMailClick refuses a mail without a recipient, so a locked
    // empty field could not be sent at all.
    if (!edAn->text().isEmpty())
        edAn->setReadOnly(true);
}

// A field of blanks and separators names nobody: the dispatch would send to
// no one and report the mail as sent.
void TfrmMail::btnMailClick()
{
    // Ignores a further click while Versenden is still running, in case the callback lets window
    // events through.
    if (Sendet)
        return;
    if (SplitRecipients(edAn->text()).isEmpty()) {
        ShowMessage(QStringLiteral("Empfänger - Adresse fehlt !!"));
        return;
    }
    // isHidden reports what setVisible was told for this field. isVisible would also be false
    // whenever a parent is not on screen.
    if (!edPatNr->isHidden() && !PatientenNummerGueltig(edPatNr->text())) {
        ShowMessage(QStringLiteral("Die Zahnarztsoftware benötigt zum korrekten Einlesen der Mail") + CR +
                    QStringLiteral("zwingend die dort dem Patienten zugeordnete Nummer.") + CR +
                    QStringLiteral("Zukünftig sollte Ihr Zahnarzt Ihnen also diese") + CR +
                    QStringLiteral("bei jedem Laborauftrag mitteilen!"));
        return;
    }
    if (Absenden())
        SetModalResult(mrOk);
}

// The mail leaves while the form is open, so a failed send loses nothing
// typed; only a mail that left, or waits on the stack, is a contact.
bool TfrmMail::Absenden()
{
    // Without a callback nothing is sent here, and the form goes on as after a successful send.
    if (Versenden) {
        // Disabling the form takes the focus away from the control that holds it, so that control
        // is remembered beforehand.
        QWidget* Fokus = focusWidget();
        Sendet = true;
        setEnabled(false);
        // The destructor runs on success, on a false result and on an exception alike, so the form
        // cannot stay disabled with Sendet set. It enables the form before it sets the focus,
        // because a disabled widget does not accept it.
        struct TFreigabe {
            TfrmMail& F;
            QWidget* Fokus;
            ~TFreigabe()
            {
                F.Sendet = false;
                F.setEnabled(true);
                if (Fokus)
                    Fokus->setFocus();
            }
        } Freigabe{*this, Fokus};
        if (!Versenden())
            return false;
    }
    // The guard's block has ended here, so the question in KontaktProtokoll appears over a form
    // that is enabled again.
    try {
        KontaktProtokoll();
    } catch (const std::exception& E) {
        // The mail has left: a contact that could not be written does not
        // keep the composer open for a second send.
        ReportControlError(E);
    }
    return true;
}

// The stack switch holds only when the dialog closes: a refused Ablage
// followed by Senden must send the mail, not stack it.
void TfrmMail::btnStapelClick()
{
    if (Sendet)
        return;
    // Set before the call because the send itself runs inside btnMailClick. mrOk afterwards means
    // that the checks and the send went through.
    MailStapeln = true;
    btnMailClick();
    if (ModalResult() != mrOk)
        MailStapeln = false;
}

void TfrmMail::btnAbbruchClick()
{
    SetModalResult(mrCancel);
}

void TfrmMail::btnHilfeClick()
{
    ApplicationHelpRequest(HelpContext);
}

void TfrmMail::btnNachrichtClick()
{
    rgrAnhangTyp->setCurrentIndex(AnhangNurNachricht);
    // setCurrentIndex does not emit activated, so the handler that adapts the subject and the
    // patient number is called directly.
    rgrAnhangTypClick();
}

void TfrmMail::rgrAnhangTypClick()
{
    QString Betreff = edBetreff->text();
    // Betreff goes in as a variable and is written back afterwards, so a subject adapted to the
    // new kind reaches the field.
    Merker.ArtGewechselt(rgrAnhangTyp->currentIndex(), Betreff);
    edBetreff->setText(Betreff);
    // Decided by the entry's text, not by its index, because Schreiben replaces the list with the
    // caller's entries.
    const bool Telemail = IstTelemailArt(rgrAnhangTyp->currentText());
    Label5->setVisible(Telemail);
    edPatNr->setVisible(Telemail);
    if (Telemail)
        edPatNr->setFocus();
}

void TfrmMail::SpeedButton1Click()
{
    edAn->clear();
}

void TfrmMail::SpeedButton2Click()
{
    TAdressenFrm Fenster(this);
    // A function set from outside stands in for exec and has to return the same result codes.
    // Fenster is still alive afterwards, so its selection can be read before it goes out of scope.
    const int Ergebnis = AdressenFensterZeigen ? AdressenFensterZeigen(Fenster) : Fenster.exec();
    if (Ergebnis == TAdressenFrm::mrOk)
        edAn->setText(EmpfaengerAnfuegen(edAn->text(), Fenster.Empfaenger()));
}

// A mail program without an address book of its own to show gets the
// program's address list, as the direct mode has it; otherwise the button
// would do nothing at all.
void TfrmMail::btnAdressenClick()
{
    if (!EMailApi || !EMailApi->HasAddressBook()) {
        SpeedButton2Click();
        return;
    }
    TJXMailApi& Api = *EMailApi;
    Api.LogonName = Settings.LocalKontoName;
    Api.LogonPass = Settings.LocalKontoPW;
    // The logon type is a set of bits. With SMTP and Stay switched on and POP3 off it becomes
    // ltLogSmtp | ltLogStay; with LocalLogon off it stays 0, whatever the single switches say.
    TJXMALogonTypes Logon = 0;
    if (Settings.LocalLogon) {
        Logon |= Settings.LocalLogonSmtp ? ltLogSmtp : 0u;
        Logon |= Settings.LocalLogonPop3 ? ltLogPop3 : 0u;
        Logon |= Settings.LocalLogonStay ? ltLogStay : 0u;
    }
    Api.SetLogonType(Logon);
    // HeadMail carries the recipients both ways: the present ones go in, and the field takes over
    // the result only if AdrBook returns true.
    Api.HeadMail = edAn->text();
    if (Api.AdrBook())
        edAn->setText(Api.HeadMail);
}

// Read-only state and edit triggers are switched together. With An false neither a key nor a
// double click opens a cell, which leaves the double click to btnUebernClick.
void TfrmMail::FloskelBearbeitung(bool An)
{
    dbGridFloskeln->SetReadOnly(!An);
    dbGridFloskeln->setEditTriggers(An ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                             QAbstractItemView::AnyKeyPressed
                                       : QAbstractItemView::NoEditTriggers);
}

// The new row comes first: moving onto it is a cell change, which would
// switch editing off again.
void TfrmMail::btnNeuClick()
{
    dbGridFloskeln->setFocus();
    tblFloskel.Append();
    FloskelBearbeitung(true);
}

void TfrmMail::btnBearbClick()
{
    dbGridFloskeln->setFocus();
    FloskelBearbeitung(true);
}

// A change of row ends editing, so "Neu" and "Bearb." open just the current phrase for typing.
void TfrmMail::dbGridFloskelnCellChanged()
{
    dbGridFloskeln->setFocus();
    FloskelBearbeitung(false);
}

void TfrmMail::btnLoeschClick()
{
    if (!tblFloskel.Active() || tblFloskel.IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Soll die Floskel wirklich gelöscht werden ?"), mtConfirmation, mbYes | mbNo) == mrYes)
        tblFloskel.Delete();
}

void TfrmMail::btnUebernClick()
{
    if (!tblFloskel.Active() || tblFloskel.IsEmpty())
        return;
    const QString Floskel = tblFloskel.FieldByName(QStringLiteral("Floskel")).AsString();
    // Works on a copy of the message. The answer "No" empties that copy, so the phrase replaces
    // the text instead of following it; it does not cancel the action. With an empty message there
    // is nothing to decide and no question.
    QString Text = Nachricht();
    if (!Text.isEmpty() &&
        MessageDlg(QStringLiteral("Soll die Floskel angehängt werden ?"), mtConfirmation, mbYes | mbNo) != mrYes)
        Text.clear();
    NachrichtErsetzen(FloskelAnfuegen(Text, Floskel));
}

void TfrmMail::btnNachLoeschClick()
{
    NachrichtErsetzen(QString());
}

// The memo's own setter and clear() drop its undo history: a typed message
// replaced by a phrase or emptied by "Lösch." was gone for good. Replaced as
// one edit, Ctrl+Z brings it back.
void TfrmMail::NachrichtErsetzen(const QString& Text)
{
    QTextCursor Cursor(memNachricht->document());
    Cursor.beginEditBlock();
    Cursor.select(QTextCursor::Document);
    Cursor.insertText(Text);
    Cursor.endEditBlock();
    // The edit ran on a separate cursor. Handing it to the memo puts the visible cursor behind the
    // new text.
    memNachricht->setTextCursor(Cursor);
}

// toPlainText separates the lines with "\n" alone. Lesen splits on that, and KontaktProtokoll
// converts it before storing.
QString TfrmMail::Nachricht() const
{
    return memNachricht->toPlainText();
}

// "Abbruch", Esc and the close box are one way out: a typed mail is not
// dropped without a question.
void TfrmMail::FormCloseQuery(bool& CanClose)
{
    // Versenden is still at work with the form at this moment, so no close is accepted, not even
    // after a question.
    if (Sendet) {
        CanClose = false;
        return;
    }
    if (ModalResult() == mrOk || !Getippt())
        return;
    CanClose = MessageDlg(QStringLiteral("Die Mail wurde noch nicht versandt.") + CR +
                              QStringLiteral("Soll sie verworfen werden?"),
                          mtConfirmation, mbYes | mbNo) == mrYes;
}

void TfrmMail::FormClose(TCloseAction&)
{
    // Left without sending, the document's send run ends here: the routine
    // that mails it prints and mails nothing more.
    if (ModalResult() != mrOk)
        SendeModus.Abbrechen();
    // A phrase typed but not yet posted would be lost with the table.
    try {
        if ((tblFloskel.State() == dsEdit || tblFloskel.State() == dsInsert) && tblFloskel.Modified())
            tblFloskel.Post();
    } catch (const std::exception& E) {
        // Drops the row that could not be posted before the error is shown, so the table is not
        // closed below with a pending row.
        tblFloskel.Cancel();
        ReportControlError(E);
    }
    // tblEMail is left open here, because the composer hands it out through its own tblEMail(),
    // also after the dialog has closed.
    tblAdressen.Close();
    tblFloskel.Close();
}

void TfrmMail::KontaktProtokoll()
{
    // Applies only to a plain message with text. It runs from Absenden, before mrOk closes the
    // form, because FormClose closes tblAdressen, which the search for contacts needs.
    if (rgrAnhangTyp->currentIndex() != AnhangNurNachricht || Nachricht().isEmpty() || !tblAdressen.Active())
        return;
    const QStringList Nummern = KontaktAdressenUnterEmpfaengern(tblAdressen, edAn->text());
    if (Nummern.isEmpty())
        return;
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Die Mail wird auch an Kontakt-Adressen versendet!") + CR +
                       QStringLiteral("Soll der Mailinhalt auch als Kontakt gespeichert werden?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    tblDKoZeil.Open();
    tblDKoZus.Open();
    try {
        QString Inhalt = Nachricht();
        // The stored text gets full line ends: "a\nb" becomes "a\r\nb".
        Inhalt.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        KontakteProtokollieren(tblDKoZeil, tblDKoZus, Nummern, edBetreff->text(), Inhalt, Date());
    } catch (...) {
        // Closes both tables on failure too. The exception then goes on to Absenden, which reports
        // it and still counts the mail as sent.
        TabellenSchliessen(tblDKoZus, tblDKoZeil);
        throw;
    }
    TabellenSchliessen(tblDKoZus, tblDKoZeil);
}

void TfrmMail::FormDestroy()
{
    MailStapeln = false;
}

// ---------------------------------------------------------------------------

namespace {

// Holds the mail twice, in the inherited composer fields and in the controls of the form.
// Schreiben copies fields to controls and Lesen copies them back; in between nothing keeps them in
// step, so each use has to be preceded by the right copy.
class TMailKomposerFormular final : public TMailComposer {
public:
    explicit TMailKomposerFormular(TJXMailApi* Api) : Form(std::make_unique<TfrmMail>())
    {
        Form->EMailApi = Api;
        // Lesen comes first so that Absenden finds what the user has typed, not the state before
        // the dialog. Without Absenden the result is true and the form closes with mrOk. The
        // captured this stays valid because the form belongs to this object.
        Form->Versenden = [this] {
            Lesen();
            return !Absenden || Absenden();
        };
        // Takes over the form's initial values, so a caller who sets only some fields does not
        // blank the others when Schreiben copies them all back.
        Lesen();
    }

    bool ZeigeMail(const QString& Sender) override
    {
        Schreiben();
        const bool Ok = Form->ZeigeMail(Sender);
        // Also runs after a cancelled dialog, so the fields then hold what was last typed.
        Lesen();
        return Ok;
    }

    TTable& tblEMail() override { return Form->tblEMail; }

private:
    void Schreiben()
    {
        TfrmMail& F = *Form;
        F.edVon->setText(edVon);
        F.edAn->setText(edAn);
        F.edBetreff->setText(edBetreff);
        F.memNachricht->setPlainText(memNachricht.join(QLatin1Char('\n')));
        // Clearing resets the selection, so the entries have to be in place before the index is
        // chosen.
        F.rgrAnhangTyp->clear();
        F.rgrAnhangTyp->addItems(rgrAnhangTypItems);
        F.rgrAnhangTyp->setCurrentIndex(rgrAnhangTypIndex);
        F.Label7->setText(Label7);
        F.Label7->setVisible(Label7Visible);
        F.HelpContext = HelpContext;
    }

    void Lesen()
    {
        const TfrmMail& F = *Form;
        edVon = F.edVon->text();
        edAn = F.edAn->text();
        edBetreff = F.edBetreff->text();
        const QString Text = F.Nachricht();
        // Splitting an empty text would give a list with one empty line, so the empty message is
        // handled separately. "a\nb" gives two entries.
        memNachricht = Text.isEmpty() ? QStringList() : Text.split(QLatin1Char('\n'));
        rgrAnhangTypItems.clear();
        for (int I = 0; I < F.rgrAnhangTyp->count(); ++I)
            rgrAnhangTypItems << F.rgrAnhangTyp->itemText(I);
        rgrAnhangTypIndex = F.rgrAnhangTyp->currentIndex();
        Label7 = F.Label7->text();
        // Lesen also runs before the form is shown and after it has closed. isVisible would be
        // false then, even for a note that was switched on.
        Label7Visible = !F.Label7->isHidden();
        HelpContext = F.HelpContext;
    }

    std::unique_ptr<TfrmMail> Form;
};

}  // namespace

// The caller owns the composer. EMailApi is only kept as a pointer and has to outlive it.
std::unique_ptr<TMailComposer> NeuerMailKomposer(TJXMailApi* EMailApi)
{
    return std::make_unique<TMailKomposerFormular>(EMailApi);
}
