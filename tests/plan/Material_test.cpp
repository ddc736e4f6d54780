// The material dialog on a copy of the demonstration data: its rules without
// a window (presets, quantities, the guided step, deleting and neutralising),
// the form (keys, messages, caption) and its callers (the two plan-screen
// commands and the costing's material question).
//
// Listing used: jumbo 96 "Ersatzzahn der Prothese (Kasse)" (symbol 39, group
// 6), 101 "Vollgusskrone (Kasse)" and 103 "Vollgusskrone Praxis Dr. Adler"
// (symbol 10, group 0), 201 "Brückenglied Metall (Kasse)" (symbol 20, group
// 2); cost bearer 1 statutory, 2 private; articles 5/M001 "Edelmetall-
// Legierung" and 5/M002 "NEM-Legierung" (Kenner 1, Abteilung 0), 5/M010 and
// 5/M011 (Abteilung 3), 5/M020 and 5/M030 (Abteilung 1). The demonstration's
// presets: (10001, 0, 10) → group 1 (M001, private only, per tooth),
// ("", 0, 10) → group 2 (M002, private only, MengeJe 1: 3), ("", 6, 39) →
// groups 3 (M010, statutory only, per tooth: OK1-3 and UK1-3 are 1) and 4
// (M011, statutory only, MengeJe 2 on a blank MengeOK1: never stored).
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/JXUpDown.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/MaterialAuswahl.h"
#include "plan/TdlgMaterial.h"
#include "plan/TfrmGzs.h"
#include "platform/engine/EDatabaseError.h"
#include "tests/support/MsgScript.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <iostream>

namespace {

// Decodes the literal as UTF-8, since several names and messages in these tests hold umlauts, such
// as "Brücke" or "kein gültiger Gleitkommawert". Strings stay plain const char* in the case tables
// and are converted where they are used.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

void Leeren(const char* Tabelle)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("VozevaRaved"));
    T.SetTableName(S(Tabelle));
    T.EmptyTable();
}

// A preset: customer ("" for all), planning group, symbol (0 for blank), material group.
struct Vorgabe {
    // An empty customer or a symbol of 0 is left out of the stored row by Vorgaben, so the field
    // stays blank. A blank field is what makes a preset valid for every customer or for the whole
    // group.
    const char* Kunde;
    int Gruppe, JumSym, MatGruppe;
};

// A material group row: one article, KoTr, MengeJe; MengeOKn = n and
// MengeUKn = 10 + n, scaled by Faktor, so a quantity tells its column.
struct MatGruppe {
    int Counter, KoTr;
    const char* Nummer;
    int MengeJe;
    // With Faktor 0.5, MengeOK4 holds 2 and MengeUK4 holds 7. With MengeJe 1 on an upper tooth the
    // result is MengeOK1, which equals Faktor itself. Faktor 0 gives a row whose quantities are
    // all 0, to show that such a result is not stored.
    double Faktor = 1;
};

// Notes every window of the material dialog that is shown.
class FensterZaehler : public QObject {
public:
    int Gezeigt = 0;
    // Installed on the application object, the filter sees the events of every widget, so the cast
    // picks out the material dialog. A count of 0 after a costing run therefore shows that it ran
    // without a window.
    bool eventFilter(QObject* Objekt, QEvent* Ereignis) override
    {
        if (Ereignis->type() == QEvent::Show && dynamic_cast<TdlgMaterial*>(Objekt))
            ++Gezeigt;
        // False passes the event on; true would swallow it, and the dialog under test would not
        // receive its own show event.
        return false;
    }
};

// Runs Ausloesen, which shows the dialog modally; Tun runs in the shown
// dialog, which is then closed with OK.
void ImDialog(const std::function<void()>& Ausloesen, const std::function<void(TdlgMaterial&)>& Tun)
{
    // Shared with the timers, which may outlive this call when no dialog shows.
    struct Zustand {
        // A copy, because a timer still pending after ImDialog has returned would otherwise refer
        // to a parameter that is gone.
        std::function<void(TdlgMaterial&)> Tun;
        // Gesehen is set when the dialog was found and handled, Vorbei when the triggering call
        // has returned. Either one makes a late timer do nothing.
        bool Gesehen = false, Vorbei = false;
    };
    auto Z = std::make_shared<Zustand>();
    Z->Tun = Tun;
    // The function schedules itself again, so it needs a handle on itself. It captures a weak
    // pointer: a shared one would form a cycle and never be freed. The only strong reference is
    // this local one, so polling ends once ImDialog returns.
    auto Warten = std::make_shared<std::function<void()>>();
    *Warten = [Z, W = std::weak_ptr<std::function<void()>>(Warten)] {
        // What Tun captured by reference belongs to the calling test. Once Vorbei is set, those
        // objects may be gone, so a late timer must not run Tun or close some later dialog.
        if (Z->Vorbei || Z->Gesehen)
            return;
        auto* D = dynamic_cast<TdlgMaterial*>(QApplication::activeModalWidget());
        if (!D) {
            // No material dialog is in front yet, perhaps because a menu is still open or the
            // command is still working. Look again in 10 ms, as long as the ImDialog call is still
            // running.
            if (auto Weiter = W.lock())
                QTimer::singleShot(10, qApp, *Weiter);
            return;
        }
        Z->Gesehen = true;
        Z->Tun(*D);
        // A failed ASSERT inside Tun leaves only Tun, so this click still happens. Without it the
        // modal loop would go on and Ausloesen would not return.
        D->CloseBtn->click();
    };
    // Must be queued before Ausloesen, which blocks in the dialog's modal event loop. The timer
    // fires inside that loop, and there the dialog can be reached.
    QTimer::singleShot(0, qApp, *Warten);
    Ausloesen();
    Z->Vorbei = true;
    EXPECT_TRUE(Z->Gesehen) << "the dialog was not shown";
}

}  // namespace

class MaterialTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    RecordingSession* Sitzung = nullptr;
    // The booking that the helpers work on: Satz and MaterialZeile write to it, Oeffnen and Zeilen
    // read it. A test moves to a fresh booking by assigning the result of AppendBooking here.
    int Buchung = 0;
    // Running number per level and tooth, starting at 1, so several records on one tooth stay
    // distinct. The key leaves out the booking, so the numbers run on when a test changes to
    // another one.
    QMap<std::pair<int, int>, int> ZahnIndex;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        Sitzung = &CreateSession();
        H->tblBelege.Append();
        H->tblBelege.FieldByName(QStringLiteral("Preis")).SetAsInteger(3);
        H->tblBelege.FieldByName(QStringLiteral("PreisPrivat")).SetAsInteger(7);
        H->tblBelege.FieldByName(QStringLiteral("PatAnteil")).SetAsFloat(0);
        H->tblBelege.Post();
        SetParam(H->tblParam2, "KPAbdingung", 0);
        SetParam(H->tblParam2, "BefundVorgabe", 0);
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"), 0, 2);
        // The same laboratory number "1" is passed to the rules by Oeffnen and Vorbereiten and
        // stored by MaterialZeile. It is part of the key of the material rows, so the places have
        // to agree.
        Buchungsfeld("LaborNr", QStringLiteral("1"));
        // Connects the real dialog with the session's dialog list, so that the commands and the
        // costing in these tests open the form itself. The tests read the list's Aufrufe to see
        // that it was called.
        MaterialDialogRegistrieren(Sitzung->Dialoge, *Sitzung, nullptr);
        // A prefabricated part and a palladium base (Kenner 5) beside the listing's materials.
        Artikel("M040", "Steg-Fertigteil", 1, 2);
        Artikel("M050", "Palladium-Basis", 5, 0);
    }

    void TearDown() override
    {
        // The flag is global and the costing test turns it on. Resetting it here rather than at
        // the end of that test also covers a test that stops early at a failed ASSERT.
        MatabfrageZeigen = false;
        PlanSessionTest::TearDown();
    }

    static void Artikel(const char* Nummer, const char* Name, int Kenner, int Abteilung)
    {
        Anhaengen(QStringLiteral("VozevaRaved"), QStringLiteral("ARTIKEL.DB"),
                  {{QStringLiteral("Liste"), 5},
                   {QStringLiteral("Nummer"), S(Nummer)},
                   {QStringLiteral("Bezeichnung"), S(Name)},
                   {QStringLiteral("Kenner"), Kenner},
                   {QStringLiteral("Abteilung"), Abteilung}});
    }

    // Writes to whichever booking the session's table stands on. Called straight after
    // AppendBooking, it fills the new booking, so do not move the table in between.
    void Buchungsfeld(const char* Feld, const QVariant& Wert)
    {
        Sitzung->tblBuchung.Edit();
        Sitzung->tblBuchung.FieldByName(S(Feld)).SetValue(Wert);
        Sitzung->tblBuchung.Post();
    }

    // A plan record of the booking on level 2 (or Ebene).
    void Satz(int Zahn, int Jumbo, int Gruppe, int KoTr, int Ebene = 2)
    {
        Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSPlanung.db"),
                  {{QStringLiteral("Buchung"), Buchung},
                   {QStringLiteral("PlanungNr"), Ebene},
                   {QStringLiteral("Zahn"), Zahn},
                   {QStringLiteral("Planung"), Jumbo},
                   {QStringLiteral("Jumbo"), Jumbo},
                   {QStringLiteral("Gruppe"), Gruppe},
                   {QStringLiteral("KoTr"), KoTr},
                   {QStringLiteral("KoTrPraxis"), 1},
                   {QStringLiteral("Anzahl"), 1},
                   {QStringLiteral("ZahnIndex"), ++ZahnIndex[{Ebene, Zahn}]}});
        // The record was appended by database and table name, not through the session's own table,
        // so that table must reread before the presets or the costing look at the plan.
        Sitzung->tblPlanung.Refresh();
    }

    static void Vorgaben(const QList<Vorgabe>& Zeilen)
    {
        for (const Vorgabe& V : Zeilen) {
            Felder F{{QStringLiteral("Gruppe"), V.Gruppe}, {QStringLiteral("MatGruppe"), V.MatGruppe}};
            // Field left out for "", so that it is blank in the table and the preset applies to
            // every customer.
            if (*V.Kunde)
                F << std::pair{QStringLiteral("Kunde"), QVariant(S(V.Kunde))};
            // Field left out for 0: this is the fallback preset that names the planning group
            // alone.
            if (V.JumSym)
                F << std::pair{QStringLiteral("JumSym"), QVariant(V.JumSym)};
            Anhaengen(QStringLiteral("VozevaRaved"), QStringLiteral("GZSMATVOR.DB"), F);
        }
    }

    static void Gruppen(const QList<MatGruppe>& Zeilen)
    {
        for (const MatGruppe& G : Zeilen) {
            // Counter and MatGruppe carry the same number, so the MatGruppe in a Vorgabe can be
            // read as the Counter of the row meant here. Every article belongs to list 5, as in
            // Artikel.
            Felder F{{QStringLiteral("Counter"), G.Counter},   {QStringLiteral("MatGruppe"), G.Counter},
                     {QStringLiteral("KoTr"), G.KoTr},         {QStringLiteral("MatListe"), 5},
                     {QStringLiteral("MatNummer"), S(G.Nummer)}, {QStringLiteral("MengeJe"), G.MengeJe}};
            for (int n = 1; n <= 8; ++n) {
                F << std::pair{QStringLiteral("MengeOK%1").arg(n), QVariant(n * G.Faktor)};
                F << std::pair{QStringLiteral("MengeUK%1").arg(n), QVariant((10 + n) * G.Faktor)};
            }
            Anhaengen(QStringLiteral("VozevaRaved"), QStringLiteral("GZSMATGRU.DB"), F);
        }
    }

    // Empties the presets and their material groups together. The demonstration's own presets
    // cover symbols 39 and 10, which these tests use as well, and would mix their quantities into
    // the expected ones.
    static void NurEigeneVorgaben()
    {
        Leeren("GZSMATVOR.DB");
        Leeren("GZSMATGRU.DB");
    }

    // A row of GZSMaterial.db as "side/list/number=quantity", "*" for a row
    // the user made or changed, in the table's order; Ebene 0: every level.
    QString Zeilen(int Ebene = 2) const
    {
        // A table object of its own reads what is stored. A row that is still being edited in the
        // dialog's table does not count until it has been posted.
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSMaterial.db"));
        // The index fixes the order of the expected strings: within a level first the side, then
        // list and number. So "0/5/M040" comes before "2/5/M001" whichever was added first.
        T.SetIndexFieldNames(QStringLiteral("BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer"));
        T.Open();
        QStringList Liste;
        for (T.First(); !T.Eof(); T.Next()) {
            // Rows of a test's earlier bookings stay in the table, so they are skipped here;
            // without this a second booking would seem to hold the first one's material.
            if (T.FieldByName(QStringLiteral("BuchungsNr")).AsInteger() != Buchung ||
                (Ebene && T.FieldByName(QStringLiteral("PlanungNr")).AsInteger() != Ebene))
                continue;
            // arg() writes the number with a point and without trailing zeros, independent of the
            // display's language: 2.4 and 1 here, where the dialog itself shows "0,5" or "4,00".
            Liste << QStringLiteral("%1/%2/%3=%4%5")
                         .arg(T.FieldByName(QStringLiteral("Kostentraeger")).AsInteger())
                         .arg(T.FieldByName(QStringLiteral("Liste")).AsInteger())
                         .arg(T.FieldByName(QStringLiteral("Nummer")).AsString())
                         .arg(T.FieldByName(QStringLiteral("Menge")).AsFloat())
                         .arg(T.FieldByName(QStringLiteral("Manuell")).AsInteger() > 0 ? "*" : "");
        }
        return Liste.join(QLatin1Char(' '));
    }

    // Stores a row past the rules, always on level 2. Call it before Oeffnen: rows already present
    // keep the opening from reading the presets, which lets a test start from just the rows it
    // names.
    void MaterialZeile(int Seite, const char* Nummer, double Menge, int Manuell)
    {
        Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSMaterial.db"),
                  {{QStringLiteral("BuchungsNr"), Buchung},
                   {QStringLiteral("PlanungNr"), 2},
                   {QStringLiteral("LaborNr"), QStringLiteral("1")},
                   {QStringLiteral("Kostentraeger"), Seite},
                   {QStringLiteral("Liste"), 5},
                   {QStringLiteral("Nummer"), S(Nummer)},
                   {QStringLiteral("Menge"), Menge},
                   {QStringLiteral("Manuell"), Manuell}});
    }

    // The rules on level 2 of the booking with the given counts.
    std::unique_ptr<TMaterialAuswahl> Oeffnen(const TMaterialMengen& Kasse = {}, int Seite = 0,
                                              const TMaterialMengen& Privat = {})
    {
        // Opening has an effect even when the result is dropped: on a level without rows
        // Vorbereiten reads the presets and stores them. The four entries of each count list
        // belong to groups 0 to 3, so {0, 2, 0, 1} means 2 units in group 1 and 1 in group 3.
        auto A = std::make_unique<TMaterialAuswahl>(*Sitzung);
        A->Vorbereiten(Buchung, 2, Kasse, Seite, Privat, QStringLiteral("1"));
        return A;
    }

    // The form on level 2 as Execute leaves it before the dialog shows.
    void Vorbereiten(TdlgMaterial& D, const TMaterialMengen& Kasse = {})
    {
        D.Auswahl.Vorbereiten(Buchung, 2, Kasse, 0, {}, QStringLiteral("1"));
        D.Anwenden();
    }

    // Walks the list as it is filtered now, so an article is found only while its group is chosen.
    // On success the table is left on the article, which the next AddBtnClick takes; after a miss
    // it stands at the end.
    static bool AufArtikel(TMaterialAuswahl& A, const char* Nummer)
    {
        for (A.tblArtikel.First(); !A.tblArtikel.Eof(); A.tblArtikel.Next())
            if (A.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString() == S(Nummer))
                return true;
        return false;
    }

    // Puts the position table on the row that DelBtnClick or Ctrl+Del will act on. The search is
    // by number alone, so it does not tell apart two sides holding the same article.
    static bool AufZeile(TMaterialAuswahl& A, const char* Nummer)
    {
        return A.tblMatPos.Locate(QStringLiteral("Nummer"), S(Nummer), 0);
    }

    // Counts over the whole message log of the test, without resetting it. Successive expectations
    // are therefore running totals: 1 after the first guided move, 2 after the second.
    static int Beeps()
    {
        int Anzahl = 0;
        for (const MsgRequest& R : MsgLog())
            if (R.Kind == MsgRequest::TKind::Beep)
                ++Anzahl;
        return Anzahl;
    }

};

// ---------------------------------------------------------------------------
// Reading the presets

TEST_F(MaterialTest, AnEmptyLevelIsFilledOnOpeningAndALevelWithRowsOnlyByReadingAgain)
{
    Satz(13, 96, 6, 1);
    // Demonstration group 3 on 13: MengeOK3 = 1; group 4 stays 0 and is not stored.
    Oeffnen();
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=1"));

    // Each of these teeth adds 1, as MengeOK1 to MengeOK3 are all 1. The record on 12 is left out
    // while rows exist, gives 1 + 1 = 2 on reading again, and 3 with the record on 11.
    Satz(12, 96, 6, 1);
    Oeffnen();
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=1")) << "rows present: the presets are not read on opening";

    auto A = Oeffnen();
    A->btnEinlesenClick();
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=2"));

    Satz(11, 96, 6, 1);
    TMaterialAuswahl Still(*Sitzung);
    EXPECT_EQ(Still.StillAusfuehren(Buchung, 2, {}, 0, {}, QStringLiteral("1")), 1);
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=3")) << "a silent run always reads again";
}

TEST_F(MaterialTest, NeutralisedRowsKeepQuantityZeroWhenThePresetsAreReadAgain)
{
    Satz(13, 96, 6, 1);
    auto A = Oeffnen();
    ASSERT_TRUE(AufZeile(*A, "M010"));
    // The row came from the presets and has a quantity, so deleting keeps it with quantity 0 and
    // marks it as the user's. Reading again leaves marked rows alone; had the row been removed,
    // the presets would bring its 1 back.
    A->DelBtnClick();
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=0*"));
    A->btnEinlesenClick();
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=0*"));
}

// The demonstration's customer presets: Dr. Adler's crown on 16 takes his
// own presets (group 1: MengeOK6 = 2,4 of M001), not the general ones.
TEST_F(MaterialTest, TheDemonstrationsCustomerPresetsWinOverThoseForEveryCustomer)
{
    Buchungsfeld("Kunden-Nr", QStringLiteral("10001"));
    Satz(16, 103, 0, 2);
    Oeffnen();
    EXPECT_EQ(Zeilen(), QStringLiteral("2/5/M001=2.4"));

    // A second booking without a customer number takes the same crown. Zeilen now looks at this
    // booking, so the M001 row of the first one does not appear.
    Buchung = AppendBooking(QStringLiteral("Max Muster"), QStringLiteral("Krone"), 0, 2);
    Buchungsfeld("LaborNr", QStringLiteral("1"));
    Satz(16, 103, 0, 2);
    Oeffnen();
    EXPECT_EQ(Zeilen(), QStringLiteral("2/5/M002=3")) << "no customer: group 2, MengeJe 1 gives MengeOK1 = 3";
}

struct PresetFall {
    const char* Name;
    QList<Vorgabe> Vorgaben;
    QList<MatGruppe> Gruppen;
    int KoTr;        // the plan record's cost bearer: 1 statutory, 2 private
    int Jumbo;       // on tooth 14, group 6
    const char* Erwartet;
};

// Every case puts one denture tooth (jumbo 96, symbol 39, group 6) on 14 for
// customer 10001. MengeJe 1 takes MengeOK1 = Faktor, so the quantity names
// the preset that was taken.
TEST_F(MaterialTest, PresetsFollowTheirFallbacksCostBearersAndTheCatalogue)
{
    // Four groups for the same article that differ only in Faktor: a result of 1, 2, 3 or 4 names
    // the group taken. With all four presets present the result is 1 and not 1 + 2 + 3 + 4 = 10,
    // so the first fallback that has a match ends the search.
    const QList<MatGruppe> Vier{{11, 0, "M010", 1, 1}, {12, 0, "M010", 1, 2}, {13, 0, "M010", 1, 3},
                                {14, 0, "M010", 1, 4}};
    // Mind the two codings of KoTr. In the plan record 1 is statutory and 2 private, whereas in a
    // material group 0 fits both, 1 fits private records only and 2 statutory ones only. The
    // expected strings use a third one, the side: 0 statutory, 2 private. So group KoTr 1 with
    // record KoTr 2 gives "2/5/M010=2", and with record KoTr 1 nothing.
    const PresetFall Faelle[] = {
        {"customer and symbol alone", {{"10001", 6, 39, 11}}, Vier, 1, 96, "0/5/M010=1"},
        {"all customers and symbol alone", {{"", 6, 39, 12}}, Vier, 1, 96, "0/5/M010=2"},
        {"customer and group alone", {{"10001", 6, 0, 13}}, Vier, 1, 96, "0/5/M010=3"},
        {"all customers and group alone", {{"", 6, 0, 14}}, Vier, 1, 96, "0/5/M010=4"},
        {"customer and symbol before the rest",
         {{"", 6, 0, 14}, {"10001", 6, 0, 13}, {"", 6, 39, 12}, {"10001", 6, 39, 11}}, Vier, 1, 96, "0/5/M010=1"},
        {"all customers and symbol before customer and group",
         {{"", 6, 0, 14}, {"10001", 6, 0, 13}, {"", 6, 39, 12}}, Vier, 1, 96, "0/5/M010=2"},
        {"another group's presets do not apply", {{"", 5, 0, 14}}, Vier, 1, 96, ""},
        {"KoTr 0, statutory", {{"", 6, 39, 20}}, {{20, 0, "M010", 1, 2}}, 1, 96, "0/5/M010=2"},
        {"KoTr 0, private", {{"", 6, 39, 20}}, {{20, 0, "M010", 1, 2}}, 2, 96, "2/5/M010=2"},
        {"KoTr 1, statutory", {{"", 6, 39, 20}}, {{20, 1, "M010", 1, 2}}, 1, 96, ""},
        {"KoTr 1, private", {{"", 6, 39, 20}}, {{20, 1, "M010", 1, 2}}, 2, 96, "2/5/M010=2"},
        {"KoTr 2, statutory", {{"", 6, 39, 20}}, {{20, 2, "M010", 1, 2}}, 1, 96, "0/5/M010=2"},
        {"KoTr 2, private", {{"", 6, 39, 20}}, {{20, 2, "M010", 1, 2}}, 2, 96, ""},
        {"KoTr 3 never applies", {{"", 6, 39, 20}}, {{20, 3, "M010", 1, 2}}, 1, 96, ""},
        {"a missing material group", {{"", 6, 39, 21}}, {{20, 0, "M010", 1, 2}}, 1, 96, ""},
        {"a missing article", {{"", 6, 39, 20}}, {{20, 0, "M999", 1, 2}}, 1, 96, ""},
        {"a missing jumbo", {{"", 6, 39, 20}}, {{20, 0, "M010", 1, 2}}, 1, 9999, ""},
        // Precious metal (Kenner 1 or 5, Abteilung 0) goes to the private side.
        {"precious metal, statutory", {{"", 6, 39, 20}}, {{20, 0, "M001", 1, 2}}, 1, 96, "2/5/M001=2"},
        {"palladium base, statutory", {{"", 6, 39, 20}}, {{20, 0, "M050", 1, 2}}, 1, 96, "2/5/M050=2"},
        {"abutment, statutory", {{"", 6, 39, 20}}, {{20, 0, "M020", 1, 2}}, 1, 96, "0/5/M020=2"},
    };
    Buchungsfeld("Kunden-Nr", QStringLiteral("10001"));
    for (const PresetFall& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        NurEigeneVorgaben();
        Vorgaben(Fall.Vorgaben);
        Gruppen(Fall.Gruppen);
        // Each case needs a booking without material rows, because opening reads the presets only
        // on an empty level. With one booking for all, the first case's row would answer for the
        // rest.
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"), 0, 2);
        Buchungsfeld("LaborNr", QStringLiteral("1"));
        Buchungsfeld("Kunden-Nr", QStringLiteral("10001"));
        Satz(14, Fall.Jumbo, 6, Fall.KoTr);
        Oeffnen();
        EXPECT_EQ(Zeilen(), S(Fall.Erwartet));
    }
    // Holds for the whole table: a missing material group, article or jumbo just yields no row,
    // without a message or question to the user.
    ExpectNothingAsked();
}

// Presets MengeOKn = n, MengeUKn = 10 + n (Faktor 1).
TEST_F(MaterialTest, PresetQuantitiesComeFromTheToothsColumnAndAddUpOnlyPerTooth)
{
    // The tooth's last digit names the column and its quadrant the jaw: 13, 14 and 24 read OK3 +
    // OK4 + OK4 = 3 + 4 + 4 = 11, and 36 reads UK6 = 16. The jaw codes 1 and -1 have no such digit
    // and read OK1. With MengeJe 1 the first column of the tooth's jaw is taken once, however many
    // teeth there are; below 0 it adds like 0, so 17 and 28 give 7 + 8 = 15.
    struct Fall {
        const char* Name;
        int MengeJe;
        QList<int> Zaehne;
        const char* Erwartet;
    } const Faelle[] = {
        {"per tooth on 13, 14, 24: OK3 + 2 x OK4", 0, {13, 14, 24}, "0/5/M010=11"},
        {"MengeJe 1 on 13, 14, 24: OK1 once", 1, {13, 14, 24}, "0/5/M010=1"},
        {"tooth 36 reads the lower jaw", 0, {36}, "0/5/M010=16"},
        {"the whole lower jaw reads OK1", 0, {-1}, "0/5/M010=1"},
        {"the whole upper jaw reads OK1", 0, {1}, "0/5/M010=1"},
        {"MengeJe 1 on 36: UK1", 1, {36}, "0/5/M010=11"},
        {"MengeJe 2 on 36: OK1 whatever the jaw", 2, {36}, "0/5/M010=1"},
        {"MengeJe below 0 adds: OK7 + OK8", -1, {17, 28}, "0/5/M010=15"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        NurEigeneVorgaben();
        Vorgaben({{"", 6, 39, 20}});
        Gruppen({{20, 0, "M010", F.MengeJe}});
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"), 0, 2);
        Buchungsfeld("LaborNr", QStringLiteral("1"));
        for (int Zahn : F.Zaehne)
            Satz(Zahn, 96, 6, 1);
        Oeffnen();
        EXPECT_EQ(Zeilen(), S(F.Erwartet));
    }
}

TEST_F(MaterialTest, ReadingAgainLeavesTheUsersRowsAndStoresNoEmptyQuantity)
{
    NurEigeneVorgaben();
    // Both presets match at the same fallback level, so both groups are read. Group 20 would give
    // MengeOK4 = 4 of M010 on tooth 14, but the user's 7.5 stands in its place.
    Vorgaben({{"", 6, 39, 20}, {"", 6, 39, 21}});
    // Group 21 on 14 gives MengeOK4 = 0: nothing to store.
    Gruppen({{20, 0, "M010", 0}, {21, 0, "M011", 0, 0}});
    Satz(14, 96, 6, 1);
    MaterialZeile(0, "M010", 7.5, 1);
    // Stored as a preset row though no preset names M020 now. Reading again removes the old preset
    // rows first, so this one disappears and is not replaced.
    MaterialZeile(0, "M020", 2, 0);
    auto A = Oeffnen();
    A->btnEinlesenClick();
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=7.5*")) << "the user's quantity stays; the old preset row goes";
}

TEST_F(MaterialTest, ReadingThePresetsRestoresTheArticleListAndTheCurrentCostBearer)
{
    Satz(13, 96, 6, 2);
    Satz(14, 96, 6, 1);
    // The cost bearer table is shared with the plan screen. Reading the presets meets a statutory
    // and a private record here, and afterwards the table must stand on 2 again.
    ASSERT_TRUE(GzsDB->tblKoTr.Locate(QStringLiteral("Counter"), 2, 0));
    // The count in group 1 makes the dialog start there, which explains the filter on Abteilung 1
    // below. Reading the presets looks up articles through the same table, so order and filter
    // have to be put back after it.
    auto A = Oeffnen({0, 1, 0, 0});
    EXPECT_EQ(A->tblArtikel.IndexFieldNames(), QStringLiteral("Liste;Abteilung;Nummer"));
    EXPECT_TRUE(A->tblArtikel.Filtered());
    EXPECT_EQ(A->tblArtikel.Filter(), QStringLiteral("Kenner=1 and Abteilung=1"));
    EXPECT_EQ(GzsDB->tblKoTr.FieldByName(QStringLiteral("Counter")).AsInteger(), 2)
        << "new planning items must keep the cost bearer the user chose";
    // The statutory record on 14 took group 3 (MengeOK4 is blank, so 0 plus
    // nothing stored); the private one on 13 took nothing (group 3 is statutory only).
    EXPECT_EQ(Zeilen(), QString());

    // A failing read still gives the list its order and filter back.
    A->tblArtikel.SetFilter(QStringLiteral("Kenner=1 and Abteilung=2"));
    // Closing the plan table and naming one that does not exist makes the read fail midway, after
    // which the article list must again be ordered and filtered for display.
    Sitzung->tblPlanung.Close();
    Sitzung->tblPlanung.SetTableName(QStringLiteral("Fehlt.db"));
    EXPECT_ANY_THROW(A->ReadMaterialPresets());
    EXPECT_EQ(A->tblArtikel.IndexFieldNames(), QStringLiteral("Liste;Abteilung;Nummer"));
    EXPECT_TRUE(A->tblArtikel.Filtered());
    // The session goes on using this table object, so it gets its real name back before the
    // fixture is taken down.
    Sitzung->tblPlanung.SetTableName(QStringLiteral("GZSPlanung.db"));
}

// ---------------------------------------------------------------------------
// Groups, sides and the guided step

TEST_F(MaterialTest, TheGuidedStepWalksTheStatutoryGroupsAndThenPressesPrivate)
{
    // Statutory counts of 2 in group 1 and 1 in group 3, and a private count of 1 in precious
    // metal. The walk passes over group 2 because its count is 0.
    auto A = Oeffnen({0, 2, 0, 1}, 0, {1, 0, 0, 0});
    A->Zeigen();
    EXPECT_EQ(A->Anzeige.Gruppe, 1);
    EXPECT_EQ(A->Anzeige.Menge, QStringLiteral("2"));
    EXPECT_FALSE(A->Anzeige.Privat);

    ASSERT_TRUE(AufArtikel(*A, "M020"));
    // Stores the article with the shown quantity 2, then moves to the next statutory group with a
    // count and beeps to announce the change.
    A->AddBtnClick();
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M020=2*"));
    EXPECT_EQ(A->Anzeige.Gruppe, 3);
    EXPECT_EQ(A->Anzeige.Menge, QStringLiteral("1"));
    EXPECT_EQ(Beeps(), 1);
    EXPECT_FALSE(A->KasseFertig);

    ASSERT_TRUE(AufArtikel(*A, "M040"));
    // Group 3 was the last statutory one with a count. The rules note that this side is finished,
    // return to group 0 and press the private button, so the quantity now comes from the private
    // counts.
    A->AddBtnClick();
    EXPECT_EQ(A->Anzeige.Gruppe, 0);
    EXPECT_TRUE(A->KasseFertig);
    EXPECT_TRUE(A->Anzeige.Privat);
    EXPECT_EQ(A->Seite, 2);
    EXPECT_EQ(A->Anzeige.Menge, QStringLiteral("1")) << "the private count of precious metal";
    EXPECT_EQ(Beeps(), 2);

    // On the private side the next add finds no further private group.
    ASSERT_TRUE(AufArtikel(*A, "M001"));
    // Group 0 held the only private count, so the private side is finished too. Nothing moves on,
    // and the number of beeps stays at 2.
    A->AddBtnClick();
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M020=2* 0/5/M040=1* 2/5/M001=1*"));
    EXPECT_TRUE(A->PrivatFertig);
    EXPECT_EQ(Beeps(), 2);
    ExpectNothingAsked();
}

TEST_F(MaterialTest, GroupsShowTheirArticlesAndTheCountOfTheCurrentSide)
{
    auto A = Oeffnen({0, 0, 0, 0}, 2, {0.5, 0, 3, 0});
    EXPECT_EQ(A->Anzeige.Gruppe, 0) << "no statutory units: precious metal";
    // Groups 1 and 2 list the same articles, those of Abteilung 1, and differ only in the count
    // that choosing them puts into the quantity: 0 and 3 here. The shown text uses a decimal
    // comma, hence "0,5".
    const struct {
        int Gruppe;
        const char* Artikel;
        const char* Menge;
    } Gruppen[] = {{0, "M001 M002", "0,5"}, {1, "M020 M030", "0"}, {2, "M020 M030", "3"}, {3, "M040", "0"}};
    for (const auto& G : Gruppen) {
        SCOPED_TRACE(G.Gruppe);
        A->GruppeWaehlen(G.Gruppe);
        QStringList Nummern;
        for (A->tblArtikel.First(); !A->tblArtikel.Eof(); A->tblArtikel.Next())
            Nummern << A->tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString();
        EXPECT_EQ(Nummern.join(QLatin1Char(' ')), S(G.Artikel));
        EXPECT_EQ(A->Anzeige.Menge, S(G.Menge));
    }
}

// ---------------------------------------------------------------------------
// Adding, deleting, neutralising

TEST_F(MaterialTest, ADuplicateIsRefusedButStillGuidedAndTheOtherSideTakesTheSameArticle)
{
    MaterialZeile(0, "M020", 1, 1);
    auto A = Oeffnen({0, 2, 0, 1});
    ASSERT_TRUE(AufArtikel(*A, "M020"));
    A->AddBtnClick();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Dieses Material ist bereits vorhanden !")});
    EXPECT_EQ(Beeps(), 2) << "the refusal and the guided step's move to \"Fertigteile\"";
    EXPECT_EQ(A->Anzeige.Gruppe, 3);
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M020=1*"));

    // The guided step had left group 1, and M020 is not in the list of group 3. Group and side are
    // chosen before the quantity is set, because a choice writes its own count over it.
    A->GruppeWaehlen(1);
    A->btnPrivatClick();
    A->Anzeige.Menge = QStringLiteral("1,5");
    ASSERT_TRUE(AufArtikel(*A, "M020"));
    A->AddBtnClick();
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M020=1* 2/5/M020=1.5*"));
}

TEST_F(MaterialTest, AQuantityThatIsNoNumberAddsNothingAndIsShownOnce)
{
    TdlgMaterial D(*Sitzung);
    Vorbereiten(D, {0, 2, 0, 0});
    D.cbMatgruppe->setCurrentIndex(1);
    ASSERT_TRUE(AufArtikel(D.Auswahl, "M020"));
    // The comma alone would be accepted as a decimal separator; the trailing x makes the text no
    // number.
    D.edMenge->setText(QStringLiteral("1,5x"));
    D.AddBtnClick();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("'1,5x' ist kein gültiger Gleitkommawert")});
    EXPECT_EQ(Zeilen(), QString());
    // The position table must not be left with a half-appended row, which a later post or closing
    // the dialog could store.
    EXPECT_EQ(D.Auswahl.tblMatPos.State(), dsBrowse);
    EXPECT_EQ(D.cbMatgruppe->currentIndex(), 1) << "nothing added, no guided step";
}

// A group choice writes its count into the quantity; the up arrow beside
// it went on from its own last position and wrote that plus one over the
// count. It goes on from the count shown, also from one typed.
TEST_F(MaterialTest, TheQuantityArrowsStepFromTheCountShown)
{
    TdlgMaterial D(*Sitzung);
    Vorbereiten(D, {0, 0, 3, 0});
    D.show();
    D.activateWindow();
    // The simulated keys and clicks below rely on focus, and a widget gets that only once its
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    D.cbMatgruppe->setFocus();
    while (D.cbMatgruppe->currentIndex() < 2)
        QTest::keyClick(D.cbMatgruppe, Qt::Key_Down);
    ASSERT_EQ(D.edMenge->text(), QStringLiteral("3"));
    // The click goes to the middle of the up arrow's own rectangle, as both arrows belong to one
    // control. The count 3 shown becomes 4.
    QTest::mouseClick(D.udMenge, Qt::LeftButton, {}, D.udMenge->ButtonRect(btNext).center());
    EXPECT_EQ(D.edMenge->text(), QStringLiteral("4"));
    D.edMenge->setFocus();
    D.edMenge->selectAll();
    QTest::keyClicks(D.edMenge, QStringLiteral("12"));
    QTest::mouseClick(D.udMenge, Qt::LeftButton, {}, D.udMenge->ButtonRect(btPrev).center());
    EXPECT_EQ(D.edMenge->text(), QStringLiteral("11"));
    // The rules keep their own copy of the quantity, and adding an article reads it there. An
    // arrow step has to reach this copy and not just the edit field.
    EXPECT_EQ(D.Auswahl.Anzeige.Menge, QStringLiteral("11"));
}

TEST_F(MaterialTest, DeletingBeepsOnAnEmptyListAndClearingNeutralisesOnlyPresetRows)
{
    auto A = Oeffnen();
    A->DelBtnClick();
    EXPECT_EQ(Beeps(), 1);
    ExpectNothingAsked();

    MaterialZeile(0, "M010", 2, 0);   // preset with a quantity: neutralised
    MaterialZeile(0, "M011", 0, 0);   // preset without one: deleted
    MaterialZeile(0, "M020", 3, 1);   // the user's: deleted
    MaterialZeile(2, "M001", 0, 1);   // neutralised before: deleted
    // Opened anew so that the rules see the rows appended above. As the level has rows, no presets
    // are read over them.
    A = Oeffnen();
    ASSERT_TRUE(AufZeile(*A, "M020"));
    A->DelBtnClick();
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=2 0/5/M011=0 2/5/M001=0*"));
    // Clearing treats each remaining row by its own state. M010 still has a preset quantity and is
    // kept at 0 with the mark, while M011 and M001 are at 0 already and go for good.
    A->ClrBtnClick();
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=0*"));
    ExpectNothingAsked();
}

TEST_F(MaterialTest, EditingAQuantityMarksTheRowAsTheUsers)
{
    MaterialZeile(0, "M010", 2, 0);
    TdlgMaterial D(*Sitzung);
    Vorbereiten(D);
    const int Spalte = 2;  // Nummer, Bezeichnung, Menge
    // The visible columns are number, name, quantity and side, counted from 0.
    ASSERT_TRUE(D.grdMatPos->model()->setData(D.grdMatPos->model()->index(0, Spalte), QStringLiteral("4"),
                                              Qt::EditRole));
    // Setting a value through the grid's model only puts the row into edit state, so it has to be
    // posted before Zeilen can see it.
    D.Auswahl.tblMatPos.Post();
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=4*"));
    EXPECT_EQ(D.grdMatPos->model()->data(D.grdMatPos->model()->index(0, 0), Qt::DisplayRole).toString(),
              QStringLiteral("M010"));
    EXPECT_EQ(D.grdMatPos->model()->data(D.grdMatPos->model()->index(0, 1), Qt::DisplayRole).toString(),
              QStringLiteral("Konfektionszahn Front"));
    EXPECT_EQ(D.grdMatPos->model()->data(D.grdMatPos->model()->index(0, Spalte), Qt::DisplayRole).toString(),
              QStringLiteral("4,00"));
    EXPECT_EQ(D.grdMatPos->model()->data(D.grdMatPos->model()->index(0, 3), Qt::DisplayRole).toString(),
              QStringLiteral("Kasse"));
    EXPECT_EQ(D.grdMatPos->model()->data(D.grdMatPos->model()->index(0, Spalte), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
}

// The grid leaves an edited quantity in edit state; closing with OK keeps it.
TEST_F(MaterialTest, AQuantityStillBeingEditedIsKeptWhenTheDialogCloses)
{
    MaterialZeile(0, "M010", 2, 0);
    ImDialog([&] { Sitzung->cmMaterialClick(); },
             [](TdlgMaterial& D) {
                 ASSERT_TRUE(D.grdMatPos->model()->setData(D.grdMatPos->model()->index(0, 2), QStringLiteral("6,5"),
                                                           Qt::EditRole));
                 // Confirms that the value is not stored yet when the callback ends. ImDialog then
                 // clicks the closing button, so the 6.5 read below was posted by closing.
                 EXPECT_EQ(D.Auswahl.tblMatPos.State(), dsEdit);
             });
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=6.5*"));
}

TEST_F(MaterialTest, CtrlDelNeutralisesAPresetRowAndLeavesAUsersRowToTheGridsQuestion)
{
    MaterialZeile(0, "M010", 2, 0);
    MaterialZeile(0, "M020", 3, 1);
    TdlgMaterial D(*Sitzung);
    Vorbereiten(D);
    D.show();
    D.grdMatPos->setFocus();
    ASSERT_TRUE(AufZeile(D.Auswahl, "M010"));
    // The preset row is neutralised at once, without a question, just as the delete button does
    // it.
    QTest::keyClick(D.grdMatPos, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=0* 0/5/M020=3*"));
    ExpectNothingAsked();

    ASSERT_TRUE(AufZeile(D.Auswahl, "M020"));
    // The answer has to be set up before the key is pressed, as the question is asked and answered
    // while the key is handled. With Cancel the user's row stays; with OK it is deleted.
    ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("Datensatz löschen?"));
    QTest::keyClick(D.grdMatPos, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=0* 0/5/M020=3*"));
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Datensatz löschen?"));
    QTest::keyClick(D.grdMatPos, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=0*"));
    D.hide();
}

TEST_F(MaterialTest, AFailingPostShowsItsErrorAndLeavesTheRowsAsTheyWere)
{
    auto A = Oeffnen({0, 1, 0, 0});
    ASSERT_TRUE(AufArtikel(*A, "M020"));
    // Stands in for a locked record: the hook throws while the new row is being posted.
    // AddBtnClick has to pass the error on and also drop the row it had begun.
    A->tblMatPos.BeforePost = [](TDataSet&) { throw EDatabaseError(QStringLiteral("Datensatz gesperrt")); };
    EXPECT_THROW(A->AddBtnClick(), EDatabaseError);
    A->tblMatPos.BeforePost = nullptr;
    // Browse state shows that the begun row was cancelled. In insert state, the next move in the
    // table would try to post it again.
    EXPECT_EQ(A->tblMatPos.State(), dsBrowse);
    EXPECT_EQ(Zeilen(), QString());
}

// ---------------------------------------------------------------------------
// The dialog and its callers

TEST_F(MaterialTest, TheCaptionNamesTheLevel)
{
    // Levels 1 to 3 have a name of their own; others, here 0 and 100, leave the caption without an
    // addition.
    const struct {
        int Ebene;
        const char* Zusatz;
    } Faelle[] = {{0, ""}, {1, " (Regelversorgung)"}, {2, " (1. Therapieplan)"}, {3, " (2. Therapieplan)"},
                  {100, ""}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Ebene);
        EXPECT_EQ(TMaterialAuswahl::TitelZusatz(F.Ebene), S(F.Zusatz));
    }
    EbeneSetzen(3);
    ImDialog([&] { Sitzung->cmMaterialClick(); },
             [](TdlgMaterial& D) { EXPECT_EQ(D.windowTitle(), QStringLiteral("Material-Auswahl (2. Therapieplan)")); });
}

TEST_F(MaterialTest, TheCommandsStartOnTheirSideShowTheDialogAndRecalculate)
{
    // The material command takes its side from the current cost bearer: statutory gives 0, private
    // 2, and private under DS-WIN 3. The pop-up command starts on 0 whatever the cost bearer or
    // mode.
    struct Fall {
        const char* Name;
        void (TPlanSitzung::*Befehl)();
        int KoTr;
        bool DsWin;
        int Seite;
    } const Faelle[] = {
        {"material command, statutory", &TPlanSitzung::cmMaterialbearbeitenClick, 1, false, 0},
        {"material command, private", &TPlanSitzung::cmMaterialbearbeitenClick, 2, false, 2},
        {"material command, private, DS-WIN", &TPlanSitzung::cmMaterialbearbeitenClick, 2, true, 3},
        {"pop-up command, private", &TPlanSitzung::cmMaterialClick, 2, false, 0},
        {"pop-up command, private, DS-WIN", &TPlanSitzung::cmMaterialClick, 2, true, 0},
    };
    NurEigeneVorgaben();
    Vorgaben({{"", 6, 39, 20}});
    Gruppen({{20, 0, "M010", 1, 2}});
    Satz(14, 96, 6, 2);
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        ASSERT_TRUE(GzsDB->tblKoTr.Locate(QStringLiteral("Counter"), F.KoTr, 0));
        Sitzung->ModusDsWin = F.DsWin;
        // Both logs are cleared so that each case is checked alone: one dialog call and one
        // recalculation per command.
        Calls.clear();
        Sitzung->Dialoge.Aufrufe.clear();
        ImDialog([&] { (Sitzung->*F.Befehl)(); },
                 [&](TdlgMaterial& D) {
                     EXPECT_EQ(D.Auswahl.Seite, F.Seite);
                     // Sides 2 and 3 both show the private button pressed; only the stored side
                     // number differs.
                     EXPECT_EQ(D.btnPrivat->Down(), F.Seite > 0);
                     EXPECT_EQ(D.btnKasse->Down(), F.Seite == 0);
                     EXPECT_EQ(D.Auswahl.Kasse, TMaterialMengen{}) << "all counts 0";
                     EXPECT_EQ(D.Auswahl.Buchung, Buchung);
                     EXPECT_EQ(D.Auswahl.Ebene, 2);
                     EXPECT_EQ(D.Auswahl.LaborNr, QStringLiteral("1"));
                 });
        EXPECT_EQ(Sitzung->Dialoge.Aufrufe, QStringList{QStringLiteral("TdlgMaterial")});
        EXPECT_EQ(Calls, QStringList{QStringLiteral("SummenBerechnen")});
    }
    // The private record's preset row is on side 2, also under DS-WIN; what
    // the user adds there goes to side 3.
    EXPECT_EQ(Zeilen(), QStringLiteral("2/5/M010=2"));
    // ModusDsWin is still on from the last case of the table above, which is why the added row
    // goes to side 3.
    GzsDB->tblKoTr.Locate(QStringLiteral("Counter"), 2, 0);
    ImDialog([&] { Sitzung->cmMaterialbearbeitenClick(); },
             [&](TdlgMaterial& D) {
                 // The command passes counts of 0, so choosing group 1 puts 0 into the quantity.
                 // The article is stored all the same, as "3/5/M020=0*": only presets skip a
                 // quantity of 0, an article the user adds does not.
                 D.cbMatgruppe->setCurrentIndex(1);
                 ASSERT_TRUE(AufArtikel(D.Auswahl, "M020"));
                 D.AddBtn->click();
             });
    EXPECT_EQ(Zeilen(), QStringLiteral("2/5/M010=2 3/5/M020=0*"));
}

TEST_F(MaterialTest, OpeningWithStaleSumsOffersReadingAgainUntilPresetsAreBooked)
{
    // Red lettering on the session's sum button marks stale sums. The rules look at it when they
    // are constructed, so it is set before and the effect shows even without Vorbereiten.
    Sitzung->Anzeige.btnSumme.RoteSchrift = true;
    // The user's row keeps the opening from reading presets, which would otherwise take back the
    // colour and the focus under test.
    MaterialZeile(0, "M020", 3, 1);
    {
        TMaterialAuswahl A(*Sitzung);
        EXPECT_EQ(A.Anzeige.EinlesenFarbe, 255);
        EXPECT_EQ(A.Anzeige.Fokus, TMaterialAnzeige::TFokus::Einlesen);
        A.Vorbereiten(Buchung, 2, {}, 0, {}, QStringLiteral("1"));
        EXPECT_EQ(A.Anzeige.EinlesenFarbe, 255) << "rows present: nothing read";
    }
    Satz(13, 96, 6, 1);
    TMaterialAuswahl A(*Sitzung);
    A.Vorbereiten(Buchung, 2, {}, 0, {}, QStringLiteral("1"));
    // Now the record on 13 yields a row of M010, so presets were booked: the button returns to the
    // normal colour and the focus moves on to OK.
    A.btnEinlesenClick();
    EXPECT_EQ(A.Anzeige.EinlesenFarbe, clWindowText);
    EXPECT_EQ(A.Anzeige.Fokus, TMaterialAnzeige::TFokus::OK);

    Sitzung->Anzeige.btnSumme.RoteSchrift = false;
    TMaterialAuswahl Frisch(*Sitzung);
    EXPECT_EQ(Frisch.Anzeige.EinlesenFarbe, clWindowText);
    EXPECT_EQ(Frisch.Anzeige.Fokus, TMaterialAnzeige::TFokus::Keiner);
}

// The costing counts one statutory front tooth (the denture tooth on 13) and
// asks for the material; its positions take the rows the dialog wrote.
TEST_F(MaterialTest, TheCostingAsksTheRealDialogSilentlyOrShownAndTakesItsRows)
{
    FensterZaehler Zaehler;
    qApp->installEventFilter(&Zaehler);
    Satz(13, 96, 6, 1);
    Sitzung->SummenVeraltet = true;
    MatabfrageZeigen = false;
    // Naming the base class calls its own costing directly, whatever the recording session may put
    // in its place. MatabfrageZeigen is off, so the material question must be answered without a
    // window.
    Sitzung->TPlanSitzung::LaborPositionenBerechnen();
    EXPECT_EQ(Zaehler.Gezeigt, 0);
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=1"));
    // The material row the dialog stored has become a position of the costing, with the same
    // quantity of 1.
    EXPECT_TRUE(Sitzung->tblTPos.FindKey({5, QStringLiteral("M010"), 0}));
    EXPECT_DOUBLE_EQ(Sitzung->tblTPos.FieldByName(QStringLiteral("Menge")).AsFloat(), 1);

    // A second tooth raises the count passed to the dialog to 2. The stored quantity stays 1, as
    // the shown dialog does not read again over existing rows; a silent run would have made it 2.
    Satz(12, 96, 6, 1);
    Sitzung->SummenVeraltet = true;
    MatabfrageZeigen = true;
    ImDialog([&] { Sitzung->TPlanSitzung::LaborPositionenBerechnen(); },
             [&](TdlgMaterial& D) {
                 EXPECT_EQ(D.Auswahl.Kasse, (TMaterialMengen{0, 2, 0, 0}));
                 EXPECT_EQ(D.Auswahl.Anzeige.Gruppe, 1);
             });
    qApp->removeEventFilter(&Zaehler);
    EXPECT_EQ(Zaehler.Gezeigt, 1);
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M010=1")) << "shown with rows present: not read again";
}

// For review: the dialog on a bridge 14-16 (crowns and a pontic, statutory),
// with preset rows and one row of the user's.
TEST_F(MaterialTest, APictureOfTheDialogOnABridgeIsSavedForReview)
{
    NurEigeneVorgaben();
    // The crowns match by symbol 10 in group 0. The pontic is found through the fallback for group
    // 2 alone, as its preset leaves the symbol blank.
    Vorgaben({{"", 0, 10, 30}, {"", 2, 0, 31}});
    Gruppen({{30, 0, "M002", 0, 0.5}, {31, 0, "M011", 1, 1}});
    Satz(14, 101, 0, 1);
    Satz(15, 201, 2, 1);
    Satz(16, 101, 0, 1);
    ImDialog([&] { Sitzung->cmMaterialClick(); },
             [&](TdlgMaterial& D) {
                 D.cbMatgruppe->setCurrentIndex(1);
                 ASSERT_TRUE(AufArtikel(D.Auswahl, "M020"));
                 // The pop-up command passes counts of 0, so the quantity is typed here. It has to
                 // follow the choice of the group, which writes its own count into the field.
                 D.edMenge->setText(QStringLiteral("1"));
                 D.AddBtn->click();
                 D.resize(560, 520);
                 const QString Ordner = QCoreApplication::applicationDirPath() + QStringLiteral("/plan_screens");
                 // The folder is made first, because saving an image does not create missing
                 // directories.
                 ASSERT_TRUE(QDir().mkpath(Ordner));
                 EXPECT_TRUE(D.grab().save(Ordner + QStringLiteral("/material_bruecke.png")));
                 std::cout << "Bild in " << Ordner.toStdString() << "\n";
             });
    // Crowns 14 and 16: MengeOK4 + MengeOK6 = (4 + 6) x 0,5 of M002 (precious
    // metal, so private); the pontic 15: MengeOK1 = 1 of M011.
    EXPECT_EQ(Zeilen(), QStringLiteral("0/5/M011=1 0/5/M020=1* 2/5/M002=5"));
}

// The plan screen's tooth menu reaches the real dialog through the screen's factory.
class MaterialScreenTest : public PlanSessionTest {
protected:
    void TearDown() override
    {
        // The form is destroyed before the base class clears up, so that it does not outlive the
        // session's surroundings it works with.
        Form.reset();
        PlanSessionTest::TearDown();
    }
    std::unique_ptr<TfrmGzs> Form;
};

TEST_F(MaterialScreenTest, TheToothMenusCommandShowsTheMaterialDialogOverThePlanScreen)
{
    OpenHost();
    Form = std::make_unique<TfrmGzs>();
    // The global pointer to the plan screen has to be set by hand, as the form is made here and
    // not by the program's start. It is cleared at the end, before the form is destroyed.
    frmGzs = Form.get();
    TTable& B = Form->Sitzung->tblBuchung;
    B.Append();
    B.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(1);
    // The level of the booking is 1, which gives the caption its "(Regelversorgung)".
    B.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(1);
    B.Post();
    QAction* Befehl = nullptr;
    // The entry is looked up by its text, including the & of its shortcut, so the test does not
    // depend on its place in the menu.
    for (QAction* A : Form->puZahn->actions())
        if (A->text() == QStringLiteral("&Material bearbeiten"))
            Befehl = A;
    ASSERT_TRUE(Befehl);
    ImDialog([&] { Befehl->trigger(); },
             [&](TdlgMaterial& D) {
                 // The screen's own factory must pass the form as parent, so that the dialog
                 // belongs to the plan screen; the session fixture above registers it without one.
                 EXPECT_EQ(D.parentWidget(), Form.get());
                 EXPECT_EQ(D.windowTitle(), QStringLiteral("Material-Auswahl (Regelversorgung)"));
                 EXPECT_EQ(D.Auswahl.Buchung, 1);
             });
    EXPECT_EQ(Form->Sitzung->Dialoge.Aufrufe, QStringList{QStringLiteral("TdlgMaterial")});
    frmGzs = nullptr;
}

// The material amount's own menu opens the dialog on the statutory side.
TEST_F(MaterialScreenTest, TheMaterialAmountsMenuShowsTheMaterialDialog)
{
    OpenHost();
    Form = std::make_unique<TfrmGzs>();
    frmGzs = Form.get();
    TTable& B = Form->Sitzung->tblBuchung;
    B.Append();
    B.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(1);
    B.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(1);
    B.Post();
    QString Eintrag;
    ImDialog(
        [&] {
            // Queued before the event is sent, because the menu runs an event loop of its own and
            // holds up sendEvent until it closes. The timer fires in that loop and works the menu
            // by keyboard, while ImDialog's timer keeps waiting for the dialog.
            QTimer::singleShot(0, [&Eintrag] {
                auto* Menue = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(Menue, nullptr);
                // Read while the menu is open and compared after it has closed, since the menu may
                // no longer exist by then.
                Eintrag = Menue->actions().last()->text();
                // Up from no entry chooses the last one.
                QTest::keyClick(Menue, Qt::Key_Up);
                QTest::keyClick(Menue, Qt::Key_Return);
            });
            // The event carries the point both within the field and on the screen.
            QContextMenuEvent Rechts(QContextMenuEvent::Mouse, QPoint(5, 5), Form->edMaterial->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(Form->edMaterial, &Rechts);
        },
        [&](TdlgMaterial& D) {
            EXPECT_EQ(D.parentWidget(), Form.get());
            EXPECT_EQ(D.Auswahl.Buchung, 1);
        });
    EXPECT_EQ(Eintrag, QStringLiteral("Material bearbeiten"));
    EXPECT_EQ(Form->Sitzung->Dialoge.Aufrufe, QStringList{QStringLiteral("TdlgMaterial")});
    frmGzs = nullptr;
}
