#pragma once
// The link between a data set and what shows or follows it: controls, the
// grid model and detail data sets register a TDataLink with a TDataSource and
// receive the data set's notices.
#include "platform/engine/TDataSet.h"

#include <QString>

#include <functional>
#include <vector>

class TDataSource;

// The base of every link. A link is registered with at most one source; the
// notices arrive through the virtual functions.
class TDataLink {
public:
    TDataLink();
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return Source; }
    void SetDataSource(TDataSource* Value);
    TDataSet* DataSet() const;
    bool Active() const;
    bool Editing() const;
    bool ReadOnly = false;
    // Asks the data set for the edit state when the source allows auto-edit;
    // false when it is refused.
    bool Edit();

    // Engine-internal: one notice of the data set.
    void Notify(TDataEvent Event, const TField* Field, int Distance);

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int /*Distance*/) { DataSetChanged(); }
    virtual void RecordChanged(const TField* /*Field*/) {}
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void LayoutChanged() { DataSetChanged(); }

private:
    friend class TDataSource;
    TDataSource* Source = nullptr;
    bool WasActive = false;
    bool WasEditing = false;
};

// The link of one control to one field.
class TFieldDataLink : public TDataLink {
public:
    const QString& FieldName() const { return Name; }
    void SetFieldName(const QString& Value);
    TField* Field() const;
    bool CanModify() const;
    // Marks the control's value as changed; it is written back before a post.
    void Modified() { IsModified = true; }
    void Reset();
    // Writes a modified control value back through OnUpdateData.
    void UpdateRecord();

    std::function<void(TFieldDataLink&)> OnDataChange, OnUpdateData, OnEditingChange, OnActiveChange;

protected:
    void ActiveChanged() override;
    void RecordChanged(const TField* Field) override;
    void EditingChanged() override;
    void UpdateData() override;
    void LayoutChanged() override { RecordChanged(nullptr); }

private:
    QString Name;
    bool IsModified = false;
};

class TDataSource {
public:
    TDataSource() = default;
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return Set; }
    void SetDataSet(TDataSet* Value);
    bool Enabled() const { return IsEnabled; }
    void SetEnabled(bool Value);
    bool AutoEdit = true;
    TDataSetState State() const;
    void Edit();

    std::function<void(TDataSource&, const TField*)> OnDataChange;
    std::function<void(TDataSource&)> OnStateChange, OnUpdateData;

    // Engine-internal.
    void AddLink(TDataLink* Link);
    void RemoveLink(TDataLink* Link);
    void Notify(TDataEvent Event, const TField* Field, int Distance);

private:
    TDataSet* Set = nullptr;
    bool IsEnabled = true;
    TDataSetState LastState = dsInactive;
    std::vector<TDataLink*> Links;
};
