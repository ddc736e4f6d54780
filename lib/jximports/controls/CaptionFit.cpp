#include "lib/jximports/controls/CaptionFit.h"

#include <QColor>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The ink above the baseline of the highest capitals with marks.
int MarkAscent(const QFontMetrics& M)
{
    return -M.boundingRect(QStringLiteral("ÖÄÜÂ")).top();
}

}  // namespace

TDefaultSize::TDefaultSize(QWidget& Control, int Width, int Height) : FControl(Control), FDefaultWidth(Width)
{
    Control.resize(Width, Height);
    Reset();
}

// Qt marks a widget resized once anyone calls resize or setGeometry on it.
void TDefaultSize::Reset()
{
    FControl.setAttribute(Qt::WA_Resized, false);
}

bool TDefaultSize::AtDefault() const
{
    return !FControl.testAttribute(Qt::WA_Resized);
}

void TDefaultSize::FitWidth(int Needed)
{
    if (!AtDefault())
        return;
    const int Width = std::max(FDefaultWidth, Needed);
    if (Width != FControl.width())
        FControl.resize(Width, FControl.height());
    Reset();
}

int TextLineAscent(const QFontMetrics& M)
{
    return std::max(M.ascent(), MarkAscent(M) + 1);
}

int TextLineHeight(const QFontMetrics& M)
{
    return TextLineAscent(M) + M.descent();
}

namespace {

// Relative luminance as the web's contrast rules define it.
double Luminance(const QColor& C)
{
    auto Channel = [](double V) { return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
    return 0.2126 * Channel(C.redF()) + 0.7152 * Channel(C.greenF()) + 0.0722 * Channel(C.blueF());
}

double ContrastRatio(const QColor& A, const QColor& B)
{
    const double La = Luminance(A), Lb = Luminance(B);
    return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

}  // namespace

QColor ContrastingText(const QColor& Preferred, const QColor& Behind)
{
    // 3:1 is what large and bold text needs to be read.
    if (Preferred.isValid() && ContrastRatio(Preferred, Behind) >= 3.0)
        return Preferred;
    const QColor Black(0, 0, 0), White(255, 255, 255);
    return ContrastRatio(Black, Behind) >= ContrastRatio(White, Behind) ? Black : White;
}
