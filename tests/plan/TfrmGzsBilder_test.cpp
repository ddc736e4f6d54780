// The tabs "Bilder" and "Videos" on the plan screen: controls, layout, the
// handlers reached through the controls, and renderings for review (one slot
// filled by SANE's test backend, one from a file; the full view; the card of
// the first video).
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/SettingsKeys.h"
#include "core/TSettings.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/controls/TApplication.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/TfrmGzs.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"
#include "platform/scanner/Scanner.h"
#include "tests/plan/PlanBilderFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"
#include "tests/support/SaneKonfig.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <utime.h>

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

// The picture load's own file dialog as the user reads it: a modification
// time in German, and the captions and entries of the type, size and date
// columns whole in the program's font. It wrote "9 Mar 2026 14:05:00"
// (cut to "9 Mar…") and cut the folder's type "Verzeichnis" and the
// caption "Änderungsdatum".
TEST_F(PlanBilderFormTest, ThePictureDialogWritesGermanDatesAndShowsItsColumnsWhole)
{
    Zeigen();
    TfrmGzs& F = *Form;
    const QString Ordner = Tree.Path(QStringLiteral("Aufnahmen"));
    const QString Unterordner = Ordner + QStringLiteral("/Verlaufskontrolle");
    const QString Datei = Ordner + QStringLiteral("/Modell.bmp");
    ASSERT_TRUE(QDir().mkpath(Unterordner));
    ASSERT_TRUE(BildMuster(32, 24).save(Datei));
    const QDateTime Zeit(QDate(2026, 3, 9), QTime(14, 5));
    for (const QString& Pfad : {Datei, Unterordner}) {
        utimbuf Zeiten{Zeit.toSecsSinceEpoch(), Zeit.toSecsSinceEpoch()};
        ASSERT_EQ(utime(QFile::encodeName(Pfad).constData(), &Zeiten), 0);
    }
    OpenUserIni()->WriteString(QStringLiteral("Vorgaben"), QStringLiteral("Bildpfad"), Ordner);
    // The toolkit's German texts, as the program loads them at its start.
    const std::unique_ptr<QTranslator> Texte(InstallGermanToolkitTexts());
    ASSERT_NE(Texte, nullptr) << "qt6-translations-l10n is installed by scripts/bootstrap";

    bool Gezeigt = false;
    QString Datum;
    QStringList Abgeschnitten;
    QTimer::singleShot(0, [&] {
        auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!Dialog)
            return;
        Gezeigt = true;
        // The width its entries ask for is the view's public measure.
        const QAbstractItemView* Liste = Dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        const auto* Modell = Dialog->findChild<QFileSystemModel*>();
        const auto Zelle = [&](const QString& Pfad, int Spalte) {
            const QModelIndex Name = Modell->index(Pfad);
            return Name.isValid() ? Modell->index(Name.row(), Spalte, Name.parent()).data().toString() : QString();
        };
        const auto Gelesen = [&] { return !Zelle(Datei, 3).isEmpty() && !Zelle(Unterordner, 2).isEmpty(); };
        const auto Ganz = [&] {
            Abgeschnitten.clear();
            const QHeaderView& Kopf = *static_cast<const QTreeView*>(Liste)->header();
            for (int Spalte = 0; Spalte < Kopf.count(); ++Spalte) {
                const QString Titel = Modell->headerData(Spalte, Qt::Horizontal).toString();
                if (Kopf.sectionSize(Spalte) < Kopf.sectionSizeHint(Spalte))
                    Abgeschnitten << QStringLiteral("Titel \"%1\": braucht %2, hat %3")
                                         .arg(Titel)
                                         .arg(Kopf.sectionSizeHint(Spalte))
                                         .arg(Kopf.sectionSize(Spalte));
                if (Spalte > 0 && Kopf.sectionSize(Spalte) < Liste->sizeHintForColumn(Spalte))
                    Abgeschnitten << QStringLiteral("Spalte \"%1\" (%2): braucht %3, hat %4")
                                         .arg(Titel, Zelle(Unterordner, Spalte))
                                         .arg(Liste->sizeHintForColumn(Spalte))
                                         .arg(Kopf.sectionSize(Spalte));
            }
            return Abgeschnitten.isEmpty();
        };
        if (Liste && Modell && QTest::qWaitFor(Gelesen, 5000)) {
            Datum = Zelle(Datei, 3);
            // What is still cut when the wait ends is listed below.
            (void)QTest::qWaitFor(Ganz, 2000);
        } else {
            Abgeschnitten << QStringLiteral("kein Eintrag gelesen");
        }
        Dialog->reject();
    });
    F.ImgBild[3]->OnDblClick(F.ImgBild[3]);
    QCoreApplication::removeTranslator(Texte.get());
    ASSERT_TRUE(Gezeigt) << "the program's own file dialog";
    EXPECT_EQ(Datum.toStdString(), "09.03.26 14:05");
    EXPECT_TRUE(Abgeschnitten.isEmpty()) << Abgeschnitten.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(F.ImgBild[3]->Picture().HasGraphic()) << "cancelled, nothing loaded";
    ExpectNothingAsked();
}

// The player's buttons under the video answer its mode, stop and pause what
// plays, and turning to another tab stops a video that plays or is about to
// start.
TEST_F(PlanBilderFormTest, ThePlayerStopsByItsButtonAndWhenTheTabIsLeft)
{
    Zeigen();
    TfrmGzs& F = *Form;
    const QString Ordner = Tree.Path(QStringLiteral("videos"));
    QDir().mkpath(Ordner);
    QFile Clip(Ordner + QStringLiteral("/video2.mpg"));
    ASSERT_TRUE(Clip.open(QIODevice::WriteOnly));
    Clip.write("mpeg");
    Clip.close();
    Settings.VideoPfad = Ordner;
    auto Double = std::make_unique<TVideoSpielerDouble>();
    TVideoSpielerDouble& P = *Double;
    F.Sitzung->MediaPlayer1 = std::move(Double);
    F.Sitzung->ZeitUhrIntervall = 0;  // the 2000 ms before a video starts are no part of this
    QTabBar* Reiter = F.PageControl1->tabBar();
    const auto ReiterKlicken = [&](TPlanSeite Seite) {
        QTest::mouseClick(Reiter, Qt::LeftButton, {}, Reiter->tabRect(int(Seite)).center());
        QCoreApplication::processEvents();
    };
    const auto Frei = [&] {
        QString Text;
        for (QPushButton* K : F.MediaPlayer1Knopf)
            Text += K->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return Text;
    };
    const auto Starten = [&] {
        QTest::mouseClick(F.VidSpeedButton[0], Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };

    ReiterKlicken(TPlanSeite::tshVideos);
    ASSERT_EQ(F.PageControl1->currentIndex(), int(TPlanSeite::tshVideos));
    EXPECT_TRUE(F.MediaPlayer1->isVisible());
    EXPECT_EQ(Frei(), QStringLiteral("000"));  // disabled at start
    Starten();
    ASSERT_EQ(P.Modus, mpWiedergabe) << P.Aufrufe.join(' ').toStdString();
    EXPECT_EQ(Frei(), QStringLiteral("011"));
    const struct {
        const char* Name;
        TMPBtnType Knopf;
        const char* Aufruf;
        int Modus;
        const char* DanachFrei;
    } Schritte[] = {
        {"pause", btPause, "Pause", mpPause, "111"},
        {"play again", btPlay, "Play", mpWiedergabe, "011"},
        {"stop", btStop, "Stop", mpStop, "100"},
        {"play after the stop", btPlay, "Play", mpWiedergabe, "011"},
    };
    for (const auto& Schritt : Schritte) {
        SCOPED_TRACE(Schritt.Name);
        P.Aufrufe.clear();
        QTest::mouseClick(F.MediaPlayer1Knopf[Schritt.Knopf], Qt::LeftButton);
        EXPECT_EQ(P.Aufrufe, QStringList{QString::fromLatin1(Schritt.Aufruf)});
        EXPECT_EQ(P.Modus, Schritt.Modus);
        EXPECT_EQ(Frei(), QString::fromLatin1(Schritt.DanachFrei));
    }

    // Leaving the tab stops the video that plays.
    P.Aufrufe.clear();
    ReiterKlicken(TPlanSeite::tshZahnschemaPhoto);
    EXPECT_EQ(P.Aufrufe, QStringList{QStringLiteral("Stop")});
    EXPECT_EQ(P.Modus, mpStop);

    // A video chosen and left before its start never starts.
    ReiterKlicken(TPlanSeite::tshVideos);
    F.Sitzung->ZeitUhrIntervall = 60000;
    P.Aufrufe.clear();
    QTest::mouseClick(F.VidSpeedButton[0], Qt::LeftButton);
    EXPECT_TRUE(F.ZeitUhr->isActive());
    ReiterKlicken(TPlanSeite::tshBilder);
    EXPECT_FALSE(F.ZeitUhr->isActive());
    EXPECT_FALSE(P.Aufrufe.contains(QStringLiteral("Play")));
    ExpectNothingAsked();
}

// The tab "Videos" disables the toolbar's print, open, save and new
// buttons, and they show it: their text turns grey as anywhere else.
TEST_F(PlanBilderFormTest, TheToolbarButtonsTheVideoTabDisablesLookDisabled)
{
    Zeigen();
    TfrmGzs& F = *Form;
    F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnschemaPhoto));
    QCoreApplication::processEvents();
    QPushButton* const Knoepfe[] = {F.btnDrucken, F.btnPlanungSuchen, F.btnOk, F.btnNeuePlanung};
    std::vector<QImage> Frei;
    for (QPushButton* K : Knoepfe) {
        ASSERT_TRUE(K->isEnabled()) << K->objectName().toStdString();
        Frei.push_back(K->grab().toImage());
    }
    F.PageControl1->setCurrentIndex(int(TPlanSeite::tshVideos));
    QCoreApplication::processEvents();
    for (size_t i = 0; i < std::size(Knoepfe); ++i) {
        QPushButton* K = Knoepfe[i];
        SCOPED_TRACE(K->objectName().toStdString());
        EXPECT_FALSE(K->isEnabled());
        EXPECT_EQ(K->palette().color(QPalette::Disabled, QPalette::ButtonText),
                  QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText));
        EXPECT_NE(K->grab().toImage(), Frei[i]);
    }
}

// A photograph an older installation stored in the LEAD CMP format cannot be
// read here: the booking opens, the slot stays empty, the readable slot
// shows its picture, and one message names the format and the file.
TEST_F(PlanBilderFormTest, ALeadCmpPhotographIsNamedAndTheBookingStaysUsable)
{
    TfrmGzs& F = *Form;
    const int b = F.Sitzung->GezeigteBuchung();
    const QString Alt = F.Sitzung->BildDateiName(11);
    QFile Lead(Alt);
    ASSERT_TRUE(Lead.open(QIODevice::WriteOnly));
    Lead.write(QByteArray("LEAD") + QByteArray(200, '\x7f'));
    Lead.close();
    ASSERT_TRUE(BildMuster(30, 20).save(F.Sitzung->BildDateiName(12), "JPEG"));
    TTable& B = F.Sitzung->tblBuchung;
    B.Edit();
    B.FieldByName(QStringLiteral("Photo1")).SetAsInteger(11);
    B.FieldByName(QStringLiteral("Photo2")).SetAsInteger(12);
    B.Post();
    ASSERT_EQ(F.Sitzung->GezeigteBuchung(), b);
    Zeigen();
    F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnschemaPhoto));
    F.PageControl1->setCurrentIndex(int(TPlanSeite::tshBilder));  // the slots load again: no second message
    QCoreApplication::processEvents();
    EXPECT_FALSE(F.ImgBild[0]->Picture().HasGraphic());
    EXPECT_EQ(F.ImgBild[1]->Picture().Image().size(), QSize(30, 20));
    ASSERT_EQ(MsgTexts().size(), 1) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(MsgTexts().first().contains(QStringLiteral("LEAD-CMP-Format")));
    EXPECT_TRUE(MsgTexts().first().contains(NativePath(Alt))) << MsgTexts().first().toStdString();
    // The rest of the screen goes on: another tab and back, a new picture.
    EXPECT_EQ(F.PageControl1->currentIndex(), int(TPlanSeite::tshBilder));
    EXPECT_TRUE(F.BtnBild[0][1]->isEnabled());
}

}  // namespace
