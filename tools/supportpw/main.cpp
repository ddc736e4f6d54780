// supportpw JJJJ-MM-TT [Daruze.ini]
// Prints the support password of that day. A site that set its own support
// key in its Daruze.ini is served with that file given as well.
#include "core/SupportPassword.h"
#include "core/TSettings.h"
#include "platform/os/TIniFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

int Fail(const QString& Text)
{
    std::fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Args = App.arguments().mid(1);
    if (Args.isEmpty() || Args.size() > 2)
        return Fail(QStringLiteral("Aufruf: supportpw JJJJ-MM-TT [Daruze.ini]"));
    const QDate Day = QDate::fromString(Args[0], Qt::ISODate);
    if (!Day.isValid() || Args[0].size() != 10)
        return Fail(QStringLiteral("Kein gültiges Datum (JJJJ-MM-TT): ") + Args[0]);
    if (Args.size() == 2) {
        if (!QFileInfo(Args[1]).isFile())
            return Fail(QStringLiteral("Die Datei existiert nicht: ") + Args[1]);
        Settings.SupportSchluessel = SupportKeyOf(TIniFile(Args[1]));
    }
    std::printf("%d\n", SupportPasswordForDate(FromQDate(Day)));
    return 0;
}
