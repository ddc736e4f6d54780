/*
 * Turns a report's font descriptions into Qt fonts, and measures and breaks text with them.
 * Measuring goes through one cache of font metrics taken on a 1200 dpi image, and results leave in
 * millimetres. The metrics use the fonts of ReportQFont, so code that draws with that function
 * gets the family, size and style the line breaks were computed for.
 */
#include "platform/reports/ReportText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

#include <map>

namespace {

constexpr double MeasureDpi = 1200;

// Metrics are taken on a device of fixed resolution, so a layout does not
// depend on the screen or printer it is later drawn on.
const QImage& MeasureDevice()
{
    static const QImage Device = [] {
        QImage I(1, 1, QImage::Format_RGB32);
        I.setDotsPerMeterX(qRound(MeasureDpi / 0.0254));
        I.setDotsPerMeterY(qRound(MeasureDpi / 0.0254));
        return I;
    }();
    return Device;
}

// Building font metrics costs more than laying out a line; a report uses few fonts.
const QFontMetricsF& Metrics(const TReportFont& Font)
{
    // One cache per thread, so no lock is needed; map entries do not move, so the returned
    // reference holds until the thread ends. A font property added to ReportQFont must also enter
    // the key, or two fonts would share one entry.
    thread_local std::map<QString, QFontMetricsF> Cache;
    const QString Key = QStringLiteral("%1|%2|%3%4%5").arg(Font.Family).arg(Font.Size).arg(Font.Bold).arg(Font.Italic).arg(Font.Underline);
    auto It = Cache.find(Key);
    if (It == Cache.end())
        It = Cache.emplace(Key, QFontMetricsF(ReportQFont(Font), &MeasureDevice())).first;
    return It->second;
}

double PxToMm(double Px)
{
    return Px * 25.4 / MeasureDpi;
}

} // namespace

QString MapFontFamily(const QString& Family)
{
    const QString F = Family.trimmed().toLower();
    if (F == QLatin1String("arial") || F == QLatin1String("ms sans serif") || F == QLatin1String("helvetica"))
        return QStringLiteral("Liberation Sans");
    if (F == QLatin1String("times new roman") || F == QLatin1String("times"))
        return QStringLiteral("Liberation Serif");
    if (F == QLatin1String("courier new") || F == QLatin1String("courier"))
        return QStringLiteral("Liberation Mono");
    if (F == QLatin1String("arial unicode ms"))
        return QStringLiteral("DejaVu Sans");
    // An unlisted family goes back exactly as given; trimming and lower case serve the comparison
    // only.
    return Family;
}

QFont ReportQFont(const TReportFont& Font)
{
    QFont F(MapFontFamily(Font.Family));
    F.setPointSizeF(Font.Size > 0 ? Font.Size : 10);
    F.setBold(Font.Bold);
    F.setItalic(Font.Italic);
    F.setUnderline(Font.Underline);
    F.setKerning(false);
    return F;
}

TTextMetrics MeasureFont(const TReportFont& Font)
{
    const QFontMetricsF& M = Metrics(Font);
    return {PxToMm(M.lineSpacing()), PxToMm(M.ascent())};
}

QStringList BreakText(const QString& Text, const TReportFont& Font, double Width, bool Wrap,
                      std::vector<bool>* Wrapped)
{
    static const QRegularExpression Breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList Paragraphs = Text.split(Breaks);
    if (Wrapped)
        Wrapped->clear();
    if (!Wrap) {
        if (Wrapped)
            Wrapped->assign(Paragraphs.size(), false);
        return Paragraphs;
    }
    const QFontMetricsF& M = Metrics(Font);
    const double WidthPx = Width * MeasureDpi / 25.4;
    QStringList Lines;
    auto Add = [&](const QString& Line, bool Broken) {
        Lines << Line;
        if (Wrapped)
            Wrapped->push_back(Broken);
    };
    for (const QString& P : Paragraphs) {
        QString Line;
        for (const QString& Word : P.split(QLatin1Char(' '))) {
            const QString Candidate = Line.isEmpty() ? Word : Line + QLatin1Char(' ') + Word;
            // A line breaks only once it holds something, so a word wider than Width gets no empty
            // line before it. With 1200 pixels of room, words of 700 and 500 and a blank of 100
            // make 1300, so the second word starts the next line.
            if (!Line.isEmpty() && M.horizontalAdvance(Candidate) > WidthPx) {
                Add(Line, true);
                Line = Word;
            } else
                Line = Candidate;
        }
        // What remains ends at the paragraph's own end, hence false. An empty paragraph also
        // arrives here and keeps its blank line.
        Add(Line, false);
    }
    return Lines;
}
