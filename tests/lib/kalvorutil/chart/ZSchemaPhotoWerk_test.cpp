// The photographic chart on the demonstration data folder of the factory
// data: hit test against the listed crown centres, and a placed plan drawn
// and saved for review.
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"

#include "platform/os/FileNames.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/RenderCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QProxyStyle>
#include <QRegularExpression>

namespace {

class SchmaleBalken : public QProxyStyle {
public:
    int pixelMetric(PixelMetric M, const QStyleOption* O, const QWidget* W) const override
    {
        return M == PM_ScrollBarExtent ? 16 : QProxyStyle::pixelMetric(M, O, W);
    }
};

class ChartWerksdaten : public EngineFixture {
protected:
    const QString Quelle = QStringLiteral(QUORBEL_FACTORY_DATA "/Daten");

    void SetUp() override
    {
        EngineFixture::SetUp();
        if (!QFileInfo::exists(Quelle))
            GTEST_SKIP() << "no factory data in " << QUORBEL_FACTORY_DATA;
        // A copy: the engine keeps lock files beside the tables it opens.
        for (const char* Name : {"gzsdefault.BMP", "Hinter.bmp", "gzsdefault.REC", "DefPos.ini", "GZSDEFAULT.DB",
                                 "GZSSYMBOLE.DB", "GZSDEFSYM.DB", "GZSMASKE.DB", "GZSJUMSYM.DB"}) {
            QString Gefunden;
            ASSERT_TRUE(FindFileNoCase(JoinPath(Quelle, QString::fromLatin1(Name)), Gefunden)) << Name;
            ASSERT_TRUE(QFile::copy(Gefunden, JoinPath(Tree.DataDir(), QFileInfo(Gefunden).fileName())));
        }
        Chart = std::make_unique<TZahnschemaPhoto>(nullptr, &Session);
        Chart->setStyle(&Stil);
        RenderCheck::Pin(*Chart);
        Chart->DataBaseName = QStringLiteral("Daruze");
        Chart->TableName = QStringLiteral("gzsdefault.DB");
        Chart->resize(368, 500);
        Chart->SetActive(true);
    }
    void TearDown() override
    {
        Chart.reset();
        EngineFixture::TearDown();
    }

    // Crown centres from the factory listing, by tooth.
    std::map<int, QPoint> KronenMitten() const
    {
        QFile F(QStringLiteral(QUORBEL_FACTORY_DATA "/Katalog.txt"));
        EXPECT_TRUE(F.open(QIODevice::ReadOnly));
        const QString Text = QString::fromUtf8(F.readAll());
        static const QRegularExpression Zeile(
            QStringLiteral(R"(^(\d+) \| (\d+) \| (-?\d+),(-?\d+) (\d+)x(\d+) \| [^|]+ \| (\d+),(\d+) \|)"),
            QRegularExpression::MultilineOption);
        std::map<int, QPoint> Mitten;
        for (auto It = Zeile.globalMatch(Text); It.hasNext();) {
            const auto M = It.next();
            Mitten[M.captured(2).toInt()] = QPoint(M.captured(7).toInt(), M.captured(8).toInt());
        }
        return Mitten;
    }

    QRgb Am(QPoint P) const { return Chart->GetBitmap().Image().pixel(P); }

    SchmaleBalken Stil;
    std::unique_ptr<TZahnschemaPhoto> Chart;
};

TEST_F(ChartWerksdaten, EveryCrownCentreHitsItsTooth)
{
    const auto Mitten = KronenMitten();
    ASSERT_EQ(Mitten.size(), 32u);
    for (const auto& [Zahn, P] : Mitten) {
        EXPECT_EQ(Chart->GetZahnNo(P.x(), P.y()), Zahn);
        EXPECT_TRUE(Chart->GetZahnRect(Zahn).contains(P)) << Zahn;
    }
}

TEST_F(ChartWerksdaten, PlacedPlanIsDrawnAndSavedForReview)
{
    Chart->show();
    EXPECT_NEAR(Chart->Zoom(), 348.0 / 350.0, 1e-9);
    const auto Mitten = KronenMitten();
    Chart->BeginUpdate();
    Chart->InitAll();
    const QImage Vorher = Chart->GetBitmap().Image().copy();
    Chart->AddSymbol(11, 104, 3, true, 0, 0, 0);   // crown
    Chart->AddSymbol(24, 101, 3, true, 0, 0, 0);   // bridge 24 to 26
    Chart->AddSymbol(25, 201, 3, false, 0, 0, 0);  // its pontic
    Chart->AddSymbol(26, 101, 3, true, 0, 0, 0);
    Chart->AddSymbol(36, -2, 3, false, 0, 0, 0);   // absent
    Chart->AddSymbol(46, -1, 0, false, 1, 1, 0);   // defect on the plain tooth
    Chart->AddSymbol(14, 601, 2, false, 0, 0, 10); // palate plate on the upper jaw
    // Replacing symbols show when their tooth is drawn next.
    EXPECT_EQ(Am(Mitten.at(36)), Vorher.pixel(Mitten.at(36)));
    for (int Zahn : {36, 46})
        Chart->DrawZahn(Zahn, Chart->GetZahnBitmap(Zahn), dmOverride);
    Chart->EndUpdate();
    EXPECT_EQ(Chart->GetSymbols(25).Keys(), QStringList{"3-  0-201"});
    for (int Zahn : {11, 24, 26, 36})
        EXPECT_NE(Am(Mitten.at(Zahn)), Vorher.pixel(Mitten.at(Zahn))) << Zahn;
    // A metal crown shows its gold near the crown centre.
    const QColor Gold(Am(Mitten.at(24)));
    EXPECT_GT(Gold.red(), Gold.blue() + 40);
    // A tooth without symbols is untouched.
    EXPECT_EQ(Am(Mitten.at(41)), Vorher.pixel(Mitten.at(41)));
    EXPECT_NE(Chart->GetBitmap().Image(), Vorher);
    const QImage Bild = RenderCheck::Render(*Chart);
    EXPECT_EQ(Bild.width(), 368);
    std::printf("review: %s\n", qPrintable(RenderCheck::SaveForReview(Bild, QStringLiteral("chart_demonstration"))));
    // The whole picture as the chart scales it, beyond the visible part.
    const QImage Ganz = RenderCheck::Render(Chart->PictureControl());
    EXPECT_EQ(Ganz.width(), 348);
    std::printf("review: %s\n",
                qPrintable(RenderCheck::SaveForReview(Ganz, QStringLiteral("chart_demonstration_whole"))));
}

}  // namespace
