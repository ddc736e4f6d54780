#pragma once
// Labels, framed static text and the framed panel.
#include "lib/jximports/controls/JXCGrahpic.h"
#include "lib/jximports/controls/JXDrag.h"

#include "platform/engine/TDataSource.h"

#include <QPointer>

class QShortcut;

class TJXCustomLabel : public TJXCustomGraphicControl {
    Q_OBJECT
public:
    explicit TJXCustomLabel(QWidget* Parent = nullptr);

    // The control that the label's "&" letter focuses; cleared when it goes.
    // A form names it (a buddy by name, found in the label's window when the
    // letter is typed), since the control may be made after the label.
    QWidget* FocusControl() const;
    void SetFocusControl(QWidget* Value);
    QString FocusControlName() const { return FFocusControl ? FFocusControl->objectName() : FFocusControlName; }
    void SetFocusControlName(const QString& Name);
    // The name as a form sets it: once the form is ready (the designer's
    // property editor) a name no control of the form bears is refused.
    void SetFocusControlFromForm(const QString& Name);
    void SetShowAccelChar(bool Value) override;

    // The typed accelerator letter Key: moves the focus and answers true when
    // the label is enabled, shows accelerators and its letter matches.
    bool DialogChar(QChar Key);

protected:
    void TextChanged() override;

private:
    // The "&" letter is claimed for the window only while it has somewhere
    // to go; otherwise Alt with that letter stays free for other controls.
    void UpdateAccelerator();
    QPointer<QWidget> FFocusControl;
    QString FFocusControlName;
    QShortcut* Accelerator;
};

class TJXLabel : public TJXCustomLabel {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(QColor BorderColor READ BorderColorAsColor WRITE SetBorderColorAsColor)
    JX_COLOR_PROPERTY(BorderColor, SetBorderColor)
    Q_PROPERTY(int BorderIndent READ BorderIndent WRITE SetBorderIndent)
    Q_PROPERTY(int BorderOutdent READ BorderOutdent WRITE SetBorderOutdent)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(JXChoices::TJXEdgeBorders BorderEdges READ BorderEdges WRITE SetBorderEdges)
    Q_PROPERTY(JXChoices::TJXBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(JXChoices::TJXCAHorz CaptionAlignHorz READ CaptionAlignHorz WRITE SetCaptionAlignHorz)
    Q_PROPERTY(JXChoices::TJXCAVert CaptionAlignVert READ CaptionAlignVert WRITE SetCaptionAlignVert)
    Q_PROPERTY(JXChoices::TJXCStyle CaptionStyle READ CaptionStyle WRITE SetCaptionStyle)
    Q_PROPERTY(JXChoices::TJXCType CaptionType READ CaptionType WRITE SetCaptionType)
    Q_PROPERTY(int CaptionIndentHorz READ CaptionIndentHorz WRITE SetCaptionIndentHorz)
    Q_PROPERTY(int CaptionIndentVert READ CaptionIndentVert WRITE SetCaptionIndentVert)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(QString FocusControl READ FocusControlName WRITE SetFocusControlFromForm)
public:
    explicit TJXLabel(QWidget* Parent = nullptr) : TJXCustomLabel(Parent) {}
    // DragMode, DragCursor and the drag events.
    TDragSupport Drag{this};
    JX_PUBLISH(AutoSize)
    JX_PUBLISH(ShowAccelChar)
    JX_PUBLISH_BORDER_AND_CAPTION
};

// A label that shows the display text of one field of a data set.
class TJXDBLabel : public TJXCustomLabel {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(QColor BorderColor READ BorderColorAsColor WRITE SetBorderColorAsColor)
    JX_COLOR_PROPERTY(BorderColor, SetBorderColor)
    Q_PROPERTY(int BorderIndent READ BorderIndent WRITE SetBorderIndent)
    Q_PROPERTY(int BorderOutdent READ BorderOutdent WRITE SetBorderOutdent)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(JXChoices::TJXEdgeBorders BorderEdges READ BorderEdges WRITE SetBorderEdges)
    Q_PROPERTY(JXChoices::TJXBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(JXChoices::TJXCAHorz CaptionAlignHorz READ CaptionAlignHorz WRITE SetCaptionAlignHorz)
    Q_PROPERTY(JXChoices::TJXCAVert CaptionAlignVert READ CaptionAlignVert WRITE SetCaptionAlignVert)
    Q_PROPERTY(JXChoices::TJXCStyle CaptionStyle READ CaptionStyle WRITE SetCaptionStyle)
    Q_PROPERTY(JXChoices::TJXCType CaptionType READ CaptionType WRITE SetCaptionType)
    Q_PROPERTY(int CaptionIndentHorz READ CaptionIndentHorz WRITE SetCaptionIndentHorz)
    Q_PROPERTY(int CaptionIndentVert READ CaptionIndentVert WRITE SetCaptionIndentVert)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TJXDBLabel(QWidget* Parent = nullptr);
    ~TJXDBLabel() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* Value);
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& Value);
    TField* GetField() const { return FDataLink.Field(); }
    TFieldDataLink& DataLink() { return FDataLink; }

    // Set by the form designer: without a field the label then shows its own
    // name, so it can be told apart on the form.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

    // The field's display text while the link is active; without a field the
    // label's name while it is designed; else empty.
    QString GetFieldText() const;
    void DataChange();

    TDragSupport Drag{this};
    JX_PUBLISH(AutoSize)
    JX_PUBLISH(ShowAccelChar)
    JX_PUBLISH_BORDER_AND_CAPTION

protected:
    void Loaded() override;

private:
    TFieldDataLink FDataLink;
    bool FDesigning = false;
};

class TJXStaticText : public TJXCustomGraphicControl {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QColor BorderColor READ BorderColorAsColor WRITE SetBorderColorAsColor)
    JX_COLOR_PROPERTY(BorderColor, SetBorderColor)
    Q_PROPERTY(int BorderIndent READ BorderIndent WRITE SetBorderIndent)
    Q_PROPERTY(int BorderOutdent READ BorderOutdent WRITE SetBorderOutdent)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(JXChoices::TJXEdgeBorders BorderEdges READ BorderEdges WRITE SetBorderEdges)
    Q_PROPERTY(JXChoices::TJXBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(JXChoices::TJXCAHorz CaptionAlignHorz READ CaptionAlignHorz WRITE SetCaptionAlignHorz)
    Q_PROPERTY(JXChoices::TJXCAVert CaptionAlignVert READ CaptionAlignVert WRITE SetCaptionAlignVert)
    Q_PROPERTY(JXChoices::TJXCStyle CaptionStyle READ CaptionStyle WRITE SetCaptionStyle)
    Q_PROPERTY(JXChoices::TJXCType CaptionType READ CaptionType WRITE SetCaptionType)
    Q_PROPERTY(int CaptionIndentHorz READ CaptionIndentHorz WRITE SetCaptionIndentHorz)
    Q_PROPERTY(int CaptionIndentVert READ CaptionIndentVert WRITE SetCaptionIndentVert)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TJXStaticText(QWidget* Parent = nullptr);
    JX_PUBLISH(AutoSize)
    JX_PUBLISH_BORDER_AND_CAPTION

    TNotifyEvent OnResize;

protected:
    void resizeEvent(QResizeEvent* Event) override;
};

class TJXPanel : public TJXCustomControl {
    Q_OBJECT
    Q_PROPERTY(bool ShowCaption READ ShowCaption WRITE SetShowCaption)
    Q_PROPERTY(QColor BorderColor READ BorderColorAsColor WRITE SetBorderColorAsColor)
    JX_COLOR_PROPERTY(BorderColor, SetBorderColor)
    Q_PROPERTY(int BorderIndent READ BorderIndent WRITE SetBorderIndent)
    Q_PROPERTY(int BorderOutdent READ BorderOutdent WRITE SetBorderOutdent)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(JXChoices::TJXEdgeBorders BorderEdges READ BorderEdges WRITE SetBorderEdges)
    Q_PROPERTY(JXChoices::TJXBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(JXChoices::TJXCAHorz CaptionAlignHorz READ CaptionAlignHorz WRITE SetCaptionAlignHorz)
    Q_PROPERTY(JXChoices::TJXCAVert CaptionAlignVert READ CaptionAlignVert WRITE SetCaptionAlignVert)
    Q_PROPERTY(JXChoices::TJXCStyle CaptionStyle READ CaptionStyle WRITE SetCaptionStyle)
    Q_PROPERTY(JXChoices::TJXCType CaptionType READ CaptionType WRITE SetCaptionType)
    Q_PROPERTY(int CaptionIndentHorz READ CaptionIndentHorz WRITE SetCaptionIndentHorz)
    Q_PROPERTY(int CaptionIndentVert READ CaptionIndentVert WRITE SetCaptionIndentVert)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TJXPanel(QWidget* Parent = nullptr);
    // DragMode, DragCursor and the drag events.
    TDragSupport Drag{this};
    JX_PUBLISH(ShowCaption)
    JX_PUBLISH_BORDER_AND_CAPTION
};
