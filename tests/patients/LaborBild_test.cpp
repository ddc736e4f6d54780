// Editing a laboratory picture: the editing copy, and the question that comes
// after the picture program saved (mended: it once came after a busy pause,
// before the user saved, so "Ja" loaded the unchanged copy).
#include "patients/LaborBild.h"

#include "lib/jximports/system/MessageDlg.h"
#include "tests/support/MsgScript.h"
#include "tests/support/TempTree.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LaborBildTest : public TempTreeTest {
protected:
    static void Ueberschreiben(const QString& Pfad, const QByteArray& Inhalt)
    {
        QFile F(Pfad);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Inhalt);
    }
};

TEST_F(LaborBildTest, TheEditingCopyHoldsTheFieldOrTheBlankPicture)
{
    const QString Logo = LaborBildKopieSchreiben(Tree.DataDir(), TLaborBild::Logo, QByteArray());
    EXPECT_TRUE(Logo.endsWith(QStringLiteral("/KoFuText/LABLOGO.BMP")));
    QFile F(Logo);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), LeeresLaborBild(TLaborBild::Logo));
    const QString Fuss = LaborBildKopieSchreiben(Tree.DataDir(), TLaborBild::FussGrafik, "BMfeld");
    QFile G(Fuss);
    ASSERT_TRUE(G.open(QIODevice::ReadOnly));
    EXPECT_EQ(G.readAll(), QByteArray("BMfeld"));
}

TEST_F(LaborBildTest, NoQuestionBeforeTheProgramSavedAndJaLoadsWhatItSaved)
{
    const QString Pfad = LaborBildKopieSchreiben(Tree.DataDir(), TLaborBild::KopfGrafik, "alt");
    QByteArray Geladen;
    TGrafikUebernahme Uebernahme(Pfad, [&](const QByteArray& B) { Geladen = B; });
    Uebernahme.Pruefen();
    ExpectNothingAsked();
    // The editor stub saves; the watch notices it without being asked.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Grafik übernehmen ?"));
    Ueberschreiben(Pfad, "neu gespeichert");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Geladen.isEmpty(); }, 10000));
    EXPECT_EQ(Geladen, QByteArray("neu gespeichert"));
    ExpectBeep(TBeepKind::Warning);
}

TEST_F(LaborBildTest, AskingAtOnceLoadsTheFileAsItIsAndNeinLoadsNothing)
{
    const QString Pfad = LaborBildKopieSchreiben(Tree.DataDir(), TLaborBild::Logo, "alt");
    QByteArray Geladen;
    TGrafikUebernahme Uebernahme(Pfad, [&](const QByteArray& B) { Geladen = B; });
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Grafik übernehmen ?"));
    Uebernahme.Jetzt();
    EXPECT_TRUE(Geladen.isEmpty());
    Ueberschreiben(Pfad, "zweiter Stand");
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Grafik übernehmen ?"));
    Uebernahme.Jetzt();
    EXPECT_EQ(Geladen, QByteArray("zweiter Stand"));
}

}  // namespace
