// Mail from outside, as the POP3 client receives it: the message's lines are
// dot-stuffed into a RETR answer as a server sends them, then parsed: header
// fields, text, attachments. Every attachment saved must lie in the save
// folder, and nothing may be written beside it.
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "platform/os/Cp1252.h"
#include "tests/fuzz/FuzzTarget.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

const char* const Name = "mime_mail";

std::vector<QByteArray> Seeds()
{
    std::vector<QByteArray> Out;
    const QStringList Files = {Fuzz::WriteInput(QStringLiteral("Befund.pdf"), QByteArray("%PDF-1.4\n\xe4\xf6\xfc\x00\x01", 13).repeated(40)),
                               Fuzz::WriteInput(QString::fromUtf8("Auftrag \xc3\xa4.ini"), "[AUFTRAG]\r\nNummer=4711\r\n")};
    const QStringList Text = {QStringLiteral("Sehr geehrte Damen und Herren,"), QString(),
                              QStringLiteral(".Punkt am Zeilenanfang und Umlaute äöüß € sowie eine lange Zeile ") +
                                  QStringLiteral("x").repeated(120),
                              QStringLiteral("Mit freundlichem Gruß")};
    for (int Count : {0, 2}) {
        TKalvorMail Mail;
        Mail.AbsenderName = QStringLiteral("Dentallabor Nörd");
        const QString Message = Mail.BuildMessage(QStringLiteral("labor@example.org"), QStringLiteral("praxis@example.com"),
                                                  QStringLiteral("Auftrag 42 – Krone"), Text, Files.mid(0, Count));
        // The message as a mailbox holds it: without the dot-stuffing and the
        // closing line of the transfer.
        QStringList Lines = Message.split(QStringLiteral("\r\n"));
        Lines.removeLast();
        TKalvorMail::RestoreLineStartPoints(&Lines);
        Out.push_back(UnicodeToCp1252(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    // Hostile shapes: many attachments of one name (each saved under the next
    // free number), a subject of many encoded words, and a multipart message
    // whose boundary never comes (its text is the body).
    const QByteArray Part = "--B\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
                            "Content-Disposition: attachment; filename=\"x.pdf\"\r\n\r\nJVBERi0xLjQK\r\n";
    Out.push_back("From: a@example.org\r\nSubject: Anh\xe4nge\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n" +
                  Part.repeated(200) + "--B--\r\n");
    Out.push_back("From: a@example.org\r\nSubject: " +
                  QByteArray("=?windows-1252?Q?Gr=FC=DFe_?= =?utf-8?B?YXVzIEvDtmxu?= ").repeated(300) +
                  "\r\n\r\nText\r\n");
    Out.push_back("From: a@example.org\r\nSubject: Ohne Grenze\r\nContent-Type: multipart/mixed; boundary=\"nie\"\r\n"
                  "Content-Transfer-Encoding: quoted-printable\r\n\r\nGr=FC=DFe\r\n--fast nie\r\n--nie--\r\n");
    return Out;
}

void Run(const QByteArray& Input)
{
    const QString Work = Fuzz::WorkFolder();
    const QString Save = QDir(Work).filePath(QStringLiteral("anhaenge"));
    QString Message = Cp1252ToUnicode(Input);
    if (Message.endsWith(QStringLiteral("\r\n")))
        Message.chop(2);
    QStringList Lines = Message.split(QStringLiteral("\r\n"));
    TKalvorMail::ReplaceLineStartPoints(&Lines);
    TKalvorMail Mail;
    Mail.SetSaveDir(Save);
    Mail.ReplyText = QStringLiteral("+OK Nachricht folgt\r\n") + Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n.\r\n");
    Mail.ParseRetrievedMail(1);
    for (const QString& A : Mail.Attachments) {
        const QFileInfo F(QDir(Save).filePath(A));
        if (!F.isFile() || F.absolutePath() != QFileInfo(Save).absoluteFilePath())
            Fuzz::Fail(Name, QStringLiteral("an attachment outside the save folder: ") + A);
    }
    QDirIterator It(Work, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        if (Path != Save && QFileInfo(Path).absolutePath() != QFileInfo(Save).absoluteFilePath())
            Fuzz::Fail(Name, QStringLiteral("a file was written outside the save folder: ") + Path);
    }
}

}  // namespace

QUORBEL_FUZZ_TARGET(mime_mail, Seeds, Run)
