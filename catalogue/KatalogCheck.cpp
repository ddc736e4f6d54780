/*
 * Keeps a check box and one database field in step: the link's events redraw the box through
 * DataChange, and a click goes through Clicked into the field or, if the field can't take it, back
 * to DataChange.
 */
#include "catalogue/KatalogCheck.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "platform/engine/TField.h"

TKatalogCheck::TKatalogCheck(const QString& Caption, QWidget* Parent) : QCheckBox(Caption, Parent)
{
    Link.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    Link.OnActiveChange = [this](TFieldDataLink&) { DataChange(); };
    connect(this, &QCheckBox::clicked, this, [this](bool On) { AtControlEdge([&] { Clicked(On); }); });
}

void TKatalogCheck::SetDataField(const QString& Value)
{
    Link.SetFieldName(Value);
    DataChange();
}

void TKatalogCheck::DataChange()
{
    Showing = true;
    const TField* F = Link.Field();
    // A missing field or a null shows as unchecked; in a number field each value but 0 shows as
    // checked, so 2 does too.
    setChecked(F && !F->IsNull() && (F->DataType() == ftBoolean ? F->AsBoolean() : F->AsFloat() != 0));
    Showing = false;
}

void TKatalogCheck::Clicked(bool On)
{
    if (Showing)
        return;
    TDataSource* Quelle = Link.DataSource();
    TField* F = Link.Field();
    if (ReadOnly || !Quelle || !F || !Quelle->DataSet() || !Quelle->DataSet()->Active()
        || Quelle->DataSet()->IsEmpty()) {
        DataChange();
        return;
    }
    try {
        Quelle->Edit();
        if (F->DataType() == ftBoolean)
            F->SetAsBoolean(On);
        else
            F->SetAsInteger(On ? 1 : 0);
    } catch (...) {
        // Qt has flipped the box before the click arrives here, so a failed edit must set it back
        // to the field's value.
        DataChange();
        throw;
    }
}
