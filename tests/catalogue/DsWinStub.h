#pragma once
// A stand-in for the practice system's laboratory import program: a shell
// script under the program's name in a folder of the test's temporary tree.
// Each start writes its argument vector into a file of its own (named by the
// script's process id), so the test reads every start and each argument
// unchanged.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <algorithm>

class DsWinStub {
public:
    // Ordner: the folder standing in for the practice system's; Name: the
    // program's file name in any case.
    explicit DsWinStub(const QString& Ordner, const QString& Name = QStringLiteral("dslabimp.exe"))
        : Ordner(Ordner), Programm(QDir(Ordner).filePath(Name)), Protokoll(QDir(Ordner).filePath(QStringLiteral("aufrufe")))
    {
        QDir().mkpath(Protokoll);
        QFile F(Programm);
        if (!F.open(QIODevice::WriteOnly))
            return;
        F.write(QStringLiteral("#!/bin/sh\nf=\"%1/$$\"\nfor a in \"$@\"; do printf '%s\\036' \"$a\" >> \"$f.tmp\"; done\n"
                               "touch \"$f.tmp\"\nmv \"$f.tmp\" \"$f\"\n")
                    .arg(Protokoll)
                    .toUtf8());
        F.close();
        F.setPermissions(F.permissions() | QFileDevice::ExeOwner);
    }

    const QString Ordner;
    const QString Programm;

    void Entfernen() { QFile::remove(Programm); }

    // The argument vectors of the starts so far, after waiting until there
    // are at least N of them (N = 0: a short wait for starts that should not
    // come), sorted.
    QList<QStringList> Aufrufe(int N) const
    {
        QElapsedTimer Uhr;
        Uhr.start();
        while (Fertige().size() < N && Uhr.elapsed() < 15000)
            QThread::msleep(20);
        QThread::msleep(N == 0 ? 500 : 50);
        QList<QStringList> L;
        for (const QString& Name : Fertige()) {
            QFile F(QDir(Protokoll).filePath(Name));
            if (!F.open(QIODevice::ReadOnly))
                continue;
            QStringList A = QString::fromUtf8(F.readAll()).split(QChar(0x1e));
            A.removeLast();
            L << A;
        }
        std::sort(L.begin(), L.end());
        return L;
    }

    // Forgets the starts so far.
    void Leeren() const
    {
        for (const QString& Name : QDir(Protokoll).entryList(QDir::Files))
            QFile::remove(QDir(Protokoll).filePath(Name));
    }

private:
    QStringList Fertige() const
    {
        return QDir(Protokoll).entryList(QDir::Files).filter(QRegularExpression(QStringLiteral("^\\d+$")));
    }
    const QString Protokoll;
};
