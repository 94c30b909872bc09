#pragma once

#include "core/async.h"

#include <functional>
#include <memory>
#include <vector>

// Awaits each valid task in turn, ignoring failures: the work a scope switch
// lets finish first.
QCoro::Task<> awaitAll(std::vector<SharedTask<>> tasks);

// The account-scope switches of a view model: each runs after the earlier
// ones, in request order, and a newer request makes the older ones stale.
// Running work may outlive the owner: the state is shared with it.
class ScopeSwitchChain
{
public:
    // `run` starts the switch at once, given its generation and the tail of
    // the earlier switches (which never fails); it must not fail itself. The
    // returned task completes when this switch has ended.
    using Run = std::function<QCoro::Task<>(quint64 generation, SharedTask<> previous)>;
    QCoro::Task<> request(const Run &run);

    // A requested switch has not finished.
    bool isPending() const { return _state->pending; }
    quint64 latest() const { return _state->generation; }
    bool isLatest(quint64 generation) const { return generation == _state->generation; }
    // The switch of `generation` ended; nothing is pending when it was the latest.
    void finish(quint64 generation);

    // Completes when no switch is pending, waiting also for switches requested meanwhile.
    QCoro::Task<> settled() const;

private:
    struct State
    {
        quint64 generation = 0;
        SharedTask<> tail; // the latest switch; never fails
        bool pending = false;
    };
    static QCoro::Task<> waitUntilSettled(std::shared_ptr<State> state);

    std::shared_ptr<State> _state = std::make_shared<State>();
};
