// The planning view: loading the views, activation and its errors, placing
// one side-view symbol, and the drawing order of a plan.
#include "tests/lib/kalvorutil/chart/GZSAnsichtFixture.h"

#include "lib/kalvorutil/chart/JXLeadTools.h"

#include <QTest>

namespace {

using Aufruf = std::pair<int, int>;

// Builds the picture a symbol drawing should give: Symbol's key colour turns transparent and the
// rest is painted over a copy of Grund at (X, 0). The placing tests compare the view's output with
// this second, independent computation.
QImage Mit(const QImage& Grund, const QImage& Symbol, int X, bool Spiegeln)
{
    // RGB32 gives the painter a surface it can draw on, which an indexed picture is not; the
    // symbol needs ARGB32 because its key pixels get an alpha of 0.
    QImage Ergebnis = Grund.convertToFormat(QImage::Format_RGB32);
    QImage S = Symbol.convertToFormat(QImage::Format_ARGB32);
    if (Spiegeln)
        S = S.mirrored(true, false);
    // The key is the bottom left pixel, read after mirroring. For a mirrored symbol it therefore
    // comes from the bottom right corner of the stored picture, so these two steps cannot be
    // swapped.
    const QRgb Schluessel = S.pixel(0, S.height() - 1);
    for (int Y = 0; Y < S.height(); ++Y)
        for (int Xs = 0; Xs < S.width(); ++Xs)
            if (S.pixel(Xs, Y) == Schluessel)
                S.setPixel(Xs, Y, 0);
    QPainter P(&Ergebnis);
    P.drawImage(X, 0, S);
    return Ergebnis;
}

QImage Gespiegelt(const QImage& I)
{
    return I.mirrored(true, false);
}

}  // namespace

// The left and right views share one side picture, and the right view flips it. The jaw views show
// the bitmaps handed to the view, with or without teeth.
TEST_F(GZSAnsichtFixture, EachViewShowsItsPictureAndTheRightViewTheMirroredSide)
{
    auto& A = Aktiv();
    EXPECT_EQ(A.size(), QSize(353, 361));
    EXPECT_EQ(Gezeigt(), Grundbild());
    A.SetzeAnsicht(gaRechts);
    EXPECT_EQ(Gezeigt(), Gespiegelt(Grundbild(true)));
    A.SetzeAnsicht(gaLinks);
    EXPECT_EQ(Gezeigt(), Grundbild(true));
    const struct {
        TAnsicht Welche;
        bool Oben, MitZaehnen;
    } Kiefer[] = {{gaOK, true, true}, {gaUK, false, true}, {gaOKFrei, true, false}, {gaUKFrei, false, false}};
    for (const auto& K : Kiefer) {
        SCOPED_TRACE(K.Welche);
        A.SetzeAnsicht(K.Welche);
        // The converted format matters because QImage's comparison also looks at the format, so an
        // indexed picture would differ from an RGB32 one with equal colours.
        EXPECT_EQ(Gezeigt(), GZSAnsichtFixture::Kiefer(K.Oben, K.MitZaehnen).Image().convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(GZSAnsichtFixture, PictureFilesAreFoundWhateverTheirSpelling)
{
    // The renaming has to come before Aktiv(), since activation in the front view is what opens
    // this file. On a case-sensitive file system a lookup by exact name would fail here.
    ASSERT_TRUE(QFile::rename(JoinPath(Pfad, QStringLiteral("gzsFront.bmp")), JoinPath(Pfad, QStringLiteral("GZSFRONT.BMP"))));
    Aktiv();
    EXPECT_EQ(Gezeigt(), Grundbild());
}

// The file is deleted once its picture is shown, so a second load of the front view would have to
// raise an error.
TEST_F(GZSAnsichtFixture, SettingTheCurrentViewAgainLoadsNothing)
{
    auto& A = Aktiv();
    ASSERT_TRUE(QFile::remove(JoinPath(Pfad, QStringLiteral("gzsFront.bmp"))));
    EXPECT_NO_THROW(A.SetzeAnsicht(gaFront));
    EXPECT_EQ(Gezeigt(), Grundbild());
    // A different view does load, and a missing picture says which file.
    try {
        // The detour over the left view makes the front view a real change again; without it the
        // second call would return without opening the file.
        A.SetzeAnsicht(gaLinks);
        A.SetzeAnsicht(gaFront);
        FAIL() << "no file error";
    } catch (const EFOpenError& E) {
        EXPECT_TRUE(QString::fromUtf8(E.what()).contains(QStringLiteral("gzsFront.bmp"))) << E.what();
    }
}

TEST_F(GZSAnsichtFixture, JawPicturesAreCopiesOfTheCallersBitmaps)
{
    auto& A = Aktiv();
    TBitmap Eigenes = Kiefer(true, true);
    A.SetOKBitmap(Eigenes);
    // The caller's bitmap is painted over after it was handed in but before the jaw view is
    // chosen. A view that kept a reference, or copied at the switch, would show yellow here.
    Eigenes.Canvas()->fillRect(QRect(0, 0, 200, 200), Qt::yellow);
    A.SetzeAnsicht(gaOK);
    EXPECT_EQ(Gezeigt(), Kiefer(true, true).Image().convertToFormat(QImage::Format_RGB32));
    // The shown picture is a copy too.
    TBitmap Gezeigtes = A.GetBitmap();
    Gezeigtes.Canvas()->fillRect(QRect(0, 0, 10, 10), Qt::yellow);
    EXPECT_EQ(Gezeigt(), Kiefer(true, true).Image().convertToFormat(QImage::Format_RGB32));
}

TEST_F(GZSAnsichtFixture, ActivationErrorsNameTheMissingPieceAndLeaveNothingOpen)
{
    const QString Seiten = QStringLiteral("GZSSEISYM.DB");
    // Each row spoils one thing in a setup that is otherwise complete, so the text it expects
    // belongs to that one cause.
    const struct Fall {
        const char* Name;
        std::function<void(TGZSAnsicht&)> Vorbereiten;
        QString Text;
    } Faelle[] = {
        {"no database name", [](TGZSAnsicht& A) { A.DataBaseName.clear(); },
         QStringLiteral("Parameter DataBaseName und/oder TableName nicht gesetzt !")},
        {"no table name", [](TGZSAnsicht& A) { A.TableName.clear(); },
         QStringLiteral("Parameter DataBaseName und/oder TableName nicht gesetzt !")},
        {"table missing", [](TGZSAnsicht& A) { A.TableName = QStringLiteral("GZSFEHLT.DB"); },
         JoinPath(Pfad, QStringLiteral("GZSFEHLT.DB")) + QStringLiteral(" nicht gefunden !")},
        {"jaw view without its picture",
         [](TGZSAnsicht& A) {
             // An error raised by the view switch itself is swallowed, so that the row checks the
             // text raised later by SetActive.
             try {
                 A.SetzeAnsicht(gaUKFrei);
             } catch (const EZahnSchemaError&) {
             }
         },
         QStringLiteral("Parameter Ansicht nicht gesetzt")},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // A new view for each row keeps the damage of one row out of the next.
        TGZSAnsicht A(nullptr, &Session);
        A.DataBaseName = QStringLiteral("Daruze");
        A.TableName = Seiten;
        F.Vorbereiten(A);
        try {
            A.SetActive(true);
            ADD_FAILURE() << "no error";
        } catch (const EZahnSchemaError& E) {
            EXPECT_EQ(QString::fromUtf8(E.what()), F.Text);
        }
        EXPECT_FALSE(A.GetActive());
        // Frei gives false while an active view holds the table, so true here means the failed
        // activation has released it.
        EXPECT_TRUE(Frei(QStringLiteral("Daruze"), Seiten));
    }
}

// Both pictures are needed for activation, the face overlay too, even though this test does not
// switch FaceMask on.
TEST_F(GZSAnsichtFixture, AMissingViewPictureIsAFileErrorAndTheViewStaysInactive)
{
    for (const char* Datei : {"gzsFront.bmp", "gzsFrontFace.bmp"}) {
        SCOPED_TRACE(Datei);
        // Writes the pictures anew in each round, because the round before deleted one of them and
        // would otherwise cause the wrong error.
        SchreibeAnsichtsbilder();
        ASSERT_TRUE(QFile::remove(JoinPath(Pfad, QString::fromLatin1(Datei))));
        TGZSAnsicht A(nullptr, &Session);
        A.DataBaseName = QStringLiteral("Daruze");
        A.TableName = QStringLiteral("GZSSEISYM.DB");
        try {
            A.SetActive(true);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& E) {
            EXPECT_TRUE(QString::fromUtf8(E.what()).contains(QString::fromLatin1(Datei))) << E.what();
        }
        EXPECT_FALSE(A.GetActive());
        EXPECT_TRUE(Frei(QStringLiteral("Daruze"), QStringLiteral("GZSSEISYM.DB")));
    }
}

// While Loading is set, SetActive only remembers the wish, so it may come before the names it
// depends on. Outside loading the same order would fail with the error for missing parameters;
// Loaded() carries the wish out.
TEST_F(GZSAnsichtFixture, LoadedAppliesTheRememberedActivationAndDeactivationClosesTheTable)
{
    TGZSAnsicht A(nullptr, &Session);
    A.Loading = true;
    A.SetActive(true);
    A.DataBaseName = QStringLiteral("Daruze");
    A.TableName = QStringLiteral("GZSSEISYM.DB");
    // Still inactive although both names are now set: setting them does not trigger the
    // activation, Loaded() does.
    EXPECT_FALSE(A.GetActive());
    A.Loaded();
    EXPECT_TRUE(A.GetActive());
    EXPECT_FALSE(Frei(QStringLiteral("Daruze"), QStringLiteral("GZSSEISYM.DB")));
    A.Close();
    EXPECT_FALSE(A.GetActive());
    EXPECT_TRUE(Frei(QStringLiteral("Daruze"), QStringLiteral("GZSSEISYM.DB")));
}

// A name that is a folder comes back as it stands, an alias is resolved through the session, and
// an unknown alias gives an empty text, not an error.
TEST_F(GZSAnsichtFixture, DataPathIsTheFolderOrTheAliasPathAndEmptyForAnUnknownAlias)
{
    TGZSAnsicht A(nullptr, &Session);
    EXPECT_EQ(A.GetDataPath(), QString());
    A.DataBaseName = QStringLiteral("C:\\Daten");
    EXPECT_EQ(A.GetDataPath(), QStringLiteral("C:\\Daten"));
    A.DataBaseName = QStringLiteral("Daruze");
    // Canonical paths are compared so that links or a different spelling of the same folder do not
    // matter.
    EXPECT_EQ(QDir(A.GetDataPath()).canonicalPath(), QDir(Pfad).canonicalPath());
    A.DataBaseName = QStringLiteral("Unbekannt");
    EXPECT_EQ(A.GetDataPath(), QString());
}

// x position and mirroring of one symbol, by view and quadrant: the picture
// of the tooth's right-side twin, mirrored for the left side of the mouth,
// right-aligned where that side of the mouth lies to the right.
TEST_F(GZSAnsichtFixture, AddSymbolPlacesAndMirrorsByViewAndQuadrant)
{
    // Teeth of quadrants 2 and 3 are mirrored in each of the three views. The right edge is used
    // for quadrants 2 and 3 in the front view and for 1 and 4 in the right view; the left view
    // places at 0 throughout.
    const struct Fall {
        TAnsicht Welche;
        int Zahn;
        bool Rechtsbuendig, Gespiegelt;
    } Faelle[] = {
        {gaFront, 14, false, false}, {gaFront, 44, false, false}, {gaFront, 24, true, true},
        {gaFront, 34, true, true},   {gaRechts, 14, true, false}, {gaRechts, 44, true, false},
        {gaRechts, 24, false, true}, {gaRechts, 34, false, true}, {gaLinks, 14, false, false},
        {gaLinks, 44, false, false}, {gaLinks, 24, false, true},  {gaLinks, 34, false, true},
    };
    auto& A = Aktiv();
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(testing::Message() << "view " << F.Welche << " tooth " << F.Zahn);
        A.SetzeAnsicht(F.Welche);
        // Clears the symbol of the row before, so that Grund is the bare view and each row stands
        // for itself.
        A.ClearSymbols();
        const QImage Grund = Gezeigt();
        const QString Code = F.Welche == gaFront ? QStringLiteral("F") : QStringLiteral("R");
        // Tooth 34 in the front view, for example, takes the picture of 44 with code F, mirrored
        // and placed at BildBreite minus the symbol's width. Side views take the rows with code R,
        // the left view included.
        const QImage Symbol = SymbolBild(101, F.Zahn > 30 ? 44 : 14, Code);
        A.AddSymbol(F.Zahn, 101);
        const int X = F.Rechtsbuendig ? BildBreite - Symbol.width() : 0;
        EXPECT_EQ(Gezeigt(), Mit(Grund, Symbol, X, F.Gespiegelt));
    }
}

// Jaw views look up the tooth's own row with an empty view code, and place it unmirrored at the
// left edge.
TEST_F(GZSAnsichtFixture, AddSymbolInAJawViewUsesTheRowsWithoutViewCode)
{
    auto& A = Aktiv(gaOK);
    const QImage Grund = Gezeigt();
    A.AddSymbol(12, 101);
    EXPECT_EQ(Gezeigt(), Mit(Grund, SymbolBild(101, 12, QString()), 0, false));
}

TEST_F(GZSAnsichtFixture, AddSymbolDrawsNothingWithoutARowOrWhileInactive)
{
    auto& A = Aktiv();
    const QImage Grund = Gezeigt();
    A.AddSymbol(14, 999);  // no such side-view key
    A.AddSymbol(19, 101);  // no such tooth
    EXPECT_EQ(Gezeigt(), Grund);
    // Closing keeps the shown picture; what changes is that a symbol known to exist, 101 for tooth
    // 14, is now ignored.
    A.Close();
    A.AddSymbol(14, 101);
    EXPECT_EQ(Gezeigt(), Grund);
}

// The planned crown of tooth 14 leads to no call here, just the request for the plain tooth, -1.
// FaceMask is set to show that the overlay does not need a base picture either.
TEST_F(GZSAnsichtFixture, ZeigePlanungOnAViewNeverLoadedDrawsNothing)
{
    Plane(1, 1, 14, 10);
    AufzeichnendeAnsicht A(nullptr, &Session);
    A.FaceMask = true;
    A.ZeigePlanung(1, 1);
    EXPECT_TRUE(A.GetBitmap().Empty());
    EXPECT_EQ(A.Von(14), (std::vector<Aufruf>{{14, -1}}));
}

TEST_F(GZSAnsichtFixture, ClearSymbolsShowsTheBareView)
{
    auto& A = Aktiv(gaRechts);
    A.AddSymbol(14, 101);
    // Makes sure the symbol did change the picture, otherwise the last check would hold even if
    // ClearSymbols did nothing.
    ASSERT_NE(Gezeigt(), Gespiegelt(Grundbild(true)));
    A.ClearSymbols();
    EXPECT_EQ(Gezeigt(), Gespiegelt(Grundbild(true)));
}

// With no plan records each tooth gets one call with link -1, its plain picture. The order matters
// because the pictures overlap and later ones cover earlier ones.
TEST_F(GZSAnsichtFixture, ZeigePlanungDrawsTheTeethInEachViewsOrder)
{
    std::vector<int> Front, Rechts, Links;
    // Front view: quadrant by quadrant from the back tooth to the middle, so 18 to 11, then 28 to
    // 21, 38 to 31 and 48 to 41.
    for (int Q : {1, 2, 3, 4})
        for (int N = 8; N >= 1; --N)
            Front.push_back(Q * 10 + N);
    // Side views run from the middle backwards with upper and lower tooth in turn: 11, 41, 12, 42
    // and so on for the right view.
    for (int N = 1; N <= 8; ++N) {
        Rechts.insert(Rechts.end(), {10 + N, 40 + N});
        Links.insert(Links.end(), {20 + N, 30 + N});
    }
    const std::pair<TAnsicht, std::vector<int>> Faelle[] = {
        {gaFront, Front}, {gaRechts, Rechts}, {gaLinks, Links}, {gaOK, {}}, {gaUK, {}}, {gaOKFrei, {}}, {gaUKFrei, {}},
    };
    auto& A = Aktiv<AufzeichnendeAnsicht>();
    for (const auto& [Welche, Zaehne] : Faelle) {
        SCOPED_TRACE(Welche);
        A.SetzeAnsicht(Welche);
        // The recorder collects calls across rounds, so it is emptied before each drawing.
        A.Aufrufe.clear();
        A.ZeigePlanung(1, 1);
        std::vector<Aufruf> Erwartet;
        for (int Z : Zaehne)
            Erwartet.emplace_back(Z, -1);
        EXPECT_EQ(A.Aufrufe, Erwartet);
    }
}

// A record with -2 takes the place of the plain tooth's -1, while the clasp on the same tooth is
// still drawn. Tooth 35, without records, keeps its plain picture.
TEST_F(GZSAnsichtFixture, AnAbsentRecordSuppressesThePlainToothButNotTheOtherRecords)
{
    Plane(1, 1, 36, -2);
    Plane(1, 1, 36, 60);  // clasp
    auto& A = Aktiv<AufzeichnendeAnsicht>();
    A.ZeigePlanung(1, 1);
    // Absent priority 0 before the clasp's 7.
    EXPECT_EQ(A.Von(36), (std::vector<Aufruf>{{36, -2}, {36, 401}}));
    EXPECT_EQ(A.Von(35), (std::vector<Aufruf>{{35, -1}}));
}

TEST_F(GZSAnsichtFixture, SymbolsOfOneToothAreDrawnByTheirSideViewPriority)
{
    // The plan records come in the order of their symbols' numbers: the
    // clasp (60) before the crown of the old catalogue (130).
    Plane(1, 1, 14, 60);   // clasp, priority 7
    Plane(1, 1, 14, 130);  // crown, priority 3
    auto& A = Aktiv<AufzeichnendeAnsicht>();
    A.ZeigePlanung(1, 1);
    // Symbol 60 leads to key 401 and symbol 130 to key 101. Sorting by priority, 3 before 7, turns
    // the record order round, and the plain tooth stays underneath both.
    EXPECT_EQ(A.Von(14), (std::vector<Aufruf>{{14, -1}, {14, 101}, {14, 401}}));
}

// Both lookups end without a match, one for want of a key and one for want of the symbol. Neither
// raises an error or costs the tooth its plain picture.
TEST_F(GZSAnsichtFixture, PlanItemsWithoutASideViewPictureDrawOnlyThePlainTooth)
{
    Plane(1, 1, 15, 1);    // preparation: no side-view key
    Plane(1, 1, 16, 999);  // no such planning symbol
    auto& A = Aktiv<AufzeichnendeAnsicht>();
    A.ZeigePlanung(1, 1);
    EXPECT_EQ(A.Von(15), (std::vector<Aufruf>{{15, -1}}));
    EXPECT_EQ(A.Von(16), (std::vector<Aufruf>{{16, -1}}));
}

// With BefundAufPlan set, level 0 is drawn beneath the requested level.
TEST_F(GZSAnsichtFixture, FindingsUnderThePlanDrawFirstAndAloneWhereTheLevelIsEmpty)
{
    Plane(1, 0, 46, 303);  // findings only: intact crown
    Plane(1, 0, 16, 303);  // findings and plan
    Plane(1, 2, 16, 30);   // telescope on level 2
    Plane(1, 0, 37, -2);   // absent in the findings
    Plane(1, 2, 37, 20);   // pontic on level 2
    Plane(1, 1, 46, 10);   // another level: not shown
    auto& A = Aktiv<AufzeichnendeAnsicht>();
    A.BefundAufPlan = true;
    A.ZeigePlanung(1, 2);
    EXPECT_EQ(A.Von(46), (std::vector<Aufruf>{{46, -1}, {46, 102}}));
    // Tooth 16 has records on both levels, so the plain tooth is drawn a second time between them
    // and covers the findings. Tooth 46 has none on level 2 and gets the findings alone.
    EXPECT_EQ(A.Von(16), (std::vector<Aufruf>{{16, -1}, {16, 102}, {16, -1}, {16, 111}}));
    // The findings' absent tooth keeps the plain tooth away on both levels.
    EXPECT_EQ(A.Von(37), (std::vector<Aufruf>{{37, -2}, {37, 201}}));
    A.BefundAufPlan = false;
    A.Aufrufe.clear();
    A.ZeigePlanung(1, 2);
    EXPECT_EQ(A.Von(46), (std::vector<Aufruf>{{46, -1}}));
    EXPECT_EQ(A.Von(16), (std::vector<Aufruf>{{16, -1}, {16, 111}}));
    // Without the findings the absence recorded on level 0 no longer counts, so the plain tooth
    // returns under the pontic.
    EXPECT_EQ(A.Von(37), (std::vector<Aufruf>{{37, -1}, {37, 201}}));
}

TEST_F(GZSAnsichtFixture, TheLeftViewMirrorsToothTwentyFourAndDrawsItAtTheLeftEdge)
{
    Plane(1, 1, 24, 10);
    auto& A = Aktiv<AufzeichnendeAnsicht>(gaLinks);
    A.ZeigePlanung(1, 1);
    // Every tooth's plain picture, then the crown of 24, over the base.
    QImage Erwartet = Grundbild(true);
    // Replays the recorded calls in their order, since overlapping pictures make the result depend
    // on it. The right-side twin of 24 is 14 (minus 10), that of 34 is 44 (plus 10).
    for (const auto& [Zahn, Link] : A.Aufrufe)
        Erwartet = Mit(Erwartet, SymbolBild(Link, Zahn > 30 ? Zahn + 10 : Zahn - 10, QStringLiteral("R")), 0, true);
    EXPECT_EQ(Gezeigt(), Erwartet);
    EXPECT_EQ(A.Von(24), (std::vector<Aufruf>{{24, -1}, {24, 101}}));
}

TEST_F(GZSAnsichtFixture, ZeigePlanungInAJawViewDrawsOnlyItsPictureWithoutTheFace)
{
    Plane(1, 1, 14, 10);
    auto& A = Aktiv<AufzeichnendeAnsicht>(gaOK);
    A.FaceMask = true;
    A.AddSymbol(12, 101);
    A.ZeigePlanung(1, 1);
    // The one call is the AddSymbol made above; ZeigePlanung adds none. It does restore the bare
    // jaw picture, so that symbol is gone from the view as well.
    EXPECT_TRUE(A.Aufrufe.size() == 1u);
    EXPECT_EQ(Gezeigt(), Kiefer(true, true).Image().convertToFormat(QImage::Format_RGB32));
}

TEST_F(GZSAnsichtFixture, TheFaceOverlayCoversEverythingExceptItsOpenArea)
{
    Plane(1, 1, 11, 10);
    auto& A = Aktiv(gaRechts);
    A.ZeigePlanung(1, 1);
    // The same plan without the overlay is the reference for the open area.
    const QImage Ohne = Gezeigt();
    A.FaceMask = true;
    A.ZeigePlanung(1, 1);
    const QImage Mit = Gezeigt();
    // The right view flips the overlay together with its base picture, so the expected face is
    // flipped too.
    const QImage Gesicht = Gespiegelt(Gesichtsbild(true));
    for (int Y = 0; Y < BildHoehe; Y += 7)
        for (int X = 0; X < BildBreite; X += 7) {
            const QRgb G = Gesicht.pixel(X, Y);
            // Pixels of exactly (0, 222, 0) in the face picture are open and let the drawing
            // through; other colours replace it.
            EXPECT_EQ(Mit.pixel(X, Y), G == qRgb(0, 222, 0) ? Ohne.pixel(X, Y) : G) << X << "," << Y;
        }
}

// Mended: a failure in the middle of ZeigePlanung left its two cursors open,
// holding the plan table until the view went.
TEST_F(GZSAnsichtFixture, ADamagedPictureInZeigePlanungReachesTheCallerAndLeavesNoTableOpen)
{
    {
        // The inner block closes this table before the view opens it. Tooth 13 is chosen because
        // the front view reaches it after 18 to 14: the failure comes in the middle of the run,
        // with the crown of 14 already drawn.
        auto T = OpenTable(QStringLiteral("GZSSEISYM.DB"), QStringLiteral("JumSym;Zahn;Ansicht"));
        ASSERT_TRUE(T->FindKey({-1, 13, QStringLiteral("F")}));
        T->Edit();
        static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Symbol"))).SetBytes(QByteArray("kein Bild"));
        T->Post();
    }
    Plane(1, 1, 14, 10);
    auto& A = Aktiv();
    EXPECT_THROW(A.ZeigePlanung(1, 1), Exception);
    EXPECT_TRUE(Frei(QStringLiteral("Daruze"), QStringLiteral("GZSPlanung.db")));
    EXPECT_TRUE(Frei(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJumSym.db")));
    // The error ends the drawing but not the activation.
    EXPECT_TRUE(A.GetActive());
}

TEST_F(GZSAnsichtFixture, InitAllSwitchesTheSideViewFilterOff)
{
    auto& A = Aktiv();
    // The filter is set directly on the view's own table, behind its back. InitAll has to clear
    // both the switch and the text, or the old condition would return when filtering is next
    // switched on.
    auto& T = const_cast<TTable&>(A.SeitenTabelle());
    T.SetFilter(QStringLiteral("Prio = 99"));
    T.SetFiltered(true);
    A.InitAll();
    EXPECT_FALSE(T.Filtered());
    EXPECT_TRUE(T.Filter().isEmpty());
}

TEST_F(GZSAnsichtFixture, ImageClicksReachTheViewsEventsWithUnchangedCoordinates)
{
    auto& A = Aktiv();
    A.show();
    QObject* ClickSender = nullptr;
    QPoint Oben;
    int Doppel = 0;
    A.OnClick = [&](QObject* S) { ClickSender = S; };
    A.OnDblClick = [&](QObject*) { ++Doppel; };
    A.OnMouseUp = [&](QObject*, TMouseButton, TShiftState, int X, int Y) { Oben = QPoint(X, Y); };
    // The click goes to the inner image, yet the handlers get the view itself as sender and the
    // position as it was sent.
    QTest::mouseClick(&A.Image(), Qt::LeftButton, {}, QPoint(37, 81));
    EXPECT_EQ(ClickSender, &A);
    EXPECT_EQ(Oben, QPoint(37, 81));
    // A double click also sends presses and releases, so OnMouseUp runs again; Oben is therefore
    // checked before this line.
    QTest::mouseDClick(&A.Image(), Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(Doppel, 1);
    int Groessen = 0;
    A.OnResize = [&](QObject*) { ++Groessen; };
    A.resize(300, 300);
    QCoreApplication::processEvents();
    // At least one, because showing and laying out the view may add resize events of their own.
    EXPECT_GE(Groessen, 1);
}
