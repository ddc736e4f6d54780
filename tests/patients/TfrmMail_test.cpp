// The mail composer on a temporary data folder without a host window: its
// checks before OK, the stack switch, the kind change, the address window,
// the mail program's address book, the phrase list and the contact log.
#include "patients/TfrmMail.h"

#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "patients/TAdressenFrm.h"
#include "platform/engine/TField.h"
#include "platform/help/HelpService.h"
#include "platform/os/TDateTime.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QScrollBar>
#include <QScrollArea>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Drives the mail composer on newly created tables and checks its result, its messages and the
// rows it leaves behind. Neu builds the form, and Zeigen shows it and works in it from a timer
// until it closes; answers are queued with ExpectQuestion before the click that asks. MailStapeln,
// SendeModus, MailExportFile, the settings and the clock are shared state outside the form, so the
// fixture puts them back after each test. ContactLogTest adds addresses and last-contact dates and
// reads the contact lines back once the composer has closed.
const QString PatNrText = QStringLiteral(
    "Die Zahnarztsoftware benötigt zum korrekten Einlesen der Mail\rzwingend die dort dem Patienten zugeordnete "
    "Nummer.\rZukünftig sollte Ihr Zahnarzt Ihnen also diese\rbei jedem Laborauftrag mitteilen!");
const QString KontaktFrage = QStringLiteral(
    "Die Mail wird auch an Kontakt-Adressen versendet!\rSoll der Mailinhalt auch als Kontakt gespeichert werden?");

// The workstation's mail program with an address book that answers with
// the given recipients and remembers what it was shown.
class AddressBookMapi : public TSimpleMapi {
public:
    // What the book hands back as the chosen recipients; a test sets it before the click.
    QList<TMapiRecipient> Antwort;
    bool Abgebrochen = false;
    // The recipients the composer passed in at the last call, so a test can check what the book
    // would open with.
    QList<TMapiRecipient> Gezeigt;
    int Logon(const QString&, const QString&, std::uintptr_t& Session) override
    {
        // Logging on succeeds with a session handle other than 0, so the caller goes on to the
        // address book.
        Session = 1;
        return 0;
    }
    int Logoff(std::uintptr_t) override { return 0; }
    int SendMail(std::uintptr_t, const TMapiMessage&, std::uint32_t) override { return 0; }
    int FindNext(std::uintptr_t, const QString&, QString&) override { return MapiNoMessages; }
    int ReadMail(std::uintptr_t, const QString&, TMapiMessage&) override { return MapiNoMessages; }
    int DeleteMail(std::uintptr_t, const QString&) override { return MapiNoMessages; }
    bool Address(std::uintptr_t, const QString&, int, const QList<TMapiRecipient>& In,
                 QList<TMapiRecipient>& Out) override
    {
        Gezeigt = In;
        // The answer is filled in even for a cancelled book, so the caller has to go by the return
        // value and not by the list.
        Out = Antwort;
        return !Abgebrochen;
    }
};

class MailFormTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        // The tables have to exist before Neu, because the composer opens the addresses, phrases
        // and mails while it is built. LAENDER.DB and ANREDEN.DB are left to the tests that open
        // the address window.
        for (const char* T : {"ADRESSEN.DB", "FLOSKEL.DB", "DKOZEIL.DB", "DKOZUS.DB", "EMAIL.DB"})
            CreateTable(QString::fromLatin1(T));
        ResetSettings();
        MailExportFile.clear();
        // A fixed today, 4 May 2026, makes the dates in the contact log predictable.
        SetClockForTests(EncodeDate(2026, 5, 4));
    }

    void TearDown() override
    {
        // The form goes first, while its session and tables still exist, since it may still hold
        // tables open. Its destructor also clears the stack switch; the lines below reset what a
        // failed test may have left.
        Form.reset();
        SetClockForTests(0);
        MailExportFile.clear();
        SendeModus = false;
        MailStapeln = false;
        ResetSettings();
        PatientFixture::TearDown();
    }

    TfrmMail& Neu()
    {
        // The new form is built before the previous one is destroyed, so a reference from an
        // earlier Neu must not be used after this.
        Form = std::make_unique<TfrmMail>();
        return *Form;
    }

    // Runs ZeigeMail while Act works in the shown form; a fault never hangs.
    bool Zeigen(const std::function<void(TfrmMail&)>& Act, const QString& Sender = QStringLiteral("praxis@x.de"))
    {
        // Neu has to be called first, as the form is taken from the fixture.
        TfrmMail& F = *Form;
        // ZeigeMail returns only when the form is closed, so the work is queued beforehand and
        // runs inside its event loop. Act must close the form itself.
        QTimer::singleShot(0, &F, [&F, Act] { Act(F); });
        // When Act leaves the form open, this rejects it after ten seconds and the test fails on
        // its checks. The form is the timer's context, so the timer dies with it.
        QTimer::singleShot(10000, &F, [&F] { F.reject(); });
        return F.ZeigeMail(Sender);
    }

    void Adresse(int Typ, const QString& Nummer, const QString& Mail)
    {
        TTable T(&Session);
        OpenTable(T, QStringLiteral("ADRESSEN.DB"));
        T.Append();
        T.FieldByName(QStringLiteral("Typ")).SetAsInteger(Typ);
        T.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
        T.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Name ") + Nummer);
        T.FieldByName(QStringLiteral("Mail")).SetAsString(Mail);
        T.Post();
    }

    void Kontaktstand(const QString& Nummer, TDateTime Letzter)
    {
        TTable T(&Session);
        OpenTable(T, QStringLiteral("DKOZUS.DB"));
        T.Append();
        // Typ 16 marks a prospect here, the same type the contact log looks for in ADRESSEN.
        T.FieldByName(QStringLiteral("Typ")).SetAsInteger(16);
        T.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
        T.FieldByName(QStringLiteral("LetzterKontakt")).SetAsDateTime(Letzter);
        T.Post();
    }

    TDateTime LetzterKontakt(const QString& Nummer)
    {
        TTable T(&Session);
        OpenTable(T, QStringLiteral("DKOZUS.DB"), QStringLiteral("Typ;Nummer"));
        // The two key values need the index over Typ and Nummer chosen above. A missing row gives
        // -1, which equals none of the dates used in the tests.
        return T.FindKey({16, Nummer}) ? T.FieldByName(QStringLiteral("LetzterKontakt")).AsDateTime() : -1;
    }

    void Floskeln(const QStringList& Texte)
    {
        TTable T(&Session);
        OpenTable(T, QStringLiteral("FLOSKEL.DB"));
        // AppendRecord fills the columns in table order: the first stays null and the text goes
        // into the second.
        for (const QString& Text : Texte)
            T.AppendRecord({QVariant(), Text});
    }

    // One contact line copied out of DKOZEIL.DB, so the checks can go on after the table is
    // closed.
    struct Kontakt {
        int Typ;
        QString Nummer;
        TDateTime Datum;
        int Art;
        QString Partner;
        TDateTime Vorlage;
        QString Inhalt;
    };
    QList<Kontakt> Kontakte()
    {
        // A separate table object reads what was really stored, not what the composer holds in its
        // own buffers. The lines come in table order, which the contact test relies on when it
        // expects P1 before P2.
        TTable T(&Session);
        OpenTable(T, QStringLiteral("DKOZEIL.DB"));
        QList<Kontakt> L;
        for (T.First(); !T.Eof(); T.Next()) {
            // The return type is written out because a plain lambda would return the field by
            // value instead of by reference.
            auto F = [&](const char* Name) -> TField& { return T.FieldByName(QLatin1String(Name)); };
            L.append({F("Typ").AsInteger(), F("Nummer").AsString(), F("Datum").AsDateTime(), F("Art").AsInteger(),
                      F("Partner").AsString(), F("Vorlage").AsDateTime(), F("Inhalt").AsString()});
        }
        return L;
    }

    void ArtWaehlen(TfrmMail& F, int Index)
    {
        F.rgrAnhangTyp->setCurrentIndex(Index);
        // The handler is called directly, so the kind change does not depend on the box sending a
        // signal for an index set from code.
        F.rgrAnhangTypClick();
    }

    // Owned by the fixture, so that it outlives Zeigen and a test can look at the closed form, or
    // reset it to see what its destruction does.
    std::unique_ptr<TfrmMail> Form;
};

TEST_F(MailFormTest, TheComposerIsBuiltAsDesignedAndItsCreationClearsTheStackSwitch)
{
    // Set on purpose beforehand: only then does the check two lines down prove that the
    // constructor clears the switch.
    MailStapeln = true;
    TfrmMail& F = Neu();
    EXPECT_FALSE(MailStapeln);
    EXPECT_EQ(F.windowTitle(), "E-Mail-Versand");
    EXPECT_EQ(int(F.HelpContext), 239);
    ASSERT_EQ(F.rgrAnhangTyp->count(), 2);
    EXPECT_EQ(F.rgrAnhangTyp->itemText(0), "Nur Nachricht (ohne Anhang)");
    EXPECT_EQ(F.rgrAnhangTyp->itemText(1), "Acrobat-Reader-Format (.PDF)");
    EXPECT_EQ(F.rgrAnhangTyp->currentIndex(), 0);
    EXPECT_EQ(F.btnStapel->toolTip(), "legt die aktuelle Mail auf den Mailstapel");
    EXPECT_EQ(F.SpeedButton1->Caption(), "X");
    EXPECT_EQ(F.SpeedButton1->Hint(), "Empfänger-Adresse(n) löschen");
    EXPECT_EQ(F.SpeedButton2->Caption(), "...");
    EXPECT_EQ(F.SpeedButton2->Hint(), "Adressbuch");
    EXPECT_EQ(F.Label5->text(), "Patienten-Nr. :");
    // isHidden asks whether the control itself was hidden. isVisible would be false for every
    // control here, because the form has not been shown.
    EXPECT_TRUE(F.edPatNr->isHidden());
    EXPECT_TRUE(F.Label5->isHidden());
    EXPECT_TRUE(F.btnAdressen->isHidden());
    EXPECT_TRUE(F.tblAdressen.Active());
    EXPECT_TRUE(F.tblFloskel.Active());
    EXPECT_TRUE(F.tblEMail.Active());
    // The contact lines stay closed until a mail has to be logged; the other three tables are open
    // from the start.
    EXPECT_FALSE(F.tblDKoZeil.Active());
}

TEST_F(MailFormTest, SendenWantsARecipientAndStaysOpenUntilItHasOne)
{
    TfrmMail& F = Neu();
    QStringList Gesehen;
    bool OffenNachAbweisung = false;
    const bool Ok = Zeigen([&](TfrmMail& M) {
        // Blanks and a lone semicolon count as no recipient, just like an empty field. Each
        // refusal leaves the form open, so the next entry can be tried in the same run.
        for (const char* An : {"", "  ", " ; "}) {
            M.edAn->setText(QString::fromLatin1(An));
            M.btnMail->click();
        }
        OffenNachAbweisung = M.isVisible();
        // Taken before the successful click, so the three texts belong to the three refusals.
        Gesehen = MsgTexts();
        M.edAn->setText(QStringLiteral("labor@x.de"));
        M.btnMail->click();
    });
    EXPECT_TRUE(Ok);
    EXPECT_TRUE(OffenNachAbweisung);
    // This list constructor repeats the text three times, once for each refused entry.
    EXPECT_EQ(Gesehen, QStringList(3, QStringLiteral("Empfänger - Adresse fehlt !!")));
    EXPECT_EQ(F.ModalResult(), mrOk);
    EXPECT_FALSE(MailStapeln);
    EXPECT_EQ(F.edVon->text(), "praxis@x.de");
}

TEST_F(MailFormTest, ATelemailKindWantsThePatientNumberOfTheDentistsSoftware)
{
    TfrmMail& F = Neu();
    // The form itself offers two kinds, at index 0 and 1, so the added one is chosen with index 2.
    F.rgrAnhangTyp->addItem(QStringLiteral("TELEMAIL (Zahnarztsoftware)"));
    const bool Ok = Zeigen([&](TfrmMail& M) {
        M.edAn->setText(QStringLiteral("zahnarzt@x.de"));
        ArtWaehlen(M, 2);
        EXPECT_FALSE(M.edPatNr->isHidden());
        EXPECT_FALSE(M.Label5->isHidden());
        // An empty field, zero and letters are all refused; a number other than zero, 17 below,
        // passes.
        for (const char* Nr : {"", "0", "abc"}) {
            SCOPED_TRACE(Nr);
            M.edPatNr->setText(QString::fromLatin1(Nr));
            M.btnMail->click();
            EXPECT_TRUE(M.isVisible());
            // value() gives an empty text for index -1, so a missing message shows up as a failed
            // comparison and not as an access outside the list.
            EXPECT_EQ(MsgTexts().value(MsgTexts().size() - 1), PatNrText);
        }
        M.edPatNr->setText(QStringLiteral("17"));
        M.btnMail->click();
    });
    EXPECT_TRUE(Ok);
    // Three messages for three refused numbers: the accepted 17 added none.
    EXPECT_EQ(MsgTexts().size(), 3);
    EXPECT_EQ(F.ModalResult(), 1);

    // Back on a kind without TELEMAIL the number is neither shown nor wanted.
    ArtWaehlen(F, 1);
    EXPECT_TRUE(F.edPatNr->isHidden());
    EXPECT_TRUE(F.Label5->isHidden());
}

TEST_F(MailFormTest, AblageStacksTheMailUntilTheComposerIsDestroyedAndAbbruchEndsTheSendRun)
{
    TfrmMail& F = Neu();
    EXPECT_TRUE(Zeigen([](TfrmMail& M) {
        M.edAn->setText(QStringLiteral("labor@x.de"));
        M.btnStapel->click();
    }));
    EXPECT_EQ(F.ModalResult(), 1);
    // The switch has to survive the closing of the form, because the caller learns from it, after
    // ZeigeMail returns, that the mail goes onto the stack. Destroying the form ends that.
    EXPECT_TRUE(MailStapeln);
    Form.reset();
    EXPECT_FALSE(MailStapeln);

    SendeModus = true;
    Neu();
    // A recipient set in the field is enough to make the composer ask. Only the second line of the
    // question is given; the full text stands in the next test.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll sie verworfen werden?"));
    EXPECT_FALSE(Zeigen([](TfrmMail& M) {
        M.edAn->setText(QStringLiteral("labor@x.de"));
        M.btnAbbruch->click();
    }));
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    // Leaving by Abbruch ends the whole send run, not just this mail, while the stack switch stays
    // off.
    EXPECT_TRUE(SendeModus.LaufAbgebrochen());
    EXPECT_FALSE(MailStapeln);
}

// Esc and the close box dropped a typed message without a word, while
// "Abbruch" alone ended the send run. Every way out asks about typed work,
// "Nein" keeps the composer with the text, and leaving ends the run.
TEST_F(MailFormTest, EveryWayOutAsksBeforeDroppingATypedMessageAndEndsTheSendRun)
{
    const QString Frage = QStringLiteral("Die Mail wurde noch nicht versandt.\rSoll sie verworfen werden?");
    // Button, key and window close reach the form by different routes, so each has to lead to the
    // same question and the same end of the run.
    const std::pair<const char*, std::function<void(TfrmMail&)>> Wege[] = {
        {"Abbruch", [](TfrmMail& M) { QTest::mouseClick(M.btnAbbruch, Qt::LeftButton); }},
        {"Esc", [](TfrmMail& M) { QTest::keyClick(M.memNachricht, Qt::Key_Escape); }},
        {"close box", [](TfrmMail& M) { M.close(); }},
    };
    for (const auto& [Name, Hinaus] : Wege) {
        SCOPED_TRACE(Name);
        SendeModus = true;
        Neu();
        bool Blieb = false;
        QString Text;
        // Hinaus is a structured binding, which a lambda could not capture by name before C++20,
        // hence the copy under the same name.
        EXPECT_FALSE(Zeigen([&, Hinaus = Hinaus](TfrmMail& M) {
            M.edAn->setText(QStringLiteral("labor@x.de"));
            M.memNachricht->setFocus();
            QTest::keyClicks(M.memNachricht, QStringLiteral("Bitte um Rueckruf"));
            // The first attempt is answered with No and must leave form and text as they were; the
            // second is answered with Yes and closes.
            ExpectQuestion(QStringLiteral("No"), Frage);
            Hinaus(M);
            // Recorded between the two attempts, because after Yes the form is closed in either
            // case.
            Blieb = M.isVisible();
            Text = M.Nachricht();
            ExpectQuestion(QStringLiteral("Yes"), Frage);
            Hinaus(M);
        }));
        EXPECT_TRUE(Blieb);
        EXPECT_EQ(Text, "Bitte um Rueckruf");
        EXPECT_EQ(MsgTexts(), (QStringList{Frage, Frage}));
        EXPECT_EQ(Form->ModalResult(), mrCancel);
        EXPECT_TRUE(SendeModus.LaufAbgebrochen());
        // Clears the recorded messages, so the next way out again counts exactly two.
        TestResponder().Reset();
    }

    // Recipients typed alone are typed work too.
    Neu();
    // Both answers are queued ahead and used in this order: the first Esc gets No, the second Yes.
    ExpectQuestion(QStringLiteral("No"), Frage);
    ExpectQuestion(QStringLiteral("Yes"), Frage);
    QString An;
    EXPECT_FALSE(Zeigen([&An](TfrmMail& M) {
        M.edAn->setFocus();
        QTest::keyClicks(M.edAn, QStringLiteral("labor@x.de;b@y.de"));
        QTest::keyClick(M.edAn, Qt::Key_Escape);
        // Read after the first Esc, so it shows that No kept the typed recipients.
        An = M.edAn->text();
        QTest::keyClick(M.edAn, Qt::Key_Escape);
    }));
    EXPECT_EQ(An, "labor@x.de;b@y.de");
    EXPECT_EQ(MsgTexts(), (QStringList{Frage, Frage}));
    TestResponder().Reset();

    // Nothing typed: out at once, also by Esc, and the run ends as well.
    SendeModus = true;
    Neu();
    // Esc goes to the subject field here, so the key has to work from a field other than the
    // message and the recipient.
    EXPECT_FALSE(Zeigen([](TfrmMail& M) { QTest::keyClick(M.edBetreff, Qt::Key_Escape); }));
    EXPECT_TRUE(SendeModus.LaufAbgebrochen());
    ExpectNothingAsked();
}

// Ablage used to leave the stack switch set when it was refused, so a later
// Senden stacked the mail instead of sending it.
TEST_F(MailFormTest, ARefusedAblageLeavesTheStackSwitchOffForALaterSenden)
{
    Neu();
    // Starts as true, so the test fails if the step that reads the switch never runs.
    bool NachAbweisung = true;
    EXPECT_TRUE(Zeigen([&](TfrmMail& M) {
        // Ablage is refused for the same reason as Senden: the recipient is still empty.
        M.btnStapel->click();
        NachAbweisung = MailStapeln;
        M.edAn->setText(QStringLiteral("labor@x.de"));
        M.btnMail->click();
    }));
    EXPECT_FALSE(NachAbweisung);
    EXPECT_FALSE(MailStapeln);
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Empfänger - Adresse fehlt !!")});
}

TEST_F(MailFormTest, PlainTextKeepsTheSubjectAsideAndAnotherKindBringsItBack)
{
    TfrmMail& F = Neu();
    // The index is set without the handler, so the form starts on the PDF kind with no kind change
    // run yet.
    F.rgrAnhangTyp->setCurrentIndex(1);
    F.edBetreff->setText(QStringLiteral("Laborkalkulation vom 04.05.2026"));
    // Changing to index 0 puts the subject aside and empties the field; changing to index 1 puts
    // it back.
    ArtWaehlen(F, 0);
    EXPECT_EQ(F.edBetreff->text(), "");
    ArtWaehlen(F, 1);
    EXPECT_EQ(F.edBetreff->text(), "Laborkalkulation vom 04.05.2026");

    // Text-Nachricht while "Nur Nachricht" is already chosen keeps the
    // emptied subject, so nothing comes back later.
    F.btnNachricht->click();
    EXPECT_EQ(F.rgrAnhangTyp->currentIndex(), 0);
    EXPECT_EQ(F.edBetreff->text(), "");
    F.btnNachricht->click();
    ArtWaehlen(F, 1);
    EXPECT_EQ(F.edBetreff->text(), "");
}

TEST_F(MailFormTest, TheAddressWindowAddsItsRecipientsWithSingleSemicolonsAndXEmptiesTheField)
{
    // The address window needs these two tables besides those of the fixture.
    CreateTable(QStringLiteral("LAENDER.DB"));
    CreateTable(QStringLiteral("ANREDEN.DB"));
    TfrmMail& F = Neu();
    int Gezeigt = 0;
    int Antwort = TAdressenFrm::mrOk;
    // Takes the place of showing the window: it fills the recipient list as a user would and
    // returns the result. Antwort is captured by reference, so changing it later changes what the
    // next opening returns.
    F.AdressenFensterZeigen = [&](TAdressenFrm& A) {
        ++Gezeigt;
        EXPECT_EQ(A.parent(), &F);
        A.lbEmpfaenger->addItems({QStringLiteral("a@x.de"), QStringLiteral("b@y.de")});
        return Antwort;
    };
    F.edAn->setText(QStringLiteral("c@z.de;"));
    F.SpeedButton2->Click();
    EXPECT_EQ(F.edAn->text(), "c@z.de;a@x.de;b@y.de");

    // The list is filled again, but a cancelled window must not add it to the field.
    Antwort = TAdressenFrm::mrCancel;
    F.SpeedButton2->Click();
    EXPECT_EQ(F.edAn->text(), "c@z.de;a@x.de;b@y.de");
    EXPECT_EQ(Gezeigt, 2);

    F.SpeedButton1->Click();
    EXPECT_EQ(F.edAn->text(), "");
}

TEST_F(MailFormTest, TheMailProgramsAddressBookGetsTheLocalAccountAndFillsTheRecipients)
{
    // The account is set before FormShow and the click, where the composer uses it.
    Settings.LocalClient = true;
    Settings.LocalKontoName = QStringLiteral("Praxis");
    Settings.LocalKontoPW = QStringLiteral("geheim");
    Settings.LocalLogon = true;
    Settings.LocalLogonSmtp = true;
    Settings.LocalLogonPop3 = false;
    Settings.LocalLogonStay = true;
    AddressBookMapi Mapi;
    TJXMailApi Api(&Mapi);
    Mapi.Antwort = {{MapiTo, QStringLiteral("Labor Nord"), QStringLiteral("SMTP:nord@x.de")}};
    TfrmMail& F = Neu();
    F.EMailApi = &Api;
    // Called directly, without an event loop. With a local mail program it hides the stack button
    // and offers the address book.
    F.FormShow();
    EXPECT_TRUE(F.btnStapel->isHidden());
    EXPECT_FALSE(F.btnAdressen->isHidden());

    F.edAn->setText(QStringLiteral("alt@x.de"));
    F.btnAdressen->click();
    EXPECT_EQ(Api.LogonName, "Praxis");
    EXPECT_EQ(Api.LogonPass, "geheim");
    // Each kind follows its own setting: Smtp and Stay are on and appear, Pop3 is off and is
    // missing.
    EXPECT_EQ(Api.LogonType(), TJXMALogonTypes(ltLogSmtp | ltLogStay));
    ASSERT_EQ(Mapi.Gezeigt.size(), 1);
    EXPECT_EQ(Mapi.Gezeigt[0].Name, "alt@x.de");
    // The book was opened with the old recipient, and its answer replaces the field instead of
    // being added to it. The name is entered, not the "SMTP:" address.
    EXPECT_EQ(F.edAn->text(), "Labor Nord");

    // Without LocalLogon no logon kind is set; a cancelled book changes nothing.
    Settings.LocalLogon = false;
    Mapi.Abgebrochen = true;
    F.btnAdressen->click();
    // LocalLogon rules over the single settings: Smtp and Stay are still on, yet no kind is left.
    EXPECT_EQ(Api.LogonType(), TJXMALogonTypes(0));
    EXPECT_EQ(F.edAn->text(), "Labor Nord");
}

// The desktop's mail program has no address book to offer; "A&dressen"
// asked it anyway and nothing happened.
TEST_F(MailFormTest, WithTheDesktopMailProgramAdressenOpensTheProgramsOwnAddressList)
{
    CreateTable(QStringLiteral("LAENDER.DB"));
    CreateTable(QStringLiteral("ANREDEN.DB"));
    Settings.LocalClient = true;
    TJXMailApi Api;   // the platform's own
    TfrmMail& F = Neu();
    F.EMailApi = &Api;
    F.FormShow();
    ASSERT_FALSE(F.btnAdressen->isHidden());
    int Gezeigt = 0;
    F.AdressenFensterZeigen = [&](TAdressenFrm& A) {
        ++Gezeigt;
        A.lbEmpfaenger->addItems({QStringLiteral("a@x.de")});
        return int(TAdressenFrm::mrOk);
    };
    F.edAn->setText(QStringLiteral("labor@x.de"));
    F.btnAdressen->click();
    EXPECT_EQ(Gezeigt, 1);
    // The program's own list adds to the recipients, unlike the answer of a mail program's address
    // book, which replaces them.
    EXPECT_EQ(F.edAn->text(), "labor@x.de;a@x.de");
}

TEST_F(MailFormTest, APhraseIsAppendedOrReplacesTheMessageAsTheUserAnswers)
{
    Floskeln({QStringLiteral("Mit freundlichen Grüßen")});
    TfrmMail& F = Neu();
    // Puts the table on the one phrase, as the buttons take over the current record.
    F.tblFloskel.First();
    const QString G = QStringLiteral("Mit freundlichen Grüßen");
    struct Fall {
        const char* Name;
        QString Vorher;
        const char* Antwort;
        QString Nachher;
    };
    // A null Antwort means that no question may come, since an empty message has nothing to lose.
    // A line feed is added only where the message does not end with one: "Danke. " keeps its blank
    // and gets one, "Auftrag.\n" does not.
    const Fall Faelle[] = {
        {"empty message", QString(), nullptr, G},
        {"ends with a blank", QStringLiteral("Danke. "), "Yes", QStringLiteral("Danke. \n") + G},
        {"ends with a line feed", QStringLiteral("Hallo,\nanbei der Auftrag.\n"), "Yes",
         QStringLiteral("Hallo,\nanbei der Auftrag.\n") + G},
        {"the phrase starts a new line", QStringLiteral("Danke."), "Yes", QStringLiteral("Danke.\n") + G},
        {"No replaces the message", QStringLiteral("Danke."), "No", G},
    };
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        F.memNachricht->setPlainText(C.Vorher);
        if (C.Antwort)
            ExpectQuestion(QString::fromLatin1(C.Antwort), QStringLiteral("Soll die Floskel angehängt werden ?"));
        F.btnUebern->click();
        EXPECT_EQ(F.Nachricht(), C.Nachher);
    }
    // Five cases but four questions, because the empty message was filled without asking.
    EXPECT_EQ(MsgTexts().size(), 4);

    // A double click on the grid takes the phrase over too; Lösch. empties the message.
    F.btnNachLoesch->click();
    EXPECT_EQ(F.Nachricht(), "");
    // The message has just been emptied, so the double click takes the phrase without a question.
    F.dbGridFloskeln->OnDblClick(F.dbGridFloskeln);
    EXPECT_EQ(F.Nachricht(), G);
}

// "Nein" to the phrase question and "Lösch." dropped a typed message for
// good: the memo was set anew, which also emptied its undo history.
TEST_F(MailFormTest, AMessageReplacedByAPhraseOrEmptiedComesBackWithCtrlZ)
{
    Floskeln({QStringLiteral("Mit freundlichen Grüßen")});
    TfrmMail& F = Neu();
    F.show();
    F.tblFloskel.First();
    const QString Getippt = QStringLiteral("Bitte den Abdruck bis Freitag.");
    F.memNachricht->setFocus();
    // Typed key by key, because setPlainText would clear the undo history that this test is about.
    QTest::keyClicks(F.memNachricht, Getippt);
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Soll die Floskel angehängt werden ?"));
    QTest::mouseClick(F.btnUebern, Qt::LeftButton);
    EXPECT_EQ(F.Nachricht(), "Mit freundlichen Grüßen");
    F.memNachricht->setFocus();
    // A single Ctrl+Z has to bring the whole message back, so the replacement must be one undo
    // step.
    QTest::keyClick(F.memNachricht, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(F.Nachricht(), Getippt);

    // Emptying goes through the undo history in the same way, again as one step.
    QTest::mouseClick(F.btnNachLoesch, Qt::LeftButton);
    EXPECT_EQ(F.Nachricht(), "");
    F.memNachricht->setFocus();
    QTest::keyClick(F.memNachricht, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(F.Nachricht(), Getippt);
}

TEST_F(MailFormTest, PhrasesAreAddedEditedAndDeletedOnlyAfterConfirmation)
{
    Floskeln({QStringLiteral("Bis bald"), QStringLiteral("Viele Grüße")});
    TfrmMail& F = Neu();
    // The grid is locked until Neu or Bearb. opens it, so phrases are not changed by accident
    // while one is being picked.
    EXPECT_TRUE(F.dbGridFloskeln->ReadOnly());
    F.btnNeu->click();
    EXPECT_EQ(F.tblFloskel.State(), dsInsert);
    EXPECT_FALSE(F.dbGridFloskeln->ReadOnly());
    F.tblFloskel.FieldByName(QStringLiteral("Floskel")).SetAsString(QStringLiteral("Neue Floskel"));
    F.tblFloskel.Post();
    // The cell change after the post is reported by hand, and it locks the grid again.
    F.dbGridFloskelnCellChanged();
    EXPECT_TRUE(F.dbGridFloskeln->ReadOnly());
    F.btnBearb->click();
    EXPECT_FALSE(F.dbGridFloskeln->ReadOnly());
    EXPECT_EQ(F.tblFloskel.RecordCount(), 3);

    F.tblFloskel.First();
    // Remembered before the deletion, because afterwards the table stands on another record.
    const QString Erste = F.tblFloskel.FieldByName(QStringLiteral("Floskel")).AsString();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Soll die Floskel wirklich gelöscht werden ?"));
    F.btnLoesch->click();
    EXPECT_EQ(F.tblFloskel.RecordCount(), 3);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll die Floskel wirklich gelöscht werden ?"));
    F.btnLoesch->click();
    EXPECT_EQ(F.tblFloskel.RecordCount(), 2);
    // Counts in the stored table, to show that exactly the phrase the table stood on is gone.
    EXPECT_EQ(CountRows(QStringLiteral("FLOSKEL.DB"), QStringLiteral("Floskel"), Erste), 0);
}

TEST_F(MailFormTest, APhraseTypedButNotYetPostedIsKeptWhenTheComposerCloses)
{
    TfrmMail& F = Neu();
    F.btnNeu->click();
    F.tblFloskel.FieldByName(QStringLiteral("Floskel")).SetAsString(QStringLiteral("Herzliche Grüße"));
    // The open phrase is posted while the form closes, even by Abbruch. No question is queued, as
    // a phrase is not part of the mail and nothing was entered for the mail itself.
    EXPECT_FALSE(Zeigen([](TfrmMail& M) { M.btnAbbruch->click(); }));
    EXPECT_EQ(CountRows(QStringLiteral("FLOSKEL.DB"), QStringLiteral("Floskel"), QStringLiteral("Herzliche Grüße")), 1);
    // The form still exists here; its tables are closed by the end of ZeigeMail, not by the
    // destructor.
    EXPECT_FALSE(F.tblFloskel.Active());
    EXPECT_FALSE(F.tblAdressen.Active());
}

TEST_F(MailFormTest, HilfeOpensTheComposersHelpTopic)
{
    THelpServiceDouble Hilfe;
    SetHelpService(&Hilfe);
    TfrmMail& F = Neu();
    F.btnHilfe->click();
    // The number is read at each click, so the second call asks for 44 and not for the 239 set at
    // creation.
    F.HelpContext = 44;
    F.btnHilfe->click();
    // The double is a local object, so it is taken out of service before it goes out of scope.
    SetHelpService(nullptr);
    EXPECT_EQ(Hilfe.Calls, (QStringList{QStringLiteral("context: 239"), QStringLiteral("context: 44")}));
}

// The contact log: prospects (ADRESSEN Typ 16) that the plain-text mail goes
// to get a contact line each, after one question.
class ContactLogTest : public MailFormTest {
protected:
    void SetUp() override
    {
        MailFormTest::SetUp();
        Adresse(1, QStringLiteral("K1"), QStringLiteral("kunde@x.de"));
        Adresse(16, QStringLiteral("P1"), QStringLiteral("anna@x.de"));
        Adresse(16, QStringLiteral("P2"), QStringLiteral("b@y.de"));
        // A prospect without mail must not match any recipient.
        Adresse(16, QStringLiteral("P3"), QString());
        Adresse(16, QStringLiteral("P4"), QStringLiteral("kunde@x.de"));
        // Earlier than the fixed today of 4 May, so a logged mail moves it forward.
        Kontaktstand(QStringLiteral("P1"), EncodeDate(2026, 4, 1));
        Kontaktstand(QStringLiteral("P2"), EncodeDate(2026, 6, 1));   // later than today: stays
    }

    // Shows the composer with this recipient, subject, message and kind and
    // closes it with the button.
    void Senden(const QString& An, int Art = 0, QString Nachricht = QStringLiteral("Hallo,\nwie besprochen."),
                bool Abbrechen = false)
    {
        // Each call gets a new composer, so nothing typed in an earlier one has an effect. The
        // form stays in the fixture and can be checked after closing.
        Neu();
        Zeigen([&](TfrmMail& M) {
            // Set without the handler and before the subject, so no kind change puts the subject
            // aside.
            M.rgrAnhangTyp->setCurrentIndex(Art);
            M.edAn->setText(An);
            M.edBetreff->setText(QStringLiteral("Angebot"));
            M.memNachricht->setPlainText(Nachricht);
            (Abbrechen ? M.btnAbbruch : M.btnMail)->click();
        });
    }
};

TEST_F(ContactLogTest, OnYesEachMatchingContactGetsAMailContactAndAnEarlierLastContactMovesToToday)
{
    const TDateTime Heute = EncodeDate(2026, 5, 4);
    // One question covers both contacts; a second one would not find an answer queued.
    ExpectQuestion(QStringLiteral("Yes"), KontaktFrage);
    Senden(QStringLiteral("ANNA@x.de;b@y.de"));
    ExpectBeep(TBeepKind::Warning);
    const QList<Kontakt> K = Kontakte();
    ASSERT_EQ(K.size(), 2);
    const char* Nummern[] = {"P1", "P2"};
    for (int I = 0; I < 2; ++I) {
        SCOPED_TRACE(Nummern[I]);
        EXPECT_EQ(K[I].Typ, 16);
        EXPECT_EQ(K[I].Nummer, QString::fromLatin1(Nummern[I]));
        EXPECT_EQ(K[I].Datum, Heute);
        EXPECT_EQ(K[I].Art, 2);
        // The mail's subject is stored in the field Partner.
        EXPECT_EQ(K[I].Partner, "Angebot");
        EXPECT_EQ(K[I].Vorlage, 0);
        // The message is typed with a line feed alone and stored with carriage return and line
        // feed.
        EXPECT_EQ(K[I].Inhalt, "Hallo,\r\nwie besprochen.");
    }
    // P1 moves from 1 April to today. P2 already stands on 1 June, and a last contact is not moved
    // back.
    EXPECT_EQ(LetzterKontakt(QStringLiteral("P1")), Heute);
    EXPECT_EQ(LetzterKontakt(QStringLiteral("P2")), EncodeDate(2026, 6, 1));
    EXPECT_FALSE(Form->tblDKoZeil.Active());
    EXPECT_FALSE(Form->tblDKoZus.Active());
}

// A mail left with "Abbruch" and "Ja" to dropping it was still offered to
// the contact log and written there, for a mail that never left.
TEST_F(ContactLogTest, NoWritesNothingAndAMailLeftUnsentIsNoContact)
{
    ExpectQuestion(QStringLiteral("No"), KontaktFrage);
    Senden(QStringLiteral("anna@x.de"));
    EXPECT_TRUE(Kontakte().isEmpty());
    EXPECT_EQ(LetzterKontakt(QStringLiteral("P1")), EncodeDate(2026, 4, 1));
    // Clears the first question from the record, so that the comparison below sees only the one
    // about dropping the mail.
    TestResponder().Reset();

    const QString Verwerfen = QStringLiteral("Die Mail wurde noch nicht versandt.\rSoll sie verworfen werden?");
    ExpectQuestion(QStringLiteral("Yes"), Verwerfen);
    Senden(QStringLiteral("anna@x.de"), 0, QStringLiteral("Hallo"), true);
    // The question about the contact log must not come at all, since the mail was dropped.
    EXPECT_EQ(MsgTexts(), QStringList{Verwerfen});
    EXPECT_TRUE(Kontakte().isEmpty());
    EXPECT_EQ(LetzterKontakt(QStringLiteral("P1")), EncodeDate(2026, 4, 1));
}

// The substring test logged "anna@x.de" for a mail only "johanna@x.de" got.
TEST_F(ContactLogTest, AContactWhoseAddressIsOnlyPartOfARecipientIsNotLogged)
{
    Senden(QStringLiteral("johanna@x.de;x-b@y.de"));
    ExpectNothingAsked();
    EXPECT_TRUE(Kontakte().isEmpty());
}

TEST_F(ContactLogTest, AMailWithAttachmentOrWithoutMessageWritesNoContact)
{
    // Index 1 is the PDF kind, which is not logged even with a message. The second mail is plain
    // text but empty, so there is nothing to store.
    Senden(QStringLiteral("anna@x.de"), 1);
    Senden(QStringLiteral("anna@x.de"), 0, QString());
    ExpectNothingAsked();
    EXPECT_TRUE(Kontakte().isEmpty());
}

// Before, the composer opened at a fixed size, smaller than its scroll box
// wants, so its message, phrases and their buttons were squeezed, the more so
// with a larger desktop font. Later it still sized itself before the caller
// showed the note under the attachment kind (orders with the .SVP kind), and
// that note pushed the phrase list out of sight.
TEST_F(MailFormTest, OpensBigEnoughForEveryButtonOfTheScrollBox)
{
    const QString SvpHinweis = QStringLiteral(
        "Für die Online-Abrechnung mit Ihrem Labor, das ORVANTA der Firma KALVOR einsetzt, wählen Sie bitte "
        "SVP-Dateien. SVP-Dateien können elektronisch weiterverarbeitet werden.");
    // The font belongs to the whole application, so it is kept here and put back after the loop
    // for the tests that follow.
    const QFont Vorher = QApplication::font();
    // Four runs: normal and one and a half times the font size, each without and with the note.
    for (const double Faktor : {1.0, 1.5})
        for (const bool Hinweis : {false, true}) {
            SCOPED_TRACE(testing::Message() << "font x" << Faktor << (Hinweis ? ", with the .SVP note" : ""));
            QFont Schrift = Vorher;
            Schrift.setPointSizeF(Vorher.pointSizeF() * Faktor);
            QApplication::setFont(Schrift);
            Form.reset();
            TfrmMail& F = Neu();
            if (Hinweis) {   // as the send step fills the form before it shows
                // The note is set after the form was built but before it is shown, so the size has
                // to be worked out at showing time.
                F.Label7->setText(SvpHinweis);
                F.Label7->setVisible(true);
            }
            F.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
            // The box is looked up by its object name, so renaming it in the form breaks this
            // test.
            auto* Box = F.findChild<QScrollArea*>(QStringLiteral("sbxMail"));
            ASSERT_NE(Box, nullptr);
            // The box shows its controls at their own size, none squeezed.
            EXPECT_GE(Box->viewport()->height(), Box->widget()->sizeHint().height());
            EXPECT_GE(Box->viewport()->width(), Box->widget()->sizeHint().width());
            EXPECT_FALSE(Box->verticalScrollBar()->isVisible());
            EXPECT_FALSE(Box->horizontalScrollBar()->isVisible());
            const QRect Sichtbar = Box->viewport()->rect();
            for (QWidget* W : std::initializer_list<QWidget*>{F.btnNeu, F.btnBearb, F.btnLoesch, F.btnUebern,
                                                              F.btnNachLoesch, F.dbGridFloskeln, F.Label7}) {
                if (W->isHidden())
                    continue;
                SCOPED_TRACE(W->objectName().toStdString());
                // Positions are taken relative to the viewport, so that the rectangle can be
                // compared with what is visible there. A control only partly inside fails.
                const QRect Wo(W->mapTo(Box->viewport(), QPoint(0, 0)), W->size());
                EXPECT_TRUE(Sichtbar.contains(Wo)) << Wo.y() << "+" << Wo.height() << " in " << Sichtbar.height();
                // A button may be inside the box and still be pressed flat, so its height is
                // checked against what its caption needs.
                if (qobject_cast<QPushButton*>(W)) {
                    EXPECT_GE(W->height(), W->sizeHint().height());
                }
            }
            if (Hinweis) {   // every line of the note shows
                // The label wraps its text, so the height it needs depends on the width it was
                // given.
                EXPECT_GE(F.Label7->height(), F.Label7->heightForWidth(F.Label7->width()));
            }
            F.hide();
        }
    QApplication::setFont(Vorher);
}

// A picture for a person to look at; nothing is compared.
TEST_F(MailFormTest, SavesAPictureOfTheComposer)
{
    Floskeln({QStringLiteral("Mit freundlichen Grüßen"), QStringLiteral("Bitte um Rückruf.")});
    TfrmMail& F = Neu();
    F.edAn->setText(QStringLiteral("labor@x.de"));
    F.edVon->setText(QStringLiteral("Praxis Dr. Muster (praxis@x.de)"));
    F.edBetreff->setText(QStringLiteral("Auftrag Nr. 2026-0017 vom 04.05.2026"));
    F.rgrAnhangTyp->setCurrentIndex(1);
    F.memNachricht->setPlainText(QStringLiteral("Guten Tag,\nanbei der Auftrag."));
    F.show();
    const QString Folder = QDir::current().filePath(QStringLiteral("patients_screens"));
    // mkpath also succeeds when the folder is already there, so the test can be repeated.
    ASSERT_TRUE(QDir().mkpath(Folder));
    // The only checks are that the folder exists and that the picture could be written.
    EXPECT_TRUE(F.grab().save(Folder + QStringLiteral("/mail.png")));
    std::cout << "Bild in " << Folder.toStdString() << "\n";
    F.hide();
}

}  // namespace
