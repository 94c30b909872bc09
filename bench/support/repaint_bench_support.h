#pragma once

// What the list benchmarks share: waiting until a window has painted the
// frame that shows a change, and median with quartiles over rounds.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// The value below which the share `q` of `values` lies (linear between ranks).
inline double quantileOf(std::vector<double> values, double q)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const double rank = q * double(values.size() - 1);
    const auto below = std::size_t(std::floor(rank));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (rank - double(below));
}

// Runs the benchmark in `rounds` rounds and reports per round-statistic the
// median with the lower and upper quartiles (q1, q3) beside Google
// Benchmark's mean and deviation; counters get the same statistics.
inline benchmark::internal::Benchmark *withSpread(benchmark::internal::Benchmark *bench, int rounds)
{
    return bench->Repetitions(rounds)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("q1", +[](const std::vector<double> &v) { return quantileOf(v, 0.25); })
        ->ComputeStatistics("q3", +[](const std::vector<double> &v) { return quantileOf(v, 0.75); });
}

// Watches a window's paint events: arm() before a change, then waitForFrame()
// runs the event loop until the window has painted `target` (or any of its
// widgets when there is none) while `shown` holds, and the turn of the loop
// that painted it has ended, so the frame has gone to the screen. `shown`
// tells a frame of the change from one painted before it arrived (a change
// that comes back from another thread: the line shown busy meanwhile).
class FrameWatch final : public QObject
{
public:
    explicit FrameWatch(QWidget *window)
        : _window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FrameWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    void arm(QWidget *target = nullptr, std::function<bool()> shown = {})
    {
        _target = target;
        _shown = std::move(shown);
        _painted = false;
    }

    // False when no such frame came within `limitMs` (the benchmark then
    // reports an error rather than waiting forever).
    bool waitForFrame(int limitMs = 60'000)
    {
        return waitUntil([this] { return _painted; }, limitMs);
    }

    // Runs the loop until `done` holds (for a state reached through another
    // thread, such as a store's answer); false after `limitMs`.
    static bool waitUntil(const std::function<bool()> &done, int limitMs = 60'000)
    {
        // The timer only wakes a loop that waits for events, to look at the time.
        QTimer wake;
        wake.start(100);
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > limitMs) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if ((_target ? (widget == _target || _target->isAncestorOf(widget)) : widget->window() == _window)
                && (!_shown || _shown())) {
                _painted = true;
            }
        }
        return false;
    }

private:
    QPointer<QWidget> _window;
    QPointer<QWidget> _target;
    std::function<bool()> _shown;
    bool _painted = false;
};


// Deletes what was handed to deleteLater(), as the event loop does after the frame.
inline void deleteDiscarded()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Times `step` as the iteration's time and adds its time per item, in
// microseconds, to `perItem`; `step` answers false when no frame showed what
// it did, which ends the benchmark with an error. What the step discarded is
// deleted afterwards, untimed.
inline bool timeStep(benchmark::State &state, int items, double &perItem, const std::function<bool()> &step)
{
    QElapsedTimer timer;
    timer.start();
    if (!step()) {
        state.SkipWithError("no frame showed the change");
        return false;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    perItem += seconds * 1e6 / items;
    deleteDiscarded();
    return true;
}

// Reports the time per item summed by timeStep() as the counter `name`, a
// mean over the iterations.
inline void reportPerItem(benchmark::State &state, const char *name, double perItem)
{
    state.counters[name] = benchmark::Counter(perItem, benchmark::Counter::kAvgIterations);
}

// With PYRELLO_BENCH_GRAB set to a folder, saves what `widget` shows there as
// `name`.png, to compare a screen before and after a change.
inline void grabFor(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("PYRELLO_BENCH_GRAB");
    if (!folder.isEmpty()) {
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}
