#pragma once
// A data set over one dBase III file, read and written in place without the
// table engine: the practice system's service files and the article
// interchange files are such files.
#include "platform/engine/TDataSet.h"
#include "platform/engine/TFieldDefs.h"
#include "platform/os/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class EDBFError : public Exception {
public:
    using Exception::Exception;
};

class TDBF : public TDataSet {
public:
    TDBF();
    ~TDBF() override;

    const QString& TableName() const { return Table; }
    void SetTableName(const QString& Value);  // only while closed
    // Read-only lets others read the file meanwhile; read/write holds it alone.
    bool ReadOnly = false;
    // Code page of texts and field names when the file's language-driver byte
    // names none; CreateTable writes the byte for it.
    int CodePage = 1252;
    // The code page in use while open.
    int FileCodePage() const;

    // Filter holds one comparison: field name, operator (">=", "<=", ">",
    // "<", "="), then an apostrophe-quoted text ('' for an apostrophe), a
    // number or a YYYYMMDD date; blanks allowed around the parts. The data set
    // applies it itself, so RecordCount keeps counting every record.

    // Definitions for CreateTable; read from the file at open.
    TFieldDefs FieldDefs;

    QString DisplayName() const override;
    bool CanModify() const override;

    // The file's own operations; record indexes count from 0.
    void WriteHeader();
    void _ReadRecord(QByteArray& Buffer, int Index);
    void _WriteRecord(const QByteArray& Buffer, int Index);
    void _AppendRecord(const QByteArray& Buffer);
    bool _ProcessFilter(const QByteArray& Buffer) const;
    static TFieldType FFieldType(char Letter);
    static int FFieldSize(char Letter, int Length, int Decimals);

    // Whole-file maintenance; record numbers count from 1.
    void CreateTable();
    void PackTable();
    void SortTable(const QStringList& FieldNames);
    void UnsortTable();
    void _SwapRecords(int A, int B);
    int _CompareRecords(const QStringList& FieldNames, int A, int B);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFirst() override;
    bool InternalLast() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    bool InternalHasRow() const override;
    int InternalRecNo() const override;
    bool InternalSetRecNo(int Value) override;
    int InternalRecordCount() const override;
    void InternalRefresh() override;
    QVariant InternalCurrentValue(const TField& Field) const override;
    QByteArray InternalLoadBlob(const TField& Field) const override;
    void InternalReadForEdit(std::vector<QVariant>& Values) override;
    void InternalPost(bool Inserting, std::vector<QVariant>& Values, const std::vector<bool>& Changed) override;
    void InternalDelete() override;
    void InternalCancelInsert() override;
    TBookmark InternalBookmark() const override;
    bool InternalGotoBookmark(const TBookmark& Bookmark) override;
    bool InternalBookmarkValid(const TBookmark& Bookmark) const override;
    int InternalCompareBookmarks(const TBookmark& A, const TBookmark& B) const override;
    bool InternalLocate(const std::vector<const TField*>& Fields, const QVariantList& Values, TLocateOptions Options,
                        bool Move, std::vector<QVariant>* Row) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString Table;

    void CheckClosed() const;
    QString ResolvedName() const;
    void ReadColumns();
    void SetDisplayFormats();
    void Settle();
    bool Accepts(const QByteArray& Record) const;
    int Scan(int From, int Step) const;
    bool StandOn(int Index);
    void ReadFilter() const;
    std::unique_ptr<TFilterExpression> ParseFilter(const QString& Text) const override;
    QVariant Decode(const QByteArray& Record, int FieldNo) const;
    void Encode(QByteArray& Record, int FieldNo, const QVariant& Value, bool* Lossless = nullptr) const;
    void ReportLostCharacters(const QStringList& FieldNames);
    std::vector<const TField*> KeyFields(const QStringList& FieldNames) const;
    int CompareRecords(const std::vector<const TField*>& Keys, int A, int B);
    void SortRange(const std::vector<const TField*>& Keys, int L, int N);
};
