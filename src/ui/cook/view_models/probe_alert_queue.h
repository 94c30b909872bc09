#pragma once

#include "core/async.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

// The alert operations of the probe channels in their order: each operation
// of a channel starts once the one queued before it for that channel ended,
// however it ended; the channels do not wait for each other.
class ProbeAlertQueue : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Queues `operation` for `channelKey`; the task ends as the operation does.
    QCoro::Task<> enqueue(const QString &channelKey, std::function<QCoro::Task<>()> operation);
    // The channels with an operation queued or running.
    qsizetype busyChannelCount() const { return _queued.size(); }

private:
    struct Queued
    {
        quint64 id = 0;
        SharedTask<> task;
    };

    // The channel's entry goes once `operation` is done, unless a later one replaced it.
    QCoro::Task<> forget(QString channelKey, quint64 id, SharedTask<> operation);

    QHash<QString, Queued> _queued; // the last operation of each channel
    quint64 _nextId = 0;
};
