#pragma once
// Scripted answers in place of the boxes. While a responder is installed no
// window appears: every box and beep is handed to it and its answer returned.
// Tests install one in process; a process started with QUORBEL_TEST_ANSWERS
// installs one from that file, and QUORBEL_TEST_TRANSCRIPT receives a line per
// message, beep and unexpected question.
//
// Answer syntax (in process and one per line in the file): Yes, No, OK,
// Cancel, Abort, Retry, Ignore, All, a number (a box's own button value), or
// "=" and an input text; optionally a tab and part of the expected text.
// A box with only an OK button, and a timed box, need no answer: they take
// the next answer only when it names their button (OK, 0) and carries an
// expected text that matches them.
#include "lib/jximports/system/uMsgIO.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

enum class TBeepKind { Plain, Warning, Question, Information, Error };

// One box or beep as it was asked.
struct MsgRequest {
    enum class TKind { Message, Input, Timed, Beep };
    TKind Kind = TKind::Message;
    QString Caption;
    QString Text;
    TMsgPicture Icon = msgNoPicture;
    QList<TMsgButton> Buttons;          // at most eight, as shown
    QList<TMsgPicture> Glyphs;
    int DefaultButton = msgKeinButton;
    int CancelButton = msgKeinButton;
    int HelpContext = 0;
    int X = msgCentred;
    int Y = msgCentred;
    bool LeftAligned = false;
    QString Input;                      // input boxes: the value the field starts with
    TMsgCharCase CharCase = TMsgCharCase::Normal;
    QChar PasswordChar;
    int MaxLength = 0;
    int IntervalMs = 0;                 // timed boxes
    TBeepKind Beep = TBeepKind::Plain;  // beeps

    bool HasInput() const { return Kind == TKind::Input; }
    QList<int> ButtonValues() const;    // what each button returns
    bool NeedsNoAnswer() const;         // only an OK button, or a timed box
};

struct MsgAnswer {
    int Button = msgKeinButton;
    QString Input;
    bool Unexpected = false;  // not scripted: the cancel value came back instead
};

class MsgResponder {
public:
    virtual ~MsgResponder() = default;
    // Answers a box (or takes note of a beep) instead of showing it.
    virtual MsgAnswer Answer(const MsgRequest& Request) = 0;
};

// Installs the responder (not owned); nullptr shows real boxes again.
void SetMsgResponder(MsgResponder* Responder);
// The installed responder, or the one from QUORBEL_TEST_ANSWERS, or nullptr.
MsgResponder* GetMsgResponder();
// Appends a line to QUORBEL_TEST_TRANSCRIPT (when set), CR and LF written as \r and \n.
void MsgTranscriptLine(const QString& Line);
// The name of a button value in answers and transcripts ("Yes", "Cancel"), else the number.
QString MsgAnswerName(int Button);

// Answers from a queue, in order, and keeps a log of every request.
class ScriptedResponder : public MsgResponder {
public:
    // Queues an answer in the syntax above; false (nothing queued) for an unknown name.
    bool Add(const QString& Line);
    // Queues every non-empty line of a UTF-8 file; false when it cannot be read.
    bool LoadFile(const QString& FileName);
    MsgAnswer Answer(const MsgRequest& Request) override;
    // Empties the queue and the log.
    void Reset();
    const QList<MsgRequest>& Log() const { return Requests; }
    QStringList Remaining() const;  // queued answers not yet given, as written
    // Told why a box got no scripted answer (none left, or text or buttons do not match).
    std::function<void(const QString& Why)> OnUnexpected;

private:
    struct Scripted {
        QString Source;
        bool IsInput = false;
        int Button = 0;
        QString Input;
        QString Expected;
    };
    bool Fits(const Scripted& A, const MsgRequest& Request) const;
    MsgAnswer Give(const Scripted& A, const MsgRequest& Request) const;
    MsgAnswer Refuse(const QString& Why, const MsgRequest& Request);
    std::deque<Scripted> Queue;
    QList<MsgRequest> Requests;
};
