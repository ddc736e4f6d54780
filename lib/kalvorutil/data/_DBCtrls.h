#pragma once
// The data-aware controls the screens place: a masked edit bound to one field,
// the same with a drop-down button, the button edit without data, a combo box
// and a memo. Each follows its field through a TFieldDataLink: read-only while
// the data set is not editing, asking for edit mode before a change, writing
// back when left and whenever the data set updates its record.
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/DBEditSupport.h"
#include "lib/kalvorutil/controls/UtilChoices.h"
#include "platform/engine/TDataSource.h"
#include "platform/os/TAlignment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

class TSpeedButton;

// A text that does not fit the edit mask.
class EDBEditError : public Exception {
public:
    using Exception::Exception;
};

// The drop-down button inside a button edit: a 16-pixel wide control at the
// right end whose button shows a downward triangle.
class TEditButtonParts {
public:
    explicit TEditButtonParts(QLineEdit& Edit);
    // Places the control for the edit's size and ends the text 2 pixels before it.
    void Place(bool Ctl3D);
    QWidget* Control() const { return ButtonControl; }
    TSpeedButton* Button() const { return ComboButton; }

private:
    QLineEdit& Owner;
    QWidget* ButtonControl;
    TSpeedButton* ComboButton;
};

// The 24 x 12 picture of the button edits: an enabled and a disabled triangle.
QImage EditButtonGlyph();

// MaxLength, AutoSelect, PasswordChar and the like are Qt's own properties
// of the edit (maxLength, echoMode, ...), which Designer shows already.
class T_DBEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(UtilChoices::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
public:
    explicit T_DBEdit(QWidget* Parent = nullptr);
    ~T_DBEdit() override;

    TDataSource* DataSource() const { return Link.DataSource(); }
    void SetDataSource(TDataSource* Value) { Link.SetDataSource(Value); }
    QString DataField() const { return Link.FieldName(); }
    void SetDataField(const QString& Value) { Link.SetFieldName(Value); }
    bool ReadOnly() const { return Link.ReadOnly; }
    void SetReadOnly(bool Value);
    TField* Field() const { return Link.Field(); }
    QString EditMask() const { return Mask; }
    void SetEditMask(const QString& Value);
    bool Ctl3D() const { return Is3D; }
    void SetCtl3D(bool Value);
    // In the form designer an edit without a field shows its name.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);
    // Typed and pasted letters in capitals or small letters only.
    UtilChoices::TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(UtilChoices::TEditCharCase Value) { FCharCase = Value; }

    // Writes the text into the field when it was changed (the data link's update).
    void UpdateRecord() { Link.UpdateRecord(); }
    // Leaving the control: the record is updated; an error selects the whole
    // text, keeps the focus and is raised again.
    void DoExit();
    // A pasted or dropped text: edit mode first, then taken whole when the
    // field accepts each of its characters, else refused with a beep.
    void PasteText(const QString& Text);

    TNotifyEvent AfterUpdateField, OnChange, OnExit;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    virtual void ShowAlignment();
    // Asks for edit mode before a key that changes the text; false drops the key.
    bool EditBeforeKey(QKeyEvent* Event);
    // Text as CharCase has it typed.
    QString InCharCase(const QString& Text) const;

    TFieldDataLink Link;
    bool Is3D = true;

private:
    void DataChange();
    void UpdateData();
    void EditingChange();
    bool InAfterUpdate = false;
    bool FDesigning = false;
    UtilChoices::TEditCharCase FCharCase = UtilChoices::TEditCharCase::ecNormal;
    QString Mask;
    TControlEntry Entry;
};

class T_DBEditButton : public T_DBEdit {
    Q_OBJECT
public:
    explicit T_DBEditButton(QWidget* Parent = nullptr);
    TSpeedButton* Button() const { return Parts.Button(); }
    QWidget* ButtonControl() const { return Parts.Control(); }
    // A press of the button or Alt+Down: a read-only edit only takes the focus.
    void ButtonClick();
    TNotifyEvent OnButtonClick;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TEditButtonParts Parts;
};

class T_EditButton : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
public:
    explicit T_EditButton(QWidget* Parent = nullptr);
    TSpeedButton* Button() const { return Parts.Button(); }
    QWidget* ButtonControl() const { return Parts.Control(); }
    bool Ctl3D() const { return Is3D; }
    void SetCtl3D(bool Value);
    QString EditMask() const { return Mask; }
    void SetEditMask(const QString& Value)
    {
        Mask = Value;
        setInputMask(InputMaskOf(Value));
    }
    void ButtonClick();
    TNotifyEvent OnButtonClick;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TEditButtonParts Parts;
    bool Is3D = true;
    QString Mask;
};

// Items, Sorted, DropDownCount (maxVisibleItems) and the style are Qt's own
// properties of the combo box.
class T_DBComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit T_DBComboBox(QWidget* Parent = nullptr);
    ~T_DBComboBox() override;

    TDataSource* DataSource() const { return Link.DataSource(); }
    void SetDataSource(TDataSource* Value) { Link.SetDataSource(Value); }
    QString DataField() const { return Link.FieldName(); }
    void SetDataField(const QString& Value) { Link.SetFieldName(Value); }
    bool ReadOnly() const { return Link.ReadOnly; }
    void SetReadOnly(bool Value) { Link.ReadOnly = Value; }
    TField* Field() const { return Link.Field(); }
    // Off: a flat one-line frame instead of the sunken one.
    bool Ctl3D() const { return Is3D; }
    void SetCtl3D(bool Value);
    // In the form designer a combo box without a field shows its name.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

    // A choice of the user: edit mode first; a refusal shows the field again.
    void Choose(int Index);
    void UpdateRecord() { Link.UpdateRecord(); }
    void DoExit();
    TNotifyEvent OnChange;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void showPopup() override;
    void hidePopup() override;
    void paintEvent(QPaintEvent* Event) override;

private:
    bool BoundByIndex() const;
    int ChosenIndex() const;
    void DataChange();
    void UpdateData();
    TFieldDataLink Link;
    bool Showing = false;
    bool Dropped = false;
    bool Is3D = true;
    bool FDesigning = false;
    TControlEntry Entry;
};

// WordWrap, ScrollBars and WantTabs are Qt's own properties of the text
// edit (lineWrapMode, the scroll bar policies, tabChangesFocus).
class T_DBMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool AutoDisplay READ AutoDisplay WRITE SetAutoDisplay)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(TextAlignment::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
public:
    explicit T_DBMemo(QWidget* Parent = nullptr);
    ~T_DBMemo() override;

    TDataSource* DataSource() const { return Link.DataSource(); }
    void SetDataSource(TDataSource* Value) { Link.SetDataSource(Value); }
    QString DataField() const { return Link.FieldName(); }
    void SetDataField(const QString& Value) { Link.SetFieldName(Value); }
    bool ReadOnly() const { return Link.ReadOnly; }
    void SetReadOnly(bool Value);
    TField* Field() const { return Link.Field(); }
    bool AutoDisplay() const { return IsAutoDisplay; }
    void SetAutoDisplay(bool Value);
    // The most characters the user can type or paste (0: no limit); a
    // field's value is shown whole.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = std::max(Value, 0); }
    // Off: a flat frame of one line in the text colour instead of the sunken one.
    bool Ctl3D() const { return Is3D; }
    void SetCtl3D(bool Value);
    // The lines' alignment.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // Off: Enter is left to the window (its default button); Ctrl+Enter
    // still starts a new line.
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    // Loads a blob field's text now; nothing when already loaded.
    void LoadMemo();
    void UpdateRecord() { Link.UpdateRecord(); }
    // Drops typing not yet written and shows the field's value again.
    void Reset() { Link.Reset(); }
    // A blob field is written at once; a string field waits for the post.
    void DoExit();
    TNotifyEvent OnChange;
    // In the form designer a memo without a field shows its name.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void insertFromMimeData(const QMimeData* Source) override;

private:
    bool BlobBound() const;
    // Room left for typed or pasted characters under MaxLength.
    int Room() const;
    int FMaxLength = 0;
    void DataChange();
    void UpdateData();
    void EditingChange();
    TFieldDataLink Link;
    TControlEntry Entry;
    bool IsAutoDisplay = true;
    bool Is3D = true;
    bool Loaded = false;
    bool Showing = false;
    TAlignment FAlignment = taLeftJustify;
    bool FWantReturns = true;
    bool FDesigning = false;
};
