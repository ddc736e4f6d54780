// A walk over the real plan screen: every button, menu item and tab a user can
// reach is clicked once, and each click must leave a trace (a window, a
// question, a change of the screen, of the booking or of a menu's state). A
// control bound to nothing, or to a handler that does nothing, fails the walk
// with its name; a control that stays disabled must be one whose disabled
// state is intended.
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/TUserRights.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MsgResponder.h"
#include "plan/TfrmGzs.h"
#include "platform/os/Process.h"
#include "tests/support/MsgScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

class RecordingOpener : public TShellOpener {
public:
    QStringList Opened;
    TProcessResult Open(const QString& Target) override
    {
        Opened << Target;
        TProcessResult R;
        R.Status = TProcessStatus::Started;
        return R;
    }
};

// Everything a click can change that a user or the data would notice.
struct Abdruck {
    int Dialoge = 0, Meldungen = 0, Fenster = 0, Oeffner = 0;
    QByteArray Bild;
    QString Daten;
    bool operator==(const Abdruck&) const = default;
};

class PlanWalkTest : public PlanScreenTest {
protected:
    void SetUp() override
    {
        PlanScreenTest::SetUp();
        SetShellOpenerForTests(&Oeffner);
        // Every question gets its cancel value: the walk only asks whether
        // a click does something, not what the user answers.
        AlterEinwand = TestResponder().OnUnexpected;
        TestResponder().OnUnexpected = [](const QString&) {};
        // Windows the clicks open are closed again at once, modal or not.
        QObject::connect(&Aufraeumer, &QTimer::timeout, [this] { FensterSchliessen(); });
        Aufraeumer.start(5);
    }
    void TearDown() override
    {
        Aufraeumer.stop();
        FensterSchliessen();
        TestResponder().OnUnexpected = AlterEinwand;
        TestResponder().Reset();
        SetShellOpenerForTests(nullptr);
        PlanScreenTest::TearDown();
    }

    void FensterSchliessen()
    {
        for (QWidget* W : QApplication::topLevelWidgets()) {
            if (W == Form.get() || !W->isVisible())
                continue;
            ++Geschlossen;
            if (auto* D = qobject_cast<QDialog*>(W))
                D->reject();
            if (W->isVisible())
                W->hide();
        }
    }

    Abdruck Jetzt()
    {
        QCoreApplication::processEvents();
        TfrmGzs& F = *Form;
        Abdruck A;
        A.Dialoge = int(F.Sitzung->Dialoge.Aufrufe.size());
        A.Meldungen = int(MsgLog().size());
        A.Fenster = Geschlossen;
        A.Oeffner = int(Oeffner.Opened.size());
        const QImage Bild = F.isVisible() ? F.grab().toImage() : QImage();
        A.Bild = QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char*>(Bild.constBits()), Bild.sizeInBytes()),
            QCryptographicHash::Md5);
        QStringList D;
        TTable& B = F.Sitzung->tblBuchung;
        D << QString::number(B.RecordCount()) << QString::number(int(B.State()));
        if (B.Active() && !B.IsEmpty())
            for (int i = 0; i < B.FieldCount(); ++i)
                D << B.Fields(i).AsString();
        // The booking's tooth cross, and who is logged in (the next right
        // check asks for a login again).
        TTable& Kreuz = F.Sitzung->tblZahnkreuz;
        if (Kreuz.Active() && !Kreuz.IsEmpty())
            for (int i = 0; i < Kreuz.FieldCount(); ++i)
                D << Kreuz.Fields(i).AsString();
        D << CurrentUser;
        D << QString::number(F.Sitzung->tblPlanung.RecordCount())
          << QString::number(F.Sitzung->SummenVeraltet) << QString::number(F.ModalResult())
          << QString::number(F.isVisible());
        for (QMenu* M : F.findChildren<QMenu*>())
            for (QAction* Aktion : M->actions())
                D << QString::number(Aktion->isChecked());
        A.Daten = D.join(QLatin1Char('|'));
        return A;
    }

    static QString Name(QObject* O, const QString& Text)
    {
        QString N = O->objectName();
        for (QObject* P = O->parent(); N.isEmpty() && P; P = P->parent())
            if (!P->objectName().isEmpty())
                N = P->objectName() + QLatin1Char('/');
        return N + (Text.isEmpty() ? QString() : QStringLiteral(" \"") + Text + QLatin1Char('"'));
    }

    // Clicks and reports the control when nothing changed.
    void Pruefen(const QString& Was, const std::function<void()>& Klick)
    {
        const Abdruck Vorher = Jetzt();
        Klick();
        const Abdruck Nachher = Jetzt();
        ++Geklickt;
        if (Nachher == Vorher)
            Wirkungslos << Was;
        if (!Form->isVisible()) {
            Form->SetModalResult(mrNone);
            Form->show();
        }
    }

    void KnoepfeDerSeite(TPlanSeite Seite, std::set<QObject*>& Erledigt)
    {
        TfrmGzs& F = *Form;
        F.PageControl1->setCurrentIndex(int(Seite));
        QCoreApplication::processEvents();
        QList<QWidget*> Knoepfe;
        for (QWidget* W : F.findChildren<QWidget*>())
            if ((qobject_cast<QAbstractButton*>(W) || dynamic_cast<TSpeedButton*>(W)) &&
                !qobject_cast<QTabBar*>(W->parentWidget()) && !Erledigt.count(W))
                Knoepfe << W;
        for (QWidget* W : Knoepfe) {
            if (F.PageControl1->currentIndex() != int(Seite))
                F.PageControl1->setCurrentIndex(int(Seite));
            if (!W->isVisible() || Erledigt.count(W))
                continue;
            Erledigt.insert(W);
            auto* B = qobject_cast<QAbstractButton*>(W);
            const QString Text = B ? B->text() : static_cast<TSpeedButton*>(W)->Caption();
            if (!W->isEnabled()) {
                Gesperrt << Name(W, Text);
                continue;
            }
            Pruefen(Name(W, Text), [B, W] {
                if (B)
                    B->click();
                else
                    static_cast<TSpeedButton*>(W)->Click();
            });
        }
    }

    void MenuePunkte(QMenu* Menue)
    {
        emit Menue->aboutToShow();
        for (QAction* Aktion : Menue->actions()) {
            if (Aktion->isSeparator() || !Aktion->isVisible())
                continue;
            if (Aktion->menu()) {
                MenuePunkte(Aktion->menu());
                continue;
            }
            const QString Was = Menue->objectName() + QStringLiteral(" \"") + Aktion->text() + QLatin1Char('"');
            if (!Aktion->isEnabled()) {
                Gesperrt << Was;
                continue;
            }
            if (const auto V = Vorbereitung.find(Aktion->objectName()); V != Vorbereitung.end())
                V->second();
            Pruefen(Was, [Aktion] { Aktion->trigger(); });
            emit Menue->aboutToShow();
        }
    }

    RecordingOpener Oeffner;
    // Commands that act on what is there get something to act on first, as
    // a user opens them where there is something.
    std::map<QString, std::function<void()>> Vorbereitung;
    std::function<void(const QString&)> AlterEinwand;
    QTimer Aufraeumer;
    int Geschlossen = 0;
    int Geklickt = 0;
    QStringList Wirkungslos, Gesperrt;
};

TEST_F(PlanWalkTest, EveryReachableButtonMenuItemAndTabDoesSomethingOrIsDisabledOnPurpose)
{
    TfrmGzs& F = CreateForm();
    F.resize(1600, 1000);
    F.show();
    AppendFormBooking(QStringLiteral("Muster, Erika"), QStringLiteral("Krone"));
    AddPlan(16, 10);
    F.Sitzung->PlanGitterSetzen();
    F.Aktivieren();
    QCoreApplication::processEvents();

    std::set<QObject*> Erledigt;
    for (TPlanSeite Seite : {TPlanSeite::tshZahnschemaPhoto, TPlanSeite::tshZahnkreuz, TPlanSeite::tshBilder,
                             TPlanSeite::tshVideos})
        KnoepfeDerSeite(Seite, Erledigt);
    F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnschemaPhoto));
    // The tooth cross's menu opened on the first plan cell of 16: the
    // rebuild finds a plan record the cross does not show yet, the tooth
    // commands a plan on 16.
    TPlanSitzung& S = *F.Sitzung;
    auto Krone = [this, &S](int Zahn) {
        if (!S.tblPlanung.FindKey({S.GezeigteBuchung(), 1, Zahn, 10, 101}))
            AddPlan(Zahn, 10, 101);
    };
    auto Zahn16 = [this, &S, Krone] {
        Krone(16);
        S.puZahnkreuzPopup(QStringLiteral("edZK161"));
        Form->Anwenden();
    };
    Vorbereitung[QStringLiteral("puZKNeuaufbau")] = [Zahn16, Krone] {
        Zahn16();
        Krone(17);
    };
    Vorbereitung[QStringLiteral("puZKZahnSymboleLoeschen")] = Zahn16;
    Vorbereitung[QStringLiteral("puZKZahnLoeschen")] = Zahn16;
    for (QMenu* Menue : F.findChildren<QMenu*>())
        if (!qobject_cast<QMenu*>(Menue->parent()))
            MenuePunkte(Menue);
    for (int i = 0; i < PlanSeitenAnzahl; ++i) {
        if (!F.PageControl1->isTabVisible(i) || i == int(TPlanSeite::tshZahnschemaPhoto))
            continue;
        Pruefen(QStringLiteral("tab \"") + F.PageControl1->tabText(i) + QLatin1Char('"'), [&F, i] {
            F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnschemaPhoto));
            QCoreApplication::processEvents();
            F.PageControl1->setCurrentIndex(i);
        });
    }

    EXPECT_GT(Geklickt, 60);
    EXPECT_TRUE(Wirkungslos.isEmpty()) << "clicked without effect:\n  " << Wirkungslos.join(QStringLiteral("\n  ")).toStdString();
    // Disabled on purpose: undo with nothing to take back, the archive
    // button where no archive module is installed, the player's buttons
    // while no video is open, and saving as an optional service while the
    // plan has no kind of work ("&Neu" on the unchanged plan starts a new
    // one without asking).
    const QStringList Absichtlich = {QStringLiteral("btnUndo"), QStringLiteral("btnBrimmet"),
                                     QStringLiteral("puZahn \"Letzte Planung(en) &rückgängig\""),
                                     QStringLiteral("puZahn \"Als \"&Wahlleistung\" speichern\""),
                                     QStringLiteral("btPlay"), QStringLiteral("btPause"), QStringLiteral("btStop")};
    QStringList Unerwartet;
    for (const QString& G : Gesperrt)
        if (std::none_of(Absichtlich.begin(), Absichtlich.end(), [&G](const QString& A) {
                return G == A || G.startsWith(A + QLatin1Char(' '));
            }))
            Unerwartet << G;
    EXPECT_TRUE(Unerwartet.isEmpty()) << "disabled:\n  " << Unerwartet.join(QStringLiteral("\n  ")).toStdString();
}

}  // namespace
