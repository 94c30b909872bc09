#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

// The current time in UTC. Injected everywhere time is read, so tests never sleep.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime nowUtc() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc(); }
};

// Tests and benchmarks: a clock that only moves when told to.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime now) : _now(now.toUTC()) {}
    QDateTime nowUtc() const override { return _now; }
    void set(const QDateTime &now) { _now = now.toUTC(); }
    void advanceSeconds(qint64 seconds) { _now = _now.addSecs(seconds); }

private:
    QDateTime _now;
};

// A source of fresh identifiers: random version-4 UUIDs, lower-case canonical.
class UuidSource
{
public:
    virtual ~UuidSource() = default;
    virtual QString next() = 0;
};

class RandomUuidSource final : public UuidSource
{
public:
    QString next() override;
};

// Whole Unix seconds, the form every stored instant takes.
inline qint64 toUnixSeconds(const QDateTime &time) { return time.toSecsSinceEpoch(); }
inline QDateTime fromUnixSeconds(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}
