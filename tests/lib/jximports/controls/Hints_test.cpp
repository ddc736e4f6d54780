// Hints in the form "short|long" split into the tooltip and the status tip.
#include "lib/jximports/controls/Hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Checks how a hint text is spread over a widget's tooltip and status tip, and how long the
// tooltip then stays up. The first test runs a table of hint texts, each on a fresh label. The
// second sets a pause for the whole application, sends a tooltip event to two buttons and reads
// back the duration each one ends up with. That pause outlives the widgets, so the test has to put
// it back.
TEST(HintsTest, TheFirstBarSplitsShortFromLongAndAHintWithoutOneIsBoth)
{
    struct Fall {
        const char* Hinweis;
        const char* Kurz;
        const char* Lang;
    };
    const Fall Faelle[] = {
        {"Datei-Status|[Datensatz-Nr. : von Gesamt] Status", "Datei-Status", "[Datensatz-Nr. : von Gesamt] Status"},
        {"löscht das Beispielbild", "löscht das Beispielbild", "löscht das Beispielbild"},
        {"Kurz|Lang|mit Strich", "Kurz", "Lang|mit Strich"},
        {"|nur lang", "", "nur lang"},
        {"nur kurz|", "nur kurz", ""},
        {"", "", ""},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Hinweis);
        QLabel Feld;
        HinweisSetzen(Feld, QString::fromUtf8(F.Hinweis));
        EXPECT_EQ(Feld.toolTip(), QString::fromUtf8(F.Kurz));
        EXPECT_EQ(Feld.statusTip(), QString::fromUtf8(F.Lang));
    }
}

TEST(HintsTest, TheApplicationsHidePauseIsTheTimeOfEveryHintThatSetsNoTimeOfItsOwn)
{
    SetHintHidePause(5000);
    // The destructor sets the pause back to 0 on whatever way the test is left, so later tests
    // don't inherit the 5000.
    struct TZurueck {
        ~TZurueck() { SetHintHidePause(0); }
    } Zurueck;
    QWidget Fenster;
    auto* Speichern = new QPushButton(QStringLiteral("Speichern"), &Fenster);
    HinweisSetzen(*Speichern, QStringLiteral("Speichert die Planung|Speichert die jetzt bearbeitete Planung"));
    auto* Eigen = new QPushButton(QStringLiteral("Eigen"), &Fenster);
    Eigen->move(0, 40);
    Eigen->setToolTip(QStringLiteral("Eigene Zeit"));
    Eigen->setToolTipDuration(800);
    Fenster.show();
    for (auto [Knopf, Zeit] : {std::pair{Speichern, 5000}, std::pair{Eigen, 800}}) {
        SCOPED_TRACE(Knopf->text().toStdString());
        const QPoint Mitte = Knopf->rect().center();
        // Sending the event directly spares the wait for a real hover. The duration is read only
        // after the event has been handled.
        QHelpEvent Schweben(QEvent::ToolTip, Mitte, Knopf->mapToGlobal(Mitte));
        QApplication::sendEvent(Knopf, &Schweben);
        EXPECT_EQ(Knopf->toolTipDuration(), Zeit);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), Knopf->toolTip());
    }
    EXPECT_EQ(HintHidePause(), 5000);
}

}  // namespace
