// The host window's hand-over: the second start's parameters, the routines
// with their wait, the queue of a second DS-WIN hand-over, the local
// commands and the voucher a hand-over file names. The user's OK is a
// queued step that clears UebergabeLaeuft, as the plan screen's save does.
#include "documents/HostUebergabe.h"

#include "tests/documents/ExportFixture.h"

#include "core/PrGlobal.h"
#include "lib/jximports/system/OneInstFrame.h"
#include "lib/jximports/system/OneInstRuntime.h"
#include "lib/jximports/system/TJXOneInst.h"
#include "plan/PlanCursor.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTimer>

namespace {

class HostUebergabeTest : public ExportTest {
protected:
    QStringList Schritte;
    bool Aktiv = true;
    QList<int> Geschlossen;

    decltype(THostUebergabe::FensterSchritt) FensterVorher = THostUebergabe::FensterSchritt;
    decltype(THostUebergabe::PlanAktiv) AktivVorher = THostUebergabe::PlanAktiv;
    decltype(THostUebergabe::PlanSchliessen) SchliessenVorher = THostUebergabe::PlanSchliessen;

    void TearDown() override
    {
        THostUebergabe::FensterSchritt = FensterVorher;
        THostUebergabe::PlanAktiv = AktivVorher;
        THostUebergabe::PlanSchliessen = SchliessenVorher;
        ExportTest::TearDown();
    }
    void SetUp() override
    {
        ExportTest::SetUp();
        THostUebergabe::FensterSchritt = [this](TAppFensterSchritt S_) {
            static const char* const Namen[] = {"Minimieren", "Wiederherstellen", "Vordergrund", "PlanNormal",
                                                "PlanMaximiert"};
            Schritte << X(Namen[int(S_)]);
        };
        THostUebergabe::PlanAktiv = [this] { return Aktiv; };
        THostUebergabe::PlanSchliessen = [this](int R) { Geschlossen << R; };
        // The fixture's writes are the stored plan; a test with unsaved
        // changes makes them itself.
        Z->StandMerken();
    }

    QString ImpDatei(const char* Name, const char* Nummer, const char* Patient = "Max Muster")
    {
        const QString Pfad = QDir(DataDir()).filePath(X("Planung/") + X(Name));
        QDir().mkpath(QFileInfo(Pfad).path());
        QFile F(Pfad);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(QStringLiteral("[BUCHUNG]\r\nNummer=%1\r\n[PATIENT]\r\nName=%2\r\nArbeitsart=Teleskop\r\n")
                    .arg(X(Nummer), X(Patient))
                    .toLatin1());
        return Pfad;
    }

    // One frame from a connection of its own, as a practice system's start
    // sends it; the guard closes the connection once it has read the frame
    // or refused the peer, and acts on a start's frame once the peer
    // confirmed the guard's answer.
    static void Senden(const QString& Name, const QByteArray& Rahmen)
    {
        QLocalSocket Peer;
        QObject::connect(&Peer, &QLocalSocket::readyRead, &Peer, [&Peer] {
            if (Peer.readAll().contains('\x06')) {
                Peer.write("\x07", 1);
                Peer.flush();
            }
        });
        Peer.connectToServer(OneInstSocketPath(Name, false));
        EXPECT_TRUE(Peer.waitForConnected(5000));
        Peer.write(Rahmen);
        EXPECT_TRUE(Peer.waitForBytesWritten(5000));
        EXPECT_TRUE(WaitUntil([&] { return Peer.state() == QLocalSocket::UnconnectedState; }));
    }

    // The user's OK of the running hand-over, once the event loop runs;
    // Vorher sees the state at that moment.
    void OkSpaeter(std::function<void()> Vorher = {})
    {
        QTimer::singleShot(0, [this, Vorher] {
            if (Vorher)
                Vorher();
            Z->UebergabeLaeuft = false;
        });
    }
};

TEST_F(HostUebergabeTest, SecondStartParameters)
{
    const QString Fehlt = QDir(DataDir()).filePath(X("fehlt"));
    struct Fall {
        QString Parameter;
        bool PlanAktiv;
        QString Meldung;      // the box shown, "" none
        QStringList Schritte;  // window steps
        bool Wartung;
    } Faelle[] = {
        {X("DIOS:") + Fehlt + X("/a.imp"), true,
         X("Die Datenimport-Datei :\r") + Fehlt + X("/a.imp\rist nicht vorhanden !"),
         {"Minimieren", "Wiederherstellen", "Vordergrund", "Minimieren"}, false},
        {X("DSWIN:") + Fehlt + X("/b.imp"), true,
         X("Die Datenimport-Datei :\r") + Fehlt + X("/b.imp\rist nicht vorhanden !"),
         {"Minimieren", "Wiederherstellen", "PlanNormal", "Vordergrund", "Minimieren"}, false},
        // Lower-case prefix: a plan file with the whole parameter as its path.
        {X("dswin:") + Fehlt + X("/Planung.imp"), true,
         X("Die Datenimport-Datei :\rdswin:") + Fehlt + X("/Planung.imp\rist nicht vorhanden !"),
         {"Minimieren", "Wiederherstellen", "Vordergrund", "Minimieren"}, false},
        {X("/daten/pflege.dpj"), true, X(""), {}, true},
        {X("/daten/pflege.dpj"), false,
         X("Bitte beenden Sie das aktive Modul von Quorbel, um\rdie gewünschte Datenpflege einzulesen und wählen "
           "Sie\rdie Datenpflege-Datei anschließend noch einmal an."),
         {}, false},
        {X("/daten/auftrag.SVP"), true, X(""), {}, false},
        {X(""), true, X(""), {}, false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Parameter.toStdString());
        TestResponder().Reset();
        Schritte.clear();
        Geschlossen.clear();
        H->MaintenancePending = false;
        H->MaintenanceFile.clear();
        Aktiv = F.PlanAktiv;
        THostUebergabe(*H).SecondStart(F.Parameter);
        EXPECT_EQ(MsgTexts(), F.Meldung.isEmpty() ? QStringList{} : QStringList{F.Meldung});
        EXPECT_EQ(Schritte, F.Schritte);
        EXPECT_EQ(H->MaintenancePending, F.Wartung);
        if (F.Wartung) {
            EXPECT_TRUE(H->MaintenanceImport);
            EXPECT_EQ(H->MaintenanceFile, F.Parameter);
            EXPECT_EQ(Geschlossen, QList<int>{mrCancel});
        }
        EXPECT_FALSE(Z->ModusDsWin || Z->ModusDios || Z->ModusPlanungImp);
    }
}

TEST_F(HostUebergabeTest, ASecondStartDuringADiosHandoverIsIgnored)
{
    Z->UebergabeLaeuft = true;
    Z->ModusDios = true;
    THostUebergabe(*H).SecondStart(X("DSWIN:") + ImpDatei("b.imp", "0"));
    EXPECT_TRUE(Schritte.isEmpty());
    ExpectNothingAsked();
}

TEST_F(HostUebergabeTest, TheRoutineWaitsForTheOkThenClearsTheMarkAndMinimises)
{
    const QString Datei = ImpDatei("Planung.imp", "0");
    Z->UebergabeImportAusstehend = true;
    bool Versteckt = false, Laeuft = false, Markiert = false;
    QString ImportDatei;
    OkSpaeter([&] {
        Versteckt = !Z->Anzeige.btnCancel.Visible && !Z->Anzeige.btnNeuePlanung.Visible &&
                    !Z->Anzeige.btnPlanungSuchen.Visible;
        Laeuft = Z->UebergabeLaeuft;
        Markiert = Z->ModusDsWin;
        ImportDatei = Z->UebergabeImportDatei;
    });
    EXPECT_EQ(THostUebergabe(*H).Importieren(THandoverArt::DsWin, Datei), QString());
    EXPECT_TRUE(Versteckt);
    EXPECT_TRUE(Laeuft);
    EXPECT_TRUE(Markiert);
    EXPECT_EQ(ImportDatei, Datei);
    EXPECT_TRUE(Calls.contains(X("PlanungImportieren")));
    EXPECT_FALSE(Z->ModusDsWin);
    EXPECT_EQ(Schritte.last(), X("Minimieren"));
}

TEST_F(HostUebergabeTest, AFailingImportEndsTheHandover)
{
    const QString Datei = ImpDatei("Planung.imp", "0");
    H->FailHandoverBooking = true;
    EXPECT_EQ(THostUebergabe(*H).Importieren(THandoverArt::Dios, Datei), X("Fehler"));
    EXPECT_EQ(MsgTexts(), QStringList{X("Datenimport fehlgeschlagen !")});
    EXPECT_FALSE(Z->UebergabeLaeuft);
    EXPECT_FALSE(Z->ModusDios);
}

// A second DS-WIN hand-over during a running one waits for the first's OK
// and is then imported with its own file.
TEST_F(HostUebergabeTest, ASecondDsWinHandoverIsQueued)
{
    const QString Erste = ImpDatei("Erste.imp", "0"), Zweite = ImpDatei("Zweite.imp", "0");
    QStringList Oks;
    QString ZweitesErgebnis = X("-");
    QTimer::singleShot(0, [&] {
        // The second start arrives while the first waits.
        QTimer::singleShot(0, [&] {
            Oks << X("OK ") + QFileInfo(Z->UebergabeImportDatei).fileName();
            Z->UebergabeLaeuft = false;
            QTimer::singleShot(0, [&] {
                Oks << X("OK ") + QFileInfo(Z->UebergabeImportDatei).fileName();
                Z->UebergabeLaeuft = false;
            });
        });
        ZweitesErgebnis = THostUebergabe(*H).Importieren(THandoverArt::DsWin, Zweite);
        Oks << X("zweite fertig");
    });
    EXPECT_EQ(THostUebergabe(*H).Importieren(THandoverArt::DsWin, Erste), QString());
    EXPECT_EQ(ZweitesErgebnis, QString());
    EXPECT_EQ(Oks, (QStringList{X("OK Erste.imp"), X("OK Zweite.imp"), X("zweite fertig")}));
    EXPECT_EQ(MsgTexts(),
              QStringList{X("Bitte speichern Sie die aktuelle Planung, bevor Sie eine neue Planung übernehmen !")});
    EXPECT_FALSE(Z->UebergabeLaeuft);
}

TEST_F(HostUebergabeTest, LocalCommands)
{
    {
        TIniFile Kalvor(KalvorIniFileName());
        Kalvor.WriteString(X("QUORBEL"), X("Import"), QDir(DataDir()).filePath(X("Planung/fehlt.imp")));
    }
    EXPECT_EQ(THostUebergabe(*H).ImportCommand(), X("Fehler"));
    EXPECT_TRUE(H->MessageImportActive);
    EXPECT_EQ(MsgTexts().value(0).section(QLatin1Char('\r'), 2), X("ist nicht vorhanden !"));
    EXPECT_EQ(Schritte.last(), X("Minimieren"));
    Schritte.clear();
    THostUebergabe::Minimieren();
    EXPECT_EQ(Schritte, QStringList{X("Minimieren")});
}

// The guard as the program wires it: frames from a process of the same
// user reach the host, those of another user are dropped before any handler.
TEST_F(HostUebergabeTest, GuardFramesReachTheHandlersOnlyFromTheOwnUser)
{
    const QString Name = X("QuorbelUebergabeTest");
    auto* Guard = new TJXOneInst;  // the host owns it from the wiring on
    Guard->Message = Name;
    Guard->Start();
    ASSERT_TRUE(Guard->Guarding());
    WireGuard(*Guard, *H);
    EXPECT_EQ(H->JXOneInstQuorbel, Guard);
    {
        TIniFile Kalvor(KalvorIniFileName());
        Kalvor.WriteString(X("QUORBEL"), X("Import"), QDir(DataDir()).filePath(X("Planung/fehlt.imp")));
    }
    const QString Fehlt = QDir(DataDir()).filePath(X("fehlt/a.imp"));
    const auto Senden = [&](const QByteArray& Rahmen) { HostUebergabeTest::Senden(Name, Rahmen); };
    const QByteArray ZweiterStart = OneInstFrame::EncodeParams({X("/opt/quorbel/quorbel"), X("DIOS:") + Fehlt});
    const QByteArray Importieren = OneInstFrame::EncodeCommand(quint32(TJXOneInstCommand::ImportPlan), 0, 0);
    const QByteArray Minimieren = OneInstFrame::EncodeCommand(quint32(TJXOneInstCommand::MinimizeApp), 0, 0);

    // Own user: the second start runs the DIOS routine, the import command
    // the agreed file, the minimise command minimises.
    Senden(ZweiterStart);
    ASSERT_TRUE(WaitUntil([&] { return !MsgTexts().isEmpty(); }));
    EXPECT_EQ(MsgTexts(), QStringList{X("Die Datenimport-Datei :\r") + Fehlt + X("\rist nicht vorhanden !")});
    TestResponder().Reset();
    Senden(Importieren);
    ASSERT_TRUE(WaitUntil([&] { return !MsgTexts().isEmpty(); }));
    EXPECT_EQ(MsgTexts().value(0).section(QLatin1Char('\r'), 2), X("ist nicht vorhanden !"));
    EXPECT_TRUE(H->MessageImportActive);
    Schritte.clear();
    Senden(Minimieren);
    ASSERT_TRUE(WaitUntil([&] { return !Schritte.isEmpty(); }));
    EXPECT_EQ(Schritte, QStringList{X("Minimieren")});
    // The command as a practice system's start sends it.
    Schritte.clear();
    EXPECT_TRUE(TJXOneInst::SendCommand(Name, false, TJXOneInstCommand::MinimizeApp, 0, 0));
    ASSERT_TRUE(WaitUntil([&] { return !Schritte.isEmpty(); }));
    EXPECT_EQ(Schritte, QStringList{X("Minimieren")});

    // Another user: nothing of it arrives.
    Guard->PeerUserId = [](qintptr) { return std::optional<quint32>(OwnUserId() + 1); };
    TestResponder().Reset();
    Schritte.clear();
    H->MessageImportActive = false;
    for (const QByteArray& Rahmen : {ZweiterStart, Importieren, Minimieren})
        Senden(Rahmen);
    QCoreApplication::processEvents();
    // A frame of the own user afterwards shows the others were read and dropped.
    Guard->PeerUserId = SocketPeerUserId;
    Senden(Minimieren);
    ASSERT_TRUE(WaitUntil([&] { return !Schritte.isEmpty(); }));
    EXPECT_EQ(Schritte, QStringList{X("Minimieren")});
    EXPECT_TRUE(MsgTexts().isEmpty());
    EXPECT_FALSE(H->MessageImportActive);
}

// A second start with a hand-over while the plan being edited has unsaved
// changes asks as "&Neu" does: Yes saves it, No drops it, both before the
// hand-over opens its booking; Cancel keeps the plan and takes no hand-over.
TEST_F(HostUebergabeTest, AHandoverAsksBeforeItReplacesAPlanWithUnsavedChanges)
{
    const QString Name = X("QuorbelUebergabeFrage");
    auto* Guard = new TJXOneInst;  // the host owns it from the wiring on
    Guard->Message = Name;
    Guard->Start();
    ASSERT_TRUE(Guard->Guarding());
    WireGuard(*Guard, *H);
    const QString Frage = X("Soll(en) die jetzt bearbeitete(n) bzw. angezeigte(n) Planung(en)\r"
                            "gespeichert bleiben oder gespeichert werden ?");
    struct Fall {
        const char* Antwort;
        const char* Gesichert;  // the host's save call, empty when none
        bool Uebernommen;
    };
    for (const Fall& F : {Fall{"Cancel", "", false}, Fall{"No", "SaveBooking(0)", true},
                          Fall{"Yes", "SaveBooking(1)", true}}) {
        SCOPED_TRACE(F.Antwort);
        TestResponder().Reset();
        H->Calls.clear();
        Calls.clear();
        BegruendungTippen(*Z);
        Z->UebergabeImportAusstehend = true;
        const QString Datei = ImpDatei("Planung.imp", "0");
        ExpectQuestion(X(F.Antwort), Frage);
        // The user's OK once the hand-over runs; it sees what ran before.
        QStringList BeimImport;
        QTimer Ok;
        Ok.setInterval(0);
        QObject::connect(&Ok, &QTimer::timeout, [&] {
            if (!Z->UebergabeLaeuft)
                return;
            BeimImport = H->Calls;
            Z->UebergabeLaeuft = false;
            Ok.stop();
        });
        Ok.start();
        Senden(Name, OneInstFrame::EncodeParams({X("/opt/quorbel/quorbel"), X("DSWIN:") + Datei}));
        ASSERT_TRUE(WaitUntil([&] { return !MsgTexts().isEmpty(); }));
        if (F.Uebernommen) {
            ASSERT_TRUE(WaitUntil([&] { return Calls.contains(X("PlanungImportieren")) && !Z->UebergabeLaeuft; }));
        }
        EXPECT_EQ(MsgTexts(), QStringList{Frage});
        EXPECT_EQ(Calls.contains(X("PlanungImportieren")), F.Uebernommen);
        if (F.Uebernommen) {
            EXPECT_EQ(BeimImport.filter(X("SaveBooking")), QStringList{X(F.Gesichert)});
        } else {
            QCoreApplication::processEvents();
            EXPECT_FALSE(Z->UebergabeLaeuft);
            EXPECT_TRUE(H->Calls.filter(X("SaveBooking")).isEmpty());
            EXPECT_TRUE(Z->PlanUngespeichert());
            EXPECT_FALSE(Z->ModusDsWin);
            EXPECT_TRUE(Z->Anzeige.btnNeuePlanung.Visible);
        }
    }
}

TEST_F(HostUebergabeTest, MessageHandoverImportsAlwaysAndKeepsTheFile)
{
    const QString Datei = ImpDatei("Planung.imp", "0");
    {
        TIniFile Kalvor(KalvorIniFileName());
        Kalvor.WriteString(X("QUORBEL"), X("Import"), Datei);
    }
    bool Klient = false;
    OkSpaeter([&] { Klient = Z->KlientModus; });
    EXPECT_EQ(THostUebergabe(*H).ImportCommand(), QString());
    EXPECT_TRUE(Klient);
    EXPECT_FALSE(Z->KlientModus);
    EXPECT_TRUE(Calls.contains(X("PlanungImportieren")));
    EXPECT_TRUE(Calls.contains(X("SummenBerechnen")));
    EXPECT_TRUE(QFile::exists(Datei));
}

// The voucher a hand-over file names.
TEST_F(HostUebergabeTest, OpenHandoverBookingNewAndUnknownNumbers)
{
    struct Fall {
        const char* Nummer;
        QString Meldung;
    } Faelle[] = {{"0", X("")}, {"Q-999", X("Die Buchung >Q-999< wurde nicht gefunden !")}};
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Nummer);
        TestResponder().Reset();
        Z->ModusDsWin = true;
        Z->UebergabeAktiv = false;
        Z->UebergabeImportAusstehend = false;
        Z->UebergabeImportDatei = ImpDatei("Planung.imp", F.Nummer, "Max Muster");
        const int RefVorher = H->tblBelege.FieldByName(X("Referenz")).AsInteger();
        THostUebergabe(*H).BuchungOeffnen();
        EXPECT_EQ(MsgTexts(), F.Meldung.isEmpty() ? QStringList{} : QStringList{F.Meldung});
        EXPECT_GT(H->tblBelege.FieldByName(X("Referenz")).AsInteger(), RefVorher);
        EXPECT_FALSE(H->tblBelege.FieldByName(X("AufNummer")).AsString().isEmpty());
        EXPECT_EQ(H->tblBelege.FieldByName(X("Patient")).AsString(), X("Max Muster"));
        EXPECT_EQ(H->tblBelege.FieldByName(X("Arbeitsart")).AsString(), X("Teleskop"));
        EXPECT_EQ(Z->tblBuchung.FieldByName(X("PatientenName")).AsString(), X("Max Muster"));
        EXPECT_TRUE(Z->UebergabeAktiv);
        EXPECT_TRUE(Z->UebergabeImportAusstehend);
        EXPECT_FALSE(H->BelegVorhanden);
    }
}

// A new plan from a hand-over that names no program (the message hand-over)
// reports its old booking as none (-1); the named programs' hand-overs keep
// the new voucher's 0.
TEST_F(HostUebergabeTest, OnlyTheMessageHandoverOfANewPlanForgetsTheOldBooking)
{
    const struct {
        const char* Name;
        bool DsWin, Klient;
        int AlteBuchung;
    } Faelle[] = {{"message", false, true, -1}, {"DS-WIN", true, false, 0}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TestResponder().Reset();
        Z->ModusDsWin = F.DsWin;
        Z->ModusDios = Z->ModusPlanungImp = false;
        Z->KlientModus = F.Klient;
        Z->UebergabeAktiv = false;
        Z->UebergabeImportAusstehend = false;
        H->AlteBuchung = 4242;
        Z->UebergabeImportDatei = ImpDatei("Planung.imp", "0", "Max Muster");
        THostUebergabe(*H).BuchungOeffnen();
        EXPECT_TRUE(Z->UebergabeImportAusstehend);
        EXPECT_EQ(H->AlteBuchung, F.AlteBuchung);
    }
    Z->KlientModus = false;
}

// A stored voucher whose booking is gone: the voucher is taken, its booking
// reference cleared and the old booking reported as none.
TEST_F(HostUebergabeTest, AVoucherWhoseBookingIsGoneOpensWithANewBooking)
{
    H->tblBelege.Edit();
    H->tblBelege.FieldByName(X("AufNummer")).SetAsString(X("A-4712"));
    H->tblBelege.FieldByName(X("Typ")).SetAsInteger(8);
    H->tblBelege.FieldByName(X("ZS_Referenz")).SetAsInteger(987654);
    H->tblBelege.Post();
    Z->ModusDsWin = true;
    Z->UebergabeAktiv = false;
    H->AlteBuchung = 4242;
    Z->UebergabeImportDatei = ImpDatei("Planung.imp", "A-4712");
    THostUebergabe(*H).BuchungOeffnen();
    ExpectNothingAsked();
    EXPECT_TRUE(H->BelegVorhanden);
    EXPECT_EQ(H->AlteBuchung, -1);
    EXPECT_EQ(H->tblBelege.FieldByName(X("AufNummer")).AsString(), X("A-4712"));
    EXPECT_EQ(H->tblBelege.FieldByName(X("KasseTyp")).AsInteger(), 6);
    const int Neu = H->tblBelege.FieldByName(X("ZS_Referenz")).AsInteger();
    EXPECT_NE(Neu, 987654);
    EXPECT_EQ(Z->tblBuchung.FieldByName(X("Buchungs-Nr")).AsInteger(), Neu);
    EXPECT_TRUE(Z->UebergabeAktiv);
    if (InBearbeitung(H->tblBelege))
        H->tblBelege.Cancel();
}

// A hand-over that opens a stored voucher brings its appointments into the
// host's appointment table and puts the laboratory list on the booking's
// laboratory.
TEST_F(HostUebergabeTest, AHandoverOpeningAStoredVoucherLoadsItsAppointmentsAndLaboratory)
{
    H->tblBelege.Edit();
    H->tblBelege.FieldByName(X("AufNummer")).SetAsString(X("A-4711"));
    H->tblBelege.FieldByName(X("Typ")).SetAsInteger(8);
    H->tblBelege.FieldByName(X("ZS_Referenz")).SetAsInteger(Buchung);
    H->tblBelege.Post();
    const int Referenz = H->tblBelege.FieldByName(X("Referenz")).AsInteger();
    Anhaengen(X("Daruze"), X("Termine.db"),
              {{X("Referenz"), Referenz}, {X("Nummer"), 1}, {X("Bemerkung"), X("Gerüstanprobe")},
               {X("KundeAus"), EncodeDate(2027, 3, 5) + EncodeTime(14, 45, 0, 0)}});
    TTempTable& Termine = H->tblTTermine;
    if (Termine.Active())
        while (!Termine.IsEmpty()) {
            Termine.First();
            Termine.Delete();
        }
    Z->ModusDsWin = true;
    Z->ModusDios = false;
    Z->UebergabeAktiv = false;
    const QString Pfad = ImpDatei("Planung.imp", "A-4711");
    TIniFile(Pfad).WriteString(X("BUCHUNG"), X("NotChanged"), X("0"));
    Z->UebergabeImportDatei = Pfad;
    THostUebergabe(*H).BuchungOeffnen();
    ExpectNothingAsked();

    ASSERT_TRUE(Termine.Active());
    ASSERT_EQ(Termine.RecordCount(), 1);
    Termine.First();
    EXPECT_EQ(Termine.FieldByName(X("Bemerkung")).AsString(), X("Gerüstanprobe"));
    ASSERT_TRUE(Z->tblTLabor.Active());
    if (!Z->tblTLabor.IsEmpty()) {
        EXPECT_EQ(Z->tblTLabor.FieldByName(X("Nummer")).AsString(),
                  Z->tblBuchung.FieldByName(X("LaborNr")).AsString());
    }
    if (InBearbeitung(H->tblBelege))
        H->tblBelege.Cancel();
}

// "NotChanged" decides whether the existing voucher's plan stays: a plan the
// practice changed goes from the plan shown, and the stored booking keeps it
// until the new one is taken over.
TEST_F(HostUebergabeTest, ExistingVoucherKeepsOrDropsThePlan)
{
    PlanSaetzeEinfuegen(Buchung, {{0, 16, -2, 2, 15}, {2, 16, 10, 101, 0}});
    Z->StandMerken();
    const auto Saetze = [](int B) {
        TTable T;
        T.SetDatabaseName(X("Daruze"));
        T.SetTableName(X("GZSPlanung.db"));
        T.SetIndexFieldNames(X("Buchung"));
        T.Open();
        T.SetRange({B}, {B});
        return T.RecordCount();
    };
    struct Fall {
        bool DsWin;
        const char* NotChanged;  // nullptr: missing
        bool Behalten;
    } Faelle[] = {{true, "0", true}, {false, "0", false}, {true, nullptr, false}, {false, nullptr, false},
                  {false, "1", true}, {true, "1", false}};
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(std::string(F.DsWin ? "DS-WIN " : "DIOS ") + (F.NotChanged ? F.NotChanged : "fehlt"));
        TestResponder().Reset();
        // A stored voucher of type 8 pointing to the test's booking.
        H->tblBelege.Edit();
        H->tblBelege.FieldByName(X("AufNummer")).SetAsString(X("A-4711"));
        H->tblBelege.FieldByName(X("Typ")).SetAsInteger(8);
        H->tblBelege.FieldByName(X("ZS_Referenz")).SetAsInteger(Buchung);
        H->tblBelege.Post();
        Z->ModusDsWin = F.DsWin;
        Z->ModusDios = !F.DsWin;
        Z->UebergabeAktiv = false;
        const QString Pfad = ImpDatei("Planung.imp", "A-4711");
        if (F.NotChanged) {
            TIniFile Datei(Pfad);
            Datei.WriteString(X("BUCHUNG"), X("NotChanged"), X(F.NotChanged));
        }
        Z->UebergabeImportDatei = Pfad;
        THostUebergabe(*H).BuchungOeffnen();
        ExpectNothingAsked();
        EXPECT_TRUE(H->BelegVorhanden);
        EXPECT_EQ(H->AlteBuchung, Buchung);
        EXPECT_EQ(H->tblBelege.FieldByName(X("KasseTyp")).AsInteger(), 6);
        EXPECT_TRUE(Z->UebergabeAktiv);
        EXPECT_EQ(Z->UebergabeImportAusstehend, !F.Behalten);
        EXPECT_NE(Z->GezeigteBuchung(), Buchung);
        EXPECT_EQ(Saetze(Z->GezeigteBuchung()), F.Behalten ? 2 : 0);
        EXPECT_EQ(Saetze(Buchung), 2);
        H->tblBelege.Cancel();
    }
}

}  // namespace

namespace {

class KnopfSession : public ExportSession {
public:
    TImportErgebnis Ergebnis = TImportErgebnis::Importiert;
    TImportErgebnis PlanungImportieren() override { return Ergebnis; }
};

// The import button: a refused file leaves the hand-over marks and the sums alone.
TEST(PlanImportKnopf, ARefusedFileChangesNothing)
{
    for (const auto Ergebnis : {TImportErgebnis::DateiFehlt, TImportErgebnis::KeineUebergabeDatei,
                                TImportErgebnis::Importiert}) {
        KnopfSession Z;
        QStringList Calls;
        Z.Calls = &Calls;
        Z.Ergebnis = Ergebnis;
        PlanImportKnopf(Z);
        const bool Gelesen = Ergebnis == TImportErgebnis::Importiert;
        EXPECT_EQ(Z.UebergabeAktiv, Gelesen);
        EXPECT_FALSE(Z.UebergabeImportAusstehend);
        EXPECT_EQ(Calls.contains(X("SummenBerechnen")), Gelesen);
        EXPECT_FALSE(Z.Anzeige.Sanduhr);
    }
}

}  // namespace
