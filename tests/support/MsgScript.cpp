/*
 * Keeps one scripted responder for the whole test program and ties it to GoogleTest, so that an
 * unexpected question or an unused answer fails the running test. Once InstallTestResponder has
 * run, a listener resets the responder before and after each test. Within a test the helpers queue
 * answers beforehand and read the responder's log afterwards.
 */
#include "tests/support/MsgScript.h"

#include <gtest/gtest.h>

namespace {

// Appended after the result printer: test-end events run in reverse order, so
// answers left over fail the test before its result is printed.
class ResponderListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        TestResponder().Reset();
        // Set again for each test, so a responder that one test put in its place does not reach
        // the next.
        SetMsgResponder(&TestResponder());
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        // Taken before the reset below, which empties the queue.
        const QStringList Left = TestResponder().Remaining();
        if (!Left.isEmpty())
            ADD_FAILURE() << "Vorgesehene Antworten ohne Frage: "
                          << Left.join(QStringLiteral(", ")).toStdString();
        TestResponder().Reset();
    }
};

}  // namespace

ScriptedResponder& TestResponder()
{
    static ScriptedResponder Responder;
    return Responder;
}

void InstallTestResponder()
{
    TestResponder().OnUnexpected = [](const QString& Why) { ADD_FAILURE() << Why.toStdString(); };
    SetMsgResponder(&TestResponder());
    testing::UnitTest::GetInstance()->listeners().Append(new ResponderListener);
}

void ExpectQuestion(const QString& Answer, const QString& ExpectedPart)
{
    // A tab parts the answer from the text it waits for; without an expected text the line is the
    // answer alone.
    const QString Line = ExpectedPart.isEmpty() ? Answer : Answer + QLatin1Char('\t') + ExpectedPart;
    EXPECT_TRUE(TestResponder().Add(Line)) << "Unbekannte Antwort: " << Answer.toStdString();
}

void ExpectBeep(TBeepKind Kind)
{
    // Searches the whole log and uses nothing up, so one beep can satisfy several calls.
    for (const MsgRequest& R : MsgLog())
        if (R.Kind == MsgRequest::TKind::Beep && R.Beep == Kind)
            return;
    ADD_FAILURE() << "Kein Signalton der erwarteten Art";
}

void ExpectNothingAsked()
{
    const QStringList Texts = MsgTexts();
    EXPECT_TRUE(Texts.isEmpty()) << "Gefragt wurde: " << Texts.join(QStringLiteral(" / ")).toStdString();
}

void WhateverIsAsked(const std::function<void()>& Tun)
{
    // Puts the former handler back however the function is left, also by an exception; otherwise
    // later unexpected questions would go unreported.
    struct Zurueck {
        std::function<void(const QString&)> Einwand;
        ~Zurueck() { TestResponder().OnUnexpected = Einwand; }
    } Z{TestResponder().OnUnexpected};
    TestResponder().OnUnexpected = [](const QString&) {};
    Tun();
}

const QList<MsgRequest>& MsgLog()
{
    return TestResponder().Log();
}

QStringList MsgTexts()
{
    QStringList Texts;
    for (const MsgRequest& R : MsgLog())
        if (R.Kind != MsgRequest::TKind::Beep)
            Texts.append(R.Text);
    return Texts;
}
