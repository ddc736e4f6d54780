#pragma once
// An owner-drawn check box with its own geometry (box side, indents, caption
// alignment), a box colour, a read-only mode and three states; and the same
// bound to a field.
#include "lib/jximports/controls/CaptionFit.h"
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"
#include "lib/jximports/controls/KeyEvents.h"
#include "platform/engine/TDataSource.h"
#include "platform/os/TAlignment.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QPainter;

// Scoped: the names repeat those of the framed controls' border styles.

// The 13 × 13 box of a check box at Box.topLeft(): with ThreeD two rings in
// the 3-D colours, else a black frame (one pixel in for Single); the interior
// in BoxColor, or the button face while pushed; the mark of the state.
void DrawCheckBox(QPainter& P, QPoint Box, TCheckBoxState State, bool Enabled, bool Pushed,
                  bool ThreeD, bool Single, const QPalette& Palette, TColor BoxColor);

class TJXCustomCheckBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(QColor BoxColor READ BoxColorAsColor WRITE SetBoxColorAsColor)
    JX_COLOR_PROPERTY(BoxColor, SetBoxColor)
    Q_PROPERTY(bool Checked READ GetChecked WRITE SetChecked STORED false)
    Q_PROPERTY(int BorderIndent READ BorderIndent WRITE SetBorderIndent)
    Q_PROPERTY(int BoxIndent READ BoxIndent WRITE SetBoxIndent)
    Q_PROPERTY(int CaptionIndent READ CaptionIndent WRITE SetCapIndent)
    Q_PROPERTY(TextAlignment::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(JXChoices::TCBBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TextAlignment::TAlignment CaptionAlign READ CaptionAlign WRITE SetCapAlign)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
public:
    explicit TJXCustomCheckBox(QWidget* Parent = nullptr);

    static constexpr int BoxSize = 13;

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    uint16_t BorderIndent() const { return FBorderIndent; }
    void SetBorderIndent(uint16_t Value);
    TCBBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TCBBorderStyle Value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value);
    TColor BoxColor() const { return FBoxColor; }
    void SetBoxColor(TColor Value);
    uint16_t BoxIndent() const { return FBoxIndent; }
    void SetBoxIndent(uint16_t Value);
    TAlignment CaptionAlign() const { return FCaptionAlign; }
    void SetCapAlign(TAlignment Value);
    uint16_t CaptionIndent() const { return FCaptionIndent; }
    void SetCapIndent(uint16_t Value);
    TCheckBoxState CheckState() const { return FCheckState; }
    // Grayed while AllowGrayed is false raises EPropertyError.
    virtual void SetCheckState(TCheckBoxState Value);
    bool ReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetChecked() const { return FCheckState == cbChecked; }
    void SetChecked(bool Value) { SetCheckState(Value ? cbChecked : cbUnchecked); }

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Value) { setToolTip(Value); }

    // Keeps the height while AutoSize; repaints after every change.
    void SetBounds(int Left, int Top, int Width, int Height);
    // The caption as painted: cut to its room, and its rectangle.
    QString FittedCaption() const;
    QRect TextRect() const;
    QPoint BoxOrigin() const;

    virtual void Toggle();
    virtual void Click();

    // DragMode, DragCursor and the drag events.
    // Shown on the context-menu event.
    QPointer<QMenu> PopupMenu;
    TDragSupport Drag{this};
    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

protected:
    // Stores a state and fires OnChange, without the data-aware box's rules.
    void StoreCheckState(TCheckBoxState Value);
    void AdjustHeight();
    int AvailableWidth() const;

    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    void GrabAccelerator();
    // Widens a box left at its default width until the caption shows whole.
    void FitCaption();

    TDefaultSize FDefaultSize{*this, 100, 17};
    bool FSpaceDown = false;
    bool FPressed = false;
    int FShortcut = 0;
    bool FAutoSize = false;
    TAlignment FAlignment = taRightJustify;
    uint16_t FBorderIndent = 0;
    TCBBorderStyle FBorderStyle = TCBBorderStyle::bsSingle;
    bool FAllowGrayed = false;
    TColor FBoxColor = clWindow;
    uint16_t FBoxIndent = 0;
    TAlignment FCaptionAlign = taLeftJustify;
    uint16_t FCaptionIndent = 5;
    TCheckBoxState FCheckState = cbUnchecked;
    bool FReadOnly = false;
    QString FCaption;
    TColor FColor = clBtnFace;
    bool FCtl3D = true;
};

class TJXCheckBox : public TJXCustomCheckBox {
    Q_OBJECT
    Q_PROPERTY(JXChoices::TCheckBoxState CheckState READ CheckState WRITE SetCheckStateFromForm)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    using TJXCustomCheckBox::TJXCustomCheckBox;
    void SetCheckStateFromForm(TCheckBoxState Value) { WritePublished([&] { SetCheckState(Value); }); }
};

// Shows and edits a Boolean field, or a text field against lists of the texts
// that mean checked and unchecked.
class TJXDBCheckBox : public TJXCustomCheckBox {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TJXDBCheckBox(QWidget* Parent = nullptr);
    ~TJXDBCheckBox() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* Value);
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& Value);
    TField* GetField() const { return FDataLink.Field(); }
    TFieldDataLink& DataLink() { return FDataLink; }
    // Entries separated by ";"; the first one is written.
    QString ValueChecked() const { return FValueChecked; }
    void SetValueChecked(const QString& Value);
    QString ValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const QString& Value);
    void SetReadOnly(bool Value) override;

    // Only when the link can edit; the link is then marked modified.
    void SetCheckState(TCheckBoxState Value) override;
    void Toggle() override;
    // The state the field's value stands for.
    TCheckBoxState GetFieldState() const;

protected:
    void DataChange();
    void UpdateData();
    // Writes the record when the box is left; on failure the box keeps the
    // focus and the error is raised again.
    void DoExit();
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    TFieldDataLink FDataLink;
    QString FValueChecked = QStringLiteral("True");
    QString FValueUnchecked = QStringLiteral("False");
};
