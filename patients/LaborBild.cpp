/*
 * Writes a laboratory picture to a copy that another program can edit, then offers to take the
 * edited copy back. LaborBildKopieSchreiben returns the path on which a TGrafikUebernahme can be
 * set; its file and folder watches both end in Pruefen, and Fragen does the asking and loading for
 * Pruefen and Jetzt alike. Zeit and Groesse hold the state last dealt with, so the copy has to be
 * written before the object is built.
 */
#include "patients/LaborBild.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString LaborBildKopieSchreiben(const QString& DatenPfad, TLaborBild Bild, const QByteArray& Inhalt)
{
    const QString Ordner = QDir(DatenPfad).filePath(QStringLiteral("KoFuText"));
    QDir().mkpath(Ordner);
    const QString Pfad = QDir(Ordner).filePath(QString::fromLatin1(LaborBildArt(Bild).Datei));
    QFile Datei(Pfad);
    const QByteArray Bytes = Inhalt.isEmpty() ? LeeresLaborBild(Bild) : Inhalt;
    if (!Datei.open(QIODevice::WriteOnly | QIODevice::Truncate) || Datei.write(Bytes) != Bytes.size())
        throw EInOutError(QStringLiteral("Die Datei ") + Pfad + QStringLiteral(" kann nicht geschrieben werden."));
    return Pfad;
}

TGrafikUebernahme::TGrafikUebernahme(const QString& Datei, std::function<void(const QByteArray&)> Laden)
    : Pfad(Datei), Laden(std::move(Laden))
{
    Merken();
    Waechter.addPath(Pfad);
    // Many programs save by writing a new file and renaming it over the old
    // one; the watch then ends with the old file and is set again.
    Waechter.addPath(QFileInfo(Pfad).path());
    connect(&Waechter, &QFileSystemWatcher::fileChanged, this, [this] { Pruefen(); });
    connect(&Waechter, &QFileSystemWatcher::directoryChanged, this, [this] { Pruefen(); });
}

void TGrafikUebernahme::Merken()
{
    const QFileInfo Info(Pfad);
    Zeit = Info.lastModified();
    // -1 fits no real file, so a copy that was missing here counts as changed once it exists.
    Groesse = Info.exists() ? Info.size() : -1;
}

void TGrafikUebernahme::Pruefen()
{
    if (!Waechter.files().contains(Pfad) && QFile::exists(Pfad))
        Waechter.addPath(Pfad);
    const QFileInfo Info(Pfad);
    // The folder watch also reports other files, so an unchanged copy ends here.
    if (!Info.exists() || (Info.lastModified() == Zeit && Info.size() == Groesse))
        return;
    Fragen();
}

void TGrafikUebernahme::Jetzt()
{
    Fragen();
}

void TGrafikUebernahme::Fragen()
{
    if (Fragt)
        return;   // a save during the open question is read by its "Ja"
    Fragt = true;
    MessageBeep(TBeepKind::Warning);
    const bool Ja = MessageDlg(QStringLiteral("Grafik übernehmen ?"), mtConfirmation, mbYes | mbNo) == mrYes;
    // Taken after the answer, so that neither a save made during the question nor a state refused
    // with No brings the question back at the next signal.
    Merken();
    Fragt = false;
    if (!Ja)
        return;
    QFile Datei(Pfad);
    if (!Datei.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Die Datei ") + Pfad + QStringLiteral(" kann nicht geöffnet werden."));
    if (Laden)
        Laden(Datei.readAll());
}
