/*
 * Routes object creation through one replaceable pointer, falling back to an implementation that
 * always throws. With the recording double installed, both creations and the calls on the created
 * objects end up in the double's single Calls list, in the order they happen.
 */
#include "platform/automation/OleAutomation.h"

namespace {
class TNoAutomation : public TOleAutomation {
public:
    std::shared_ptr<TAutomationObject> CreateOleObject(const QString& ProgId) override
    {
        throw EOleError(QStringLiteral("Ungültige Klassenzeichenfolge: ") + ProgId);
    }
};

TOleAutomation* Current = nullptr;

// Recurses into nested lists, so a list of 1 and a list of 2 and 3 becomes "[1, [2, 3]]".
QString ArgumentText(const QVariant& Value)
{
    if (Value.typeId() == QMetaType::QVariantList) {
        QStringList Parts;
        for (const QVariant& Item : Value.toList())
            Parts << ArgumentText(Item);
        return QStringLiteral("[") + Parts.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    return Value.toString();
}

// Holds a plain reference to the double, which must therefore outlive the objects it hands out.
class TRecordedObject : public TAutomationObject {
public:
    explicit TRecordedObject(TOleAutomationDouble& Owner) : Owner(Owner) {}
    QVariant Invoke(const QString& Method, const QVariantList& Arguments) override
    {
        QStringList Parts;
        for (const QVariant& Argument : Arguments)
            Parts << ArgumentText(Argument);
        // Recorded before the failure check, so a failing call also appears in Calls.
        Owner.Calls << QStringLiteral("call: ") + Method + QStringLiteral("(") + Parts.join(QStringLiteral(", ")) +
                           QStringLiteral(")");
        if (Owner.FailingMethods.contains(Method))
            throw EOleError(QStringLiteral("Der RPC-Server ist nicht verfügbar."));
        return Owner.Answer ? Owner.Answer(Method, Arguments) : QVariant();
    }

private:
    TOleAutomationDouble& Owner;
};
}  // namespace

TOleAutomation& OleAutomation()
{
    if (Current)
        return *Current;
    static TNoAutomation None;
    return None;
}

// Ownership stays with the caller, who must keep the object alive until another one or nullptr is
// set.
void SetOleAutomation(TOleAutomation* Automation)
{
    Current = Automation;
}

std::shared_ptr<TAutomationObject> TOleAutomationDouble::CreateOleObject(const QString& ProgId)
{
    // A refused creation is still logged, but does not raise Created.
    Calls << QStringLiteral("create: ") + ProgId;
    if (FailCreate)
        throw EOleError(QStringLiteral("Ungültige Klassenzeichenfolge: ") + ProgId);
    ++Created;
    return std::make_shared<TRecordedObject>(*this);
}
