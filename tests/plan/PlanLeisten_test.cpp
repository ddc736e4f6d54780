// The group, symbol and findings bars of the tab "Planung" on the
// demonstration catalogue: what they list, how a press moves the catalogue's
// choice, the jaw rule and the allowed teeth, and the model choice.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/PlanSchema.h"
#include "tests/support/MsgScript.h"
#include "tests/support/QtPrint.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {
// The real bars; what other parts do after a choice is recorded.
class LeistenSitzung : public RecordingSession {
public:
    // Hands the chart on to the recording session, which otherwise replaces the work of other
    // parts.
    explicit LeistenSitzung(TZahnschemaPhoto* C) : RecordingSession(C) {}
    QStringList Ereignisse;
    // Calls the plan session's own method directly and so passes over the recording class in
    // between. The next method does the same, which is what makes these bars real.
    void LeistenVorbereiten() override { TPlanSitzung::LeistenVorbereiten(); }
    void BefundLeistenFuellen() override { TPlanSitzung::BefundLeistenFuellen(); }
    // Notes the range and the jumbo key in place of offering the optional positions, so the model
    // tests can read what would have been offered.
    void ZusatzleistungenWaehlen(int Von, int Bis, int Jumbo) override
    {
        Ereignisse << QStringLiteral("ZusatzleistungenWaehlen(%1,%2,%3)").arg(Von).arg(Bis).arg(Jumbo);
    }
    // Undo and reference jumbos are left out, as the bars are tested without their effects.
    void UndoMerken(bool) override {}
    void ReferenzJumbosEinfuegen(int) override {}
};

// The real chart with its jaw marks recorded.
class MerkSchema : public TZahnschemaPhotoSchema {
public:
    using TZahnschemaPhotoSchema::TZahnschemaPhotoSchema;
    using TZahnschemaPhotoSchema::AddSymbol;
    QStringList Aufrufe;
    // Records marks on 1 and -1, the two jaws, and lets those on single teeth pass unrecorded. The
    // call goes on to the real chart in either case. The flag Primaerteil appears in the text as 0
    // or 1.
    void AddSymbol(int Zahn, int Symbol, int DrawAs, bool Primaerteil, int Defekt, int DefektSymbol, int Prio) override
    {
        if (Zahn == 1 || Zahn == -1)
            Aufrufe << QStringLiteral("AddSymbol(%1,%2,%3,%4,%5,%6,%7)")
                           .arg(Zahn)
                           .arg(Symbol)
                           .arg(DrawAs)
                           .arg(Primaerteil)
                           .arg(Defekt)
                           .arg(DefektSymbol)
                           .arg(Prio);
        TZahnschemaPhotoSchema::AddSymbol(Zahn, Symbol, DrawAs, Primaerteil, Defekt, DefektSymbol, Prio);
    }
    // Unlike the marks, clearing is recorded for whatever tooth is named. It shares one list with
    // AddSymbol, so the order of clearing and marking can be checked.
    void ClearSymbols(int Zahn) override
    {
        Aufrufe << QStringLiteral("ClearSymbols(%1)").arg(Zahn);
        TZahnschemaPhotoSchema::ClearSymbols(Zahn);
    }
};

// Captions in button order. Hidden buttons are left out unless asked for, because the bars keep
// buttons they do not show.
QStringList Captions(const TLeiste& L, bool NurSichtbare = true)
{
    QStringList C;
    for (const TLeistenKnopf& K : L.Knoepfe)
        if (K.Visible || !NurSichtbare)
            C << K.Caption;
    return C;
}

int Sichtbar(const TLeiste& L)
{
    int N = 0;
    for (const TLeistenKnopf& K : L.Knoepfe)
        N += K.Visible ? 1 : 0;
    return N;
}

// The demonstration's photo group bar without a customer, in catalogue order
// (group 15 and group 23, hidden for every customer, are not on it).
const QStringList Gruppen{"Kronen",       "Vorbereitung", "Brückenglieder", "Teleskope",    "Ersatzzähne",
                          "Interimsersatz", "Konuskronen", "Klammern",      "Anker-Teleskope", "Implantate",
                          "Wurzelkappen",  "Brückenanker", "Verblockung",   "Modellguß",    "Modelle",
                          "Geschiebe"};
// Positions in the bar without a customer, not catalogue keys: Konuskronen is button 6 but group
// 8, and Modelle is button 14 but group 21. They hold only while the bar lists the groups as
// above.
constexpr int Kronen = 0, Konuskronen = 6, Verblockung = 12, Modelle = 14;
}  // namespace

class BarsTest : public PlanSessionTest {
protected:
    std::unique_ptr<TZahnschemaPhoto> Chart = std::make_unique<TZahnschemaPhoto>();
    // S and Schema are borrowed views of objects the session pointer and the session own; they
    // spare the tests a cast.
    LeistenSitzung* S = nullptr;
    MerkSchema* Schema = nullptr;
    int Buchung = 0;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost();
        Session = std::make_unique<LeistenSitzung>(Chart.get());
        S = static_cast<LeistenSitzung*>(Session.get());
        // The recording chart replaces the session's own before Erstellen runs, so the session
        // works with it from the start. The plain pointer is taken first and stays valid, as
        // moving the owner does not move the object.
        auto Merk = std::make_unique<MerkSchema>(*Chart);
        Schema = Merk.get();
        S->Schema = std::move(Merk);
        S->Calls = &Calls;
        S->Erstellen();
        // Drops what the creation recorded before the booking for the tests is added.
        Calls.clear();
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"), 0, 2);
    }

    // Changes the catalogue through a table of its own, which is gone when the method returns. The
    // shared module does not learn of it by itself, so KatalogNeuLesen has to follow.
    void Katalog(const char* Tabelle, const std::function<void(TTable&)>& Aendern)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("VozevaRaved"));
        T.SetTableName(QLatin1String(Tabelle));
        T.Open();
        Aendern(T);
    }
    // Makes the module's group, symbol and jumbo tables read again what was written past them.
    void KatalogNeuLesen()
    {
        for (TTable* T : std::initializer_list<TTable*>{&GzsDB->tblGruppe, &GzsDB->tblJumSymb, &GzsDB->tblJumbo})
            T->Refresh();
    }
    // Gives the booking a customer and posts it. The bars must be filled after this, since the
    // groups listed depend on the customer.
    void Kunde(const QVariant& Nummer)
    {
        S->tblBuchung.Edit();
        S->tblBuchungKundenNr().SetValue(Nummer);
        S->tblBuchung.Post();
        KatalogNeuLesen();
    }
    // The choice is the cursor's place in the catalogue, so the key of the current record tells
    // which symbol is chosen; the same goes for the jumbo below.
    int Symbol() const { return GzsDB->tblJumSymb.FieldByName(QStringLiteral("Counter")).AsInteger(); }
    int Jumbo() const { return GzsDB->tblJumbo.FieldByName(QStringLiteral("Counter")).AsInteger(); }
    bool Erlaubt(int Zahn) const { return S->ZahnSchemaPhoto().IsZahnAllowed(Zahn); }
    void JumboSkript(int Ergebnis, int Waehlen)
    {
        S->Dialoge.Registrieren(QStringLiteral("TdlgJumboAuswahl"), [=] {
            return std::make_unique<TSkriptDialog>(Ergebnis, [=] {
                EXPECT_TRUE(GzsDB->tblJumbo.Locate(QStringLiteral("Counter"), Waehlen, {}));
            });
        });
    }
};

// ---------------------------------------------------------------------------
// The photo group bar

TEST_F(BarsTest, TheGroupBarListsTheShownGroupsInCatalogueOrderWithSquareGlyphs)
{
    S->GruppenLeistePhotoFuellen();
    EXPECT_EQ(Captions(S->tbGruppePhoto), Gruppen);
    EXPECT_EQ(S->tbGruppePhoto.Knoepfe[0].Hint, QStringLiteral("Kronen und Teilkronen"));
    for (const TLeistenKnopf& K : S->tbGruppePhoto.Knoepfe) {
        EXPECT_EQ(K.Glyph.size(), QSize(22, 22)) << K.Caption.toStdString();
        EXPECT_TRUE(K.Enabled);
    }
    // The mark for no group is -1, because 0 is the key of a real group, the crowns.
    EXPECT_EQ(S->GewaehlteGruppe, -1);
    EXPECT_FALSE(S->Anzeige.SymbolGewaehlt);
    EXPECT_FALSE(S->Anzeige.sbxJumbo.Visible);
    EXPECT_FALSE(S->sbxGruppeEingeklappt);
    // Nothing is placed until a choice is made.
    EXPECT_FALSE(Erlaubt(11));
    EXPECT_FALSE(S->ZahnSchemaPhoto().KieferAllowed());
}

TEST_F(BarsTest, ACustomerHiddenGroupLeavesTheBarWhileTheGroupHiddenForAllCustomersStays)
{
    // The demonstration hides group 22 for customer 10002 and group 23 for all.
    Kunde(10002);
    S->GruppenLeistePhotoFuellen();
    // The bar still has sixteen entries: Geschiebe is hidden for this customer, while
    // Altversorgung, which the bar without a customer leaves out, comes in at the end.
    QStringList Erwartet = Gruppen;
    Erwartet.removeAll(QStringLiteral("Geschiebe"));
    Erwartet << QStringLiteral("Altversorgung");
    EXPECT_EQ(Captions(S->tbGruppePhoto), Erwartet);
    EXPECT_FALSE(Captions(S->tbGruppePhoto).contains(QStringLiteral("Befund")));
}

TEST_F(BarsTest, AGroupPressCollapsesTheBarAndZurueckRestoresIt)
{
    S->GruppenLeistePhotoFuellen();
    // With true the press comes from the user and rebuilds the bar; the tooth cross passes false.
    S->tbGruppePhotoButtonClick(true, Kronen);

    // The number of buttons stays the same: the first one is turned into the way back and takes
    // the hint of the chosen group.
    ASSERT_EQ(S->tbGruppePhoto.Count(), Gruppen.size());
    const TLeistenKnopf& Erster = S->tbGruppePhoto.Knoepfe[0];
    EXPECT_EQ(Erster.Caption, QStringLiteral("Zurück"));
    EXPECT_EQ(Erster.Hint, QStringLiteral("Kronen und Teilkronen"));
    EXPECT_EQ(Erster.Glyph.size(), QSize(22, 22));
    EXPECT_TRUE(S->sbxGruppeEingeklappt);
    EXPECT_EQ(S->GewaehlteGruppe, 0);
    EXPECT_TRUE(S->Anzeige.SymbolGewaehlt);
    EXPECT_FALSE(S->JumboGewaehlt);
    EXPECT_TRUE(S->Anzeige.sbxJumbo.Visible);
    EXPECT_EQ(Captions(S->tbJumboPhoto), QStringList({"Metallkrone", "Verblendkrone", "Vollkeramik", "Teilkrone"}));
    // The first symbol is pressed in advance and the catalogue stands on it, but no jumbo counts
    // as chosen until a symbol button is pressed.
    EXPECT_TRUE(S->tbJumboPhoto.Knoepfe[0].Down);
    EXPECT_FALSE(S->tbJumboPhoto.Knoepfe[1].Down);
    EXPECT_EQ(Symbol(), 10);
    EXPECT_EQ(S->Anzeige.StatusPanel1, QStringLiteral("Vollgusskrone"));
    // A group of several symbols asks nothing.
    EXPECT_TRUE(S->Dialoge.Aufrufe.isEmpty());

    // Button 0 means "Zurück" now and no longer the crowns, because the bar is collapsed. The same
    // press thus undoes the choice.
    S->tbGruppePhotoButtonClick(true, 0);
    EXPECT_EQ(Captions(S->tbGruppePhoto), Gruppen);
    EXPECT_EQ(S->GewaehlteGruppe, -1);
    EXPECT_FALSE(S->Anzeige.SymbolGewaehlt);
    EXPECT_FALSE(S->sbxGruppeEingeklappt);
    EXPECT_FALSE(S->Anzeige.sbxJumbo.Visible);
    EXPECT_EQ(S->tbJumboPhoto.Count(), 0);
    EXPECT_EQ(GzsDB->tblGruppe.FieldByName(QStringLiteral("Counter")).AsInteger(), 0);
}

TEST_F(BarsTest, ASymbolPressSetsTheExportCodeAndAsksForTheJumboOfSeveral)
{
    S->GruppenLeistePhotoFuellen();
    S->tbGruppePhotoButtonClick(true, Kronen);
    // A leftover defect value from an earlier finding; the press on an ordinary symbol must set it
    // back to 0.
    S->DefektVorgabe = 4;
    // The script moves to jumbo 102, the private one, to show that the dialog's choice is kept and
    // reaches the status line.
    JumboSkript(mrOk, 102);
    S->tbJumboPhotoButtonClick(true, 0);
    EXPECT_EQ(S->Dialoge.Aufrufe, QStringList({"TdlgJumboAuswahl"}));
    EXPECT_EQ(Symbol(), 10);
    EXPECT_EQ(Jumbo(), 102);
    EXPECT_TRUE(S->JumboGewaehlt);
    EXPECT_EQ(S->DefektVorgabe, 0);
    EXPECT_EQ(S->ExportVorgabe, QStringLiteral("K"));
    EXPECT_EQ(S->Anzeige.StatusPanel1, QStringLiteral("Vollgusskrone (privat)"));

    // The third visible symbol; the bar's pressed button follows.
    JumboSkript(mrCancel, 121);
    S->tbJumboPhotoButtonClick(true, 2);
    EXPECT_EQ(Symbol(), 12);
    EXPECT_EQ(S->ExportVorgabe, QStringLiteral("VK"));
    EXPECT_TRUE(S->tbJumboPhoto.Knoepfe[2].Down);
    EXPECT_FALSE(S->tbJumboPhoto.Knoepfe[0].Down);

    // The tooth cross's mark suppresses the choice.
    S->Dialoge.Aufrufe.clear();
    // With this mark set, the same kind of press opens no dialog. Resetting the bars clears it, so
    // that it does not silence later presses.
    S->Anzeige.tbJumbo.Tag = 1;
    S->tbJumboPhotoButtonClick(true, 1);
    EXPECT_TRUE(S->Dialoge.Aufrufe.isEmpty());
    S->LeistenZuruecksetzen();
    EXPECT_EQ(S->Anzeige.tbJumbo.Tag, 0);
    EXPECT_FALSE(S->Anzeige.sbxJumbo.Visible);
}

TEST_F(BarsTest, AGroupOfOneSymbolWithOneJumboChoosesWithoutADialog)
{
    Katalog("GZSJumbo.DB", [](TTable& T) {
        // The group's only symbol has the jumbos 1001 and 1002. Without the second nothing is left
        // to ask, and the group press alone settles symbol and jumbo.
        ASSERT_TRUE(T.Locate(QStringLiteral("Counter"), 1002, {}));
        T.Delete();
    });
    KatalogNeuLesen();
    S->GruppenLeistePhotoFuellen();
    S->tbGruppePhotoButtonClick(true, Verblockung);
    EXPECT_TRUE(S->Dialoge.Aufrufe.isEmpty());
    EXPECT_EQ(Symbol(), 100);
    EXPECT_EQ(Jumbo(), 1001);
    EXPECT_EQ(S->Anzeige.StatusPanel1, QStringLiteral("Primärverblockung (Kasse)"));
}

TEST_F(BarsTest, AGroupOfOneSymbolWithSeveralJumbosAsksForTheJumbo)
{
    S->GruppenLeistePhotoFuellen();
    // Here the symbol has several jumbos, so a single press on the group leads straight to the
    // dialog, without a press on the symbol bar.
    JumboSkript(mrOk, 502);
    S->tbGruppePhotoButtonClick(true, Konuskronen);
    EXPECT_EQ(S->Dialoge.Aufrufe, QStringList({"TdlgJumboAuswahl"}));
    EXPECT_EQ(Symbol(), 50);
    EXPECT_EQ(Jumbo(), 502);
    EXPECT_EQ(S->Anzeige.StatusPanel1, QStringLiteral("Konuskrone (privat)"));
}

TEST_F(BarsTest, TheToothCrossSelectsAGroupWithoutRebuildingTheBar)
{
    S->GruppenLeistePhotoFuellen();
    // The catalogue moves to the group, yet the bar stays expanded and no group counts as chosen
    // on it.
    S->tbGruppePhotoButtonClick(false, 2);
    EXPECT_EQ(GzsDB->tblGruppe.FieldByName(QStringLiteral("Counter")).AsInteger(), 2);
    EXPECT_EQ(Captions(S->tbGruppePhoto), Gruppen);
    EXPECT_EQ(S->GewaehlteGruppe, -1);
}

// ---------------------------------------------------------------------------
// Jaw rule and allowed teeth

TEST_F(BarsTest, JawClicksAreAllowedForTheSpecialSymbolsAndTheGroupsSixAndNine)
{
    struct Fall {
        const char* Name;
        int Gruppe, Symbol, Jumbo;
        bool Kiefer;
    };
    // The negative keys are special symbols, allowed on the jaw whatever their group. Keys 39 and
    // 60 are ordinary and pass because of groups 6 and 9. The crown meets neither condition and is
    // the counter-check.
    const Fall Faelle[] = {
        {"models", 21, -4, 4, true},       {"missing", 15, -2, 2, true},  {"clear", 15, -1, 1, true},
        {"articulator", 21, -7, 7, true},  {"denture tooth", 6, 39, 96, true}, {"clasp", 9, 60, 601, true},
        {"crown", 0, 10, 101, false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Set to the opposite of what is expected, so the check passes only if the rule really
        // writes the value.
        S->ZahnSchemaPhoto().SetKieferAllowed(!F.Kiefer);
        WaehleSymbol(F.Gruppe, F.Symbol, F.Jumbo);
        S->KieferRegelSetzen();
        EXPECT_EQ(S->ZahnSchemaPhoto().KieferAllowed(), F.Kiefer);
    }
}

TEST_F(BarsTest, AllowedTeethFollowTheJumboFlagsAndOnLevelOneTheStandardCareFlags)
{
    // Jumbo 121 is barred from the wisdom teeth on the plan levels only.
    WaehleSymbol(0, 12, 121);
    // The wisdom teeth 18 and 48 stand for the barred ones, and 17 and 31 show that the rest stays
    // open.
    S->ErlaubteZaehneSetzen();
    EXPECT_FALSE(Erlaubt(18));
    EXPECT_FALSE(Erlaubt(48));
    EXPECT_TRUE(Erlaubt(17));
    EXPECT_TRUE(Erlaubt(31));
    EXPECT_FALSE(S->ZahnSchemaPhoto().Abdingung);

    // The jumbo stays the same and only the level changes, so the different answer comes from the
    // standard care flags.
    EbeneSetzen(1);
    S->ErlaubteZaehneSetzen();
    EXPECT_TRUE(Erlaubt(18));
    EXPECT_TRUE(Erlaubt(48));
}

TEST_F(BarsTest, APrivateCostBearerAllowsEveryToothAndTelescopesOutsideTheirGroupsSetAbdingung)
{
    WaehleSymbol(0, 12, 121);
    // Cost bearer 2 is private, which lifts the bar that jumbo 121 has on the wisdom teeth.
    ASSERT_TRUE(GzsDB->tblKoTr.Locate(QStringLiteral("Counter"), 2, {}));
    S->ErlaubteZaehneSetzen();
    EXPECT_TRUE(Erlaubt(18));
    EXPECT_TRUE(Erlaubt(48));
    // Back to cost bearer 1, so that the private entry in the practice's table has to open the
    // teeth by itself. Either of the two is enough.
    ASSERT_TRUE(GzsDB->tblKoTr.Locate(QStringLiteral("Counter"), 1, {}));
    ASSERT_TRUE(GzsDB->tblKoTrPraxis.Locate(QStringLiteral("Counter"), 3, {}));  // "Selbstzahler", private
    S->ErlaubteZaehneSetzen();
    EXPECT_TRUE(Erlaubt(18));
    // Both tables stand on their first entry again, so that the cases below are not ruled by a
    // private cost bearer.
    ASSERT_TRUE(GzsDB->tblKoTrPraxis.Locate(QStringLiteral("Counter"), 1, {}));

    struct Fall {
        const char* Name;
        int Gruppe, Symbol, Jumbo;
        bool Abdingung;
    };
    // Symbols 30, 50 and 70 are telescopes in groups of their own, 5, 8 and 12, and stay without
    // the mark. Symbol 40 is one too but sits in group 6, so it sets it. The crown shows that the
    // group alone does not.
    const Fall Faelle[] = {
        {"telescope denture tooth, group 6", 6, 40, 401, true},
        {"telescope, group 5", 5, 30, 301, false},
        {"cone crown, group 8", 8, 50, 501, false},
        {"anchor telescope, group 12", 12, 70, 701, false},
        {"crown without telescope flag", 0, 10, 101, false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        WaehleSymbol(F.Gruppe, F.Symbol, F.Jumbo);
        S->ErlaubteZaehneSetzen();
        EXPECT_EQ(S->ZahnSchemaPhoto().Abdingung, F.Abdingung);
    }
}

// ---------------------------------------------------------------------------
// Findings bars

TEST_F(BarsTest, TheFindingsSymbolsFillTheFirstBarThenTheSecondAndTheRestHides)
{
    S->BefundLeistenFuellen();
    // The bars have a fixed 14 buttons each. With 25 symbols the first is full and the second
    // shows 25 - 14 = 11, so its button 11 is the first hidden one.
    ASSERT_EQ(S->tbBefund1.Count(), 14);
    ASSERT_EQ(S->tbBefund2.Count(), 14);
    // Group 15 of the demonstration holds 25 findings symbols.
    EXPECT_EQ(Sichtbar(S->tbBefund1), 14);
    EXPECT_EQ(Sichtbar(S->tbBefund2), 11);
    EXPECT_TRUE(S->tbBefund2.Visible);
    EXPECT_EQ(Captions(S->tbBefund1).mid(0, 4), QStringList({"Löschen", "Fehlend", "Nicht erhaltbar", "Zerstört"}));
    EXPECT_EQ(S->tbBefund1.Knoepfe[1].Hint, QStringLiteral("Fehlender Zahn"));
    EXPECT_EQ(S->tbBefund1.Knoepfe[1].Glyph.size(), QSize(24, 24));
    EXPECT_FALSE(S->tbBefund2.Knoepfe[11].Visible);
}

TEST_F(BarsTest, ThirtyFindingsSymbolsGiveTwentyEightButtons)
{
    Katalog("GZSJumSym.DB", [](TTable& T) {
        // 25 symbols and 5 more make 30 for 28 buttons. Positions 30 to 34 put the new ones at the
        // end, so three still fit and the last two drop out, which makes "Befund 3" the last
        // caption.
        for (int i = 0; i < 5; ++i) {
            T.Append();
            T.FieldByName(QStringLiteral("Counter")).SetAsInteger(900 + i);
            T.FieldByName(QStringLiteral("Gruppe")).SetAsInteger(15);
            T.FieldByName(QStringLiteral("Position")).SetAsInteger(30 + i);
            T.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Befund %1").arg(i + 1));
            T.Post();
        }
    });
    KatalogNeuLesen();
    S->BefundLeistenFuellen();
    EXPECT_EQ(Sichtbar(S->tbBefund1) + Sichtbar(S->tbBefund2), 28);
    EXPECT_EQ(Captions(S->tbBefund2).last(), QStringLiteral("Befund 3"));
}

TEST_F(BarsTest, FewFindingsSymbolsHideTheSecondBar)
{
    Katalog("GZSJumSym.DB", [](TTable& T) {
        // Deleting already brings the following record under the cursor. A further step after it
        // would skip that record, so the loop moves on only when it keeps one.
        for (T.First(); !T.Eof();)
            if (T.FieldByName(QStringLiteral("Gruppe")).AsInteger() == 15 &&
                T.FieldByName(QStringLiteral("Position")).AsInteger() > 5)
                T.Delete();
            else
                T.Next();
    });
    KatalogNeuLesen();
    S->BefundLeistenFuellen();
    EXPECT_EQ(Sichtbar(S->tbBefund1), 5);
    EXPECT_FALSE(S->tbBefund2.Visible);
}

TEST_F(BarsTest, AFindingsButtonChoosesTheFindingWithItsDefectAndExportAndTheClickPlacesIt)
{
    // Opens the teeth 11 to 18, 21 to 28, 31 to 38 and 41 to 48, so that the click on tooth 15
    // further down is not turned away.
    for (int Q = 1; Q <= 4; ++Q)
        for (int N = 1; N <= 8; ++N)
            S->ZahnSchemaPhoto().SetZahnAllowed(Q * 10 + N, true);
    EbeneSetzen(0);
    S->GruppenLeistePhotoFuellen();
    S->BefundLeistenFuellen();
    // Collapses the group bar and presses a button of the second findings bar, so that the choice
    // below has something to undo in both.
    S->tbGruppePhotoButtonClick(true, Kronen);
    S->tbBefund2.Knoepfe[0].Down = true;

    // "Nicht erhaltbar" carries a defect value.
    S->tbBefundButtonClick(1, 2);
    EXPECT_EQ(Symbol(), 36);
    EXPECT_EQ(S->DefektVorgabe, 1);
    EXPECT_EQ(S->ExportVorgabe, QStringLiteral("x"));
    EXPECT_FALSE(S->ZahnSchemaPhoto().KieferAllowed());
    // The collapsed group bar went back to all groups; the other bar is released.
    EXPECT_EQ(Captions(S->tbGruppePhoto), Gruppen);
    EXPECT_FALSE(S->tbBefund2.Knoepfe[0].Down);
    EXPECT_TRUE(S->tbBefund1.Knoepfe[2].Down);
    EXPECT_TRUE(S->Anzeige.SymbolGewaehlt);

    // Another finding in the same bar replaces all that the first one left: the defect value goes
    // back to 0, the export code changes and the jaw is allowed, as -2 is a special symbol.
    S->tbBefundButtonClick(1, 1);
    EXPECT_EQ(Symbol(), -2);
    EXPECT_EQ(GzsDB->tblJumSymb.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Fehlend"));
    EXPECT_EQ(S->DefektVorgabe, 0);
    EXPECT_EQ(S->ExportVorgabe, QStringLiteral("f"));
    EXPECT_TRUE(S->ZahnSchemaPhoto().KieferAllowed());
    EXPECT_FALSE(S->tbBefund1.Knoepfe[2].Down);

    // The click turns the choice into a plan record. It is read back through a separate table,
    // which shows that tooth, symbol and export code were really stored.
    S->ZahnSchemaZahnClick(nullptr, 15, {});
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    ASSERT_EQ(T.RecordCount(), 1);
    EXPECT_EQ(T.FieldByName(QStringLiteral("Zahn")).AsInteger(), 15);
    EXPECT_EQ(T.FieldByName(QStringLiteral("Planung")).AsInteger(), -2);
    EXPECT_EQ(T.FieldByName(QStringLiteral("Export")).AsString(), QStringLiteral("f"));

    // The second bar counts on from the first.
    S->tbBefundButtonClick(2, 0);
    EXPECT_EQ(Symbol(), 308);
}

TEST_F(BarsTest, LeavingTheFindingsLevelPressesZurueckOfAFindingsBar)
{
    S->GruppenLeistePhotoFuellen();
    S->tbGruppePhotoButtonClick(true, Kronen);
    // Puts the bar into the state of a chosen findings group by hand, since group 15 has no button
    // on it.
    S->GewaehlteGruppe = 15;
    S->Anzeige.cbPlanungNr.Modified = false;
    // Named with its class, the call runs the plan session's own method, whatever a derived class
    // has put in its place.
    S->TPlanSitzung::cbPlanungNrCloseUp();
    EXPECT_EQ(Captions(S->tbGruppePhoto), Gruppen);
    EXPECT_EQ(S->GewaehlteGruppe, -1);
    EXPECT_FALSE(S->Anzeige.SymbolGewaehlt);
}

// ---------------------------------------------------------------------------
// Models and articulators

class ModelsTest : public BarsTest {
protected:
    // Group 21 keeps only the given one of its two symbols.
    void NurSymbol(int Bleibt)
    {
        // Moves the other symbol to group 23, which leaves group 21 with one. A press on Modelle
        // then settles the symbol at once and goes on to the dialog. The bar is filled last, after
        // the module has read the change.
        const int Weg = Bleibt == -4 ? -7 : -4;
        Katalog("GZSJumSym.DB", [Weg](TTable& T) {
            ASSERT_TRUE(T.Locate(QStringLiteral("Counter"), Weg, {}));
            T.Edit();
            T.FieldByName(QStringLiteral("Gruppe")).SetAsInteger(23);
            T.Post();
        });
        KatalogNeuLesen();
        S->GruppenLeistePhotoFuellen();
    }
    // The dialog stand-in: OK after writing the records the user would add.
    void DialogSkript(int Ergebnis, QList<int> Kiefer, int Symbol, int Jumbo)
    {
        // The records are written when the dialog is run and not when it is registered. The values
        // are therefore copied into both lambdas, which outlive this call.
        S->Dialoge.Registrieren(QStringLiteral("TdlgModelle"), [=, this] {
            return std::make_unique<TSkriptDialog>(Ergebnis, [=, this] {
                QList<PlanSatzDaten> Saetze;
                // One record for each jaw in Kiefer, 1 or -1; an empty list writes none, as for a
                // cancelled dialog.
                for (int K : Kiefer)
                    Saetze << PlanSatzDaten{2, K, Symbol, Jumbo, 21};
                PlanSaetzeEinfuegen(Buchung, Saetze);
            });
        });
    }
};

TEST_F(ModelsTest, OkOnTheArticulatorChoiceOffersTheArticulatorsOptionalPositions)
{
    NurSymbol(-7);
    DialogSkript(1, {1}, -7, 7);
    S->tbGruppePhotoButtonClick(true, Modelle);
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(S->Dialoge.Aufrufe, QStringList({"TdlgModelle"}));
    // Both jaws, from -1 to 1, are offered although the dialog wrote a record for jaw 1 only.
    EXPECT_EQ(S->Ereignisse, QStringList({"ZusatzleistungenWaehlen(-1,1,-7)"}));
    // The articulator puts no mark on the chart, unlike the models in the next test.
    EXPECT_TRUE(Schema->Aufrufe.isEmpty());
    EXPECT_EQ(S->Anzeige.StatusPanel1, QStringLiteral("Artikulator (Kasse)"));
    EXPECT_TRUE(S->ZahnSchemaPhoto().KieferAllowed());
}

TEST_F(ModelsTest, OkOnTheModelChoiceMarksBothJawsAnewAndOffersTheModelsOptionalPositions)
{
    NurSymbol(-4);
    // The dialog writes both jaws, and both are cleared before either is marked, so that no
    // earlier mark stays beside the new one.
    DialogSkript(1, {1, -1}, -4, 4);
    S->tbGruppePhotoButtonClick(true, Modelle);
    // Symbol -4: LinkDraufsicht 501, DrawAs 1, Prio 10.
    EXPECT_EQ(Schema->Aufrufe, QStringList({"ClearSymbols(1)", "ClearSymbols(-1)", "AddSymbol(-1,501,1,0,0,0,10)",
                                            "AddSymbol(1,501,1,0,0,0,10)"}));
    EXPECT_TRUE(S->SummenVeraltet);
    EXPECT_EQ(S->Ereignisse, QStringList({"ZusatzleistungenWaehlen(-1,1,-4)"}));
}

TEST_F(ModelsTest, CancelOnTheModelChoiceChangesNothing)
{
    NurSymbol(-4);
    // The answer -1 with no jaws stands for a user who cancels without adding anything. The chart,
    // the sums and the optional positions must then stay untouched.
    DialogSkript(-1, {}, -4, 4);
    S->tbGruppePhotoButtonClick(true, Modelle);
    EXPECT_TRUE(Schema->Aufrufe.isEmpty());
    EXPECT_FALSE(S->SummenVeraltet);
    EXPECT_TRUE(S->Ereignisse.isEmpty());
}
