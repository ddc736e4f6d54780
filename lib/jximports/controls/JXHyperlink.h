#pragma once
// A label that opens a web or mail address and keeps its hint equal to the
// address it would open, until the user gives it a hint of their own.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/JXCGrahpic.h"


class TJXHyperlink : public TJXCustomGraphicControl {
    Q_OBJECT
    // Its own writer: the caption's address decides the link type and the hint.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Link READ Link WRITE SetLink)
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
    Q_PROPERTY(JXChoices::TJXHLExecuteOn ExecuteOn READ ExecuteOn WRITE SetExecuteOn)
    Q_PROPERTY(JXChoices::TJXHLLinkType LinkType READ LinkType WRITE SetLinkType)
    Q_PROPERTY(JXChoices::TWindowState WindowState READ WindowState WRITE SetWindowState)
    Q_PROPERTY(int CaptionIndentHorz READ CaptionIndentHorz WRITE SetCaptionIndentHorz)
    Q_PROPERTY(int CaptionIndentVert READ CaptionIndentVert WRITE SetCaptionIndentVert)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TJXHyperlink(QWidget* Parent = nullptr);
    JX_PUBLISH(AutoSize)
    JX_PUBLISH_BORDER_AND_CAPTION

    virtual void SetCaption(const QString& Value);
    TJXHLExecuteOn ExecuteOn() const { return FExecuteOn; }
    void SetExecuteOn(TJXHLExecuteOn Value) { FExecuteOn = Value; }
    QString Link() const { return FLink; }
    virtual void SetLink(const QString& Value);
    TJXHLLinkType LinkType() const { return FLinkType; }
    void SetLinkType(TJXHLLinkType Value);
    // Kept for the forms that set it; another program's window state cannot
    // be chosen from here.
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value) { FWindowState = Value; }

    static QString CompleteLink(const QString& Text, TJXHLLinkType Type);
    // Opens Link, or the caption when there is no link. Only web and mail
    // addresses are opened: a "file:" address or another program's scheme in
    // a label must not open local files or start programs.
    void Execute();
    static bool MayOpen(const QString& Target);

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Click() override;

private:
    static TJXHLLinkType TypeOf(const QString& Address);

    TJXHLExecuteOn FExecuteOn = eoMouseDown;
    QString FLink;
    TJXHLLinkType FLinkType = ltURL;
    TWindowState FWindowState = wsNormal;
};
