#pragma once
// A timer as the class library's: switched on, it ticks every interval; an
// interval of 0 keeps it switched on but silent until a real interval comes.
// (Qt's timer of 0 ms ticks at every turn of the event loop and keeps a
// processor busy, also in the form designer.)
#include <QObject>
#include <QTimer>

class TIntervalTimer : public QObject {
    Q_OBJECT
public:
    explicit TIntervalTimer(QObject* Parent = nullptr);

    // Switched on, whether or not it ticks.
    bool isActive() const { return FOn; }
    // Really ticking: switched on with an interval above 0.
    bool Ticking() const { return FTimer.isActive(); }
    int interval() const { return FTimer.interval(); }
    void setInterval(int Milliseconds);
    void start();
    void start(int Milliseconds);
    void stop();

signals:
    void timeout();

private:
    void Apply();

    QTimer FTimer;
    bool FOn = false;
};
