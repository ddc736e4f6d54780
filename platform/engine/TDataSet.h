#pragma once
// The abstract data set: state, field objects, record buffers, navigation,
// bookmarks and editing. Storage-specific work lies behind the protected
// virtual operations; TTable implements them on the table files, the dBase
// data set on its own files.
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TField.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <vector>

// In this order, so that the nine German state names of the editing dialogs
// index by it.
enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsNewValue,
    dsOldValue,
    dsFilter,
};

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

// Identifies a row, whatever order the data set shows.
struct TBookmark {
    int64_t Id = 0;
    bool Valid = false;
};

class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    bool Active() const { return CurrentState != dsInactive; }
    void SetActive(bool Value);
    void Open();
    void Close();
    TDataSetState State() const { return CurrentState; }

    int FieldCount() const { return static_cast<int>(FieldList.size()); }
    TField& Fields(int Index) const;
    TField& FieldByName(const QString& Name) const;  // raises when missing
    TField* FindField(const QString& Name) const;    // case-insensitive, umlauts included
    // "A;B" gives a list of the values.
    QVariant FieldValues(const QString& FieldNames) const;
    void SetFieldValues(const QString& FieldNames, const QVariant& Value);

    bool IsEmpty() const;
    virtual bool CanModify() const;
    bool Modified() const { return IsModified; }
    int Tag = 0;

    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int Distance);
    bool Eof() const { return AtEof; }
    bool Bof() const { return AtBof; }
    int RecNo() const;
    void SetRecNo(int Value);
    int RecordCount() const;
    // Re-reads the current row; a row deleted meanwhile gives way to its neighbour.
    void Refresh();

    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& Bookmark);
    void FreeBookmark(TBookmark& Bookmark) { Bookmark = TBookmark(); }
    bool BookmarkValid(const TBookmark& Bookmark) const;
    int CompareBookmarks(const TBookmark& A, const TBookmark& B) const;

    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void AppendRecord(const QVariantList& Values);

    bool Locate(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options);
    QVariant Lookup(const QString& KeyFields, const QVariant& KeyValues, const QString& ResultFields);

    // Record buffer access for the fields.
    QVariant FieldData(const TField& Field) const;
    void SetFieldData(const TField& Field, const QVariant& Value);
    virtual QString DisplayName() const { return QStringLiteral("Datenmenge"); }

protected:
    // Storage-specific operations. Moves return false when there is no row
    // in that direction, and then leave the current row as it was.
    virtual void InternalOpen() = 0;  // creates the fields with AddField
    virtual void InternalClose() = 0;
    virtual bool InternalFirst() = 0;
    virtual bool InternalLast() = 0;
    virtual bool InternalNext() = 0;
    virtual bool InternalPrior() = 0;
    virtual bool InternalHasRow() const = 0;
    virtual int InternalRecNo() const = 0;
    virtual bool InternalSetRecNo(int Value) = 0;
    virtual int InternalRecordCount() const = 0;
    virtual void InternalRefresh() = 0;
    virtual QVariant InternalCurrentValue(const TField& Field) const = 0;  // buffer form
    virtual QByteArray InternalLoadBlob(const TField& Field) const = 0;
    // Fresh values of the current row, read anew for an edit.
    virtual void InternalReadForEdit(std::vector<QVariant>& Values) = 0;
    virtual void InternalPost(bool Inserting, std::vector<QVariant>& Values, const std::vector<bool>& Changed) = 0;
    virtual void InternalDelete() = 0;
    virtual void InternalCancelInsert() = 0;
    virtual TBookmark InternalBookmark() const = 0;
    virtual bool InternalGotoBookmark(const TBookmark& Bookmark) = 0;
    virtual bool InternalBookmarkValid(const TBookmark& Bookmark) const = 0;
    virtual int InternalCompareBookmarks(const TBookmark& A, const TBookmark& B) const = 0;
    virtual bool InternalLocate(const std::vector<const TField*>& Fields, const QVariantList& Values,
                                TLocateOptions Options, bool Move, std::vector<QVariant>* Row) = 0;

    TField& AddField(const TFieldDef& Def, int FieldNo);
    void ClearFields();
    void SetState(TDataSetState Value) { CurrentState = Value; }
    void SetBofEof(bool Bof, bool Eof) { AtBof = Bof; AtEof = Eof; }
    void CheckActive() const;
    void CheckBrowseMode();
    std::vector<const TField*> FieldsOf(const QString& FieldNames) const;
    static QVariantList ValueList(const QVariant& Values, int Count);
    // The key buffer of the set-key state, one value per field.
    std::vector<QVariant> KeyBuffer;
    std::vector<bool> KeyAssigned;

private:
    void BeginInsert();

    TDataSetState CurrentState = dsInactive;
    std::vector<std::unique_ptr<TField>> FieldList;
    std::vector<QVariant> Buffer;  // edit and insert
    std::vector<bool> Changed;
    bool IsModified = false;
    bool AtBof = true;
    bool AtEof = true;
};
