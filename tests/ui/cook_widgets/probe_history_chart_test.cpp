/*
 * Checks the probe heat curve on three levels: the plain functions that compute its value range
 * and its pieces, the pixels painted into an in-memory image, and the finished chart and card
 * widgets. Points are written as second offsets from the fixture time. Painting goes through the
 * chart's static paint function, so the pixel tests need no widget.
 */
#include "cook_widget_fixtures.h"

#include "support/ui_test_setup.h"
#include "ui/core/widgets/probe_history_chart.h"
#include "ui/core/widgets/tabular_label.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using cookfixtures::now;

namespace {

std::vector<TemperatureProbeHistoryPoint> pointsAt(std::vector<std::pair<qint64, double>> secondsAndValues)
{
    std::vector<TemperatureProbeHistoryPoint> points;
    for (const auto &[seconds, value] : secondsAndValues) {
        points.push_back({value, now().addSecs(seconds)});
    }
    return points;
}

// Paints onto a cleared, transparent canvas, so a pixel with any alpha was drawn by the chart.
// `pieces` is optional and receives the number of curve pieces painted.
QImage render(const std::vector<TemperatureProbeHistoryPoint> &points, QSize size, int *pieces = nullptr)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int drawn = ProbeHistoryChart::paintChart(painter, QSizeF(size), points, std::nullopt,
                                                    ProbeHistoryChart::themeColors());
    if (pieces) {
        *pieces = drawn;
    }
    return image;
}

bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                return false;
            }
        }
    }
    return true;
}

class ProbeHistoryChartTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(); }
};

TEST_F(ProbeHistoryChartTest, ValueAxisPadsWideCurvesAndCentresFlatOnes)
{
    // The expected ranges fit a margin of a tenth of the span on both sides and a centred minimum
    // of 2 degrees. From 20 to 70 the span is 50, so 5 is added at each end; 60 to 61.5 would
    // reach only 1.8 and becomes 59.75 to 61.75. A target joins the span: 60 with target 70 gives
    // 59 to 71.
    const struct
    {
        std::vector<std::pair<qint64, double>> points;
        std::optional<double> target;
        ProbeHistoryValueRange expected;
    } cases[] = {
        {{{0, 60.0}, {60, 60.0}, {120, 60.0}}, std::nullopt, {59.0, 61.0}},
        {{{0, 60.0}, {60, 61.5}}, std::nullopt, {59.75, 61.75}},
        {{{0, 20.0}, {60, 70.0}}, std::nullopt, {15.0, 75.0}},
        {{{0, 60.0}, {60, 60.0}}, 70.0, {59.0, 71.0}},
    };
    for (const auto &c : cases) {
        const ProbeHistoryValueRange range = probeHistoryValueRange(pointsAt(c.points), c.target);
        EXPECT_DOUBLE_EQ(range.start, c.expected.start);
        EXPECT_DOUBLE_EQ(range.end, c.expected.end);
    }
}

TEST_F(ProbeHistoryChartTest, CurveBreaksOnlyAtGapsLongerThanTwoMinutes)
{
    // Steps of exactly 120 seconds still join, while 121 seconds break the curve.
    const auto joined = pointsAt({{0, 50}, {120, 51}, {240, 52}});
    // The steps are 121, 60 and 219 seconds, so only the middle two points stay together. Each
    // expected pair holds the first and last index of a piece, both included.
    const auto broken = pointsAt({{0, 50}, {121, 51}, {181, 52}, {400, 53}});
    EXPECT_EQ(probeHistoryPieces(joined, ProbeHistoryChart::gap), (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(probeHistoryPieces(broken, ProbeHistoryChart::gap),
              (std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {3, 3}}));

    // The gap between the first two points stays empty on the canvas.
    int pieces = 0;
    const QImage image = render(pointsAt({{0, 50}, {121, 50}, {122, 50}}), QSize(400, 132), &pieces);
    EXPECT_EQ(pieces, 2);
    // Equal values are centred on the axis, which puts the line at half of the 132 pixel height.
    // The gap covers 121 of 122 seconds, so x 200 falls inside it and x 385 on the short last
    // piece.
    const int middleY = 66;
    EXPECT_EQ(qAlpha(image.pixel(200, middleY)), 0) << "the line crosses the gap";
    EXPECT_NE(qAlpha(image.pixel(385, middleY)), 0) << "the later piece is missing";
}

TEST_F(ProbeHistoryChartTest, SmallCanvasOrNoPointsDrawNothing)
{
    const auto points = pointsAt({{0, 50}, {60, 55}});
    EXPECT_TRUE(isBlank(render(points, QSize(20, 132))));
    EXPECT_TRUE(isBlank(render(points, QSize(200, 20))));
    EXPECT_TRUE(isBlank(render({}, QSize(200, 132))));
    // One pixel wider than the blank case above, which pins the limit for the width: 20 draws
    // nothing, 21 draws.
    EXPECT_FALSE(isBlank(render(points, QSize(21, 132))));
}

TEST_F(ProbeHistoryChartTest, OnePointIsADotInTheMiddle)
{
    const QImage image = render(pointsAt({{0, 63.5}}), QSize(200, 132));
    // A single point has neither a time span nor a value span, so it belongs at the centre of the
    // 200 by 132 canvas.
    const QColor centre = image.pixelColor(100, 66);
    const QColor dot = ProbeHistoryChart::themeColors().tertiary;
    EXPECT_NEAR(centre.red(), dot.red(), 8);
    EXPECT_NEAR(centre.green(), dot.green(), 8);
    EXPECT_NEAR(centre.blue(), dot.blue(), 8);
    // Empty space left of the centre shows that a dot was drawn and not a line.
    EXPECT_EQ(qAlpha(image.pixel(30, 66)), 0);
}

TEST_F(ProbeHistoryChartTest, ChartDrawsAgainOnlyWhenItsOutlineChanges)
{
    ProbeHistoryChart chart;
    chart.resize(600, ProbeHistoryChart::height);
    auto points = cookfixtures::risingCurve(1440, now());
    chart.setPoints(points);
    chart.grab();
    // Each grab makes the widget paint, so two grabs with one render prove that the finished
    // picture is reused.
    chart.grab();
    ASSERT_EQ(chart.renderCount(), 1);

    // A tick that changes nothing the chart shows, or only a middle point.
    chart.setPoints(points);
    points[700].celsius += 3;
    chart.setPoints(points);
    chart.grab();
    EXPECT_EQ(chart.renderCount(), 1);

    // A new latest point, a target, a new size.
    points.push_back({70.0, now().addSecs(60)});
    chart.setPoints(points);
    chart.grab();
    EXPECT_EQ(chart.renderCount(), 2);
    chart.setTarget(72.0);
    chart.grab();
    EXPECT_EQ(chart.renderCount(), 3);
    chart.resize(300, ProbeHistoryChart::height);
    chart.grab();
    EXPECT_EQ(chart.renderCount(), 4);
}

TEST_F(ProbeHistoryChartTest, CardSummarisesOnePointAndLongCurvesInBothLanguages)
{
    ProbeHistoryCard card(QStringLiteral("cook-log-probe-history-0"));
    card.setPoints(pointsAt({{0, 63.5}}));
    auto *summary = card.findChild<TabularLabel *>(QStringLiteral("cook-log-probe-history-0-summary"));
    auto *range = card.findChild<QLabel *>(QStringLiteral("cook-log-probe-history-0-range"));
    auto *chart = card.findChild<QWidget *>(QStringLiteral("cook-log-probe-history-0-chart"));
    ASSERT_TRUE(summary && range && chart);
    // The painting widget is a separate object from the `-chart` one, and it is the latter that
    // carries the accessible name.
    ASSERT_TRUE(card.findChild<ProbeHistoryChart *>(QStringLiteral("cook-log-probe-history-0-paint")));
    EXPECT_EQ(summary->text(), QStringLiteral("1 sample · less than 1\u00a0minute"));
    EXPECT_EQ(range->text(), QStringLiteral("The curve appears after the next fresh reading with a new timestamp."));

    // The last point lies 3910 seconds after the first, shown as 1 h 5 min with the 10 seconds
    // dropped. The maximum is the middle point, so latest and maximum differ.
    card.setPoints(pointsAt({{0, 58.25}, {65 * 60, 63.5}, {65 * 60 + 10, 61.0}}));
    EXPECT_EQ(summary->text(), QStringLiteral("3 samples · 1\u00a0h 5\u00a0min"));
    EXPECT_EQ(range->text(), QStringLiteral("Range: 58.3–\u206063.5\u00a0°C"));
    EXPECT_EQ(chart->accessibleName(),
              QStringLiteral("Heat curve with 3 samples. First value 58.3\u00a0°C, latest 61.0\u00a0°C, "
                             "minimum 58.3\u00a0°C, maximum 63.5\u00a0°C."));

    // No points are set again, so the card has to retranslate its texts by itself, including the
    // decimal comma.
    prepareUiForTest(QStringLiteral("hu"));
    EXPECT_EQ(summary->text(), QStringLiteral("3 minta · 1\u00a0óra 5\u00a0perc"));
    EXPECT_EQ(range->text(), QStringLiteral("Tartomány: 58,3–\u206063,5\u00a0°C"));
}

} // namespace
