#pragma once
// A pseudo-terminal pair as the far end of a serial line: the component under
// test opens the terminal side by its path, the test reads and writes the
// other side. Nothing here blocks: reads and writes take what the pair can
// give at the moment, so tests loop on them through WaitUntil.
#include <QByteArray>
#include <QString>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool IsValid() const { return FMaster >= 0; }
    QString TerminalPath() const { return FPath; }

    // Writes as much of Data as fits now; returns the count written.
    int WriteSome(const char* Data, int Count);
    // Writes all of Data, letting the event loop run while the line is full;
    // false when it did not fit within TimeoutMs.
    bool WriteAll(const QByteArray& Data, int TimeoutMs = 10000);
    // Everything readable now (empty when nothing waits).
    QByteArray ReadAvailable();
    // Reads until Count bytes came or TimeoutMs passed, letting the event loop run.
    QByteArray ReadExactly(int Count, int TimeoutMs = 10000);
    // The handshake the terminal side is set to, as its driver holds it.
    bool HardwareFlow() const;   // RTS/CTS
    bool SoftwareFlow() const;   // XON/XOFF on output and input
    void SetHardwareFlow(bool On);
    // XON/XOFF on output and input, as a terminal line starts.
    void SetSoftwareFlow(bool On);
    bool ParityChecked() const;
    // Speed and stop bits of the line as the terminal side's driver holds
    // them, written "9600 1". (A pseudo-terminal keeps every line at eight
    // data bits without parity, whatever is set, so those cannot be read back.)
    QString SpeedAndStopBits() const;
    // The far end goes away: the terminal side sees its line hang up.
    void CloseFarEnd();

private:
    int FMaster = -1;
    int FKeepOpen = -1;
    QString FPath;
};
