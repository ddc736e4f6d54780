// The status bar with typed panels: the writers' rules per style, the texts
// each style shows, the shared timer, the lock keys, hints, and the gauge and
// bevel pixels.
#include "lib/jximports/controls/JXStatusBar.h"

#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/RenderCheck.h"

#include "platform/engine/TDataSource.h"
#include "platform/os/Format.h"
#include "platform/os/Names.h"
#include "platform/os/Roots.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TRegistry.h"

#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QLabel>
#include <QStatusTipEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace RenderCheck;

namespace {

// Has to equal what clRed paints, since Runs and Count compare pixels for exact equality; the
// tests that look for lit gauge pixels set the gauge colour to clRed for that reason.
const QColor Red(255, 0, 0);

// Gives each test a fresh 400 x 19 bar, a clock stopped at a known second and directories of its
// own. Tests add panels through Add, then check them by property, by the text Shown catches, or by
// the pixels of a rendered bar. The clock, the lock-key provider and the two names are set through
// free functions, not held by the bar, so TearDown has to undo them by hand.
class StatusBar : public EngineFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before its Tree is asked for directories, and the directories
        // are in place before the bar is built.
        EngineFixture::SetUp();
        QDir().mkpath(Tree.WindowsDir());
        SetWindowsDir(Tree.WindowsDir());
        SetConfigDir(Tree.ConfigDir());
        // Clock texts expected further down come from this moment: 2 March 2026 is a Monday, so
        // the date reads 02.03.2026, the time 09:05:07 and the format dddd gives Montag.
        SetClockForTests(EncodeDate(2026, 3, 2) + EncodeTime(9, 5, 7, 0));
        Bar = std::make_unique<TJXStatusBar>();
        Pin(*Bar);
        // Tests count on this width: the last visible part runs to x = 399, and panels of 100
        // pixels put x = 50, 150, 250 and 350 into parts 0 to 3.
        Bar->resize(400, 19);
    }
    void TearDown() override
    {
        // The bar goes first, while the base fixture and the test's clock and names still stand.
        Bar.reset();
        // A test's provider captures a local of that test by reference, so it must not stay
        // installed for the next one.
        SetLockKeyProvider(nullptr);
        SetClockForTests(0);
        SetComputerNameForTests(QString());
        SetUserNameForTests(QString());
        EngineFixture::TearDown();
    }

    // Panels are made by the bar's collection, not by the caller. A test may still delete the
    // returned pointer; the collection then drops the panel and works out its timer again.
    TJXSBPanel* Add(TJXSBPanelStyle Style, int Width = 100)
    {
        TJXSBPanel* P = Bar->Panels()->Add();
        P->SetStyle(Style);
        P->SetWidth(Width);
        return P;
    }

    // The text the panel hands to OnDrawText when painted in full.
    static QString Shown(TJXSBPanel* P)
    {
        // Stays in place when OnDrawText is not called, so a panel that drew nothing can be told
        // from one that drew an empty text.
        QString Seen = QStringLiteral("<nichts gezeichnet>");
        P->OnDrawText = [&Seen](TJXSBPanel*, QString& Text) { Seen = Text; };
        // The panel paints into an image of its own, so neither its place on the bar nor its width
        // matters. The pixels are not looked at, so the image needs no fill.
        QImage Image(200, 19, QImage::Format_ARGB32);
        QPainter Painter(&Image);
        // The last argument asks for a full paint. With false, a clock whose text has not changed
        // draws nothing and the marker text would come back.
        P->Invalidate(Painter, QRect(0, 0, 200, 19), true);
        // The handler refers to the local Seen, so it has to be gone before this function returns.
        P->OnDrawText = nullptr;
        return Seen;
    }

    std::unique_ptr<TJXStatusBar> Bar;
};

// Start and width of every run of colour C along row Y.
QList<QPair<int, int>> Runs(const QImage& Image, int Y, const QColor& C)
{
    QList<QPair<int, int>> Out;
    for (int X = 0; X < Image.width(); ++X) {
        if (At(Image, X, Y) != C)
            continue;
        const int Start = X;
        // Leaves X on the first pixel after the run, which the outer loop's ++X then skips; that
        // is harmless, as the pixel is known not to be C. A run over 3 to 10 stops at X = 11 and
        // is stored as {3, 8}.
        while (X < Image.width() && At(Image, X, Y) == C)
            ++X;
        Out.append({Start, X - Start});
    }
    return Out;
}

}  // namespace

TEST_F(StatusBar, APanelStartsWithTheTablesDefaultsAndTheBarsColourAndFont)
{
    // Set before the panel is added, so the panel's colour below can only be the bar's and not a
    // fixed default.
    Bar->SetColor(clYellow);
    TJXSBPanel* P = Bar->Panels()->Add();
    EXPECT_EQ(Bar->height(), 19);
    EXPECT_EQ(P->Style(), psText);
    EXPECT_EQ(P->Bevel(), pbLowered);
    EXPECT_EQ(P->Color(), clYellow);
    EXPECT_TRUE(P->ParentColor());
    EXPECT_EQ(P->Font(), Bar->font());
    EXPECT_TRUE(P->ParentFont());
    EXPECT_TRUE(P->Enabled());
    EXPECT_EQ(P->BarIndent(), 2);
    EXPECT_EQ(P->BarSize(), 8);
    EXPECT_EQ(P->GaugeColor(), clHighlight);
    EXPECT_EQ(P->GaugeMax(), 100);
    EXPECT_EQ(P->GaugeMin(), 0);
    EXPECT_EQ(P->GaugeSpeed(), 8);
    EXPECT_EQ(P->TextAlignment(), taLeftJustify);
    EXPECT_EQ(P->TextIndent(), 2);
    EXPECT_TRUE(P->Visible());
    EXPECT_EQ(P->Width(), 100);
    // A panel follows the bar's colour as long as ParentColor holds. Giving it a colour of its own
    // ends that, so the later clLime no longer reaches it.
    Bar->SetColor(clAqua);
    EXPECT_EQ(P->Color(), clAqua);
    P->SetColor(clRed);
    EXPECT_FALSE(P->ParentColor());
    Bar->SetColor(clLime);
    EXPECT_EQ(P->Color(), clRed);
    EXPECT_EQ(TDragSupport::Of(Bar.get()), &Bar->Drag);
}

TEST_F(StatusBar, APanelOutsideAPanelCollectionIsRefused)
{
    QObject Other;
    try {
        // The constructor itself checks the owner and throws, so no panel comes into being. FAIL
        // is reached only if it accepts a plain QObject.
        TJXSBPanel P(&Other);
        FAIL() << "created";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Bitte Panel über die StatusBar kreieren"));
    }
}

TEST_F(StatusBar, TextIsCheckedAgainstTheStyle)
{
    TJXSBPanel* P = Add(psValInteger);
    P->SetText(QStringLiteral("12"));
    // A refused text throws before anything is stored, so the earlier 12 is still there.
    EXPECT_THROW(P->SetText(QStringLiteral("12a")), EConvertError);
    EXPECT_EQ(P->Text(), QStringLiteral("12"));

    TJXSBPanel* F = Add(psText);
    F->SetText(QStringLiteral("abc"));
    // Changing the style checks the text already held: abc is no number, so it is cleared without
    // an exception, unlike the same text given to SetText.
    F->SetStyle(psValFloat);
    EXPECT_EQ(F->Text(), QString());
    // Numbers are read with the German decimal comma, so 3,5 becomes 3.5.
    F->SetText(QStringLiteral("3,5"));
    EXPECT_DOUBLE_EQ(F->GetDouble(), 3.5);

    TJXSBPanel* G = Add(psGaugePercent);
    // Gauge texts out of range are not refused but moved to the nearest limit, here from 150 to
    // 100.
    G->SetText(QStringLiteral("150"));
    EXPECT_EQ(G->Text(), QStringLiteral("100"));

    TJXSBPanel* B = Add(psGaugeBar);
    // GaugeMax keeps its default of 100, so the range is now 10 to 100: 5 is raised to 10 and 500
    // lowered to 100.
    B->SetGaugeMin(10);
    B->SetText(QStringLiteral("5"));
    EXPECT_EQ(B->Text(), QStringLiteral("10"));
    B->SetText(QStringLiteral("500"));
    EXPECT_EQ(B->Text(), QStringLiteral("100"));

    // Clocks, lock keys, data fields and owner draw keep no text.
    TJXSBPanel* C = Add(psWatchTime);
    C->SetText(QStringLiteral("x"));
    EXPECT_EQ(C->Text(), QString());
}

TEST_F(StatusBar, ABadTextFormatIsRaisedAndLeavesTheOldOne)
{
    TJXSBPanel* P = Add(psValInteger);
    P->SetTextFormat(QStringLiteral("%d Stück"));
    // An integer style cannot fill %s. The format is tried out when it is set, not at the first
    // paint, and the one in use is kept when that fails.
    EXPECT_THROW(P->SetTextFormat(QStringLiteral("%s Stück")), EConvertError);
    EXPECT_EQ(P->TextFormat(), QStringLiteral("%d Stück"));
    P->SetText(QStringLiteral("7"));
    EXPECT_EQ(Shown(P), QStringLiteral("7 Stück"));
    // A format the text does not fit clears the text.
    TJXSBPanel* F = Add(psTextFormated);
    F->SetText(QStringLiteral("abc"));
    // This format takes any string, so abc survives the change. Text() stays the raw value; the
    // brackets appear only in what is drawn.
    F->SetTextFormat(QStringLiteral("[%s]"));
    EXPECT_EQ(F->Text(), QStringLiteral("abc"));
    EXPECT_EQ(Shown(F), QStringLiteral("[abc]"));
}

TEST_F(StatusBar, TheGaugeTextFollowsGaugeMax)
{
    TJXSBPanel* P = Add(psGaugeBarText);
    // The style builds this format from GaugeMax, so a new maximum rewrites it, while the text
    // keeps only the value.
    EXPECT_EQ(P->TextFormat(), QStringLiteral("%d / 100"));
    EXPECT_EQ(P->FontColor(), clWhite);
    P->SetText(QStringLiteral("40"));
    EXPECT_EQ(Shown(P), QStringLiteral("40 / 100"));
    P->SetGaugeMax(200);
    EXPECT_EQ(P->TextFormat(), QStringLiteral("%d / 200"));
    EXPECT_EQ(Shown(P), QStringLiteral("40 / 200"));
    P->SetText(QStringLiteral("180"));
    // Lowering the maximum below the current value pulls the value along, from 180 to 150.
    P->SetGaugeMax(150);
    EXPECT_EQ(P->Text(), QStringLiteral("150"));
    P->SetGaugeMax(-5);   // below GaugeMin: ignored
    EXPECT_EQ(P->GaugeMax(), 150);
}

TEST_F(StatusBar, EachTextStyleShowsItsValueThroughItsFormat)
{
    struct Case {
        const char* Name;
        TJXSBPanelStyle Style;
        const char* Format;   // nullptr keeps the style's own
        const char* Text;
        const char* Expected;
    };
    // Two rows pin the rounding and the empty case. 2.25 is exact in binary, so with %.1f it is a
    // true tie and must go up to 2,3, where rounding to even would give 2,2. An integer panel
    // without text must show nothing, not 0. The Num Lock panel shows its word while the key is
    // off, the Caps Lock panel stays empty then.
    const Case Cases[] = {
        {"plain", psText, nullptr, "Bereit", "Bereit"},
        {"formatted text", psTextFormated, "Patient: %s", "Huber", "Patient: Huber"},
        {"integer", psValInteger, "%d Zähne", "12", "12 Zähne"},
        {"number", psValFloat, "%.1f mm", "2,25", "2,3 mm"},
        {"currency in euro", psValCurrency, nullptr, "1234,5", "1234,50 €"},
        {"percent", psValPercent, nullptr, "12,345", "12,35 %"},
        {"grouped number", psValFloat, "%n", "1234567,891", "1.234.567,89"},
        {"date", psWatchDate, nullptr, "", "02.03.2026"},
        {"time", psWatchTime, nullptr, "", "09:05:07"},
        {"date and time", psWatchDateTime, nullptr, "", "02.03.2026 09:05:07"},
        {"own clock format", psWatchDate, "dddd", "", "Montag"},
        {"insert", psKeyInsert, nullptr, "", "EINFG"},
        {"num lock off", psKeyNumLock, nullptr, "", "NUM"},
        {"caps lock off", psKeyCapsLock, nullptr, "", ""},
        {"integer that is none", psValInteger, "%d", "", ""},
        {"stopped gauge point shows its text", psGaugePoint, nullptr, "läuft", "läuft"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TJXSBPanel* P = Add(c.Style);
        // Only a stopped point gauge shows its text; the row's name says so, and the style has to
        // be disabled before the paint.
        if (c.Style == psGaugePoint)
            P->SetEnabled(false);
        // Style, format, text is the order that works: the style brings its own format and text
        // rules, which the later calls then replace or have to satisfy.
        if (c.Format)
            P->SetTextFormat(QString::fromUtf8(c.Format));
        P->SetText(QString::fromUtf8(c.Text));
        EXPECT_EQ(Shown(P), QString::fromUtf8(c.Expected));
    }
}

TEST_F(StatusBar, ACurrencyFormatSetByTheCallerStaysAsGiven)
{
    TJXSBPanel* P = Add(psValCurrency);
    // A format from the caller replaces the style's own, so no euro sign is added. 2,5 without
    // decimals gives 3, again a tie that goes up and not to the even 2.
    P->SetTextFormat(QStringLiteral("%.0f EUR"));
    P->SetText(QStringLiteral("2,5"));
    EXPECT_EQ(Shown(P), QStringLiteral("3 EUR"));
}

TEST_F(StatusBar, ADataFieldPanelShowsTheCurrentRowsField)
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nr"), ftInteger);
    F.Add(QStringLiteral("Name"), ftString, 20);
    F.Add(QStringLiteral("Datum"), ftDate);
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
    Db->CreateTable(QStringLiteral("FELD.DB"), F, I);
    auto Table = OpenTable(QStringLiteral("FELD"));
    Table->AppendRecord({1, QStringLiteral("Huber"), EncodeDate(2026, 1, 31)});
    // Row 2 has a key but null in Name and Datum, for the cases where a format such as <%s> must
    // not leave bare brackets behind.
    Table->AppendRecord({2, QVariant(), QVariant()});
    Table->First();
    TDataSource Source;
    Source.SetDataSet(Table.get());

    struct Case { const char* Field; const char* Format; int Row; const char* Expected; };
    const Case Cases[] = {
        {"Name", "", 1, "Huber"},
        {"Name", "<%s>", 1, "<Huber>"},
        {"Nr", "Nr. %.3d", 1, "Nr. 001"},
        {"Datum", "dd.mm.yy", 1, "31.01.26"},
        {"Nr", "%s", 1, "1"},            // a format that does not fit falls back to the display text
        {"Name", "<%s>", 2, ""},         // null
        {"Datum", "", 2, ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::string(c.Field) + " " + c.Format);
        TJXSBPanel* P = Add(psDataField);
        P->SetDataSource(&Source);
        P->SetDataField(QString::fromUtf8(c.Field));
        P->SetTextFormat(QString::fromUtf8(c.Format));
        // Each case starts again from the first row, so Row 1 moves by 0 and Row 2 by 1, wherever
        // the case before had left the table.
        Table->First();
        Table->MoveBy(c.Row - 1);
        // Proves that the link found the field, so an empty text expected below comes from a null
        // value and not from a missing field.
        ASSERT_NE(P->Field(), nullptr);
        EXPECT_EQ(Shown(P), QString::fromUtf8(c.Expected));
        // The panel points to Source, which ends with this test, while the bar lives on until
        // TearDown. Removing the panel here keeps it from outliving its source.
        delete P;
    }
    // Outside psDataField the link properties read empty.
    TJXSBPanel* T = Add(psText);
    T->SetDataField(QStringLiteral("Name"));
    // The setter raises nothing for a style without data; the name just cannot be read back.
    EXPECT_EQ(T->DataField(), QString());
    EXPECT_EQ(T->Field(), nullptr);
}

TEST_F(StatusBar, RegistryAndNamePanelsShowTheSystemsValues)
{
    TJXSBPanel* Owner = Add(psRegRegisteredOwner);
    TJXSBPanel* Company = Add(psRegRegisteredCompany);
    // Without the registry values the panels show an empty text and do not raise an error.
    EXPECT_EQ(Shown(Owner), QString());
    EXPECT_EQ(Shown(Company), QString());
    {
        // The inner block ends the registry object, and with it the open key, before the panels
        // read the values.
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\Windows NT\\CurrentVersion"), true));
        Reg.WriteString(QStringLiteral("RegisteredOwner"), QStringLiteral("Dr. Anna Berg"));
        Reg.WriteString(QStringLiteral("RegisteredOrganization"), QStringLiteral("Zahnarztpraxis Berg"));
    }
    // The same two panels show the new values with no call in between, so the registry is read
    // when they paint and not when they are made.
    EXPECT_EQ(Shown(Owner), QStringLiteral("Dr. Anna Berg"));
    EXPECT_EQ(Shown(Company), QStringLiteral("Zahnarztpraxis Berg"));

    SetComputerNameForTests(QStringLiteral("PRAXIS1"));
    // Longer than the panel allows: of 140 characters 128 are shown.
    SetUserNameForTests(QString(140, QLatin1Char('u')));
    TJXSBPanel* Computer = Add(psRegNetComputerName);
    Computer->SetTextFormat(QStringLiteral("Station %s"));
    EXPECT_EQ(Shown(Computer), QStringLiteral("Station PRAXIS1"));
    EXPECT_EQ(Shown(Add(psRegNetUserName)).size(), 128);
}

TEST_F(StatusBar, DateAndTimePanelsShareOneTimerThatSlowsWhenTheTimeLeaves)
{
    // The timer exists only while some panel needs one, and its interval is that of the most
    // demanding panel: 100 ms for a running point gauge, 1000 for a time, 60000 for a date.
    EXPECT_EQ(Bar->Panels()->Timer(), nullptr);
    TJXSBPanel* D = Add(psWatchDate);
    ASSERT_NE(Bar->Panels()->Timer(), nullptr);
    EXPECT_EQ(Bar->Panels()->Timer()->interval(), 60000);
    TJXSBPanel* T = Add(psWatchTime);
    EXPECT_EQ(Bar->Panels()->Timer()->interval(), 1000);
    EXPECT_TRUE(Bar->Panels()->Timer()->isActive());
    // Removing a panel, disabling it and changing its style must each work out the interval again.
    // Here only the date is left, so the timer falls back to a minute.
    delete T;
    EXPECT_EQ(Bar->Panels()->Timer()->interval(), 60000);
    TJXSBPanel* G = Add(psGaugePoint);
    EXPECT_EQ(Bar->Panels()->Timer()->interval(), 100);
    G->SetEnabled(false);
    EXPECT_EQ(Bar->Panels()->Timer()->interval(), 60000);
    // With the date gone no panel needs ticks, and the timer is removed, not just stopped.
    D->SetStyle(psText);
    EXPECT_EQ(Bar->Panels()->Timer(), nullptr);
}

TEST_F(StatusBar, ATickRepaintsAClockOnlyWhenItsTextChanged)
{
    TJXSBPanel* T = Add(psWatchTime, 150);
    QStringList Drawn;
    T->OnDrawText = [&Drawn](TJXSBPanel*, QString& Text) { Drawn << Text; };
    Bar->show();
    // Lets the first paint after show() take place, so that its text can be cleared away and does
    // not count as drawn by a tick.
    QApplication::processEvents();
    Drawn.clear();
    // The clock has not moved since that paint, so the text is the same and the tick draws
    // nothing.
    Bar->Panels()->TimerTick();
    EXPECT_TRUE(Drawn.isEmpty());
    SetClockForTests(EncodeDate(2026, 3, 2) + EncodeTime(9, 5, 8, 0));
    Bar->Panels()->TimerTick();
    // Exactly one entry: the changed text is drawn once and within TimerTick itself, as no events
    // are processed in between.
    EXPECT_EQ(Drawn, QStringList{QStringLiteral("09:05:08")});
    // Without a full paint an unchanged clock draws nothing.
    QImage Image(200, 19, QImage::Format_ARGB32);
    QPainter Painter(&Image);
    Drawn.clear();
    T->Invalidate(Painter, QRect(0, 0, 150, 17), false);
    EXPECT_TRUE(Drawn.isEmpty());
}

TEST_F(StatusBar, LockKeyPanelsFollowTheProviderAndTheObserverNeverSwallowsAKey)
{
    TJXLockKeys Keys;
    // Keys is captured by reference, so changes made to it below reach the panels at their next
    // paint without a new provider.
    SetLockKeyProvider([&Keys] { return Keys; });
    TJXSBPanel* Num = Add(psKeyNumLock);
    TJXSBPanel* Caps = Add(psKeyCapsLock);
    EXPECT_EQ(Num->TextAlignment(), taCenter);
    EXPECT_TRUE(LockKeyObserverInstalled());
    EXPECT_EQ(Shown(Num), QStringLiteral("NUM"));
    EXPECT_EQ(TJXStatusBar::GetExKeyState(), 0x10 | 0x40);
    Keys.NumLock = true;
    Keys.CapsLock = true;
    Keys.ScrollLock = true;
    Keys.Insert = false;
    // The two panels work in opposite senses: NUM warns that the lock is off and vanishes once it
    // is on, while GROSS appears when Caps Lock is on.
    EXPECT_EQ(Shown(Num), QString());
    EXPECT_EQ(Shown(Caps), QStringLiteral("GROSS"));
    EXPECT_EQ(TJXStatusBar::GetExKeyState(), 0x08 | 0x20);

    // Other listeners still get every key while the observer is installed.
    QLabel Receiver;
    // Counts key presses and returns false, so that it holds up none itself.
    struct Counter : QObject {
        int Keys = 0;
        bool eventFilter(QObject*, QEvent* E) override
        {
            Keys += E->type() == QEvent::KeyPress;
            return false;
        }
    } Listener;
    // Qt asks filters on the application before those on the receiver, so a key swallowed by an
    // application-wide observer would be missing from this count.
    Receiver.installEventFilter(&Listener);
    // Two keys the observer cares about or may care about and two ordinary ones, as a filter could
    // easily swallow just the ones it handles.
    for (int Key : {Qt::Key_NumLock, Qt::Key_Shift, Qt::Key_Insert, Qt::Key_A}) {
        QKeyEvent E(QEvent::KeyPress, Key, Qt::NoModifier);
        QApplication::sendEvent(&Receiver, &E);
    }
    EXPECT_EQ(Listener.Keys, 4);

    // The observer is shared by the lock-key panels and leaves with the last of them, not with the
    // first.
    delete Num;
    EXPECT_TRUE(LockKeyObserverInstalled());
    delete Caps;
    EXPECT_FALSE(LockKeyObserverInstalled());
}

TEST_F(StatusBar, TheDefaultLockKeysFollowTheKeysTheApplicationSees)
{
    // Needed before any key is sent: without a lock-key panel there is no observer to see the
    // keys.
    TJXSBPanel* Num = Add(psKeyNumLock);
    // The state at the start depends on the machine and on earlier tests, so the checks below
    // compare with it and expect no fixed value.
    const TJXLockKeys Before = CurrentLockKeys();
    QLabel Receiver;
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_NumLock, Qt::NoModifier);
    QApplication::sendEvent(&Receiver, &Press);
    // A press and its release count as one switch. If both switched the state, it would end where
    // it began and the next check would fail.
    QKeyEvent Release(QEvent::KeyRelease, Qt::Key_NumLock, Qt::NoModifier);
    QApplication::sendEvent(&Receiver, &Release);
    EXPECT_EQ(CurrentLockKeys().NumLock, !Before.NumLock);
    EXPECT_EQ(Shown(Num), Before.NumLock ? QStringLiteral("NUM") : QString());
    QApplication::sendEvent(&Receiver, &Press);   // back as it was for the other tests
}

TEST_F(StatusBar, AHintPanelShowsTheStatusTipQtReports)
{
    TJXSBPanel* H = Add(psDrawHint, 200);
    // The tip goes to a widget that has nothing to do with the bar, so the panel must pick it up
    // from the application's events.
    QLabel Somewhere;
    QStatusTipEvent Tip(QStringLiteral("Speichert die Planung"));
    QApplication::sendEvent(&Somewhere, &Tip);
    EXPECT_EQ(Shown(H), QStringLiteral("Speichert die Planung"));
    // Under another style the panel does not take in tips, but it keeps the last one. Back in
    // psDrawHint it shows that older tip and not the one sent in between.
    H->SetStyle(psText);
    QStatusTipEvent Other(QStringLiteral("Anderes"));
    QApplication::sendEvent(&Somewhere, &Other);
    H->SetStyle(psDrawHint);
    EXPECT_EQ(Shown(H), QStringLiteral("Speichert die Planung"));
}

TEST_F(StatusBar, HintsAreFormattedWithTheTextByStyleElseTheBarsHint)
{
    Bar->SetHint(QStringLiteral("Statuszeile"));
    TJXSBPanel* A = Add(psTextFormated);
    A->SetHint(QStringLiteral("Patient %s"));
    A->SetTextFormat(QStringLiteral("%s"));
    A->SetText(QStringLiteral("Huber"));
    TJXSBPanel* B = Add(psValFloat);
    B->SetHint(QStringLiteral("Summe %.2f"));
    // The hint is filled with the panel's typed value, so 3,5 under %.2f reads 3,50.
    B->SetText(QStringLiteral("3,5"));
    TJXSBPanel* C = Add(psText);
    // Plain text panels do not format their hint, so the %d must come through untouched.
    C->SetHint(QStringLiteral("%d bleibt"));
    Add(psText);   // without a hint of its own
    struct Case { QPoint At; const char* Expected; };
    // The first part covers x = 0 to 99 and the second starts at 102, which puts x = 101 into the
    // gap, where the bar's own hint applies.
    const Case Cases[] = {
        {{50, 10}, "Patient Huber"},
        {{150, 10}, "Summe 3,50"},
        {{250, 10}, "%d bleibt"},
        {{350, 10}, "Statuszeile"},
        {{101, 10}, "Statuszeile"},   // in the gap before a part
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(Bar->HintAt(c.At), QString::fromUtf8(c.Expected));
    }
    QRect Part;
    // The optional second argument receives the rectangle of the part that was hit, here part 1.
    Bar->HintAt({150, 10}, &Part);
    EXPECT_EQ(Part, Bar->GetVisibleItemRect(1));
}

TEST_F(StatusBar, PartsFollowTheVisiblePanelsAndTheLastReachesTheEnd)
{
    EXPECT_EQ(Bar->VisiblePartCount(), 0);
    EXPECT_EQ(Bar->GetVisibleItemRect(0), QRect());
    TJXSBPanel* A = Add(psText, 50);
    TJXSBPanel* B = Add(psText, 60);
    Add(psText, 70);
    B->SetVisible(false);
    EXPECT_EQ(Bar->VisiblePartCount(), 2);
    // Visible index and panel index differ once a panel is hidden: with panel 1 hidden, visible
    // part 1 is panel 2, and panel 1 itself has no part and answers -1.
    EXPECT_EQ(Bar->VisibleIndexToPanelsItem(1), 2);
    EXPECT_EQ(Bar->PanelsItemToVisibleIndex(1), -1);
    EXPECT_EQ(Bar->PanelsItemToVisibleIndex(2), 1);
    // A part's rectangle starts 2 pixels below the top. Width 50 gives x = 0 to 49, two pixels of
    // gap follow, and the last part takes 52 to 399 although its own width is 70.
    EXPECT_EQ(Bar->GetVisibleItemRect(0), QRect(QPoint(0, 2), QPoint(49, 18)));
    EXPECT_EQ(Bar->GetVisibleItemRect(1), QRect(QPoint(52, 2), QPoint(399, 18)));
    A->SetWidth(80);
    EXPECT_EQ(Bar->GetVisibleItemRect(1).left(), 82);
    // Qt holds back the resize event of a hidden widget until it is shown, so the bar is shown
    // before its width changes.
    Bar->show();
    Bar->resize(500, 19);
    EXPECT_EQ(Bar->GetVisibleItemRect(1).right(), 499);

    Bar->Panels()->Clear();
    // The bar shows at most 128 parts. Further panels stay in the collection, but they have no
    // visible index.
    for (int i = 0; i < 130; ++i)
        Add(psText, 2);
    EXPECT_EQ(Bar->VisiblePartCount(), 128);
    EXPECT_EQ(Bar->VisibleIndexToPanelsItem(127), 127);
    EXPECT_EQ(Bar->PanelsItemToVisibleIndex(129), -1);
}

TEST_F(StatusBar, AnEmbeddedControlLiesOverItsPanel)
{
    TJXSBPanel* P = Add(psText, 120);
    auto* Label = new QLabel(QStringLiteral("eingebettet"));
    // Setting a control does three things at once: it switches the style to psControl, makes the
    // bar the control's parent and puts the control over the part.
    P->SetControl(Label);
    EXPECT_EQ(P->Style(), psControl);
    EXPECT_EQ(Label->parentWidget(), Bar.get());
    EXPECT_EQ(P->GetDisplayName(), QStringLiteral("Control"));
    Label->setObjectName(QStringLiteral("lblInfo"));
    EXPECT_EQ(P->GetDisplayName(), QStringLiteral("Control (lblInfo)"));
    Render(*Bar);
    // The only part reaches the bar's end; left aligned, the control keeps
    // TextIndent from the part's left inner edge.
    EXPECT_EQ(Label->geometry(), QRect(QPoint(3, 3), QPoint(398, 17)));

    TJXStatusBar Other;
    try {
        P->SetControl(&Other);
        FAIL() << "accepted";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Eine StatusBar kann nicht in ein StatusBarPanel gesetzt werden"));
    }
    TJXSBPanel* Q = Add(psText);
    Q->SetControl(Label);   // taken out of the first panel
    EXPECT_EQ(P->Control(), nullptr);
    // Deleted from outside, not through the panel: the panel has to notice and forget the pointer.
    delete Label;
    EXPECT_EQ(Q->Control(), nullptr);
    auto* Other2 = new QLabel(QStringLiteral("zweites"));
    Q->SetControl(Other2);
    Q->SetControl(nullptr);
    EXPECT_EQ(Q->Style(), psText);
    EXPECT_EQ(Other2->parentWidget(), nullptr);   // the bar has no form to give it back to
    // Taken out of the panel, the label has no parent left, so the test has to free it.
    delete Other2;
}

TEST_F(StatusBar, TheDisplayNameIsTheStyleWithTheTextInBrackets)
{
    // The table is indexed by the style's value, so a style added without its name would shift the
    // later names or read past the end. The next line checks one entry's position.
    ASSERT_EQ(std::size(JXSBPanelStyleNames), 30u);
    EXPECT_STREQ(JXSBPanelStyleNames[psRegRegisteredCompany], "RegisteredCompany");
    TJXSBPanel* P = Add(psValInteger);
    EXPECT_EQ(P->GetDisplayName(), QStringLiteral("ValInteger"));
    P->SetText(QStringLiteral("5"));
    EXPECT_EQ(P->GetDisplayName(), QStringLiteral("ValInteger (5)"));
}

// White gauge text on the light unlit part could not be read.
TEST_F(StatusBar, TheGaugeTextContrastsWithThePartBehindIt)
{
    TJXSBPanel* P = Add(psGaugePercentText, 400);
    P->SetGaugeColor(clNavy);
    P->SetFontColor(clWhite);
    P->SetTextAlignment(taCenter);
    // Keeps the size grip's pixels out of the counts.
    Bar->SetSizeGrip(false);
    const QColor Black(0, 0, 0), White(255, 255, 255);
    struct Case {
        const char* Row;
        const char* Percent;
        bool Dark, Light;
    };
    // Across 400 pixels, 10 per cent lights about 40 and ends well left of the centred text, while
    // 90 per cent reaches to about 360 and lies behind the whole of it. The font colour is white
    // in both rows, yet the unlit one must be drawn in black.
    for (const Case& C : {Case{"unlit under the text", "10", true, false}, Case{"lit under the text", "90", false, true}}) {
        SCOPED_TRACE(C.Row);
        P->SetText(QString::fromLatin1(C.Percent));
        const QImage Image = Render(*Bar);
        const QRect Text(150, 3, 100, 14);
        EXPECT_EQ(Count(Image, Text, Black) > 0, C.Dark);
        EXPECT_EQ(Count(Image, Text, White) > 0, C.Light);
        SaveForReview(Image, QStringLiteral("JXStatusBar_gauge_%1").arg(QLatin1String(C.Percent)));
    }
}

TEST_F(StatusBar, GaugeBarsLightTheirSegmentsInGaugeColor)
{
    TJXSBPanel* P = Add(psGaugeBar, 400);
    P->SetGaugeColor(clRed);
    P->SetText(QStringLiteral("50"));
    Bar->SetSizeGrip(false);
    // Lowered part 0..399 x 2..18; inside the bevel 1..398; the gauge's own
    // margin of 2 leaves 3..396: 394 pixels make 39 segments of 8 + 2, and
    // half of them rounds to 20.
    QImage Image = Render(*Bar);
    auto Lit = Runs(Image, 10, Red);
    ASSERT_EQ(Lit.size(), 20);
    for (int i = 0; i < Lit.size(); ++i)
        EXPECT_EQ(Lit[i], qMakePair(3 + 10 * i, 8)) << i;
    EXPECT_EQ(Count(Image, QRect(0, 0, 400, 5), Red), 0);

    // Equal limits leave an empty bar instead of dividing by zero.
    P->SetGaugeMin(100);
    P->SetText(QStringLiteral("100"));
    EXPECT_EQ(Count(Render(*Bar), Bar->rect(), Red), 0);

    // A percent gauge without gaps fills the rest with the panel's colour.
    P->SetWidth(250);
    TJXSBPanel* Percent = Add(psGaugePercent, 100);
    Percent->SetGaugeColor(clRed);
    // Without gaps there are no segments to tell apart, and the bar size drops to 1 so that the
    // gauge can stop at any pixel.
    Percent->SetBarIndent(0);
    EXPECT_EQ(Percent->BarSize(), 1);
    Percent->SetText(QStringLiteral("25"));
    Image = Render(*Bar);
    const QRect Inner = Bar->GetVisibleItemRect(1).adjusted(1, 1, -1, -1);
    auto Run = Runs(Image, 10, Red);
    ASSERT_EQ(Run.size(), 1);
    EXPECT_EQ(Run[0].first, Inner.left());
    // The second part starts at 252 and ends at 399; inside its bevel 146 pixels remain, and a
    // quarter of them, 36.5, rounds to 37.
    EXPECT_EQ(Run[0].second, qRound(Inner.width() * 0.25));
}

// A gauge bar counts its share from GaugeMin: 60 between 20 and 120 is 40
// per cent of the 39 segments a 400-pixel panel holds.
TEST_F(StatusBar, AGaugeBarWithALowerLimitAboveZeroCountsFromIt)
{
    TJXSBPanel* P = Add(psGaugeBar, 400);
    P->SetGaugeColor(clRed);
    P->SetGaugeMax(120);
    P->SetGaugeMin(20);
    Bar->SetSizeGrip(false);
    const struct {
        const char* Row;
        const char* Text;
        // Number of lit segments: 0.4 x 39 is 15.6 and rounds to 16. Counted from zero instead, 60
        // of 120 would light half of them.
        int Lit;
    } Cases[] = {
        {"at the lower limit", "20", 0},
        {"forty per cent", "60", 16},
        {"at the upper limit", "120", 39},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Row);
        P->SetText(QString::fromLatin1(C.Text));
        EXPECT_EQ(Runs(Render(*Bar), 10, Red).size(), C.Lit);
    }
}

TEST_F(StatusBar, BevelsAndDisabledPanelsArePaintedAsTheStylesSay)
{
    Bar->SetSizeGrip(false);
    TJXSBPanel* Lowered = Add(psText, 100);
    TJXSBPanel* Raised = Add(psText, 100);
    Raised->SetBevel(pbRaised);
    TJXSBPanel* None = Add(psText, 100);
    None->SetBevel(pbNone);
    TJXSBPanel* Disabled = Add(psText, 100);
    // Large and bold, so that the embossed strokes leave enough pixels of both colours to count.
    QFont Big = PinnedFont(14);
    Big.setBold(true);
    Disabled->SetFont(Big);
    Disabled->SetText(QStringLiteral("WWWW"));
    Disabled->SetEnabled(false);
    Lowered->SetText(QString());
    const QImage Image = Render(*Bar);
    SaveForReview(Image, QStringLiteral("statusbar_bevels"));
    // Lowered: shadow above, highlight below; raised the other way round.
    EXPECT_EQ(At(Image, 50, 2), Shadow3D);
    EXPECT_EQ(At(Image, 50, 18), Highlight3D);
    EXPECT_EQ(At(Image, 0, 10), Shadow3D);
    EXPECT_EQ(At(Image, 150, 2), Highlight3D);
    EXPECT_EQ(At(Image, 150, 18), Shadow3D);
    EXPECT_EQ(At(Image, 250, 2), Face);
    EXPECT_EQ(At(Image, 250, 18), Face);
    // Embossed: highlight and shadow strokes, no text colour.
    const QRect Text = Bar->GetVisibleItemRect(3).adjusted(2, 2, -2, -2);
    EXPECT_GT(Count(Image, Text, Highlight3D), 20);
    EXPECT_GT(Count(Image, Text, Shadow3D), 20);
    EXPECT_EQ(Count(Image, Text, WindowText), 0);
}

TEST_F(StatusBar, ReviewPictureOfEveryDrawnStyle)
{
    TJXLockKeys Keys;
    // Fixes the lock keys, so the picture does not depend on the keyboard of the machine that
    // draws it.
    SetLockKeyProvider([&Keys] { return Keys; });
    SetComputerNameForTests(QStringLiteral("PRAXIS1"));
    TJXStatusBar Big;
    Pin(Big);
    Big.resize(1000, 19);
    QImage Glyph(12, 12, QImage::Format_RGB32);
    Glyph.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before the glyph is handed to a panel.
    QPainter(&Glyph).fillRect(2, 2, 8, 8, Qt::darkGreen);
    const std::pair<TJXSBPanelStyle, const char*> Styles[] = {
        {psText, "Text"}, {psValCurrency, "12,5"}, {psValPercent, "42"}, {psWatchDateTime, ""},
        {psKeyNumLock, ""}, {psKeyInsert, ""}, {psGaugeBar, "60"}, {psGaugePercentText, "75"},
        {psGaugePoint, ""}, {psGaugeRect, ""}, {psDrawGlyph, ""}, {psRegNetComputerName, ""},
        {psTextEllipsisPath, "/home/praxis/daten/sehr/langer/pfad/datei.db"}};
    for (const auto& [Style, Text] : Styles) {
        TJXSBPanel* P = Big.Panels()->Add();
        P->SetStyle(Style);
        P->SetWidth(Style == psGaugeRect ? 130 : 74);
        P->SetText(QString::fromUtf8(Text));
        if (Style == psDrawGlyph)
            P->SetGlyph(Glyph);
    }
    Render(Big);   // moves the gauges one step
    const QString Path = SaveForReview(Render(Big), QStringLiteral("statusbar_styles"));
    // Checks only that the picture was written; how the styles look is left to whoever opens it.
    EXPECT_TRUE(QFile::exists(Path)) << Path.toStdString();
}

// The bar is 19 pixels high with the usual font and grows with a larger one,
// so a panel's text keeps its whole height.
TEST(TJXStatusBar, ALargerFontMakesTheBarHighEnoughForItsText)
{
    QWidget Form;
    // Owned by Form, which deletes it at the end of the test.
    auto* Bar = new TJXStatusBar(&Form);
    QFont Small = Bar->font();
    Small.setPixelSize(11);
    Bar->setFont(Small);
    EXPECT_EQ(Bar->height(), 19);
    QFont Large = Bar->font();
    Large.setPixelSize(28);
    Bar->setFont(Large);
    EXPECT_GE(Bar->height(), QFontMetrics(Large).height() + 4);
    // The height must also come back down, so it is worked out from the current font and not just
    // raised.
    Bar->setFont(Small);
    EXPECT_EQ(Bar->height(), 19);
}

namespace {

// An X server of the test's own (kept as it is when a client leaves), with
// its keyboard's Num Lock switched on
// as a user switched it on before the program started; DISPLAY names it
// while it runs.
class OwnXServer {
public:
    OwnXServer()
    {
        // With -displayfd 1 the server picks a free display itself and writes its number to
        // standard output, so it cannot clash with one already running. Without -noreset it would
        // start afresh when SwitchNumLockOn closes the only connection, and the lock would be
        // lost.
        Server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                              QStringLiteral("-noreset")});
        // The number is written once the server takes connections, so waiting for it also waits
        // for the server to be ready. On a timeout Running stays false and DISPLAY is left alone.
        if (!Server.waitForStarted(5000) || !Server.waitForReadyRead(10000))
            return;
        const QByteArray Number = Server.readLine().trimmed();
        if (Number.isEmpty())
            return;
        Was = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":" + Number);
        Running = true;
    }
    ~OwnXServer()
    {
        // Only a constructor that got as far as changing DISPLAY has a saved value to put back.
        if (Running)
            qputenv("DISPLAY", Was);
        Server.kill();
        // Waits for the process to end, so that the QProcess is not destroyed while it still runs.
        Server.waitForFinished(5000);
    }
    // Whether the X library the program reads the indicators with is there.
    static bool CanReachItsKeyboard() { return dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL) != nullptr; }
    // Locks the modifier that the server's keymap gives Num Lock (Mod2).
    bool SwitchNumLockOn() const
    {
        void* Lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!Lib)
            return false;
        // The functions are looked up at run time with void* for the display, so the test needs
        // neither the X headers nor the library to build.
        auto Open = reinterpret_cast<void* (*)(const char*)>(dlsym(Lib, "XOpenDisplay"));
        auto Close = reinterpret_cast<int (*)(void*)>(dlsym(Lib, "XCloseDisplay"));
        auto Lock = reinterpret_cast<int (*)(void*, unsigned, unsigned, unsigned)>(dlsym(Lib, "XkbLockModifiers"));
        auto Sync = reinterpret_cast<int (*)(void*, int)>(dlsym(Lib, "XSync"));
        // Connects only if all four functions were found. A null name means the display in
        // DISPLAY, which the constructor has pointed at the test's own server.
        void* Display = Open && Close && Lock && Sync ? Open(nullptr) : nullptr;
        if (!Display)
            return false;
        constexpr unsigned CoreKeyboard = 0x0100, Mod2 = 1u << 4;
        // The first Mod2 names the modifier to change, the second its new state, so other locks
        // keep theirs.
        const bool Done = Lock(Display, CoreKeyboard, Mod2, Mod2) != 0;
        // The lock request is only queued until now; this sends it and waits until the server has
        // dealt with it, so the panel made afterwards finds the lock on.
        Sync(Display, 0);
        Close(Display);
        return Done;
    }
    bool Running = false;

private:
    QProcess Server;
    QByteArray Was;
};

}  // namespace

// Where the keyboard's indicators can be read, the lock-key panels start
// from them: Num Lock on before the program started shows no "NUM". Before,
// the panel started from a guess (all off) and showed "NUM".
TEST_F(StatusBar, LockKeyPanelsStartFromTheKeyboardsIndicators)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no X server to start: Xvfb is not installed (scripts/bootstrap installs it)";
    OwnXServer X;
    if (!X.Running)
        GTEST_SKIP() << "no X server to start: Xvfb did not start or named no display";
    if (!X.CanReachItsKeyboard())
        GTEST_SKIP() << "no X library (libX11.so.6) to reach the X server's keyboard";
    ASSERT_TRUE(X.SwitchNumLockOn());
    // No observer may be left from earlier, so that adding the Num Lock panel is what starts it,
    // with this server's keyboard already locked.
    ASSERT_FALSE(LockKeyObserverInstalled());
    TJXSBPanel* Num = Add(psKeyNumLock);
    EXPECT_EQ(Shown(Num), QString());
    // Caps Lock was not touched and an empty panel means off, so the start state is read for each
    // key and not simply taken as all on.
    EXPECT_EQ(Shown(Add(psKeyCapsLock)), QString());
}
