#pragma once
// One field of a data set shown as a scrollable list of rows, the data set's
// current record being the selected row: the list, the same list in a pop-up
// window, and a one-line box that drops that pop-up down. Moving the
// selection moves the data set's cursor.
//
// The list shows a window of RowCount records around the cursor, as the
// class library's record buffers did: the window moves only as far as it
// must to keep the current record inside, and stays full where the data set
// allows. Rows are read beside the cursor (VisitRows), so painting never
// moves it and reads one window per paint.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"
#include "platform/engine/TDataSource.h"
#include "platform/os/TDateTime.h"

#include <QAbstractSlider>
#include <QStringList>
#include <QWidget>

#include <functional>

class QScrollBar;
class TJXDBListBoxEx;

enum TScrollBarTypes { sbNone, sbNecessary, sbAlways };
// Scoped: the other controls' border styles use the same names.
enum class TJXDBBorderStyle { bsNone, bsSingle };

using TRecordChangedEvent = std::function<void(QObject* Sender, int RecNo)>;

// The list's link: record changes and update requests go to the list, and it
// keeps the record window (BufferCount records from WindowTop, the current
// one at ActiveRecord).
class TJXDataLink : public TFieldDataLink {
public:
    explicit TJXDataLink(TJXDBListBoxEx& List) : Owner(&List) {}
    ~TJXDataLink() override { Owner = nullptr; }

    int BufferCount() const { return Buffers; }
    void SetBufferCount(int Value);
    // Window row of the current record; 0 without one.
    int ActiveRecord() const { return Active_; }
    // Records in the window.
    int RecordCount() const { return Count; }
    // Position of the window's first record among the visible rows.
    int WindowTop() const { return Top; }
    // Brings the window up to date with the cursor without moving it.
    void SyncWindow();

protected:
    void ActiveChanged() override;
    void RecordChanged(const TField* Field) override;
    void UpdateData() override;

private:
    TJXDBListBoxEx* Owner;
    int Buffers = 8;
    int Top = 0;
    int Active_ = 0;
    int Count = 0;
};

class TJXDBListBoxEx : public QWidget {
    Q_OBJECT
    Q_PROPERTY(JXChoices::TJXDBBorderStyle BorderStyle READ BorderStyleChoice WRITE SetBorderStyleChoice)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(JXChoices::TScrollBarTypes ScrollBarHorizontal READ ScrollBarHorizontalChoice WRITE SetScrollBarHorizontalChoice)
    Q_PROPERTY(JXChoices::TScrollBarTypes ScrollBarVertikal READ ScrollBarVertikalChoice WRITE SetScrollBarVertikalChoice)
    Q_PROPERTY(bool TrackingHorizontal MEMBER TrackingHorizontal)
    Q_PROPERTY(bool TrackingVertikal MEMBER TrackingVertikal)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
public:
    explicit TJXDBListBoxEx(QWidget* Parent = nullptr);
    ~TJXDBListBoxEx() override;

    TDataSource* DataSource() const { return FLink.DataSource(); }
    void SetDataSource(TDataSource* Value);
    QString DataField() const { return FLink.FieldName(); }
    void SetDataField(const QString& Value);
    TJXDataLink& DataLink() { return FLink; }
    TJXDBBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TJXDBBorderStyle Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool Value);
    // 1 to 60.
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    TScrollBarTypes ScrollBarHorizontal() const { return FSBHorizontal; }
    void SetScrollBarHorizontal(TScrollBarTypes Value);
    TScrollBarTypes ScrollBarVertikal() const { return FSBVertikal; }
    void SetScrollBarVertikal(TScrollBarTypes Value);
    JXChoices::TJXDBBorderStyle BorderStyleChoice() const { return JXChoices::TJXDBBorderStyle(BorderStyle()); }
    void SetBorderStyleChoice(JXChoices::TJXDBBorderStyle Value) { SetBorderStyle(TJXDBBorderStyle(Value)); }
    JXChoices::TScrollBarTypes ScrollBarHorizontalChoice() const { return JXChoices::TScrollBarTypes(ScrollBarHorizontal()); }
    void SetScrollBarHorizontalChoice(JXChoices::TScrollBarTypes Value) { SetScrollBarHorizontal(TScrollBarTypes(Value)); }
    JXChoices::TScrollBarTypes ScrollBarVertikalChoice() const { return JXChoices::TScrollBarTypes(ScrollBarVertikal()); }
    void SetScrollBarVertikalChoice(JXChoices::TScrollBarTypes Value) { SetScrollBarVertikal(TScrollBarTypes(Value)); }
    bool TrackingHorizontal = true;
    bool TrackingVertikal = true;
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);

    // Moves the cursor to the window's row Index.
    void SetRecord(int Index);

    // The scroll bars' actions, as the bars send them (thumb tracking with the
    // new position).
    void VScroll(QAbstractSlider::SliderAction Action, int Position = 0);
    void HScroll(QAbstractSlider::SliderAction Action, int Position = 0);

    int HorizontalOffset() const { return FHOffset; }
    int HorizontalMaximum() const { return FHMax; }
    bool Overflow() const { return FOverflow; }
    const QString& SearchText() const { return FSearch; }
    QScrollBar* VerticalBar() const { return FVBar; }
    QScrollBar* HorizontalBar() const { return FHBar; }
    // Inside the border and the scroll bars.
    QRect ClientRect() const;
    // The rows' height: the text height of "O".
    int RowHeight() const;
    // 4 for a 3-D single border, 2 for a flat one, 0 without.
    int BorderSize() const;
    // The window's record index and display text at the last record change.
    int LastIndex() const { return FLastIndex; }
    const QString& LastText() const { return FLastText; }

    TDragSupport Drag{this};
    TRecordChangedEvent OnRecordChanged;
    TRecordChangedEvent OnClick;
    TNotifyEvent OnDblClick, OnEnter, OnExit;

    // The texts of the window's rows, as painted; the link's window must be current.
    QStringList RowTexts() { return WindowTexts(); }
    // A field of an active link is named and found.
    bool Ready() const;

    // From the link.
    void RecordChanged();
    void ResetHorizontal();

protected:
    // The pop-up variant.
    TJXDBListBoxEx(QWidget* Parent, bool Popup);

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void Init();
    TDataSet* Set() const;
    int RecNo() const;
    void MoveBy(int Distance);
    QStringList WindowTexts();
    void PaintRows(QPainter& P);
    void PaintBorder(QPainter& P) const;
    void UpdateScrollBars();
    void ApplyRowCount();
    void PlaceBars();
    void DisabledLook(QScrollBar& Bar);
    void KeyDown(QKeyEvent& Event);
    void KeyPress(const QString& Text, int Key);
    void SelectRowAt(int Y);
    void SetHOffset(int Value);
    void TakeFocus();
    void LineUp();
    void LineDown();

    TJXDataLink FLink{*this};
    TJXDBBorderStyle FBorderStyle = TJXDBBorderStyle::bsSingle;
    bool FCtl3D = true;
    int FRowCount = 8;
    TScrollBarTypes FSBHorizontal = sbNone;
    TScrollBarTypes FSBVertikal = sbNone;
    TColor FColor = clWindow;
    TColor FFontColor = clWindowText;
    int FHOffset = 0;
    int FHMax = 0;
    bool FOverflow = false;
    QString FSearch;
    TDateTime FSearchTime = 0;
    bool FTracking = false;
    int FTrackX = 0;
    bool FFireEvents = true;
    bool FPopup = false;
    int FLastIndex = 0;
    QString FLastText;
    QScrollBar* FVBar;
    QScrollBar* FHBar;
    bool FPressed = false;

    friend class TPopupJXDBListBox;
};

// The list in a frameless window of its own that never takes the focus.
class TPopupJXDBListBox : public TJXDBListBoxEx {
    Q_OBJECT
public:
    explicit TPopupJXDBListBox(QWidget* Owner);
};

class TJXDBComboBoxEx : public QWidget {
    Q_OBJECT
    Q_PROPERTY(JXChoices::TJXDBBorderStyle BorderStyle READ BorderStyleChoice WRITE SetBorderStyleChoice)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(JXChoices::TScrollBarTypes ScrollBarHorizontal READ ScrollBarHorizontalChoice WRITE SetScrollBarHorizontalChoice)
    Q_PROPERTY(JXChoices::TScrollBarTypes ScrollBarVertikal READ ScrollBarVertikalChoice WRITE SetScrollBarVertikalChoice)
    Q_PROPERTY(bool TrackingHorizontal READ TrackingHorizontal WRITE SetTrackingHorizontal)
    Q_PROPERTY(bool TrackingVertikal READ TrackingVertikal WRITE SetTrackingVertikal)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
public:
    explicit TJXDBComboBoxEx(QWidget* Parent = nullptr);
    ~TJXDBComboBoxEx() override;

    TJXDBBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TJXDBBorderStyle Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    TDataSource* DataSource() const { return FPopup->DataSource(); }
    void SetDataSource(TDataSource* Value);
    QString DataField() const { return FPopup->DataField(); }
    void SetDataField(const QString& Value);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool Value);
    // Kept by the box: a drop-down over fewer records shows fewer rows
    // without changing it.
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    TScrollBarTypes ScrollBarHorizontal() const { return FPopup->ScrollBarHorizontal(); }
    void SetScrollBarHorizontal(TScrollBarTypes Value) { FPopup->SetScrollBarHorizontal(Value); }
    TScrollBarTypes ScrollBarVertikal() const { return FPopup->ScrollBarVertikal(); }
    void SetScrollBarVertikal(TScrollBarTypes Value) { FPopup->SetScrollBarVertikal(Value); }
    bool TrackingHorizontal() const { return FPopup->TrackingHorizontal; }
    void SetTrackingHorizontal(bool Value) { FPopup->TrackingHorizontal = Value; }
    bool TrackingVertikal() const { return FPopup->TrackingVertikal; }
    void SetTrackingVertikal(bool Value) { FPopup->TrackingVertikal = Value; }
    JXChoices::TJXDBBorderStyle BorderStyleChoice() const { return JXChoices::TJXDBBorderStyle(BorderStyle()); }
    void SetBorderStyleChoice(JXChoices::TJXDBBorderStyle Value) { SetBorderStyle(TJXDBBorderStyle(Value)); }
    JXChoices::TScrollBarTypes ScrollBarHorizontalChoice() const { return JXChoices::TScrollBarTypes(ScrollBarHorizontal()); }
    void SetScrollBarHorizontalChoice(JXChoices::TScrollBarTypes Value) { SetScrollBarHorizontal(TScrollBarTypes(Value)); }
    JXChoices::TScrollBarTypes ScrollBarVertikalChoice() const { return JXChoices::TScrollBarTypes(ScrollBarVertikal()); }
    void SetScrollBarVertikalChoice(JXChoices::TScrollBarTypes Value) { SetScrollBarVertikal(TScrollBarTypes(Value)); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);

    int SelectedItem() const { return FPopup->LastIndex(); }
    QString SelectedText() const { return FPopup->LastText(); }
    // Sets the data set's record number.
    void SetRecord(int Index);
    void DropDown();
    void CloseUp();
    bool DroppedDown() const { return FDropped; }
    TPopupJXDBListBox& PopupList() const { return *FPopup; }
    // Whether the drop-down button works: a field of an active, non-empty data set.
    bool ButtonActive() const;
    QRect TextArea() const;
    int HorizontalOffset() const { return FHOffset; }
    int HorizontalMaximum() const { return FHMax; }
    // In the form designer a box without text shows its name.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

    TDragSupport Drag{this};
    TRecordChangedEvent OnRecordChanged;
    TNotifyEvent OnClick, OnDropDown, OnCloseUp, OnEnter, OnExit;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    int BorderSize() const;
    int ButtonWidth() const;
    bool OverButton(int X) const;
    void ApplyHeight();
    void SetHOffset(int Value);
    bool FDesigning = false;

    TPopupJXDBListBox* FPopup;
    TJXDBBorderStyle FBorderStyle = TJXDBBorderStyle::bsSingle;
    bool FCtl3D = true;
    int FRowCount = 8;
    TColor FColor = clWindow;
    TColor FFontColor = clWindowText;
    bool FDropped = false;
    bool FButtonPressed = false;
    bool FTracking = false;
    int FTrackX = 0;
    int FHOffset = 0;
    int FHMax = 0;
};
