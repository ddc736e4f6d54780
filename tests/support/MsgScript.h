#pragma once
// The scripted responder of every test. The test main installs it, so no test
// ever blocks on a modal window: a question without a queued answer fails the
// running test and gets its cancel value; answers left over at the end of a
// test fail it too. Queue and log start empty in every test.
//
//   ExpectQuestion("Yes", "gespeichert werden");     // answer, part of the text
//   ... code under test asks ...
//   ExpectBeep(TBeepKind::Warning);
//   EXPECT_EQ(MsgTexts(), QStringList{"..."});
#include "lib/jximports/system/MsgResponder.h"

#include <QStringList>

#include <functional>

// Queues an answer (Yes, No, OK, Cancel, Abort, Retry, Ignore, All, a number or
// "=" and an input text) for the next question whose text contains ExpectedPart.
void ExpectQuestion(const QString& Answer, const QString& ExpectedPart = {});
// Fails unless a beep of this kind was recorded so far.
void ExpectBeep(TBeepKind Kind);
// Fails when any box (not a beep) was asked so far.
void ExpectNothingAsked();
// Runs Tun with every question it raises answered with its cancel value and
// none of them failing the test (tidying up whatever the screen asks).
void WhateverIsAsked(const std::function<void()>& Tun);
// Every box and beep of the running test, in order.
const QList<MsgRequest>& MsgLog();
// The texts of the boxes of the running test (beeps left out).
QStringList MsgTexts();
// The test's responder, for what the helpers above do not cover.
ScriptedResponder& TestResponder();
// Called by the test main: installs the responder and its per-test reset and check.
void InstallTestResponder();
