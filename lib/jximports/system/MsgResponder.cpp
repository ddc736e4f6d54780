/*
 * Stands in for message boxes and beeps by answering them from a queue of scripted lines.
 * GetMsgResponder supplies the process-wide responder and looks at the environment only on its
 * first call, unless SetMsgResponder was called before. Each request given to a ScriptedResponder
 * is logged first; then it is answered automatically, answered by the front of the queue, or
 * refused with the box's cancel value. The queue order is the contract: a question that needs an
 * answer uses up one entry, whether that entry fits or not.
 */
#include "lib/jximports/system/MsgResponder.h"

#include <QFile>

#include <algorithm>

#include <memory>
#include <utility>

namespace {

// Read in both directions: Add turns a name into its value without regard to case, MsgAnswerName
// turns a value back into the name as spelled here.
const std::pair<const char*, int> AnswerNames[] = {
    {"Yes", msgJa},          {"No", msgNein},       {"OK", msgOk},
    {"Cancel", msgAbbrechen}, {"Abort", msgAbbruch}, {"Retry", msgWiederholen},
    {"Ignore", msgIgnorieren}, {"All", msgAlle},
};

// What a timed box returns when no scripted answer is taken for it; Fits also accepts it as a
// scripted answer to such a box.
constexpr int TimeOutResult = msgEnde;

// Set by the getter and the setter alike, so the answer file is loaded at most once and never
// replaces a responder set by hand.
bool EnvironmentChecked = false;
MsgResponder* Installed = nullptr;

// Keeps a text with line breaks on one transcript line; Fits uses the same form, so a one-line
// answer can name a text that spans lines.
QString Escaped(QString Text)
{
    return Text.replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// The process-wide responder of a process test: answers from the file, every
// unexpected question written to the transcript by the box runner.
MsgResponder* ResponderFromEnvironment()
{
    // Owns the responder for the rest of the process, since Installed is only a plain pointer.
    static std::unique_ptr<ScriptedResponder> FromFile;
    const QString File = qEnvironmentVariable("QUORBEL_TEST_ANSWERS");
    if (File.isEmpty())
        return nullptr;
    FromFile = std::make_unique<ScriptedResponder>();
    // An unreadable file still yields a responder, with an empty queue: questions are then refused
    // instead of opening windows nobody would close.
    if (!FromFile->LoadFile(File))
        MsgTranscriptLine(QStringLiteral("UNEXPECTED: Antwortdatei nicht lesbar: ") + File);
    return FromFile.get();
}

}  // namespace

QList<int> MsgRequest::ButtonValues() const
{
    QList<int> Values;
    for (int i = 0; i < Buttons.size(); ++i) {
        const TMsgButton& B = Buttons[i];
        // A number is the button's own result if it lies between msgHilfe and msgJa, otherwise 0.
        // Any other button returns its position, so a caption in third place gives 2.
        if (const int* Value = std::get_if<int>(&B))
            Values.append(*Value >= msgHilfe && *Value <= msgJa ? *Value : 0);
        else
            Values.append(i);
    }
    return Values;
}

bool MsgRequest::NeedsNoAnswer() const
{
    if (Kind == TKind::Timed || Kind == TKind::Beep)
        return true;
    // The whole list is compared, so OK next to a second button does need an answer.
    return Kind == TKind::Message && ButtonValues() == QList<int>{msgOk};
}

void SetMsgResponder(MsgResponder* Responder)
{
    // Counts as checked even for nullptr; otherwise the next GetMsgResponder would load the answer
    // file over the caller's choice.
    EnvironmentChecked = true;
    Installed = Responder;
}

MsgResponder* GetMsgResponder()
{
    if (!EnvironmentChecked) {
        EnvironmentChecked = true;
        Installed = ResponderFromEnvironment();
    }
    return Installed;
}

void MsgTranscriptLine(const QString& Line)
{
    // Read once, at the first line written; a later change of the variable has no effect.
    static const QString Name = qEnvironmentVariable("QUORBEL_TEST_TRANSCRIPT");
    if (Name.isEmpty())
        return;
    QFile File(Name);
    // Opened per line and flushed by the close, so a killed process leaves
    // every line it wrote.
    if (File.open(QIODevice::WriteOnly | QIODevice::Append))
        File.write((Escaped(Line) + QLatin1Char('\n')).toUtf8());
}

QString MsgAnswerName(int Button)
{
    for (const auto& [Name, Value] : AnswerNames)
        if (Value == Button)
            return QString::fromLatin1(Name);
    return QString::number(Button);
}

// Splits at the first tab: "Yes", a tab and "Save" give the button msgJa and the expected text
// "Save". Further tabs belong to the expected text.
bool ScriptedResponder::Add(const QString& Line)
{
    Scripted A;
    A.Source = Line;
    const qsizetype Tab = Line.indexOf(QLatin1Char('\t'));
    const QString Answer = Tab < 0 ? Line : Line.left(Tab);
    if (Tab >= 0)
        A.Expected = Line.mid(Tab + 1);
    bool IsNumber = false;
    A.Button = Answer.toInt(&IsNumber);
    // Tested ahead of the names, because "=5" is not a number and would otherwise be looked up as
    // one. A lone "=" scripts an empty input.
    if (Answer.startsWith(QLatin1Char('='))) {
        A.IsInput = true;
        A.Input = Answer.mid(1);
    } else if (!IsNumber) {
        const auto* Found = std::find_if(std::begin(AnswerNames), std::end(AnswerNames),
            [&](const auto& N) { return Answer.compare(QLatin1String(N.first), Qt::CaseInsensitive) == 0; });
        if (Found == std::end(AnswerNames))
            return false;
        A.Button = Found->second;
    }
    Queue.push_back(A);
    return true;
}

bool ScriptedResponder::LoadFile(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    const QStringList Lines = QString::fromUtf8(File.readAll()).split(QLatin1Char('\n'));
    for (QString Line : Lines) {
        // Lets files with CR LF line ends work; a CR left in place would become part of the name
        // or expected text.
        if (Line.endsWith(QLatin1Char('\r')))
            Line.chop(1);
        // An unknown answer still takes its place in the order, so that the
        // question it was meant for is reported rather than answered by the next line.
        if (!Line.isEmpty() && !Add(Line))
            Queue.push_back({Line, false, INT_MIN, {}, {}});
    }
    return true;
}

bool ScriptedResponder::Fits(const Scripted& A, const MsgRequest& Request) const
{
    // The expected text may be found in the raw text, its escaped form or the caption; the search
    // is case-sensitive.
    if (!A.Expected.isEmpty() && !Request.Text.contains(A.Expected)
        && !Escaped(Request.Text).contains(A.Expected) && !Request.Caption.contains(A.Expected))
        return false;
    if (A.IsInput)
        return Request.HasInput();
    // The cancel value fits even when no button returns it.
    if (A.Button == Request.CancelButton)
        return true;
    if (Request.Kind == MsgRequest::TKind::Timed && A.Button == TimeOutResult)
        return true;
    return Request.ButtonValues().contains(A.Button);
}

MsgAnswer ScriptedResponder::Give(const Scripted& A, const MsgRequest& Request) const
{
    MsgAnswer Answer;
    // A button answer to an input box hands back the text the field started with.
    Answer.Input = A.IsInput ? A.Input : Request.Input;
    if (!A.IsInput) {
        Answer.Button = A.Button;
        return Answer;
    }
    // An input answer names no button, so one is chosen: the default if the box has it or has no
    // buttons at all, otherwise the first. With values 1 and 2 and a default of 7 the result is 1.
    const QList<int> Values = Request.ButtonValues();
    Answer.Button = Values.contains(Request.DefaultButton) || Values.isEmpty()
        ? Request.DefaultButton : Values.first();
    return Answer;
}

MsgAnswer ScriptedResponder::Refuse(const QString& Why, const MsgRequest& Request)
{
    if (OnUnexpected)
        OnUnexpected(Why);
    MsgAnswer Answer;
    Answer.Button = Request.CancelButton;
    Answer.Input = Request.Input;
    Answer.Unexpected = true;
    return Answer;
}

MsgAnswer ScriptedResponder::Answer(const MsgRequest& Request)
{
    // Logged before any decision, so Log also holds beeps and refused questions.
    Requests.append(Request);
    if (Request.Kind == MsgRequest::TKind::Beep)
        return {};
    const QString Question = QLatin1Char('"') + Escaped(Request.Text) + QLatin1Char('"');
    if (Request.NeedsNoAnswer()) {
        // The front entry is only looked at here. With a plain "Yes" waiting, an OK box gets msgOk
        // and "Yes" stays for the next real question.
        if (!Queue.empty() && !Queue.front().Expected.isEmpty() && Fits(Queue.front(), Request)) {
            Scripted A = Queue.front();
            Queue.pop_front();
            return Give(A, Request);
        }
        MsgAnswer Auto;
        Auto.Button = Request.Kind == MsgRequest::TKind::Timed ? TimeOutResult : msgOk;
        return Auto;
    }
    if (Queue.empty())
        return Refuse(QStringLiteral("Keine Antwort vorgesehen für die Frage ") + Question, Request);
    // Taken out before the check, so an answer that does not fit is used up and later answers stay
    // in step with their questions.
    Scripted A = Queue.front();
    Queue.pop_front();
    if (!Fits(A, Request))
        return Refuse(QStringLiteral("Antwort \"") + Escaped(A.Source)
                          + QStringLiteral("\" passt nicht zur Frage ") + Question, Request);
    return Give(A, Request);
}

// OnUnexpected stays set.
void ScriptedResponder::Reset()
{
    Queue.clear();
    Requests.clear();
}

QStringList ScriptedResponder::Remaining() const
{
    QStringList Lines;
    for (const Scripted& A : Queue)
        Lines.append(A.Source);
    return Lines;
}
