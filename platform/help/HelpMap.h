#pragma once
// The help project: "[OPTIONS]" names the contents topic ("CONTENTS="),
// "[MAP]" gives each topic its context number, one "name = number" line per
// topic (a ";" starts a comment). The page of a topic is "<name>.html" beside
// the project file, found without regard to case. Topic names carry no
// digits, so the designer's help-context editor reads the same lines.
#include <QList>
#include <QString>

struct THelpTopic {
    QString Name;
    int Context = 0;
};

class THelpMap {
public:
    // False when the file cannot be read; the map is then empty.
    bool Load(const QString& ProjectFile);

    QString Folder;
    QString ContentsTopic;
    QList<THelpTopic> Topics;

    // Empty when the map has no line for the number.
    QString TopicOf(int Context) const;
    // The page file of a topic; empty when it is missing.
    QString PageFileOf(const QString& Topic) const;
};
