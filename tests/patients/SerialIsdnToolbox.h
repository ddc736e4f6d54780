#pragma once
// An ISDN toolbox over a serial line, for the end-to-end test of the SMS
// window: the far end is a peer that speaks like a modem (ATD<number> to
// dial, "CONNECT" when the call stands, "+++ATH" to hang up, "NO CARRIER"
// when it is down) and between those passes the data both ways unchanged.
// It polls the line in the user-interface thread and raises the toolbox's
// events (online, offline, data received) through the hook, as the ISDN
// toolbox does. Serves one connection, id 1.
#include "platform/isdn/TIsdnToolboxDouble.h"
#include "platform/os/TSerialDevice.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <deque>

class TSerialIsdnToolbox : public QObject, public TIsdnToolboxDouble {
public:
    explicit TSerialIsdnToolbox(const QString& DevicePath);

    int TBInit(std::int32_t Controller, int MaxPacketSize, int RcvBufrCnt) override;
    int TBExit(std::int16_t Cid) override;
    int TBSetEventHook(std::int16_t Cid, TBEventHook Hook) override;
    int TBConnect(std::int16_t Cid, const char* Number) override;
    int TBDisconnect(std::int16_t Cid) override;
    int TBPutBlock(std::int16_t Cid, const void* Buffer, int Length) override;
    int TBGetBlock(std::int16_t Cid, void* Buffer, int Size) override;

private:
    void Poll();
    void Raise(int Event);
    void Write(const QByteArray& Bytes);

    QString Path;
    TSerialDevice Line;
    QTimer Timer;
    TBEventHook Hook = nullptr;
    bool Online = false;
    QByteArray Command;  // what came while no call stood
    std::deque<QByteArray> Received;
};
