#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The phases of an event-day timeline. The declaration order is the
// tie-break of the timeline sort.
enum class GrillRunPhase { Preparation, GrillHeating, Cooking, Resting, ReadyHold };

// One step of an event-day timeline; at least one minute long, instants in UTC.
struct GrillRunSegment
{
    GrillRunPhase phase;
    QDateTime start;
    QDateTime end;
    std::optional<QString> recipeId = std::nullopt;                  // every phase but grill heating
    std::optional<int> cookingLane = std::nullopt;                   // cooking (0-based)
    std::optional<int> preparationLane = std::nullopt;               // preparation on a station (0-based)
    std::optional<QString> grillProfileId = std::nullopt;            // heating of one of the event's grills
    std::optional<int> zoneTargetTemperatureCelsius = std::nullopt;  // cooking on a grill with a target

    bool operator==(const GrillRunSegment &other) const = default;
};

// One estimate's timeline of an event: segments ordered by start, then phase.
class GrillRunTimeline
{
public:
    GrillRunTimeline(QDateTime startWithBuffer, std::vector<GrillRunSegment> segments)
        : _startWithBuffer(std::move(startWithBuffer))
        , _segments(std::move(segments))
    {
    }

    // The start of the earliest segment minus the largest buffer of the plans.
    const QDateTime &startWithBuffer() const { return _startWithBuffer; }
    const std::vector<GrillRunSegment> &segments() const { return _segments; }

    bool hasReadyHold() const;
    // The cooking segments, in timeline order.
    std::vector<GrillRunSegment> cookingSegments() const;

    bool operator==(const GrillRunTimeline &other) const = default;

private:
    QDateTime _startWithBuffer;
    std::vector<GrillRunSegment> _segments;
};

// The two timelines of a multi-recipe schedule. When no plan has a range the
// exact timeline is the very same object as the conservative one.
class MultiRecipeTimingSchedule
{
public:
    MultiRecipeTimingSchedule(QDateTime servingAtUtc, std::optional<int> preparationCapacity,
                              std::shared_ptr<const GrillRunTimeline> conservative,
                              std::shared_ptr<const GrillRunTimeline> exact, bool usesRanges)
        : _servingAtUtc(std::move(servingAtUtc))
        , _preparationCapacity(preparationCapacity)
        , _conservative(std::move(conservative))
        , _exact(std::move(exact))
        , _usesRanges(usesRanges)
    {
    }

    const QDateTime &servingAtUtc() const { return _servingAtUtc; }
    // The number of preparation stations; none means unbounded preparation.
    const std::optional<int> &preparationCapacity() const { return _preparationCapacity; }
    // Built from the maxima of every plan.
    const GrillRunTimeline &conservative() const & { return *_conservative; }
    // Built from the minima; the same object as conservative() without ranges.
    const GrillRunTimeline &exact() const & { return *_exact; }
    // A schedule about to go away hands out copies, never dangling references.
    GrillRunTimeline conservative() && { return *_conservative; }
    GrillRunTimeline exact() && { return *_exact; }
    bool usesRanges() const { return _usesRanges; }

private:
    QDateTime _servingAtUtc;
    std::optional<int> _preparationCapacity;
    std::shared_ptr<const GrillRunTimeline> _conservative;
    std::shared_ptr<const GrillRunTimeline> _exact;
    bool _usesRanges;
};
