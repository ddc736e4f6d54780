// Every window the program opens by class name has a maker on the plan
// screen's factory. The names are read from the sources here, so a new
// call site is checked the day it is written.
#include "tests/programsupport/PlanScreenFixture.h"

#include "plan/PlanDialoge.h"
#include "plan/PlanSitzung.h"
#include "plan/TfrmGzs.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgResponder.h"
#include "platform/os/Exception.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QString Lesen(const QString& Pfad)
{
    QFile F(Pfad);
    return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
}

// The literal of QStringLiteral("…") or S("…").
const QString Literal = QStringLiteral(R"re((?:QStringLiteral|S)\("(\w+)"\))re");

// Class names asked for in one source text: a literal handed to Zeigen or
// Erzeugen (also as the second argument after the factory), a literal
// noted in a factory's Aufrufe, and the literals of a local variable that is handed to
// one of them a few lines further down.
QSet<QString> AngefragteNamen(const QString& Text)
{
    QSet<QString> Namen;
    const QRegularExpression Direkt(QStringLiteral(R"re((?:Zeigen|Erzeugen)\(\s*(?:\w+\s*,\s*)?)re") + Literal);
    const QRegularExpression Notiert(QStringLiteral(R"re(Dialoge\.Aufrufe\s*<<\s*)re") + Literal);
    for (const QRegularExpression* R : {&Direkt, &Notiert})
        for (auto M = R->globalMatch(Text); M.hasNext();)
            Namen << M.next().captured(1);
    const QRegularExpression Variable(QStringLiteral(R"re(const QString (\w+) = ([^;]*);)re"));
    const QRegularExpression InVariable(Literal);
    for (auto M = Variable.globalMatch(Text); M.hasNext();) {
        const auto V = M.next();
        const QString Danach = Text.mid(V.capturedEnd(), 600);
        const QRegularExpression Gebraucht(QStringLiteral(R"re((?:Zeigen|Erzeugen)\(\s*(?:\w+\s*,\s*)?%1\b)re")
                                               .arg(V.captured(1)));
        if (!Gebraucht.match(Danach).hasMatch())
            continue;
        for (auto L = InVariable.globalMatch(V.captured(2)); L.hasNext();)
            Namen << L.next().captured(1);
    }
    return Namen;
}

QMap<QString, QString> NamenDesProgramms()
{
    QMap<QString, QString> Namen;   // name -> first file asking for it
    const QString Quelle = QStringLiteral(QUORBEL_SOURCE_DIR);
    for (const char* Ordner : {"core", "plan", "costing", "catalogue", "documents", "patients", "repair", "app"}) {
        QDirIterator It(Quelle + QLatin1Char('/') + QLatin1String(Ordner), {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (It.hasNext()) {
            const QString Pfad = It.next();
            for (const QString& Name : AngefragteNamen(Lesen(Pfad)))
                if (!Namen.contains(Name))
                    Namen.insert(Name, Pfad.mid(Quelle.size() + 1));
        }
    }
    return Namen;
}

}  // namespace

TEST(DialogNamenSuche, FindsTheNamesOfEveryFormOfCall)
{
    const QString Text = QStringLiteral(R"re(
        Dialoge.Zeigen(QStringLiteral("TdlgA"));
        Z.Dialoge.Erzeugen(S("TdlgB"));
        DialogZeigen(
            Dialoge, QStringLiteral("TdlgC"), [&](TPlanDialog& D) {});
        Dialoge.Aufrufe << QStringLiteral("TdlgD");
        Aufrufe << QStringLiteral("Play");
        const QString Klasse = Praxis() ? QStringLiteral("TdlgE") : QStringLiteral("TdlgF");
        if (Fabrik->Zeigen(Klasse) == mrOk) {}
        const QString Feld = Kiefer == 0 ? S("MengeOK") : S("MengeUK");
        Zeigen(QStringLiteral("kein Fenster") + x);
    )re");
    EXPECT_EQ(AngefragteNamen(Text), (QSet<QString>{"TdlgA", "TdlgB", "TdlgC", "TdlgD", "TdlgE", "TdlgF"}));
}

TEST_F(PlanScreenTest, EveryWindowTheProgramOpensByNameIsRegisteredOnThePlanScreen)
{
    const QMap<QString, QString> Namen = NamenDesProgramms();
    // The sources hold dozens of such calls; a handful means the search broke.
    ASSERT_GT(Namen.size(), 40);
    ASSERT_TRUE(Namen.contains(QStringLiteral("TdlgZaArtikelSuchen")));
    TfrmGzs& F = CreateForm();
    for (auto It = Namen.cbegin(); It != Namen.cend(); ++It)
        EXPECT_TRUE(F.Sitzung->Dialoge.Registriert(It.key()))
            << It.key().toStdString() << " (" << It.value().toStdString() << ") has no maker";
}

TEST(DialogFabrik, AnUnregisteredWindowRaisesANamedErrorOutsideTestsAndIsAStandInUnderTheScript)
{
    TDialogFabrik Fabrik;
    EXPECT_EQ(Fabrik.Zeigen(QStringLiteral("TdlgNirgends")), mrCancel);
    MsgResponder* Skript = GetMsgResponder();
    SetMsgResponder(nullptr);
    try {
        Fabrik.Erzeugen(QStringLiteral("TdlgNirgends"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Das Fenster \"TdlgNirgends\" ist in diesem Programm nicht verfügbar."));
    }
    SetMsgResponder(Skript);
}
