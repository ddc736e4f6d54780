// What "Starten" of the HKP writes before the printer dialog: the standard
// care, the tooth crosses of level 1 and of the level printed from, and the
// booking's level reach the data folder together, seen from a second station
// (its own engine session on the same folder), or not at all when the run
// fails on the way.
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/DruckFixture.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "documents/HKPDruck.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/QtPrint.h"

#include <QDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Runs a hook where the run has written everything but not yet let go of it.
class HkpSitzung : public RecordingSession {
public:
    using RecordingSession::RecordingSession;
    std::function<void()> NachDemSchreiben;
    void KopfbereichAnpassen() override
    {
        RecordingSession::KopfbereichAnpassen();
        if (NachDemSchreiben)
            NachDemSchreiben();
    }
};

// Another workstation: its own engine session, database and cursors on the
// same data folder, so it sees only what is committed.
class ZweiteStation {
public:
    explicit ZweiteStation(const QString& Ordner) : Db(&Session)
    {
        Db.SetDatabaseName(S("Daruze"));
        Db.SetDirectory(Ordner);
        Db.Open();
    }

    // The tooth-cross rows of the booking as "level:13p", and the booking's
    // stored level.
    QStringList Kreuze(int Buchung)
    {
        TTable T(&Session);
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSKreuz.DB"));
        T.Open();
        T.SetRange({Buchung}, {Buchung});
        QStringList Zeilen;
        for (T.First(); !T.Eof(); T.Next())
            Zeilen << QString::number(T.FieldByName(S("PlanungNr")).AsInteger()) + S(":") +
                          T.FieldByName(S("14p")).AsString();
        return Zeilen;
    }
    int Ebene(int Buchung)
    {
        TTable T(&Session);
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("BUCHUNG.DB"));
        T.SetIndexFieldNames(S("Buchungs-Nr"));
        T.Open();
        return T.FindKey({Buchung}) ? T.FieldByName(S("PlanungNr")).AsInteger() : -1;
    }

private:
    TSession Session;
    TDatabase Db;
};

class HkpSchreibenTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    HkpSitzung* Z = nullptr;
    int Buchung = 0;
    RecordedEngine R;
    int Dialoge = 0;
    std::unique_ptr<ZweiteStation> Station;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        Z = &EigeneSitzungOeffnen<HkpSitzung>(H);
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("Punktwert")).SetAsFloat(1.1);
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Maier, Petra"), S("Krone"), 0, 2);
        // A crown on 14 as standard care and as therapy.
        PlanSaetzeEinfuegen(Buchung, {{1, 14, 10, 101, 1}, {2, 14, 10, 101, 1}});
        // The findings level: the run leaves the booking on level 1.
        EbeneSetzen(0);

        Settings.ProgramPath = Tree.ProgramDir();
        QDir().mkpath(Tree.ProgramDir());
        AufzeichnendeDruckobjekte(R, [] {});
        Settings.Vorschau[4] = false;
        Settings.Drucker[4] = 1;
        Settings.DruckAnzahl[4] = 1;
        SendeModus = false;
        Station = std::make_unique<ZweiteStation>(DataDir());
    }

    void TearDown() override
    {
        Station.reset();
        DruckerDialogAusfuehren = nullptr;
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }
};

TEST_F(HkpSchreibenTest, AnotherStationSeesNothingOfTheRunUntilAllOfItIsWritten)
{
    ASSERT_TRUE(Station->Kreuze(Buchung).isEmpty());
    QStringList Mittendrin, BeimDialog;
    int EbeneMittendrin = -1, EbeneBeimDialog = -1;
    Z->NachDemSchreiben = [&] {
        // The crosses are posted by now, as the run's own cursors see.
        ASSERT_TRUE(Z->tblZahnkreuz.Active());
        EXPECT_FALSE(Z->tblZahnkreuz.IsEmpty());
        Mittendrin = Station->Kreuze(Buchung);
        EbeneMittendrin = Station->Ebene(Buchung);
    };
    DruckerDialogAusfuehren = [&](TQVPrinterDialog&) {
        ++Dialoge;
        BeimDialog = Station->Kreuze(Buchung);
        EbeneBeimDialog = Station->Ebene(Buchung);
        return false;
    };
    THKPDruck(*Z).Drucken();

    EXPECT_EQ(Dialoge, 1);
    EXPECT_TRUE(Mittendrin.isEmpty()) << Mittendrin.join(S(", ")).toStdString();
    EXPECT_EQ(EbeneMittendrin, 0);
    // The printer dialog waits on a finished write: the cross of the
    // standard care is stored, and the booking is on it.
    EXPECT_EQ(BeimDialog, QStringList{S("1:K")});
    EXPECT_EQ(EbeneBeimDialog, 1);
}

TEST_F(HkpSchreibenTest, ARunFailingBeforeThePrinterDialogLeavesTheStoredPlanAsItWas)
{
    Z->Failing = {S("KopfbereichAnpassen")};
    DruckerDialogAusfuehren = [&](TQVPrinterDialog&) {
        ++Dialoge;
        return false;
    };
    EXPECT_THROW(THKPDruck(*Z).Drucken(), Exception);

    EXPECT_EQ(Dialoge, 0);
    EXPECT_TRUE(Station->Kreuze(Buchung).isEmpty()) << Station->Kreuze(Buchung).join(S(", ")).toStdString();
    EXPECT_EQ(Station->Ebene(Buchung), 0);
    // The session's own cursors read the stored state again.
    Z->tblZahnkreuz.Refresh();
    EXPECT_TRUE(Z->tblZahnkreuz.IsEmpty());

    // The next run goes through and writes it all.
    Z->Failing.clear();
    THKPDruck(*Z).Drucken();
    EXPECT_EQ(Dialoge, 1);
    EXPECT_EQ(Station->Kreuze(Buchung), QStringList{S("1:K")});
}

// Printed from a therapy level, the run writes the crosses of the standard
// care and of that level and leaves the plan on the level it was printed from.
TEST_F(HkpSchreibenTest, PrintedFromATherapyLevelThePlanStaysOnThatLevel)
{
    EbeneSetzen(2);
    int EbeneBeimDialog = -1;
    DruckerDialogAusfuehren = [&](TQVPrinterDialog&) {
        ++Dialoge;
        EbeneBeimDialog = Station->Ebene(Buchung);
        return false;
    };
    THKPDruck(*Z).Drucken();
    EXPECT_EQ(Dialoge, 1);
    EXPECT_EQ(EbeneBeimDialog, 2);
    EXPECT_EQ(Station->Ebene(Buchung), 2);
    EXPECT_EQ(Z->AktuelleEbene(), 2);
    QStringList Kreuze = Station->Kreuze(Buchung);
    Kreuze.sort();
    EXPECT_EQ(Kreuze, (QStringList{S("1:K"), S("2:K")}));
}

}  // namespace
