/*
 * Builds schedules from fixture plans and compares them with hand-computed clock times. Resting
 * ends at the serving time, and cooking, grill heating and preparation are stacked backwards
 * before it, with the buffer ahead of the earliest segment. The conservative timeline is expected
 * to use each phase's maximum minutes and the exact one its minimum.
 */
#include "domain/services/timing_engine.h"
#include "timing_fixtures.h"

#include <gtest/gtest.h>

using namespace timing_fixtures;

namespace {

using P = TimingPhase;

std::vector<TimingSegment> segments(std::initializer_list<std::tuple<P, QDateTime, QDateTime>> items)
{
    std::vector<TimingSegment> result;
    for (const auto &[phase, start, end] : items) {
        result.push_back({phase, start, end});
    }
    return result;
}

TEST(TimingEngineTest, BackTimesEveryPhaseFromTheServingTime)
{
    // Counting back from 18:00: 10 resting gives 17:50, 30 cooking 17:20, 20 heating 17:00, 20
    // preparation 16:40 and 15 buffer 16:25.
    const TimingSchedule schedule = TimingEngine().build(plan(s("r"), 20, 20, 30, 10, 15));

    const TimingTimeline &timeline = schedule.conservative();
    EXPECT_EQ(timeline.segments(), segments({{P::Preparation, at(16, 40), at(17, 0)},
                                             {P::GrillHeating, at(17, 0), at(17, 20)},
                                             {P::Cooking, at(17, 20), at(17, 50)},
                                             {P::Resting, at(17, 50), at(18, 0)}}));
    EXPECT_EQ(timeline.workStart(), at(16, 40));
    EXPECT_EQ(timeline.startWithBuffer(), at(16, 25));
    EXPECT_EQ(schedule.servingAt(), at(18, 0));
    // Compares addresses, not values: without a range both accessors must refer to one and the
    // same timeline object.
    EXPECT_EQ(&schedule.exact(), &schedule.conservative());
}

TEST(TimingEngineTest, RangesGiveASeparateExactTimeline)
{
    const TimingSchedule schedule = TimingEngine().build(plan(s("r"), 20, 20, {30, 45}, 10, 15));

    EXPECT_NE(&schedule.exact(), &schedule.conservative());
    EXPECT_EQ(schedule.conservative().segments(), segments({{P::Preparation, at(16, 25), at(16, 45)},
                                                            {P::GrillHeating, at(16, 45), at(17, 5)},
                                                            {P::Cooking, at(17, 5), at(17, 50)},
                                                            {P::Resting, at(17, 50), at(18, 0)}}));
    EXPECT_EQ(schedule.conservative().startWithBuffer(), at(16, 10));
    // The 45 minute maximum may not leak into the exact timeline, which must equal that of a plan
    // with a flat 30 minutes of cooking.
    EXPECT_EQ(schedule.exact(), TimingEngine().build(plan(s("r"), 20, 20, 30, 10, 15)).conservative());
}

TEST(TimingEngineTest, LeavesOutPhasesOfZeroMinutes)
{
    struct Case
    {
        Phase preparation, heating, resting;
        int buffer;
        std::size_t conservativeSegments, exactSegments;
        QDateTime workStart, startWithBuffer;
    };
    for (const Case &c : {
             // Cooking stays at 30. The first case leaves 30 + 10 minutes, so work starts at
             // 17:20; the second has a preparation segment only in the conservative timeline, its
             // minimum being 0; the third has no buffer, so both starts are 16:50.
             Case{0, 0, 10, 15, 2, 2, at(17, 20), at(17, 5)},
             Case{{0, 15}, 20, 10, 15, 4, 3, at(16, 45), at(16, 30)},
             Case{20, 20, 0, 0, 3, 3, at(16, 50), at(16, 50)},
         }) {
        const TimingSchedule schedule =
            TimingEngine().build(plan(s("r"), c.preparation, c.heating, 30, c.resting, c.buffer));
        EXPECT_EQ(schedule.conservative().segments().size(), c.conservativeSegments);
        EXPECT_EQ(schedule.exact().segments().size(), c.exactSegments);
        EXPECT_EQ(schedule.conservative().workStart(), c.workStart);
        EXPECT_EQ(schedule.conservative().startWithBuffer(), c.startWithBuffer);
        EXPECT_EQ(schedule.conservative().segments().back().end, at(18, 0));
    }
}

} // namespace
