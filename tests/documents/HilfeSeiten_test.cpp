// Every help context the program's own sources hand to a form, a menu item or
// a help call has its map line and its page, so "&Hilfe" never lands on the
// page that says there is none. The contexts are read from the sources
// themselves, so a new number in a form is checked without a list to keep.
#include "platform/help/HelpMap.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

const QString Quelle = QStringLiteral(QUORBEL_SOURCE_DIR);

// Where a context number is written: an assignment to a form's HelpContext
// (a ternary included), a member initialiser or menu item, the property of an
// action, the send flow's dialog helper, and the tables and constants of the
// page-dependent contexts.
const QList<QRegularExpression>& Muster()
{
    static const QList<QRegularExpression> Liste{
        QRegularExpression(QStringLiteral(R"(HelpContext\s*=\s*([^;,}]*))")),
        QRegularExpression(QStringLiteral(R"(HelpContext\{this,\s*(\d+)\})")),
        QRegularExpression(QStringLiteral(R"(setProperty\("HelpContext",\s*([^)]*)\))")),
        QRegularExpression(QStringLiteral(R"(MitHilfe\((\d+)\))")),
        QRegularExpression(QStringLiteral(
            R"(\b(?:Kontexte|SeitenHilfe|StandardHilfe|RahmenHilfeKontext)\b(?:\[\])?\s*=?\s*\{?([-\d\s,]+)\}?\s*;)")),
    };
    return Liste;
}

// Context number -> where it is written, over the program's folders.
QMap<int, QString> KontexteDerQuellen()
{
    QMap<int, QString> Kontexte;
    static const QRegularExpression Zahl(QStringLiteral(R"((?<![\w.-])(\d+)(?![\w.]))"));
    for (const char* Ordner : {"core", "plan", "costing", "catalogue", "documents", "patients", "repair", "lib", "app"}) {
        QDirIterator It(Quelle + QLatin1Char('/') + QLatin1String(Ordner), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (It.hasNext()) {
            const QString Datei = It.next();
            QFile F(Datei);
            if (!F.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            QTextStream In(&F);
            for (int Zeile = 1; !In.atEnd(); ++Zeile) {
                const QString Code = In.readLine().section(QStringLiteral("//"), 0, 0);
                for (const QRegularExpression& M : Muster()) {
                    for (auto Treffer = M.globalMatch(Code); Treffer.hasNext();) {
                        const QString Ausdruck = Treffer.next().captured(1);
                        for (auto N = Zahl.globalMatch(Ausdruck); N.hasNext();) {
                            const int Kontext = N.next().captured(1).toInt();
                            if (Kontext > 0)
                                Kontexte.insert(Kontext, Datei.mid(Quelle.size() + 1) + QLatin1Char(':') +
                                                             QString::number(Zeile));
                        }
                    }
                }
            }
        }
    }
    return Kontexte;
}

}  // namespace

TEST(HilfeSeiten, EveryHelpContextTheSourcesAskHasAMapLineAndAPage)
{
    const QMap<int, QString> Kontexte = KontexteDerQuellen();
    // The scan itself reads the forms: contexts written each way are found.
    for (int Bekannt : {5, 41, 77, 78, 49, 56, 80, 103, 309})
        EXPECT_TRUE(Kontexte.contains(Bekannt)) << Bekannt;

    // The service file's pages come from its own project when the dental help
    // is chosen; every other context from the program's.
    THelpMap Programm, Dental;
    ASSERT_TRUE(Programm.Load(Quelle + QStringLiteral("/data/help/Quorbel.hpj")));
    ASSERT_TRUE(Dental.Load(Quelle + QStringLiteral("/data/help/DENTAL.hpj")));
    for (auto It = Kontexte.cbegin(); It != Kontexte.cend(); ++It) {
        SCOPED_TRACE(It.value().toStdString());
        const QString Thema = Programm.TopicOf(It.key());
        const QString Seite = Thema.isEmpty() ? Dental.PageFileOf(Dental.TopicOf(It.key())) : Programm.PageFileOf(Thema);
        EXPECT_FALSE(Seite.isEmpty()) << "Hilfe-Kontext " << It.key() << " ohne Seite";
    }
}
