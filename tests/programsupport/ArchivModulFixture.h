#pragma once
// The laboratory-communication module installed for a test: its program in
// its folder with the machine ini pointing there, and the tooth-cross table
// it hands over.
#include "core/PrGlobal.h"
#include "documents/ArchivModul.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <utility>

// Writes the module's program into Ordner and names the folder in the
// machine ini; the caller installs the automation double beside it.
inline void ArchivModulProgrammAnlegen(const QString& Ordner)
{
    QDir().mkpath(Ordner);
    QFile F(Ordner + QStringLiteral("/Dramsel.exe"));
    if (F.open(QIODevice::WriteOnly))
        F.write("MZ");
    F.close();
    TIniFile(KalvorIniFileName()).WriteString(QStringLiteral("TESSALY"), QStringLiteral("PfadTessaly"), Ordner);
}

// The module's tooth-cross table in Ordner with one record of the cells
// given; NurFelder empty: the full hand-over layout. Returns its path.
inline QString ZahnkreuzVLTabelle(const QString& Ordner, const QList<std::pair<QString, QVariant>>& Zellen,
                                  const QStringList& NurFelder = {})
{
    QDir().mkpath(Ordner);
    TFieldDefs Defs;
    if (NurFelder.isEmpty()) {
        Defs = ZahnkreuzVLFelder();
    } else {
        for (const QString& N : NurFelder)
            Defs.Add(N, ftString, 4);
    }
    TDatabase Db;
    Db.SetDatabaseName(QStringLiteral("ModulTest"));
    Db.SetDirectory(Ordner);
    Db.Open();
    Db.CreateTable(QStringLiteral("ZKVL.ZKZ"), Defs, {});
    TTable T;
    T.SetDatabaseName(Ordner);
    T.SetTableName(QStringLiteral("ZKVL.ZKZ"));
    T.Open();
    T.Append();
    for (const auto& [Name, Wert] : Zellen)
        T.FieldByName(Name).SetValue(Wert);
    T.Post();
    T.Close();
    return Ordner + QStringLiteral("/ZKVL.ZKZ");
}
