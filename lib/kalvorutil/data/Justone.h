#pragma once
// Ends a second start of a program: the first start takes a guard named after
// the component's name (objectName) and holds it for the life of the process;
// a later start of this user that finds the guard held posts the registered
// message SendMsg to every listening process and asks the application to
// quit. The component does not listen itself: bringing the running instance
// forward is the business of that program's own listener (ListenForMessage).
//
// A guard that cannot be made (no private runtime folder, or one that other
// users could reach) leaves the start running unguarded and posting nothing,
// as the single-instance guard does: a first start must never end itself.
#include <QObject>
#include <QString>

#include <memory>

class TJustOne : public QObject {
public:
    explicit TJustOne(QObject* Owner = nullptr);
    ~TJustOne() override;

    QString SendMsg;  // name of the message posted by a second start

    // Runs the guard once the component's name and SendMsg are set.
    void Loaded();
    // Posts the registered message to every listener of this user.
    void GoToPreviousInstance();
    // The number registered for SendMsg by Loaded; 0 before.
    quint32 Msg() const { return FMsg; }

private:
    quint32 FMsg = 0;
    struct Impl;
    std::unique_ptr<Impl> d;
};
