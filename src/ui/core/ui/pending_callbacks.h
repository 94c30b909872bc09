#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

// The callbacks waiting for one piece of work to end. Each runs once, and
// only while its context object lives.
class PendingCallbacks
{
public:
    void add(QObject *context, std::function<void()> callback)
    {
        if (callback) {
            _callbacks.push_back(Entry{context, std::move(callback)});
        }
    }

    void runAll() const
    {
        for (const Entry &entry : _callbacks) {
            if (entry.context) {
                entry.callback();
            }
        }
    }

private:
    struct Entry
    {
        QPointer<QObject> context;
        std::function<void()> callback;
    };
    std::vector<Entry> _callbacks;
};
