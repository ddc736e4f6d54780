#include "lib/jximports/controls/TApplication.h"

#include "lib/jximports/controls/FileDialogColumns.h"
#include "lib/jximports/controls/WindowOwner.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// The windows are laid out in pixels around the texts of one font, so every
// window gets a font the program installs itself (DejaVu Sans, Liberation
// Sans next; scripts/bootstrap installs both) instead of the desktop's, whose
// line height may be a quarter taller. Its size is the toolkit's usual 9
// points.
QFont ProgramFont()
{
    QFont Schrift = QApplication::font();
    Schrift.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    Schrift.setStyleHint(QFont::SansSerif);
    Schrift.setPointSize(9);
    return Schrift;
}
}  // namespace

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv)
{
    setFont(ProgramFont());
    GiveDialogsAnOwner(*this);
    FitFileDialogColumnsOnShow(*this);
}

bool TApplication::notify(QObject* Receiver, QEvent* Event)
{
    // An exception must not unwind through the event loop: the toolkit ends
    // the process then, and with it whatever the user had typed.
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& E) {
        ReportUnhandledError(&E);
    } catch (...) {
        ReportUnhandledError(nullptr);
    }
    return false;
}

void ReportUnhandledError(const std::exception* E)
{
    if (dynamic_cast<const EAbort*>(E))
        return;
    QString Text;
    if (const auto* Own = dynamic_cast<const Exception*>(E))
        Text = Own->Message();
    else if (E)
        Text = QStringLiteral("Unerwarteter Programmfehler: ") + QString::fromUtf8(E->what());
    else
        Text = QStringLiteral("Unerwarteter Programmfehler.");
    qCritical("Nicht behandelter Fehler: %s", qUtf8Printable(Text));
    try {
        MessageDlg(Text, mtError, mbOK);
    } catch (...) {
        // The box itself failed (no memory, no display): the log line must do.
    }
}

QTranslator* InstallGermanToolkitTexts()
{
    auto* Texts = new QTranslator(qApp);
    if (!Texts->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete Texts;
        qWarning("Die deutschen Texte der Oberfläche (qtbase_de.qm) fehlen; sie erscheinen englisch.");
        return nullptr;
    }
    QCoreApplication::installTranslator(Texts);
    return Texts;
}
