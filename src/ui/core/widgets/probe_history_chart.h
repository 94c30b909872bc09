#pragma once

#include "domain/models/temperature_probe_history.h"
#include "l10n/app_localizations.h"
#include "ui/core/widgets/card_frame.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class TabularLabel;

// Where a heat curve's value axis starts and ends.
struct ProbeHistoryValueRange
{
    double start = 0;
    double end = 0;

    bool operator==(const ProbeHistoryValueRange &other) const = default;
};

// The axis of `points` (and `target` when set): their extent with 10 % room
// on both sides, or the middle ± 1.0 when they span less than 2 degrees.
ProbeHistoryValueRange probeHistoryValueRange(const std::vector<TemperatureProbeHistoryPoint> &points,
                                              std::optional<double> target);

// The runs of `points` the curve joins: [first, last] indices, a new run
// starting after a gap longer than `gap`.
std::vector<std::pair<int, int>> probeHistoryPieces(const std::vector<TemperatureProbeHistoryPoint> &points,
                                                    std::chrono::milliseconds gap);

// "1 sample" / "<n> samples".
QString heatCurveSamplesText(int count, const AppLocalizations &texts = l10n());
// The time from the first to the last point: "less than 1 minute", "1 minute",
// "<m> minutes" below an hour, "<h> h <m> min" from one hour on.
QString heatCurveSpanText(std::chrono::milliseconds span, const AppLocalizations &texts = l10n());
// <samples> " · " <span> of `points` (not empty).
QString heatCurveSummaryText(const std::vector<TemperatureProbeHistoryPoint> &points,
                             const AppLocalizations &texts = l10n());
// The chart's label for assistive technology.
QString heatCurveChartLabel(const std::vector<TemperatureProbeHistoryPoint> &points,
                            const AppLocalizations &texts = l10n());

// The heat-curve chart: grid, an optional dashed target line, the curve
// (broken at gaps longer than two minutes) as a glow under a line shaded from
// primary to tertiary, and a dot on the newest point. The picture is drawn
// once into a cached pixmap and drawn again only when the number of points,
// the first or last point, the target, the theme's colours or the size
// change, so a once-a-second update of a long curve costs a comparison.
class ProbeHistoryChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds gap{120'000};
    static constexpr int height = 132;

    struct Colors
    {
        QColor primary;
        QColor tertiary;       // secondary without one
        QColor outlineVariant; // on-background without one
        QColor secondary;      // the target line

        bool operator==(const Colors &other) const = default;
    };

    explicit ProbeHistoryChart(QWidget *parent = nullptr);

    // Copies the points only when what the chart shows changed.
    void setPoints(const std::vector<TemperatureProbeHistoryPoint> &points);
    void setTarget(std::optional<double> target);

    const std::vector<TemperatureProbeHistoryPoint> &points() const { return _points; }
    std::optional<double> target() const { return _target; }
    const Colors &colors() const { return _colors; }
    static Colors themeColors();

    // How often the picture was drawn (tests).
    int renderCount() const { return _renderCount; }
    // The curve's pieces in the last picture (0 when nothing was drawn).
    int drawnPieceCount() const { return _drawnPieces; }

    // Paints the chart of `points` on a `size` canvas at the painter's origin.
    // Returns the number of curve pieces drawn.
    static int paintChart(QPainter &painter, const QSizeF &size,
                          const std::vector<TemperatureProbeHistoryPoint> &points, std::optional<double> target,
                          const Colors &colors);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void invalidate();

    std::vector<TemperatureProbeHistoryPoint> _points;
    std::optional<double> _target;
    Colors _colors;
    QPixmap _cache;
    int _renderCount = 0;
    int _drawnPieces = 0;
};

// A heat curve on a rounded panel named `keyPrefix`: the title, the summary line in tabular
// figures, the chart (named `keyPrefix` + "-paint", inside an image for
// assistive technology named `keyPrefix` + "-chart"), the range, the target
// legend when a target is given, and the footnote. Updates in place; its own
// texts follow the interface language.
class ProbeHistoryCard : public CardFrame
{
    Q_OBJECT
public:
    explicit ProbeHistoryCard(const QString &keyPrefix, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setFootnote(const QString &footnote);
    // `points` must not be empty.
    void setPoints(const std::vector<TemperatureProbeHistoryPoint> &points);
    void setTarget(std::optional<double> target);

    ProbeHistoryChart *chart() const { return _chart; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *_title = nullptr;
    TabularLabel *_summary = nullptr;
    QWidget *_chartImage = nullptr;
    ProbeHistoryChart *_chart = nullptr;
    QLabel *_range = nullptr;
    QWidget *_legend = nullptr;
    QLabel *_legendText = nullptr;
    QLabel *_footnote = nullptr;
};
