#pragma once
// Puts new files in place of old ones by renames that can be undone: tables
// are renamed through the engine, other files as files. Every rename is
// recorded, so a failure half-way puts every file back under its old name.
#include <QList>
#include <QString>

class TDateiTausch {
public:
    // False with the file and the reason in Fehler.
    bool Rename(const QString& Folder, const QString& From, const QString& To, bool Table);
    // Reverses every recorded rename, newest first; errors are ignored.
    void Undo();
    QString Fehler;

private:
    struct TSchritt {
        QString Folder, From, To;
        bool Table;
    };
    bool Move(const TSchritt& Schritt, bool Back);
    QList<TSchritt> Done;
};
