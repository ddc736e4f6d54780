#include "core/SupportPassword.h"

#include "core/TSettings.h"
#include "platform/os/TIniFile.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace {

constexpr int MaxWrongEntries = 5;
constexpr quint32 PasswordCount = 99999;

}  // namespace

// A keyed hash of the ISO date, so that nobody without the site's key can work
// out a day's password from earlier ones. Folded onto 1 .. 99999: 0 never
// comes out, so an entry read as 0 can never pass.
int SupportPasswordForDate(TDateTime Date)
{
    const QByteArray Day = DateTimeToIso(DateOf(Date), TIsoKind::Date).toLatin1();
    const QByteArray Mac = QMessageAuthenticationCode::hash(Day, Settings.SupportSchluessel.toUtf8(),
                                                            QCryptographicHash::Sha256);
    quint32 Value = 0;
    for (int i = 0; i < 4; ++i)
        Value = (Value << 8) | quint8(Mac[i]);
    return int(Value % PasswordCount) + 1;
}

bool IsSupportPassword(const QString& Entry, TDateTime Date)
{
    static const QRegularExpression Digits(QStringLiteral("^[0-9]{1,5}$"));
    const QString Text = Entry.trimmed();
    return Digits.match(Text).hasMatch() && Text.toInt() == SupportPasswordForDate(Date);
}

bool TSupportPasswordGate::Accepts(const QString& Entry, TDateTime Date)
{
    if (WrongEntries < MaxWrongEntries && IsSupportPassword(Entry, Date))
        return true;
    ++WrongEntries;
    return false;
}

bool TSupportPasswordGate::Locked() const
{
    return WrongEntries >= MaxWrongEntries;
}

TSupportPasswordGate& SupportPasswordGate()
{
    static TSupportPasswordGate Gate;
    return Gate;
}

QString SupportKeyOf(const TIniFile& Site)
{
    const QString Default = TSettings().SupportSchluessel;
    const QString Key = Site.ReadString(QStringLiteral("Vorgaben"), QStringLiteral("SupportSchluessel"), Default);
    return Key.isEmpty() ? Default : Key;
}
