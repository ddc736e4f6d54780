#pragma once
// A check box bound to one field of the catalogue: a Boolean field takes
// true and false, a number field 1 and 0. A click puts the record into edit
// state first; the box follows the field when the record or binding changes.
#include "platform/engine/TDataSource.h"

#include <QCheckBox>

class TKatalogCheck : public QCheckBox {
public:
    explicit TKatalogCheck(const QString& Caption, QWidget* Parent = nullptr);
    void SetDataSource(TDataSource* Value) { Link.SetDataSource(Value); }
    void SetDataField(const QString& Value);
    QString DataField() const { return Link.FieldName(); }
    TField* Field() const { return Link.Field(); }
    bool ReadOnly = false;

private:
    void DataChange();
    void Clicked(bool On);
    TFieldDataLink Link;
    bool Showing = false;
};
