// Lamp, data-aware lamp, lever switch and seven-segment digit: the blinking
// and pulse rules stepped tick by tick, the switch's click rules and lamps,
// the fixed size, and the recoloured pictures at their pixels.
#include "lib/jximports/controls/JXElectronic.h"

#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/RenderCheck.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// An uncommon colour, so a pixel that shows it must have taken it from the parent and not from a
// default palette.
const QColor ParentBack{12, 34, 56};

QColor Qc(TColor C)
{
    return ColorToQColor(C);
}

// Every pixel the picture marks lit inside Area.
QList<QPoint> LitPixels(const QImage& Picture, const QRect& Area)
{
    // Pixels are collected row by row from the top, both edges of Area included. Because of this
    // fixed order, two lists over different areas can be compared directly with ==.
    QList<QPoint> Out;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            if (QColor(Picture.pixel(X, Y)) == Qc(PictureLit))
                Out.append({X, Y});
    return Out;
}

QRect LitBounds(const QImage& Picture)
{
    // Starts as a null rectangle, which a union ignores, so the first lit pixel sets the bounds. A
    // picture without lit pixels gives a null rectangle.
    QRect R;
    for (const QPoint& P : LitPixels(Picture, Picture.rect()))
        R |= QRect(P, QSize(1, 1));
    return R;
}

// A parent of a known background colour, pinned palette and font.
struct Board {
    // Controls under test are created with new as children of W and are deleted along with the
    // Board.
    QWidget W;
    Board()
    {
        Pin(W);
        // The palette is copied after Pin, so only the Window colour differs from the pinned one.
        // Calling Pin later could overwrite ParentBack.
        QPalette P = W.palette();
        P.setColor(QPalette::Window, ParentBack);
        W.setPalette(P);
        W.resize(200, 100);
    }
};

}  // namespace

// ---- pictures -------------------------------------------------------------------

TEST(ElectronicPictures, LitPartsLieExactlyInTheirRectangles)
{
    // Asked for in lower case here and in upper case further down: the lookup does not depend on
    // case.
    const QImage Led = ElectronicPicture(QStringLiteral("tjxledbmp"));
    ASSERT_FALSE(Led.isNull());
    EXPECT_EQ(LitBounds(Led), QRect(QPoint(4, 4), QPoint(11, 11)));
    // The whole picture and LampRect give the same list, so no lit pixel lies outside the
    // rectangle the lamp declares as its own.
    EXPECT_EQ(LitPixels(Led, Led.rect()), LitPixels(Led, TJXLed::LampRect()));

    // A QRect built from two points includes both, so the first knob covers columns 9 to 14 and
    // rows 15 to 23. The knob climbs from picture to picture, ending at rows 0 to 8.
    const struct { const char* Name; QRect Knob; } Levers[] = {
        {"TJXSW0BMP", QRect(QPoint(9, 15), QPoint(14, 23))},
        {"TJXSWMBMP", QRect(QPoint(8, 8), QPoint(15, 15))},
        {"TJXSW1BMP", QRect(QPoint(9, 0), QPoint(14, 8))},
    };
    for (const auto& L : Levers) {
        SCOPED_TRACE(L.Name);
        const QImage I = ElectronicPicture(QString::fromLatin1(L.Name));
        EXPECT_EQ(LitBounds(I), L.Knob);
    }

    // a (5, 3, 11, 5) ... point (13, 19, 15, 21), right and bottom outside.
    const QImage Digit = ElectronicPicture(QStringLiteral("TJXSEGBMP"));
    const int Rects[8][4] = {{5, 3, 11, 5},   {11, 5, 13, 11}, {11, 13, 13, 19}, {5, 19, 11, 21},
                             {3, 13, 5, 19},  {3, 5, 5, 11},   {5, 11, 11, 13},  {13, 19, 15, 21}};
    int Total = 0;
    for (const auto& R : Rects) {
        // Subtracting 1 turns the exclusive right and bottom into QRect's inclusive corner: (5, 3,
        // 11, 5) covers columns 5 to 10 and rows 3 to 4, which is 12 pixels.
        const QRect Area(QPoint(R[0], R[1]), QPoint(R[2] - 1, R[3] - 1));
        EXPECT_EQ(LitPixels(Digit, Area).size(), Area.width() * Area.height());
        Total += Area.width() * Area.height();
    }
    // The rectangles do not overlap, so their areas add up: seven elements of 12 pixels and a
    // point of 4 make 88. An equal count over the whole picture rules out stray lit pixels between
    // them.
    EXPECT_EQ(LitPixels(Digit, Digit.rect()).size(), Total);
    // An unknown name gives a null image, which callers can test for, and not an exception.
    EXPECT_TRUE(ElectronicPicture(QStringLiteral("TJXNONE")).isNull());
}

TEST(ElectronicPictures, PicturesUseSixteenColoursWithOliveBackground)
{
    for (const char* Name : {"TJXLEDBMP", "TJXSW0BMP", "TJXSWMBMP", "TJXSW1BMP", "TJXSEGBMP"}) {
        SCOPED_TRACE(Name);
        const QImage I = ElectronicPicture(QString::fromLatin1(Name));
        EXPECT_LE(I.colorCount(), 16);
        // The corner pixel carries the background colour, olive. The rendering tests expect the
        // parent's colour at this same place once a control has painted.
        EXPECT_EQ(QColor(I.pixel(0, 0)), QColor(128, 128, 0));
    }
}

// ---- lamp -----------------------------------------------------------------------

TEST(TJXLed, StartsAsAnOffRedLampOfItsPicturesSize)
{
    TJXLed Led;
    EXPECT_EQ(Led.size(), QSize(16, 16));
    EXPECT_EQ(Led.Color(), lcRed);
    EXPECT_EQ(Led.Logic(), llPositive);
    EXPECT_EQ(Led.Status(), ldOff);
    EXPECT_EQ(Led.Interval(), 1000);
    EXPECT_EQ(Led.Loops(), 0);
    EXPECT_TRUE(Led.Enabled());
    EXPECT_FALSE(Led.TimerRunning());
    EXPECT_EQ(Led.focusPolicy(), Qt::NoFocus);
}

TEST(TJXLed, FlashingThreeLoopsReportsEachBlinkAndStopsInItsStartState)
{
    TJXLed Led;
    int Changes = 0;
    Led.OnChange = [&](QObject*) { ++Changes; };
    Led.SetLoops(3);
    Led.SetStatus(ldFlash);
    EXPECT_TRUE(Led.TimerRunning());
    QList<bool> Lit;
    // TimerTimer is called by hand, so the test does not wait for the interval of 1000 ms. Three
    // loops take six ticks, since each tick flips the lamp once.
    for (int I = 0; I < 6; ++I) {
        Led.TimerTimer();
        Lit << Led.Lit();
    }
    EXPECT_EQ(Lit, (QList<bool>{true, false, true, false, true, false}));
    // OnChange reports once per complete blink, not once per flip: six ticks give three calls.
    // After the last loop the status itself falls back from ldFlash to ldOff.
    EXPECT_EQ(Changes, 3);
    EXPECT_FALSE(Led.TimerRunning());
    EXPECT_EQ(Led.Status(), ldOff);
}

TEST(TJXLed, FlashingWithoutLoopCountBlinksUntilTheStatusChanges)
{
    TJXLed Led;
    int Changes = 0;
    Led.OnChange = [&](QObject*) { ++Changes; };
    Led.SetStatus(ldFlash);
    // Loops is still 0 here, which means no limit. Twenty ticks are ten blinks, and the timer must
    // still be running afterwards.
    for (int I = 0; I < 20; ++I)
        Led.TimerTimer();
    EXPECT_TRUE(Led.TimerRunning());
    EXPECT_EQ(Led.Status(), ldFlash);
    EXPECT_EQ(Changes, 10);
    // A steady status ends the flashing at once: the timer stops and the lamp takes the new state
    // without waiting for a tick.
    Led.SetStatus(ldOn);
    EXPECT_FALSE(Led.TimerRunning());
    EXPECT_TRUE(Led.Lit());
}

TEST(TJXLed, APulseOnADarkLampLightsItForOneIntervalThenReportsOff)
{
    TJXLed Led;
    int Changes = 0;
    Led.OnChange = [&](QObject*) { ++Changes; };
    Led.SetInterval(250);
    Led.SetStatus(ldTime);
    // The pulse lights the lamp as soon as the status is set, before any tick, and reports nothing
    // yet. The single tick that ends it turns the lamp off, stops the timer and calls OnChange
    // once.
    EXPECT_TRUE(Led.Lit());
    EXPECT_TRUE(Led.TimerRunning());
    EXPECT_EQ(Changes, 0);
    Led.TimerTimer();
    EXPECT_FALSE(Led.Lit());
    EXPECT_EQ(Led.Status(), ldOff);
    EXPECT_FALSE(Led.TimerRunning());
    EXPECT_EQ(Changes, 1);
}

TEST(TJXLed, FlashingWhileDisabledWaitsForTheLampToBeEnabled)
{
    TJXLed Led;
    // Disabling holds the timer back but keeps the requested status, so enabling the lamp later
    // starts the flashing without another SetStatus.
    Led.SetEnabledTime(false);
    Led.SetStatus(ldFlash);
    EXPECT_EQ(Led.Status(), ldFlash);
    EXPECT_FALSE(Led.TimerRunning());
    Led.SetEnabledTime(true);
    EXPECT_TRUE(Led.TimerRunning());
    Led.TimerTimer();
    EXPECT_TRUE(Led.Lit());
}

TEST(TJXLed, LogicKeepsTheBooleanViewAndIntervalKeepsTheTimersState)
{
    TJXLed Led;
    Led.SetBool(true);
    EXPECT_EQ(Led.Status(), ldOn);
    // Changing the logic flips the status and keeps the boolean value: true was ldOn under
    // positive logic and becomes ldOff under negative. A caller that only uses GetBool and SetBool
    // notices nothing.
    Led.SetLogic(llNegative);
    EXPECT_EQ(Led.Status(), ldOff);
    EXPECT_TRUE(Led.GetBool());
    Led.SetBool(false);
    EXPECT_EQ(Led.Status(), ldOn);

    Led.SetStatus(ldFlash);
    // A new interval must neither stop a flashing lamp nor start a resting one, so both cases are
    // checked, at 40 and at 60.
    Led.SetInterval(40);
    EXPECT_TRUE(Led.TimerRunning());
    Led.SetStatus(ldOff);
    Led.SetInterval(60);
    EXPECT_FALSE(Led.TimerRunning());
}

TEST(TJXLed, TheLampShowsItsShadeAndThePictureBackgroundTakesTheParentsColour)
{
    const QImage Picture = ElectronicPicture(QStringLiteral("TJXLEDBMP"));
    const QList<QPoint> Lamp = LitPixels(Picture, TJXLed::LampRect());
    // Guards the loop below: with an empty or tiny list of lamp pixels it would pass without
    // having checked anything.
    ASSERT_GT(Lamp.size(), 30);
    for (TJXLedColor C : {lcRed, lcGreen, lcYellow, lcBlue, lcWhite}) {
        for (bool On : {false, true}) {
            SCOPED_TRACE(QStringLiteral("colour %1 on %2").arg(int(C)).arg(On).toStdString());
            Board B;
            auto* Led = new TJXLed(&B.W);
            Led->SetColor(C);
            Led->SetStatus(On ? ldOn : ldOff);
            const QImage I = Render(*Led);
            // The colour table holds the dark shades first and the bright ones in the same order
            // five places on, so C is the unlit and C + 5 the lit entry.
            const QColor Expected = Qc(TJXECColors[C + (On ? 5 : 0)]);
            for (const QPoint& P : Lamp)
                ASSERT_EQ(At(I, P.x(), P.y()), Expected) << P.x() << "," << P.y();
            EXPECT_EQ(At(I, 0, 0), ParentBack);
            EXPECT_EQ(At(I, 15, 15), ParentBack);
        }
    }
}

TEST(TJXLed, ADisabledLitLampShowsDark)
{
    Board B;
    auto* Led = new TJXLed(&B.W);
    Led->SetColor(lcGreen);
    Led->SetStatus(ldOn);
    Led->SetEnabledTime(false);
    // The status is still ldOn; only the painting falls back to the dark shade. Pixel (8, 8) lies
    // inside the lamp's lit square, which spans 4 to 11.
    EXPECT_EQ(At(Render(*Led), 8, 8), Qc(TJXECColors[lcGreen]));
}

// ---- size -----------------------------------------------------------------------

TEST(ElectronicControls, SettingTheBoundsOrResizingMovesButKeepsThePicturesSize)
{
    Board B;
    // All four kinds are handled through their common base, each with the size of its picture,
    // which must survive every attempt to change it.
    std::vector<std::pair<TJXPictureControl*, QSize>> Controls{
        {new TJXLed(&B.W), QSize(16, 16)}, {new TJXDBLed(&B.W), QSize(16, 16)},
        {new TJXSwitch(&B.W), QSize(24, 24)}, {new TJXSegment(&B.W), QSize(16, 24)}};
    for (auto& [C, Size] : Controls) {
        SCOPED_TRACE(C->metaObject()->className());
        EXPECT_EQ(C->size(), Size);
        // The position is taken over while the width 100 and height 90 are dropped.
        C->SetBounds(30, 40, 100, 90);
        EXPECT_EQ(C->geometry(), QRect(QPoint(30, 40), Size));
        C->resize(5, 300);
        EXPECT_EQ(C->size(), Size);
    }
    // Qt delivers move and resize events of a hidden widget only when it is shown, so the fixed
    // size is checked once more with the window visible, where they arrive at once.
    B.W.show();
    for (auto& [C, Size] : Controls) {
        C->setGeometry(1, 2, 70, 70);
        EXPECT_EQ(C->geometry(), QRect(QPoint(1, 2), Size));
    }
}

// ---- switch ---------------------------------------------------------------------

TEST(TJXSwitch, AThreeStepSwitchClickedFromOffRunsThroughTheMiddleBothWays)
{
    Board B;
    auto* S = new TJXSwitch(&B.W);
    S->SetSwitchType(stThreeStepSwitch);
    int Changes = 0, Clicks = 0;
    S->OnChange = [&](QObject*) { ++Changes; };
    S->OnClick = [&](QObject*) { ++Clicks; };
    QList<TJXSwiStatus> Seen;
    // The middle position occurs twice with different successors, on after coming from off and off
    // after coming from on. The status alone cannot decide the next step: the switch has to
    // remember its direction.
    for (int I = 0; I < 4; ++I) {
        QTest::mouseClick(S, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
        Seen << S->Status();
    }
    EXPECT_EQ(Seen, (QList<TJXSwiStatus>{swMiddle, swOn, swMiddle, swOff}));
    EXPECT_EQ(Changes, 4);
    EXPECT_EQ(Clicks, 4);
}

TEST(TJXSwitch, TwoStepTogglesAndButtonFollowsThePressAndEventOnlyClicks)
{
    Board B;
    auto* S = new TJXSwitch(&B.W);
    S->SetSwitchType(stTwoStepSwitch);
    QTest::mouseClick(S, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    EXPECT_EQ(S->Status(), swOn);
    QTest::mouseClick(S, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    EXPECT_EQ(S->Status(), swOff);

    S->SetSwitchType(stButton);
    // Press and release are sent separately because a button is on only while held; after a
    // complete mouseClick it would be off again and the on state would go unseen.
    QTest::mousePress(S, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    EXPECT_EQ(S->Status(), swOn);
    QTest::mouseRelease(S, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    EXPECT_EQ(S->Status(), swOff);

    // In this type a click runs OnClick but leaves the lever where it is; moving it is left to the
    // program.
    S->SetSwitchType(stEvent);
    int Clicks = 0;
    S->OnClick = [&](QObject*) { ++Clicks; };
    QTest::mouseClick(S, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    EXPECT_EQ(S->Status(), swOff);
    EXPECT_EQ(Clicks, 1);
}

TEST(TJXSwitch, AssignedLampsShowTheSwitchAtOnceAndADestroyedLampIsForgotten)
{
    Board B;
    auto* S = new TJXSwitch(&B.W);
    // The position is set before any lamp is assigned, so the lamps can only be right if assigning
    // them passes on the current state.
    S->SetStatus(swOn);
    auto* Led = new TJXLed(&B.W);
    auto* Mid = new TJXLed(&B.W);
    S->SetStatusLed(Led);
    EXPECT_EQ(Led->Status(), ldOn);
    S->SetStatusMid(Mid);
    EXPECT_EQ(Mid->Status(), ldOff);
    // One lamp stands for the on position and the other for the middle one, so moving from on to
    // middle swaps them.
    S->SetStatus(swMiddle);
    EXPECT_EQ(Led->Status(), ldOff);
    EXPECT_EQ(Mid->Status(), ldOn);
    // Negative logic inverts both lamps without moving the lever: at the middle position the first
    // goes on and the second off.
    S->SetLogic(slNegative);
    EXPECT_EQ(Led->Status(), ldOn);
    EXPECT_EQ(Mid->Status(), ldOff);

    // The lamp is deleted without being unassigned first; the switch has to drop its pointer by
    // itself.
    delete Led;
    EXPECT_EQ(S->StatusLed(), nullptr);
    S->SetStatus(swOff);  // must not reach the destroyed lamp
    // Off is not the middle position, and negative logic turns that into a lit lamp. It also shows
    // that the remaining lamp is still served after the other one is gone.
    EXPECT_EQ(Mid->Status(), ldOn);
}

TEST(TJXSwitch, TheKnobOfEachPositionIsLitBright)
{
    for (TJXSwiStatus St : {swOff, swMiddle, swOn}) {
        SCOPED_TRACE(int(St));
        Board B;
        auto* S = new TJXSwitch(&B.W);
        S->SetColor(lcBlue);
        S->SetStatus(St);
        const QImage I = Render(*S);
        const QRect Knob = TJXSwitch::KnobRect(St);
        // The count equals the knob's area, so every pixel of it must have the bright blue; a
        // single wrong pixel fails.
        EXPECT_EQ(Count(I, Knob, Qc(TJXECColors[lcBlue + 5])), Knob.width() * Knob.height());
        EXPECT_EQ(At(I, 0, 0), ParentBack);
    }
}

// ---- seven-segment digit --------------------------------------------------------

namespace {

// The lit elements of the digit table, read from the letters a to g.
QString LitLetters(const QImage& I, const QColor& Bright)
{
    QString S;
    // Relies on seA to seG being consecutive and starting at 0, since the letter is computed as
    // 'a' + E.
    for (int E = seA; E <= seG; ++E) {
        const QRect R = TJXSegment::ElementRect(TJXSegElement(E));
        // An element counts as lit only if its whole rectangle is bright. A partly painted one is
        // left out and shows up as a missing letter.
        if (Count(I, R, Bright) == R.width() * R.height())
            S += QLatin1Char(char('a' + E));
    }
    return S;
}

}  // namespace

TEST(TJXSegment, EachStatusLightsTheElementsOfItsEmulation)
{
    // Status 0 to 15, columns TTL, CAD and HEX.
    const char* Table[16][3] = {
        {"abcdef", "abcdef", "abcdef"}, {"bc", "bc", "bc"},
        {"abdeg", "abdeg", "abdeg"},    {"abcdg", "abcdg", "abcdg"},
        {"bcfg", "bcfg", "bcfg"},       {"acdfg", "acdfg", "acdfg"},
        {"acdefg", "acdefg", "acdefg"}, {"abc", "abc", "abc"},
        {"abcdefg", "abcdefg", "abcdefg"}, {"abcdfg", "abcdfg", "abcdfg"},
        {"deg", "g", "abcefg"},         {"cdg", "bcefg", "cdefg"},
        {"bfg", "def", "deg"},          {"adfg", "abefg", "bcdeg"},
        {"defg", "adefg", "adefg"},     {"", "", "aefg"},
    };
    Board B;
    auto* S = new TJXSegment(&B.W);
    // Green is the digit's colour when none is set, as here.
    const QColor Bright = Qc(TJXECColors[lcGreen + 5]), Dark = Qc(TJXECColors[lcGreen]);
    for (int St = 0; St < 16; ++St) {
        for (TJXSegEmulation Em : {emTTL, emCAD, emHEX}) {
            SCOPED_TRACE(QStringLiteral("status %1 emulation %2").arg(St).arg(int(Em)).toStdString());
            // One digit is reused for all 48 combinations, so a segment left lit by the previous
            // status would show up as an extra letter.
            S->SetEmulation(Em);
            S->SetStatus(TJXSegStatus(St));
            const QImage I = Render(*S);
            // The emulation indexes the column, so emTTL, emCAD and emHEX must be 0, 1 and 2.
            // Status 10, for example, reads "deg", "g" and "abcefg".
            EXPECT_EQ(LitLetters(I, Bright), QString::fromLatin1(Table[St][Em]));
            for (int E = seA; E <= seG; ++E) {
                const QRect R = TJXSegment::ElementRect(TJXSegElement(E));
                const int Lit = Count(I, R, Bright), Unlit = Count(I, R, Dark);
                // Bright and dark pixels together must fill the element. This catches a third
                // colour, such as a marker of the raw picture that was not recoloured, which
                // LitLetters would merely take for unlit.
                EXPECT_EQ(Lit + Unlit, R.width() * R.height()) << "element " << char('a' + E);
            }
        }
    }
}

TEST(TJXSegment, TheDecimalPointIsBrightDarkOrBlackAndTheBordersAreRaised)
{
    Board B;
    auto* S = new TJXSegment(&B.W);
    S->SetColor(lcRed);
    const QRect Point = TJXSegment::ElementRect(sePoint);
    // Renders anew at each call, so every check sees the properties as they are at that moment.
    auto PointColor = [&] { return At(Render(*S), Point.left(), Point.top()); };
    EXPECT_EQ(PointColor(), Qc(TJXECColors[lcRed]));
    S->SetPointOn(true);
    EXPECT_EQ(PointColor(), Qc(TJXECColors[lcRed + 5]));
    // Disabling darkens the digit as well as the point, although PointOn stays set.
    S->SetEnabledTime(false);
    EXPECT_EQ(PointColor(), Qc(TJXECColors[lcRed]));
    EXPECT_EQ(LitLetters(Render(*S), Qc(TJXECColors[lcRed + 5])), QString());
    S->SetEnabledTime(true);
    S->SetPointVis(false);
    // A hidden point is black and not dark red, so it differs from a point that is merely off;
    // PointOn is still true here.
    EXPECT_EQ(PointColor(), QColor(Qt::black));

    const QImage I = Render(*S);
    // The raised look comes from the light face on the left and top edges and the shadow on the
    // right and bottom, at column 15 and row 23 of the 16 by 24 picture.
    EXPECT_EQ(At(I, 0, 10), Face);
    EXPECT_EQ(At(I, 7, 0), Face);
    EXPECT_EQ(At(I, 15, 10), Shadow3D);
    EXPECT_EQ(At(I, 7, 23), Shadow3D);
    // Replaces the whole set, so only the left edge remains. The pixels the other three edges
    // covered now show the dark shade of the digit's colour.
    S->SetBorders(TJXEdgeBorders(ebLeft));
    const QImage J = Render(*S);
    EXPECT_EQ(At(J, 0, 10), Face);
    EXPECT_EQ(At(J, 7, 0), Qc(TJXECColors[lcRed]));
    EXPECT_EQ(At(J, 15, 10), Qc(TJXECColors[lcRed]));
}

// ---- data-aware lamp ------------------------------------------------------------

namespace {

class DBLed : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Zustand"), ftString, 20);
        F.Add(QStringLiteral("Aktiv"), ftBoolean);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("LAMPE.DB"), F, I);
        Table = OpenTable(QStringLiteral("LAMPE"));
        // The text "x" is in neither the on nor the off list. The test of the undetermined state
        // depends on that.
        Table->AppendRecord({1, QStringLiteral("x"), true});
        Table->First();
        Source.SetDataSet(Table.get());
        Pin(W);
        Led = new TJXDBLed(&W);
        Led->SetDataSource(&Source);
    }
    void TearDown() override
    {
        // The order matters: the lamp goes before the source it is attached to, and the table is
        // released before the engine is torn down. Deleting the lamp also removes it from W, which
        // would otherwise delete it itself.
        delete Led;
        Source.SetDataSet(nullptr);
        Table.reset();
        EngineFixture::TearDown();
    }
    // Writes the record through Edit and Post. A null QVariant clears the field, which is a
    // different case from storing an empty text.
    void Put(const QVariant& Text)
    {
        Table->Edit();
        if (Text.isNull())
            Table->FieldByName(QStringLiteral("Zustand")).Clear();
        else
            Table->FieldByName(QStringLiteral("Zustand")).SetAsString(Text.toString());
        Table->Post();
    }

    std::unique_ptr<TTable> Table;
    TDataSource Source;
    QWidget W;
    TJXDBLed* Led = nullptr;
};

}  // namespace

TEST_F(DBLed, TextsAreComparedWithoutCaseAgainstTheOnAndOffLists)
{
    EXPECT_EQ(Led->ValueOn(), QStringLiteral("True"));
    EXPECT_EQ(Led->ValueOff(), QStringLiteral("False"));
    Led->SetDataField(QStringLiteral("Zustand"));
    // Several entries are separated by a semicolon, and each is compared as a whole: "j" does not
    // match "ja".
    Led->SetValueOn(QStringLiteral("ja;an"));
    Led->SetValueOff(QStringLiteral("nein"));
    // Strict is the expected state without AllowGrayed, where whatever is not in the on list
    // counts as off. Grayed is the one with it, where only a text from the off list is off and
    // null or unknown texts are undetermined.
    const struct { const char* Name; QVariant Text; TJXFieldState Strict, Grayed; } Rows[] = {
        {"ja", QStringLiteral("JA"), fsOn, fsOn},
        {"an", QStringLiteral("An"), fsOn, fsOn},
        {"nein", QStringLiteral("nEiN"), fsOff, fsOff},
        {"null", QVariant(), fsOff, fsUndetermined},
        {"unknown", QStringLiteral("vielleicht"), fsOff, fsUndetermined},
        {"part of an entry", QStringLiteral("j"), fsOff, fsUndetermined},
    };
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        Put(R.Text);
        Led->SetAllowGrayed(false);
        EXPECT_EQ(Led->FieldState(), R.Strict);
        Led->SetAllowGrayed(true);
        EXPECT_EQ(Led->FieldState(), R.Grayed);
    }
}

TEST_F(DBLed, ABooleanFieldAndNegativeLogicDecideTheBrightShade)
{
    Led->SetDataField(QStringLiteral("Aktiv"));
    Led->SetColor(lcYellow);
    EXPECT_EQ(Led->FieldState(), fsOn);
    EXPECT_EQ(At(Render(*Led), 8, 8), Qc(TJXECColors[lcYellow + 5]));
    // The logic affects only what is shown: the field is still true, but the lamp turns dark.
    // Setting the field to false then makes it bright.
    Led->SetLogic(llNegative);
    EXPECT_EQ(At(Render(*Led), 8, 8), Qc(TJXECColors[lcYellow]));
    Table->Edit();
    Table->FieldByName(QStringLiteral("Aktiv")).SetAsBoolean(false);
    Table->Post();
    EXPECT_TRUE(Led->ShowsOn());

    // Undetermined is never bright, whatever the logic.
    Led->SetDataField(QStringLiteral("Zustand"));
    Led->SetAllowGrayed(true);
    // The record's text "x" matches neither "True" nor "False", and with AllowGrayed on that is
    // undetermined. The negative logic set earlier must not turn it into a lit lamp.
    EXPECT_EQ(Led->FieldState(), fsUndetermined);
    EXPECT_FALSE(Led->ShowsOn());
    Led->SetDataField(QString());
    // Without a field name there is no value to compare; AllowGrayed is still on at this point.
    EXPECT_EQ(Led->FieldState(), fsUndetermined);
}

TEST_F(DBLed, ADataChangeRepaintsTheLamp)
{
    Led->SetDataField(QStringLiteral("Aktiv"));
    W.show();
    // Lets the first painting after show() happen before the filter is installed, so that it is
    // not counted as a reaction to the data.
    QApplication::processEvents();
    int Paints = 0;
    struct Filter : QObject {
        int* N;
        explicit Filter(int* Count) : N(Count) {}
        bool eventFilter(QObject*, QEvent* E) override
        {
            *N += E->type() == QEvent::Paint;
            // Returning false passes the event on, so the lamp still paints while it is being
            // counted.
            return false;
        }
    } F(&Paints);
    Led->installEventFilter(&F);
    Table->Edit();
    Table->FieldByName(QStringLiteral("Aktiv")).SetAsBoolean(false);
    Table->Post();
    QApplication::processEvents();
    // At least one, because the number of paint events for one change is up to Qt and the
    // platform.
    EXPECT_GE(Paints, 1);
    EXPECT_FALSE(Led->ShowsOn());
}

// ---- review ---------------------------------------------------------------------

TEST(ElectronicReview, LampsSwitchesAndDigitsForAPersonToLookAt)
{
    QWidget W;
    Pin(W);
    W.resize(16 * 5 + 8, 16 * 2 + 24 + 24 + 16);
    int X = 0;
    for (TJXLedColor C : {lcRed, lcGreen, lcYellow, lcBlue, lcWhite}) {
        for (int On = 0; On < 2; ++On) {
            auto* L = new TJXLed(&W);
            L->SetColor(C);
            L->SetStatus(On ? ldOn : ldOff);
            // Width and height are 0 because the control keeps its picture's size anyway; only the
            // position counts. The lamps are 17 pixels apart, leaving a gap of one.
            L->SetBounds(X, On * 16, 0, 0);
        }
        X += 17;
    }
    for (int St = 0; St < 3; ++St) {
        auto* S = new TJXSwitch(&W);
        S->SetStatus(TJXSwiStatus(St));
        S->SetBounds(St * 25, 34, 0, 0);
    }
    QWidget Digits;
    Pin(Digits);
    Digits.resize(16 * 16, 24);
    for (int St = 0; St < 16; ++St) {
        auto* D = new TJXSegment(&Digits);
        D->SetStatus(TJXSegStatus(St));
        // Only odd statuses get the decimal point, so the row shows digits with and without it
        // side by side.
        D->SetPointOn(St % 2 == 1);
        D->SetBounds(St * 16, 0, 0, 0);
    }
    const QString A = SaveForReview(Render(W), QStringLiteral("electronic_lamps_switches"));
    const QString B = SaveForReview(Render(Digits), QStringLiteral("electronic_digits_hex"));
    // Only the existence of the files is checked here; judging the pictures is left to the person.
    EXPECT_TRUE(QFile::exists(A));
    EXPECT_TRUE(QFile::exists(B));
}

// An interval of 0 leaves a flashing lamp switched on but still: a timer of
// 0 ms would blink it at every turn of the event loop and keep a processor
// busy (in Designer as well). A real interval later starts the blinking.
TEST(TJXLed, AnIntervalOfZeroMeansTheLampDoesNotBlink)
{
    TJXLed Led;
    int Changes = 0;
    Led.OnChange = [&Changes](QObject*) { ++Changes; };
    Led.SetLoops(1);
    Led.SetInterval(0);
    Led.SetStatus(ldFlash);
    // Cleared after the status is set, so that only blinks during the wait are counted.
    Changes = 0;
    // Runs the real event loop, unlike the tests that call TimerTimer, because the point is
    // whether any tick arrives by itself.
    QTest::qWait(30);
    EXPECT_EQ(Changes, 0);
    // TimerRunning tells that flashing is switched on, not that ticks arrive: with an interval of
    // 0 it is true while the lamp stands still.
    EXPECT_TRUE(Led.TimerRunning());
    // One blink (two ticks) reports the end of its loop.
    Led.SetInterval(5);
    // Polls for up to a second although two ticks of 5 ms need about 10 ms, so a busy machine does
    // not fail the test.
    EXPECT_TRUE(QTest::qWaitFor([&Changes] { return Changes >= 1; }, 1000));
}
