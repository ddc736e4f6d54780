#pragma once
// F1 anywhere in the application: the focus widget (else the active window)
// and its parents are asked for the first non-zero help context, which goes
// to the handler. The key is used up only when the handler showed help.
#include <QObject>

#include <functional>

class THelpKeyFilter : public QObject {
public:
    using THandler = std::function<bool(int HelpContext)>;
    explicit THelpKeyFilter(THandler Handler, QObject* Parent = nullptr);

    // The context F1 would ask for now; 0 when none.
    static int CurrentHelpContext();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    THandler Handler;
};
