/*
 * Queues recall SMS in a table, groups them by provider and sends them over an ISDN line. AddSms
 * fills tSMS before the window is shown, FormShow counts the waiting messages per provider into
 * tCNT, and "Senden" hands a snapshot of both tables to Versand. Versand drives the connection
 * through callbacks set here, fed by the ISDN events and a timer; its reports come back through
 * Versendet, ZentraleFertig and Fertig, which shrink the tables. What is left in tCNT at the end
 * decides whether the window closes or offers another attempt. Sendet marks the time in between
 * and blocks closing.
 */
#include "patients/TfrmPatRecallSMS.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/Tisdn.h"
#include "platform/help/HelpService.h"
#include "platform/os/TIniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Points to the window constructed last; the destructor clears it only if it still points to the
// window being destroyed.
TfrmPatRecallSMS* frmPatRecallSMS = nullptr;

namespace {

const QString DuzozeZevu = QStringLiteral("DuzozeZevu");
// Section of the user's settings in ini file 2. The two sections below belong to ini file 0 and
// are keyed by the first four digits of a phone number.
const QString SektionSms = QStringLiteral("SMS");
const QString SektionProvider = QStringLiteral("Provider");
const QString SektionProtokoll = QStringLiteral("Protokoll");
// The ISDN component hands out at most this much of a received block.
constexpr int EmpfangsPuffer = 256;

QString F(const char* Name)
{
    return QString::fromLatin1(Name);
}

}  // namespace

TfrmPatRecallSMS::TfrmPatRecallSMS(QWidget* Owner) : TForm(Owner), tSMS(&TSession::Default()), tCNT(&TSession::Default())
{
    setObjectName(QStringLiteral("frmPatRecallSMS"));
    setWindowTitle(QStringLiteral("Recall-SMS-Server"));
    auto* Titel = new QLabel(QStringLiteral("Zu sendende SMS-Nachrichten"), this);
    grdCNT = new TDBGrid(this);
    grdCNT->setObjectName(QStringLiteral("grdCNT"));
    chkNebenstelle = new QCheckBox(QStringLiteral("Betrieb an einer Nebenstelle"), this);
    auto* AmtLabel = new QLabel(QStringLiteral("Amtsholung:"), this);
    edtAmt = new QLineEdit(this);
    AmtLabel->setBuddy(edtAmt);
    edtMeldungen = new QLineEdit(this);
    edtMeldungen->setObjectName(QStringLiteral("edtMeldungen"));
    edtMeldungen->setReadOnly(true);
    btnSenden = new QPushButton(QStringLiteral("Senden"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnHilfe = new QPushButton(QStringLiteral("Hilfe"), this);
    for (QPushButton* B : {btnSenden, btnAbbrechen, btnHilfe})
        B->setAutoDefault(false);

    auto* Amt = new QHBoxLayout;
    Amt->addWidget(chkNebenstelle);
    Amt->addStretch(1);
    Amt->addWidget(AmtLabel);
    Amt->addWidget(edtAmt);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnSenden);
    Knoepfe->addWidget(btnAbbrechen);
    Knoepfe->addWidget(btnHilfe);
    auto* Haupt = new QVBoxLayout(this);
    Haupt->addWidget(Titel);
    Haupt->addWidget(grdCNT, 1);
    Haupt->addLayout(Amt);
    Haupt->addWidget(edtMeldungen);
    Haupt->addLayout(Knoepfe);
    connect(btnSenden, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnSendenClick(); }); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnAbbrechenClick(); }); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] {
        // The topic a caller gave the window, else the contents.
        AtControlEdge([this] {
            if (HelpContext != 0)
                ApplicationHelpRequest(HelpContext);
            else
                HelpService().ShowContents();
        });
    });
    resize(520, 360);

    // Gives Versand its sense of time with one tick per second. The timer runs only from
    // btnSendenClick until Fertig.
    Takt.setInterval(1000);
    connect(&Takt, &QTimer::timeout, this, [this] { AtControlEdge([this] { Versand.Tick(); }); });
    // Needs the widgets above, since it fills the check box and the edit field and sets up the
    // grid.
    FormCreate();
    for (QWidget* W : findChildren<QWidget*>())
        W->installEventFilter(this);
    frmPatRecallSMS = this;
}

// The order matters: first the timer stops, then a fresh Versand replaces the old one and drops
// the callbacks that capture this window. The grid, deleted only later by the QWidget base, must
// release dsCNT before that member is destroyed. The last call takes back a wait cursor that is
// still set for the whole application.
TfrmPatRecallSMS::~TfrmPatRecallSMS()
{
    if (frmPatRecallSMS == this)
        frmPatRecallSMS = nullptr;
    Takt.stop();
    Versand = TSmsVersand();
    grdCNT->SetDataSource(nullptr);
    Sanduhr(false);
}

void TfrmPatRecallSMS::FormCreate()
{
    const TIniFile User(IniFileName(2));
    chkNebenstelle->setChecked(User.ReadBool(SektionSms, QStringLiteral("Nebenstelle"), false));
    edtAmt->setText(User.ReadString(SektionSms, QStringLiteral("Amt"), QStringLiteral("0")));
    Msn = User.ReadString(SektionSms, QStringLiteral("MSN"), QString());
    // A waiting time of 0 or less in the ini file is raised to 1; a missing entry gives 60.
    Versand.Wartezeit = std::max(1, User.ReadInteger(SektionSms, QStringLiteral("Wartezeit"), 60));
    // Msn must be read by now, because it is passed to the ISDN component here.
    IsdnEinrichten();
    VersandVerbinden();
    ProviderIni = std::make_unique<TIniFile>(IniFileName(0));
    TabellenAnlegen();
    // The queue is opened with the window's creation and not on showing, because AddSms refuses
    // messages while tSMS is closed.
    tSMS.Open();
}

// Only defines the two tables; FormCreate opens tSMS and FormShow opens tCNT. The key of tSMS
// serves two kinds of access: a range over Provider alone selects all messages of one provider,
// and Provider with Counter finds a single message. The automatic Counter tells messages with the
// same number and text apart.
void TfrmPatRecallSMS::TabellenAnlegen()
{
    tSMS.SetDatabaseName(DuzozeZevu);
    tSMS.SetTableName(QStringLiteral("tSMS.DB"));
    tSMS.Exclusive = true;
    tSMS.AddDataField(F("Provider"), ftString, 10);
    tSMS.AddDataField(F("Counter"), ftAutoInc);
    tSMS.AddDataField(F("Nummer"), ftString, 40);
    tSMS.AddDataField(F("Nachricht"), ftString, 160);
    tSMS.AddDataField(F("Rueckruf"), ftString, 40);
    tSMS.AddDataField(F("UserValue"), ftInteger);
    tSMS.PrimaryIndexFieldNames = QStringLiteral("Provider;Counter");
    tSMS.SetIndexFieldNames(QStringLiteral("Provider;Counter"));

    tCNT.SetDatabaseName(DuzozeZevu);
    tCNT.SetTableName(QStringLiteral("tCNT.DB"));
    tCNT.Exclusive = true;
    tCNT.AddDataField(F("Provider"), ftString, 10);
    tCNT.AddDataField(F("Protocoll"), ftString, 10);
    tCNT.AddDataField(F("CallNr"), ftString, 40);
    tCNT.AddDataField(F("Display"), ftString, 60);
    // The quoted part is literal text, so a count of 3 is shown as "3  Nachrichten".
    tCNT.AddDataField(F("Count"), ftInteger).DisplayFormat = QStringLiteral("0'  Nachrichten'");
    dsCNT.SetDataSet(&tCNT);
    grdCNT->SetSelected({QStringLiteral("Display\t30\tProvider-Nummer"), QStringLiteral("Count\t25\tAnzahl SMS-Nachrichten")});
    grdCNT->SetReadOnly(true);
    grdCNT->SetRowSelect(true);
    grdCNT->SetFooterVisible(true);
}

// The line events are only passed on to Versand, which decides what follows; received data takes
// the way through DatenEmpfangen, which fetches the block first.
void TfrmPatRecallSMS::IsdnEinrichten()
{
    IsdnTB1 = new IsdnTB(this);
    IsdnTB1->AutoActivate = false;
    IsdnTB1->SetProtocolProp(ISDNProtocol::X75);
    IsdnTB1->Controller = 0;
    IsdnTB1->SetMaxPacketSize(1024);
    IsdnTB1->OnOnline = [this](IsdnTB&) { Versand.Online(); };
    IsdnTB1->OnOffline = [this](IsdnTB&) { Versand.Offline(); };
    IsdnTB1->OnFatal = [this](IsdnTB&) { Versand.Fatal(); };
    IsdnTB1->OnDataReceived = [this](IsdnTB&) { DatenEmpfangen(); };
    IsdnTB1->SetEaz(Msn);
}

// Versand reaches the line and the window only through these functions. They capture this, so they
// must not outlive the window; the destructor takes care of that.
void TfrmPatRecallSMS::VersandVerbinden()
{
    Versand.Connect = [this](const QString& Wahl) { return IsdnTB1->Connect(Wahl); };
    Versand.PutBlock = [this](const QByteArray& Data) { IsdnTB1->PutBlock(Data.constData(), static_cast<int>(Data.size())); };
    Versand.Disconnect = [this] { IsdnTB1->Disconnect(); };
    Versand.Status = [this](const QString& Text) { edtMeldungen->setText(Text); };
    Versand.FrageWiederholen = [this](const QString& CallNr) { return FrageWiederholen(CallNr); };
    Versand.AbbrechenErlaubt = [this](bool Erlaubt) { btnAbbrechen->setEnabled(Erlaubt); };
    Versand.Versendet = [this](const TSmsZentrale& Z, const TSmsNachricht& N, bool Ok) { Versendet(Z, N, Ok); };
    Versand.ZentraleFertig = [this](const TSmsZentrale& Z) { ZentraleFertig(Z); };
    Versand.Fertig = [this](bool) { Fertig(); };
}

// Keeps the ASCII digits in their order, so "0171/23 45-6" becomes "017123456". The explicit range
// also drops digits of other scripts, which QChar::isDigit would accept.
void TfrmPatRecallSMS::OnlyDigits(QString& S)
{
    QString Result;
    for (const QChar Ch : S)
        if (Ch >= QLatin1Char('0') && Ch <= QLatin1Char('9'))
            Result.append(Ch);
    S = Result;
}

// Returns false and writes nothing if the window's tables are closed or the number's prefix lacks
// a provider number or a protocol in the ini file. For "0171/23 45-6" the prefix looked up is
// "0171"; a number without digits gives an empty prefix and is refused. Id is not interpreted, it
// comes back to the caller through SmsSent.
bool TfrmPatRecallSMS::AddSms(QString Number, const QString& Text, int Id, QString Callback)
{
    if (!ProviderIni || !tSMS.Active())
        return false;
    OnlyDigits(Number);
    OnlyDigits(Callback);
    const QString Prefix = Number.left(4);
    const QString CallNr = ProviderIni->ReadString(SektionProvider, Prefix, QString());
    const QString Protokoll = ProviderIni->ReadString(SektionProtokoll, Prefix, QString());
    if (Prefix.isEmpty() || CallNr.isEmpty() || Protokoll.isEmpty())
        return false;
    tSMS.Append();
    tSMS.FieldByName(F("Provider")).SetAsString(Prefix);
    tSMS.FieldByName(F("Nummer")).SetAsString(Number);
    tSMS.FieldByName(F("Nachricht")).SetAsString(Text);
    tSMS.FieldByName(F("Rueckruf")).SetAsString(Callback);
    tSMS.FieldByName(F("UserValue")).SetAsInteger(Id);
    tSMS.Post();
    return true;
}

bool TfrmPatRecallSMS::HasSms()
{
    return tSMS.Active() && !tSMS.IsEmpty();
}

void TfrmPatRecallSMS::showEvent(QShowEvent* Event)
{
    AtControlEdge([&] { TForm::showEvent(Event); });
}

// Builds the provider list once; while tCNT is open a repeated show changes nothing. Messages
// therefore have to be queued before the first show to be counted. Providers are taken from the
// ini section, and those without waiting messages get no row.
void TfrmPatRecallSMS::FormShow()
{
    if (tCNT.Active())
        return;
    tCNT.Open();
    tCNT.EmptyTable();
    for (const QString& Prefix : ProviderIni->ReadSection(SektionProvider)) {
        // A range on the first key field alone covers every message of this provider. It is lifted
        // right after counting, so that the RecordCount below the loop sees the whole queue.
        tSMS.SetRange({Prefix}, {Prefix});
        const int Anzahl = tSMS.RecordCount();
        tSMS.CancelRange();
        if (Anzahl == 0)
            continue;
        const QString CallNr = ProviderIni->ReadString(SektionProvider, Prefix, QString());
        tCNT.Append();
        tCNT.FieldByName(F("Provider")).SetAsString(Prefix);
        tCNT.FieldByName(F("Protocoll")).SetAsString(ProviderIni->ReadString(SektionProtokoll, Prefix, QStringLiteral("UCP")));
        tCNT.FieldByName(F("CallNr")).SetAsString(CallNr);
        tCNT.FieldByName(F("Display")).SetAsString(Prefix + QStringLiteral("  (") + CallNr + QLatin1Char(')'));
        tCNT.FieldByName(F("Count")).SetAsInteger(Anzahl);
        tCNT.Post();
    }
    tCNT.First();
    // Connected only after the rows are complete, so the grid does not follow the cursor while
    // they are written.
    grdCNT->SetDataSource(&dsCNT);
    AnzahlProvider = tCNT.RecordCount();
    AnzahlNachrichten = tSMS.RecordCount();
    FussZeilen();
    for (QPushButton* B : {btnSenden, btnAbbrechen, btnHilfe})
        B->setEnabled(true);
}

// Uses the two running counters, which Versendet and ZentraleFertig must lower before they call
// this.
void TfrmPatRecallSMS::FussZeilen()
{
    grdCNT->SetColumnFooter(F("Display"), QString::number(AnzahlProvider) + QStringLiteral("  Provider gesamt"));
    grdCNT->SetColumnFooter(F("Count"), QString::number(AnzahlNachrichten) + QStringLiteral("  Nachrichten gesamt"));
}

// Copies the queue into plain values, one entry per row of tCNT with its messages in Counter
// order. Versendet can then delete rows during sending without disturbing the walk through this
// list. The range on tSMS is set anew for each provider and lifted before the next.
std::vector<TSmsZentrale> TfrmPatRecallSMS::Zentralen()
{
    std::vector<TSmsZentrale> Liste;
    for (tCNT.First(); !tCNT.Eof(); tCNT.Next()) {
        TSmsZentrale Z;
        Z.Provider = tCNT.FieldByName(F("Provider")).AsString();
        Z.Protocoll = tCNT.FieldByName(F("Protocoll")).AsString();
        Z.CallNr = tCNT.FieldByName(F("CallNr")).AsString();
        tSMS.SetRange({Z.Provider}, {Z.Provider});
        for (tSMS.First(); !tSMS.Eof(); tSMS.Next())
            Z.Nachrichten.push_back({tSMS.FieldByName(F("Counter")).AsInteger(), tSMS.FieldByName(F("Nummer")).AsString(),
                                     tSMS.FieldByName(F("Nachricht")).AsString(),
                                     tSMS.FieldByName(F("Rueckruf")).AsString(),
                                     tSMS.FieldByName(F("UserValue")).AsInteger()});
        tSMS.CancelRange();
        Liste.push_back(std::move(Z));
    }
    tCNT.First();
    return Liste;
}

// On success the cursor of tCNT stays on the row found, and the callers edit, read or delete that
// row. The search walks through the rows because tCNT has no index defined.
bool TfrmPatRecallSMS::ZentraleSuchen(const QString& Provider)
{
    for (tCNT.First(); !tCNT.Eof(); tCNT.Next())
        if (tCNT.FieldByName(F("Provider")).AsString() == Provider)
            return true;
    return false;
}

// F4 comes here as well as the button, hence the test of both states. Sendet, cursor and timer are
// set before Start, so that a Fertig reported from within Start would find them set and could undo
// them. "Abbrechen" stays off until Versand allows it through AbbrechenErlaubt.
void TfrmPatRecallSMS::btnSendenClick()
{
    if (Sendet || !btnSenden->isEnabled())
        return;
    Sendet = true;
    btnSenden->setEnabled(false);
    btnAbbrechen->setEnabled(false);
    Versand.Nebenstelle = chkNebenstelle->isChecked();
    Versand.Amt = edtAmt->text();
    Sanduhr(true);
    Takt.start();
    Versand.Start(Zentralen());
}

// SmsSent hears of failures as well as successes, and before the queue is touched.
void TfrmPatRecallSMS::Versendet(const TSmsZentrale& Z, const TSmsNachricht& N, bool Ok)
{
    if (SmsSent)
        SmsSent(this, N.UserValue, Ok);
    if (!Ok)
        return;
    // Only a message that went out leaves the queue and the counts; a failed
    // one stays for the next "Senden".
    if (tSMS.FindKey({Z.Provider, N.Counter}))
        tSMS.Delete();
    // Lowers the provider's count, for example from 3 to 2. A row that reaches 0 stays until
    // ZentraleFertig removes it.
    if (ZentraleSuchen(Z.Provider)) {
        tCNT.Edit();
        TField& Count = tCNT.FieldByName(F("Count"));
        Count.SetAsInteger(Count.AsInteger() - 1);
        tCNT.Post();
    }
    --AnzahlNachrichten;
    FussZeilen();
}

// A provider with failed messages still has a count above 0 and keeps its row, so the next
// "Senden" takes it up again. The count is read from the row on which the search stopped.
void TfrmPatRecallSMS::ZentraleFertig(const TSmsZentrale& Z)
{
    if (!ZentraleSuchen(Z.Provider) || tCNT.FieldByName(F("Count")).AsInteger() > 0)
        return;
    tCNT.Delete();
    --AnzahlProvider;
    FussZeilen();
}

// The result is read from tCNT and not from the flag Versand passes: an empty table means that no
// provider has anything left. Sendet must be false before done, because FormCloseQuery refuses to
// close while it is set.
void TfrmPatRecallSMS::Fertig()
{
    Takt.stop();
    Sanduhr(false);
    Sendet = false;
    if (tCNT.IsEmpty()) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("SMS-Versand wurde abgeschlossen!"), mtInformation, mbOK);
        done(mrOk);
        return;
    }
    tCNT.First();
    btnSenden->setEnabled(true);
    btnAbbrechen->setEnabled(true);
}

// The wait cursor is taken away for the question and comes back only if sending goes on. Any
// answer other than yes or no, such as closing the box, counts as cancelling.
TWahlAntwort TfrmPatRecallSMS::FrageWiederholen(const QString& CallNr)
{
    Sanduhr(false);
    MessageBeep(TBeepKind::Warning);
    const int Antwort = MessageDlg(QStringLiteral("Die Verbindung zu \"") + CallNr +
                                       QStringLiteral("\" ist fehlgeschlagen!\n\nSoll der Verbindungsaufbau wiederholt werden?"),
                                   mtWarning, mbYesNoCancel);
    if (Antwort == mrYes) {
        Sanduhr(true);
        return TWahlAntwort::Wiederholen;
    }
    if (Antwort == mrNo) {
        Sanduhr(true);
        return TWahlAntwort::Weiter;
    }
    MessageDlg(QStringLiteral("SMS-Versand wurde abgebrochen!"), mtInformation, mbOK);
    return TWahlAntwort::Abbrechen;
}

void TfrmPatRecallSMS::DatenEmpfangen()
{
    char Puffer[EmpfangsPuffer];
    const int Anzahl = IsdnTB1->GetBlock(Puffer, EmpfangsPuffer);
    if (Anzahl <= 0)
        return;
    // The length is capped at the buffer size, so a reported length of 300 passes on 256 bytes and
    // nothing is read beyond Puffer.
    Versand.Empfangen(QByteArray(Puffer, std::min(Anzahl, EmpfangsPuffer)));
}

// During sending this only asks Versand to stop, and the window stays until Fertig reports the
// end. Otherwise it closes the window. Both buttons go off first, so a second click has no effect.
void TfrmPatRecallSMS::btnAbbrechenClick()
{
    btnSenden->setEnabled(false);
    btnAbbrechen->setEnabled(false);
    if (Sendet)
        Versand.Abbrechen();
    else
        done(mrCancel);
}

// Qt stacks override cursors, and each one set needs exactly one restore. The flag keeps at most
// one from this window on the stack, so callers may repeat either state.
void TfrmPatRecallSMS::Sanduhr(bool An)
{
    if (An == SanduhrAn)
        return;
    SanduhrAn = An;
    if (An)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmPatRecallSMS::FormCloseQuery(bool& CanClose)
{
    if (Sendet)
        CanClose = false;
}

// With the queue closed and the ini file released, AddSms returns false and HasSms finds nothing
// from here on.
void TfrmPatRecallSMS::FormClose(TCloseAction&)
{
    tCNT.Close();
    tSMS.Close();
    ProviderIni.reset();
}

bool TfrmPatRecallSMS::eventFilter(QObject* Watched, QEvent* Event)
{
    if (PreviewKey(
            Event, [&](int Key, Qt::KeyboardModifiers Shift) { return FormKeyDown(Watched, Key, Shift); }))
        return true;
    return QDialog::eventFilter(Watched, Event);
}

bool TfrmPatRecallSMS::FormKeyDown(QObject*, int Key, Qt::KeyboardModifiers Shift)
{
    // Masks out the keypad modifier, which Enter on the numeric keypad carries and which would
    // otherwise make the comparison with NoModifier fail.
    const Qt::KeyboardModifiers Held = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Held != Qt::NoModifier)
            return false;
        focusNextChild();
        return true;
    case Qt::Key_F4:
        // The key is consumed even while "Senden" is off, so F4 never gets through to the focused
        // control.
        if (btnSenden->isEnabled())
            btnSendenClick();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Only Ctrl with an arrow key moves the focus; plain arrows go on to the control, so the
        // grid can still be scrolled with them.
        if (Held != Qt::ControlModifier)
            return false;
        Key == Qt::Key_Down ? focusNextChild() : focusPreviousChild();
        return true;
    default:
        return false;
    }
}
