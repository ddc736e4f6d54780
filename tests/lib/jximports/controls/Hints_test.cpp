// Hints in the form "short|long" split into the tooltip and the status tip.
#include "lib/jximports/controls/Hints.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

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

}  // namespace
