/*
 * Finds controls by name within a window and keeps a reference whose control may not exist yet.
 * SetName assigns at once when the control is found; while the owner is unpolished, an unknown
 * name is parked in FWaiting until Resolve looks it up again.
 */
#include "lib/jximports/controls/FormReference.h"

#include "lib/jximports/controls/ControlTypes.h"

#include <QWidget>

QWidget* FormControlNamed(const QWidget& Owner, const QString& Name)
{
    if (Name.isEmpty())
        return nullptr;
    // With duplicate names the first match other than Owner wins.
    for (QWidget* W : Owner.window()->findChildren<QWidget*>(Name))
        if (W != &Owner)
            return W;
    return nullptr;
}

bool BeingBuilt(const QWidget& Control)
{
    return !Control.testAttribute(Qt::WA_WState_Polished);
}

QString TFormReference::Name(const QWidget* Current) const
{
    return Current ? Current->objectName() : FWaiting;
}

void TFormReference::SetName(QWidget& Owner, const QString& Name, const TAssign& Assign)
{
    if (BeingBuilt(Owner)) {
        FWaiting = Name;
        if (QWidget* Found = FormControlNamed(Owner, Name)) {
            WritePublished([&] { Assign(Found); });
            FWaiting.clear();
        } else {
            WritePublished([&] { Assign(nullptr); });
            // Stored again so that the name still waits whatever Assign did meanwhile.
            FWaiting = Name;
        }
        return;
    }
    WritePublished([&] {
        QWidget* Found = FormControlNamed(Owner, Name);
        // Thrown before Assign and the clearing, so the old state stays.
        if (!Name.isEmpty() && !Found)
            throw EPropertyError();
        Assign(Found);
        FWaiting.clear();
    });
}

void TFormReference::Resolve(const QWidget& Owner, const TAssign& Assign)
{
    if (FWaiting.isEmpty())
        return;
    const QString Name = FWaiting;
    // Cleared before the search, so a second call does nothing.
    FWaiting.clear();
    if (QWidget* Found = FormControlNamed(Owner, Name))
        WritePublished([&] { Assign(Found); });
}
