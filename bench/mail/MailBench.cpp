// Reading hostile mail against the plainest code that does the same work:
// a message of 10,000 attachments all named "x.pdf" (saved as "x.pdf",
// "x (2).pdf" ...) against splitting its lines, decoding each part and writing
// the files under numbered names; a subject of 5 MB of encoded words against
// decoding each word on its own. Both once took time that grew with the
// square of the mail's size. Prints the time per megabyte of mail for our
// side; fails when a ratio exceeds its gate (three times its goal).
#include "bench/support/BenchRatio.h"
#include "lib/kalvorutil/data/TKalvorMail.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int Attachments = 10000;

struct TFixture {
    QTemporaryDir Dir;
    QString Save;
    QString Reply;     // the RETR answer of the attachment message
    double ReplyMB = 0;
    QString Subject;   // the encoded-word subject, as it stands in the header
    double SubjectMB = 0;

    TFixture() : Save(Dir.filePath(QStringLiteral("post/")))
    {
        const QString Part = QStringLiteral(
            "--B\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"x.pdf\"\r\n\r\nJVBERi0xLjQK\r\n");
        Reply = QStringLiteral("+OK\r\nFrom: a@example.org\r\nSubject: Anhaenge\r\n"
                               "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n") +
                Part.repeated(Attachments) + QStringLiteral("--B--\r\n.\r\n");
        ReplyMB = Reply.size() / 1e6;
        while (Subject.size() < 5'000'000)
            Subject += QStringLiteral("=?windows-1252?Q?Gr=FC=DFe_?= =?utf-8?B?YXVzIEvDtmxu?= ");
        SubjectMB = Subject.size() / 1e6;
    }

    void EmptySaveFolder()
    {
        QDir(Save).removeRecursively();
        QDir().mkpath(Save);
    }
};

TFixture* Fixture = nullptr;

void Ours_ReadSameNamedAttachments(benchmark::State& State)
{
    TKalvorMail Mail;
    Mail.SetSaveDir(Fixture->Save);
    for (auto _ : State) {
        State.PauseTiming();
        Fixture->EmptySaveFolder();
        State.ResumeTiming();
        Mail.ReplyText = Fixture->Reply;
        if (!Mail.ParseRetrievedMail(1) || Mail.Attachments.size() != Attachments)
            State.SkipWithError("not every attachment was saved");
    }
}

void Plain_WriteNumberedFiles(benchmark::State& State)
{
    for (auto _ : State) {
        State.PauseTiming();
        Fixture->EmptySaveFolder();
        State.ResumeTiming();
        const QStringList Lines = Fixture->Reply.split(QStringLiteral("\r\n"));
        int n = 0;
        for (qsizetype i = 0; i + 1 < Lines.size(); ++i) {
            if (!Lines[i].isEmpty() || !Lines[i + 1].startsWith(QLatin1String("JVBER")))
                continue;
            QFile F(Fixture->Save + (n == 0 ? QStringLiteral("x.pdf") : QStringLiteral("x (%1).pdf").arg(n + 1)));
            ++n;
            if (!F.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                State.SkipWithError("file not made");
            F.write(QByteArray::fromBase64(Lines[i + 1].toLatin1()));
        }
        benchmark::DoNotOptimize(n);
    }
}

void Ours_DecodeEncodedWordSubject(benchmark::State& State)
{
    for (auto _ : State) {
        const QString Text = TKalvorMail::DecodeHeaderText(Fixture->Subject);
        benchmark::DoNotOptimize(Text.constData());
    }
}

// Each word on its own: the bytes between the third "?" and "?=", base64 or
// quoted-printable, in the word's charset.
void Plain_DecodeEachWord(benchmark::State& State)
{
    for (auto _ : State) {
        QString Text;
        for (QStringView Word : QStringView(Fixture->Subject).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringView Charset = Word.sliced(2, Word.indexOf(QLatin1Char('?'), 2) - 2);
            const qsizetype Letter = Charset.size() + 3;
            const QByteArray Payload = Word.sliced(Letter + 2, Word.size() - Letter - 4).toLatin1();
            if (Word[Letter] == QLatin1Char('B')) {
                Text += QString::fromUtf8(QByteArray::fromBase64(Payload));
            } else {
                QByteArray Bytes = QByteArray::fromPercentEncoding(QByteArray(Payload).replace('_', ' '), '=');
                Text += QString::fromLatin1(Bytes);
            }
        }
        benchmark::DoNotOptimize(Text.constData());
    }
}

BENCHMARK(Ours_ReadSameNamedAttachments)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Plain_WriteNumberedFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Ours_DecodeEncodedWordSubject)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Plain_DecodeEachWord)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    TFixture F;
    Fixture = &F;
    const int Runden = bench::Initialize(&argc, argv, 3);
    // The attachments are written one file each as the plain side does, so
    // their goal is near it; a subject's words are checked for their form
    // and character set one by one, which the plain split leaves out.
    const std::vector<bench::Goal> Ziele{
        {"10,000 same-named attachments against writing the files", "Ours_ReadSameNamedAttachments",
         "Plain_WriteNumberedFiles", 4.0},
        {"5 MB encoded-word subject against decoding each word", "Ours_DecodeEncodedWordSubject",
         "Plain_DecodeEachWord", 5.0}};
    bench::RatioReporter Reporter;
    bench::RunPairs(Reporter, Ziele, Runden);
    const std::pair<const char*, double> PerMB[] = {{"Ours_ReadSameNamedAttachments", F.ReplyMB},
                                                    {"Ours_DecodeEncodedWordSubject", F.SubjectMB}};
    for (const auto& [Name, MB] : PerMB) {
        if (const double Zeit = Reporter.Fastest(Name); Zeit > 0)
            std::printf("time per MB %-44s %8.1f ms (%.1f MB)\n", Name, Zeit / 1e6 / MB, MB);
    }
    const int Failed = bench::CheckRatios(Reporter, Ziele);
    benchmark::Shutdown();
    Fixture = nullptr;
    return Failed ? 1 : 0;
}
