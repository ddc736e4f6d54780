#pragma once
// The laboratory-communication module as tests script it, on the recording
// automation double: an answer per procedure, how many times Processing
// answers true before the procedure is done (-1: never done), and the
// argument arrays received.
#include "platform/automation/OleAutomation.h"

#include <QHash>
#include <QList>
#include <QStringList>

class ArchivModulFake {
public:
    // Installs the double as the process's automation; the destructor
    // puts the default back. Objects created by the double must not
    // outlive it (drop the host's object first).
    ArchivModulFake();
    ~ArchivModulFake();
    ArchivModulFake(const ArchivModulFake&) = delete;
    ArchivModulFake& operator=(const ArchivModulFake&) = delete;

    TOleAutomationDouble Automation;
    QHash<QString, QStringList> Antworten;   // by procedure name (element 0)
    int Arbeitsschritte = 0;                  // polls of Processing answered true
    QList<QStringList> Aufrufe;               // every ExecuteProc array
    int Abfragen = 0;                         // Processing polls of the last procedure

private:
    QString Laufend;
    int Rest = 0;
};
