// Placing planning items on the demonstration catalogue: the plan record, the
// rules with their messages, spans and jaws, clearing, the helpers the costing
// shares and the jumbo choice.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/TdlgJumboAuswahl.h"
#include "platform/engine/EDatabaseError.h"
#include "tests/support/MsgScript.h"
#include "tests/support/QtPrint.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace {
// The expected messages break their lines with a bare carriage return and no line feed, so texts
// are joined with this character. The messages of the group rule table write the same break as
// "\r" inside the literal.
const QChar CR(13);

// The real placement; the parts it calls that are built elsewhere are recorded.
class PlatzSitzung : public RecordingSession {
public:
    // Holds the calls of the three overrides below in the order they come. Tests compare the whole
    // list or filter it by the name in front, so the exact format of each string counts. Clear it
    // just before the action under test, or the events of the setup clicks are compared too.
    QStringList Ereignisse;
    // Logs the undo step, the joined flag as 0 or 1 and the tooth of the row tblPlanung stands on
    // at the moment of the call. A first single click on tooth 14 gives "UndoMerken(0,0,14)".
    // Tests cut the tooth out behind the second comma, so the order of the three values must stay.
    void UndoMerken(bool Verbinden) override
    {
        Ereignisse << QStringLiteral("UndoMerken(%1,%2,%3)")
                          .arg(UndoSchritt)
                          .arg(Verbinden)
                          .arg(tblPlanung.FieldByName(QStringLiteral("Zahn")).AsInteger());
    }
    // The second value is not an argument but the state of UndoVerbinden during the call.
    // "ReferenzJumbosEinfuegen(14,1)" thus shows that records added here would join the undo step
    // of the click that caused them.
    void ReferenzJumbosEinfuegen(int Zahn) override
    {
        Ereignisse << QStringLiteral("ReferenzJumbosEinfuegen(%1,%2)").arg(Zahn).arg(UndoVerbinden);
    }
    // Logs the span and the jumbo and chooses nothing, so a placing test needs no scripted answer
    // for optional positions. A click on one tooth comes through as a span of that tooth alone,
    // for example "14,14,101".
    void ZusatzleistungenWaehlen(int Von, int Bis, int Jumbo) override
    {
        Ereignisse << QStringLiteral("ZusatzleistungenWaehlen(%1,%2,%3)").arg(Von).arg(Bis).arg(Jumbo);
    }
};

using Satz = PlanSatzDaten;

// Gives each test a session of its own on a fresh booking that stands on level 2, with every tooth
// allowed. Tests usually store a starting state with Einfuegen, choose an item with WaehleSymbol,
// act through Klick or Ziehen and then read the stored records back with Saetze or Zaehne.
// Questions the action will raise have to be scripted before it. The session's own log and the
// shared Calls list tell which steps ran and in what order.
class PlacementTest : public PlanSessionTest {
protected:
    // A second, typed pointer to the object that Session owns, so it must not be deleted. It goes
    // stale if a test puts another session into Session.
    PlatzSitzung* S = nullptr;
    // The booking that Einfuegen writes to and Saetze reads from. A test that appends another
    // booking must set it anew, or both helpers go on working on the first one.
    int Buchung = 0;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost();
        Session = std::make_unique<PlatzSitzung>();
        // The call list is attached before Erstellen and emptied after it, so whatever gets
        // recorded while the session is built does not show up in a test's expectations.
        Session->Calls = &Calls;
        Session->Erstellen();
        Calls.clear();
        S = static_cast<PlatzSitzung*>(Session.get());
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"), 0, 2);
        // Allows the 32 teeth 11 to 18, 21 to 28, 31 to 38 and 41 to 48; quadrant 2 and position 3
        // make 23. Without the flag, a click on a treatment level is refused with a beep unless
        // the cost bearer or an agreement permits it.
        for (int Q = 1; Q <= 4; ++Q)
            for (int N = 1; N <= 8; ++N)
                S->ZahnSchemaPhoto().SetZahnAllowed(Q * 10 + N, true);
    }

    // Levels 0 and 100 are findings levels, 1 is the standard care, and from 2 on come the therapy
    // plans, numbered one lower: level 2 is the "1. Therapieplan", level 4 the "3. Therapieplan".
    void Ebene(int Stufe) { EbeneSetzen(Stufe); }

    // Stores the records without a click, so states can be set up that a click would refuse or ask
    // about. A record starts with level, tooth, symbol, jumbo and group, and an export code may
    // follow.
    void Einfuegen(const QList<Satz>& Saetze) { PlanSaetzeEinfuegen(Buchung, Saetze); }

    // The records of a level as "tooth:symbol:jumbo:index", by tooth and index.
    QStringList Saetze(int Stufe)
    {
        // A table object of its own reads what is really stored and leaves the cursor of the
        // session's tblPlanung where it is.
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSPlanung.db"));
        T.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;ZahnIndex"));
        T.Open();
        // The range gives only the first two of the four index fields, with the same lower and
        // upper bound. That keeps the rows of one booking and level, and the rest of the index
        // sorts them by tooth and then by index on the tooth.
        T.SetRange({Buchung, Stufe}, {Buchung, Stufe});
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            L << QStringLiteral("%1:%2:%3:%4")
                     .arg(T.FieldByName(QStringLiteral("Zahn")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("Planung")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("Jumbo")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("ZahnIndex")).AsInteger());
        return L;
    }
    // Gives one entry for each record, not for each tooth: two records on tooth 15 make {15, 15}.
    // Tests rely on this when they count the records of a tooth with count().
    QList<int> Zaehne(int Stufe)
    {
        QList<int> L;
        for (const QString& Z : Saetze(Stufe))
            L << Z.section(QLatin1Char(':'), 0, 0).toInt();
        return L;
    }

    // Goes through the chart's click handler, so all rules and messages apply. Besides tooth
    // numbers it takes 1 for the whole upper jaw and -1 for the whole lower jaw.
    void Klick(int Zahn, TShiftState Shift = {}) { S->ZahnSchemaZahnClick(nullptr, Zahn, Shift); }

    // A point of the chart picture that hits the tooth.
    QPoint Punkt(int Zahn)
    {
        // Asks the chart's own hit test instead of trusting the rectangle, since not every point
        // of a bounding rectangle need belong to its tooth. The search starts on the middle row
        // and moves outwards by D rows both up and down, and the first hit wins.
        const TZahnschemaPhoto& C = S->ZahnSchemaPhoto();
        const QRect R = C.GetZahnRect(Zahn);
        for (int Y = R.center().y(), D = 0; D < R.height(); ++D)
            for (int X = R.left(); X <= R.right(); ++X)
                for (int Dy : {D, -D})
                    if (C.GetZahnNo(X, Y + Dy) == Zahn)
                        return {X, Y + Dy};
        // The failure is not fatal: the test is marked as failed but runs on with the point (0,
        // 0), so later failures of the same test may only be a consequence of this one.
        ADD_FAILURE() << "no point on tooth " << Zahn;
        return {};
    }
    // Sends only the press and the release, with no move between them, so the span has to follow
    // from the teeth under these two points. Both points are looked up before the press.
    void Ziehen(int Von, int Bis)
    {
        const QPoint A = Punkt(Von), B = Punkt(Bis);
        S->ZahnSchemaPhotoMouseDown(mbLeft, {}, A.x(), A.y());
        S->ZahnSchemaMouseUp(mbLeft, {}, B.x(), B.y());
    }

    // Writes straight to the catalogue through its own table object. Tables that are already open
    // are refreshed by the tests afterwards, before the new row is relied on. Fields not named in
    // Werte stay unset, which matters for rows that mean something else with a customer filled in.
    void Katalogzeile(const char* Tabelle, const QVariantMap& Werte)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("VozevaRaved"));
        T.SetTableName(QLatin1String(Tabelle));
        T.Open();
        T.Append();
        for (auto It = Werte.begin(); It != Werte.end(); ++It)
            T.FieldByName(It.key()).SetValue(It.value());
        T.Post();
    }
};

// ---------------------------------------------------------------------------

TEST_F(PlacementTest, ACrownOnLevelTwoWritesTheRecordOfTheDataModelAndDrawsItsSymbol)
{
    // The two flags of the booking get different values, so the record below proves that each was
    // taken over from its own field.
    S->tblBuchung.Edit();
    S->tblBuchung.FieldByName(QStringLiteral("Funktion")).SetAsBoolean(true);
    S->tblBuchung.FieldByName(QStringLiteral("Aest")).SetAsBoolean(false);
    S->tblBuchung.Post();
    S->DefektVorgabe = 3;
    WaehleSymbol(0, 10, 101);
    Klick(14);

    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    // The count is asserted first because the fields are then read without any search: with
    // exactly one row in the table, the row the table opens on must be the new one.
    ASSERT_EQ(T.RecordCount(), 1);
    const std::vector<std::pair<const char*, QVariant>> Erwartet{
        {"Buchung", Buchung}, {"Zahn", 14},       {"Planung", 10},    {"Jumbo", 101},        {"Gruppe", 0},
        {"Funktion", true},   {"Aest", false},    {"Zaehne", false},  {"Gold", false},       {"Fertigteile", false},
        {"KoTr", 1},          {"KoTrPraxis", 1},  {"Teleskop", 0},    {"TeleskopPrivat", 0}, {"PlanungNr", 2},
        {"ZahnIndex", 1},     {"Export", "K"},    {"Defekt", 3},
    };
    // Both sides are compared as text, so the numeric type of a table field does not matter: 14
    // matches whether it is stored as a short or a long integer.
    for (const auto& [Feld, Wert] : Erwartet)
        EXPECT_EQ(T.FieldByName(QLatin1String(Feld)).Value().toString(), Wert.toString()) << Feld;
    for (const char* Leer : {"Anzahl", "Punktwert", "ExportKasse", "ByRV"})
        EXPECT_TRUE(T.FieldByName(QLatin1String(Leer)).IsNull() || T.FieldByName(QLatin1String(Leer)).AsString().isEmpty())
            << Leer;
    bool Gezeichnet = false;
    // The keys of the drawn symbols end in a hyphen and the jumbo number, so the ending "-101" is
    // enough to find the crown whatever stands in front of it.
    for (const QString& Key : S->ZahnSchemaPhoto().GetSymbols(14).Keys())
        Gezeichnet = Gezeichnet || Key.endsWith(QLatin1String("-101"));
    EXPECT_TRUE(Gezeichnet) << S->ZahnSchemaPhoto().GetSymbols(14).Keys().join(QLatin1Char(',')).toStdString();
    // The order matters: the undo step is remembered first, then the optional positions are
    // offered, then reference jumbos are added with the undo joined to that step.
    EXPECT_EQ(S->Ereignisse, QStringList({"UndoMerken(0,0,14)", "ZusatzleistungenWaehlen(14,14,101)",
                                          "ReferenzJumbosEinfuegen(14,1)"}));
    // Placing only marks the totals as out of date: the button turns red and the flag is set. The
    // two flags checked as false below belong to the findings and to a running hand-over, neither
    // of which this click touches.
    EXPECT_TRUE(S->Anzeige.btnSumme.RoteSchrift);
    EXPECT_TRUE(S->SummenVeraltet);
    EXPECT_TRUE(S->PlanUngespeichert());
    EXPECT_FALSE(S->BefundGeaendert);
    EXPECT_FALSE(S->UebergabePlanGeaendert);

    // During a hand-over the placement tells the hand-over file to be written anew.
    S->UebergabeAktiv = true;
    Klick(15);
    EXPECT_TRUE(S->UebergabePlanGeaendert);
}

TEST_F(PlacementTest, ExportCodeComesFromTheSymbolTheGivenCodeOrOnTheFindingsLevelTheFindingsCode)
{
    WaehleSymbol(0, 10, 101);
    // The given code goes before the symbol's own: tooth 14 gets "XY" where the same crown
    // otherwise stores "K". It has to be cleared before the second click, which then shows the
    // findings code, the small "k", on level 0.
    S->ExportVorgabe = QStringLiteral("XY");
    Klick(14);
    S->ExportVorgabe.clear();
    Ebene(0);
    Klick(15);
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    EXPECT_EQ(T.Lookup(QStringLiteral("Zahn"), 14, QStringLiteral("Export")).toString(), QStringLiteral("XY"));
    EXPECT_EQ(T.Lookup(QStringLiteral("Zahn"), 15, QStringLiteral("Export")).toString(), QStringLiteral("k"));
    EXPECT_TRUE(S->BefundGeaendert);
}

// On a treatment level the same symbol with the same jumbo is refused by the
// same-group rule; on the findings level, where that rule does not apply, the
// identical record is not written again and the optional positions are offered.
TEST_F(PlacementTest, TheIdenticalPlacementWritesNothingAgain)
{
    WaehleSymbol(0, 10, 101);
    Klick(14);
    S->Ereignisse.clear();
    // The answer is scripted before the click because the message appears during it.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Es besteht bereits eine Planung"));
    Klick(14);
    EXPECT_EQ(MsgTexts().last(), QStringLiteral("Es besteht bereits eine Planung") + CR +
                                     QStringLiteral("auf dem Zahn [14] für [Vollgusskrone (Kasse)]"));
    EXPECT_EQ(Saetze(2), QStringList{"14:10:101:1"});

    Ebene(0);
    Klick(14);
    S->Ereignisse.clear();
    Klick(14);
    EXPECT_EQ(Saetze(0), QStringList{"14:10:101:1"});
    // No UndoMerken in the list proves that no record was touched, while the two steps that follow
    // a placement still ran.
    EXPECT_EQ(S->Ereignisse, QStringList({"ZusatzleistungenWaehlen(14,14,101)", "ReferenzJumbosEinfuegen(14,1)"}));
}

TEST_F(PlacementTest, MainRoadCrownsAndPonticGiveThreeRecordsAndAChartForReview)
{
    WaehleSymbol(0, 10, 101);
    Klick(14);
    Klick(16);
    WaehleSymbol(2, 20, 201);
    Klick(15);
    // Tooth 15 was placed last but stands in the middle, since the list follows the tooth number
    // and not the order of the clicks.
    EXPECT_EQ(Saetze(2), QStringList({"14:10:101:1", "15:20:201:1", "16:10:101:1"}));
    EXPECT_TRUE(S->Anzeige.btnSumme.RoteSchrift);
    EXPECT_TRUE(S->SummenVeraltet);
    EXPECT_TRUE(S->PlanUngespeichert());

    WaehleSymbol(15, -2, 2);
    Klick(-1);
    // The click on the lower jaw adds one record for each of its 16 teeth and leaves the three in
    // the upper jaw alone, 19 in all.
    EXPECT_EQ(Zaehne(2).count(), 3 + 16);
    const QString Folder = QDir::current().filePath(QStringLiteral("plan_screens"));
    // The folder has to exist before the picture is saved, because saving an image does not create
    // it. Only the saving is checked here; what the picture shows is left to the eye.
    QDir().mkpath(Folder);
    EXPECT_TRUE(S->ZahnSchemaPhoto().GetBitmap().Image().save(Folder + QStringLiteral("/platzierung.png")));
}

TEST_F(PlacementTest, DragsPlaceEveryToothOfTheSpanAndNothingAcrossJawsOrOnAJaw)
{
    WaehleSymbol(0, 10, 101);
    // The span crosses the midline: 15 down to 11 are five teeth, 21 to 23 three more, which makes
    // the eight undo entries.
    Ziehen(15, 23);
    EXPECT_EQ(S->Ereignisse.filter(QStringLiteral("UndoMerken")).size(), 8);
    QList<int> Reihe;
    // The order of placing can only be read from the log, as the stored records come back sorted
    // by tooth. From "UndoMerken(0,0,15)" the part behind the second comma is "15)", and without
    // its last character 15 remains.
    for (const QString& E : S->Ereignisse.filter(QStringLiteral("UndoMerken")))
        Reihe << E.section(QLatin1Char(','), 2).chopped(1).toInt();
    EXPECT_EQ(Reihe, QList<int>({15, 14, 13, 12, 11, 21, 22, 23}));
    EXPECT_EQ(S->ZugStartZahn, 0);
    EXPECT_EQ(S->ZugEndZahn, 0);

    // A fresh level makes the check for no records meaningful, since the crowns of the first drag
    // stay on level 2.
    Ebene(3);
    Ziehen(14, 34);
    const QPoint A = Punkt(14);
    S->ZahnSchemaPhotoMouseDown(mbLeft, {}, A.x(), A.y());
    S->ZahnSchemaMouseUp(mbLeft, {}, 175, 360);  // between the arches: the upper jaw
    EXPECT_TRUE(Saetze(3).isEmpty());
    EXPECT_EQ(S->ZugStartZahn, 0);

    // A drag that works after the refused ones shows that they left no start tooth behind. It runs
    // from 13 to 11, but the result is listed in rising order.
    Ziehen(13, 11);
    EXPECT_EQ(Zaehne(3), QList<int>({11, 12, 13}));
}

TEST_F(PlacementTest, AGapClosureOnTheOtherFirstToothMendsTheDragThatRanIntoNumbersThatAreNoTeeth)
{
    Einfuegen({{0, 21, 310, 3101, 15, QStringLiteral(")(")}});
    WaehleSymbol(0, 10, 101);
    Ziehen(15, 23);
    QList<int> Reihe;
    for (const QString& E : S->Ereignisse.filter(QStringLiteral("UndoMerken")))
        Reihe << E.section(QLatin1Char(','), 2).chopped(1).toInt();
    // Tooth 21 carries the gap closure on the findings level and is stepped over although the
    // crowns go on level 2: after 11 comes 22, so seven teeth are placed instead of eight.
    EXPECT_EQ(Reihe, QList<int>({15, 14, 13, 12, 11, 22, 23}));
}

// One case of a group rule. The item is clicked on Zahn twice, once with the records of Verweigert
// in place and once with those of Erlaubt. Meldung is the text that follows the line "Planung von
// :".
struct Regelfall {
    int Gruppe, Symbol, Jumbo, Zahn;
    QList<std::pair<int, int>> Verweigert, Erlaubt;  // (tooth, group) records already placed
    const char* Meldung;
};

TEST_F(PlacementTest, EveryGroupRuleOfTheCatalogueRefusesWithItsMessageAndAllowsOtherwise)
{
    // Lists every tooth of the quadrants Von to Bis with the same group: 1 to 2 is the upper jaw
    // with 16 pairs, 1 to 4 the whole mouth with 32.
    auto Alle = [](int Von, int Bis, int Gruppe) {
        QList<std::pair<int, int>> L;
        for (int Q = Von; Q <= Bis; ++Q)
            for (int N = 1; N <= 8; ++N)
                L << std::pair{Q * 10 + N, Gruppe};
        return L;
    };
    auto AlleAusser = [&](int Von, int Bis, int Gruppe, int Ohne) {
        auto L = Alle(Von, Bis, Gruppe);
        L.removeIf([&](const auto& P) { return P.first == Ohne; });
        return L;
    };
    // A "nicht zulässig" rule refuses on a single matching record within its reach: 27 lies in the
    // jaw of 14, 37 does not. A "nur mit" rule refuses as soon as one place in its reach lacks the
    // partner, so a full set without 47, or one neighbour out of two, is not enough. Group 23 has
    // both kinds, so its first refused case fills both neighbours to leave only the record on 46
    // to object to.
    const QList<Regelfall> Faelle{
        {0, 10, 101, 14, {{14, 13}}, {{15, 13}},
         "Kronen und Teilkronen mit\rImplantatgetragene Kronen\rauf gleichem Zahn nicht zulässig !"},
        {5, 30, 301, 14, AlleAusser(1, 4, 6, 47), Alle(1, 4, 6),
         "Teleskopkronen nur mit\rErsatzzähne der Prothese\rin der Arbeit zulässig !"},
        {7, 41, 411, 14, {{27, 5}}, {{37, 5}},
         "Zähne für Interimsersatz mit\rTeleskopkronen\rauf gleichem Kiefer nicht zulässig !"},
        {9, 60, 601, 14, {{13, 13}}, {{12, 13}},
         "Gegossene Klammern mit\rImplantatgetragene Kronen\rauf Nachbar-Zahn nicht zulässig !"},
        {12, 70, 701, 14, {{18, 8}}, {{21, 8}},
         "Teleskope als Brückenanker mit\rKonus- und Doppelkronen\rin gleichem Quadrant nicht zulässig !"},
        {18, 100, 1001, 14, {{14, 1}}, {{14, 0}},
         "Verblockung nur mit\rKronen und Teilkronen\rauf gleichem Zahn zulässig !"},
        {20, 110, 1101, 14, AlleAusser(1, 2, 9, 28), Alle(1, 2, 9),
         "Modellgussprothesen und Platten nur mit\rGegossene Klammern\rauf gleichem Kiefer zulässig !"},
        {22, 120, 1201, 14, AlleAusser(1, 1, 0, 11), Alle(1, 1, 0),
         "Geschiebe und Bügel nur mit\rKronen und Teilkronen\rin gleichem Quadrant zulässig !"},
        {23, 130, 1301, 14, {{46, 13}, {13, 0}, {15, 0}}, {{13, 0}, {15, 0}},
         "Nicht mehr angebotene Versorgung mit\rImplantatgetragene Kronen\rin der Arbeit nicht zulässig !"},
        {23, 130, 1301, 14, {{13, 0}}, {{13, 0}, {15, 0}},
         "Nicht mehr angebotene Versorgung nur mit\rKronen und Teilkronen\rauf Nachbar-Zahn zulässig !"},
    };
    int Stufe = 2;
    for (const Regelfall& F : Faelle) {
        for (bool Refused : {true, false}) {
            SCOPED_TRACE(testing::Message() << "group " << F.Gruppe << (Refused ? " refused" : " allowed"));
            // Each run gets a level of its own, 3 to 22 for the ten cases with two runs each.
            // Otherwise the records of one run would satisfy or break the rules of the next.
            Ebene(++Stufe);
            QList<Satz> Vorher;
            // The symbol and jumbo numbers are made up from the group, for example 9013 and 90013
            // for group 13, so the rules are met by the group alone and not by a particular
            // catalogue item.
            for (const auto& [Zahn, Gruppe] : Refused ? F.Verweigert : F.Erlaubt)
                Vorher << Satz{Stufe, Zahn, 9000 + Gruppe, 90000 + Gruppe, Gruppe};
            Einfuegen(Vorher);
            WaehleSymbol(F.Gruppe, F.Symbol, F.Jumbo);
            if (Refused)
                ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Planung von :"));
            Klick(F.Zahn);
            if (Refused) {
                EXPECT_EQ(MsgTexts().last(), QStringLiteral("Planung von :") + CR + QString::fromUtf8(F.Meldung));
            }
            // The clicked tooth may already hold a record from the setup. For the splint on 14 the
            // allowed run starts with a crown there and must end with two records, while the
            // refused run stays at one.
            const int Vorhanden = int(std::count_if(Vorher.begin(), Vorher.end(), [&](const Satz& D) { return D.Zahn == F.Zahn; }));
            EXPECT_EQ(Zaehne(Stufe).count(F.Zahn), Vorhanden + (Refused ? 0 : 1));
        }
    }
}

TEST_F(PlacementTest, AGroupMissingFromTheGroupsIsNamedByNumberAndTheFindingsLevelsApplyNoGroupRule)
{
    TTable Regel;
    Regel.SetDatabaseName(QStringLiteral("Daruze"));
    Regel.SetTableName(QStringLiteral("GZSGrNot.DB"));
    Regel.Open();
    // Adds a rule for crowns. With 0 in Flag and 1 in NotFlag the message reads "nur mit" and "auf
    // gleichem Zahn", and since group 3 has no name in the groups, its number stands in brackets.
    Regel.Append();
    Regel.FieldByName(QStringLiteral("Gruppe")).SetAsInteger(0);
    Regel.FieldByName(QStringLiteral("GruppeNot")).SetAsInteger(3);
    Regel.FieldByName(QStringLiteral("Flag")).SetAsInteger(0);
    Regel.FieldByName(QStringLiteral("NotFlag")).SetAsInteger(1);
    Regel.Post();
    WaehleSymbol(0, 10, 101);
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Planung von :"));
    Klick(14);
    EXPECT_EQ(MsgTexts().last(), QStringLiteral("Planung von :") + CR + QStringLiteral("Kronen und Teilkronen nur mit") +
                                     CR + QStringLiteral("Gruppe [3]") + CR + QStringLiteral("auf gleichem Zahn zulässig !"));
    for (int Stufe : {0, 100}) {
        Ebene(Stufe);
        // Group 13 on the same tooth makes a crown fail on a treatment level. Here both records
        // stay, so tooth 15 is listed twice.
        Einfuegen({{Stufe, 15, 82, 821, 13}});
        Klick(15);
        EXPECT_EQ(Zaehne(Stufe), QList<int>({15, 15})) << Stufe;
    }
}

TEST_F(PlacementTest, SameGroupAsksToOverwriteAndAnswersBehaveAsSaid)
{
    // A partial crown that is no primary part passes to the group rules.
    TTable Sym;
    Sym.SetDatabaseName(QStringLiteral("VozevaRaved"));
    Sym.SetTableName(QStringLiteral("GZSJumSym.DB"));
    Sym.Open();
    ASSERT_TRUE(Sym.Locate(QStringLiteral("Counter"), 13, {}));
    Sym.Edit();
    Sym.FieldByName(QStringLiteral("Primaerteil")).SetAsBoolean(false);
    Sym.Post();
    // The catalogue row was changed through another table object, so the session's table has to be
    // read again before the click depends on it.
    S->tblJumSym.Refresh();
    Einfuegen({{2, 14, 10, 101, 0}, {2, 14, 100, 1001, 18}});
    WaehleSymbol(0, 13, 131);
    Klick(14);
    ExpectNothingAsked();
    EXPECT_EQ(Zaehne(2).count(14), 3);

    const QString Frage = QStringLiteral("Es besteht bereits eine Planung") + CR +
                          QStringLiteral("auf dem Zahn [16] für [Vollgusskrone (Kasse)]") + CR +
                          QStringLiteral("[Krone keramisch verblendet (Kasse)] ") + CR + QStringLiteral("Planung überschreiben ?");
    // A splint needs a crown on its tooth, so the starting state has both. Three records after
    // "Nein" mean that the new crown was added beside them, while "Abbrechen" leaves the two as
    // they were.
    Einfuegen({{2, 16, 10, 101, 0}, {2, 16, 100, 1001, 18}});
    WaehleSymbol(0, 11, 111);
    ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("überschreiben"));
    Klick(16);
    EXPECT_EQ(MsgTexts().last(), Frage);
    EXPECT_EQ(Zaehne(2).count(16), 2);

    ExpectQuestion(QStringLiteral("No"), QStringLiteral("überschreiben"));
    Klick(16);
    EXPECT_EQ(Zaehne(2).count(16), 3);

    // The overwriting runs on a fresh level, because tooth 16 on level 2 now holds three records
    // and would blur the result.
    Ebene(3);
    Einfuegen({{3, 16, 10, 101, 0}, {3, 16, 100, 1001, 18}});
    S->Ereignisse.clear();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("überschreiben"));
    Klick(16);
    // The crown replaces the old one, the splint gives way to the span end.
    EXPECT_EQ(Saetze(3), QStringList({"16:11:111:1", "16:22:221:2"}));
    EXPECT_EQ(S->Ereignisse.first(), QStringLiteral("UndoMerken(0,0,16)"));
}

TEST_F(PlacementTest, SplintOnAHealthyToothAndATenthPlanningAreRefusedOnEveryLevel)
{
    // Both refusals hold on the findings level too, unlike the group rules, so each is tried on
    // level 0 and on level 2.
    for (int Stufe : {0, 2}) {
        Ebene(Stufe);
        WaehleSymbol(18, 100, 1001);
        ExpectQuestion(QStringLiteral("OK"), QStringLiteral("gesunder Zahn"));
        Klick(24);
        EXPECT_EQ(MsgTexts().last(), QStringLiteral("Ein gesunder Zahn kann nicht verblockt werden !"));
        QList<Satz> Neun;
        // The nine records belong to the groups 50 to 58, none of them the group of the crown. So
        // the question about overwriting the same group cannot come up before the limit is
        // reached.
        for (int I = 0; I < 9; ++I)
            Neun << Satz{Stufe, 25, 9000 + I, 90000 + I, 50 + I};
        Einfuegen(Neun);
        WaehleSymbol(0, 10, 101);
        ExpectQuestion(QStringLiteral("OK"), QStringLiteral("maximal"));
        Klick(25);
        EXPECT_EQ(MsgTexts().last(), QStringLiteral("Es sind maximal 9 Planungen je Zahn zulässig"));
        EXPECT_EQ(Zaehne(Stufe).count(25), 9);
    }
    ExpectBeep(TBeepKind::Warning);
}

TEST_F(PlacementTest, AllowedToothFollowsLevelCostBearerFlagAndAgreements)
{
    struct Fall {
        int Stufe;
        bool Privat, Flag, Abdingung, AusfPlan;
        int Gruppe, Symbol, Jumbo;
        bool Erlaubt;
    };
    // On level 0 the crown needs no flag, but an item of group 15 does. Level 1 accepts the crown
    // with the private cost bearer and refuses it without. On level 2 the flag, either of the two
    // agreements or the private cost bearer is enough on its own, and with none of them the tooth
    // is refused.
    const QList<Fall> Faelle{
        {0, false, false, false, false, 0, 10, 101, true},   {0, false, false, false, false, 15, 36, 361, false},
        {0, false, true, false, false, 15, 36, 361, true},   {1, false, false, false, false, 0, 10, 101, false},
        {1, true, false, false, false, 0, 10, 101, true},    {2, false, true, false, false, 0, 10, 101, true},
        {2, false, false, true, false, 0, 10, 101, true},    {2, false, false, false, true, 0, 10, 101, true},
        {2, false, false, false, false, 0, 10, 101, false},  {2, true, false, false, false, 15, 36, 361, true},
    };
    TZahnschemaPhoto& C = S->ZahnSchemaPhoto();
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(testing::Message() << "level " << F.Stufe << " private " << F.Privat << " flag " << F.Flag);
        Ebene(F.Stufe);
        WaehleSymbol(F.Gruppe, F.Symbol, F.Jumbo);
        ASSERT_TRUE(GzsDB->tblKoTr.Locate(QStringLiteral("Counter"), F.Privat ? 2 : 1, {}));
        C.SetZahnAllowed(14, F.Flag);
        C.Abdingung = F.Abdingung;
        C.AusfPlan = F.AusfPlan;
        EXPECT_EQ(S->ZahnErlaubt(14), F.Erlaubt);
    }
    // The last case left the private cost bearer selected. Chart flags and bearer are put back so
    // that the forbidden tooth is the only reason for the refusal of the click below.
    C.Abdingung = C.AusfPlan = false;
    ASSERT_TRUE(GzsDB->tblKoTr.Locate(QStringLiteral("Counter"), 1, {}));
    Ebene(2);
    WaehleSymbol(0, 10, 101);
    C.SetZahnAllowed(14, false);
    Klick(14);
    EXPECT_TRUE(Saetze(2).isEmpty());
    ExpectBeep(TBeepKind::Warning);
    ExpectNothingAsked();
}

TEST_F(PlacementTest, AJumboWithPrivateLinesOnlyIsOfferedForPrivatePlanning)
{
    const QString Frage = QStringLiteral("Es sind keine Kassen-Abrechnungspositionen für diesen Jumbo vorhanden.") + CR +
                          QStringLiteral("Soll dieser Jumbo mit den Privat-Abrechnungspositionen geplant werden ?");
    auto KoTr = [&](int Zahn, int Stufe) {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSPlanung.db"));
        T.Open();
        // The key names booking, level, tooth, symbol and jumbo, so exactly the record just placed
        // is read. The result joins the two cost bearer fields, for example "2/1".
        EXPECT_TRUE(T.FindKey({Buchung, Stufe, Zahn, 12, 121}));
        return QStringLiteral("%1/%2").arg(T.FieldByName(QStringLiteral("KoTr")).AsInteger())
            .arg(T.FieldByName(QStringLiteral("KoTrPraxis")).AsInteger());
    };
    WaehleSymbol(0, 12, 121);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Privat-Abrechnungspositionen"));
    Klick(14);
    EXPECT_EQ(MsgTexts().last(), Frage);
    EXPECT_EQ(KoTr(14, 2), QStringLiteral("2/2"));
    // "Nein" does not call off the placement: the item is stored all the same, with cost bearer 1
    // in both fields instead of 2.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Privat-Abrechnungspositionen"));
    Klick(24);
    EXPECT_EQ(KoTr(24, 2), QStringLiteral("1/1"));
    const int Gefragt = MsgTexts().size();

    // The question is left out on the findings level and also when the private cost bearer is
    // already selected. In the second case only KoTr becomes 2 and KoTrPraxis stays 1, unlike
    // after the answer "Ja". The message count noted above proves that nothing was asked.
    Ebene(0);
    Klick(14);
    ASSERT_TRUE(GzsDB->tblKoTr.Locate(QStringLiteral("Counter"), 2, {}));
    Ebene(3);
    Klick(14);
    EXPECT_EQ(KoTr(14, 3), QStringLiteral("2/1"));
    EXPECT_EQ(MsgTexts().size(), Gefragt);
}

TEST_F(PlacementTest, JawClicksMarkClearAndReplaceWholeJaws)
{
    WaehleSymbol(15, -2, 2);
    Klick(1);
    EXPECT_EQ(Zaehne(2).size(), 16);
    // Only the part before the tooth goes into the set, so 16 entries shrink to one: every tooth
    // of the jaw was recorded with the same step and as joined, which makes the click a single
    // undo. The flag has to be off again afterwards, or the next change would join it too.
    QSet<QString> Schritte;
    for (const QString& E : S->Ereignisse.filter(QStringLiteral("UndoMerken")))
        Schritte << E.section(QLatin1Char(','), 0, 1);
    EXPECT_EQ(Schritte, QSet<QString>{"UndoMerken(1,1"});
    EXPECT_TRUE(S->Ereignisse.filter(QStringLiteral("ReferenzJumbos")).isEmpty());
    EXPECT_FALSE(S->UndoVerbinden);

    WaehleSymbol(15, -1, 1);
    Klick(1);
    EXPECT_TRUE(Saetze(2).isEmpty());

    // Replacement teeth go on absent teeth x1 to x7 only: absent by the
    // findings with nothing on the level, or absent on the level.
    Einfuegen({{0, 36, -2, 2, 15}, {0, 37, -2, 2, 15}, {0, 38, -2, 2, 15}, {0, 44, -2, 2, 15}, {2, 44, 10, 101, 0},
               {2, 45, -2, 2, 15}, {2, 48, -2, 2, 15}});
    S->Ereignisse.clear();
    WaehleSymbol(6, 39, 96);
    Klick(-1);
    // Teeth 36 and 37 are absent in the findings and empty here, and 45 is absent on this level,
    // so these three get a replacement. 44 is absent in the findings but has a crown on this
    // level, and 38 and 48 are eighth teeth, so they are left out.
    EXPECT_EQ(Saetze(2), QStringList({"36:39:96:1", "37:39:96:1", "44:10:101:1", "45:-2:2:1", "45:39:96:2",
                                      "48:-2:2:1"}));
    EXPECT_EQ(S->Ereignisse.filter(QStringLiteral("ReferenzJumbos")).size(), 3);
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    ASSERT_TRUE(T.FindKey({Buchung, 2, 36, 39, 96}));
    EXPECT_TRUE(T.FieldByName(QStringLiteral("Zaehne")).AsBoolean());

    Einfuegen({{2, 31, 41, 411, 7}});
    WaehleSymbol(9, 60, 601);
    Klick(-1);
    QList<int> Klammern;
    for (const QString& Z : Saetze(2))
        if (Z.section(QLatin1Char(':'), 1, 1) == QLatin1String("60"))
            Klammern << Z.section(QLatin1Char(':'), 0, 0).toInt();
    // On a jaw click the clasps go where a tooth is replaced: on 31 with its interim tooth and on
    // the three replacements placed before. The crown on 44 and the absent tooth 48 get none.
    EXPECT_EQ(Klammern, QList<int>({31, 36, 37, 45}));

    // Another symbol on a jaw is one whole-jaw record (on the findings level,
    // where no group rule asks for the plate's clasps).
    Ebene(100);
    WaehleSymbol(20, 110, 1101);
    Klick(1);
    EXPECT_EQ(Saetze(100), QStringList{"1:110:1101:1"});

    // A replacement drawn over the whole jaw goes on the jaw's last tooth.
    TTable Sym;
    Sym.SetDatabaseName(QStringLiteral("VozevaRaved"));
    Sym.SetTableName(QStringLiteral("GZSJumSym.DB"));
    Sym.Open();
    ASSERT_TRUE(Sym.Locate(QStringLiteral("Counter"), 39, {}));
    Sym.Edit();
    Sym.FieldByName(QStringLiteral("DrawAs")).SetAsInteger(2);
    Sym.Post();
    GzsDB->tblJumSymb.Refresh();
    Ebene(5);
    S->Ereignisse.clear();
    WaehleSymbol(6, 39, 96);
    Klick(-1);
    EXPECT_EQ(Saetze(5), QStringList{"48:39:96:1"});
    EXPECT_EQ(S->Ereignisse.filter(QStringLiteral("ReferenzJumbos")), QStringList{"ReferenzJumbosEinfuegen(48,1)"});
}

// The table refuses the record of a crown placed on a tooth with a
// preparation mark: the mark stays stored, as the tooth was before.
TEST_F(PlacementTest, ARefusedPlacementKeepsThePreparationMark)
{
    Ebene(2);
    Einfuegen({{2, 15, 1, 11, 1}});
    WaehleSymbol(0, 10, 101);
    TTable& P = S->tblPlanung;
    const auto Vorher = P.BeforePost;
    // Only new records are refused; changes to existing ones still go through. This makes the
    // write fail at the very point where the crown is to be stored.
    P.BeforePost = [](TDataSet& D) {
        if (D.State() == dsInsert)
            throw EDatabaseError(QStringLiteral("Der Datensatz wurde abgelehnt."));
    };
    // Whether the error leaves the click or is dealt with inside it does not matter to this test,
    // which looks only at what is stored afterwards. The former handler is put back before that,
    // so later writes work normally.
    try {
        Klick(15);
    } catch (const std::exception&) {
    }
    P.BeforePost = Vorher;
    EXPECT_EQ(Saetze(2), QStringList{"15:1:11:1"});
}

TEST_F(PlacementTest, FindingsPreparationModelsAndCtrlClicks)
{
    // "No standard care" on the findings level takes the tooth's findings off.
    Ebene(0);
    Einfuegen({{0, 14, 36, 361, 15}, {0, 14, 78, 781, 15}, {0, 14, 10, 101, 0}});
    WaehleSymbol(15, 300, 3001);
    Klick(14);
    // Both records of group 15 are gone and the crown of group 0 stays. The index values do not
    // start at 1 again after the removal.
    EXPECT_EQ(Saetze(0), QStringList({"14:300:3001:2", "14:10:101:3"}));

    // A preparation mark gives way to the next item.
    Ebene(2);
    Einfuegen({{2, 15, 1, 11, 1}});
    WaehleSymbol(0, 10, 101);
    Klick(15);
    EXPECT_EQ(Saetze(2), QStringList{"15:10:101:1"});

    // Items of group 21 leave the stored records alone, whether they are clicked on a tooth or on
    // a whole jaw.
    WaehleSymbol(21, -4, 4);
    Klick(16);
    WaehleSymbol(21, -7, 7);
    Klick(-1);
    EXPECT_EQ(Saetze(2), QStringList{"15:10:101:1"});

    S->Ereignisse.clear();
    // A click with Ctrl takes the tooth's planning off instead of placing the chosen item. None of
    // the logged placement steps runs, but the totals still count as out of date.
    Klick(15, ssCtrl);
    EXPECT_TRUE(Saetze(2).isEmpty());
    EXPECT_TRUE(S->Ereignisse.isEmpty());
    EXPECT_TRUE(S->SummenVeraltet);

    Einfuegen({{2, 15, 10, 101, 0}});
    // With Ctrl on a jaw the whole level is at stake and not just that jaw, hence the question.
    // "Abbrechen" keeps the record.
    ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("Therapieplan"));
    Klick(-1, ssCtrl);
    EXPECT_EQ(MsgTexts().last(), QStringLiteral("Möchten Sie wirklich den 1. Therapieplan löschen ?"));
    EXPECT_EQ(Saetze(2).size(), 1);
}

TEST_F(PlacementTest, TelescopeMarksGoOnlyWhenTheJawKeepsAtMostFourTeeth)
{
    const QList<int> Luecken{31, 32, 34, 35, 36, 37, 38, 41, 42, 44, 45, 46, 47, 48};
    for (int Bleiben : {5, 4}) {
        SCOPED_TRACE(Bleiben);
        const int Stufe = Bleiben == 5 ? 3 : 4;
        Ebene(Stufe);
        // Level 0 holds nothing: absent teeth count on the level itself.
        QList<Satz> Saetze{{Stufe, 33, 30, 301, 5, {}, 1, 2}, {Stufe, 43, 30, 301, 5, {}, 1, 2},
                           {Stufe, 13, 30, 301, 5, {}, 1, 2}};
        // The list holds the 14 lower teeth besides 33 and 43. For five remaining teeth the first
        // 11 are marked absent, which leaves three of the list and the two telescopes; for four it
        // is the first 12.
        for (int I = 0; I < 16 - Bleiben; ++I)
            Saetze << Satz{Stufe, Luecken[I], -2, 2, 15};
        Einfuegen(Saetze);
        // The count is asserted first, since the marks depend on it: a wrong count would make the
        // result below meaningless.
        ASSERT_EQ(S->ZaehneImKiefer(-1, false), Bleiben);
        S->TeleskopPrivatZuruecksetzen(-1);
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSPlanung.db"));
        T.Open();
        // With four teeth left the mark on 33 and 43 drops from 2 to 0, with five it stays. Tooth
        // 13 keeps its 2 in both runs, because only the lower jaw was asked for.
        for (const auto& [Zahn, Erwartet] : {std::pair{33, Bleiben <= 4 ? 0 : 2}, std::pair{43, Bleiben <= 4 ? 0 : 2},
                                             std::pair{13, 2}}) {
            ASSERT_TRUE(T.FindKey({Buchung, Stufe, Zahn, 30, 301}));
            EXPECT_EQ(T.FieldByName(QStringLiteral("TeleskopPrivat")).AsInteger(), Erwartet) << Zahn;
        }
    }
}

TEST_F(PlacementTest, ClearingALevelAsksByLevelAndRemovesItsRecordsMaterialsAndSupplement)
{
    struct Fall {
        int Stufe;
        const char* Frage;
    };
    for (const Fall& F : {Fall{0, "Möchten Sie wirklich den Befund löschen ?"},
                          Fall{100, "Möchten Sie wirklich den Befund löschen ?"},
                          Fall{1, "Möchten Sie wirklich die Regelversorgung löschen ?"},
                          Fall{4, "Möchten Sie wirklich den 3. Therapieplan löschen ?"}}) {
        SCOPED_TRACE(F.Stufe);
        Ebene(F.Stufe);
        S->tblBuchung.Edit();
        S->tblBuchung.FieldByName(QStringLiteral("Interims")).SetAsInteger(2);
        S->tblBuchung.Post();
        Einfuegen({{F.Stufe, 14, 10, 101, 0}, {F.Stufe, 15, 10, 101, 0}});
        Calls.clear();
        // The first 20 characters are shared by all the questions and serve only to pick the
        // answer. The full wording is compared after the click.
        ExpectQuestion(QStringLiteral("OK"), QString::fromUtf8(F.Frage).left(20));
        S->cmPlanungLeerenClick();
        EXPECT_EQ(MsgTexts().last(), QString::fromUtf8(F.Frage));
        EXPECT_TRUE(Saetze(F.Stufe).isEmpty());
        // The booking's Interims value falls back to 0 when findings or standard care are cleared,
        // but keeps its 2 when the level is a therapy plan.
        EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("Interims")).AsInteger(), F.Stufe == 4 ? 2 : 0);
        EXPECT_TRUE(Calls.contains(QStringLiteral("SummenBerechnen")));
        EXPECT_TRUE(Calls.contains(QStringLiteral("PlanungNrListeAktualisieren")));
    }

    // Everything of the booking, with its practice lines, for all levels.
    auto Zeile = [&](const char* Tabelle, const QVariantMap& Werte) {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QLatin1String(Tabelle));
        T.Open();
        T.Append();
        for (auto It = Werte.begin(); It != Werte.end(); ++It)
            T.FieldByName(It.key()).SetValue(It.value());
        T.Post();
    };
    auto Anzahl = [&](const char* Tabelle, const char* Feld) {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QLatin1String(Tabelle));
        T.Open();
        int N = 0;
        // The comparison adds 1 for each row of the booking and 0 for others. The level plays no
        // part, so each of the four tables starts with a count of 2.
        for (T.First(); !T.Eof(); T.Next())
            N += T.FieldByName(QLatin1String(Feld)).AsInteger() == Buchung;
        return N;
    };
    Ebene(2);
    Einfuegen({{2, 14, 10, 101, 0}, {3, 14, 10, 101, 0}});
    for (int Stufe : {2, 3}) {
        Zeile("GZSMaterial.db", {{"BuchungsNr", Buchung}, {"PlanungNr", Stufe}, {"Liste", 1}, {"Nummer", "M1"}});
        Zeile("BUCHZUS.DB", {{"Buchungs-Nr", Buchung}, {"PlanungNr", Stufe}});
        Zeile("GZSBILDER.DB", {{"Buchung", Buchung}, {"PlanungNr", Stufe}});
        Zeile("GZSPZEILEN.DB", {{"BuchungNr", Buchung}, {"PlanungNr", Stufe}, {"Liste", 1}, {"Nummer", "01"}});
    }
    // With false, materials and supplement go for the current level 2 only, so one row of each
    // remains for level 3. The rows in GZSBILDER go for both levels, and the practice lines stay
    // untouched.
    S->PlanungLeeren(false);
    EXPECT_EQ(Anzahl("GZSMaterial.db", "BuchungsNr"), 1);
    EXPECT_EQ(Anzahl("BUCHZUS.DB", "Buchungs-Nr"), 1);
    EXPECT_EQ(Anzahl("GZSBILDER.DB", "Buchung"), 0);
    EXPECT_EQ(Anzahl("GZSPZEILEN.DB", "BuchungNr"), 2);
    EXPECT_EQ(Saetze(3).size(), 1);
    S->PlanungImportLaeuft = true;
    S->PlanungLeeren(true);
    // With PlanungImportLaeuft set, the material row of level 3 survives the clearing of all
    // levels, while the supplement, the practice lines and the planning records are gone.
    EXPECT_EQ(Anzahl("GZSMaterial.db", "BuchungsNr"), 1);
    EXPECT_EQ(Anzahl("BUCHZUS.DB", "Buchungs-Nr"), 0);
    EXPECT_EQ(Anzahl("GZSPZEILEN.DB", "BuchungNr"), 0);
    EXPECT_TRUE(Saetze(3).isEmpty());
    EXPECT_FALSE(S->SummenVeraltet);
}

TEST_F(PlacementTest, HelpersReadCodesExportRowsRemainingTeethAndGapClosures)
{
    Einfuegen({{0, 21, 310, 3101, 15, QStringLiteral(")(")}, {0, 14, 36, 361, 15, QStringLiteral("x")},
               {0, 14, 78, 781, 15, QStringLiteral("ww")}, {0, 47, -2, 2, 15, QStringLiteral("f")},
               {2, 12, 10, 101, 0, QStringLiteral("K")}});
    // The last argument asks for the code to be the only one on the tooth. Tooth 21 has just the
    // one and passes; tooth 14 has "x" and "ww", so "x" is found without that condition and not
    // with it.
    EXPECT_TRUE(S->KuerzelAufZahn(0, 21, QStringLiteral(")("), true));
    EXPECT_TRUE(S->KuerzelAufZahn(0, 14, QStringLiteral("x"), false));
    EXPECT_FALSE(S->KuerzelAufZahn(0, 14, QStringLiteral("x"), true));
    EXPECT_FALSE(S->KuerzelAufZahn(2, 21, QStringLiteral(")("), false));

    // Besides its result the search has an effect: it leaves tblExport on the row it found, from
    // which the private code is read next.
    EXPECT_TRUE(S->ExportKuerzelSuchen(11));
    EXPECT_EQ(S->tblExport.FieldByName(QStringLiteral("Privat")).AsString(), QStringLiteral("KM"));
    EXPECT_FALSE(S->ExportKuerzelSuchen(300));   // "NORV" has no export row
    EXPECT_FALSE(S->ExportKuerzelSuchen(4711));  // no such symbol

    // Level 2 looks at the findings: 47 absent. Level 0 itself counts nothing.
    EXPECT_EQ(S->ZaehneImKiefer(-1, false), 15);
    Einfuegen({{0, 46, 39, 96, 6}, {0, 38, 60, 601, 9}, {0, 37, 60, 601, 9}});
    EXPECT_EQ(S->ZaehneImKiefer(-1, false), 13);
    EXPECT_EQ(S->ZaehneImKiefer(-1, true), 15);
    EXPECT_EQ(S->ZaehneImKiefer(1, false), 16);
    Ebene(0);
    EXPECT_EQ(S->ZaehneImKiefer(-1, false), 0);
    // Without findings the current level counts.
    Ebene(2);
    AppendBooking(QStringLiteral("Max Muster"), QStringLiteral("Krone"), 0, 2);
    // The new booking has no findings. The helpers have to follow it, or the next records would
    // land on the first booking.
    Buchung = S->GezeigteBuchung();
    Einfuegen({{2, 11, -2, 2, 15}});
    EXPECT_EQ(S->ZaehneImKiefer(1, false), 15);

    // Gap closures by the findings level or the current level are stepped over.
    Einfuegen({{2, 23, 310, 3101, 15, QStringLiteral(")(")}});
    EXPECT_EQ(S->NaechsterZahn(22), 24);
    EXPECT_EQ(S->VorigerZahn(24), 22);
    EXPECT_EQ(S->NaechsterZahn(27), 28);
    // The next tooth is the one further from the midline, and behind an eighth tooth there is
    // none, which gives 0. The previous tooth goes towards the midline and crosses it, so 31 comes
    // before 41.
    EXPECT_EQ(S->NaechsterZahn(18), 0);
    EXPECT_EQ(S->VorigerZahn(41), 31);
}

// ---------------------------------------------------------------------------
// Jumbo choice

TEST_F(PlacementTest, JumboChoiceSkipsTheDialogUnlessTwoJumbosAreVisibleAndAlwaysEndsUnfiltered)
{
    TTable& J = GzsDB->tblJumbo;
    auto Aktuell = [&] { return J.FieldByName(QStringLiteral("Counter")).AsInteger(); };

    // Symbol 11: the second jumbo hidden for everyone, then both.
    Katalogzeile("GZSAUSBLEND.DB", {{"Datei", 3}, {"Datensatz", 112}});
    // A row without a customer hides the jumbo for everybody. With 112 hidden, the choice moves
    // from 112 to 111, the only visible one; with both hidden it still ends on 111, and no dialog
    // is opened either time.
    GzsDB->tblAusblend.Refresh();
    WaehleSymbol(0, 11, 112);
    S->JumboWaehlen();
    EXPECT_EQ(Aktuell(), 111);
    Katalogzeile("GZSAUSBLEND.DB", {{"Datei", 3}, {"Datensatz", 111}});
    GzsDB->tblAusblend.Refresh();
    WaehleSymbol(0, 11, 112);
    S->JumboWaehlen();
    EXPECT_EQ(Aktuell(), 111);
    EXPECT_TRUE(S->Dialoge.Aufrufe.isEmpty());

    // Symbol 10 has four visible jumbos: the list shows the unhidden ones.
    int Zeilen = 0;
    S->Dialoge.Registrieren(QStringLiteral("TdlgJumboAuswahl"), [&] {
        // The scripted dialog runs its function in place of the user and then returns the given
        // result. The rows are counted in there because the filter is on only while the list is
        // open.
        return std::make_unique<TSkriptDialog>(mrCancel, [&] { Zeilen = J.RecordCount(); });
    });
    WaehleSymbol(0, 10, 105);
    S->JumboWaehlen();
    EXPECT_EQ(Zeilen, 4);
    // Cancelling does not keep the 105 chosen before: the cursor ends on 101, the filter is off
    // and a warning beep is due.
    EXPECT_EQ(Aktuell(), 101);
    EXPECT_FALSE(J.Filtered());
    ExpectBeep(TBeepKind::Warning);

    S->Dialoge.Registrieren(QStringLiteral("TdlgJumboAuswahl"), [&] {
        return std::make_unique<TSkriptDialog>(mrOk, [&] {
            EXPECT_TRUE(J.Locate(QStringLiteral("Counter"), 105, {}));
        });
    });
    S->JumboWaehlen();
    EXPECT_EQ(Aktuell(), 105);
    EXPECT_FALSE(J.Filtered());

    // The click asks once per chosen symbol.
    S->JumboGewaehlt = false;
    // The first click opens the list and the second relies on the choice already made. Together
    // with the two direct calls above this gives three dialogs.
    Klick(14);
    Klick(15);
    EXPECT_EQ(S->Dialoge.Aufrufe.count(QStringLiteral("TdlgJumboAuswahl")), 3);
    EXPECT_EQ(Zaehne(2), QList<int>({14, 15}));
}

// A jumbo hidden for the booking's customer only counts as hidden for that
// customer's bookings: the other one of two is taken without asking; for
// another customer both are offered.
TEST_F(PlacementTest, AJumboHiddenForTheBookingsCustomerOnlyLeavesTheOtherWithoutAsking)
{
    TTable& J = GzsDB->tblJumbo;
    Katalogzeile("GZSAUSBLEND.DB", {{"Kunde", "K7"}, {"Datei", 3}, {"Datensatz", 111}});
    GzsDB->tblAusblend.Refresh();
    int Gezeigt = 0;
    S->Dialoge.Registrieren(QStringLiteral("TdlgJumboAuswahl"), [&] {
        return std::make_unique<TSkriptDialog>(mrCancel, [&] { ++Gezeigt; });
    });
    const struct {
        const char* Kunde;
        int Gezeigt, Jumbo;
    } Faelle[] = {{"K7", 0, 112}, {"K8", 1, 111}};
    // For K7 jumbo 111 is hidden, so 112 is taken without a list although 111 was selected. For K8
    // the row does not count, the list opens once, and cancelling it leaves 111.
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Kunde);
        S->tblBuchung.Edit();
        S->tblBuchung.FieldByName(QStringLiteral("Kunden-Nr")).SetAsString(QLatin1String(F.Kunde));
        S->tblBuchung.Post();
        Gezeigt = 0;
        WaehleSymbol(0, 11, 111);
        S->JumboWaehlen();
        EXPECT_EQ(Gezeigt, F.Gezeigt);
        EXPECT_EQ(J.FieldByName(QStringLiteral("Counter")).AsInteger(), F.Jumbo);
    }
}

TEST(JumboAuswahlLage, SixteenPixelsARowPlusThirtyBesideTheSymbolAndMovedUpToThePlanScreensBottom)
{
    // Four rows need 4 * 16 + 30 = 94 pixels, and the third symbol starts two steps of 28 below
    // 100, at 156. In the second case the top would be 100 + 19 * 28 = 632 and the bottom 822,
    // beyond 800, so the list of 190 pixels moves up to 610.
    EXPECT_EQ(JumboAuswahlLage(4, {300, 100}, 3, 28, 430, 800), QRect(300, 156, 430, 94));
    EXPECT_EQ(JumboAuswahlLage(10, {300, 100}, 20, 28, 430, 800), QRect(300, 610, 430, 190));
}

TEST_F(PlacementTest, TheJumboListClosesWithOneOnEnterSpaceAndAPressAndWithTwoOnClose)
{
    WaehleSymbol(0, 10, 101);
    // Without the filter the hidden jumbo 104 is listed too. That makes 105 the third row, as the
    // mouse case expects.
    GzsDB->tblJumbo.SetFiltered(false);
    struct Fall {
        const char* Name;
        std::function<void(TdlgJumboAuswahl&)> Tun;
        int Ergebnis;
        int Jumbo;
    };
    const QList<Fall> Faelle{
        {"Enter", [](TdlgJumboAuswahl& D) { QTest::keyClick(D.DBGrid1, Qt::Key_Return); }, mrOk, 101},
        {"Space", [](TdlgJumboAuswahl& D) { QTest::keyClick(D.DBGrid1, Qt::Key_Space); }, mrOk, 101},
        {"Press on the third row",
         [](TdlgJumboAuswahl& D) {
             const int Y = D.DBGrid1->rowViewportPosition(2) + 3;
             QTest::mousePress(D.DBGrid1->viewport(), Qt::RightButton, {}, QPoint(20, Y));
             QTest::mouseRelease(D.DBGrid1->viewport(), Qt::RightButton, {}, QPoint(20, Y));
         },
         mrOk, 105},
        {"Close", [](TdlgJumboAuswahl& D) { D.close(); }, mrCancel, 101},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        GzsDB->tblJumbo.First();
        TdlgJumboAuswahl D(&GzsDB->dsJumbo);
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Jumbo-Auswahl"));
        // ShowModal does not return until the dialog is closed, so the action is queued beforehand
        // and runs in the dialog's own event loop. If the action does not close it, the second
        // timer ends it after ten seconds with mrNone, and the test fails instead of hanging.
        QTimer::singleShot(0, &D, [&] { F.Tun(D); });
        QTimer::singleShot(10000, &D, [&] { D.done(mrNone); });
        EXPECT_EQ(D.ShowModal(), F.Ergebnis);
        EXPECT_EQ(GzsDB->tblJumbo.FieldByName(QStringLiteral("Counter")).AsInteger(), F.Jumbo);
    }

    // Jumbo 104 (second in the symbol's order) is hidden for everyone: its row is grey.
    TdlgJumboAuswahl D(&GzsDB->dsJumbo);
    const QModelIndex Versteckt = D.DBGrid1->model()->index(1, 1);
    const QModelIndex Sichtbar = D.DBGrid1->model()->index(0, 1);
    EXPECT_EQ(Versteckt.data(Qt::DisplayRole).toString(), QStringLiteral("Vollgusskrone alte Legierung"));
    EXPECT_EQ(Versteckt.data(Qt::ForegroundRole).value<QColor>(), ColorToQColor(clGrayText));
    EXPECT_NE(Sichtbar.data(Qt::ForegroundRole).value<QColor>(), ColorToQColor(clGrayText));
}
}  // namespace
