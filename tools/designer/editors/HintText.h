#pragma once
// The hint and help-context helpers of the KalvorUtil library's editors.
#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>

namespace DesignTime {

// Splits a text into lines at every carriage return; a last line without one
// is kept when it is not empty.
void ParseText(QStringList& Lines, const QString& Text);
// Joins lines with a carriage return between two and none after the last.
void ExtractText(const QStringList& Lines, QString& Text);

// A hint split at its first "|": tip text and status text.
struct THintParts {
    QString Tip;
    QString Status;
};
THintParts SplitHint(const QString& Hint);
// The hint the dialog gives back: with Copy, the status text is the tip text
// with its line breaks turned into blanks.
QString JoinHint(const QString& Tip, const QString& Status, bool Copy);

// One line of a help project's [MAP] section as a value-list entry: number
// (five digits), two blanks and the topic name; empty for a comment line.
QString FormatHelpOption(const QString& Line);
// The number an entry (or typed text) stands for: its first five characters
// read as an integer; false when they are no integer.
bool HelpContextFromText(const QString& Text, int& Value);

// The base name of the first file with that extension in the folder (up to
// the first full stop, at most 12 characters); empty when there is none.
QString GetFirstFileName(const QString& Extension, const QDir& Folder = QDir::current());
// Writes <name>.hpj in the folder: the 35 lines of a new help project.
bool CreateHelpProjectFile(const QString& Name, const QDir& Folder = QDir::current());

// The question asked before a help project is created.
QString HelpProjectQuestion(const QString& Name);
using THelpProjectAsk = std::function<bool(const QString& Question)>;
// The help project the value list is read from: the first ".hpj" of the
// working folder, else the program's data/help; when neither holds one, the
// first CMake project file's folder name is offered (Ask) to create it.
// Empty when there is none.
QString FindHelpProject(const QDir& Working, const QString& HelpFolder, const THelpProjectAsk& Ask);
// The value list: every non-empty entry of the [MAP] section.
QStringList HelpTopics(const QString& ProjectFile);

}  // namespace DesignTime
