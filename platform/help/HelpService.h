#pragma once
// The help system of the program: the contents with the index, the page of a
// help-context number, or a page by topic name. The process has one service;
// by default it is the program's own viewer on the HTML pages of the help
// folder, and tests put a double in its place.
#include <QString>
#include <QStringList>

class THelpService {
public:
    virtual ~THelpService() = default;

    // The help file the screens name ("...\QUORBEL.HLP"): its base name with
    // ".hpj" in the folder "Hilfe" beside it is the map of the pages.
    virtual void SetHelpFile(const QString& HelpFile) = 0;
    virtual void ShowContents() = 0;
    virtual void ShowContext(int HelpContext) = 0;
    virtual void ShowTopic(const QString& TopicName) = 0;
};

THelpService& HelpService();
// nullptr puts the viewer back.
void SetHelpService(THelpService* Service);

// Records the requests, one line each: "file: ...", "contents", "context: n",
// "topic: name".
class THelpServiceDouble : public THelpService {
public:
    QStringList Calls;
    void SetHelpFile(const QString& HelpFile) override;
    void ShowContents() override;
    void ShowContext(int HelpContext) override;
    void ShowTopic(const QString& TopicName) override;
};
