#pragma once
// A radio group bound to an integer field by position: the selected button's
// position (from 0) is the field's value.
#include "lib/jximports/controls/ControlTypes.h"
#include "platform/engine/TDataSource.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class T_DBRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QStringList Values READ Values WRITE SetValues)
public:
    explicit T_DBRadioGroup(QWidget* Parent = nullptr);
    ~T_DBRadioGroup() override;

    TDataSource* DataSource() const { return Link.DataSource(); }
    void SetDataSource(TDataSource* Value) { Link.SetDataSource(Value); }
    QString DataField() const { return Link.FieldName(); }
    void SetDataField(const QString& Value) { Link.SetFieldName(Value); }
    bool ReadOnly() const { return Link.ReadOnly; }
    void SetReadOnly(bool Value) { Link.ReadOnly = Value; }
    TField* Field() const { return Link.Field(); }
    const QStringList& Items() const { return ItemList; }
    void SetItems(const QStringList& Value);
    // Held for the screens; the binding does not use them.
    const QStringList& Values() const { return ValueList; }
    void SetValues(const QStringList& Value);
    int Columns() const { return ColumnCount; }
    void SetColumns(int Value);
    int ItemIndex() const { return Selected; }
    int Value() const { return CurrentValue; }

    // A click of the user on a button: edit mode first; a refusal keeps the old selection.
    void ClickButton(int Index);
    void UpdateRecord() { Link.UpdateRecord(); }
    void DoExit();
    TNotifyEvent OnChange, OnClick;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void BuildButtons();
    void DataChange();
    void SetValue(int Value);
    void Select(int Index);
    TFieldDataLink Link;
    QButtonGroup Buttons;
    QStringList ItemList;
    QStringList ValueList;
    int ColumnCount = 1;
    int CurrentValue = 0;
    bool InSetValue = false;
    int Selected = -1;
};
