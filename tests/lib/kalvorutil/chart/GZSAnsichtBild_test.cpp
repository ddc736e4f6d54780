// The demonstration plan in every view, with and without face and findings,
// rendered and saved for review.
#include "tests/lib/kalvorutil/chart/GZSAnsichtFixture.h"

#include "tests/support/RenderCheck.h"

#include <cstdio>

namespace {

const char* Name(TAnsicht A)
{
    static const char* const Namen[] = {"front", "right", "left", "upper_jaw", "lower_jaw"};
    return Namen[A];
}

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
    // Tooth 17 in the front picture of its quadrant.
    const QRect Zahn17 = ZahnRechteck(17, QStringLiteral("F"));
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
                // The skin of the face shows in the corner of front and side views only.
                EXPECT_EQ(RenderCheck::At(Bild, 8, 2) == AnsichtFarben::Haut, Gesicht && !Kiefer);
                if (Welche == gaFront && !Gesicht) {
                    EXPECT_EQ(RenderCheck::Count(Bild, Zahn17, AnsichtFarben::Rot) > 0, Befund);
                }
                if (Welche == gaFront) {
                    EXPECT_GT(RenderCheck::Count(Bild, ZahnRechteck(14, QStringLiteral("F")), AnsichtFarben::Gold), 0);
                }
                if (Kiefer) {
                    EXPECT_EQ(Bild, GZSAnsichtFixture::Kiefer(Welche == gaOK, true).Image().convertToFormat(QImage::Format_RGB32));
                }
                std::printf("review: %s\n", qPrintable(RenderCheck::SaveForReview(RenderCheck::Render(A), Datei)));
            }
}
