// The translation of one hand-over code on the demonstration catalogue: the
// look-up by kind, the user's choice for a code without translation or with
// several rows, the cost bearers, the sign marker, and the catalogue cursors
// left as they were.
#include "tests/documents/ImportFixture.h"

#include "plan/PlanCursor.h"
#include "plan/TdlgImportWahl.h"
#include "plan/TdlgRVJumboAuswahl.h"

#include "lib/kalvorutil/data/TDBGrid.h"

#include <QLabel>

namespace {

// Runs single codes through the import and compares the records, messages and dialogues that
// result. A planning key is tooth plus row, so "132" is tooth 13, row 2; a finding key is the
// tooth alone. Saetze(level) lists records as tooth|code|jumbo, with level 0 for findings.
class UebersetzenTest : public ImportTest {
protected:
    void Plan(const char* Schluessel, const char* Code) { Z->KuerzelUebersetzen(S(Schluessel), S(Code), TKuerzelArt::Planung); }
    void Befund(const char* Schluessel, const char* Code) { Z->KuerzelUebersetzen(S(Schluessel), S(Code), TKuerzelArt::Befund); }

    // The translation works on catalogue cursors that others share, so links and indexes must be
    // back in place after every path, including cancelled dialogues and failed look-ups.
    void KatalogUnveraendert()
    {
        EXPECT_EQ(GzsDB->tblJumbo.MasterSource(), &GzsDB->dsJumSymb);
        EXPECT_EQ(GzsDB->tblJumbo.IndexFieldNames(), S("JumSym"));
        EXPECT_EQ(GzsDB->tblJumSymb.MasterSource(), &GzsDB->dsGruppe);
        EXPECT_EQ(Z->tblTranslate.IndexFieldNames(), S("Export;DSdefault"));
    }

    // The jumbo choice answers OK on the symbol and jumbo given.
    void JumboWahl(int Gruppe, int Symbol, int Jumbo, QString* Titel = nullptr, QString* Symboltext = nullptr)
    {
        // The callbacks copy the pointers, not the texts, so the targets must live as long as a
        // dialogue can still be opened.
        Z->Dialoge.Registrieren(S("TdlgRVJumboAuswahl"), [=, this] {
            auto F = std::make_unique<TdlgRVJumboAuswahl>(&GzsDB->dsGruppe, &GzsDB->dsJumSymb, &GzsDB->dsJumbo);
            return std::make_unique<TFensterDialog<TdlgRVJumboAuswahl>>(std::move(F), [=, this](TdlgRVJumboAuswahl& D) {
                if (Titel)
                    *Titel = D.windowTitle();
                if (Symboltext)
                    *Symboltext = D.pnlSymbol->isHidden() ? QString() : D.lblSymbol->text();
                WaehleSymbol(Gruppe, Symbol, Jumbo);
                return int(mrOk);
            });
        });
    }
};

}  // namespace

TEST_F(UebersetzenTest, CodeWithoutTranslationIsSkippedOnCancelAndStoredOnOk)
{
    // No dialogue answer is registered yet, so both calls count as cancelled: the dialogues are
    // logged, but neither a record nor a translation row is created.
    Plan("161", "OD");
    Befund("16", "zz");
    EXPECT_EQ(Protokoll(),
              QStringList({S("BEEP"),
                           S("Das Planungs-Import-Kürzel >OD [#79#68]< auf Zahn >16< ist nicht vorhanden !|Bitte "
                             "wählen Sie im folgenden Dialog die dazu passende Labor-Planung"),
                           S("BEEP"),
                           S("Befund-Import-Kürzel >zz [#122#122]< auf Zahn >16< ist nicht vorhanden !|Bitte wählen "
                             "Sie im folgenden Dialog den dazu passenden Labor-Befund")}));
    EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList({S("TdlgRVJumboAuswahl"), S("TdlgRVJumboAuswahl")}));
    EXPECT_TRUE(Saetze(1).isEmpty());
    EXPECT_TRUE(Saetze(0).isEmpty());
    EXPECT_EQ(Uebersetzungen(S("OD")), 0);
    KatalogUnveraendert();

    // A private code on the first therapy plan: the new row is private and
    // the code's default from now on.
    EbeneSetzen(2);
    TestResponder().Reset();
    QString Titel, Symbol;
    JumboWahl(16, 98, 982, &Titel, &Symbol);
    Plan("262", "om");
    EXPECT_EQ(Titel, S("1.Therapieplan-Auswahl auf Zahn >26<"));
    EXPECT_EQ(Symbol, S("om"));
    EXPECT_EQ(Saetze(2), QStringList{S("26|om|982")});
    // A separate table object reads the stored row, independent of the cursors the import itself
    // moves.
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSTRANSLATE.DB"));
    T.Open();
    ASSERT_TRUE(T.Locate(S("Export"), S("om"), {}));
    EXPECT_EQ(T.FieldByName(S("Privat")).AsInteger(), 1);
    EXPECT_EQ(T.FieldByName(S("DSdefault")).AsInteger(), 1);
    EXPECT_EQ(T.FieldByName(S("AufPlanung")).AsInteger(), 1);
    EXPECT_EQ(T.FieldByName(S("AufBefund")).AsInteger(), 0);
    EXPECT_EQ(T.FieldByName(S("Planung")).AsString(), S("OM"));
    EXPECT_EQ(T.FieldByName(S("JumboCounterRef")).AsInteger(), 982);
    KatalogUnveraendert();

    // The statutory code asks again: it is another code.
    EbeneSetzen(1);
    JumboWahl(16, 98, 981, &Titel);
    Plan("161", "OM");
    EXPECT_EQ(Titel, S("Regelversorgungs-Auswahl auf Zahn >16<"));
    // T has been open since before this row was written and must still find it. AufPlanung is part
    // of the search so that a finding row of the same code cannot match.
    ASSERT_TRUE(T.Locate(S("Export;AufPlanung"), QVariantList{S("OM"), 1}, {}));
    EXPECT_EQ(T.FieldByName(S("Privat")).AsInteger(), 0);
    EXPECT_EQ(Saetze(1), QStringList{S("16|OM|981")});

    JumboWahl(15, -2, 2, &Titel);
    Befund("17", "zz");
    EXPECT_EQ(Titel, S("Befund-Auswahl auf Zahn >17<"));
    EXPECT_EQ(Saetze(0), QStringList{S("17|zz|2")});
}

// Two rows differ only in case. If planning codes were folded, "K" and "k" would meet the same row
// and not give 101 and 102.
TEST_F(UebersetzenTest, PlanningCodesKeepTheirCaseWhileFindingsFoldIt)
{
    Uebersetzung(S("K"), 101, S("K"), false);
    // The last two arguments make the row the default and private.
    Uebersetzung(S("k"), 102, S("K"), false, 1, 1);
    Plan("161", "K");
    Plan("171", "k");
    // The demonstration catalogue knows the finding "f"; "F" finds it.
    Befund("15", "F");
    Befund("25", "f");
    EXPECT_EQ(Saetze(1), QStringList({S("16|K|101"), S("17|k|102")}));
    // Folding serves the look-up only: the record keeps "F" as it was handed over.
    EXPECT_EQ(Saetze(0), QStringList({S("15|F|2"), S("25|f|2")}));
    ExpectNothingAsked();
    EXPECT_TRUE(Z->Dialoge.Aufrufe.isEmpty());
    // Zusatz logs tooth:jumbo for each placed item, findings included, in the order of the calls.
    EXPECT_EQ(Z->Zusatz, QStringList({S("16:101"), S("17:102"), S("15:2"), S("25:2")}));
    EXPECT_TRUE(Z->SummenVeraltet);
    KatalogUnveraendert();
}

TEST_F(UebersetzenTest, PlacedRecordCarriesTheCatalogueFields)
{
    Uebersetzung(S("T"), 301, S("T"), false);
    // Booking values that have to reappear in the planning record: this flag and the two cost
    // bearers below.
    Buchungsfeld("Aest", true);
    Z->ImportKoTr = 7;
    Z->ImportKoTrPraxis = 9;
    Plan("132", "T");
    Befund("13", "x");
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSPlanung.db"));
    T.Open();
    ASSERT_TRUE(T.Locate(S("Buchung;Jumbo"), QVariantList{Buchung, 301}, {}));
    // Reads from whatever record T stands on, so the same calls check the finding after the second
    // Locate.
    auto I = [&T](const char* F) { return T.FieldByName(S(F)).AsInteger(); };
    EXPECT_EQ(I("Zahn"), 13);
    EXPECT_EQ(I("Planung"), 30);
    EXPECT_EQ(I("Gruppe"), 5);
    // PlanungNr is the level, ZahnIndex the row taken from the last digit of "132".
    EXPECT_EQ(I("PlanungNr"), 1);
    EXPECT_EQ(I("ZahnIndex"), 2);
    EXPECT_EQ(I("KoTr"), 7);
    EXPECT_EQ(I("KoTrPraxis"), 9);
    EXPECT_EQ(I("Teleskop"), 1);
    EXPECT_EQ(I("TeleskopPrivat"), 0);
    EXPECT_EQ(I("ByRV"), 1);
    EXPECT_TRUE(T.FieldByName(S("Aest")).AsBoolean());
    EXPECT_EQ(T.FieldByName(S("ExportKasse")).AsString(), S("T"));
    // A finding: level 0, row 0, no cost bearer.
    ASSERT_TRUE(T.Locate(S("Buchung;Jumbo"), QVariantList{Buchung, 361}, {}));
    EXPECT_EQ(I("PlanungNr"), 0);
    EXPECT_EQ(I("ZahnIndex"), 0);
    EXPECT_EQ(I("KoTr"), 0);
    EXPECT_EQ(I("Gruppe"), 15);
}

TEST_F(UebersetzenTest, InterimReplacementToothIsLookedUpAsEP)
{
    // With this booking field set, "E" and "e" both lead to jumbo 411, found in the catalogue
    // without a row being added here. The records still carry the code as it was entered.
    Buchungsfeld("Interims", 1);
    Plan("141", "E");
    Plan("151", "e");
    // Findings keep their code.
    Befund("16", "e");
    EXPECT_EQ(Saetze(1), QStringList({S("14|E|411"), S("15|e|411")}));
    EXPECT_EQ(Saetze(0), QStringList{S("16|e|10431")});
    ExpectNothingAsked();
}

TEST_F(UebersetzenTest, SignedCodeIsLookedUpWithoutItsSignAndAddsTheMarker)
{
    Uebersetzung(S("K"), 101, S("K"), false);
    Plan("161", "K-");
    Plan("171", "-K");
    // The repeated call must add neither a second crown nor a second marker.
    Plan("171", "-K");
    // The signed code stays in the record although "K" was looked up; the marker is a record of
    // its own, jumbo 221, with an empty code.
    EXPECT_EQ(Saetze(1), QStringList({S("16|K-|101"), S("16||221"), S("17|-K|101"), S("17||221")}));
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSPlanung.db"));
    T.Open();
    ASSERT_TRUE(T.Locate(S("Buchung;Zahn;Jumbo"), QVariantList{Buchung, 16, 221}, {}));
    EXPECT_EQ(T.FieldByName(S("Gruppe")).AsInteger(), 2);
    // The marker sits in row 2 although the key "161" names row 1.
    EXPECT_EQ(T.FieldByName(S("ZahnIndex")).AsInteger(), 2);
    EXPECT_EQ(T.FieldByName(S("Planung")).AsInteger(), 22);
    EXPECT_EQ(T.FieldByName(S("ExportKasse")).AsString(), QString());
    ExpectNothingAsked();
    KatalogUnveraendert();
}

// Three rows, none the default: the user chooses once per jaw; a group
// that asks per tooth is asked on every tooth.
TEST_F(UebersetzenTest, SeveralRowsAreChosenOncePerJawUnlessTheGroupAsksPerTooth)
{
    // The fifth argument 0 means not the default; with no default among several rows the import
    // has to ask.
    for (int Jumbo : {101, 111, 121})
        Uebersetzung(S("X3"), Jumbo, Jumbo == 101 ? S("K") : Jumbo == 111 ? S("KM") : S("VK"), false, 0);
    // Position and width are set to known values so that the dialogue's geometry can be checked
    // exactly.
    Z->Anzeige.Panel1Bildschirm = QPoint(100, 50);
    Z->Panel1Breite = 600;
    QRect Lage;
    QString Titel, Symbol, Anzeige;
    int PanelHoehe = 0;
    // Captures by reference, so the variables above must be declared before the registration and
    // outlive the calls of this test.
    Z->Dialoge.Registrieren(S("TdlgImportWahl"), [&] {
        auto F = std::make_unique<TdlgImportWahl>(&Z->dsTranslate);
        return std::make_unique<TFensterDialog<TdlgImportWahl>>(std::move(F), [&](TdlgImportWahl& D) {
            Lage = D.geometry();
            Titel = D.windowTitle();
            Symbol = D.lblSymbol->text();
            Anzeige = D.pnlDSWIN->text();
            PanelHoehe = D.Panel1->sizeHint().height();
            // The choice is the row the translation cursor stands on when OK comes back, here
            // jumbo 111.
            Z->tblTranslate.Next();  // the second row: the ceramic crown
            return int(mrOk);
        });
    });
    Plan("141", "X3");
    EXPECT_EQ(Titel, S("Regelversorgungs-Auswahl auf Zahn : 14"));
    EXPECT_EQ(Symbol, S("X3"));
    EXPECT_EQ(Anzeige, S("X3 [#88#51]"));
    // Left, top and width come from the panel values set above. The factor 3 matches the three
    // rows offered: 48 + 30 plus the height of the panel.
    EXPECT_EQ(Lage, QRect(100, 50, 600, 3 * 16 + 30 + PanelHoehe));
    Plan("151", "X3");
    Plan("341", "X3");
    // Teeth 14 and 15 share the upper jaw and one answer; tooth 34 is in the lower jaw and asks
    // again. That makes two dialogues for three codes.
    EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList({S("TdlgImportWahl"), S("TdlgImportWahl")}));
    EXPECT_EQ(Saetze(1), QStringList({S("14|X3|111"), S("15|X3|111"), S("34|X3|111")}));

    // The implants ask per tooth.
    Z->Dialoge.Aufrufe.clear();
    Uebersetzung(S("IK"), 821, S("S"), false, 0);
    Uebersetzung(S("IK"), 831, S("SV"), false, 0);
    EbeneSetzen(2);
    Plan("241", "IK");
    Plan("251", "IK");
    // The title is from the last dialogue, which shows that tooth 25 was asked although tooth 24
    // in the same jaw had an answer. This dialogue writes its titles differently from the jumbo
    // choice, so the texts are not interchangeable.
    EXPECT_EQ(Titel, S("1. Therapieplan-Auswahl auf Zahn : 25"));
    EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList({S("TdlgImportWahl"), S("TdlgImportWahl")}));
    EXPECT_EQ(Saetze(2), QStringList({S("24|IK|831"), S("25|IK|831")}));
    ExpectNothingAsked();
    KatalogUnveraendert();
}

TEST_F(UebersetzenTest, ClosingTheListWithoutAChoicePlacesNothing)
{
    Uebersetzung(S("X3"), 101, S("K"), false, 0);
    Uebersetzung(S("X3"), 111, S("KM"), false, 0);
    Uebersetzung(S("K"), 101, S("K"), false);
    Z->Dialoge.Registrieren(S("TdlgImportWahl"), [&] {
        // The cursor moves before the cancel, so a row that was merely highlighted must not be
        // taken as chosen.
        return std::make_unique<TSkriptDialog>(mrCancel, [&] { Z->tblTranslate.Next(); });
    });
    Plan("141", "X3");
    // A code with a single row must still work right after the cancelled one.
    Plan("151", "K");
    EXPECT_EQ(Saetze(1), QStringList{S("15|K|101")});
    EXPECT_EQ(Z->Zusatz, QStringList{S("15:101")});
}

TEST_F(UebersetzenTest, PrivateRowSwitchesTheBookingOnlyUntilAStatutoryItemOfLevelOne)
{
    Uebersetzung(S("K"), 101, S("K"), false);
    Uebersetzung(S("k"), 102, S("K"), false, 1, 1);
    Z->ImportKoTr = 0;
    Z->ImportKoTrPraxis = 0;
    Z->ImportKoTrPrivat = 2;
    Z->ImportKoTrPraxisPrivat = 2;
    // One import object serves all calls, because the switch depends on what earlier codes of the
    // same run did.
    TPlanungImport Import(*Z);
    auto Bearer = [&] {
        return QStringLiteral("%1/%2").arg(Z->tblBuchung.FieldByName(S("KoTr")).AsInteger())
            .arg(Z->tblBuchung.FieldByName(S("KoTrPraxis")).AsInteger());
    };
    Import.KuerzelUebersetzen(S("161"), S("k"), TKuerzelArt::Planung);
    // The first private row puts the private bearers into the booking.
    EXPECT_EQ(Bearer(), S("2/2"));
    Import.KuerzelUebersetzen(S("171"), S("K"), TKuerzelArt::Planung);
    // A statutory item on level 1 sets the booking back, and from then on a further private row no
    // longer switches it.
    EXPECT_EQ(Bearer(), S("0/0"));
    Import.KuerzelUebersetzen(S("181"), S("k"), TKuerzelArt::Planung);
    EXPECT_EQ(Bearer(), S("0/0"));
    // The records carry the bearers of their row.
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSPlanung.db"));
    T.Open();
    ASSERT_TRUE(T.Locate(S("Buchung;Zahn"), QVariantList{Buchung, 18}, {}));
    // The record still gets the private bearer of its own row, even though the booking stays at 0.
    EXPECT_EQ(T.FieldByName(S("KoTr")).AsInteger(), 2);
    // Findings leave the booking alone.
    Import.KuerzelUebersetzen(S("15"), S("f"), TKuerzelArt::Befund);
    EXPECT_EQ(Bearer(), S("0/0"));
}

// The two keys differ only in the row, yet the second call places no further record. The offer is
// made again all the same.
TEST_F(UebersetzenTest, SameCodeTwiceOnOneToothGivesOneRecordAndTwoOffers)
{
    Uebersetzung(S("K"), 101, S("K"), false);
    Plan("161", "K");
    Plan("162", "K");
    EXPECT_EQ(Saetze(1), QStringList{S("16|K|101")});
    EXPECT_EQ(Z->Zusatz, QStringList({S("16:101"), S("16:101")}));
}

TEST_F(UebersetzenTest, RowNamingMissingSymbolOrJumboIsReportedAndKept)
{
    // Three failures: a symbol that does not exist, then a known symbol with an unknown jumbo,
    // once for a planning code and once for a finding.
    Uebersetzung(S("QQ"), 101, S("NIX"), false);
    Uebersetzung(S("QJ"), 99999, S("K"), false);
    Uebersetzung(S("qb"), 99999, S("X"), true);
    Plan("161", "QQ");
    Plan("171", "QJ");
    Befund("18", "qb");
    // Only the missing symbol is announced with a beep; the missing jumbo gives the message alone.
    EXPECT_EQ(Protokoll(), QStringList({S("BEEP"), S("Das Planungs-Symbol >NIX< ist nicht vorhanden !"),
                                        S("DerJumbo >K< für das Planungs-Kürzel >QJ [#81#74]< ist nicht vorhanden !"),
                                        S("DerJumbo >X< für das Befund-Kürzel >qb [#113#98]< ist nicht vorhanden !")}));
    EXPECT_TRUE(Saetze(1).isEmpty());
    EXPECT_TRUE(Saetze(0).isEmpty());
    // The unusable row is reported but not deleted, and no dialogue answer replaces it.
    EXPECT_EQ(Uebersetzungen(S("QQ")), 1);
    KatalogUnveraendert();
}

// The code has a valid translation, so nothing is asked or reported, but neither a record nor an
// offer may result.
TEST_F(UebersetzenTest, TranslationOntoTheDeleteItemIgnoresTheCode)
{
    Uebersetzung(S("LO"), 1, S("LOE"), false);
    Plan("161", "LO");
    EXPECT_TRUE(Saetze(1).isEmpty());
    EXPECT_TRUE(Z->Zusatz.isEmpty());
    ExpectNothingAsked();
}
