#include "platform/os/GermanLocale.h"

#include <QLocale>

#include <clocale>

void GermanLocaleBeforeTheApplication()
{
    // A value for every category would hide the one named below.
    const QByteArray Alle = qgetenv("LC_ALL");
    if (!Alle.isEmpty()) {
        qputenv("LANG", Alle);
        qunsetenv("LC_ALL");
    }
    // The toolkit takes the name as it stands; a machine without the German
    // locale installed still gets German dates from it.
    qputenv("LC_TIME", "de_DE.UTF-8");
}

void GermanLocaleForTheApplication()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A date category the machine lacks failed the application object's
    // setting of all of them: the date in German where installed, the
    // numbers always with the decimal point.
    for (const int Kategorie : {LC_CTYPE, LC_COLLATE, LC_MONETARY, LC_MESSAGES})
        std::setlocale(Kategorie, "");
    bool Deutsch = false;
    for (const char* Name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE@euro", "de_DE"})
        if (!Deutsch && std::setlocale(LC_TIME, Name))
            Deutsch = true;
    if (!Deutsch)
        std::setlocale(LC_TIME, "C");
    std::setlocale(LC_NUMERIC, "C");
}
