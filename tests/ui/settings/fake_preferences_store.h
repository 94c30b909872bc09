#pragma once

#include "core/async.h"
#include "core/errors.h"
#include "data/repositories/app_preferences_repository.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QStringList>

#include <memory>
#include <vector>

// A preferences store whose writes wait until the test finishes them, one by
// one, with success or failure. `calls` lists the writes in the order they
// started: "locale:hu", "locale:-" (none), "theme:dark".
class FakePreferencesStore final : public AppPreferencesRepository
{
public:
    struct Write
    {
        QString call;
        bool failed = false;
        bool finished = false;
        pyrello::detail::Completion done;
    };

    AppPreferences stored;
    bool finishAtOnce = false;
    QStringList calls;
    std::vector<std::shared_ptr<Write>> writes;

    QCoro::Task<AppPreferences> load() override { co_return stored; }

    QCoro::Task<> setLocaleCode(std::optional<QString> code) override
    {
        return write(QStringLiteral("locale:") + code.value_or(QStringLiteral("-")));
    }

    QCoro::Task<> setThemeMode(AppThemePreference preference) override
    {
        return write(QStringLiteral("theme:") + appThemePreferenceName(preference));
    }

    void finish(std::size_t index, bool fail = false)
    {
        Write &w = *writes.at(index);
        w.failed = fail;
        w.finished = true;
        w.done.complete();
    }

    // Finishes every write still waiting, and those the saves queued behind
    // them start meanwhile, as a real store finishes its writes: for the end of
    // a test, so that no save is left waiting on a write forever.
    void finishPending()
    {
        for (int round = 0; round < 8; ++round) {
            bool finishedAny = false;
            for (std::size_t index = 0; index < writes.size(); ++index) {
                if (!writes[index]->finished) {
                    finish(index);
                    finishedAny = true;
                }
            }
            for (int i = 0; i < 8; ++i) {
                QCoreApplication::processEvents();
            }
            if (!finishedAny) {
                return;
            }
        }
    }

private:
    QCoro::Task<> write(QString call)
    {
        auto pending = std::make_shared<Write>();
        pending->call = call;
        pending->finished = finishAtOnce;
        calls << call;
        writes.push_back(pending);
        if (!pending->finished) {
            co_await qCoro(&pending->done, &pyrello::detail::Completion::finished);
        }
        if (pending->failed) {
            throw StateError(QStringLiteral("The write failed."));
        }
    }
};
