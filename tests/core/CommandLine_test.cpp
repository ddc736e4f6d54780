/*
 * Runs ParseCommandLine over lists of parameters and checks the TCommandLine that comes back. The
 * first test walks a table of rows and compares five switches and the caller for each; the second
 * passes one parameter at a time and looks at the file, import and autostart fields. Every check
 * parses afresh, so no row depends on another.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    // The member order is the column order of the rows below. Five neighbouring members are bools,
    // so a swapped pair would still compile and test the wrong switch.
    QStringList Params;
    bool SkipEngineSetup, ShowHostWindow, SuppressPlanScreen, RgTestMode, TerminalServerMode;
    THandoverCaller Caller;
};
}  // namespace

TEST(CommandLine, SwitchesOfTheParameters)
{
    const Case Cases[] = {
        {{}, false, false, false, false, false, THandoverCaller::None},
        {{"DIOS:C:\\x.imp"}, true, false, false, false, false, THandoverCaller::Dios},
        {{"DSWIN:/home/p/plan.imp"}, true, false, false, false, false, THandoverCaller::DsWin},
        // Only the exact case hands over.
        {{"dios:C:\\x.imp"}, false, false, false, false, false, THandoverCaller::None},
        {{"C:\\Temp\\planung.imp"}, false, false, false, false, false, THandoverCaller::OtherProgram},
        {{"debug"}, false, true, false, false, false, THandoverCaller::None},
        {{"DEBUG"}, false, true, true, false, false, THandoverCaller::None},
        {{"x", "rgtest"}, false, false, false, true, false, THandoverCaller::None},
        {{"TS"}, false, false, false, false, true, THandoverCaller::None},
        {{"/TS"}, false, false, false, false, true, THandoverCaller::None},
        {{"x", "-ts"}, false, false, false, false, true, THandoverCaller::None},
        // File paths holding "TS" are no switch.
        {{"C:\\Daten\\TSPLAN.SVP"}, false, false, false, false, false, THandoverCaller::None},
        {{"/home/a/Zahnarztsoftware/plan.svp"}, false, false, false, false, false, THandoverCaller::None},
        {{"~/Documents/x.dpj"}, false, false, false, false, false, THandoverCaller::None},
        // The scan ends at the switch.
        {{"TS", "RGTEST"}, false, false, false, false, true, THandoverCaller::None},
        {{"RGTEST", "TS"}, false, false, false, true, true, THandoverCaller::None},
    };
    for (const Case& C : Cases) {
        // All rows share the same expectations, so the joined parameters in the trace are what
        // identifies a failing row.
        SCOPED_TRACE(C.Params.join(QLatin1Char(' ')).toStdString());
        const TCommandLine Line = ParseCommandLine(C.Params);
        EXPECT_EQ(Line.SkipEngineSetup, C.SkipEngineSetup);
        EXPECT_EQ(Line.ShowHostWindow, C.ShowHostWindow);
        EXPECT_EQ(Line.SuppressPlanScreen, C.SuppressPlanScreen);
        EXPECT_EQ(Line.RgTestMode, C.RgTestMode);
        EXPECT_EQ(Line.TerminalServerMode, C.TerminalServerMode);
        EXPECT_EQ(Line.Caller, C.Caller);
    }
}

TEST(CommandLine, FilesOfTheRun)
{
    // Only the caller's prefix is cut off; the colon after the drive letter stays in the path.
    EXPECT_EQ(ParseCommandLine({"DIOS:C:\\x.imp"}).HandoverFile, QStringLiteral("C:\\x.imp"));
    EXPECT_EQ(ParseCommandLine({"DSWIN:/p/a.imp"}).HandoverFile, QStringLiteral("/p/a.imp"));
    EXPECT_EQ(ParseCommandLine({"/t/Planung.Imp"}).HandoverFile, QStringLiteral("/t/Planung.Imp"));
    EXPECT_TRUE(ParseCommandLine({"/t/paket.dpj"}).DataMaintenancePackage);
    const TCommandLine Svp = ParseCommandLine({"/t/a.svp"});
    EXPECT_TRUE(Svp.ExchangeImport && Svp.SvpImport);
    // Both endings count as an exchange import, and SvpImport tells them apart. The capitals show
    // that the ending is matched in either case.
    const TCommandLine Svq = ParseCommandLine({"/t/a.SVQ"});
    EXPECT_TRUE(Svq.ExchangeImport);
    EXPECT_FALSE(Svq.SvpImport);
    // The switch must be the whole parameter: one more character, as in the next line, and it no
    // longer counts.
    EXPECT_TRUE(ParseCommandLine({"/autostart"}).Autostart);
    EXPECT_FALSE(ParseCommandLine({"/autostart2"}).Autostart);
}
