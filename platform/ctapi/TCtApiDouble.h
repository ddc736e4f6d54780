#pragma once
// A terminal that plays one for tests without any library: it records every
// call with its arguments and answers each CT_data with the next queued
// answer (or "90 00" when none is queued). It never writes more response
// bytes than the caller's length allows, but reports the length it was told
// to, as a faulty driver might.
#include "platform/ctapi/CtApi.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

struct TCtCall {
    QString Name;               // "CT_init", "CT_data", "CT_close"
    std::uint16_t Ctn = 0;
    std::uint16_t Pn = 0;       // CT_init
    std::uint8_t Dad = 0;       // CT_data: as handed in
    std::uint8_t Sad = 0;
    QByteArray Command;
    std::uint16_t LenR = 0;     // the response length handed in
};

struct TCtAnswer {
    std::int8_t Result = CtOk;
    QByteArray Response;
    // The length reported back; unset: the bytes written.
    std::optional<int> ReportedLength;
};

class TCtApiDouble : public TCtApi {
public:
    std::int8_t InitResult = CtOk;
    std::int8_t CloseResult = CtOk;
    void QueueAnswer(const TCtAnswer& Answer) { Answers.push_back(Answer); }

    const QList<TCtCall>& Calls() const { return Recorded; }
    QStringList CallNames() const;

    std::int8_t CT_init(std::uint16_t Ctn, std::uint16_t Pn) override;
    std::int8_t CT_data(std::uint16_t Ctn, std::uint8_t& Dad, std::uint8_t& Sad, std::uint16_t LenC,
                        const std::uint8_t* Command, std::uint16_t& LenR, std::uint8_t* Response) override;
    std::int8_t CT_close(std::uint16_t Ctn) override;

private:
    std::deque<TCtAnswer> Answers;
    QList<TCtCall> Recorded;
};
