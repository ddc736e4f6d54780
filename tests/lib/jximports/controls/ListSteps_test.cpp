// A choice in a closed list by the wheel or the keys runs the open list's
// steps around it: the step before opening (here it leaves out an item the
// open list does not offer) before the choice, the step after closing after
// it, each once.
#include "lib/jximports/controls/ListSteps.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

struct Liste {
    QWidget W;
    QComboBox* C;
    QStringList Schritte;
    explicit Liste(bool Editierbar = false)
    {
        C = new QComboBox(&W);
        C->setEditable(Editierbar);
        C->setGeometry(10, 10, 160, 24);
        Fuellen(true);
        RunListStepsOnClosedChoice(*C, [this] {
            return TListSteps{[this] {
                                  Schritte << QStringLiteral("vor:") + C->currentText();
                                  Fuellen(false);
                              },
                              [this] { Schritte << QStringLiteral("nach:") + C->currentText(); }};
        });
        W.show();
        C->setFocus();
        QCoreApplication::processEvents();
    }
    // All symbols, or only those the open list offers (no "Artikulator"),
    // the shown one kept.
    void Fuellen(bool Alle)
    {
        const QString Gezeigt = C->currentText();
        C->clear();
        C->addItem(QStringLiteral("Brücke"));
        if (Alle)
            C->addItem(QStringLiteral("Artikulator"));
        C->addItem(QStringLiteral("Krone"));
        C->addItem(QStringLiteral("Implantat"));
        if (!Gezeigt.isEmpty())
            C->setCurrentIndex(C->findText(Gezeigt));
    }
    void Rad(int Rasten)
    {
        const QPoint Mitte = C->rect().center();
        QWheelEvent E(Mitte, C->mapToGlobal(Mitte), QPoint(), QPoint(0, -120 * Rasten), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(C, &E);
    }
};

TEST(ListSteps, AChoiceByWheelOrKeysRunsTheOpenListsStepsAroundIt)
{
    struct Fall {
        const char* Name;
        std::function<void(Liste&)> Waehlen;
        const char* Gewaehlt;
    };
    const Fall Faelle[] = {
        {"Rad hinunter", [](Liste& L) { L.Rad(1); }, "Krone"},
        {"Pfeil hinunter", [](Liste& L) { QTest::keyClick(L.C, Qt::Key_Down); }, "Krone"},
        {"Bild ab", [](Liste& L) { QTest::keyClick(L.C, Qt::Key_PageDown); }, "Krone"},
        {"Ende", [](Liste& L) { QTest::keyClick(L.C, Qt::Key_End); }, "Implantat"},
        {"Buchstabe", [](Liste& L) { QTest::keyClick(L.C, Qt::Key_I); }, "Implantat"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Liste L;
        ASSERT_EQ(L.C->currentText(), QStringLiteral("Brücke"));
        F.Waehlen(L);
        // Never the item only the closed list still held.
        EXPECT_EQ(L.C->currentText(), QLatin1String(F.Gewaehlt));
        EXPECT_EQ(L.Schritte, (QStringList{QStringLiteral("vor:Brücke"), QStringLiteral("nach:") + QLatin1String(F.Gewaehlt)}));
    }
}

TEST(ListSteps, KeysThatChooseNothingAndAnEditableListsTypingRunNoStep)
{
    Liste L(true);
    QTest::keyClick(L.C, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClicks(L.C->lineEdit(), QStringLiteral("Kro"));
    QTest::keyClick(L.C, Qt::Key_Home);
    EXPECT_TRUE(L.Schritte.isEmpty()) << L.Schritte.join(QLatin1Char(' ')).toStdString();
    // The arrows still choose in an editable list.
    QTest::keyClick(L.C, Qt::Key_Up);
    EXPECT_EQ(L.Schritte.size(), 2);
}

}  // namespace
