/*
 * Draws a temperature probe's readings as a heat curve and wraps the picture in a card with
 * matching texts. The free functions turn points into an axis range, joined runs and wording;
 * paintChart() uses the first two, and the card uses the wording. The card keeps no points or
 * target of its own: its setters hand them to the chart, and retranslate() reads them back from
 * there. A change of points, target or colours empties the chart's pixmap, and the next paint
 * event fills it again. Functions that read the first, last or extreme point need a list that is
 * not empty.
 */
#include "ui/core/widgets/probe_history_chart.h"

#include "l10n/temperature_format.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/probe_history_texts.h"
#include "ui/core/widgets/tabular_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace t = texts::probeHistory;

namespace {

constexpr qreal inset = 10;
// Twice the inset: a canvas has to be larger than this for the plot area inside the margins to
// have any width or height.
constexpr qreal minimumCanvas = 20;
constexpr qreal gridOpacity = 0.58;
constexpr qreal targetOpacity = 0.84;
constexpr qreal targetWidth = 2;
constexpr qreal dashLength = 6;
constexpr qreal dashPeriod = 11;
constexpr qreal glowWidth = 9;
constexpr qreal glowOpacity = 0.12;
constexpr qreal lineWidth = 3;
constexpr qreal dotRadius = 4.5;

// Whether two curves would be drawn alike: the chart follows only these.
bool sameOutline(const std::vector<TemperatureProbeHistoryPoint> &a, const std::vector<TemperatureProbeHistoryPoint> &b)
{
    // The sizes are compared first, so the empty check on one list covers both before front() and
    // back() are read.
    return a.size() == b.size() && (a.empty() || (a.front() == b.front() && a.back() == b.back()));
}

// Lowest and highest temperature. The list must not be empty, because the iterators found are
// dereferenced unchecked; callers test for that or require it of their own callers.
QPair<double, double> extent(const std::vector<TemperatureProbeHistoryPoint> &points)
{
    const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                 [](const auto &a, const auto &b) { return a.celsius < b.celsius; });
    return {low->celsius, high->celsius};
}

// A small bar in the target line's colour.
class LegendBar : public QWidget
{
public:
    explicit LegendBar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(18, 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The theme is read at every paint, so the bar keeps no colour that could go stale.
        painter.setBrush(withOpacity(appTheme().colors.secondary, targetOpacity));
        painter.drawRoundedRect(rect(), 2, 2);
    }
};

QLabel *plainLabel(TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Text is shown literally, so a title containing angle brackets is not taken for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, style);
    return label;
}

} // namespace

// The range returned for a non-empty list is at least 2 degrees wide, which lets paintChart()
// divide by it even when all readings are equal. Readings from 20 to 24 give 19.6 to 24.4; a
// steady 60 gives 59 to 61.
ProbeHistoryValueRange probeHistoryValueRange(const std::vector<TemperatureProbeHistoryPoint> &points,
                                              std::optional<double> target)
{
    if (points.empty()) {
        return {};
    }
    auto [low, high] = extent(points);
    // The target widens the extent before the padding is added, so its line lies inside the plot
    // even when no reading has come near it.
    if (target) {
        low = std::min(low, *target);
        high = std::max(high, *target);
    }
    const double size = high - low;
    if (size >= 2.0) {
        return {low - size * 0.1, high + size * 0.1};
    }
    const double middle = (low + high) / 2;
    return {middle - 1.0, middle + 1.0};
}

std::vector<std::pair<int, int>> probeHistoryPieces(const std::vector<TemperatureProbeHistoryPoint> &points,
                                                    std::chrono::milliseconds gap)
{
    std::vector<std::pair<int, int>> pieces;
    const int count = int(points.size());
    int start = 0;
    // The loop runs one step past the last index to close the final run; testing i == count first
    // keeps points[i] from being read there. With a gap of 120 s, readings at 0, 60 and 240 s give
    // {0, 1} and {2, 2}, while a distance of exactly 120 s still joins. An empty list gives no
    // runs.
    for (int i = 1; i <= count; ++i) {
        if (i == count || points[i - 1].measuredAtUtc.msecsTo(points[i].measuredAtUtc) > qint64(gap.count())) {
            pieces.emplace_back(start, i - 1);
            start = i;
        }
    }
    return pieces;
}

QString heatCurveSamplesText(int count, const AppLocalizations &texts)
{
    return texts.counted(t::samples, count);
}

QString heatCurveSpanText(std::chrono::milliseconds span, const AppLocalizations &texts)
{
    // Part minutes are dropped, so 119 s counts as 1 minute and 3,660 s as 61, shown as 1 h 1 min.
    // A negative span, from a last point older than the first, counts as 0.
    const qint64 minutes = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::minutes>(span).count());
    if (minutes >= 60) {
        return texts.text(t::hoursAndMinutes).arg(minutes / 60).arg(minutes % 60);
    }
    if (minutes == 0) {
        return texts.text(t::lessThanAMinute);
    }
    return texts.counted(t::minutes, minutes);
}

QString heatCurveSummaryText(const std::vector<TemperatureProbeHistoryPoint> &points, const AppLocalizations &texts)
{
    // Both ends are read without a check, so the list must hold at least one point; with just one
    // the span is 0.
    const std::chrono::milliseconds span(points.front().measuredAtUtc.msecsTo(points.back().measuredAtUtc));
    return heatCurveSamplesText(int(points.size()), texts) + QStringLiteral(" · ") + heatCurveSpanText(span, texts);
}

QString heatCurveChartLabel(const std::vector<TemperatureProbeHistoryPoint> &points, const AppLocalizations &texts)
{
    const auto [low, high] = extent(points);
    // The count picks the wording and is also filled in as %1; the four temperatures then take %2
    // to %5 in this order: first, latest, minimum, maximum.
    return texts.text(t::chartLabel, qint64(points.size()))
        .arg(points.size())
        .arg(formatCelsius(points.front().celsius, texts), formatCelsius(points.back().celsius, texts),
             formatCelsius(low, texts), formatCelsius(high, texts));
}

ProbeHistoryChart::ProbeHistoryChart(QWidget *parent)
    : QWidget(parent)
    , _colors(themeColors())
{
    // The class constant of 132 hides QWidget::height() here. Less the two insets, it leaves 112
    // pixels for the plot.
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Mouse events pass through to the widget below, as the chart handles none itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ProbeHistoryChart::Colors ProbeHistoryChart::themeColors()
{
    const ColorScheme &c = appTheme().colors;
    // The order must follow the fields of Colors: primary, tertiary, outlineVariant, secondary.
    return Colors{c.primary, c.tertiary.isValid() ? c.tertiary : c.secondary,
                  c.outlineVariant.isValid() ? c.outlineVariant : c.onSurface, c.secondary};
}

void ProbeHistoryChart::setPoints(const std::vector<TemperatureProbeHistoryPoint> &points)
{
    if (sameOutline(points, _points)) {
        return;
    }
    _points = points;
    invalidate();
}

void ProbeHistoryChart::setTarget(std::optional<double> target)
{
    if (target != _target) {
        _target = target;
        invalidate();
    }
}

void ProbeHistoryChart::invalidate()
{
    // A null pixmap marks the picture as stale. Drawing waits for the paint event, so setting
    // points and target one after the other can cost a single picture.
    _cache = QPixmap();
    update();
}

int ProbeHistoryChart::paintChart(QPainter &painter, const QSizeF &size,
                                  const std::vector<TemperatureProbeHistoryPoint> &points, std::optional<double> target,
                                  const Colors &colors)
{
    // Returns before anything is drawn or divided: an empty list has no first point and a zero
    // range, and a small canvas leaves no plot area.
    if (points.empty() || size.width() <= minimumCanvas || size.height() <= minimumCanvas) {
        return 0;
    }
    const QRectF plot(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset);
    const ProbeHistoryValueRange range = probeHistoryValueRange(points, target);
    const double rangeSize = range.end - range.start;
    // Screen y grows downwards, so values are measured up from the bottom edge. On a 132-pixel
    // canvas with a range of 19.6 to 24.4, the value 22 lies halfway, at 122 - 0.5 * 112 = 66.
    auto yOf = [&](double value) { return plot.bottom() - (value - range.start) / rangeSize * plot.height(); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Grid: top, one third, two thirds, bottom.
    painter.setPen(QPen(withOpacity(colors.outlineVariant, gridOpacity), 1));
    for (int i = 0; i < 4; ++i) {
        const qreal y = plot.top() + plot.height() * i / 3.0;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }

    // Target: 6-pixel dashes every 11 pixels from the left edge, the last cut
    // at the right edge.
    if (target) {
        const qreal y = yOf(*target);
        // Flat caps keep each dash at its stated length; round or square ones would add half the
        // pen width at both ends.
        painter.setPen(QPen(withOpacity(colors.secondary, targetOpacity), targetWidth, Qt::SolidLine, Qt::FlatCap));
        for (qreal x = plot.left(); x < plot.right(); x += dashPeriod) {
            painter.drawLine(QPointF(x, y), QPointF(std::min(x + dashLength, plot.right()), y));
        }
    }

    // The curve: one path of every piece, each piece its own subpath.
    const QDateTime &first = points.front().measuredAtUtc;
    const qint64 spanMs = first.msecsTo(points.back().measuredAtUtc);
    // Places a reading by its time, not its index, so uneven intervals show as uneven distances.
    // With one point, or equal first and last times, the span is 0 and x falls back to the centre
    // instead of dividing by zero.
    auto pointAt = [&](int i) {
        const qreal x =
            spanMs == 0 ? plot.center().x()
                        : plot.left() + plot.width() * qreal(first.msecsTo(points[i].measuredAtUtc)) / qreal(spanMs);
        return QPointF(x, yOf(points[i].celsius));
    };
    const std::vector<std::pair<int, int>> pieces = probeHistoryPieces(points, gap);
    QPainterPath curve;
    for (const auto &[from, to] : pieces) {
        curve.moveTo(pointAt(from));
        if (from == to) {
            // The dab comes from the round caps of the pens below, which give a zero-length line
            // its shape.
            curve.lineTo(pointAt(from)); // a lone point still shows as a round dab
        }
        for (int i = from + 1; i <= to; ++i) {
            curve.lineTo(pointAt(i));
        }
    }
    painter.setBrush(Qt::NoBrush);
    // The wide, faint stroke goes first so that the solid line lies on top of it. Both use the
    // same path.
    painter.setPen(
        QPen(withOpacity(colors.primary, glowOpacity), glowWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(curve);
    // The gradient runs across the whole plot, not each piece, so the shade at a given x stays the
    // same however the curve is broken.
    QLinearGradient shade(plot.left(), 0, plot.right(), 0);
    shade.setColorAt(0, colors.primary);
    shade.setColorAt(1, colors.tertiary);
    painter.setPen(QPen(QBrush(shade), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(curve);

    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.tertiary);
    painter.drawEllipse(pointAt(int(points.size()) - 1), dotRadius, dotRadius);
    painter.restore();
    return int(pieces.size());
}

void ProbeHistoryChart::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = size() * dpr;
    // Sizes are compared in device pixels, so a move to a screen with another scale factor also
    // draws the picture anew.
    if (_cache.isNull() || _cache.size() != pixels) {
        _cache = QPixmap(pixels);
        // With the ratio set, the painter works in logical units, which is why paintChart() is
        // given size() and not the pixel size.
        _cache.setDevicePixelRatio(dpr);
        _cache.fill(Qt::transparent);
        QPainter cachePainter(&_cache);
        _drawnPieces = paintChart(cachePainter, QSizeF(size()), _points, _target, _colors);
        ++_renderCount;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, _cache);
}

void ProbeHistoryChart::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        const Colors colors = themeColors();
        // These events also come when none of the four colours changed; comparing first keeps the
        // cached picture in that case.
        if (colors != _colors) {
            _colors = colors;
            invalidate();
        }
    }
    QWidget::changeEvent(event);
}

ProbeHistoryCard::ProbeHistoryCard(const QString &keyPrefix, QWidget *parent)
    : CardFrame(Variant::Filled, parent)
{
    setObjectName(keyPrefix);
    setColor(CardColor::SurfaceContainerHighest);
    setPadding(16);
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(m.spaceS);

    _title = plainLabel(TextStyle::TitleMedium, this);
    _title->setObjectName(keyPrefix + QStringLiteral("-title"));
    layout->addWidget(_title);
    _summary = new TabularLabel(TextStyle::BodyMedium, this);
    _summary->setObjectName(keyPrefix + QStringLiteral("-summary"));
    _summary->setTone(TabularLabel::Tone::Variant);
    layout->addWidget(_summary);

    _chartImage = new QWidget(this);
    _chartImage->setObjectName(keyPrefix + QStringLiteral("-chart"));
    auto *chartLayout = new QVBoxLayout(_chartImage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    _chart = new ProbeHistoryChart(_chartImage);
    _chart->setObjectName(keyPrefix + QStringLiteral("-paint"));
    chartLayout->addWidget(_chart);
    layout->addWidget(_chartImage);

    _range = plainLabel(TextStyle::BodyMedium, this);
    _range->setObjectName(keyPrefix + QStringLiteral("-range"));
    layout->addWidget(_range);

    _legend = new QWidget(this);
    auto *legendLayout = new QHBoxLayout(_legend);
    legendLayout->setContentsMargins(0, 0, 0, 0);
    legendLayout->setSpacing(m.spaceS);
    legendLayout->addWidget(new LegendBar(_legend), 0, Qt::AlignVCenter);
    _legendText = plainLabel(TextStyle::BodyMedium, _legend);
    _legendText->setObjectName(keyPrefix + QStringLiteral("-target"));
    legendLayout->addWidget(_legendText, 1);
    // Stays hidden until retranslate() finds a target.
    _legend->hide();
    layout->addWidget(_legend);

    _footnote = plainLabel(TextStyle::BodySmall, this);
    setTextTone(_footnote, TextTone::Variant);
    layout->addWidget(_footnote);
}

void ProbeHistoryCard::setTitle(const QString &title)
{
    _title->setText(title);
}

void ProbeHistoryCard::setFootnote(const QString &footnote)
{
    _footnote->setText(footnote);
}

void ProbeHistoryCard::setPoints(const std::vector<TemperatureProbeHistoryPoint> &points)
{
    Q_ASSERT(!points.empty());
    // Must be worked out before the chart takes the new points; afterwards the two lists would
    // always compare alike and the texts would never be updated.
    const bool changed = !sameOutline(points, _chart->points());
    _chart->setPoints(points);
    if (changed) {
        retranslate();
    }
}

void ProbeHistoryCard::setTarget(std::optional<double> target)
{
    if (target != _chart->target()) {
        // The chart takes the target first, since retranslate() reads it from there.
        _chart->setTarget(target);
        retranslate();
    }
}

void ProbeHistoryCard::retranslate()
{
    const std::vector<TemperatureProbeHistoryPoint> &points = _chart->points();
    // A target may be set before any points. The texts then wait, and the first setPoints() call
    // brings up the legend together with the rest.
    if (points.empty()) {
        return;
    }
    _summary->setText(heatCurveSummaryText(points));
    _chartImage->setAccessibleName(heatCurveChartLabel(points));
    // A single reading has no range to tell, so the line says when the curve will appear instead.
    if (points.size() >= 2) {
        const auto [low, high] = extent(points);
        _range->setText(localized(t::range).arg(formatCelsius(low), formatCelsius(high)));
    } else {
        _range->setText(localized(t::onePoint));
    }
    const std::optional<double> target = _chart->target();
    _legend->setVisible(target.has_value());
    if (target) {
        _legendText->setText(localized(t::targetLegend).arg(formatCelsius(*target)));
    }
}

void ProbeHistoryCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Title and footnote are not renewed here: they come from the caller, who has to set them
        // again in the new language.
        retranslate();
    }
    CardFrame::changeEvent(event);
}
