// The tabs "Bilder" and "Videos" on the plan screen: controls, layout, the
// handlers reached through the controls, and renderings for review (one slot
// filled by SANE's test backend, one from a file; the full view; the card of
// the first video).
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/TSettings.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/TfrmGzs.h"
#include "platform/scanner/Scanner.h"
#include "tests/plan/PlanBilderFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"
#include "tests/support/SaneKonfig.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class PlanBilderFormTest : public PlanScreenTest {
protected:
    void SetUp() override
    {
        PlanScreenTest::SetUp();
        Settings.DatenPfad = DataDir();
        QDir().mkpath(DataDir() + QStringLiteral("/Photos"));
        ASSERT_TRUE(SaneKonfigurieren(
            "test\n", "number_of_devices 1\nmode Color\ndepth 8\ntest-picture \"Color pattern\"\nresolution 50\n"));
        SetScanner(nullptr);
        CreateForm();
        AppendFormBooking();
        Form->Sitzung->Dialoge.Registrieren(QStringLiteral("TdlgGeraetWahl"), [] {
            auto D = std::make_unique<WahlAntwort>();
            D->Index = 0;
            return D;
        });
    }
    static QImage Render(QWidget& W)
    {
        QImage Bild(W.size(), QImage::Format_ARGB32);
        Bild.fill(Qt::white);
        W.render(&Bild);
        return Bild;
    }
    void Zeigen()
    {
        Form->resize(1000, 740);
        Form->show();
        Form->PageControl1->setCurrentIndex(int(TPlanSeite::tshBilder));
        QCoreApplication::processEvents();
    }
};

TEST_F(PlanBilderFormTest, TheSlotControlsCarryTheirNamesCaptionsAndHints)
{
    TfrmGzs& F = *Form;
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const QString B = QStringLiteral("Bild %1").arg(k);
        EXPECT_EQ(F.ImgBild[k - 1]->objectName(), QStringLiteral("ImgBild%1").arg(k));
        EXPECT_EQ(F.ImgBild[k - 1]->toolTip(), B);
        EXPECT_EQ(F.EdtBild[k - 1]->toolTip(), QStringLiteral("Beschreibung Bild %1").arg(k));
        EXPECT_EQ(F.EdtBild[k - 1]->DataField(), QStringLiteral("Kategorie"));
        EXPECT_EQ(F.MemBild[k - 1]->toolTip(), QStringLiteral("Bemerkung zum Bild %1").arg(k));
        EXPECT_EQ(F.MemBild[k - 1]->DataField(), QStringLiteral("Bemerkung"));
        const QStringList Texte{"Kamera", "Öffnen", "Speichern", "Löschen", "Vollbild"};
        const QStringList Hinweise{" von einer Kamera oder einem Scanner einlesen", " aus einer Datei öffnen",
                                   " in eine Datei speichern", " löschen", " vergrößert darstellen"};
        for (int b = 0; b < 5; ++b) {
            EXPECT_EQ(F.BtnBild[k - 1][b]->text(), Texte[b]);
            EXPECT_EQ(F.BtnBild[k - 1][b]->toolTip(), B + Hinweise[b]);
        }
    }
    EXPECT_EQ(F.imgVollbild->toolTip(), QStringLiteral("KLICKEN SIE AUF DAS BILD, UM DEN VOLLBILD-MODUS ZU VERLASSEN"));
    for (int t = 0; t < 11; ++t)
        EXPECT_EQ(F.VidSpeedButton[t]->text(), QString::fromUtf8(Videos[t].Knopf));
    EXPECT_EQ(F.VidSpeedButton[3]->text(), QStringLiteral("Vollkeramik/Veneers "));
    EXPECT_EQ(F.ZeitUhr->interval(), 2000);
    EXPECT_FALSE(F.ZeitUhr->isActive());
    EXPECT_EQ(F.TrackBar1->minimum(), 1);
    EXPECT_EQ(F.TrackBar1->maximum(), 100);
}

TEST_F(PlanBilderFormTest, TheTabLaysOutItsSlotsAndButtons)
{
    Zeigen();
    TfrmGzs& F = *Form;
    EXPECT_EQ(F.pnlBilderTop->height(), (F.pnlBilder->height() - 16) / 2);
    EXPECT_EQ(F.pnlBild[0]->width(), (F.pnlBilderTop->width() - 8) / 2);
    EXPECT_EQ(F.pnlBild[2]->width(), F.pnlBild[0]->width());
    QWidget* Spalte = F.BtnBild[1][0]->parentWidget();
    const int h = Spalte->height();
    ASSERT_GT(h, 0);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(F.BtnBild[1][b]->height(), h / 5);
        EXPECT_EQ(F.BtnBild[1][b]->y(), b * (h / 5));
    }
    EXPECT_EQ(F.BtnBild[1][4]->height(), h - 4 * (h / 5));
    F.PageControl1->setCurrentIndex(int(TPlanSeite::tshVideos));
    QCoreApplication::processEvents();
    // The panel at (8, 8) in the size class of the window; the card fills it.
    const TPlanAnzeige& A = F.Sitzung->Anzeige;
    EXPECT_EQ(F.VideoScreen->geometry(), QRect(8, 8, A.VideoBreite, A.VideoHoehe));
    EXPECT_EQ(F.TextImage->geometry(), F.VideoScreen->rect());
    EXPECT_EQ(F.TextImage->pixmap().size(), F.VideoScreen->size());
}

TEST_F(PlanBilderFormTest, TwoFilledSlotsTheFullViewAndTheVideoCardForReview)
{
    Zeigen();
    TfrmGzs& F = *Form;
    // Slot 1 from SANE's test backend through "Kamera".
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("mehrere Bilder"));
    F.BtnBild[0][0]->click();
    ASSERT_TRUE(F.ImgBild[0]->Picture().HasGraphic()) << MsgTexts().join(QLatin1Char('|')).toStdString();
    // Slot 4 from a file through a double click on the empty picture.
    const QString Datei = Tree.Path(QStringLiteral("Modell.bmp"));
    ASSERT_TRUE(BildMuster(320, 240, QColor(200, 160, 40)).save(Datei));
    F.Sitzung->Dialoge.Registrieren(QStringLiteral("TOpenDialog"), [Datei] {
        auto D = std::make_unique<DateiAntwort>();
        D->Datei = Datei;
        return D;
    });
    F.ImgBild[3]->OnDblClick(F.ImgBild[3]);
    ASSERT_TRUE(F.ImgBild[3]->Picture().HasGraphic());
    F.EdtBild[3]->setText(QStringLiteral("Modell Oberkiefer"));
    QCoreApplication::processEvents();
    const QString Bilder = RenderCheck::SaveForReview(Render(F), QStringLiteral("plan_bilder"));
    EXPECT_TRUE(QFileInfo::exists(Bilder));

    F.BtnBild[3][4]->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(F.pnlVollbild->isVisible());
    EXPECT_EQ(F.imgVollbild->Picture().Image().size(), QSize(320, 240));
    RenderCheck::SaveForReview(Render(F), QStringLiteral("plan_bilder_vollbild"));
    F.imgVollbild->OnClick(F.imgVollbild);
    EXPECT_FALSE(F.pnlVollbild->isVisible());

    F.PageControl1->setCurrentIndex(int(TPlanSeite::tshVideos));
    F.VidSpeedButton[0]->click();  // no video folder: the message, the card stays
    QCoreApplication::processEvents();
    EXPECT_TRUE(F.TextImage->isVisible());
    EXPECT_EQ(F.TextImage->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              VideoTitelKarte(F.VideoScreen->size(), QStringLiteral("Das Goldinlay")));
    RenderCheck::SaveForReview(Render(F), QStringLiteral("plan_videos"));
}

}  // namespace
