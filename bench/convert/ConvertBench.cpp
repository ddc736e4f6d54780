// The bitmap conversions against Qt's own: SmoothStretch of a 1024 x 768
// picture to 1600 x 1200 against QImage::scaled with smooth transformation
// (goal 3), and Conv24TO8 with median cut and Floyd-Steinberg against
// QImage::convertToFormat to 8-bit indices with diffuse dither (goal 5). Fails
// when a ratio exceeds its gate (three times its goal). Qt scales large
// pictures on several threads, so CPU time is taken over the whole process.
#include "bench/support/BenchRatio.h"
#include "lib/kalvorutil/chart/KesparBMP_Convert.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// A photograph-like picture: smooth gradients with some texture.
const QImage& Foto()
{
    static const QImage Bild = [] {
        QImage I(1024, 768, QImage::Format_RGB888);
        for (int Y = 0; Y < I.height(); ++Y) {
            uchar* Z = I.scanLine(Y);
            for (int X = 0; X < I.width(); ++X) {
                Z[3 * X] = uchar((X * 255 / 1023 + (X * Y) % 17) & 255);
                Z[3 * X + 1] = uchar((Y * 255 / 767 + (X ^ Y) % 13) & 255);
                Z[3 * X + 2] = uchar(((X + Y) * 255 / 1790 + (Y * 7) % 11) & 255);
            }
        }
        return I;
    }();
    return Bild;
}

void Ours_SmoothStretch(benchmark::State& State)
{
    const TBitmap Src(Foto(), pf24bit);
    for (auto _ : State) {
        TBitmap Dst;
        SmoothStretch(Src, Dst, 1600, 1200);
        benchmark::DoNotOptimize(Dst.Image().constBits());
    }
}

void Qt_Scaled(benchmark::State& State)
{
    for (auto _ : State) {
        QImage Dst = Foto().scaled(1600, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(Dst.constBits());
    }
}

void Ours_Conv24TO8(benchmark::State& State)
{
    const TBitmap Src(Foto(), pf24bit);
    for (auto _ : State) {
        TBitmap Dst;
        QList<QRgb> Palette;
        Conv24TO8(Src, Dst, dth_None, 5, ed_FloyedSteinberg, Palette);
        benchmark::DoNotOptimize(Dst.Image().constBits());
    }
}

void Qt_ConvertTo8(benchmark::State& State)
{
    for (auto _ : State) {
        QImage Dst = Foto().convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
        benchmark::DoNotOptimize(Dst.constBits());
    }
}

BENCHMARK(Ours_SmoothStretch)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(Qt_Scaled)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(Ours_Conv24TO8)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(Qt_ConvertTo8)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    const int Runden = bench::Initialize(&argc, argv, 3);
    const std::vector<bench::Goal> Ziele{
        {"SmoothStretch against QImage::scaled", "Ours_SmoothStretch", "Qt_Scaled", 3.0},
        {"Conv24TO8 median cut against QImage::convertToFormat", "Ours_Conv24TO8", "Qt_ConvertTo8", 5.0}};
    bench::RatioReporter Reporter;
    bench::RunPairs(Reporter, Ziele, Runden);
    const int Failed = bench::CheckRatios(Reporter, Ziele);
    benchmark::Shutdown();
    return Failed ? 1 : 0;
}
