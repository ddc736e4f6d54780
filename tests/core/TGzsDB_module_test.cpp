// The catalogue module as its users find it: tables open in their order,
// field flags for the grids, the master chain group → symbols → jumbos →
// lines of the current cost bearer, and a missing table reaching the creator.
#include "tests/programsupport/GzsDBFixture.h"

#include "platform/engine/TDatabase.h"

using namespace GzsTest;

TEST_F(GzsDBTest, CreationOpensTheCatalogueTablesAndLeavesCountersAndClipboardClosed)
{
    CreateModule();
    // The casts bring the derived table types to TTable*, since the braces need one common pointer
    // type.
    for (TTable* T : {&Gzs->tblZaAusblend, &Gzs->tblAusblend, &Gzs->tblArtikel, &Gzs->tblZaArtikel, &Gzs->tblKoTr,
                      &Gzs->tblKoTrPraxis, &Gzs->tblKoTrSuch, &Gzs->tblKoTrPraxisSuch,
                      static_cast<TTable*>(&Gzs->tblJumbo), static_cast<TTable*>(&Gzs->tblJumZeil), &Gzs->tblJumSymb,
                      &Gzs->tblGruppe, &Gzs->tblTitel, &Gzs->tblKredit, &Gzs->tblPraxisPreislisten, &Gzs->tblOCG,
                      &Gzs->tblOCJ, &Gzs->tblOCZ})
        EXPECT_TRUE(T->Active()) << T->Name.toStdString();
    // These four are opened on demand. Opening the clipboard tables at creation would matter to
    // other users of the same files, because they are exclusive.
    for (TTable* T : {&Gzs->tbJumboIdx, &Gzs->tbJumPosIdx, static_cast<TTable*>(&Gzs->ttClipJumbo),
                      static_cast<TTable*>(&Gzs->ttClipJumpos)})
        EXPECT_FALSE(T->Active()) << T->Name.toStdString();
    EXPECT_EQ(Gzs->tblArtikel.DatabaseName(), QStringLiteral("VozevaRaved"));
    EXPECT_EQ(Gzs->ttClipJumbo.DatabaseName(), QStringLiteral("DuzozeZevu"));
    EXPECT_TRUE(Gzs->ttClipJumbo.Exclusive);
    // The global pointer is set during creation and cleared by the destructor, so code that uses
    // GzsDB has to expect null once the module is gone.
    EXPECT_EQ(GzsDB, Gzs.get());
    Gzs.reset();
    EXPECT_EQ(GzsDB, nullptr);
}

TEST_F(GzsDBTest, AMissingTableRaisesTheEnginesOpenErrorToTheCreator)
{
    Dbs->Daruze.DeleteTable(QStringLiteral("GZSOCJ.DB"));
    try {
        // The exception leaves the constructor, so no Module comes into being. The failure line is
        // reached only if creation succeeds without the table.
        TGzsDB Module;
        ADD_FAILURE() << "created without GZSOCJ.DB";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::TableNotFound) << E.what();
    }
}

TEST_F(GzsDBTest, FieldsCarryTheirComponentNamesOrderAndGridFlags)
{
    CreateModule();
    TCounterTable& J = Gzs->tblJumbo;
    // The component name joins table and field name: tblJumbo and Bezeichnung give
    // tblJumboBezeichnung.
    EXPECT_EQ(J.Fields(0).Name(), QStringLiteral("tblJumboBezeichnung"));
    EXPECT_EQ(J.Fields(0).DisplayWidth(), 54);
    // Four fields stand before the teeth, so Zahn11 has index 4 and the 32nd tooth has 4 + 31 =
    // 35. A field inserted before them shifts this index.
    EXPECT_EQ(J.FieldByName(QStringLiteral("Zahn48")).Index(), 4 + 31);
    // Hidden up to and including Ausblenden, except the name; shown from AlleAusblenden on.
    for (int i = 0; i < J.FieldCount(); ++i) {
        const TField& F = J.Fields(i);
        const bool Shown = i == 0 || i >= J.FieldByName(QStringLiteral("AlleAusblenden")).Index();
        EXPECT_EQ(F.Visible, Shown) << F.FieldName().toStdString();
    }
    // The sum is 79 and includes the calculated fields. A field added to or removed from the
    // module's list has to be followed here, as in the two counts further down.
    EXPECT_EQ(J.FieldCount(), 1 + 3 + 32 + 5 + 4 + 32 + 2);
    for (const char* Calc : {"KoTr", "Ausblenden", "AlleAusblenden"})
        EXPECT_TRUE(J.FieldByName(QLatin1String(Calc)).Calculated()) << Calc;
    EXPECT_TRUE(Gzs->tblJumZeil.FieldByName(QStringLiteral("Bezeichnung")).Calculated());
    EXPECT_EQ(Gzs->tblJumZeil.FieldByName(QStringLiteral("Bezeichnung")).Size(), 40);
    EXPECT_EQ(Gzs->tblJumSymb.FieldCount(), 24);
    EXPECT_EQ(Gzs->tblArtikel.FieldCount(), 9 + 10 + 20);

    EXPECT_EQ(Gzs->tblKoTr.Fields(0).DisplayWidth(), 40);
    EXPECT_FALSE(Gzs->tblKoTr.FieldByName(QStringLiteral("Counter")).Visible);
    // A boolean needs a current row to show a value, so one is appended first. The grid shows Wahr
    // and Falsch, while Rows gives True and False for the same kind of field.
    AppendRow(Gzs->tblKoTr, {{QStringLiteral("Counter"), 1}, {QStringLiteral("Privat"), true}});
    EXPECT_EQ(Gzs->tblKoTr.FieldByName(QStringLiteral("Privat")).DisplayText(), QStringLiteral("Wahr"));
    AppendRow(Gzs->tblPraxisPreislisten, {{QStringLiteral("Counter"), 1}, {QStringLiteral("Privat"), false}});
    EXPECT_EQ(Gzs->tblPraxisPreislisten.FieldByName(QStringLiteral("Privat")).DisplayText(), QStringLiteral("Falsch"));

    AppendRow(Gzs->tblKredit, {{QStringLiteral("Laufzeit"), 12}, {QStringLiteral("Kosten"), 1234.5},
                               {QStringLiteral("Nominal"), 7.25}, {QStringLiteral("Effektiv"), 0.5}});
    EXPECT_EQ(Gzs->tblKredit.FieldByName(QStringLiteral("Laufzeit")).DisplayText(), QStringLiteral("12"));
    // DisplayText groups the thousands and fills up to two decimals, so 1234.5 becomes 1.234,50.
    // Text, used for editing, leaves out the grouping point: 1234,50.
    EXPECT_EQ(Gzs->tblKredit.FieldByName(QStringLiteral("Kosten")).DisplayText(), QStringLiteral("1.234,50"));
    EXPECT_EQ(Gzs->tblKredit.FieldByName(QStringLiteral("Kosten")).Text(), QStringLiteral("1234,50"));
    EXPECT_EQ(Gzs->tblKredit.FieldByName(QStringLiteral("Effektiv")).DisplayText(), QStringLiteral("0,50"));
}

TEST_F(GzsDBTest, TheInstalmentTableStandsOnItsFirstRowAfterOpening)
{
    CreateModule();
    // The longer term is written first, so 6 can come first only by the order of the terms.
    // Closing and opening is needed because the appends left the cursor on a row just written.
    AppendRow(Gzs->tblKredit, {{QStringLiteral("Laufzeit"), 24}});
    AppendRow(Gzs->tblKredit, {{QStringLiteral("Laufzeit"), 6}});
    Gzs->tblKredit.Close();
    Gzs->tblKredit.Open();
    EXPECT_EQ(Gzs->tblKredit.FieldByName(QStringLiteral("Laufzeit")).AsInteger(), 6);
}

TEST_F(GzsDBTest, TheMasterChainFollowsGroupSymbolJumboAndCostBearer)
{
    AddCostBearer(1);
    AddCostBearer(2);
    AddGroup(10, 1);
    AddGroup(20, 2);
    AddSymbol(100, 10, 1);
    AddSymbol(101, 10, 2);
    AddSymbol(200, 20, 1);
    AddJumbo(1000, 100);
    AddJumbo(1001, 101);
    AddJumbo(1002, 200);
    AddLine(1, 1001, 1);
    AddLine(2, 1001, 2);
    AddLine(3, 1001, 2);
    AddLine(4, 1002, 1);
    CreateModule();
    // Walking through a master table drags its detail tables along. The return to the first row
    // leaves the chain in a known place for the next step.
    auto Counters = [](TDataSet& T) {
        QStringList C;
        for (T.First(); !T.Eof(); T.Next())
            C << T.FieldByName(QStringLiteral("Counter")).AsString();
        T.First();
        return C.join(QLatin1Char(','));
    };
    EXPECT_EQ(Counters(Gzs->tblJumSymb), QStringLiteral("100,101"));
    Gzs->tblJumSymb.Next();
    EXPECT_EQ(Counters(Gzs->tblJumbo), QStringLiteral("1001"));
    EXPECT_EQ(Gzs->tblJumbo.FieldByName(QStringLiteral("KoTr")).AsInteger(), 1);
    EXPECT_EQ(Counters(Gzs->tblJumZeil), QStringLiteral("1"));

    // A change of cost bearer exchanges the lines but must not move the symbol or the jumbo, or
    // the user would lose the place in the catalogue.
    Gzs->tblKoTr.Last();
    EXPECT_EQ(Gzs->tblJumbo.FieldByName(QStringLiteral("Counter")).AsInteger(), 1001);
    EXPECT_EQ(Gzs->tblJumSymb.FieldByName(QStringLiteral("Counter")).AsInteger(), 101);
    EXPECT_EQ(Counters(Gzs->tblJumZeil), QStringLiteral("2,3"));

    Gzs->tblGruppe.Last();
    EXPECT_EQ(Counters(Gzs->tblJumSymb), QStringLiteral("200"));
    EXPECT_EQ(Counters(Gzs->tblJumbo), QStringLiteral("1002"));
    EXPECT_EQ(Counters(Gzs->tblJumZeil), QString());
    Gzs->tblKoTr.First();
    EXPECT_EQ(Counters(Gzs->tblJumZeil), QStringLiteral("4"));
}
