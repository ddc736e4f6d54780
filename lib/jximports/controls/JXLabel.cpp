/*
 * Builds the label, data label, static text and panel controls on shared base classes that hold
 * the caption and border settings. A label can forward its "&" letter to another control, held
 * either as a pointer or as a name looked up on use. Changes to the caption, target or accelerator
 * setting go through UpdateAccelerator, and the shortcut then ends in DialogChar, which checks
 * again before moving the focus. The data label routes field, link and designer changes through
 * DataChange, which rewrites the caption.
 */
#include "lib/jximports/controls/JXLabel.h"

#include "lib/jximports/controls/FormReference.h"

#include <QKeySequence>
#include <QShortcut>

TJXCustomLabel::TJXCustomLabel(QWidget* Parent)
    : TJXCustomGraphicControl(Parent), Accelerator(new QShortcut(this))
{
    SetAutoSize(true);
    setGeometry(0, 0, 65, 15);
    SetBorderStyle(bsNone);
    SetShowAccelChar(true);
    SetShowCaption(true);
    SetParentColor(true);
    Accelerator->setContext(Qt::WindowShortcut);
    connect(Accelerator, &QShortcut::activated, this, [this] {
        // The letter is read from the caption again: "&Name" gives Alt+N, and key() drops the Alt,
        // so DialogChar receives N.
        const QKeySequence Key = QKeySequence::mnemonic(GetCaption());
        if (!Key.isEmpty())
            DialogChar(QChar(Key[0].key()));
    });
}

void TJXCustomLabel::TextChanged()
{
    UpdateAccelerator();
    TJXCustomGraphicControl::TextChanged();
}

QWidget* TJXCustomLabel::FocusControl() const
{
    if (FFocusControl || FFocusControlName.isEmpty())
        return FFocusControl;
    // The search runs on each call, so it finds controls made after the name was set. The label
    // skips itself in case it bears the same name.
    for (QWidget* W : window()->findChildren<QWidget*>(FFocusControlName))
        if (W != this)
            return W;
    return nullptr;
}

void TJXCustomLabel::SetFocusControlName(const QString& Name)
{
    // Must come before the assignment, because SetFocusControl clears the stored name.
    SetFocusControl(nullptr);
    FFocusControlName = Name;
    UpdateAccelerator();
}

void TJXCustomLabel::SetFocusControlFromForm(const QString& Name)
{
    WritePublished([&] {
        // The check throws before anything is stored, so a refused name leaves the old target in
        // place. An empty name passes and removes the target.
        if (!BeingBuilt(*this) && !Name.isEmpty() && !FormControlNamed(*this, Name))
            throw EPropertyError();
        SetFocusControlName(Name);
    });
}

void TJXCustomLabel::SetFocusControl(QWidget* Value)
{
    FFocusControlName.clear();
    // Without this, the destruction of a former target would clear the new one.
    if (FFocusControl)
        disconnect(FFocusControl, &QObject::destroyed, this, nullptr);
    FFocusControl = Value;
    if (FFocusControl)
        connect(FFocusControl, &QObject::destroyed, this, [this] {
            FFocusControl = nullptr;
            UpdateAccelerator();
        });
    UpdateAccelerator();
}

void TJXCustomLabel::SetShowAccelChar(bool Value)
{
    TJXCustomGraphicControl::SetShowAccelChar(Value);
    UpdateAccelerator();
}

void TJXCustomLabel::UpdateAccelerator()
{
    // Called from the base constructor's writers before the shortcut exists.
    if (!Accelerator)
        return;
    const bool Somewhere = FFocusControl || !FFocusControlName.isEmpty();
    Accelerator->setKey(Somewhere && ShowAccelChar() ? QKeySequence::mnemonic(GetCaption()) : QKeySequence());
}

bool TJXCustomLabel::DialogChar(QChar Key)
{
    QWidget* Target = FocusControl();
    if (!Target || !isEnabled() || !ShowAccelChar())
        return false;
    const QKeySequence Own = QKeySequence::mnemonic(GetCaption());
    // Both sides are upper-cased, so a typed n matches "&Name".
    if (Own.isEmpty() || QChar(Own[0].key()).toUpper() != Key.toUpper())
        return false;
    if (!Target->isEnabled() || Target->focusPolicy() == Qt::NoFocus)
        return false;
    Target->setFocus(Qt::ShortcutFocusReason);
    return true;
}

TJXDBLabel::TJXDBLabel(QWidget* Parent) : TJXCustomLabel(Parent)
{
    SetAutoSize(false);
    SetShowAccelChar(false);
    FDataLink.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    FDataLink.OnActiveChange = [this](TFieldDataLink&) { DataChange(); };
    // The designer names a control after creating it.
    connect(this, &QObject::objectNameChanged, this, [this] {
        if (FDesigning)
            DataChange();
    });
}

TJXDBLabel::~TJXDBLabel()
{
    // FDataLink is destroyed after this body, so its callbacks must no longer reach a label that
    // is partly gone.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnActiveChange = nullptr;
}

void TJXDBLabel::SetDataSource(TDataSource* Value)
{
    FDataLink.SetDataSource(Value);
    DataChange();
}

void TJXDBLabel::SetDataField(const QString& Value)
{
    FDataLink.SetFieldName(Value);
    DataChange();
}

void TJXDBLabel::SetDesigning(bool Value)
{
    FDesigning = Value;
    DataChange();
}

QString TJXDBLabel::GetFieldText() const
{
    // A field on an inactive link gives empty text even while designing; the name appears only
    // when there is no field.
    if (TField* Field = FDataLink.Field())
        return FDataLink.Active() ? Field->DisplayText() : QString();
    return FDesigning ? objectName() : QString();
}

void TJXDBLabel::DataChange()
{
    SetCaption(GetFieldText());
}

void TJXDBLabel::Loaded()
{
    TJXCustomLabel::Loaded();
    if (FDesigning)
        DataChange();
}

TJXStaticText::TJXStaticText(QWidget* Parent) : TJXCustomGraphicControl(Parent)
{
    SetBorderStyle(bsCtl3D);
    SetColor(clBtnFace);
    SetShowAccelChar(false);
    SetShowCaption(true);
    setGeometry(0, 0, 185, 41);
}

void TJXStaticText::resizeEvent(QResizeEvent* Event)
{
    TJXCustomGraphicControl::resizeEvent(Event);
    // The event fires after the base class has handled the new size, and not while loading.
    if (OnResize && !Loading())
        OnResize(this);
}

TJXPanel::TJXPanel(QWidget* Parent) : TJXCustomControl(Parent)
{
    SetShowAccelChar(false);
    SetShowCaption(true);
    setGeometry(0, 0, 185, 41);
}
