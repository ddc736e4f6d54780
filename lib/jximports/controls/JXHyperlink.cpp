/*
 * Styles a label as a link and hands its completed address to the desktop on a left press or on a
 * click, as FExecuteOn says. The caption and link setters derive the link type from the text, and
 * all three address setters refresh the hint while it is empty or still a generated one. They must
 * compare it with the old values before storing new ones. During loading they just store what they
 * are given.
 */
#include "lib/jximports/controls/JXHyperlink.h"

#include <QDesktopServices>
#include <QUrl>

TJXHyperlink::TJXHyperlink(QWidget* Parent) : TJXCustomGraphicControl(Parent)
{
    setCursor(Qt::PointingHandCursor);
    SetFontColor(RGBColor(0, 0, 255));
    QFont F = font();
    F.setUnderline(true);
    setFont(F);
    SetShowAccelChar(false);
    SetShowCaption(true);
    SetParentColor(true);
}

QString TJXHyperlink::CompleteLink(const QString& Text, TJXHLLinkType Type)
{
    if (Type == ltURL)
        return Text.toUpper().contains(QStringLiteral("://")) ? Text : QStringLiteral("http://") + Text;
    return Text.toUpper().contains(QStringLiteral("MAILTO:")) ? Text : QStringLiteral("mailto:") + Text;
}

TJXHLLinkType TJXHyperlink::TypeOf(const QString& Address)
{
    return Address.contains(QLatin1Char('@')) ? ltMail : ltURL;
}

void TJXHyperlink::SetCaption(const QString& Value)
{
    // Once FLink is set, it decides type and hint, and the caption is mere display text.
    if (!Loading() && FLink.isEmpty()) {
        const TJXHLLinkType NewType = TypeOf(Value);
        if (Hint().isEmpty() || Hint() == CompleteLink(Caption(), FLinkType))
            SetHint(CompleteLink(Value, NewType));
        FLinkType = NewType;
    }
    TJXCustomGraphicControl::SetCaption(Value);
}

void TJXHyperlink::SetLink(const QString& Value)
{
    if (!Loading() && !Value.isEmpty()) {
        const TJXHLLinkType NewType = TypeOf(Value);
        if (Hint().isEmpty() || Hint() == CompleteLink(Caption(), FLinkType) ||
            Hint() == CompleteLink(FLink, FLinkType))
            SetHint(CompleteLink(Value, NewType));
        FLinkType = NewType;
    }
    FLink = Value;
}

void TJXHyperlink::SetLinkType(TJXHLLinkType Value)
{
    if (!Loading()) {
        const QString Address = !FLink.isEmpty() ? FLink : Caption();
        if (!Address.isEmpty() && (Hint().isEmpty() || Hint() == CompleteLink(Address, FLinkType)))
            SetHint(CompleteLink(Address, Value));
    }
    FLinkType = Value;
}

bool TJXHyperlink::MayOpen(const QString& Target)
{
    const QString Scheme = QUrl(Target).scheme();
    for (const char* Allowed : {"http", "https", "mailto"})
        if (Scheme.compare(QLatin1String(Allowed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TJXHyperlink::Execute()
{
    const QString Target = CompleteLink(FLink.isEmpty() ? GetCaption() : FLink, FLinkType);
    if (MayOpen(Target))
        QDesktopServices::openUrl(QUrl(Target));
}

void TJXHyperlink::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TJXCustomGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && FExecuteOn == eoMouseDown)
        Execute();
}

void TJXHyperlink::Click()
{
    TJXCustomGraphicControl::Click();
    // MouseDown tests for the other FExecuteOn value, so a press and its click do not both open
    // the link.
    if (FExecuteOn == eoMouseClick)
        Execute();
}
