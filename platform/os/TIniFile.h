#pragma once
// Ini files in code page 1252, as the program and the programs it exchanges
// with read and write them. The file is kept byte for byte: only the line a
// call changes is rewritten; comments, blank lines, unknown keys and LF-only
// lines stay as they were. Sections and keys compare without regard to case,
// and the first match wins.
//
// Every write reaches the file at once (other programs read the same files) by
// replacing it whole; a batch collects writes and replaces the file once.
// Reads see changes other programs made in the meantime.
#include "platform/os/Exception.h"

#include <QString>
#include <QStringList>

#include <memory>

class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class TIniFile {
public:
    // The file is looked up without regard to case; a missing one is created,
    // with its folder, by the first write.
    explicit TIniFile(const QString& FileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    QString FileName() const;

    // Blanks around the value and one pair of matching surrounding quotes are
    // dropped; otherwise the bytes are taken as they are.
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    // Decimal or "$1F" hexadecimal; anything else gives Default.
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    // An integer other than 0 is true; any other text gives Default.
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    // "," or "." as decimal separator; anything else gives Default.
    double ReadFloat(const QString& Section, const QString& Ident, double Default) const;

    // Raise EIniFileException when the file cannot be written. A line break in
    // a value is written as a blank, so a value can never add lines of its own.
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    void WriteBool(const QString& Section, const QString& Ident, bool Value);   // 0 and 1

    QStringList ReadSection(const QString& Section) const;        // keys in file order
    QStringList ReadSections() const;
    QStringList ReadSectionValues(const QString& Section) const;  // "Key=Value", values as ReadString reads them
    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Ident) const;
    void DeleteKey(const QString& Section, const QString& Ident);
    void EraseSection(const QString& Section);

    // Writes between BeginUpdate and the matching EndUpdate reach the file once,
    // at the outermost EndUpdate (which raises when the file cannot be written).
    void BeginUpdate();
    void EndUpdate();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A batch scope: the file is written once when the scope ends. Commit() ends it
// early and reports a failed write; without it the destructor writes and a
// failure goes unreported.
class TIniBatch {
public:
    explicit TIniBatch(TIniFile& Ini);
    ~TIniBatch();
    TIniBatch(const TIniBatch&) = delete;
    TIniBatch& operator=(const TIniBatch&) = delete;
    void Commit();

private:
    TIniFile* Ini;
};
