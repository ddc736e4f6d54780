#pragma once
// A station "PC1" with Windows user "anna" in a fresh temporary tree, no
// printers, and the settings as before the first load.
#include "core/PrGlobal.h"

#include "tests/support/TempTree.h"

#include <QString>
#include <QStringList>

class SettingsTest : public TempTreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString SiteIni() const { return Tree.ProgramDir() + QStringLiteral("/Daruze.ini"); }
    QString PrinterIni() const { return Tree.ProgramDir() + QStringLiteral("/PC1Drucker.Ini"); }
    QString UserIni() const { return Tree.ProgramDir() + QStringLiteral("/PC1QVUser.Ini"); }
    QString KalvorIni() const { return Tree.WindowsDir() + QStringLiteral("/Kalvor.ini"); }

    // Writes an ini file from lines joined by CR LF (the code page's bytes).
    static void WriteIni(const QString& Path, const QStringList& Lines);
    static QString IniValue(const QString& Path, const QString& Section, const QString& Ident);
    static bool IniHas(const QString& Path, const QString& Section, const QString& Ident);
    // A second start of the program: the variables as new, then a load.
    static void Restart();

private:
    QString SavedCurrentDir;
};
