// The sums dialog "Beleg-Summen" driven offscreen the way the patient
// information uses it: written practice amounts, options, OK and Escape, the
// share restored on OK, subsidy rows, the credit-note refusal and languages.
#include "tests/costing/BelegFixture.h"

#include "costing/TdlgBelegSummen.h"
#include "lib/jximports/system/MessageDlg.h"
#include "tests/support/MsgScript.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class TdlgBelegSummenTest : public BelegTest {
protected:
    // The language settings and ChartActive outlive a test, so what one case sets would reach the
    // dialog of the next. They go back to no languages and index -1 before the base class clears
    // up.
    void TearDown() override
    {
        Settings.PatientLanguages.reset();
        Settings.PatientLanguage = -1;
        Settings.PatientLanguagePrefix.clear();
        Settings.PatientLanguageCharset = 0;
        ChartActive = false;
        BelegTest::TearDown();
    }
    // What subsystem 8 writes before it shows the dialog.
    static void PraxisWerteSchreiben(TdlgBelegSummen& D)
    {
        // T refers to the dialog's own table, so what is posted here is what Anzeige later
        // returns. Edit and Post enclose the whole loop, and the six amounts arrive as one change
        // of the record.
        TTempTable& T = D.tSum();
        T.Edit();
        const std::pair<const char*, double> Werte[] = {{"PraxisKasse", 250.00}, {"PraxisPrivat", 80.50},
                                                         {"PraxisMaterial", 12.30}, {"PraxisGesamt", 342.80},
                                                         {"Festzuschuss", -196.00}, {"VersGesamt", 1181.67}};
        for (const auto& [Feld, Wert] : Werte)
            T.FieldByName(QLatin1String(Feld)).SetAsFloat(Wert);
        T.Post();
    }
    // ShowModal blocks in its own event loop, so the action is queued first and runs once that
    // loop turns. The action has to close the dialog, or this call does not return.
    static int Zeigen(TdlgBelegSummen& D, const std::function<void()>& Aktion)
    {
        QTimer::singleShot(0, &D, Aktion);
        return D.ShowModal();
    }
};

// One dialog goes through three stages: the shown texts, a cancelled run, and an OK run after
// PatAnteil was changed behind its back.
TEST_F(TdlgBelegSummenTest, ModalUseShowsAmountsRestoresTheShareAndLeavesFixedCostsAlone)
{
    MusterPositionen();
    Host->BuildVoucherLines();
    // Classes 1.1 to 1.5 take the indexes 0 to 4 and 2.1 to 2.4 take 5 to 8, so label 7 reads 2.3
    // and its amount is the -640,00 of Festzuschuss08.
    const char* Klassen[] = {"1.1", "1.2", "1.3", "1.4", "1.5", "2.1", "2.2", "2.3", "2.4"};
    for (const char* K : Klassen)
        BelegTest::Zeile("GZSRVPOS.DB", {{"Referenz", Referenz}, {"PlanungNr", 0}, {"RVNummer", K}, {"Menge", 1.0}});
    Beleg({{"Festkosten", true}, {"FestkostenDM", 123.45}});

    TdlgBelegSummen D(*Host);
    PraxisWerteSchreiben(D);
    D.AuftragsbewertungEntfernen();
    D.setWindowTitle(QStringLiteral("Parameter für den Ausdruck der Patienten-Information"));
    D.HelpContext = 49;
    D.chbPatAnteil->show();
    D.chbPatAnteil->setChecked(true);
    D.chbInfoText->show();
    D.chbInfoText->setChecked(true);
    EXPECT_EQ(D.tbSummen->count(), 1);

    // The amounts hang together: 250.00 + 80.50 + 12.30 = 342.80 for PraxisGesamt, 701.28 + 175.74
    // + 157.85 = 1034.87 for GesamtBrutto, and 342.80 + 1034.87 - 196.00 = 1181.67 for VersGesamt.
    const std::pair<const char*, const char*> Gezeigt[] = {
        {"PraxisKasse", "250,00"}, {"PraxisPrivat", "80,50"}, {"PraxisMaterial", "12,30"},
        {"PraxisGesamt", "342,80"}, {"Festzuschuss", "-196,00"}, {"VersGesamt", "1.181,67"},
        {"KasseBrutto", "701,28"}, {"PrivatBrutto", "175,74"}, {"MaterialBrutto", "157,85"},
        {"GesamtBrutto", "1.034,87"}, {"Festzuschuss08", "-640,00"}, {"FestzuschussBonus", "20,00 %"},
        // Every row, not only the eight shown: 196 + 176 + 68 + 64 + 36 + 480 + 560 + 640 + 720.
        {"FestzuschussGesamt", "-2.940,00"}};
    for (const auto& [Feld, Text] : Gezeigt)
        EXPECT_EQ(D.Anzeige(QLatin1String(Feld)), QString::fromUtf8(Text)) << Feld;
    for (int i = 0; i < TBelegSummen::ZuschussZeilen; ++i) {
        EXPECT_FALSE(D.lblFestzuschuss[i]->isHidden()) << i;
        EXPECT_FALSE(D.lblFestzuschussWert[i]->isHidden()) << i;
    }
    EXPECT_EQ(D.lblFestzuschuss[7]->text(), QStringLiteral("2.3"));

    EXPECT_EQ(Zeigen(D, [&] { QTest::keyClick(&D, Qt::Key_Escape); }), mrCancel);

    // The share changed meanwhile (another window's run) goes back to the
    // value of the creation on "OK" with the patient's share ticked.
    Beleg({{"PatAnteil", 100.0}});
    EXPECT_EQ(Zeigen(D, [&] { D.btnOK->click(); }), mrOk);
    TBelegTable& B = Host->tblBelege;
    // 60 is what the voucher held when D was built; the 100 written just before the OK has to give
    // way to it, while the fixed costs stay as they were entered.
    EXPECT_EQ(B.FieldByName(QStringLiteral("PatAnteil")).AsFloat(), 60.0);
    EXPECT_TRUE(B.FieldByName(QStringLiteral("Festkosten")).AsBoolean());
    EXPECT_NEAR(B.FieldByName(QStringLiteral("FestkostenDM")).AsFloat(), 123.45, 1e-9);
    ExpectNothingAsked();
}

TEST_F(TdlgBelegSummenTest, CreditNoteRefusesTheJobEvaluationPage)
{
    Beleg({{"BelegTyp", 1}});
    TdlgBelegSummen D(*Host);
    // Setting the index from code signals a page change as a click would, so the refusal has
    // already run when the call returns.
    D.tbSummen->setCurrentIndex(1);
    EXPECT_EQ(MsgTexts(),
              QStringList{QStringLiteral("Die Auftragsbewertung kann bei Gutschriften nicht angewählt werden!")});
    EXPECT_EQ(D.tbSummen->currentIndex(), 0);
    // 104 is the button's height on the first page and 68 on the second, so this shows that the
    // refused change did not leave the button moved.
    EXPECT_EQ(D.btnHilfe->y(), 104);
}

TEST_F(TdlgBelegSummenTest, JobEvaluationPageMovesTheHelpButtonAndIsComputedAtCreation)
{
    // The dialog is not shown in this test, so the result read next must have been worked out
    // during construction.
    TdlgBelegSummen D(*Host);
    // No lines: the job makes a loss of 100 %.
    EXPECT_EQ(D.Summen().ErgebnisText, QStringLiteral("Verlust"));
    EXPECT_NEAR(D.Summen().Wert("PrGesKosten"), 100, 1e-9);
    D.tbSummen->setCurrentIndex(1);
    EXPECT_EQ(D.btnHilfe->y(), 68);
    D.tbSummen->setCurrentIndex(0);
    EXPECT_EQ(D.btnHilfe->y(), 104);
    ExpectNothingAsked();
}

TEST_F(TdlgBelegSummenTest, EnterMovesOnAndEscapeCancelsOutsideAGrid)
{
    TdlgBelegSummen D(*Host);
    // A hidden widget does not take the focus, so both boxes are shown before the keys are sent to
    // them.
    D.chbPatAnteil->show();
    D.chbInfoText->show();
    EXPECT_EQ(Zeigen(D,
                     [&] {
                         D.chbPatAnteil->setFocus();
                         QTest::keyClick(D.chbPatAnteil, Qt::Key_Return);
                         EXPECT_NE(D.focusWidget(), D.chbPatAnteil);
                         EXPECT_EQ(D.ModalResult(), mrNone) << "Enter does not close";
                         QTest::keyClick(D.chbInfoText, Qt::Key_Escape);
                     }),
              mrCancel);
}

struct SprachFall {
    const char* Name;
    int Index;
    const char* Prefix;
    int Zeichensatz;
};

TEST_F(TdlgBelegSummenTest, LanguageComboSetsPrefixAndCharsetAndANonNumberCountsAsZero)
{
    Settings.PatientLanguages = QStringList{QStringLiteral("Deutsch=0"), QStringLiteral("Türkisch=162"),
                                            QStringLiteral("Griechisch=abc")};
    Settings.PatientLanguage = 1;
    {
        // This dialog gets a scope of its own and is gone before ChartActive changes; the next one
        // is built with the flag set.
        ChartActive = false;
        TdlgBelegSummen D(*Host);
        EXPECT_TRUE(D.cbPatLang->isHidden()) << "only while the plan screen is the active window";
        EXPECT_TRUE(D.lblPatLang->isHidden());
    }
    ChartActive = true;
    TdlgBelegSummen D(*Host);
    EXPECT_FALSE(D.cbPatLang->isHidden());
    EXPECT_EQ(D.lblPatLang->text(), QStringLiteral("Sprache"));
    EXPECT_EQ(D.cbPatLang->currentIndex(), 1);
    const SprachFall Faelle[] = {
        {"first entry: no prefix", 0, "", 0},
        {"second entry", 1, "L1", 162},
        // A character set that is no number counts as 0 instead of ending the program.
        {"broken entry", 2, "L2", 0},
    };
    for (const SprachFall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // No case expects -1, so a 0 found afterwards was written by this change and is not left
        // over.
        Settings.PatientLanguageCharset = -1;
        D.cbPatLang->setCurrentIndex(F.Index);
        // Qt signals no index change when the index stays the same, so the handler is called
        // directly and the check does not hang on the signal.
        D.cbPatLangChange();
        EXPECT_EQ(Settings.PatientLanguagePrefix, QLatin1String(F.Prefix));
        EXPECT_EQ(Settings.PatientLanguageCharset, F.Zeichensatz);
        EXPECT_EQ(Settings.PatientLanguage, F.Index);
    }
    ExpectNothingAsked();
}

TEST_F(TdlgBelegSummenTest, PatientPageIsSavedForReview)
{
    MusterPositionen();
    Host->BuildVoucherLines();
    BelegTest::Zeile("GZSRVPOS.DB", {{"Referenz", Referenz}, {"PlanungNr", 0}, {"RVNummer", "1.1"}, {"Menge", 1.0}});
    TdlgBelegSummen D(*Host);
    PraxisWerteSchreiben(D);
    D.AuftragsbewertungEntfernen();
    D.pnlRechnung->show();
    D.pnlLaborDetails->show();
    // The list type is spelled out because the widgets are of different classes and a bare braced
    // list would have no common type to deduce.
    for (QWidget* W : std::initializer_list<QWidget*>{D.chbPatAnteil, D.chbInfoText, D.chbLaborBeleg,
                                                      D.chbPraxisBeleg, D.rgrPatAusdruck, D.rgrFormat, D.rgrPatTexte})
        W->show();
    D.resize(1000, 700);
    D.show();
    const QString Ordner = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("costing_screens"));
    // Saving a picture does not create its folder, so the folder has to exist first; mkpath also
    // succeeds when it is already there.
    QDir().mkpath(Ordner);
    EXPECT_TRUE(D.grab().save(Ordner + QStringLiteral("/beleg_summen_patientenanteil.png")));
    D.hide();
}

}  // namespace
