#pragma once
// The abstract data set: state, field objects, record buffers, navigation,
// bookmarks and editing. Storage-specific work lies behind the protected
// virtual operations; TTable implements them on the table files, the dBase
// data set on its own files.
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TField.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDataSource;
class TFilterExpression;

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

// The notices a data set sends to its sources' links.
enum TDataEvent { deUpdateState, deDataSetChange, deDataSetScroll, deRecordChange, deUpdateData, deLayoutChange };

// What an error event asks for: raise, stop silently, or try again.
enum TDataAction { daFail, daAbort, daRetry };

enum TFilterOption : unsigned { foCaseInsensitive = 1 };
using TFilterOptions = unsigned;

// A data field's value as the data set stores it, for the typed reads of
// TField: text as the bytes of the current row, valid until the next move.
struct TStoredValue {
    enum TKind { svNull, svInteger, svReal, svText } Kind = svNull;
    qint64 Int = 0;
    double Real = 0;
    QByteArrayView Bytes;
};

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

    using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
    using TDataSetErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, OnNewRecord,
        BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete,
        BeforeScroll, AfterScroll, OnCalcFields;
    std::function<void(TDataSet&, bool& Accept)> OnFilterRecord;
    TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;
    QString Name;  // the component name ("tblJumbo"); field component names start with it
    bool AutoCalcFields = true;
    // The calculated fields are computed when one of them is first read after
    // a move, not at every move. For a data set whose OnCalcFields reads only
    // its own row and data that stays while the cursor stands (a catalogue
    // text, a mark), walked often by code that reads its stored fields only.
    bool CalcFieldsOnRead = false;

    // Declared field objects, made before opening: they live as long as the
    // data set and stand for exactly these fields. Without declarations the
    // data set has every table field in table order while it is open.
    TField& AddDataField(const QString& FieldName);
    TField& AddCalcField(const QString& FieldName, TFieldType DataType, int Size = 0);
    TField& AddLookupField(const QString& FieldName, TFieldType DataType, int Size, TDataSet* LookupDataSet,
                           const QString& KeyFields, const QString& LookupKeyFields, const QString& LookupResultField);

    // Controls and details follow no move while disabled; nested.
    void DisableControls() { ++DisableCount; }
    void EnableControls();
    bool ControlsDisabled() const { return DisableCount > 0; }
    // Writes back what linked controls hold, as a post does first.
    void UpdateRecord();

    // Rows the filter text and OnFilterRecord reject are invisible to moves,
    // searches and RecordCount; RecNo keeps the unfiltered numbering.
    const QString& Filter() const { return FilterText; }
    void SetFilter(const QString& Value);
    bool Filtered() const { return IsFiltered; }
    void SetFiltered(bool Value);
    TFilterOptions FilterOptions() const { return Options; }
    void SetFilterOptions(TFilterOptions Value);

    bool Active() const { return CurrentState != dsInactive; }
    void SetActive(bool Value);
    void Open();
    void Close();
    TDataSetState State() const { return CurrentState; }

    // Inline: walks over every field of a row (an edit, a post) ask for
    // each field by its position.
    int FieldCount() const
    {
        return static_cast<int>(Declared.empty() ? FieldList.size() : Declared.size());
    }
    TField& Fields(int Index) const
    {
        if (Index < 0 || Index >= FieldCount())
            FieldIndexError(Index);
        return Declared.empty() ? *FieldList[static_cast<size_t>(Index)] : *Declared[static_cast<size_t>(Index)];
    }
    // The field that shows column FieldNo of the table's rows; nullptr when
    // none does or the data set is closed.
    TField* FieldOfColumn(int FieldNo) const
    {
        return FieldNo >= 0 && static_cast<size_t>(FieldNo) < ColumnFields.size() ? ColumnFields[static_cast<size_t>(FieldNo)]
                                                                                   : nullptr;
    }
    TField& FieldByName(const QString& Name) const;  // raises when missing
    TField* FindField(const QString& Name) const;    // case-insensitive, umlauts included
    // "A;B" gives a list of the values.
    QVariant FieldValues(const QString& FieldNames) const;
    void SetFieldValues(const QString& FieldNames, const QVariant& Value);

    bool IsEmpty() const;
    virtual bool CanModify() const;
    // Whether the user changed the row being edited or inserted; the values
    // OnNewRecord gives a new row are no change of the user's.
    bool Modified() const { return IsModified; }
    // Whether the row being inserted was appended: it shows after the last row.
    bool Appending() const { return CurrentState == dsInsert && IsAppend; }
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
    // The stored value of a data field where FieldData would read the
    // cursor's row; false where it reads a buffer or the store keeps no such
    // form, and then the field reads through FieldData.
    bool StoredData(const TField& Field, TStoredValue& Value) const;
    void SetFieldData(const TField& Field, const QVariant& Value);
    virtual QString DisplayName() const { return QStringLiteral("Datenmenge"); }

    // Reads Count visible rows from the Start-th (0-based, in the current
    // order, range, filter and master link) without moving the data set and
    // without notices: during Visit the fields, calculated ones included,
    // read that row. Returns the rows visited. The grid model reads by
    // position this way.
    int VisitRows(int Start, int Count, const std::function<void(int Position)>& Visit);
    // The current row's position among the visible rows; -1 without one.
    int VisiblePosition();

    // Engine-internal.
    void AddDataSource(TDataSource* Source);
    void RemoveDataSource(TDataSource* Source);
    void DataEvent(TDataEvent Event, const TField* Field = nullptr, int Distance = 0);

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
    // The current row's stored value without a variant; false when the data
    // set has none to give (blobs, or no such row form).
    virtual bool InternalStoredValue(const TField& /*Field*/, TStoredValue& /*Value*/) const { return false; }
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
    // The filter text, options or switch changed: a store may test the
    // parsed filter itself from now on.
    virtual void FilterChanged() {}
    // Under a filter the store tests whole, it counts the visible rows and
    // finds the one at a position itself, so a grid far down a filtered
    // table does not walk from the first row. -1 or false: it cannot, and
    // the data set walks.
    virtual int InternalVisibleCount() const { return -1; }
    virtual bool InternalSeekVisible(int /*Position*/, bool& /*Found*/) { return false; }
    virtual int InternalVisiblePosition() const { return -1; }
    // The parsed filter while filtering is on; null otherwise.
    const TFilterExpression* ActiveFilter() const { return IsFiltered ? FilterExpr.get() : nullptr; }
    // Fills values a new row takes before OnNewRecord (a detail's link fields).
    virtual void InternalInitRecord() {}
    // An edit ended by post or cancel: what the edit held is given back.
    virtual void InternalEndEdit() {}

    TField& AddField(const TFieldDef& Def, int FieldNo);
    // Binds the declared fields to the table's definitions, or adds every
    // table field when none are declared; raises naming a missing field.
    void BindFields(const TFieldDefs& Defs);
    void ClearFields();
    bool HasRow() const { return !NoVisibleRow && InternalHasRow(); }
    // Whether the current row passes the filter; fields read it in the filter state.
    bool Accepted();
    bool FilterActive() const;
    // After a write or refresh: stands on a visible row, the next or else the prior one.
    void SettleOnVisible();
    void CalculateFields();
    // Around a move made by a subclass (key searches): scroll events, notices, calculated fields.
    void ScrollStart() { Fire(BeforeScroll); }
    void ScrollDone(int Distance) { NoVisibleRow = false; AfterMove(Distance); }
    // The next move's notice tells of other rows (a new range, filter, order
    // or master row), not of a scroll over the same rows: a grid reads its
    // rows anew then, where a scroll only moves its current row.
    void MarkRowsReplaced() { RowsReplaced = true; }
    // First, announced as other rows.
    void FirstOfNewRows();
    // A value a new row starts with (a detail's link fields); not a change of the user's.
    void InitFieldValue(const TField& Field, const QVariant& Value);
    // Whether the current row holds these values, as Locate compares them.
    bool RowMatches(const std::vector<const TField*>& Fields, const QVariantList& Values, TLocateOptions Options) const;
    // Runs a storage operation under an error event (retry, silent abort, fail).
    void WithErrorEvent(const TDataSetErrorEvent& Handler, const std::function<void()>& Work);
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
    void BeginInsert(bool AtEnd);
    TField& Declare(std::unique_ptr<TField> Field, TFieldKind Kind);
    void Fire(const TDataSetNotifyEvent& Event) { if (Event) Event(*this); }
    void AfterMove(int Distance);
    bool SkipRejected(bool Forward);
    bool SeekVisible(int Position);
    bool MoveAccepted(bool Forward);
    QVariant LookupValue(const TField& Field) const;
    int CountVisible() const;
    void CheckFilter();
    // The filter text in the engine's grammar. A data set that applies Filter
    // in its own moves, by a grammar of its own, returns null.
    virtual std::unique_ptr<TFilterExpression> ParseFilter(const QString& Text) const;
    void LeaveEdit();
    void ComputeCalcFields();

    TDataSetState CurrentState = dsInactive;
    TDataSetState CalcFrom = dsBrowse;  // whose buffer fields read in the calc and filter states
    std::vector<std::unique_ptr<TField>> FieldList;
    std::vector<TField*> Declared;
    std::vector<TField*> ColumnFields;  // by column, see FieldOfColumn
    [[noreturn]] void FieldIndexError(int Index) const;
    std::vector<std::unique_ptr<TField>> DeclaredFields;
    std::vector<QVariant> CalcBuffer;
    int CalcCount = 0;
    int ColumnCount = 0;
    std::vector<TDataSource*> Sources;
    int DisableCount = 0;
    bool InCalc = false;
    int Shadowing = 0;
    QString FilterText;
    bool IsFiltered = false;
    TFilterOptions Options = 0;
    std::unique_ptr<TFilterExpression> FilterExpr;
    bool NoVisibleRow = false;
    QHash<QString, TField*> FieldsByFoldedName;
    // Fields found lately, each with the name asked for: a name whose
    // characters lie at the same place is the same name (see FindField).
    struct NameSlot {
        QString Name;
        TField* Field = nullptr;
    };
    mutable std::array<NameSlot, 32> RecentNames{};
    void ForgetRecentNames();
    std::vector<QVariant> Buffer;  // edit and insert
    std::vector<bool> Changed;
    bool IsModified = false;
    bool IsAppend = false;
    bool RowsReplaced = false;
    bool AtBof = true;
    bool AtEof = true;
};
