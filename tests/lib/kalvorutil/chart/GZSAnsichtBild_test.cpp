// The demonstration plan in every view, with and without face and findings,
// rendered and saved for review.
#include "tests/lib/kalvorutil/chart/GZSAnsichtFixture.h"

#include "tests/support/RenderCheck.h"

#include <cstdio>
#include <functional>

namespace {

const char* Name(TAnsicht A)
{
    static const char* const Namen[] = {"front", "right", "left", "upper_jaw", "lower_jaw"};
    return Namen[A];
}

int Zaehle(const QImage& Bild, const QRect& Bereich, const std::function<bool(QColor)>& Passt)
{
    int N = 0;
    for (int Y = Bereich.top(); Y <= Bereich.bottom(); ++Y)
        for (int X = Bereich.left(); X <= Bereich.right(); ++X)
            N += Passt(QColor(Bild.pixel(X, Y)));
    return N;
}

// The findings cross and the metal crown, told from teeth, gum and mouth.
bool Rot(QColor F) { return F.red() > 150 && F.green() < 90 && F.blue() < 90; }
bool Gold(QColor F) { return F.red() > 120 && F.green() > 80 && F.blue() < 90 && F.red() - F.blue() > 80; }

}  // namespace

// Level 1: a bridge 14 to 16, a veneered crown on 21, 36 absent. Findings on
// level 0: 17 not to be kept (red cross), an intact crown on 46, 36 absent.
TEST_F(GZSAnsichtFixture, DemonstrationPlanIsDrawnInEveryViewAndSavedForReview)
{
    Plane(1, 1, 14, 10);
    Plane(1, 1, 15, 20);
    Plane(1, 1, 16, 10);
    Plane(1, 1, 21, 11);
    Plane(1, 1, 36, -2);
    Plane(1, 0, 17, 36);
    Plane(1, 0, 46, 303);
    Plane(1, 0, 36, 315);
    auto& A = Aktiv();
    RenderCheck::Pin(A);
    A.show();
    // Teeth 17 and 14 in the front picture of their quadrant, which the
    // front view draws at its left edge.
    const QRect Zahn17 = ZahnRechteck(17, QStringLiteral("F"));
    const QRect Zahn14 = ZahnRechteck(14, QStringLiteral("F"));
    for (TAnsicht Welche : {gaFront, gaRechts, gaLinks, gaOK, gaUK})
        for (bool Gesicht : {false, true})
            for (bool Befund : {false, true}) {
                const QString Datei = QStringLiteral("planning_view_%1%2%3")
                                          .arg(QLatin1String(Name(Welche)))
                                          .arg(Gesicht ? QStringLiteral("_face") : QString())
                                          .arg(Befund ? QStringLiteral("_findings") : QString());
                SCOPED_TRACE(Datei.toStdString());
                A.SetzeAnsicht(Welche);
                A.FaceMask = Gesicht;
                A.BefundAufPlan = Befund;
                A.ZeigePlanung(1, 1);
                const QImage Bild = Gezeigt();
                const bool Kiefer = Welche == gaOK || Welche == gaUK;
                // The skin above the lip shows in front and side views with the face only.
                const QImage Haut = Welche == gaFront   ? Gesichtsbild(false)
                                    : Welche == gaRechts ? Gesichtsbild(true).mirrored(true, false)
                                                         : Gesichtsbild(true);
                EXPECT_EQ(Bild.pixel(175, 10) == Haut.pixel(175, 10), Gesicht && !Kiefer);
                if (Welche == gaFront && !Gesicht) {
                    EXPECT_EQ(Zaehle(Bild, Zahn17, Rot) > 0, Befund);
                }
                if (Welche == gaFront) {
                    EXPECT_GT(Zaehle(Bild, Zahn14, Gold), 20);
                }
                if (Kiefer) {
                    EXPECT_EQ(Bild, GZSAnsichtFixture::Kiefer(Welche == gaOK, true).Image().convertToFormat(QImage::Format_RGB32));
                }
                std::printf("review: %s\n", qPrintable(RenderCheck::SaveForReview(RenderCheck::Render(A), Datei)));
            }
}
