#include "tests/patients/RecallFixture.h"

#include "core/TSettings.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TField.h"
#include "platform/os/TIniFile.h"
#include "core/PrGlobal.h"

#include <QJsonDocument>

void RecallFixture::SetUp()
{
    PatientFixture::SetUp();
    ResetSettings();
    Settings.ProgramPath = Tree.ProgramDir();
    Settings.DatenPfad = Tree.DataDir();
    for (const char* T : {"RECALL.DB", "DPARAM.DB", "ADRESSEN.DB"})
        CreateTable(QString::fromLatin1(T));
    TTable Param(&Session);
    OpenTable(Param, QStringLiteral("DPARAM.DB"));
    Param.Append();
    Param.Post();
    Temp.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    Temp.SetDirectory(GetTempDirectory());
    Temp.Open();
    SetClockForTests(Heute + 0.5);
}

void RecallFixture::TearDown()
{
    SetClockForTests(0);
    ResetSettings();
    PatientFixture::TearDown();
}

int RecallFixture::AddRecall(const TRecallZeile& Z)
{
    TTable R(&Session);
    OpenTable(R, QStringLiteral("RECALL.DB"));
    R.Append();
    auto S = [&](const char* F, const QString& V) { R.FieldByName(QString::fromLatin1(F)).SetAsString(V); };
    auto D = [&](const char* F, TDateTime V) {
        if (V != 0)
            R.FieldByName(QString::fromLatin1(F)).SetAsDateTime(V);
    };
    S("Patient", Z.Patient);
    S("KontaktMail", Z.Mail);
    S("KontaktSMS", Z.Sms);
    S("KontaktInfo", Z.Info);
    S("Kunde", Z.Kunde);
    S("RG_Nummer", Z.RgNummer);
    S("Arbeitsart", Z.Arbeitsart);
    S("PatNummer", Z.PatNummer);
    R.FieldByName("KundeTyp").SetAsInteger(1);
    R.FieldByName("KasseTyp").SetAsInteger(6);
    R.FieldByName("Intervall").SetAsInteger(Z.Intervall);
    R.FieldByName("Laufzeit").SetAsInteger(Z.Laufzeit);
    R.FieldByName("Privat").SetAsBoolean(false);
    D("NextRecall", Z.NextRecall);
    D("RG_Datum", Z.RgDatum);
    D("LastRecall", Heute - 180);
    D("PatDatum", Heute - 365);
    R.Post();
    return R.FieldByName("Counter").AsInteger();
}

void RecallFixture::AddAdresse(int Typ, const QString& Nummer, const QString& Vorname, const QString& Name,
                               const QString& Strasse, const QString& Plz, const QString& Ort, const QString& Tel)
{
    TTable A(&Session);
    OpenTable(A, QStringLiteral("ADRESSEN.DB"));
    A.Append();
    A.FieldByName("Typ").SetAsInteger(Typ);
    A.FieldByName("Nummer").SetAsString(Nummer);
    A.FieldByName("Vorname").SetAsString(Vorname);
    A.FieldByName("Name").SetAsString(Name);
    A.FieldByName("Strasse").SetAsString(Strasse);
    A.FieldByName("PLZ").SetAsString(Plz);
    A.FieldByName("Ort").SetAsString(Ort);
    A.FieldByName("TelFirma").SetAsString(Tel);
    A.Post();
}

void RecallFixture::SetParam(const char* Field, const QVariant& Value)
{
    TTable P(&Session);
    OpenTable(P, QStringLiteral("DPARAM.DB"));
    P.Edit();
    P.FieldByName(QString::fromLatin1(Field)).SetValue(Value);
    P.Post();
}

QVariant RecallFixture::RecallWert(int Counter, const char* Field)
{
    TTable R(&Session);
    OpenTable(R, QStringLiteral("RECALL.DB"));
    if (!R.Locate(QStringLiteral("Counter"), Counter, {}))
        return {};
    TField& F = R.FieldByName(QString::fromLatin1(Field));
    if (F.DataType() == ftDate)
        return F.AsDateTime();
    return F.Value();
}

void RecallFixture::SmsProvider(const QString& Prefix)
{
    TIniFile Site(IniFileName(0));
    Site.WriteString(QStringLiteral("Provider"), Prefix, QStringLiteral("01722278010"));
    Site.WriteString(QStringLiteral("Protokoll"), Prefix, QStringLiteral("UCP"));
}

// ---- SmtpSink

namespace {

const char* SinkScript = R"PY(
import argparse, asyncio, email, email.policy, json
from aiosmtpd.smtp import SMTP

p = argparse.ArgumentParser()
p.add_argument('--refuse', action='append', default=[])
a = p.parse_args()

class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in a.refuse:
            return '550 5.1.1 no such user'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        body = msg.get_body(('plain',))
        print('MSG ' + json.dumps({
            'rcpt_tos': envelope.rcpt_tos,
            'subject': str(msg['Subject']),
            'text': body.get_content().replace('\r\n', '\n') if body is not None else None,
        }), flush=True)
        return '250 OK'

async def main():
    loop = asyncio.get_running_loop()
    srv = await loop.create_server(lambda: SMTP(Handler(), hostname='localhost'), '127.0.0.1', 0)
    print('PORT %d' % srv.sockets[0].getsockname()[1], flush=True)
    await srv.serve_forever()

asyncio.run(main())
)PY";

}  // namespace

SmtpSink::~SmtpSink()
{
    if (Proc.state() != QProcess::NotRunning) {
        Proc.kill();
        Proc.waitForFinished(5000);
    }
}

bool SmtpSink::Start(const QStringList& Refused)
{
    QStringList Args = {QStringLiteral("-c"), QString::fromUtf8(SinkScript)};
    for (const QString& R : Refused)
        Args << QStringLiteral("--refuse") << R;
    Proc.start(QStringLiteral("/usr/bin/python3"), Args);
    if (!Proc.waitForStarted(10000))
        return false;
    if (!WaitUntil([this] { return Proc.canReadLine() || Proc.state() == QProcess::NotRunning; }, 20000))
        return false;
    const QByteArray Line = Proc.readLine().trimmed();
    if (!Line.startsWith("PORT ")) {
        ADD_FAILURE() << "aiosmtpd: " << Line.toStdString() << Proc.readAllStandardError().toStdString();
        return false;
    }
    FPort = Line.mid(5).toInt();
    return FPort > 0;
}

void SmtpSink::Read()
{
    while (Proc.canReadLine()) {
        const QByteArray Line = Proc.readLine().trimmed();
        if (Line.startsWith("MSG "))
            Seen << QJsonDocument::fromJson(Line.mid(4)).object();
    }
}

QList<QJsonObject> SmtpSink::Messages(int Count, int TimeoutMs)
{
    WaitUntil(
        [&] {
            Proc.waitForReadyRead(10);
            Read();
            return Seen.size() >= Count;
        },
        TimeoutMs);
    Read();
    return Seen;
}
