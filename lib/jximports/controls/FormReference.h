#pragma once
// A published reference to another control of the same form, which the form
// keeps by that control's name.
#include <QString>

#include <functional>

class QWidget;

// The control of Owner's window that bears Name (not Owner itself); none
// for an empty name or a name no control bears.
QWidget* FormControlNamed(const QWidget& Owner, const QString& Name);

class TFormReference {
public:
    using TAssign = std::function<void(QWidget*)>;
    // What the form keeps: the name of the control referred to, or the name
    // still waiting for its control.
    QString Name(const QWidget* Current) const;
    // Sets the reference by name, as a form does. While the form is being
    // built the control named may come later in it: the name waits until
    // the form is ready (Resolve). Once the form is ready (the designer's
    // property editor) a name that no control of the form bears is refused
    // with the message of a refused property value, and the reference stays
    // as it was; an empty name clears it. Assign may refuse a control too.
    void SetName(QWidget& Owner, const QString& Name, const TAssign& Assign);
    // The form is ready (Owner is polished): a waiting name finds its
    // control; one that finds none is dropped.
    void Resolve(const QWidget& Owner, const TAssign& Assign);

private:
    QString FWaiting;
};

// Whether a form still builds the control (it was never shown).
bool BeingBuilt(const QWidget& Control);
