/*
 * Strings requested switches together by handing each one the previous tail, with a generation
 * number telling the latest from the outdated ones.
 */
#include "ui/collection/view_models/scope_switch_chain.h"

QCoro::Task<> ScopeSwitchChain::request(const Run &run)
{
    // Generation and pending are set before run is called: it starts at once, and a finish() made
    // inside it must find both up to date.
    const quint64 generation = ++_state->generation;
    _state->pending = true;
    SharedTask<> transition(run(generation, _state->tail));
    _state->tail = transition;
    return transition.get();
}

void ScopeSwitchChain::finish(quint64 generation)
{
    if (isLatest(generation)) {
        _state->pending = false;
    }
}

QCoro::Task<> ScopeSwitchChain::settled() const
{
    return waitUntilSettled(_state);
}

QCoro::Task<> ScopeSwitchChain::waitUntilSettled(std::shared_ptr<State> state)
{
    while (state->pending && state->tail.isValid()) {
        const quint64 generation = state->generation;
        // Copied, as a request made during the wait replaces tail.
        SharedTask<> latest = state->tail;
        co_await latest.get();
        if (generation == state->generation) {
            break; // the awaited switch was the latest one
        }
    }
}

QCoro::Task<> awaitAll(std::vector<SharedTask<>> tasks)
{
    for (const SharedTask<> &task : tasks) {
        if (task.isValid()) {
            try {
                co_await task.get();
            } catch (...) {
            }
        }
    }
}
