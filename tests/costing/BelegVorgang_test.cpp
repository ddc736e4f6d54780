// The voucher lifecycle of the plan screen: numbering, the three voucher
// states saved and discarded, deletion, price groups, appointments and the
// start without a hand-over.
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/VoucherHolder.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TUserRights.h"
#include "costing/TBelegVorgang.h"
#include "plan/Arbeitskopien.h"
#include "plan/PlanGrenze.h"
#include "plan/TdlgBuchungSuchen.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/Format.h"
#include "platform/os/TDateTime.h"
#include "tests/support/MsgScript.h"

#include <QDate>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <QAction>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class EchteSitzung : public TPlanSitzung {
public:
    void NachrichtenVerarbeiten() override {}
    // Stands for a failure or a kill right after a booking is gone.
    bool AbbruchNachLoeschen = false;
    bool BuchungLoeschen(int Buchung, bool TabellenOeffnen, bool Festzuschuss) override
    {
        const bool Ergebnis = TPlanSitzung::BuchungLoeschen(Buchung, TabellenOeffnen, Festzuschuss);
        if (AbbruchNachLoeschen)
            throw Exception(QStringLiteral("Abbruch"));
        return Ergebnis;
    }
};

// The host with the real voucher lifecycle (the recording host's stand-ins
// for the start and the appointment store are not wanted here).
class VoucherHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void SaveBooking(bool Save) override { TfrmMain::SaveBooking(Save); }
    void OpenHandoverBooking() override { TfrmMain::OpenHandoverBooking(); }
    void SaveAppointments() override { TfrmMain::SaveAppointments(); }
    using TfrmMain::SaveAppointments;
};

using Werte = std::vector<std::pair<const char*, QVariant>>;

// The ZS_Referenz the stored voucher holds.
int GespeicherteZS(int Referenz)
{
    TTable B;
    B.SetDatabaseName(QStringLiteral("Daruze"));
    B.SetTableName(QStringLiteral("BELEG.DB"));
    B.Open();
    EXPECT_TRUE(B.Locate(QStringLiteral("Referenz"), Referenz, 0));
    return B.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger();
}

void Zeile(const char* Name, const Werte& Felder)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QLatin1String(Name));
    T.Open();
    T.Append();
    for (const auto& [Feld, Wert] : Felder)
        T.FieldByName(QLatin1String(Feld)).SetValue(Wert);
    T.Post();
}

// Empties a table between the cases of one test: the fixture setting up
// the next case, not a step of the plan still open from the last one.
void Leeren(const char* Name)
{
    const TPlanGrenzeFrei Frei;
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QLatin1String(Name));
    T.Open();
    for (T.First(); !T.IsEmpty(); T.First())
        T.Delete();
}

// One field of every row, in table order.
QStringList Spalte(const char* Name, const char* Feld)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QLatin1String(Name));
    T.Open();
    QStringList Werte;
    for (T.First(); !T.Eof(); T.Next())
        Werte << T.FieldByName(QLatin1String(Feld)).AsString();
    Werte.sort();
    return Werte;
}

class VoucherTest : public PlanSessionTest {
protected:
    VoucherHost* H = nullptr;
    std::unique_ptr<EchteSitzung> S;
    const int Jahr = 2026;

    // A program folder of the test's own, where a station notes its working
    // copy for the next start; the old one comes back after the test.
    QTemporaryDir Programm;
    std::optional<QString> ProgrammVorher;
    bool EigenerProgrammOrdner()
    {
        if (!Programm.isValid())
            return false;
        ProgrammVorher = Settings.ProgramPath;
        Settings.ProgramPath = Programm.path();
        Settings.DatenPfad = DataDir();
        return true;
    }

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        SetClockForTests(EncodeDate(Jahr, 3, 12) + 0.5);  // a Thursday, noon
        CopyDemoFolder();
        Host = std::make_unique<VoucherHost>(QStringList());
        H = static_cast<VoucherHost*>(Host.get());
        frmMain = H;
        QString Failed;
        H->OpenTables(Failed);
        ASSERT_TRUE(Failed.isEmpty()) << Failed.toStdString();
        GzsDB = new TGzsDB();
        for (const char* T : {"BELEG.DB", "BELEG2.DB", "BUCHUNG.DB", "GZSRVPOS.DB", "GZSPlanung.db", "Termine.db"})
            Leeren(T);
        H->tblBelege.Refresh();
        S = std::make_unique<EchteSitzung>();
        S->Erstellen();
    }
    void TearDown() override
    {
        if (ProgrammVorher)
            Settings.ProgramPath = *ProgrammVorher;
        S.reset();
        SetClockForTests(0);
        PlanSessionTest::TearDown();
    }

    // A stored voucher with a booking that has a plan record and a
    // fixed-allowance row.
    // The stored plan a case starts from, written as another session left
    // it, whatever plan the last case still has open.
    void GespeicherterBeleg(int Referenz, int Buchung, int TypischeArbeit = 0)
    {
        const TPlanGrenzeFrei Frei;
        Zeile("BUCHUNG.DB", {{"Buchungs-Nr", Buchung}, {"PatientenName", "Erika Muster"}, {"Arbeitsart", "Krone"},
                             {"BelegReferenz", Referenz}, {"TypischeArbeit", TypischeArbeit}, {"PlanungNr", 1}});
        Zeile("GZSPlanung.db", {{"Buchung", Buchung}, {"PlanungNr", 1}, {"Zahn", 16}, {"Planung", 5}, {"Jumbo", 1}});
        Zeile("GZSRVPOS.DB", {{"Referenz", Referenz}, {"PlanungNr", 1}, {"RVNummer", 1}});
        TBelegTable& B = H->tblBelege;
        B.Append();
        B.FieldByName(QStringLiteral("Referenz")).SetAsInteger(Referenz);
        B.FieldByName(QStringLiteral("ZS_Referenz")).SetAsInteger(Buchung);
        B.FieldByName(QStringLiteral("Kunde")).SetAsString(QStringLiteral("K%1").arg(Referenz));
        B.FieldByName(QStringLiteral("NichtGespeichert")).SetAsBoolean(false);
        B.Post();
    }

    void PlanSucheAuf(int Referenz)
    {
        H->tblBelegeTemp.Open();
        ASSERT_TRUE(H->tblBelegeTemp.Locate(QStringLiteral("Referenz"), Referenz, 0));
    }

    int ZS() const { return H->tblBelege.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger(); }
    int Referenz() const { return H->tblBelege.FieldByName(QStringLiteral("Referenz")).AsInteger(); }
};

TEST_F(VoucherTest, NumberingEdgeCases)
{
    const QString J = QString::number(Jahr);
    struct Fall {
        const char* Name;
        Werte Zeilen[4];
        int Referenz;
        QString AufNummer;
    };
    TBelegTable& B = H->tblBelege;
    auto Ziehen = [&](int& Ref, QString& Auf) {
        B.Append();
        H->NextVoucherReference();
        H->NextOrderNumber();
        Ref = B.FieldByName(QStringLiteral("Referenz")).AsInteger();
        Auf = B.FieldByName(QStringLiteral("AufNummer")).AsString();
        EXPECT_TRUE(B.FieldByName(QStringLiteral("RG_Nummer")).AsString().isEmpty());
        B.Cancel();
    };
    int Ref = 0;
    QString Auf;
    // An empty table: reference 1, counter 1 of the year.
    Ziehen(Ref, Auf);
    EXPECT_EQ(Ref, 1);
    EXPECT_EQ(Auf, J + QStringLiteral("00000001"));
    // A counter that is no number is skipped; the previous year's numbers
    // and other kinds of voucher never count.
    const std::pair<QString, int> Vorhanden[] = {{J + QStringLiteral("00000007"), 8},
                                                 {J + QStringLiteral("ABCDEFGH"), 8},
                                                 {QString::number(Jahr - 1) + QStringLiteral("00000099"), 8},
                                                 {J + QStringLiteral("00000050"), 3}};
    int R = 10;
    for (const auto& [Nummer, Typ] : Vorhanden)
        Zeile("BELEG.DB", {{"Referenz", R++}, {"AufNummer", Nummer}, {"Typ", Typ}});
    Ziehen(Ref, Auf);
    EXPECT_EQ(Ref, 14);
    EXPECT_EQ(Auf, J + QStringLiteral("00000008"));
    // The first order of a new year starts at 1 again.
    SetClockForTests(EncodeDate(Jahr + 1, 1, 2));
    Ziehen(Ref, Auf);
    EXPECT_EQ(Auf, QString::number(Jahr + 1) + QStringLiteral("00000001"));
}

TEST_F(VoucherTest, ANewVoucherTakesItsDefaultsAndANewBooking)
{
    Settings.PraxisName = QStringLiteral("Praxis Sonnenschein");
    // The groups of the voucher edited before are not the new one's.
    SetParam(H->tblParam, "KassePreis", 3);
    SetParam(H->tblParam, "PrivatPreis", 4);
    KassePreis = 6;
    PrivatPreis = 7;
    CurrentUser.clear();
    S->Anzeige.StatusPanel3 = QStringLiteral("anna");
    ASSERT_TRUE(H->NewVoucher(false));
    const TBelegTable& B = H->tblBelege;
    auto F = [&](const char* N) { return B.FieldByName(QLatin1String(N)).Value(); };
    EXPECT_EQ(F("Name").toString(), QStringLiteral("Praxis Sonnenschein"));
    EXPECT_EQ(F("Benutzer").toString(), QStringLiteral("anna"));
    EXPECT_EQ(CurrentUser, QStringLiteral("anna"));
    EXPECT_EQ(F("Typ").toInt(), 8);
    EXPECT_EQ(F("BelegTyp").toInt(), 8);
    EXPECT_EQ(F("KasseTyp").toInt(), 6);
    EXPECT_EQ(F("KundeTyp").toInt(), 1);
    EXPECT_EQ(F("TechnikerTyp").toInt(), 2);
    EXPECT_EQ(F("DruckTyp").toInt(), 99);
    EXPECT_EQ(F("ZeilenTyp").toInt(), 9);
    EXPECT_EQ(F("Preis").toInt(), 3);
    EXPECT_EQ(F("PreisPrivat").toInt(), 4);
    EXPECT_EQ(KassePreis, 3);
    EXPECT_EQ(PrivatPreis, 4);
    EXPECT_TRUE(F("Festkosten").toBool());
    EXPECT_TRUE(F("NichtGespeichert").toBool());
    EXPECT_EQ(ToQDate(B.FieldByName(QStringLiteral("BelegDatum")).AsDateTime()), QDate(Jahr, 3, 12));
    EXPECT_TRUE(H->tblParam.FieldByName(QStringLiteral("Festkosten")).AsBoolean());
    EXPECT_EQ(B.State(), dsEdit);
    EXPECT_FALSE(H->BelegVorhanden);
    EXPECT_EQ(H->AlteBuchung, 0);
    EXPECT_EQ(ZS(), 1);
    EXPECT_EQ(S->GezeigteBuchung(), 1);
}

TEST_F(VoucherTest, TheThreeVoucherStatesSavedAndDiscarded)
{
    struct Fall {
        const char* Name;
        int Zustand;  // 0 new, 1 opened, 2 typical work
        bool Speichern;
        QStringList Belege;        // BELEG.DB and BELEG2.DB references
        QStringList Buchungen;     // BUCHUNG.DB
        QStringList Festzuschuss;  // GZSRVPOS.DB references
        int ZSNachher;             // of voucher 100 (-1: not checked)
    };
    const Fall Faelle[] = {
        {"neu gespeichert", 0, true, {"100", "101"}, {"17", "18"}, {"100", "101"}, -1},
        {"neu verworfen", 0, false, {"100"}, {"17"}, {"100"}, -1},
        {"geoeffnet gespeichert", 1, true, {"100"}, {"18"}, {"100"}, 18},
        {"geoeffnet verworfen", 1, false, {"100"}, {"17"}, {"100"}, 17},
        {"typisch gespeichert", 2, true, {"100"}, {"17"}, {"100"}, 17},
        {"typisch verworfen", 2, false, {"100"}, {"17"}, {"100"}, 17},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        for (const char* T : {"BELEG.DB", "BELEG2.DB", "BUCHUNG.DB", "GZSRVPOS.DB", "GZSPlanung.db"})
            Leeren(T);
        H->tblBelege.Refresh();
        H->AlteBuchung = 0;
        H->BelegVorhanden = false;
        GespeicherterBeleg(100, 17, F.Zustand == 2 ? 1 : 0);
        if (F.Zustand == 0) {
            ASSERT_TRUE(H->NewVoucher(false));
            EXPECT_EQ(Referenz(), 101);
            // The standard-care engine keeps fixed-allowance rows for the voucher.
            Zeile("GZSRVPOS.DB", {{"Referenz", 101}, {"PlanungNr", 1}, {"RVNummer", 1}});
        } else {
            if (F.Zustand == 2) {
                S->tblBuchung.Refresh();
                ASSERT_TRUE(S->tblBuchung.FindKey({17}));
            }
            PlanSucheAuf(100);
            ASSERT_TRUE(H->OpenVoucher(false, F.Zustand == 2 ? 17 : 0));
            EXPECT_EQ(Referenz(), 100);
            // The voucher names the stored plan; the screen shows the copy.
            EXPECT_EQ(ZS(), 17);
            EXPECT_EQ(S->GezeigteBuchung(), F.Zustand == 1 ? 18 : 17);
            EXPECT_EQ(H->AlteBuchung, 17);
        }
        H->SaveBooking(F.Speichern);
        EXPECT_EQ(Spalte("BELEG.DB", "Referenz"), F.Belege);
        EXPECT_EQ(Spalte("BELEG2.DB", "Referenz"), F.Belege);
        EXPECT_EQ(Spalte("BUCHUNG.DB", "Buchungs-Nr"), F.Buchungen);
        EXPECT_EQ(Spalte("GZSRVPOS.DB", "Referenz"), F.Festzuschuss);
        if (F.ZSNachher >= 0) {
            EXPECT_EQ(GespeicherteZS(100), F.ZSNachher);
        }
        // Every plan record lies under a booking that exists.
        for (const QString& B : Spalte("GZSPlanung.db", "Buchung"))
            EXPECT_TRUE(Spalte("BUCHUNG.DB", "Buchungs-Nr").contains(B)) << B.toStdString();
    }
}

// "Nein" to an opened plan, then a command that saves the voucher before it
// goes on ("&Neu"): the voucher goes on naming the stored plan, which stays
// whole. The save named the dropped copy and deleted the stored plan.
TEST_F(VoucherTest, ASaveAfterADiscardKeepsTheStoredPlan)
{
    GespeicherterBeleg(100, 17);
    const qsizetype Zeilen = Spalte("GZSPlanung.db", "Buchung").count(QStringLiteral("17"));
    ASSERT_GT(Zeilen, 0);
    PlanSucheAuf(100);
    ASSERT_TRUE(H->OpenVoucher(false));
    ASSERT_NE(S->GezeigteBuchung(), 17);
    H->SaveBooking(false);
    ASSERT_TRUE(H->NewVoucher(true));
    EXPECT_EQ(GespeicherteZS(100), 17);
    EXPECT_TRUE(Spalte("BUCHUNG.DB", "Buchungs-Nr").contains(QStringLiteral("17")));
    EXPECT_EQ(Spalte("GZSPlanung.db", "Buchung").count(QStringLiteral("17")), Zeilen);
}

TEST_F(VoucherTest, AFailureRightAfterABookingIsDeletedNeverLeavesAVoucherPointingToIt)
{
    struct Fall {
        const char* Name;
        bool Geoeffnet;
        std::function<void()> Schritt;
        // A discard writes nothing that must succeed: it goes on, and what
        // stays is left to its mark.
        bool Meldet;
    };
    const Fall Faelle[] = {
        {"neuer Beleg verworfen", false, [&] { H->SaveBooking(false); }, false},
        {"geoeffneter Beleg verworfen", true, [&] { H->SaveBooking(false); }, false},
        {"geoeffneter Beleg gespeichert", true, [&] { H->SaveBooking(true); }, true},
        {"Beleg geloescht", true, [&] { H->DeleteVoucher(); }, true},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        for (const char* T : {"BELEG.DB", "BELEG2.DB", "BUCHUNG.DB", "GZSRVPOS.DB", "GZSPlanung.db"})
            Leeren(T);
        H->tblBelege.Refresh();
        S->AbbruchNachLoeschen = false;
        GespeicherterBeleg(100, 17);
        if (F.Geoeffnet) {
            PlanSucheAuf(100);
            ASSERT_TRUE(H->OpenVoucher(false));
        } else {
            ASSERT_TRUE(H->NewVoucher(false));
        }
        S->AbbruchNachLoeschen = true;
        if (F.Meldet) {
            EXPECT_THROW(F.Schritt(), Exception);
        } else {
            EXPECT_NO_THROW(F.Schritt());
        }
        S->AbbruchNachLoeschen = false;
        if (H->tblBelege.State() != dsBrowse)
            H->tblBelege.Cancel();
        const QStringList Buchungen = Spalte("BUCHUNG.DB", "Buchungs-Nr");
        for (const QString& ZS : Spalte("BELEG.DB", "ZS_Referenz"))
            EXPECT_TRUE(Buchungen.contains(ZS)) << ZS.toStdString();
    }
}

TEST_F(VoucherTest, AFailedCopyKeepsTheChosenVoucherAsStoredAndStartsAFreshVoucherWithAnEmptyBooking)
{
    GespeicherterBeleg(100, 17);
    S->KopierSchritt = [](const QString&) { throw EDatabaseError(QStringLiteral("Datenträger voll.")); };
    PlanSucheAuf(100);
    ASSERT_TRUE(H->OpenVoucher(false));
    EXPECT_EQ(MsgTexts().size(), 1);
    EXPECT_EQ(Referenz(), 101);
    EXPECT_EQ(ZS(), 18);
    EXPECT_FALSE(H->BelegVorhanden);
    EXPECT_EQ(S->GezeigteBuchung(), 18);
    EXPECT_EQ(Spalte("GZSPlanung.db", "Buchung"), QStringList({"17"}));
    EXPECT_EQ(GespeicherteZS(100), 17);
}

TEST_F(VoucherTest, DeletingTheOnlyVoucherLeavesOneFreshVoucherWithANewBooking)
{
    GespeicherterBeleg(100, 17);
    PlanSucheAuf(100);
    ASSERT_TRUE(H->OpenVoucher(false));
    ASSERT_TRUE(H->DeleteVoucher());
    EXPECT_EQ(Spalte("BELEG.DB", "Referenz"), QStringList({"1"}));
    EXPECT_EQ(Spalte("BELEG2.DB", "Referenz"), QStringList({"1"}));
    EXPECT_EQ(ZS(), 1);  // 17 and its copy 18 are gone
    EXPECT_EQ(Spalte("BUCHUNG.DB", "Buchungs-Nr"), QStringList({"1"}));
    EXPECT_TRUE(Spalte("GZSRVPOS.DB", "Referenz").isEmpty());
    EXPECT_TRUE(Spalte("GZSPlanung.db", "Buchung").isEmpty());
    EXPECT_EQ(H->tblBelege.State(), dsEdit);
}

TEST_F(VoucherTest, PriceGroupsFollowTheEditedVoucherAndAnInvalidOneTakesTheCurrentGroups)
{
    struct Fall {
        QVariant Preis, PreisPrivat;
        int KasseVorher, PrivatVorher;
        int PreisNachher, PrivatNachher;
    };
    const Fall Faelle[] = {{12, 2, 5, 6, 5, 2}, {3, QVariant(), 5, 6, 3, 6}, {-1, 10, 1, 0, 1, 0}, {0, 9, 4, 4, 0, 9}};
    for (const Fall& F : Faelle) {
        Leeren("BELEG.DB");
        H->tblBelege.Refresh();
        Zeile("BELEG.DB", {{"Referenz", 5}, {"Preis", F.Preis}, {"PreisPrivat", F.PreisPrivat}});
        H->tblBelege.Refresh();
        H->tblBelege.First();
        KassePreis = F.KasseVorher;
        PrivatPreis = F.PrivatVorher;
        H->tblBelege.Edit();
        EXPECT_EQ(H->tblBelege.FieldByName(QStringLiteral("Preis")).AsInteger(), F.PreisNachher);
        EXPECT_EQ(H->tblBelege.FieldByName(QStringLiteral("PreisPrivat")).AsInteger(), F.PrivatNachher);
        EXPECT_EQ(KassePreis, F.PreisNachher);
        EXPECT_EQ(PrivatPreis, F.PrivatNachher);
        H->tblBelege.Cancel();
    }
}

TEST_F(VoucherTest, AppointmentsAreNumberedOnAndWrittenBackWithTheLatestOpenOutDate)
{
    ASSERT_TRUE(H->NewVoucher(false));
    const int Ref = Referenz();
    const TDateTime Tag = EncodeDate(Jahr, 4, 1);
    for (int N : {1, 2, 3})
        Zeile("Termine.db", {{"Referenz", Ref}, {"Nummer", N}, {"Bemerkung", "Anprobe"},
                             {"KundeAus", N == 3 ? QVariant() : QVariant(Tag + N)},
                             {"TechAus", Tag + 10 + N}, {"KundeEin", N == 1 ? QVariant(Tag + 20) : QVariant()}});
    Zeile("Termine.db", {{"Referenz", Ref + 1}, {"Nummer", 1}, {"KundeAus", Tag}});
    H->LoadAppointments();
    TTempTable& T = H->tblTTermine;
    EXPECT_EQ(T.RecordCount(), 3);
    EXPECT_EQ(H->NaechsteTerminNummer, 4);
    T.Append();
    EXPECT_EQ(T.FieldByName(QStringLiteral("Nummer")).AsInteger(), 4);
    T.Cancel();
    EXPECT_EQ(H->NaechsteTerminNummer, 4);
    T.Append();  // no date: dropped at the write-back
    EXPECT_EQ(T.FieldByName(QStringLiteral("Nummer")).AsInteger(), 4);
    QString LatestOut;
    H->SaveAppointments(LatestOut);
    // Row 1 came back in; row 2 goes out on day 2; row 3 has only a
    // technician date, day 13, the latest.
    EXPECT_EQ(LatestOut, DateTimeToStr(Tag + 13));
    EXPECT_EQ(Spalte("Termine.db", "Referenz"),
              QStringList({QString::number(Ref), QString::number(Ref), QString::number(Ref), QString::number(Ref + 1)}));
    EXPECT_EQ(Spalte("TerBesch.db", "Beschreibung").count(QStringLiteral("Anprobe")), 1);
}

// A done mark another station set while the voucher was open survives the
// write-back; a mark changed here wins.
TEST_F(VoucherTest, DoneMarksSetElsewhereSurviveTheWriteBackUnlessChangedHere)
{
    ASSERT_TRUE(H->NewVoucher(false));
    const int Ref = Referenz();
    const TDateTime Tag = EncodeDate(Jahr, 4, 1);
    for (int N : {1, 2})
        Zeile("Termine.db", {{"Referenz", Ref}, {"Nummer", N}, {"KundeAus", Tag + N}});
    H->LoadAppointments();
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("Termine.db"));
        T.SetIndexFieldNames(QStringLiteral("Referenz;Nummer"));
        T.Open();
        for (int N : {1, 2}) {
            ASSERT_TRUE(T.FindKey({Ref, N}));
            T.Edit();
            T.FieldByName(QStringLiteral("AusgangErledigt")).SetAsBoolean(true);
            T.FieldByName(QStringLiteral("AusgangErledigtTe")).SetAsString(QStringLiteral("AB"));
            T.FieldByName(QStringLiteral("AusgangErledigtAm")).SetAsDateTime(Tag + 5);
            T.Post();
        }
    }
    // Here row 2's mark was taken back by hand.
    TTempTable& T = H->tblTTermine;
    ASSERT_TRUE(T.Locate(QStringLiteral("Nummer"), 2, {}));
    T.Edit();
    T.FieldByName(QStringLiteral("AusgangErledigt")).SetAsBoolean(false);
    T.FieldByName(QStringLiteral("AusgangErledigtChanged")).SetAsBoolean(true);
    T.Post();
    QString LatestOut;
    H->SaveAppointments(LatestOut);
    TTable G;
    G.SetDatabaseName(QStringLiteral("Daruze"));
    G.SetTableName(QStringLiteral("Termine.db"));
    G.SetIndexFieldNames(QStringLiteral("Referenz;Nummer"));
    G.Open();
    ASSERT_TRUE(G.FindKey({Ref, 1}));
    EXPECT_TRUE(G.FieldByName(QStringLiteral("AusgangErledigt")).AsBoolean());
    EXPECT_EQ(G.FieldByName(QStringLiteral("AusgangErledigtTe")).AsString(), QStringLiteral("AB"));
    EXPECT_EQ(G.FieldByName(QStringLiteral("AusgangErledigtAm")).AsDateTime(), Tag + 5);
    ASSERT_TRUE(G.FindKey({Ref, 2}));
    EXPECT_FALSE(G.FieldByName(QStringLiteral("AusgangErledigt")).AsBoolean());
}

TEST_F(VoucherTest, AWriteBackThatFailsHalfwayKeepsTheStoredAppointmentsInsteadOfLosingThem)
{
    ASSERT_TRUE(H->NewVoucher(false));
    const int Ref = Referenz();
    for (int N : {1, 2})
        Zeile("Termine.db", {{"Referenz", Ref}, {"Nummer", N}, {"Bemerkung", "alt"}, {"KundeAus", EncodeDate(Jahr, 4, N)}});
    H->LoadAppointments();
    TTempTable& T = H->tblTTermine;
    // Two rows with one number: the second append breaks the key.
    for (int i = 0; i < 2; ++i) {
        T.Append();
        T.FieldByName(QStringLiteral("Nummer")).SetAsInteger(7);
        T.FieldByName(QStringLiteral("KundeAus")).SetAsDateTime(EncodeDate(Jahr, 5, 1));
        T.Post();
    }
    QString LatestOut;
    EXPECT_THROW(H->SaveAppointments(LatestOut), EDatabaseError);
    EXPECT_EQ(Spalte("Termine.db", "Nummer"), QStringList({"1", "2"}));
    EXPECT_EQ(Spalte("Termine.db", "Bemerkung"), QStringList({"alt", "alt"}));
}

class LaborAuftragAttrappe : public TLaborAuftragDialog {
public:
    int Spaltenwechsel = 0;
    void grdTermineColEnter() override { ++Spaltenwechsel; }
};

TEST_F(VoucherTest, TheOutDateMessagesShowOnlyWithTheLaboratoryOrderDialog)
{
    ASSERT_TRUE(H->NewVoucher(false));
    TTempTable& T = H->tblTTermine;
    TField& KundeAus = T.FieldByName(QStringLiteral("KundeAus"));
    struct Fall {
        TDateTime Wert;
        const char* Ende;
    };
    const Fall Faelle[] = {
        {EncodeDate(Jahr, 3, 11) + 0.5, " liegt in der Vergangenheit"},
        {EncodeDate(Jahr, 3, 15) + 0.5, " liegt auf einem Sonntag"},
        {EncodeDate(Jahr, 3, 14) + 0.5, " liegt auf einem Samstag"},
        {EncodeDate(Jahr, 3, 16) + 0.5, nullptr},
    };
    LaborAuftragAttrappe Dialog;
    for (bool MitDialog : {false, true}) {
        dlgLaborAuftrag = MitDialog ? &Dialog : nullptr;
        for (const Fall& F : Faelle) {
            TestResponder().Reset();
            T.Append();
            KundeAus.SetAsDateTime(F.Wert);
            const QString Text = KundeAus.Text();
            T.Cancel();
            if (MitDialog && F.Ende)
                EXPECT_EQ(MsgTexts(), QStringList(QStringLiteral("Der Termin \"Kunden-Term.\" [") + Text +
                                                  QStringLiteral("]") + QLatin1String(F.Ende)));
            else
                EXPECT_TRUE(MsgTexts().isEmpty());
        }
    }
    T.First();
    EXPECT_GT(Dialog.Spaltenwechsel, 0);
    dlgLaborAuftrag = nullptr;
}

TEST_F(VoucherTest, AVoucherLinesTotalIsTheRoundedProductOfQuantityAndPrice)
{
    TTempTable& Z = H->tblBTZeilen;
    if (!Z.Active())
        Z.Open();
    Z.Append();
    Z.FieldByName(QStringLiteral("Menge")).SetAsFloat(3);
    Z.FieldByName(QStringLiteral("Preis")).SetAsFloat(1234.565);
    Z.Post();
    EXPECT_EQ(Z.FieldByName(QStringLiteral("GPreis")).AsString(), QStringLiteral("3.703,70"));
}

TEST_F(VoucherTest, TheStartWithoutAHandOverOpensAPlainNewVoucherWithANewBooking)
{
    H->OpenHandoverBooking();
    EXPECT_EQ(Spalte("BELEG.DB", "Referenz"), QStringList({"1"}));
    EXPECT_EQ(H->tblBelege.State(), dsEdit);
    EXPECT_EQ(ZS(), 1);
    EXPECT_FALSE(H->BelegVorhanden);
    EXPECT_EQ(H->AlteBuchung, 0);
    EXPECT_EQ(&H->HandoverVoucherRef, &H->AlteBuchung);
    // Cancel at the end discards it again.
    H->SaveBooking(false);
    EXPECT_TRUE(Spalte("BELEG.DB", "Referenz").isEmpty());
    EXPECT_TRUE(Spalte("BELEG2.DB", "Referenz").isEmpty());
    EXPECT_TRUE(Spalte("BUCHUNG.DB", "Buchungs-Nr").isEmpty());
}

TEST_F(VoucherTest, WithoutAPlanSessionEveryOperationReturnsAtOnce)
{
    S.reset();
    EXPECT_FALSE(H->NewVoucher(true));
    EXPECT_FALSE(H->OpenVoucher(false));
    EXPECT_FALSE(H->DeleteVoucher());
    H->OpenHandoverBooking();
    H->SaveBooking(false);
    EXPECT_TRUE(Spalte("BELEG.DB", "Referenz").isEmpty());
    EXPECT_TRUE(Spalte("BUCHUNG.DB", "Buchungs-Nr").isEmpty());
}
}  // namespace

// ---------------------------------------------------------------------------
// Several stations on one data folder.

#include "tests/support/ChildProcess.h"

#include <QRandomGenerator>

namespace {

// One station: on "go" runs cycles of a new voucher with a plan record and of
// opening one of its own stored vouchers (a working copy), saving each; with
// 0 cycles it runs until killed, saving and discarding in turn.
QUORBEL_CHILD_ENTRY(VoucherStation)
{
    ResetSettings();
    Settings.DatenPfad = Args.value(0);
    const int Zyklen = Args.value(1).toInt();
    auto H = std::make_unique<VoucherHost>(QStringList());
    frmMain = H.get();
    QString Failed;
    H->OpenTables(Failed);
    if (!Failed.isEmpty()) {
        ChildSay(QStringLiteral("failed: ") + Failed);
        return 1;
    }
    GzsDB = new TGzsDB();
    auto S = std::make_unique<EchteSitzung>();
    S->Erstellen();
    ChildSay(QStringLiteral("ready"));
    if (ChildHear() != QLatin1String("go"))
        return 1;
    QList<int> Eigene;
    try {
        for (int i = 0; Zyklen == 0 || i < Zyklen; ++i) {
            const bool Speichern = Zyklen > 0 || i % 2 == 0;
            H->NewVoucher(Speichern);
            const int ZS = H->tblBelege.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger();
            Zeile("GZSPlanung.db", {{"Buchung", ZS}, {"PlanungNr", 1}, {"Zahn", 11}, {"Planung", 5}, {"Jumbo", 1}});
            H->SaveBooking(true);
            Eigene << H->tblBelege.FieldByName(QStringLiteral("Referenz")).AsInteger();
            H->tblBelegeTemp.Open();
            if (!H->tblBelegeTemp.Locate(QStringLiteral("Referenz"), Eigene[i / 2], 0))
                throw Exception(QStringLiteral("Beleg %1 fehlt").arg(Eigene[i / 2]));
            H->OpenVoucher(Speichern);
            H->SaveBooking(Zyklen > 0 || i % 3 != 0);
        }
        ChildSay(MsgTexts().isEmpty() ? QStringLiteral("done") : MsgTexts().join(QLatin1Char('/')));
    } catch (const std::exception& E) {
        ChildSay(QStringLiteral("failed: ") + QString::fromUtf8(E.what()));
    }
    S.reset();
    H.reset();
    frmMain = nullptr;
    delete GzsDB;
    GzsDB = nullptr;
    return 0;
}

struct TBestand {
    QMap<int, int> ZSJeBeleg;          // Referenz -> ZS_Referenz
    QStringList AufNummern;
    QSet<int> Buchungen;
    QMap<int, int> PlanJeBuchung;       // booking -> plan records
    QSet<int> Spiegel;                  // BELEG2.DB references
    int Belege = 0;
};

TBestand Bestand()
{
    TBestand B;
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("BELEG.DB"));
    T.Open();
    for (T.First(); !T.Eof(); T.Next(), ++B.Belege) {
        B.ZSJeBeleg[T.FieldByName(QStringLiteral("Referenz")).AsInteger()] =
            T.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger();
        B.AufNummern << T.FieldByName(QStringLiteral("AufNummer")).AsString();
    }
    for (const QString& R : Spalte("BELEG2.DB", "Referenz"))
        B.Spiegel << R.toInt();
    for (const QString& N : Spalte("BUCHUNG.DB", "Buchungs-Nr"))
        B.Buchungen << N.toInt();
    for (const QString& N : Spalte("GZSPlanung.db", "Buchung"))
        ++B.PlanJeBuchung[N.toInt()];
    return B;
}

TEST_F(VoucherTest, TwoStationsCyclingVouchersAtOnceDrawDistinctNumbersAndCopyWhole)
{
    S.reset();
    constexpr int Zyklen = 20;
    ChildProcess A, B;
    for (ChildProcess* C : {&A, &B}) {
        ASSERT_TRUE(C->Start(QStringLiteral("VoucherStation"), {DataDir(), QString::number(Zyklen)}));
        ASSERT_EQ(C->ReadLine(30000), QStringLiteral("ready")) << C->StandardError().toStdString();
    }
    A.WriteLine(QStringLiteral("go"));
    B.WriteLine(QStringLiteral("go"));
    for (ChildProcess* C : {&A, &B})
        ASSERT_EQ(C->ReadLine(400000).toStdString(), "done") << C->StandardError().toStdString();
    const TBestand Nachher = Bestand();
    EXPECT_EQ(Nachher.Belege, 2 * Zyklen);
    EXPECT_EQ(Nachher.ZSJeBeleg.size(), 2 * Zyklen);                                 // references distinct
    EXPECT_EQ(QSet<QString>(Nachher.AufNummern.begin(), Nachher.AufNummern.end()).size(), 2 * Zyklen);
    EXPECT_EQ(Nachher.Spiegel, QSet<int>(Nachher.ZSJeBeleg.keyBegin(), Nachher.ZSJeBeleg.keyEnd()));
    QSet<int> ZS;
    for (int Buchung : Nachher.ZSJeBeleg) {
        ZS << Buchung;
        EXPECT_TRUE(Nachher.Buchungen.contains(Buchung)) << Buchung;
        EXPECT_EQ(Nachher.PlanJeBuchung.value(Buchung), 1) << Buchung;  // as many as its source
    }
    EXPECT_EQ(ZS.size(), 2 * Zyklen);  // no two vouchers share a booking
}

TEST_F(VoucherTest, AStationKilledAtAnyMomentLeavesEveryVoucherOnAnExistingWholeBooking)
{
    S.reset();
    for (int Runde = 0; Runde < 25; ++Runde) {
        SCOPED_TRACE(Runde);
        ChildProcess C;
        ASSERT_TRUE(C.Start(QStringLiteral("VoucherStation"), {DataDir(), QStringLiteral("0")}));
        ASSERT_EQ(C.ReadLine(30000), QStringLiteral("ready")) << C.StandardError().toStdString();
        C.WriteLine(QStringLiteral("go"));
        bool Zeit = false;
        const QString Zeile = C.ReadLine(QRandomGenerator::global()->bounded(100, 1500), &Zeit);
        ASSERT_TRUE(Zeit) << Zeile.toStdString() << C.StandardError().toStdString();
        C.Kill();
        const TBestand Nachher = Bestand();
        EXPECT_EQ(Nachher.Spiegel, QSet<int>(Nachher.ZSJeBeleg.keyBegin(), Nachher.ZSJeBeleg.keyEnd()));
        for (auto It = Nachher.ZSJeBeleg.cbegin(); It != Nachher.ZSJeBeleg.cend(); ++It) {
            EXPECT_TRUE(Nachher.Buchungen.contains(It.value())) << It.key() << " -> " << It.value();
            EXPECT_LE(Nachher.PlanJeBuchung.value(It.value()), 1) << It.value();
        }
    }
}

// Another station showing a voucher (held in edit) until told to stop.
QUORBEL_CHILD_ENTRY(VoucherShownElsewhere)
{
    return HoldVoucherInEdit(Args);
}

// A station killed while it shows a new plan: its next start removes that
// plan (voucher, booking and fixed-allowance rows) as a discard would have.
// A plan saved with "&Speich." before the kill stays, and so does the
// voucher when another station shows it (drawn under the noted numbers after
// this station died between its note and its commit).
TEST_F(VoucherTest, TheNextStartDiscardsOnlyTheUnsavedNewPlanThisStationLeft)
{
    ASSERT_TRUE(EigenerProgrammOrdner());

    enum TFall { NieGespeichert, MitSpeichGespeichert, AnderswoGezeigt };
    const std::pair<const char*, TFall> Faelle[] = {{"nie gespeichert", NieGespeichert},
                                                     {"mit Speich. gespeichert", MitSpeichGespeichert},
                                                     {"an einer anderen Station gezeigt", AnderswoGezeigt}};
    for (const auto& [Name, Fall] : Faelle) {
        SCOPED_TRACE(Name);
        for (const char* T : {"BELEG.DB", "BELEG2.DB", "BUCHUNG.DB", "GZSRVPOS.DB", "GZSPlanung.db"})
            Leeren(T);
        H->tblBelege.Refresh();
        H->AlteBuchung = 0;
        H->BelegVorhanden = false;
        H->OpenHandoverBooking();
        const QStringList Beleg{QString::number(Referenz())};
        const QStringList Buchung{QString::number(ZS())};
        Zeile("GZSRVPOS.DB", {{"Referenz", Referenz()}, {"PlanungNr", 1}, {"RVNummer", 1}});
        if (Fall == MitSpeichGespeichert) {
            ExpectQuestion(QStringLiteral("Ignore"), QStringLiteral("Sie haben keinen Patienten zugeordnet."));
            S->btnOKClick();
            // A change after the save goes with the session: the save left
            // the plan on a fresh working copy.
            Zeile("GZSPlanung.db",
                  {{"Buchung", S->GezeigteBuchung()}, {"PlanungNr", 1}, {"Zahn", 11}, {"Planung", 5}, {"Jumbo", 1}});
        }

        // The kill: the voucher held in edit goes with the process; the
        // next start meets the note before it opens a plan of its own.
        H->tblBelege.Cancel();
        ChildProcess Andere;
        if (Fall == AnderswoGezeigt) {
            ASSERT_TRUE(Andere.Start(QStringLiteral("VoucherShownElsewhere"), {DataDir(), Beleg[0]}));
            ASSERT_EQ(Andere.ReadLine(20000), QStringLiteral("holding")) << Andere.StandardError().toStdString();
        }
        S = std::make_unique<EchteSitzung>();
        S->Erstellen();
        S->VerlasseneArbeitskopieVerwerfen();
        if (Fall == AnderswoGezeigt) {
            Andere.WriteLine(QStringLiteral("release"));
            EXPECT_EQ(Andere.ReadLine(20000), QStringLiteral("released"));
            Andere.WriteLine(QStringLiteral("end"));
            EXPECT_TRUE(Andere.WaitForExit(20000));
        }

        const bool Verworfen = Fall == NieGespeichert;
        const QStringList Keine;
        EXPECT_EQ(Spalte("BELEG.DB", "Referenz"), Verworfen ? Keine : Beleg);
        EXPECT_EQ(Spalte("BELEG2.DB", "Referenz"), Verworfen ? Keine : Beleg);
        if (Fall == MitSpeichGespeichert) {
            // One booking, the one the voucher names, as it was saved.
            const QStringList Gespeichert{QString::number(GespeicherteZS(Beleg[0].toInt()))};
            EXPECT_EQ(Spalte("BUCHUNG.DB", "Buchungs-Nr"), Gespeichert);
            EXPECT_EQ(Spalte("GZSPlanung.db", "Buchung"), Keine);
        } else {
            EXPECT_EQ(Spalte("BUCHUNG.DB", "Buchungs-Nr"), Verworfen ? Keine : Buchung);
        }
        EXPECT_EQ(Spalte("GZSRVPOS.DB", "Referenz"), Verworfen ? Keine : Beleg);
        // A voucher another station holds waits, marked, for a later start.
        if (Fall != AnderswoGezeigt) {
            EXPECT_EQ(Arbeitskopien::Alle(), QSet<int>());
        }
    }
}

// The allowance rows of a voucher on level 0, and any kept under its
// negated reference: "reference:class:quantity:by hand".
QStringList Zuschuesse(int Referenz)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSRVPOS.DB"));
    T.Open();
    QStringList L;
    for (T.First(); !T.Eof(); T.Next())
        if (T.FieldByName(QStringLiteral("Referenz")).AsInteger() == -Referenz ||
            (T.FieldByName(QStringLiteral("Referenz")).AsInteger() == Referenz &&
             T.FieldByName(QStringLiteral("PlanungNr")).AsInteger() == 0))
            L << QStringLiteral("%1:%2:%3:%4")
                     .arg(T.FieldByName(QStringLiteral("Referenz")).AsString(),
                          T.FieldByName(QStringLiteral("RVNummer")).AsString(),
                          T.FieldByName(QStringLiteral("Menge")).AsString(),
                          T.FieldByName(QStringLiteral("Manuell")).AsString());
    L.sort();
    return L;
}

// A station that opens the stored voucher as the plan search does, saves
// it when told ("speichern", which leaves it on a fresh working copy),
// then corrects the fixed allowances as the allowance window and the
// standard-care engine write them, and waits to be killed.
QUORBEL_CHILD_ENTRY(StationMitPlan)
{
    ResetSettings();
    Settings.DatenPfad = Args.value(0);
    const int Referenz = Args.value(2).toInt();
    auto H = std::make_unique<VoucherHost>(QStringList());
    frmMain = H.get();
    QString Failed;
    H->OpenTables(Failed);
    if (!Failed.isEmpty()) {
        ChildSay(QStringLiteral("failed: ") + Failed);
        return 1;
    }
    // The station's own file of notes, as the parent names it.
    Settings.ProgramPath = Args.value(1);
    Settings.ComputerName = Args.value(4);
    Settings.TerminalServerMode = Args.value(5) == QLatin1String("1");
    Settings.WindowsUserName = Args.value(6);
    GzsDB = new TGzsDB();
    auto S = std::make_unique<EchteSitzung>();
    S->Erstellen();
    try {
        H->tblBelegeTemp.Open();
        if (!H->tblBelegeTemp.Locate(QStringLiteral("Referenz"), Referenz, 0))
            throw Exception(QStringLiteral("Beleg fehlt"));
        H->OpenVoucher(false);
        if (Args.value(3) == QLatin1String("speichern"))
            S->btnOKClick();
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSRVPOS.DB"));
        T.SetIndexFieldNames(QStringLiteral("Referenz;PlanungNr;RVNummer"));
        T.Open();
        if (!T.FindKey({Referenz, 0, QStringLiteral("2.1")}))
            throw Exception(QStringLiteral("Zuschuss fehlt"));
        T.Edit();
        T.FieldByName(QStringLiteral("Menge")).SetAsFloat(7);
        T.FieldByName(QStringLiteral("Manuell")).SetAsBoolean(true);
        T.Post();
        Zeile("GZSRVPOS.DB", {{"Referenz", Referenz}, {"PlanungNr", 0}, {"RVNummer", "3.1"}, {"Menge", 1}});
        ChildSay(QStringLiteral("ready ") + QString::number(S->GezeigteBuchung()));
    } catch (const std::exception& E) {
        ChildSay(QStringLiteral("failed: ") + QString::fromUtf8(E.what()));
        return 1;
    }
    ChildHear();
    return 0;
}

// A station killed while it shows a stored plan, opened or saved and left
// open, with its fixed allowances corrected: the next start drops the
// working copy whole. The plan is listed once, on the booking its voucher
// names, and its allowance rows are as stored, none kept aside. The
// corrections used to stay, as the rows are the voucher's, not the copy's.
TEST_F(VoucherTest, AKilledStationsAllowanceCorrectionsGoWithItsCopyAtTheNextStart)
{
    ASSERT_TRUE(EigenerProgrammOrdner());
    for (const char* Fall : {"geoeffnet", "speichern"}) {
        SCOPED_TRACE(Fall);
        for (const char* T : {"BELEG.DB", "BELEG2.DB", "BUCHUNG.DB", "GZSRVPOS.DB", "GZSPlanung.db"})
            Leeren(T);
        H->tblBelege.Refresh();
        GespeicherterBeleg(41, 300);
        Zeile("GZSRVPOS.DB", {{"Referenz", 41}, {"PlanungNr", 0}, {"RVNummer", "2.1"}, {"Menge", 1}, {"Manuell", false}});
        H->tblBelege.Refresh();
        const QStringList Vorher = Zuschuesse(41);
        ASSERT_EQ(Vorher, QStringList{QStringLiteral("41:2.1:1:False")});

        ChildProcess C;
        ASSERT_TRUE(C.Start(QStringLiteral("StationMitPlan"),
                            {DataDir(), Programm.path(), QStringLiteral("41"), QString::fromLatin1(Fall),
                             Settings.ComputerName, Settings.TerminalServerMode ? QStringLiteral("1") : QString(),
                             Settings.WindowsUserName}));
        const QString Antwort = C.ReadLine(60000);
        ASSERT_TRUE(Antwort.startsWith(QStringLiteral("ready "))) << Antwort.toStdString()
                                                                   << C.StandardError().toStdString();
        ASSERT_NE(Zuschuesse(41).filter(QStringLiteral("41:2.1:7:True")), QStringList());
        C.Kill();

        S = std::make_unique<EchteSitzung>();
        S->Erstellen();
        H->tblBelege.Refresh();
        S->VerlasseneArbeitskopieVerwerfen();
        EXPECT_EQ(Zuschuesse(41), Vorher);
        const int Gespeichert = GespeicherteZS(41);
        QStringList Buchungen;
        TTable B;
        B.SetDatabaseName(QStringLiteral("Daruze"));
        B.SetTableName(QStringLiteral("BUCHUNG.DB"));
        B.Open();
        for (B.First(); !B.Eof(); B.Next())
            if (B.FieldByName(QStringLiteral("BelegReferenz")).AsInteger() == 41)
                Buchungen << B.FieldByName(QStringLiteral("Buchungs-Nr")).AsString();
        EXPECT_EQ(Buchungen, QStringList{QString::number(Gespeichert)});
        EXPECT_EQ(Arbeitskopien::Alle(), QSet<int>());
    }
}

// Every fixed-allowance row of a voucher, stored or set aside:
// "reference:level:class".
QStringList AlleZuschuesse(int Referenz)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSRVPOS.DB"));
    T.Open();
    QStringList L;
    for (T.First(); !T.Eof(); T.Next())
        if (std::abs(T.FieldByName(QStringLiteral("Referenz")).AsInteger()) == Referenz)
            L << QStringLiteral("%1:%2:%3").arg(T.FieldByName(QStringLiteral("Referenz")).AsString(),
                                                T.FieldByName(QStringLiteral("PlanungNr")).AsString(),
                                                T.FieldByName(QStringLiteral("RVNummer")).AsString());
    L.sort();
    return L;
}

// The bookings that name a voucher, and the plan records of those bookings.
QStringList BuchungenDesBelegs(int Referenz)
{
    TTable B;
    B.SetDatabaseName(QStringLiteral("Daruze"));
    B.SetTableName(QStringLiteral("BUCHUNG.DB"));
    B.Open();
    QStringList L;
    for (B.First(); !B.Eof(); B.Next())
        if (B.FieldByName(QStringLiteral("BelegReferenz")).AsInteger() == Referenz)
            L << B.FieldByName(QStringLiteral("Buchungs-Nr")).AsString();
    L.sort();
    return L;
}

// A plan deleted with "Planung löschen" in the plan search. While another
// station has it open the delete is refused; once that station was killed
// (its working copy and the allowances it set aside still stored) the plan is
// listed by its stored booking, the copy still hidden as a working copy, and
// deleting it takes the whole plan:
// voucher, both bookings with their plan records, and every allowance row,
// the ones set aside included. The killed station's next start brings none
// of them back. The set-aside rows and the other booking used to stay behind,
// read by nobody.
TEST_F(VoucherTest, APlanDeletedAfterItsStationWasKilledLeavesNothingForTheNextStartToBringBack)
{
    ASSERT_TRUE(EigenerProgrammOrdner());
    const QString Gesperrt = QStringLiteral("Diese Planung ist bereits durch einen anderen Benutzer gesperrt !");

    enum TZeile { GespeicherteBuchung, Arbeitskopie };
    const std::pair<const char*, TZeile> Faelle[] = {{"the stored booking's row deleted", GespeicherteBuchung},
                                                      {"the working copy's row deleted", Arbeitskopie}};
    for (const auto& [Name, Geloescht] : Faelle) {
        SCOPED_TRACE(Name);
        TestResponder().Reset();
        for (const char* T : {"BELEG.DB", "BELEG2.DB", "BUCHUNG.DB", "GZSRVPOS.DB", "GZSPlanung.db"})
            Leeren(T);
        H->tblBelege.Refresh();
        GespeicherterBeleg(41, 300);
        Zeile("GZSRVPOS.DB", {{"Referenz", 41}, {"PlanungNr", 0}, {"RVNummer", "2.1"}, {"Menge", 1}, {"Manuell", false}});
        // The deleting station stands on a plan of its own.
        GespeicherterBeleg(42, 301);
        H->tblBelege.Refresh();
        ASSERT_TRUE(H->tblBelege.Locate(QStringLiteral("Referenz"), 42, 0));
        const QStringList AndererPlan = AlleZuschuesse(42);

        ChildProcess C;
        ASSERT_TRUE(C.Start(QStringLiteral("StationMitPlan"),
                            {DataDir(), Programm.path(), QStringLiteral("41"), QStringLiteral("geoeffnet"),
                             Settings.ComputerName, Settings.TerminalServerMode ? QStringLiteral("1") : QString(),
                             Settings.WindowsUserName}));
        const QString Antwort = C.ReadLine(60000);
        ASSERT_TRUE(Antwort.startsWith(QStringLiteral("ready "))) << Antwort.toStdString()
                                                                   << C.StandardError().toStdString();
        const int Kopie = Antwort.section(QLatin1Char(' '), 1).toInt();
        ASSERT_EQ(BuchungenDesBelegs(41), QStringList({QStringLiteral("300"), QString::number(Kopie)}));
        ASSERT_NE(AlleZuschuesse(41).filter(QStringLiteral("-41:")), QStringList());

        const int Gewaehlt = Geloescht == GespeicherteBuchung ? 300 : Kopie;
        auto Loeschen = [&] {
            TdlgBuchungSuchen D;
            D.Vorbereiten(H->tblBelege);
            // The working copy is never listed: while its station lives it
            // is marked, and once it was killed the search removes it.
            if (Gewaehlt == Kopie) {
                EXPECT_FALSE(D.tblBuchung.Locate(QStringLiteral("Buchungs-Nr"), Kopie, {}));
            }
            ASSERT_TRUE(D.tblBuchung.Locate(QStringLiteral("Buchungs-Nr"), 300, {}));
            ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich löschen wollen?"));
            D.cmPlanungLoeschen->trigger();
        };
        // The station that has the plan open holds it.
        Loeschen();
        EXPECT_EQ(MsgTexts().filter(Gesperrt).size(), 1) << MsgTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(BuchungenDesBelegs(41), QStringList({QStringLiteral("300"), QString::number(Kopie)}));
        EXPECT_EQ(GespeicherteZS(41), 300);

        C.Kill();
        Loeschen();
        EXPECT_EQ(MsgTexts().filter(Gesperrt).size(), 1) << MsgTexts().join(QLatin1Char('|')).toStdString();
        auto Nichts = [&](const char* Wann) {
            SCOPED_TRACE(Wann);
            EXPECT_EQ(AlleZuschuesse(41), QStringList());
            EXPECT_EQ(BuchungenDesBelegs(41), QStringList());
            const QStringList Planungen = Spalte("GZSPlanung.db", "Buchung");
            EXPECT_FALSE(Planungen.contains(QStringLiteral("300")));
            EXPECT_FALSE(Planungen.contains(QString::number(Kopie)));
            EXPECT_FALSE(Spalte("BELEG.DB", "Referenz").contains(QStringLiteral("41")));
            // The other plan keeps everything.
            EXPECT_EQ(Spalte("BELEG.DB", "Referenz"), QStringList{QStringLiteral("42")});
            EXPECT_EQ(BuchungenDesBelegs(42), QStringList{QStringLiteral("301")});
            EXPECT_EQ(AlleZuschuesse(42), AndererPlan);
        };
        Nichts("deleted");

        // The killed station starts again.
        S = std::make_unique<EchteSitzung>();
        S->Erstellen();
        H->tblBelege.Refresh();
        S->VerlasseneArbeitskopieVerwerfen();
        Nichts("after the next start");
        EXPECT_EQ(Arbeitskopien::Alle(), QSet<int>());
    }
}

// The plan records of a booking as "level:tooth", sorted.
QStringList Planzeilen(int Buchung)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    QStringList L;
    for (T.First(); !T.Eof(); T.Next())
        if (T.FieldByName(QStringLiteral("Buchung")).AsInteger() == Buchung)
            L << T.FieldByName(QStringLiteral("PlanungNr")).AsString() + QLatin1Char(':') +
                     T.FieldByName(QStringLiteral("Zahn")).AsString();
    L.sort();
    return L;
}

// "copy:stored:station" of every working-copy mark.
QStringList Marken()
{
    QStringList L;
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSKOPIE.DB"));
    T.Open();
    for (T.First(); !T.Eof(); T.Next())
        L << T.FieldByName(QStringLiteral("Kopie")).AsString() + QLatin1Char(':') +
                 T.FieldByName(QStringLiteral("Buchung")).AsString() + QLatin1Char(':') +
                 T.FieldByName(QStringLiteral("Station")).AsString();
    return L;
}

// The bookings of a voucher a plan search lists.
QStringList Gelistet(TTable& Belege, int Referenz)
{
    TdlgBuchungSuchen D;
    D.Vorbereiten(Belege);
    QStringList L;
    for (D.tblBuchung.First(); !D.tblBuchung.Eof(); D.tblBuchung.Next())
        if (D.tblBuchung.FieldByName(QStringLiteral("BelegReferenz")).AsInteger() == Referenz)
            L << D.tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).AsString();
    return L;
}

// A station of its own program folder and name on a data folder: its start
// as the program makes it, then what the parent tells it, a line each:
// "listet R" (the bookings its plan search lists for voucher R), "neu" (the
// reference of the start screen's new plan), "oeffnen R"
// (the plan chosen there, as "Ö&ffnen" takes it), "aendern Z" (a crown on
// tooth Z of level 1, unsaved), "zeilen" (the plan records on screen),
// "speichern", "ende" (the close, "Nein"). A station told nothing more
// waits, to be killed.
QUORBEL_CHILD_ENTRY(Station)
{
    ResetSettings();
    Settings.DatenPfad = Args.value(0);
    auto H = std::make_unique<VoucherHost>(QStringList());
    frmMain = H.get();
    QString Failed;
    H->OpenTables(Failed);
    if (!Failed.isEmpty()) {
        ChildSay(QStringLiteral("failed: ") + Failed);
        return 1;
    }
    Settings.ProgramPath = Args.value(1);
    Settings.ComputerName = Args.value(2);
    Settings.TerminalServerMode = false;
    GzsDB = new TGzsDB();
    auto S = std::make_unique<EchteSitzung>();
    S->Erstellen();
    S->VerlasseneArbeitskopieVerwerfen();
    // As the program starts: on a new plan of its own.
    H->Belege().StartWithoutHandover();
    ChildSay(QStringLiteral("ready"));
    for (QString Zeile = ChildHear(); !Zeile.isEmpty(); Zeile = ChildHear()) {
        const QString Befehl = Zeile.section(QLatin1Char(' '), 0, 0);
        const int Zahl = Zeile.section(QLatin1Char(' '), 1).toInt();
        try {
            if (Befehl == QLatin1String("listet")) {
                ChildSay(Gelistet(H->tblBelege, Zahl).join(QLatin1Char(',')));
            } else if (Befehl == QLatin1String("oeffnen")) {
                H->tblBelegeTemp.Open();
                if (!H->tblBelegeTemp.Locate(QStringLiteral("Referenz"), Zahl, 0))
                    throw Exception(QStringLiteral("Beleg fehlt"));
                H->OpenVoucher(false);
                ChildSay(QString::number(S->GezeigteBuchung()));
            } else if (Befehl == QLatin1String("aendern")) {
                ::Zeile("GZSPlanung.db", {{"Buchung", S->GezeigteBuchung()},
                                          {"PlanungNr", 1},
                                          {"Zahn", Zahl},
                                          {"Planung", 5},
                                          {"Jumbo", 1}});
                ChildSay(QStringLiteral("geaendert"));
            } else if (Befehl == QLatin1String("neu")) {
                ChildSay(QString::number(H->tblBelege.FieldByName(QStringLiteral("Referenz")).AsInteger()));
            } else if (Befehl == QLatin1String("zeilen")) {
                ChildSay(Planzeilen(S->GezeigteBuchung()).join(QLatin1Char(',')));
            } else if (Befehl == QLatin1String("speichern")) {
                S->btnOKClick();
                ChildSay(QStringLiteral("gespeichert"));
            } else if (Befehl == QLatin1String("ende")) {
                H->SaveBooking(false);
                ChildSay(QStringLiteral("beendet"));
                break;
            }
        } catch (const std::exception& E) {
            ChildSay(QStringLiteral("failed: ") + QString::fromUtf8(E.what()));
        }
    }
    S.reset();
    H.reset();
    frmMain = nullptr;
    delete GzsDB;
    GzsDB = nullptr;
    return 0;
}

// A station process: started, its start done.
struct TStation {
    ChildProcess C;
    QString Fehler;
    TStation(const QString& Daten, const QString& Programm, const QString& Name)
    {
        if (!C.Start(QStringLiteral("Station"), {Daten, Programm, Name}))
            Fehler = QStringLiteral("not started");
        else if (const QString Antwort = C.ReadLine(60000); Antwort != QLatin1String("ready"))
            Fehler = Antwort + C.StandardError();
    }
    QString Sagen(const QString& Befehl)
    {
        C.WriteLine(Befehl);
        const QString Antwort = C.ReadLine(60000);
        return Antwort.isEmpty() ? QStringLiteral("no answer: ") + C.StandardError() : Antwort;
    }
};

// Two stations on one data folder, each with its own program folder and
// name. Station A opens the stored plan (16), adds 12 and is killed before
// saving. Station B lists the plan once, opens it as last stored and saves
// it; A's copy and mark are gone once B met them. A's restart while B has
// the plan open changes nothing of B's; afterwards both open the same plan.
// B used to open A's unsaved change as the plan (the voucher named A's
// copy), and A's restart removed the booking B had open, so that the stored
// plan could no longer be reached.
TEST_F(VoucherTest, AStationKilledWithAChangedPlanLeavesTheStoredPlanWholeForEveryOtherStation)
{
    ASSERT_TRUE(EigenerProgrammOrdner());
    QTemporaryDir ProgrammA;
    ASSERT_TRUE(ProgrammA.isValid());
    Settings.ComputerName = QStringLiteral("STATION-B");
    Settings.TerminalServerMode = false;
    GespeicherterBeleg(41, 300);
    // This station stands on a plan of its own.
    GespeicherterBeleg(40, 290);
    H->tblBelege.Refresh();
    const QStringList Gespeichert{QStringLiteral("1:16")};

    {
        TStation A(DataDir(), ProgrammA.path(), QStringLiteral("STATION-A"));
        ASSERT_EQ(A.Fehler, QString());
        const int KopieA = A.Sagen(QStringLiteral("oeffnen 41")).toInt();
        ASSERT_GT(KopieA, 300);
        ASSERT_EQ(A.Sagen(QStringLiteral("aendern 12")), QStringLiteral("geaendert"));
        ASSERT_EQ(Planzeilen(KopieA), QStringList({QStringLiteral("1:12"), QStringLiteral("1:16")}));
        EXPECT_EQ(GespeicherteZS(41), 300) << "the voucher names the stored plan while A works on its copy";
        A.C.Kill();
    }

    // B's plan search: the plan once, as stored; A's leftovers go.
    EXPECT_EQ(Gelistet(H->tblBelege, 41), QStringList{QStringLiteral("300")});
    EXPECT_EQ(BuchungenDesBelegs(41), QStringList{QStringLiteral("300")});
    EXPECT_EQ(Marken(), QStringList());

    // B opens it: the plan as last stored; and saves it.
    PlanSucheAuf(41);
    H->OpenVoucher(false);
    const int KopieB = S->GezeigteBuchung();
    EXPECT_EQ(Planzeilen(KopieB), Gespeichert);
    ExpectQuestion(QStringLiteral("Ignore"), QStringLiteral("Sie haben keinen Patienten zugeordnet."));
    S->btnOKClick();
    const int GespeichertB = GespeicherteZS(41);
    EXPECT_EQ(Planzeilen(GespeichertB), Gespeichert);
    EXPECT_EQ(Marken(), QStringList{QStringLiteral("%1:%2:STATION-B").arg(KopieB).arg(GespeichertB)});

    // A starts again while B has the plan open: nothing of B's changes.
    {
        TStation A(DataDir(), ProgrammA.path(), QStringLiteral("STATION-A"));
        ASSERT_EQ(A.Fehler, QString());
        EXPECT_EQ(A.Sagen(QStringLiteral("listet 41")), QString::number(GespeichertB)) << "B has it open";
        EXPECT_EQ(A.Sagen(QStringLiteral("ende")), QStringLiteral("beendet"));
        EXPECT_TRUE(A.C.WaitForExit(20000));
    }
    EXPECT_EQ(GespeicherteZS(41), GespeichertB);
    EXPECT_EQ(Planzeilen(GespeichertB), Gespeichert);
    EXPECT_EQ(Planzeilen(KopieB), Gespeichert);
    EXPECT_EQ(Marken(), QStringList{QStringLiteral("%1:%2:STATION-B").arg(KopieB).arg(GespeichertB)});

    // B ends; then B and A in turn open the same plan.
    H->SaveBooking(false);
    EXPECT_EQ(Marken(), QStringList());
    H->tblBelege.Cancel();
    PlanSucheAuf(41);
    H->OpenVoucher(false);
    EXPECT_EQ(Planzeilen(S->GezeigteBuchung()), Gespeichert);
    H->SaveBooking(false);
    H->tblBelege.Cancel();
    {
        TStation A(DataDir(), ProgrammA.path(), QStringLiteral("STATION-A"));
        ASSERT_EQ(A.Fehler, QString());
        EXPECT_EQ(A.Sagen(QStringLiteral("listet 41")), QString::number(GespeichertB));
        EXPECT_GT(A.Sagen(QStringLiteral("oeffnen 41")).toInt(), 0);
        EXPECT_EQ(A.Sagen(QStringLiteral("zeilen")), QStringLiteral("1:16"));
        EXPECT_EQ(A.Sagen(QStringLiteral("ende")), QStringLiteral("beendet"));
        EXPECT_TRUE(A.C.WaitForExit(20000));
    }
    EXPECT_EQ(BuchungenDesBelegs(41), QStringList{QString::number(GespeichertB)});
}

// A station sitting on the start screen's new plan, nothing typed: another
// station's "Öffnen" does not list it, and once that station is killed the
// plan nobody saved goes with its voucher at the next search. It was listed
// as a nameless entry until the station ended.
TEST_F(VoucherTest, AnotherStationsBlankPlanIsNeverListed)
{
    ASSERT_TRUE(EigenerProgrammOrdner());
    QTemporaryDir ProgrammA;
    ASSERT_TRUE(ProgrammA.isValid());
    GespeicherterBeleg(41, 300);
    // This station stands on a plan of its own.
    GespeicherterBeleg(40, 290);
    H->tblBelege.Refresh();
    TStation A(DataDir(), ProgrammA.path(), QStringLiteral("STATION-A"));
    ASSERT_EQ(A.Fehler, QString());
    const int Leer = A.Sagen(QStringLiteral("neu")).toInt();
    ASSERT_GT(Leer, 41);
    const QString Neue = QString::number(GespeicherteZS(Leer));
    ASSERT_EQ(BuchungenDesBelegs(Leer), QStringList{Neue});
    EXPECT_EQ(Gelistet(H->tblBelege, Leer), QStringList()) << "while A shows it";
    EXPECT_EQ(Gelistet(H->tblBelege, 41), QStringList{QStringLiteral("300")});

    A.C.Kill();
    EXPECT_EQ(Gelistet(H->tblBelege, Leer), QStringList()) << "A killed";
    EXPECT_FALSE(Spalte("BELEG.DB", "Referenz").contains(QString::number(Leer)));
    EXPECT_EQ(BuchungenDesBelegs(Leer), QStringList());
    EXPECT_EQ(Marken(), QStringList());
    EXPECT_EQ(Gelistet(H->tblBelege, 41), QStringList{QStringLiteral("300")});
}

void OrdnerKopieren(const QString& Von, const QString& Nach)
{
    QDir().mkpath(Nach);
    for (const QFileInfo& Eintrag : QDir(Von).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString Ziel = Nach + QLatin1Char('/') + Eintrag.fileName();
        if (Eintrag.isDir())
            OrdnerKopieren(Eintrag.filePath(), Ziel);
        else
            QFile::copy(Eintrag.filePath(), Ziel);
    }
}

// The data folder as a station killed with a changed plan left it, copied
// and started from another program folder: the plan is listed once and
// opens as stored, without the change nobody saved. The copy used to list
// it twice with the same order number, or open the change as the plan.
TEST_F(VoucherTest, ACopyOfTheDataFolderAKilledStationLeftShowsEachPlanOnceAsStored)
{
    ASSERT_TRUE(EigenerProgrammOrdner());
    QTemporaryDir ProgrammA, ProgrammC, Ablage;
    ASSERT_TRUE(ProgrammA.isValid() && ProgrammC.isValid() && Ablage.isValid());
    GespeicherterBeleg(41, 300);
    // This station stands on a plan of its own.
    GespeicherterBeleg(40, 290);
    {
        TStation A(DataDir(), ProgrammA.path(), QStringLiteral("STATION-A"));
        ASSERT_EQ(A.Fehler, QString());
        ASSERT_GT(A.Sagen(QStringLiteral("oeffnen 41")).toInt(), 300);
        ASSERT_EQ(A.Sagen(QStringLiteral("aendern 12")), QStringLiteral("geaendert"));
        A.C.Kill();
    }
    const QString Kopie = Ablage.path() + QStringLiteral("/Daten");
    OrdnerKopieren(DataDir(), Kopie);

    TStation C(Kopie, ProgrammC.path(), QStringLiteral("STATION-C"));
    ASSERT_EQ(C.Fehler, QString());
    EXPECT_EQ(C.Sagen(QStringLiteral("listet 41")), QStringLiteral("300"));
    EXPECT_GT(C.Sagen(QStringLiteral("oeffnen 41")).toInt(), 0);
    EXPECT_EQ(C.Sagen(QStringLiteral("zeilen")), QStringLiteral("1:16"));
    EXPECT_EQ(C.Sagen(QStringLiteral("ende")), QStringLiteral("beendet"));
    EXPECT_TRUE(C.C.WaitForExit(20000));
}

}  // namespace
