#pragma once
// The library's combo box as a colour picker: items "name=value" as in the
// colour combo, the name in the edit and a swatch of the chosen colour in
// front of it. Only listed colours are taken.
#include "lib/jximports/controls/JXCombos.h"

// Its drop-down list is the combo's list unchanged.
class TJXCCListBox : public TJXDropDownList {
    Q_OBJECT
public:
    using TJXDropDownList::TJXDropDownList;
};

class TJXComboColor : public TJXCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(bool AllowCancel READ AllowCancel WRITE SetAllowCancel)
    Q_PROPERTY(bool AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)
    Q_PROPERTY(bool AutoSearch READ AutoSearch WRITE SetAutoSearch)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(QCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_PROPERTY(bool ButtonVisible READ ButtonVisible WRITE SetButtonVisible)
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(bool CorrectLeft READ CorrectLeft WRITE SetCorrectLeft)
    Q_PROPERTY(bool CorrectTop READ CorrectTop WRITE SetCorrectTop)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
public:
    explicit TJXComboColor(QWidget* Parent = nullptr);

    // With no item chosen: clNone and an empty name.
    TColor SelColor() const;
    void SetSelColor(TColor Value);
    QString SelColorName() const;
    void SetSelColorName(const QString& Value);
    // Where the swatch is drawn (the edit's coordinates).
    QRect SwatchRect() const;

protected:
    void DoSetEditRect(QRect& Rect) override;
    TJXDropDownList* CreateListBox(QWidget* Owner) override;
    void GetItem(int Index, QString& S) const override;
    bool SetText(int Index) override;
    void showEvent(QShowEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    QRect FSwatch;
    bool FCreated = false;
};
