#pragma once
// OLE automation servers: an object is created by its ProgID and its methods
// are called by name with variant arguments. Linux has no automation servers,
// so the automation in place by default refuses every creation the way a
// missing server is refused; tests put a double in its place.
#include "platform/os/Exception.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// A failed creation or call: the server is missing or the method failed.
class EOleError : public Exception {
public:
    using Exception::Exception;
};

class TAutomationObject {
public:
    virtual ~TAutomationObject() = default;
    // Raises EOleError when the call fails.
    virtual QVariant Invoke(const QString& Method, const QVariantList& Arguments = {}) = 0;
};

class TOleAutomation {
public:
    virtual ~TOleAutomation() = default;
    // Raises EOleError when no server is registered under the ProgID.
    virtual std::shared_ptr<TAutomationObject> CreateOleObject(const QString& ProgId) = 0;
};

TOleAutomation& OleAutomation();
// nullptr puts the default back.
void SetOleAutomation(TOleAutomation* Automation);

// Records every creation and call ("create: progid", "call: Method(arg, ...)";
// a list argument is written in brackets). Creation fails while
// FailCreate is set; a call of a method named in FailingMethods fails.
class TOleAutomationDouble : public TOleAutomation {
public:
    QStringList Calls;
    bool FailCreate = false;
    QStringList FailingMethods;
    int Created = 0;
    // Answers a call once it is recorded (tests script a server with it);
    // unset, every call answers an empty variant.
    std::function<QVariant(const QString& Method, const QVariantList& Arguments)> Answer;
    std::shared_ptr<TAutomationObject> CreateOleObject(const QString& ProgId) override;
};
