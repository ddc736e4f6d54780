#pragma once
// Real message boxes in place of the scripted answers, for the faults that
// only show with a real modal window: the box takes the activation, the user
// presses its first button, and the window under it gets the activation back.
// Every box that shows is counted with its text.
#include "lib/jximports/system/MsgResponder.h"

#include <QObject>
#include <QStringList>

class RealBoxes : public QObject {
public:
    RealBoxes();
    ~RealBoxes() override;
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

    // The texts of the boxes shown so far, in order.
    const QStringList& Texts() const { return Shown; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    MsgResponder* Script;
    QStringList Shown;
};
