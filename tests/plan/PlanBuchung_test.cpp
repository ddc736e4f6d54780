// The booking working copy: opening as a copy under the next number, the
// new booking, deletion, the practice lines and the booking's handlers.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/FestzuschussAblage.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"

#include <QDir>
#include <QMap>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {
const QChar CR(13);

// The real operations of this part, without a form.
class EchteSitzung : public TPlanSitzung {
public:
    // Left empty, so no messages are handled in the middle of a session's work.
    void NachrichtenVerarbeiten() override {}
};

using Werte = std::vector<std::pair<const char*, QVariant>>;

// Adds one row through a table of its own. The session's tables do not take part, so tests refresh
// them before they look for the new row there.
void Zeile(const char* Tabelle, const Werte& Felder)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QLatin1String(Tabelle));
    T.Open();
    T.Append();
    for (const auto& [Name, Wert] : Felder)
        T.FieldByName(QLatin1String(Name)).SetValue(Wert);
    T.Post();
}

void Leeren(const char* Tabelle)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QLatin1String(Tabelle));
    T.Open();
    // Deleting moves on to the next row, so the loop starts from the first again until the table
    // is empty.
    for (T.First(); !T.IsEmpty(); T.First())
        T.Delete();
}

// The rows of one booking as text, every field but the booking key and an
// auto-increment counter, sorted, so a copy compares equal to its source.
QStringList Zeilen(const char* Tabelle, const char* Schluessel, int Nummer)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QLatin1String(Tabelle));
    T.Open();
    QStringList Ergebnis;
    for (T.First(); !T.Eof(); T.Next()) {
        // Compares row by row instead of setting a range, so the helper needs no index and serves
        // tables with differing keys.
        if (T.FieldByName(QLatin1String(Schluessel)).AsInteger() != Nummer)
            continue;
        QStringList Felder;
        for (int i = 0; i < T.FieldCount(); ++i) {
            const TField& F = T.Fields(i);
            // The key differs between a booking and its copy, and so does a counter; with both
            // left out, the rows of 17 and 43 can be equal. The key's name is compared without
            // regard to case.
            if (F.FieldName().compare(QLatin1String(Schluessel), Qt::CaseInsensitive) == 0 ||
                F.DataType() == ftAutoInc)
                continue;
            Felder << F.FieldName() + QLatin1Char('=') + F.Value().toString();
        }
        Ergebnis << Felder.join(QLatin1Char('|'));
    }
    // The order of the rows carries no meaning here, so sorting keeps it from making two equal
    // sets differ.
    Ergebnis.sort();
    return Ergebnis;
}

// Pairs a table with the field that holds its booking number, since the tables spell that field
// differently.
struct TTab {
    const char* Tabelle;
    const char* Schluessel;
};
// The tables keyed by booking. The allowances in GZSRVPOS.DB are keyed by the voucher's reference
// and are therefore handled apart.
const TTab AlleTabellen[] = {
    {"BUCHUNG.DB", "Buchungs-Nr"},    {"GZSPlanung.db", "Buchung"},   {"GZSPlanWahl.db", "Buchung"},
    {"ZaGZSPlanWahl.db", "Buchung"},  {"GZSMaterial.db", "BuchungsNr"}, {"PHOTOS.DB", "Buchungs-Nr"},
    {"GZSKreuz.DB", "Buchung"},       {"GZSBILDER.DB", "Buchung"},    {"GZSPZEILEN.DB", "BuchungNr"},
    {"BUCHZUS.DB", "Buchungs-Nr"},    {"GZSLegende.db", "Buchung"},   {"GZSBZEILEN.DB", "RefNummer"},
    {"GZSZAZEILEN.DB", "RefNummer"},
};

class PlanBookingTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    std::unique_ptr<EchteSitzung> S;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenHost();
        // Emptied before the session is made, so the highest booking number, and with it the next
        // one, depends only on what the test writes.
        for (const TTab& T : AlleTabellen)
            Leeren(T.Tabelle);
        Leeren("GZSRVPOS.DB");
        S = std::make_unique<EchteSitzung>();
        S->Erstellen();
        Settings.DatenPfad = DataDir();
        QDir().mkpath(JoinPath(DataDir(), QStringLiteral("Photos")));
    }
    void TearDown() override
    {
        // The session goes before the base class takes down what it works on.
        S.reset();
        PlanSessionTest::TearDown();
    }

    // Stores a booking on level 2 with voucher 4711. Each booking made here shares that voucher,
    // which matters where allowances are deleted.
    void Buchung(int Nummer, int TypischeArbeit = 0, bool Praxis = true)
    {
        Zeile("BUCHUNG.DB", {{"Buchungs-Nr", Nummer}, {"PatientenName", "Erika Muster"}, {"Arbeitsart", "Krone"},
                             {"TypischeArbeit", TypischeArbeit}, {"PlanungNr", 2}, {"Praxis", Praxis},
                             {"BelegReferenz", 4711}, {"KoTr", 3}});
    }

    // Booking 17 with rows in every table, on levels 0, 2 and 3 where the
    // table has levels, and two picture files.
    void VolleBuchung17()
    {
        Buchung(17);
        // Level 1 is left out on purpose of the count: a copy has to bring all three levels, not
        // only level 2, which the booking names.
        for (int Ebene : {0, 2, 3}) {
            Zeile("GZSPlanung.db", {{"Buchung", 17}, {"PlanungNr", Ebene}, {"Zahn", 16}, {"Planung", 5}, {"Jumbo", 1}});
            Zeile("GZSPlanWahl.db",
                  {{"Buchung", 17}, {"PlanungNr", Ebene}, {"Jumbo", 1}, {"Zahn", 16}, {"Liste", 0}, {"Nummer", "0120"}});
            Zeile("ZaGZSPlanWahl.db",
                  {{"Buchung", 17}, {"PlanungNr", Ebene}, {"Jumbo", 2}, {"Zahn", 21}, {"Liste", 1}, {"Nummer", "91a"}});
            Zeile("GZSKreuz.DB", {{"Buchung", 17}, {"PlanungNr", Ebene}});
            Zeile("BUCHZUS.DB", {{"Buchungs-Nr", 17}, {"PlanungNr", Ebene}});
            Zeile("GZSBILDER.DB", {{"Buchung", 17}, {"PlanungNr", Ebene}});
            Zeile("GZSMaterial.db", {{"BuchungsNr", 17}, {"PlanungNr", Ebene}, {"LaborNr", "1"}, {"Liste", 0},
                                     {"Nummer", "M1"}, {"Kostentraeger", 1}});
            Zeile("GZSPZEILEN.DB", {{"BuchungNr", 17}, {"PlanungNr", Ebene}, {"Liste", 1}, {"Nummer", "13b"},
                                    {"Manuell", true}, {"Menge", 2.0}});
        }
        for (int Bild : {21, 32}) {
            Zeile("PHOTOS.DB", {{"Buchungs-Nr", 17}, {"Bild-Nr", Bild}});
            QFile F(JoinPath(DataDir(), QStringLiteral("Photos"), QStringLiteral("Photo17_%1.cmp").arg(Bild)));
            ASSERT_TRUE(F.open(QIODevice::WriteOnly));
            // The picture number goes into the content, so a copy stored under the wrong number
            // would not compare equal.
            F.write(QByteArray("LEAD") + QByteArray::number(Bild) + QByteArray(100, char(Bild)));
        }
    }

    // Opens with fixed patient and voucher data and returns the number of the working booking: a
    // new one for 0, otherwise that of the copy.
    int Oeffnen(int Nummer, const QString& Arbeitsart = QStringLiteral("Krone"))
    {
        return S->BuchungOeffnen(Nummer, QStringLiteral("K1"), QStringLiteral("Erika Muster"), QString(), Arbeitsart,
                                 4711, 0, 1, 19.0);
    }

    // A missing file also reads as empty, so a comparison of two pictures proves something only
    // after one was seen not to be empty.
    QByteArray Bild(int Buchung, int Nr)
    {
        QFile F(JoinPath(DataDir(), QStringLiteral("Photos"), QStringLiteral("Photo%1_%2.cmp").arg(Buchung).arg(Nr)));
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
};

TEST_F(PlanBookingTest, TheCopyOfBooking17With42TheHighestIs43WithEveryRowOfAllLevelsAndThePictureFiles)
{
    VolleBuchung17();
    // 42 is the highest number, so the copy of 17 must become 43 and not 18.
    Buchung(42);
    // Leftovers under 43 of an earlier failure go.
    Zeile("GZSLegende.db", {{"Buchung", 43}, {"PlanungNr", 1}, {"Planung", 9}});
    // Tooth 11 occurs nowhere in booking 17, so a row left over under 43 would make the comparison
    // below fail.
    Zeile("GZSPlanung.db", {{"Buchung", 43}, {"PlanungNr", 1}, {"Zahn", 11}, {"Planung", 9}, {"Jumbo", 1}});

    EXPECT_EQ(Oeffnen(17), 43);
    for (const TTab& T : AlleTabellen) {
        SCOPED_TRACE(T.Tabelle);
        // The booking's own row is left out of the comparison; its number and state are checked
        // further down.
        if (QLatin1String(T.Tabelle) == QLatin1String("BUCHUNG.DB"))
            continue;
        const QStringList Quelle = Zeilen(T.Tabelle, T.Schluessel, 17);
        // Three tables are expected to be empty under 43. For the legend this also proves that the
        // leftover row written above was cleared.
        const bool Kopiert = QByteArray(T.Tabelle) != "GZSLegende.db" && QByteArray(T.Tabelle) != "GZSBZEILEN.DB" &&
                             QByteArray(T.Tabelle) != "GZSZAZEILEN.DB";
        EXPECT_EQ(Zeilen(T.Tabelle, T.Schluessel, 43), Kopiert ? Quelle : QStringList());
    }
    // The counts keep the comparison honest, as two empty lists would be equal too.
    EXPECT_EQ(Zeilen("GZSPlanWahl.db", "Buchung", 43).size(), 3);  // levels 0, 2 and 3
    EXPECT_EQ(Zeilen("GZSKreuz.DB", "Buchung", 43).size(), 3);
    for (int Nr : {21, 32}) {
        EXPECT_FALSE(Bild(17, Nr).isEmpty());
        EXPECT_EQ(Bild(43, Nr), Bild(17, Nr));
    }
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger(), 43);
    EXPECT_EQ(S->tblBuchung.State(), dsBrowse);
    // The flag makes further opens do nothing, so it must be down again once the open is complete.
    EXPECT_FALSE(S->InternesSchreiben);
}

TEST_F(PlanBookingTest, OpeningEdgeCases)
{
    struct Fall {
        const char* Name;
        // The booking asked for: 0 for none, 9 for one whose own row is gone, 5 for one that
        // exists.
        int Gegeben;
        bool Typisch;
        int Erwartet;
        int TypischNachher;
    };
    // An empty table gives 1; a booking that is gone gives a new one; a
    // typical work's copy stays one, any other copy is none.
    const Fall Faelle[] = {
        {"leer", 0, false, 1, 0},
        {"verschwunden", 9, false, 1, 0},
        {"typisch", 5, true, 6, 1},
        {"gewoehnlich", 5, false, 6, 0},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        for (const TTab& T : AlleTabellen)
            Leeren(T.Tabelle);
        // Booking 5 gets its own row. For 9 only a plan row is written, which leaves a number with
        // details but no booking.
        if (F.Gegeben == 5)
            Buchung(5, F.Typisch ? 1 : 0);
        else if (F.Gegeben == 9)
            Zeile("GZSPlanung.db", {{"Buchung", 9}, {"PlanungNr", 1}, {"Zahn", 11}, {"Planung", 9}, {"Jumbo", 1}});
        // The rows were changed through other tables, so the session's booking table has to read
        // them again before the open.
        S->tblBuchung.Refresh();
        // With 5 as the highest number the copy becomes 6; with no booking stored at all,
        // numbering starts at 1, also when 9 was asked for.
        EXPECT_EQ(Oeffnen(F.Gegeben), F.Erwartet);
        EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger(), F.TypischNachher);
        EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("BelegReferenz")).AsInteger(), 4711);
        // The plan row without a booking must be gone as well, or it would turn up when number 9
        // is given out again.
        EXPECT_TRUE(Zeilen("GZSPlanung.db", "Buchung", 9).isEmpty());
    }
}

TEST_F(PlanBookingTest, ANewBookingTakesTheNewRecordValues)
{
    // The values differ from one another, so a field filled from the wrong parameter is noticed.
    SetParam(H->tblParam, "GZSKoTr", 4);
    SetParam(H->tblParam, "GZSKoTrPraxis", 5);
    SetParam(H->tblParam2, "VorgabePlanungNr", 3);
    SetParam(H->tblParam2, "KPREFAuto", 0);
    // True and false alternate, so a switch copied into its neighbour's field would show.
    Settings.PlanFun = true;
    Settings.PlanAest = false;
    Settings.PlanLabor = true;
    Settings.PlanPraxis = false;
    Settings.PlanWahlpos = true;
    Oeffnen(0);
    const TTable& B = S->tblBuchung;
    auto I = [&](const char* N) { return B.FieldByName(QLatin1String(N)).AsInteger(); };
    auto W = [&](const char* N) { return B.FieldByName(QLatin1String(N)).AsBoolean(); };
    EXPECT_EQ(I("KoTr"), 4);
    EXPECT_EQ(I("KoTrPraxis"), 5);
    EXPECT_EQ(I("PlanungNr"), 3);
    EXPECT_EQ(I("LaborTyp"), 19);
    EXPECT_EQ(I("PlanungRV"), 1);
    EXPECT_EQ(I("TypischeArbeit"), 0);
    // These fields must hold 0 in a new booking, whatever the parameters say.
    for (const char* N : {"Intermediat", "Unfall", "Unbrauchbar", "Versorgungsleiden", "Alter", "NEM",
                          "Direktauszahlung"})
        EXPECT_EQ(I(N), 0) << N;
    EXPECT_TRUE(W("Funktion"));
    EXPECT_FALSE(W("Aest"));
    EXPECT_TRUE(W("Labor"));
    EXPECT_FALSE(W("Praxis"));
    EXPECT_TRUE(W("Wahlpos"));
    EXPECT_FALSE(W("GrafikVorhanden"));
    // Level 3 without level-1 records: the statutory reference is derived
    // automatically only when the parameter asks for it.
    EXPECT_FALSE(S->Anzeige.chbKPREF.Checked);
    // Level 3 and the lack of level 1 records stay as they were; only the parameter changes, so it
    // alone accounts for the box being ticked after the next open.
    SetParam(H->tblParam2, "KPREFAuto", 1);
    // Opening on the chart tab also resets the chart's display options.
    S->Anzeige.AktiveSeite = TPlanSeite::tshZahnschemaPhoto;
    // Set against the expected value beforehand, so the reset by the open becomes visible.
    S->ZahnSchemaPhoto().PrFrei = true;
    Settings.PrOhneZK = true;
    Oeffnen(0);
    EXPECT_TRUE(S->Anzeige.chbKPREF.Checked);
    EXPECT_FALSE(S->ZahnSchemaPhoto().PrFrei);
    EXPECT_EQ(S->ZahnSchemaPhoto().Color, TColor(0xFFFFFF));
    EXPECT_TRUE(S->ZahnSchemaPhoto().PrOhneZK);
    // While the screen writes the booking itself, an open changes nothing
    // and answers the booking shown.
    const int Gezeigt = S->GezeigteBuchung();
    S->InternesSchreiben = true;
    EXPECT_EQ(Oeffnen(0), Gezeigt);
    // A new booking would have taken the next number, so no row there proves that nothing was
    // created.
    EXPECT_EQ(Zeilen("BUCHUNG.DB", "Buchungs-Nr", Gezeigt + 1).size(), 0);
    S->InternesSchreiben = false;
}

// A copy that breaks off half way must leave nothing under the new number, neither rows nor files,
// and must not alter booking 17. The cause reaches the user as one message and the caller as
// EBuchungKopieren.
TEST_F(PlanBookingTest, AFailedCopyRollsBackWholeShowsWhyAndLeavesTheStoredBookingAsItWas)
{
    VolleBuchung17();
    QStringList Vorher;
    for (const TTab& T : AlleTabellen)
        Vorher << Zeilen(T.Tabelle, T.Schluessel, 17);
    // Called with a table's name while copying. Throwing at GZSKreuz.DB imitates a full disk in
    // the middle of the work.
    S->KopierSchritt = [](const QString& Tabelle) {
        if (Tabelle == QLatin1String("GZSKreuz.DB"))
            throw EDatabaseError(QStringLiteral("Datenträger voll."));
    };
    // The engine's exception is turned into the copy's own type, so a caller can tell a failed
    // copy from other database errors.
    EXPECT_THROW(Oeffnen(17), EBuchungKopieren);
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_EQ(MsgTexts().first(),
              QStringLiteral("Die Planung konnte nicht temporär gesichert werden!") + CR + CR +
                  QStringLiteral("Datenträger voll."));
    // 18 is the number the copy would have had, one above 17.
    for (const TTab& T : AlleTabellen)
        EXPECT_TRUE(Zeilen(T.Tabelle, T.Schluessel, 18).isEmpty()) << T.Tabelle;
    // The two files are the originals of booking 17; any picture already copied has to be removed,
    // as a database rollback does not reach files.
    EXPECT_EQ(QDir(JoinPath(DataDir(), QStringLiteral("Photos"))).entryList(QDir::Files).size(), 2);
    QStringList Nachher;
    for (const TTab& T : AlleTabellen)
        Nachher << Zeilen(T.Tabelle, T.Schluessel, 17);
    EXPECT_EQ(Nachher, Vorher);
    EXPECT_FALSE(S->InternesSchreiben);
    // The number is free again.
    S->KopierSchritt = nullptr;
    // The failed attempt uses up no number, so the repeated open gets 18 as well.
    EXPECT_EQ(Oeffnen(17), 18);
}

// The shared data marks which copy stands for which booking, so that the
// station meeting the copy of a session that died removes it. The mark stands
// once the copy is committed, even when the next write of the open fails; a
// copy that fails leaves the mark of the copy shown before.
TEST_F(PlanBookingTest, TheWorkingCopyIsMarkedWithItsCommitAndAFailedCopyKeepsTheFormerMark)
{
    VolleBuchung17();
    // "copy:stored" of every mark.
    auto Marken = [] {
        QStringList L;
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSKOPIE.DB"));
        T.Open();
        for (T.First(); !T.Eof(); T.Next())
            L << T.FieldByName(QStringLiteral("Kopie")).AsString() + QLatin1Char(':') +
                     T.FieldByName(QStringLiteral("Buchung")).AsString();
        return L;
    };

    // The copy itself still succeeds; the booking's first post afterwards fails. That is why the
    // plain EDatabaseError arrives here and not EBuchungKopieren.
    S->tblBuchung.BeforePost = [](TDataSet&) { throw EDatabaseError(QStringLiteral("Datenträger voll.")); };
    EXPECT_THROW(Oeffnen(17), EDatabaseError);
    S->tblBuchung.BeforePost = nullptr;
    // The copy was already committed and therefore stays, which is exactly the case in which a
    // mark is needed to find it again.
    ASSERT_EQ(Zeilen("BUCHUNG.DB", "Buchungs-Nr", 18).size(), 1);
    // Copy 18 stands for stored booking 17.
    EXPECT_EQ(Marken(), QStringList{QStringLiteral("18:17")});

    // This time the failure falls inside the copy, so its own mark must vanish with it while the
    // one for 18 remains.
    S->KopierSchritt = [](const QString& Tabelle) {
        if (Tabelle == QLatin1String("GZSKreuz.DB"))
            throw EDatabaseError(QStringLiteral("Datenträger voll."));
    };
    EXPECT_THROW(Oeffnen(17), EBuchungKopieren);
    S->KopierSchritt = nullptr;
    EXPECT_EQ(Marken(), QStringList{QStringLiteral("18:17")});
}

// Allowances belong to the voucher and not to the booking, so deleting a booking leaves them
// unless the last argument asks for their removal.
TEST_F(PlanBookingTest, DeletingABookingRemovesEveryRowAndPictureAndTheFixedAllowanceOnlyWhenAsked)
{
    VolleBuchung17();
    Zeile("GZSLegende.db", {{"Buchung", 17}, {"PlanungNr", 1}, {"Planung", 9}});
    Zeile("GZSRVPOS.DB", {{"Referenz", 4711}, {"PlanungNr", 1}, {"RVNummer", 1}});
    // Shares voucher 4711 with booking 17, so the allowance must survive the first deletion for
    // the benefit of this one.
    Buchung(18);
    Zeile("GZSPlanung.db", {{"Buchung", 18}, {"PlanungNr", 1}, {"Zahn", 11}, {"Planung", 9}, {"Jumbo", 1}});
    EXPECT_TRUE(S->BuchungLoeschen(17, true, false));
    for (const TTab& T : AlleTabellen)
        EXPECT_TRUE(Zeilen(T.Tabelle, T.Schluessel, 17).isEmpty()) << T.Tabelle;
    EXPECT_TRUE(Bild(17, 21).isEmpty());
    EXPECT_EQ(Zeilen("GZSRVPOS.DB", "Referenz", 4711).size(), 1);
    // Rows of another booking must not be caught by the deletion of 17.
    EXPECT_EQ(Zeilen("GZSPlanung.db", "Buchung", 18).size(), 1);
    // With the last argument true, the allowances are found through the voucher reference that
    // booking 18 carries.
    EXPECT_TRUE(S->BuchungLoeschen(18, true, true));
    EXPECT_TRUE(Zeilen("GZSRVPOS.DB", "Referenz", 4711).isEmpty());
    EXPECT_TRUE(Zeilen("GZSPlanung.db", "Buchung", 18).isEmpty());
}

// The fixed-allowance rows are the voucher's, shared by copy and stored
// plan: the copy sets the stored ones aside, where no reader of the voucher's
// rows meets them. Any change of the live rows is told apart from them; only
// the copy they were set aside for puts them back, and the other voucher's
// rows stay as they are. Deleting the booking with its allowances takes the
// rows set aside as well.
TEST_F(PlanBookingTest, TheCopySetsTheVouchersAllowancesAsideAndOnlyItsDiscardPutsThemBack)
{
    VolleBuchung17();
    Zeile("GZSRVPOS.DB", {{"Referenz", 4711}, {"PlanungNr", 0}, {"RVNummer", "2.1"}, {"Menge", 1.0}, {"Zaehne", "11"}});
    Zeile("GZSRVPOS.DB", {{"Referenz", 4711}, {"PlanungNr", 0}, {"RVNummer", "2.7"}, {"Menge", 3.0}});
    // Has the same class "2.1" under another voucher, so a match by class alone would damage it.
    Zeile("GZSRVPOS.DB", {{"Referenz", 815}, {"PlanungNr", 0}, {"RVNummer", "2.1"}, {"Menge", 2.0}});
    const QStringList Gespeichert = Zeilen("GZSRVPOS.DB", "Referenz", 4711);
    const QStringList Fremd = Zeilen("GZSRVPOS.DB", "Referenz", 815);
    // Opening the copy is what sets the allowances aside; the test does not ask for it itself.
    const int Kopie = Oeffnen(17);
    TFestzuschussAblage Ablage(4711);
    ASSERT_TRUE(Ablage.Abgelegt(Kopie));
    // Setting aside works by copying: the live rows stay in place for the plan that is open.
    EXPECT_EQ(Zeilen("GZSRVPOS.DB", "Referenz", 4711), Gespeichert);

    // Changes one field of a live row, or deletes the row when Feld is null. The FindKey values
    // follow the index order of voucher, level and class.
    auto Aendern = [](const char* Klasse, const char* Feld, const QVariant& Wert) {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSRVPOS.DB"));
        T.SetIndexFieldNames(QStringLiteral("Referenz;PlanungNr;RVNummer"));
        T.Open();
        ASSERT_TRUE(T.FindKey({4711, 0, QLatin1String(Klasse)}));
        if (!Feld) {
            T.Delete();
            return;
        }
        T.Edit();
        T.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        T.Post();
    };
    struct Fall {
        const char* Name;
        std::function<void()> Tun;
    };
    // The cases cover a changed value, a changed mark, a changed text, a lost row and an
    // additional one, so a comparison of quantities or row counts alone would not be enough.
    const Fall Faelle[] = {
        {"quantity by hand", [&] { Aendern("2.7", "Menge", 4.0); }},
        {"only the hand mark", [&] { Aendern("2.1", "Manuell", true); }},
        {"reason typed", [&] { Aendern("2.1", "Begruendung", QStringLiteral("Lückengebiss")); }},
        {"row deleted", [&] { Aendern("2.7", nullptr, {}); }},
        {"row added", [] { Zeile("GZSRVPOS.DB", {{"Referenz", 4711}, {"PlanungNr", 0}, {"RVNummer", "3.1"}}); }},
    };
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        C.Tun();
        // A different copy's number must be refused, and the check after it proves that the
        // changed rows were left alone.
        EXPECT_FALSE(Ablage.Zuruecklegen(Kopie + 1));
        EXPECT_NE(Zeilen("GZSRVPOS.DB", "Referenz", 4711), Gespeichert);
        EXPECT_TRUE(Ablage.Zuruecklegen(Kopie));
        EXPECT_EQ(Zeilen("GZSRVPOS.DB", "Referenz", 4711), Gespeichert);
        EXPECT_EQ(Zeilen("GZSRVPOS.DB", "Referenz", 815), Fremd);
        // The rows set aside are kept under the voucher's negated number, -4711, and have to be
        // gone from there once they are back in place.
        EXPECT_TRUE(Zeilen("GZSRVPOS.DB", "Referenz", -4711).isEmpty());
        EXPECT_FALSE(Ablage.Abgelegt(Kopie));
        // Putting back uses up the rows set aside, so they are stored anew for the next case.
        Ablage.Beiseitelegen(Kopie);
    }

    // Drops the rows set aside without touching the live ones; after that there is nothing left to
    // put back.
    Ablage.Verwerfen();
    EXPECT_FALSE(Ablage.Zuruecklegen(Kopie));
    EXPECT_TRUE(Zeilen("GZSRVPOS.DB", "Referenz", -4711).isEmpty());
    EXPECT_EQ(Zeilen("GZSRVPOS.DB", "Referenz", 4711), Gespeichert);

    Ablage.Beiseitelegen(Kopie);
    // Deleting with allowances has to reach both sets, under 4711 and under -4711, and still spare
    // voucher 815.
    EXPECT_TRUE(S->BuchungLoeschen(Kopie, true, true));
    EXPECT_TRUE(Zeilen("GZSRVPOS.DB", "Referenz", -4711).isEmpty());
    EXPECT_TRUE(Zeilen("GZSRVPOS.DB", "Referenz", 4711).isEmpty());
    EXPECT_EQ(Zeilen("GZSRVPOS.DB", "Referenz", 815), Fremd);
}

TEST_F(PlanBookingTest, DeletingAPlanRecordOnTooth16DeletesEveryOptionalPositionOfTooth16OnThatLevelInBothTables)
{
    Buchung(17);
    // Two levels times two teeth give four rows in each table. Only level 2 with tooth 16 may go,
    // which leaves three.
    for (int Ebene : {1, 2})
        for (int Zahn : {16, 17}) {
            Zeile("GZSPlanWahl.db", {{"Buchung", 17}, {"PlanungNr", Ebene}, {"Jumbo", 7}, {"Zahn", Zahn}, {"Liste", 0},
                                     {"Nummer", "1"}});
            Zeile("ZaGZSPlanWahl.db", {{"Buchung", 17}, {"PlanungNr", Ebene}, {"Jumbo", 8}, {"Zahn", Zahn},
                                       {"Liste", 0}, {"Nummer", "1"}});
        }
    // Its Jumbo is 1 while the optional positions carry 7 and 8, so they can be matched only by
    // level and tooth.
    Zeile("GZSPlanung.db", {{"Buchung", 17}, {"PlanungNr", 2}, {"Zahn", 16}, {"Planung", 5}, {"Jumbo", 1}});
    TTable P;
    P.SetDatabaseName(QStringLiteral("Daruze"));
    P.SetTableName(QStringLiteral("GZSPlanung.db"));
    P.Open();
    P.First();
    // The handler is called directly with a table standing on the record, so the effect seen comes
    // from it alone and the plan record itself is not deleted.
    S->tblPlanungBeforeDelete(P);
    for (const char* T : {"GZSPlanWahl.db", "ZaGZSPlanWahl.db"}) {
        const QStringList Rest = Zeilen(T, "Buchung", 17);
        EXPECT_EQ(Rest.size(), 3) << T;
        for (const QString& R : Rest)
            EXPECT_FALSE(R.contains(QStringLiteral("PlanungNr=2")) && R.contains(QStringLiteral("Zahn=16"))) << T;
    }
}

TEST_F(PlanBookingTest, OnlyPracticeLinesEnteredOrChangedByHandSurviveASaveAndLoadOnlyWithThePracticeSwitch)
{
    // The practice costing gives the position table its fields; these are
    // the ones the lines travel in.
    TTempTable& Z = S->tblTZaPos;
    // The fields must exist before the open, because opening loads the stored practice lines into
    // this table.
    for (const auto& [Name, Typ] : std::initializer_list<std::pair<const char*, TFieldType>>{
             {"PlanungNr", ftInteger}, {"Liste", ftSmallint}, {"Nummer", ftString}, {"KoTr", ftSmallint},
             {"Changed", ftBoolean}, {"Manuell", ftBoolean}, {"Menge", ftFloat}, {"Faktor", ftFloat},
             {"Punkte", ftFloat}, {"Abdingung", ftSmallint}, {"Kenner", ftSmallint}, {"Counter", ftAutoInc}})
        Z.AddDataField(QLatin1String(Name), Typ, Typ == ftString ? 5 : 0);
    VolleBuchung17();
    EXPECT_EQ(Oeffnen(17), 18);
    // One line from each of the levels 0, 2 and 3, all marked as entered by hand.
    EXPECT_EQ(Z.RecordCount(), 3);
    auto Neu = [&](const char* Nummer, bool Manuell, bool Changed) {
        Z.Append();
        Z.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(2);
        Z.FieldByName(QStringLiteral("Liste")).SetAsInteger(1);
        Z.FieldByName(QStringLiteral("Nummer")).SetAsString(QLatin1String(Nummer));
        Z.FieldByName(QStringLiteral("Manuell")).SetAsBoolean(Manuell);
        Z.FieldByName(QStringLiteral("Changed")).SetAsBoolean(Changed);
        Z.Post();
    };
    // "01" is neither entered nor changed by hand and must be dropped by the save; "02" counts as
    // changed and must be kept.
    Neu("01", false, false);
    Neu("02", false, true);
    S->PraxisZeilenSpeichern();
    const QStringList Gespeichert = Zeilen("GZSPZEILEN.DB", "BuchungNr", 18);
    // The three lines loaded from the copy plus "02" make four.
    EXPECT_EQ(Gespeichert.size(), 4);
    // The closing bar ends the value, so only the number "01" itself matches and not a longer one
    // beginning with it.
    EXPECT_FALSE(Gespeichert.join(QLatin1Char(' ')).contains(QStringLiteral("Nummer=01|")));

    // The practice switch is off in this booking. Its stored line must not be loaded, and the
    // lines of the booking open before must be gone from the table.
    Buchung(30, 0, false);
    Zeile("GZSPZEILEN.DB", {{"BuchungNr", 30}, {"PlanungNr", 1}, {"Liste", 1}, {"Nummer", "13b"}, {"Manuell", true}});
    Oeffnen(30);
    EXPECT_EQ(Z.RecordCount(), 0);
}

// A stored practice line takes its kind (1 material, 0 service) from the
// practice article it names; a line whose article is gone counts as a
// service. The print and the sums tell materials from services by it.
TEST_F(PlanBookingTest, ReloadedPracticeLinesTakeTheirKindFromTheirArticle)
{
    TTempTable& Z = S->tblTZaPos;
    for (const auto& [Name, Typ] : std::initializer_list<std::pair<const char*, TFieldType>>{
             {"PlanungNr", ftInteger}, {"Liste", ftSmallint}, {"Nummer", ftString}, {"KoTr", ftSmallint},
             {"Changed", ftBoolean}, {"Manuell", ftBoolean}, {"Menge", ftFloat}, {"Faktor", ftFloat},
             {"Punkte", ftFloat}, {"Abdingung", ftSmallint}, {"Kenner", ftSmallint}, {"Counter", ftAutoInc}})
        Z.AddDataField(QLatin1String(Name), Typ, Typ == ftString ? 5 : 0);
    // The kind is looked up in the practice catalogue, so this table must be open or the test
    // would say nothing about the lookup.
    ASSERT_TRUE(GzsDB && GzsDB->tblZaArtikel.Active());
    Buchung(17);
    // "M99" of list 1 is a material of the practice catalogue.
    for (const char* Nummer : {"M99", "XX9"})
        Zeile("GZSPZEILEN.DB", {{"BuchungNr", 17}, {"PlanungNr", 2}, {"Liste", 1}, {"Nummer", Nummer},
                                {"Manuell", true}, {"Menge", 1.0}});
    Oeffnen(17);
    // Collected by number, so the comparison does not depend on the order in which the lines were
    // loaded.
    QMap<QString, int> Kenner;
    for (Z.First(); !Z.Eof(); Z.Next())
        Kenner[Z.FieldByName(QStringLiteral("Nummer")).AsString()] = Z.FieldByName(QStringLiteral("Kenner")).AsInteger();
    // "M99" is found and gives 1; "XX9" names no article and falls back to 0.
    EXPECT_EQ(Kenner, (QMap<QString, int>{{QStringLiteral("M99"), 1}, {QStringLiteral("XX9"), 0}}));
}

TEST_F(PlanBookingTest, SavingATypicalWorkStoresTheChartsPictureAndDropsPatientAndVoucher)
{
    const struct {
        const char* Name;
        int TypischeArbeit;
        // Drives all the opposite expectations below: a typical work gains the picture and loses
        // the patient's name, while a patient's plan does the reverse.
        bool Bild;
    } Faelle[] = {{"typical work", 1, true}, {"patient's plan", 0, false}};
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        Leeren("BUCHUNG.DB");
        Buchung(30, Fall.TypischeArbeit);
        // The row was written through another table, so the session has to read again before it
        // can be found.
        S->tblBuchung.Refresh();
        ASSERT_TRUE(S->tblBuchung.FindKey({30}));
        // The picture is taken from the chart, so the chart must be active before the save.
        ASSERT_TRUE(S->ZahnSchemaPhoto().GetActive());
        // Besides the practice lines, this save also brings the booking's chart picture and
        // patient data into their final state.
        S->PraxisZeilenSpeichern();
        // Reads through a separate table, so the checks see what was stored and not values still
        // held in the session's record.
        TTable B;
        B.SetDatabaseName(QStringLiteral("Daruze"));
        B.SetTableName(QStringLiteral("BUCHUNG.DB"));
        B.Open();
        ASSERT_TRUE(B.Locate(QStringLiteral("Buchungs-Nr"), 30, {}));
        const QByteArray Bild = B.FieldByName(QStringLiteral("ZahnschemaPhoto")).Value().toByteArray();
        EXPECT_EQ(!Bild.isEmpty(), Fall.Bild);
        EXPECT_TRUE(B.FieldByName(QStringLiteral("Zahnschema")).IsNull());
        EXPECT_EQ(B.FieldByName(QStringLiteral("GrafikVorhanden")).AsBoolean(), Fall.Bild);
        EXPECT_EQ(B.FieldByName(QStringLiteral("PatientenName")).AsString().isEmpty(), Fall.Bild);
        if (Fall.Bild) {
            // The stored bytes must equal a picture drawn afresh from the same chart, so that
            // drawing has to give the same result twice.
            EXPECT_EQ(Bild, S->SchemaBild());
        }
    }
}

// Another station holding BUCHUNG.DB in a write transaction until told.
QUORBEL_CHILD_ENTRY(BookingWriteHolder)
{
    // A session of its own in a separate process makes the engine treat this as another station.
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    Db.Open();
    Db.StartTransaction();
    Db.LockTableForWrite(QStringLiteral("BUCHUNG.DB"));
    // Reported only after the lock is held; the test waits for this word, so its post is sure to
    // meet the lock.
    ChildSay(QStringLiteral("holding"));
    // Keeps the transaction open until the test sends a line.
    ChildHear();
    // Nothing was written, so giving up the transaction merely frees the table.
    Db.Rollback();
    return 0;
}

TEST_F(PlanBookingTest, AFailingBookingPostIsNoLongerAbandonedSilentlyItShowsTheEnginesErrorAndKeepsTheEdit)
{
    Buchung(17);
    S->tblBuchung.Refresh();
    ASSERT_TRUE(S->tblBuchung.FindKey({17}));
    ChildProcess Andere;
    ASSERT_TRUE(Andere.Start(QStringLiteral("BookingWriteHolder"), {DataDir()}));
    // Waiting here orders the two processes; without it the post could get through before the lock
    // exists.
    ASSERT_EQ(Andere.ReadLine(20000), QStringLiteral("holding")) << Andere.StandardError().toStdString();
    // The other station's lock does not hinder the start of an edit; it is the post that fails.
    S->tblBuchung.Edit();
    S->tblBuchung.FieldByName(QStringLiteral("PatientenName")).SetAsString(QStringLiteral("Max"));
    try {
        S->tblBuchung.Post();
        // Reached only if no exception came, and makes the test fail in that case.
        ADD_FAILURE() << "the post went through";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::Busy);
        EXPECT_TRUE(E.Message().contains(QStringLiteral("BUCHUNG.DB")));
    }
    // The edit must remain open, so the name typed is still there for another attempt.
    EXPECT_EQ(S->tblBuchung.State(), dsEdit);
    // The close tells the user with the engine's words.
    S->FormClose(0, 0, 0, 800, 600);
    // The table is still locked while the form closes, so its attempt to store fails as well and
    // must yield one message, no more.
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts().first().contains(QStringLiteral("von einer anderen Station belegt")));
    // Ends the wait in the other process, which then rolls back and exits.
    Andere.WriteLine(QStringLiteral("end"));
}
}  // namespace
