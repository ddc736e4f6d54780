// The settings opened from the plan screen ask for files and folders through
// the plan screen's open dialog; the dialog must belong to the settings
// window the user pressed the button in, or it opens behind it.
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/TfrmParameter.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanSitzung.h"
#include "plan/TfrmGzs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using DialogEignerTest = PlanScreenTest;

TEST_F(DialogEignerTest, TheSettingsFileAndFolderDialogsBelongToTheSettings)
{
    struct Fall {
        const char* Knopf;
        QWidget* TfrmParameter::*Seite;
        QAbstractButton* (*Holen)(TfrmParameter&);
    };
    const Fall Faelle[] = {
        {"Praxis-Logo importieren", &TfrmParameter::tshDrucker, [](TfrmParameter& P) -> QAbstractButton* { return P.btnLogoImportieren; }},
        {"Fußgrafik importieren", &TfrmParameter::tshDrucker, [](TfrmParameter& P) -> QAbstractButton* { return P.btnFussImportieren; }},
        {"Postausgangsordner", &TfrmParameter::tshEMail, [](TfrmParameter& P) -> QAbstractButton* { return P.btnPostAusPfad; }},
        {"Posteingangsordner", &TfrmParameter::tshEMail, [](TfrmParameter& P) -> QAbstractButton* { return P.btnPostEinPfad; }},
    };
    TfrmGzs& F = CreateForm();
    F.show();
    F.Aktivieren();
    for (const Fall& Schritt : Faelle) {
        SCOPED_TRACE(Schritt.Knopf);
        QApplication::setActiveWindow(&F);
        // Compared by identity only: the settings are gone when they return.
        const QWindow* Einstellungen = nullptr;
        const QWindow* Eigner = nullptr;
        bool DateiGesehen = false;
        QTimer Blick;
        QObject::connect(&Blick, &QTimer::timeout, [&] {
            QWidget* Oben = QApplication::activeModalWidget();
            if (auto* Datei = qobject_cast<QFileDialog*>(Oben)) {
                DateiGesehen = true;
                Eigner = Datei->windowHandle()->transientParent();
                Datei->reject();
                return;
            }
            auto* P = dynamic_cast<TfrmParameter*>(Oben);
            if (!P || Einstellungen)
                return;
            Einstellungen = P->windowHandle();
            // The button is pressed outside this timer, which must go on
            // watching while the file dialog runs.
            QTimer::singleShot(0, P, [&, P] {
                P->pgcParameter->setCurrentWidget(P->*Schritt.Seite);
                QAbstractButton* Knopf = Schritt.Holen(*P);
                QTest::mouseClick(Knopf, Qt::LeftButton);
                P->reject();
            });
        });
        Blick.start(5);
        F.Sitzung->Dialoge.Zeigen(QStringLiteral("TfrmParameter"));
        Blick.stop();
        ASSERT_TRUE(DateiGesehen);
        ASSERT_TRUE(Einstellungen);
        EXPECT_EQ(Eigner, Einstellungen);
    }
}

}  // namespace
