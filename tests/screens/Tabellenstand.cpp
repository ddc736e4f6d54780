/*
 * Reads the rows of the tables below a folder into a snapshot and compares two such snapshots.
 * Lesen walks the folder tree, gets each folder's table names from Tabellen and calls TabelleLesen
 * where the stamp of a table's files differs from the cached one. Unterschiede pairs two snapshots
 * by table path and compares their rows, and Beschreiben sums up the result in one line. The table
 * names per folder and the rows per table sit in two process-wide caches that outlive a call and
 * are used without a lock.
 */
#include "tests/screens/Tabellenstand.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

#include <filesystem>

namespace {

// A file by its size and time of change to the nanosecond.
QString Stempel(const QFileInfo& Datei)
{
    // The overload with an error code does not throw when a file vanishes after the listing; the
    // stamp is then built with the smallest time value.
    std::error_code Fehler;
    const auto Zeit = std::filesystem::last_write_time(Datei.filesystemFilePath(), Fehler);
    return Datei.fileName() + QLatin1Char(':') + QString::number(Datei.size()) + QLatin1Char(':') +
           QString::number(qint64(Zeit.time_since_epoch().count())) + QLatin1Char(';');
}

struct TGelesen {
    QString Stempel;
    QStringList Zeilen;
};

// The last reading of each table file; never freed, as the program's own caches.
QHash<QString, TGelesen>& Gelesen()
{
    static auto* Alle = new QHash<QString, TGelesen>;
    return *Alle;
}

QStringList TabelleLesen(const QString& Ordner, const QString& Tabelle)
{
    QStringList Zeilen;
    // An exception ends the reading but keeps the rows gathered so far. The message becomes a row
    // itself, so a table that turns unreadable shows up as a difference.
    try {
        TTable Leser;
        Leser.SetDatabaseName(Ordner);
        Leser.SetTableName(Tabelle);
        Leser.ReadOnly = true;
        Leser.Open();
        for (Leser.First(); !Leser.Eof(); Leser.Next()) {
            QStringList Werte;
            for (int i = 0; i < Leser.FieldCount(); ++i) {
                const TField& F = Leser.Fields(i);
                // A memo goes in as its text, other blobs as the first 12 hex digits of their
                // SHA-1.
                if (const auto* Blob = dynamic_cast<const TBlobField*>(&F); Blob && !dynamic_cast<const TMemoField*>(&F))
                    Werte << QString::fromLatin1(
                                 QCryptographicHash::hash(Blob->Bytes(), QCryptographicHash::Sha1).toHex().left(12));
                else
                    Werte << F.AsString();
            }
            Zeilen << Werte.join(QLatin1Char('\t'));
        }
    } catch (const std::exception& E) {
        Zeilen << QStringLiteral("(nicht lesbar: %1)").arg(QString::fromUtf8(E.what()));
    }
    return Zeilen;
}

}  // namespace

// The engine's tables of a folder, asked again only when its files change.
QStringList Tabellen(const QString& Pfad, const QStringList& Dateien)
{
    struct TListe {
        QStringList Dateien, Tabellen;
    };
    static auto* Bekannt = new QHash<QString, TListe>;
    TListe& L = (*Bekannt)[Pfad];
    // Compares file names only, not sizes or times. The names are stored before the engine is
    // asked, so a folder that fails to open gives an empty list until its names change.
    if (L.Dateien != Dateien) {
        L.Dateien = Dateien;
        L.Tabellen.clear();
        TDatabase Db;
        Db.SetParams({QStringLiteral("Path=") + Pfad});
        try {
            Db.Open();
            L.Tabellen = Db.GetTableNames();
            Db.Close();
        } catch (const std::exception&) {
        }
    }
    return L.Tabellen;
}

TTabellenstand TTabellenstand::Lesen(const QString& Ordner)
{
    TTabellenstand Stand;
    const QDir Wurzel(Ordner);
    QStringList Ordnerliste{Ordner};
    QDirIterator Unter(Ordner, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (Unter.hasNext())
        Ordnerliste << Unter.next();
    for (const QString& Pfad : std::as_const(Ordnerliste)) {
        // Sorting by name keeps the name list and the stamp equal from call to call, as both are
        // compared exactly.
        const QFileInfoList Dateien = QDir(Pfad).entryInfoList(QDir::Files, QDir::Name);
        QStringList Namen;
        for (const QFileInfo& D : Dateien)
            Namen << D.fileName();
        for (const QString& Tabelle : Tabellen(Pfad, Namen)) {
            // The table's file and the engine's files beside it.
            QString Jetzt;
            for (const QFileInfo& D : Dateien)
                if (D.fileName().startsWith(Tabelle, Qt::CaseInsensitive))
                    Jetzt += Stempel(D);
            const QString Datei = Pfad + QLatin1Char('/') + Tabelle;
            // The reference stays valid because TabelleLesen adds nothing to this hash.
            TGelesen& Eintrag = Gelesen()[Datei];
            // An empty stamp means no file matched the table's name, so nothing could reveal a
            // change and the table is read each time.
            if (Eintrag.Stempel != Jetzt || Jetzt.isEmpty()) {
                Eintrag.Zeilen = TabelleLesen(Pfad, Tabelle);
                Eintrag.Stempel = Jetzt;
            }
            Stand.Zeilen[Wurzel.relativeFilePath(Datei)] = Eintrag.Zeilen;
        }
    }
    return Stand;
}

std::vector<TTabellenAenderung> Unterschiede(const TTabellenstand& Vorher, const TTabellenstand& Nachher)
{
    std::vector<TTabellenAenderung> Liste;
    const auto Vergleichen = [&](const QString& Tabelle, const QStringList& Alt, const QStringList& Neu) {
        if (Alt == Neu)
            return;
        // As multisets: a row moved by the order read is no change.
        QHash<QString, int> Zahl;
        for (const QString& Z : Alt)
            ++Zahl[Z];
        TTabellenAenderung A{Tabelle, {}, {}};
        // With old rows a, a, b and new rows a, b, c the counts fall to a 1, b 0; c is new and one
        // a is gone.
        for (const QString& Z : Neu) {
            auto It = Zahl.find(Z);
            if (It != Zahl.end() && It.value() > 0)
                --It.value();
            else
                A.Neu << Z;
        }
        for (auto It = Zahl.cbegin(); It != Zahl.cend(); ++It)
            for (int i = 0; i < It.value(); ++i)
                A.Weg << It.key();
        if (!A.Weg.isEmpty() || !A.Neu.isEmpty())
            Liste.push_back(std::move(A));
    };
    for (const auto& [Tabelle, Zeilen] : Vorher.Zeilen) {
        const auto It = Nachher.Zeilen.find(Tabelle);
        Vergleichen(Tabelle, Zeilen, It == Nachher.Zeilen.end() ? QStringList() : It->second);
    }
    // Tables in both snapshots were compared above; these are the added ones.
    for (const auto& [Tabelle, Zeilen] : Nachher.Zeilen)
        if (!Vorher.Zeilen.count(Tabelle))
            Vergleichen(Tabelle, QStringList(), Zeilen);
    return Liste;
}

QString Beschreiben(const std::vector<TTabellenAenderung>& Aenderungen)
{
    QStringList Teile;
    for (const TTabellenAenderung& A : Aenderungen)
        Teile << QStringLiteral("%1: %2 Zeilen weg, %3 neu").arg(A.Tabelle).arg(A.Weg.size()).arg(A.Neu.size());
    return Teile.join(QStringLiteral("; "));
}
