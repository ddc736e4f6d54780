/*
 * Turns a device's last error into a German phrase: first by searching its error string for known
 * English system messages, then by the QFileDevice error code, and last with a general text.
 */
#include "platform/os/FileError.h"

#include <QFileDevice>

#include <utility>

// Call it before another operation on the device changes its error. A system that words its
// messages in another language finds no match in the table and gets the coarser text of the error
// code.
QString FileErrorReason(const QIODevice& Device)
{
    // The system's texts as the toolkit passes them on.
    static const std::pair<const char*, const char*> Known[] = {
        {"No such file or directory", "Datei oder Ordner nicht gefunden"},
        {"Permission denied", "Zugriff verweigert"},
        {"Is a directory", "das ist ein Ordner"},
        {"Not a directory", "ein Teil des Pfades ist kein Ordner"},
        {"No space left on device", "kein Platz mehr auf dem Datenträger"},
        {"Disk quota exceeded", "das Speicherkontingent ist erschöpft"},
        {"Read-only file system", "der Datenträger ist schreibgeschützt"},
        {"File exists", "die Datei gibt es schon"},
        {"File name too long", "der Dateiname ist zu lang"},
        {"Too many open files", "zu viele Dateien geöffnet"},
        {"Input/output error", "Ein-/Ausgabefehler des Datenträgers"},
        {"Device or resource busy", "die Datei ist belegt"},
        {"Operation not permitted", "der Vorgang ist nicht erlaubt"},
        {"Stale file handle", "die Netzwerkdatei ist nicht mehr erreichbar"},
    };
    const QString Text = Device.errorString();
    // The text goes first because it is more precise: a failed open with "Permission denied" gives
    // "Zugriff verweigert", where the code alone would only say that the file cannot be opened.
    // The first matching entry wins, and case is ignored.
    for (const auto& [English, German] : Known)
        if (Text.contains(QLatin1String(English), Qt::CaseInsensitive))
            return QString::fromUtf8(German);
    // The cast gives null for a device that is not a file, which then ends at the general text.
    if (const auto* File = qobject_cast<const QFileDevice*>(&Device)) {
        switch (File->error()) {
        case QFileDevice::ReadError: return QStringLiteral("Lesefehler");
        case QFileDevice::WriteError: return QStringLiteral("Schreibfehler");
        case QFileDevice::FatalError: return QStringLiteral("schwerer Fehler des Datenträgers");
        case QFileDevice::ResourceError: return QStringLiteral("zu wenig Speicher oder Platz auf dem Datenträger");
        case QFileDevice::OpenError: return QStringLiteral("die Datei lässt sich nicht öffnen");
        case QFileDevice::AbortError: return QStringLiteral("der Vorgang wurde abgebrochen");
        case QFileDevice::TimeOutError: return QStringLiteral("Zeitüberschreitung");
        case QFileDevice::RemoveError: return QStringLiteral("die Datei lässt sich nicht löschen");
        case QFileDevice::RenameError: return QStringLiteral("die Datei lässt sich nicht umbenennen");
        case QFileDevice::PositionError: return QStringLiteral("die Stelle in der Datei ist nicht erreichbar");
        case QFileDevice::ResizeError: return QStringLiteral("die Größe der Datei lässt sich nicht ändern");
        case QFileDevice::PermissionsError: return QStringLiteral("die Zugriffsrechte lassen sich nicht ändern");
        case QFileDevice::CopyError: return QStringLiteral("die Datei lässt sich nicht kopieren");
        // These two codes carry no reason, so they fall through to the general text.
        case QFileDevice::NoError:
        case QFileDevice::UnspecifiedError: break;
        }
    }
    return QStringLiteral("unbekannter Fehler");
}
