/*
 * Stands in for a card terminal in memory: each call is first appended to one shared list and then
 * answered. CT_init and CT_close answer with preset results, while CT_data uses up one queued
 * answer, so a test must queue its answers in the order the commands will come.
 */
#include "platform/ctapi/TCtApiDouble.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

QStringList TCtApiDouble::CallNames() const
{
    QStringList Names;
    for (const TCtCall& C : Recorded)
        Names << C.Name;
    return Names;
}

std::int8_t TCtApiDouble::CT_init(std::uint16_t Ctn, std::uint16_t Pn)
{
    TCtCall Call;
    Call.Name = QStringLiteral("CT_init");
    Call.Ctn = Ctn;
    Call.Pn = Pn;
    Recorded << Call;
    return InitResult;
}

std::int8_t TCtApiDouble::CT_data(std::uint16_t Ctn, std::uint8_t& Dad, std::uint8_t& Sad, std::uint16_t LenC,
                                  const std::uint8_t* Command, std::uint16_t& LenR, std::uint8_t* Response)
{
    TCtCall Call;
    Call.Name = QStringLiteral("CT_data");
    Call.Ctn = Ctn;
    Call.Dad = Dad;
    Call.Sad = Sad;
    Call.Command = QByteArray(reinterpret_cast<const char*>(Command), LenC);
    Call.LenR = LenR;
    Recorded << Call;

    TCtAnswer Answer;
    Answer.Response = QByteArray("\x90\x00", 2);
    if (!Answers.empty()) {
        Answer = Answers.front();
        Answers.pop_front();
    }
    // With LenR 1 and the default answer 90 00, one byte is copied and, as no ReportedLength is
    // set, 1 is reported.
    const int Written = std::min<int>(Answer.Response.size(), LenR);
    if (Written > 0)
        std::memcpy(Response, Answer.Response.constData(), static_cast<size_t>(Written));
    LenR = static_cast<std::uint16_t>(Answer.ReportedLength.value_or(Written));
    // A reply travels the other way, so source and destination change places; a caller reusing the
    // variables must set them again.
    std::swap(Dad, Sad);
    return Answer.Result;
}

std::int8_t TCtApiDouble::CT_close(std::uint16_t Ctn)
{
    TCtCall Call;
    Call.Name = QStringLiteral("CT_close");
    Call.Ctn = Ctn;
    Recorded << Call;
    return CloseResult;
}
