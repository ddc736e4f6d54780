/*
 * Gives the other units their ini file names, printer names, rounding, index lookups and one-line
 * text prompts. Printer list, mail client setup and text prompt each sit behind a registered
 * function held in a function-local static, with a fallback or no action while none is set. Names
 * and paths are built from the global Settings at the moment of the call, so the settings must be
 * loaded first. Money passes through RoundMoney, which counts in steps and leaves the rounding and
 * the range check to RoundHalfUp.
 */
#include "core/PrGlobal.h"
#include "core/SettingsKeys.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/PrinterList.h"
#include "platform/engine/TTable.h"
#include "platform/os/Cp1252.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/Names.h"
#include "platform/os/Roots.h"
#include "platform/os/TIniFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// A function-local static is built on first use, so registering works even during the start-up of
// other static objects.
std::function<QStringList()>& PrinterListProvider()
{
    static std::function<QStringList()> Provider;
    return Provider;
}

TMailClientSetup& MailClientSetup()
{
    static TMailClientSetup Setup;
    return Setup;
}

TAskTextHandler& AskTextHandler()
{
    static TAskTextHandler Handler;
    return Handler;
}

[[noreturn]] void CannotRound(double Value)
{
    throw EConvertError(QStringLiteral("Der Betrag %1 kann nicht gerundet werden.").arg(Value));
}

}  // namespace

QString StationName(const QString& Kind)
{
    // With computer "PC7", kind "Drucker" and user "anna" this gives "PC7Drucker" and, in terminal
    // server mode, "PC7Drucker_anna"; two users of one server thus keep separate ini files.
    QString Name = Settings.ComputerName + Kind;
    if (Settings.TerminalServerMode)
        Name += QLatin1Char('_') + Settings.WindowsUserName;
    return Name;
}

QString StationIniFileName(const QString& Kind)
{
    return JoinPath(Settings.ProgramPath, StationName(Kind) + QStringLiteral(".Ini"));
}

QString IniFileName(int Kind)
{
    switch (Kind) {
    case 0:
        return JoinPath(Settings.ProgramPath, QStringLiteral("Daruze.ini"));
    case 1:
        return StationIniFileName(QStringLiteral("Drucker"));
    case 2:
        return StationIniFileName(QStringLiteral("QVUser"));
    case 3:
        return JoinPath(Settings.DatenPfad, QStringLiteral("Param.Ini"));
    default:
        return QStringLiteral(".Ini");
    }
}

QString KalvorIniFileName()
{
    return JoinPath(WindowsDir(), QStringLiteral("Kalvor.ini"));
}

QString GetStationId()
{
    return Settings.TerminalServerMode ? Settings.WindowsUserName : Settings.ComputerName;
}

QString GetWindowsUserName()
{
    return GetUserName();
}

void SavePicturePath(const QString& Path)
{
    OpenUserIni()->WriteString(QStringLiteral("Vorgaben"), QStringLiteral("Bildpfad"), Path);
}

void SetPrinterListProvider(std::function<QStringList()> Provider)
{
    PrinterListProvider() = std::move(Provider);
}

QStringList PrinterNames()
{
    return PrinterListProvider() ? PrinterListProvider()() : InstalledPrinters().Names();
}

// The result counts from 0, while PrintReport's PrinterIndex counts from 1, so callers must shift
// by one before comparing.
int FindPdfPrinter()
{
    const QStringList Printers = PrinterNames();
    for (int i = 0; i < Printers.size(); ++i)
        if (Printers[i].toUpper().contains(QLatin1String("DERERIDOZ")))
            return i;
    return -1;
}

void SetMailClientSetup(TMailClientSetup Setup)
{
    MailClientSetup() = std::move(Setup);
}

void ApplyMailClientSetup(const TSettings& S)
{
    if (MailClientSetup())
        MailClientSetup()(S.PostEinPfad, S.Absender, S.DebugLog);
}

// "AB" is 41 42 in hex, shifted C1 C2, stored reversed as C2 C1. Every byte gets the same shift,
// so it does not matter that both directions reverse at different points.
QString ScrambleText(const QString& Text, bool Unscramble)
{
    bool Lossless = false;
    QByteArray Bytes = UnicodeToCp1252(Text, &Lossless);
    if (Text.isEmpty() || !Lossless)
        return QString();
    // Adding 256 - ScrambleConstant undoes the shift modulo 256, which keeps both directions on
    // one addition below.
    const int Shift = Unscramble ? 256 - ScrambleConstant : ScrambleConstant;
    if (Unscramble)
        std::reverse(Bytes.begin(), Bytes.end());
    // The cast to unsigned char keeps bytes above 7F from entering the sum as negative numbers.
    for (char& B : Bytes)
        B = static_cast<char>((static_cast<unsigned char>(B) + Shift) & 0xFF);
    if (!Unscramble)
        std::reverse(Bytes.begin(), Bytes.end());
    return Cp1252ToUnicode(Bytes);
}

void ReloadSettingsIfChanged()
{
    // Tests for a different date, not a newer one, so an older copy put back in place is loaded
    // too.
    if (SiteIniDate() != Settings.SiteIniAge)
        LoadSettings();
}

QDateTime SiteIniDate()
{
    QString Found;
    // A missing site ini gives a null date instead of an error.
    return FindFileNoCase(IniFileName(0), Found) ? QFileInfo(Found).lastModified() : QDateTime();
}

std::int64_t RoundHalfUp(double Value)
{
    // The 0.001 lifts products that fall just short of a half: 2.5 becomes 2.501 and gives 3, and
    // 267.49999999999997 gives 268.
    if (Value == 0)
        return 0;
    // The default rounding mode sends an exact half to the even neighbour.
    const double Rounded = std::nearbyint(std::fabs(Value) + 0.001);
    // The test is negated because a comparison with NaN is false; the cast below would be
    // undefined for NaN or anything from 2^63 up.
    if (!(Rounded < 9223372036854775808.0))   // 2^63; also catches NaN
        CannotRound(Value);
    return static_cast<std::int64_t>(Rounded);
}

// With Schweiz, 1.03 * 20 = 20.6 gives 21 steps, and 21 / 20 = 1.05. RoundHalfUp drops the sign,
// so it is put back at the end; zero steps return early, so no -0.0 comes out.
double RoundMoney(double Amount)
{
    const int StepsPerUnit = Settings.Schweiz ? 20 : 100;
    const std::int64_t Steps = RoundHalfUp(Amount * StepsPerUnit);
    if (Steps == 0)
        return 0.0;
    // Dividing gives the double nearest to the decimal amount (2.68, not
    // 2.6800000000000002 as 268 * 0.01 would).
    const double Result = static_cast<double>(Steps) / StepsPerUnit;
    return Amount < 0 ? -Result : Result;
}

bool IsNonZeroAmount(double Amount)
{
    return Amount > 0.009 || Amount < -0.009;
}

// The table object carries no component name of its own; its display name
// stands in for it in the message.
QString GetIndexFields(TTable& Table, const QString& IndexName)
{
    Table.IndexDefsUpdate();
    const int Found = Table.IndexDefs.IndexOf(IndexName);
    if (Found < 0)
        throw EDatabaseError(QStringLiteral("Tabelle >%1< [%2]besitzt keinen Index mit Namen >%3<")
                                 .arg(Table.DisplayName(), Table.TableName(), IndexName));
    return Table.IndexDefs[Found].Fields;
}

// Removes one full stop at most, and a name that would end up blank is returned unchanged.
QString IndexAnzeige(const QString& IndexName)
{
    QString Text = IndexName.trimmed();
    if (Text.endsWith(QLatin1Char('.')))
        Text.chop(1);
    return Text.isEmpty() ? IndexName : Text;
}

void SetAskTextHandler(TAskTextHandler Handler)
{
    AskTextHandler() = std::move(Handler);
}

QString AskText(const QString& Prompt, const QString& Default, int MaxLength, int HelpContext)
{
    if (AskTextHandler())
        return AskTextHandler()(Prompt, Default, MaxLength, HelpContext);
    // The fallback box uses neither MaxLength nor HelpContext. Cancelling and confirming an empty
    // text both give an empty string.
    QString Value = Default;
    return InputQuery(QStringLiteral("Abfrage ?"), Prompt, Value) ? Value : QString();
}
