#pragma once

#include <QDateTime>

#include <memory>
#include <vector>

// Timelines are counted in whole minutes.
inline constexpr qint64 msPerMinute = 60 * 1000;

// The phases of one recipe's timeline, in the order they happen.
enum class TimingPhase { Preparation, GrillHeating, Cooking, Resting };

// One phase of a single-recipe timeline; always of positive length.
struct TimingSegment
{
    TimingPhase phase;
    QDateTime start;
    QDateTime end;

    bool operator==(const TimingSegment &other) const = default;
};

// One estimate's back-timed timeline of a plan: one to four segments in
// chronological order, the last one ending at the serving time.
class TimingTimeline
{
public:
    TimingTimeline(QDateTime startWithBuffer, QDateTime workStart, std::vector<TimingSegment> segments)
        : _startWithBuffer(std::move(startWithBuffer))
        , _workStart(std::move(workStart))
        , _segments(std::move(segments))
    {
    }

    // The recommended start: the work start minus the buffer.
    const QDateTime &startWithBuffer() const { return _startWithBuffer; }
    // The start of the earliest segment.
    const QDateTime &workStart() const { return _workStart; }
    const std::vector<TimingSegment> &segments() const { return _segments; }

    bool operator==(const TimingTimeline &other) const = default;

private:
    QDateTime _startWithBuffer;
    QDateTime _workStart;
    std::vector<TimingSegment> _segments;
};

// A plan's two timelines. Without a range in the plan the exact timeline is
// the very same object as the conservative one.
class TimingSchedule
{
public:
    TimingSchedule(QDateTime servingAt, std::shared_ptr<const TimingTimeline> conservative,
                   std::shared_ptr<const TimingTimeline> exact)
        : _servingAt(std::move(servingAt))
        , _conservative(std::move(conservative))
        , _exact(std::move(exact))
    {
    }

    const QDateTime &servingAt() const { return _servingAt; }
    // From the phase maxima; reminders and the recommended start rest on it.
    const TimingTimeline &conservative() const & { return *_conservative; }
    // From the phase minima.
    const TimingTimeline &exact() const & { return *_exact; }
    // A schedule about to go away hands out copies, never dangling references.
    TimingTimeline conservative() && { return *_conservative; }
    TimingTimeline exact() && { return *_exact; }

private:
    QDateTime _servingAt;
    std::shared_ptr<const TimingTimeline> _conservative;
    std::shared_ptr<const TimingTimeline> _exact;
};
