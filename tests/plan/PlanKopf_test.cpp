// The header arrangement by level and switches, and the level texts.
#include "plan/PlanKopf.h"

#include <gtest/gtest.h>

namespace {
// Gives the visibility the arrangement sets for a control, or nothing if it has no entry for it.
// The two cases must stay apart: false hides the control, while a missing entry leaves it as it
// is. An empty result equals neither true nor false, so a comparison with a plain bool fails for a
// control the arrangement forgot.
std::optional<bool> Sicht(const TKopfAnordnung& A, const char* Name)
{
    const auto It = A.Sichtbar.find(QLatin1String(Name));
    if (It == A.Sichtbar.end())
        return std::nullopt;
    return It->second;
}
}  // namespace

TEST(PlanKopf, LevelTextsNameFindingsStandardCareAndFourTherapyPlansAndLevel100HasNone)
{
    // The position in the array is the level number, so level 1 is the standard care and level 2
    // the first therapy plan.
    const char* Texte[] = {"Befund", "Regelversorgung", "1.Therapieplan", "2.Therapieplan", "3.Therapieplan",
                           "4.Therapieplan"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(EbenenText(i), QLatin1String(Texte[i]));
    EXPECT_TRUE(EbenenText(100).isEmpty());
    EXPECT_TRUE(EbenenText(6).isEmpty());
}

TEST(PlanKopf, FindingsLevelsShowTheFindingsPanelMoveTheNameAndInsurerRowOntoItAndChangeNothingElse)
{
    // Two levels times sixteen switch settings. The laboratory, practice and Mehr switches vary
    // although no expectation below uses them, which shows that they have no influence on these
    // levels.
    for (int Ebene : {0, 100})
        for (bool L : {false, true})
            for (bool P : {false, true})
                for (bool Fest : {false, true})
                    for (bool Mehr : {false, true}) {
                        SCOPED_TRACE(testing::Message() << Ebene << " L" << L << " P" << P << " F" << Fest << " M"
                                                        << Mehr);
                        // The last three numbers are the tops handed in: 8 for the patient name,
                        // 12 for Label2 and 88 for the insurer row. On the findings levels the 88
                        // must not come through, as the row follows the name at 8 + 24 = 32.
                        TKopfEingabe E{Ebene, L, P, Fest, Mehr, 8, 12, 88};
                        const TKopfAnordnung A = KopfAnordnung(E);
                        EXPECT_TRUE(A.Panel4Sichtbar);
                        EXPECT_TRUE(A.Panel4Vorn);
                        // Only the fixed-allowance button's visibility is set.
                        ASSERT_EQ(A.Sichtbar.size(), 1u);
                        EXPECT_EQ(Sicht(A, "btnFestkosten"), Fest);
                        // An empty value means that the read-only state of the practice amount is
                        // left as it was.
                        EXPECT_FALSE(A.edPraxisNurLesen.has_value());
                        EXPECT_EQ(A.Platz.at("edPatientenName").Parent, "Panel4");
                        EXPECT_EQ(A.Platz.at("edPatientenName").Top, 8);
                        EXPECT_EQ(A.Platz.at("Label2").Top, 12);
                        for (const char* N : {"cbKasse", "cbBonus", "edKasse", "btnFestkosten"}) {
                            EXPECT_EQ(A.Platz.at(N).Parent, "Panel4");
                            EXPECT_EQ(A.Platz.at(N).Top, 8 + 24);  // under the patient name
                        }
                    }
}

TEST(PlanKopf, TherapyLevelsShowTheAmountsByTheLaboratoryAndPracticeSwitches)
{
    // Levels 1, 2 and 5 stand for the range from the standard care to the last therapy plan.
    for (int Ebene : {1, 2, 5})
        for (bool L : {false, true})
            for (bool P : {false, true})
                for (bool Fest : {false, true})
                    for (bool Mehr : {false, true}) {
                        SCOPED_TRACE(testing::Message() << Ebene << " L" << L << " P" << P << " F" << Fest << " M"
                                                        << Mehr);
                        const TKopfAnordnung A = KopfAnordnung({Ebene, L, P, Fest, Mehr, 8, 12, 88});
                        EXPECT_FALSE(A.Panel4Sichtbar);
                        // With fixed allowances the amounts panel and billing keep their visibility.
                        EXPECT_EQ(Sicht(A, "gbBetraege"), Fest ? std::nullopt : std::optional<bool>(L || P));
                        EXPECT_EQ(Sicht(A, "gbAbrechnung"), Fest ? std::nullopt : std::optional<bool>(true));
                        for (const char* N :
                             {"edLeistung", "lblLeistung", "edMaterial", "lblMaterial", "edLabor", "lblLabor"})
                            EXPECT_EQ(Sicht(A, N), L) << N;
                        for (const char* N : {"cbPraxis", "edPraxis", "lblPraxis"})
                            EXPECT_EQ(Sicht(A, N), P) << N;
                        // The patient's share and the credit box need both switches, unlike the
                        // amounts panel, which needs one.
                        for (const char* N : {"edPatient", "lblPatient", "gbKredit"})
                            EXPECT_EQ(Sicht(A, N), L && P) << N;
                        EXPECT_EQ(Sicht(A, "btnPreisspiegel"), Mehr && (L || P));
                        EXPECT_EQ(Sicht(A, "lblKasse"), !Fest);
                        EXPECT_EQ(Sicht(A, "btnFestkosten"), Fest);
                        EXPECT_EQ(A.edPraxisNurLesen, P);
                        EXPECT_EQ(A.Platz.at("edPatientenName").Parent, "Panel1");
                        // Off the findings levels all tops move down by 24: the name to 32, Label2
                        // to 36 and the insurer row to 112.
                        EXPECT_EQ(A.Platz.at("edPatientenName").Top, 8 + 24);
                        EXPECT_EQ(A.Platz.at("Label2").Parent, "Panel1");
                        EXPECT_EQ(A.Platz.at("Label2").Top, 12 + 24);
                        for (const char* N : {"cbKasse", "cbBonus", "edKasse", "btnFestkosten"}) {
                            EXPECT_EQ(A.Platz.at(N).Parent, "gbBetraege");
                            EXPECT_EQ(A.Platz.at(N).Top, 88 + 24);
                        }
                    }
}
