#pragma once
// Bound controls of the patient sheet that store a coded value for a shown
// text: value-list combos (fixed lists or the rows of a look-up table), 0/1
// check boxes and the unscaled picture of a blob field.
#include "platform/engine/TDataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

// Shown text and stored value.
using TWertListe = std::vector<std::pair<QString, QVariant>>;

class TDBWertCombo : public QComboBox {
public:
    explicit TDBWertCombo(QWidget* Parent = nullptr);
    void SetDataSource(TDataSource* Value) { Link.SetDataSource(Value); }
    void SetDataField(const QString& Value) { Link.SetFieldName(Value); }
    TField* Field() const { return Link.Field(); }
    // Replaces the list; the field's value is shown again.
    void SetWerte(const TWertListe& Werte);
    const TWertListe& Werte() const { return List; }
    // The rows of a table: Key stored, Shown (and Key before it when
    // ShowKey) shown.
    void FillFrom(TDataSet& Table, const QString& Key, const QString& Shown, bool ShowKey);
    // A user's choice: edit mode first, then the stored value.
    void Choose(int Index);
    // Free text is stored as typed (the editable shade list).
    void SetFreeText(bool Value);
    // Run before the list opens, and once a list that was open has closed;
    // a choice by the wheel or the keys in the closed list runs both too.
    // Qt hides the list also whenever the combo itself is hidden (another
    // page, the window's destruction): that is no close-up, and a step
    // working on the row shown then would work on a row never chosen from.
    std::function<void()> OnDropDown, OnCloseUp;
    // The close-up waits for the event loop's next turn, when the choice has
    // reached the field.
    bool CloseUpNachWahl = false;

protected:
    void focusOutEvent(QFocusEvent* Event) override;
    void showPopup() override;
    void hidePopup() override;

private:
    void DataChange();
    void UpdateData();
    void CloseUp();
    TFieldDataLink Link;
    TWertListe List;
    bool Showing = false;
    bool Offen = false;
};

class TDBWertCheck : public QCheckBox {
public:
    explicit TDBWertCheck(const QString& Caption, QWidget* Parent = nullptr);
    void SetDataSource(TDataSource* Value) { Link.SetDataSource(Value); }
    void SetDataField(const QString& Value) { Link.SetFieldName(Value); }

private:
    void DataChange();
    TFieldDataLink Link;
    bool Showing = false;
};

// The picture of a blob field, shown unscaled; double click is the sheet's.
class TDBBild : public QLabel {
public:
    explicit TDBBild(QWidget* Parent = nullptr);
    void SetDataSource(TDataSource* Value) { Link.SetDataSource(Value); }
    void SetDataField(const QString& Value) { Link.SetFieldName(Value); }
    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    void DataChange();
    TFieldDataLink Link;
};
