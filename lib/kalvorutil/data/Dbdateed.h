#pragma once
// The date edit bound to a date field: shows the field's date, writes the
// text back as the field's text (an empty text writes null).
#include "lib/kalvorutil/data/Dateedit.h"
#include "platform/engine/TDataSource.h"

class TDBDateEdit : public TDateEdit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit TDBDateEdit(QWidget* Parent = nullptr);
    ~TDBDateEdit() override;

    TDataSource* DataSource() const { return Link.DataSource(); }
    void SetDataSource(TDataSource* Value) { Link.SetDataSource(Value); }
    QString DataField() const { return Link.FieldName(); }
    void SetDataField(const QString& Value) { Link.SetFieldName(Value); }
    TField* Field() const { return Link.Field(); }
    void UpdateRecord() { Link.UpdateRecord(); }
    // Leaving updates the record; an error keeps the focus and is raised again.
    void DoExit() override;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void DataChange();
    void UpdateData();
    TFieldDataLink Link;
    bool Showing = false;
};
