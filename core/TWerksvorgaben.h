#pragma once
// The restore of the factory catalogue: every file of the data folder's
// "NeueGzsDb" except its "_Version.ini" replaces the data folder's file of the
// same name, found without regard to case, so no second spelling appears.
// All files are first copied under temporary names and renamed into place
// only when every copy succeeded; a failed copy or rename removes the
// temporaries and keeps every old file under its name. The caller holds the data folder exclusively, with its own
// databases closed.
#include <QString>
#include <QStringList>

#include <functional>

class TWerksvorgaben {
public:
    explicit TWerksvorgaben(const QString& DatenPfad);

    // The names to copy, in directory order.
    QStringList Entries() const;
    // Called with each name before its copy.
    std::function<void(const QString& Name)> OnStep;
    // The file and the reason of a failure.
    QString Fehler;

    bool Restore();

private:
    struct TCopy {
        QString Name;    // in the factory folder
        QString Target;  // in the data folder: the existing spelling, else Name
        bool Table = false;
    };
    bool CopyToTemporary(const TCopy& Copy);
    void RemoveTemporaries(const QList<TCopy>& Copies);
    bool PutInPlace(const QList<TCopy>& Copies);

    QString DatenPfad;
    QString Werksordner;
};
