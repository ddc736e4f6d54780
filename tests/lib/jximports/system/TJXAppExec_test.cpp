// The program starter's settings: how the working folder and the parameter
// text are stored, the window size and position it keeps, its error texts.
#include "lib/jximports/system/TJXAppExec.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

// Both kinds of separator count, and at most one is removed: "/a/b//" becomes "/a/b/". A separator
// that makes up a root, alone or behind a drive letter, stays, since "C:" would mean something
// else than "C:\".
TEST(TJXAppExecSettings, ExePathLosesOneTrailingSeparatorButNotFromARoot)
{
    struct Case {
        const char* Given;
        const char* Stored;
    } Cases[] = {
        {"C:\\", "C:\\"},     {"\\", "\\"},          {"/", "/"},       {"D:/", "D:/"},
        {"X\\Y\\", "X\\Y"},   {"C:\\Labor\\", "C:\\Labor"}, {"/a/b/", "/a/b"}, {"/a/b//", "/a/b/"},
        {"X\\Y", "X\\Y"},     {"", ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Given);
        TJXAppExec Exec;
        Exec.SetExePath(QString::fromUtf8(c.Given));
        EXPECT_EQ(Exec.ExePath(), QString::fromUtf8(c.Stored));
    }
}

// A run of blanks separates parameters, double quotes hold blanks together, and \" stands for a
// quote itself. ExeParam builds its text anew from the stored lines, so "a  b " reads back as "a
// b". Quotes come back only where a line needs them: a blank, a quote or an empty line.
TEST(TJXAppExecSettings, ExeParamSplitsAtBlanksAndKeepsQuotedPathsWhole)
{
    struct Case {
        const char* Text;
        QStringList Lines;
        const char* ReadBack;
    } Cases[] = {
        {"a b", {"a", "b"}, "a b"},
        {"a  b ", {"a", "b"}, "a b"},
        {"-s \"C:\\Mit Blank\\x.db\" -o", {"-s", "C:\\Mit Blank\\x.db", "-o"},
         "-s \"C:\\Mit Blank\\x.db\" -o"},
        {"a\\\"b", {"a\"b"}, "\"a\\\"b\""},
        {"\"\" x", {"", "x"}, "\"\" x"},
        {"C:\\Daten\\", {"C:\\Daten\\"}, "C:\\Daten\\"},
        {"", {}, ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Text);
        TJXAppExec Exec;
        // The old line has to vanish in each case, also when the new text is empty.
        Exec.SetExeParams({QStringLiteral("alt")});
        Exec.SetExeParam(QString::fromUtf8(c.Text));
        EXPECT_EQ(Exec.ExeParams(), c.Lines);
        EXPECT_EQ(Exec.ExeParam(), QString::fromUtf8(c.ReadBack));
    }
}

// Writes the lines as one text and parses that text again. The hard cases are backslashes next to
// a quote: "C:\Ende mit Blank\" needs quotes for its blanks, and its last backslash must not turn
// the closing quote into a literal one.
TEST(TJXAppExecSettings, ParameterLinesSurviveTheTextForm)
{
    const QStringList Lines{QStringLiteral("mit Blank"), QString(), QStringLiteral("say \"hi\""),
                            QStringLiteral("C:\\Ende mit Blank\\"), QStringLiteral("a\\\\\"b"),
                            QStringLiteral("\ttab"), QStringLiteral("$HOME;*")};
    TJXAppExec Exec;
    Exec.SetExeParams(Lines);
    Exec.SetExeParam(Exec.ExeParam());
    EXPECT_EQ(Exec.ExeParams(), Lines);
}

TEST(TJXAppExecSettings, SizeBelowOneIsStoredAsOne)
{
    TJXAppExec Exec;
    Exec.WindowSize().SetWidth(0);
    Exec.WindowSize().SetHeight(-5);
    EXPECT_EQ(Exec.WindowSize().Width(), 1);
    EXPECT_EQ(Exec.WindowSize().Height(), 1);
}

TEST(TJXAppExecSettings, CenterWithoutAllowedSizeFallsBackAndKeepsThePosition)
{
    TJXAppExec Exec;
    Exec.WindowPosition().SetLeft(7);
    Exec.WindowPosition().SetTop(9);
    Exec.WindowSize().SetWidth(200);
    Exec.WindowSize().SetHeight(100);
    // The size was given but never allowed, and centring needs an allowed size. The request is
    // dropped and the position set before remains.
    Exec.WindowPosition().SetCenter(true);
    EXPECT_FALSE(Exec.WindowPosition().Center());
    EXPECT_EQ(Exec.WindowPosition().Left(), 7);
    EXPECT_EQ(Exec.WindowPosition().Top(), 9);
}

TEST(TJXAppExecSettings, CentredPositionFollowsTheSizeUntilMoved)
{
    // Needs a running QGuiApplication with a screen, because primaryScreen() is null without one.
    QSize Screen = QGuiApplication::primaryScreen()->size();
    TJXAppExec Exec;
    // Both references point into the same Exec, which is how the position gets to know the size.
    TJXAEWSize& Size = Exec.WindowSize();
    TJXAEWPosition& Position = Exec.WindowPosition();
    Size.SetAllow(true);
    // Odd sizes bring in the integer division: on a screen 1920 wide, (1920 - 201) / 2 gives 859.
    Size.SetWidth(201);
    Size.SetHeight(101);
    Position.SetCenter(true);
    ASSERT_TRUE(Position.Center());
    EXPECT_EQ(Position.Left(), (Screen.width() - 201) / 2);
    EXPECT_EQ(Position.Top(), (Screen.height() - 101) / 2);

    // Left is expected to move without another SetCenter, so a centred position follows each new
    // size.
    Size.SetWidth(301);
    EXPECT_EQ(Position.Left(), (Screen.width() - 301) / 2);

    Position.SetLeft(Position.Left());  // the same value keeps the centring
    EXPECT_TRUE(Position.Center());
    // A different value ends the centring and is kept as given.
    Position.SetTop(3);
    EXPECT_FALSE(Position.Center());
    EXPECT_EQ(Position.Top(), 3);

    Position.SetCenter(true);
    Size.SetAllow(false);  // no size any more: centring gives up
    EXPECT_FALSE(Position.Center());

    // Centring worked above before the position itself was allowed. Here it is allowed first, so
    // that taking the permission away again is seen to end the centring.
    Size.SetAllow(true);
    Position.SetAllow(true);
    Position.SetCenter(true);
    Position.SetAllow(false);
    EXPECT_FALSE(Position.Center());
}

TEST(TJXAppExecSettings, ClearRestoresTheStartValues)
{
    TJXAppExec Exec;
    Exec.ExeName = QStringLiteral("PdxConvert.exe");
    Exec.SetExePath(QStringLiteral("/opt/lab"));
    Exec.SetExeParam(QStringLiteral("a b"));
    Exec.UseShellOnError = true;
    Exec.Wait = true;
    Exec.WindowState = wsMaximized;
    Exec.WindowSize().SetAllow(true);
    Exec.WindowSize().SetWidth(640);
    Exec.WindowPosition().SetAllow(true);
    Exec.WindowPosition().SetLeft(5);
    // The settings changed above must all fall back. Height, Top and Center were not touched, so
    // their checks only pin the start values.
    Exec.Clear();
    EXPECT_EQ(Exec.ExeName, QString());
    EXPECT_EQ(Exec.ExePath(), QString());
    EXPECT_TRUE(Exec.ExeParams().isEmpty());
    EXPECT_FALSE(Exec.UseShellOnError);
    EXPECT_FALSE(Exec.Wait);
    EXPECT_EQ(Exec.WindowState, wsNormal);
    EXPECT_FALSE(Exec.WindowSize().Allow());
    // The start value is 1 and not 0, as a size never goes below one.
    EXPECT_EQ(Exec.WindowSize().Width(), 1);
    EXPECT_EQ(Exec.WindowSize().Height(), 1);
    EXPECT_FALSE(Exec.WindowPosition().Allow());
    EXPECT_FALSE(Exec.WindowPosition().Center());
    EXPECT_EQ(Exec.WindowPosition().Left(), 0);
    EXPECT_EQ(Exec.WindowPosition().Top(), 0);
}

// Besides the codes with a text of their own, the table lists the gaps between them and the
// neighbours outside, 22 and -2, which all get the general text. Codes 1 and 8 share a text, as do
// 12 and 13.
TEST(TJXAppExecSettings, ErrorTextsOfEveryCode)
{
    struct Case {
        int Code;
        const char* Text;
    } Cases[] = {
        {-1, "Befehl konnte nicht ausgeführt werden"},
        {0, "Kein Fehler aufgetreten"},
        {1, "Zu wenig Speicher oder Datei defekt"},
        {2, "Datei oder Pfad nicht gefunden"},
        {3, "Datei nicht gefunden"},
        {5, "Pfad nicht gefunden"},
        {6, "Zugriffsverletzung auf Datensegment"},
        {8, "Zu wenig Speicher oder Datei defekt"},
        {10, "Falsche Windows-Version"},
        {11, "Keine gültige Windows-Anwendung"},
        {12, "Falsches Betriebssystem"},
        {13, "Falsches Betriebssystem"},
        {14, "Ungültiges Dateiformat"},
        {15, "Applikation benötigt Real-Mode"},
        {16, "Applikation bereits geöffnet"},
        {19, "Datei ist komprimiert"},
        {20, "Benötigte DLL nicht gefunden"},
        {21, "Applikation benötigt 32 Bit-Erweiterung"},
        {4, "Unbekannter Fehler"},
        {7, "Unbekannter Fehler"},
        {9, "Unbekannter Fehler"},
        {17, "Unbekannter Fehler"},
        {18, "Unbekannter Fehler"},
        {22, "Unbekannter Fehler"},
        {-2, "Unbekannter Fehler"},
    };
    for (const Case& c : Cases)
        EXPECT_EQ(TJXAppExec::GetErrorMessage(c.Code), QString::fromUtf8(c.Text)) << c.Code;
}
