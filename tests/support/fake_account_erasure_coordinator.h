#pragma once

#include "data/services/account_erasure/account_erasure_coordinator.h"
#include "support/gate.h"

#include <QList>

#include <deque>
#include <exception>

// An erasure coordinator that records each erase and ends it with the next
// queued outcome (success when none is left), after its gate lets it through.
class FakeAccountErasureCoordinator final : public AccountErasureCoordinator
{
public:
    struct Call
    {
        DeviceLocalDataDisposition disposition;
        AuthSession session;
        QString uiLocale;
    };

    bool configured = true;
    std::deque<std::exception_ptr> outcomes;
    QList<Call> calls;
    Gate gate;

    bool isConfigured() const override { return configured; }

    QCoro::Task<> erase(DeviceLocalDataDisposition disposition, AuthSession session, QString uiLocale) override
    {
        calls.append(Call{disposition, std::move(session), std::move(uiLocale)});
        std::exception_ptr outcome;
        if (!outcomes.empty()) {
            outcome = outcomes.front();
            outcomes.pop_front();
        }
        co_await gate.passed();
        if (outcome) {
            std::rethrow_exception(outcome);
        }
    }
};
