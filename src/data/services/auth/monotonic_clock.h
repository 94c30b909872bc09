#pragma once

#include <QElapsedTimer>

#include <chrono>

// Time that only moves forward, whatever happens to the wall clock: the
// measure of how long ago something happened in this process.
class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;
    // Time since an arbitrary fixed start of this clock.
    virtual std::chrono::milliseconds elapsed() const = 0;
};

class SteadyMonotonicClock final : public MonotonicClock
{
public:
    SteadyMonotonicClock() { _timer.start(); }
    std::chrono::milliseconds elapsed() const override { return std::chrono::milliseconds(_timer.elapsed()); }

private:
    QElapsedTimer _timer;
};

// Tests: a monotonic clock that only moves when told to.
class ManualMonotonicClock final : public MonotonicClock
{
public:
    std::chrono::milliseconds elapsed() const override { return _elapsed; }
    void advance(std::chrono::milliseconds by) { _elapsed += by; }

private:
    std::chrono::milliseconds _elapsed{0};
};
