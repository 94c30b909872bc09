#pragma once

#include "core/subscription.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class QObject;

// The step keys the user has checked off on an event's timeline, kept per
// account scope.
class GrillEventProgressRepository
{
public:
    static constexpr int maximumStepKeyLength = 160;

    virtual ~GrillEventProgressRepository() = default;

    // The checked step keys of one event in the current account scope, oldest
    // check first: delivered at once, after every committed change of the
    // checks, and for the new scope after each change of scope. A failed read
    // goes to `onError` and the watch goes on. Callbacks run only while
    // `context` lives. Throws ArgumentError "eventId" for an empty id.
    [[nodiscard]] virtual Subscription watchCheckedStepKeys(QString eventId, QObject *context,
                                                            std::function<void(QStringList)> onKeys,
                                                            std::function<void(std::exception_ptr)> onError) = 0;

    // Checked: stores the check at `at` (UTC) in the current scope, replacing
    // an earlier one. Unchecked: removes it; a missing check is no error.
    // Throws ArgumentError "eventId" or "stepKey" before touching the
    // database; a check for an event missing from the scope fails with the
    // database's foreign-key error.
    virtual QCoro::Task<> setStepChecked(QString eventId, QString stepKey, bool checked, QDateTime at) = 0;
};

// Switches the progress store between account scopes.
class AccountScopedGrillEventProgressRepository
{
public:
    virtual ~AccountScopedGrillEventProgressRepository() = default;

    // None means "anonymous". A new scope is taken and announced to every
    // open watch before this returns; the current one again does nothing.
    // Nothing is copied or deleted. Throws ArgumentError "accountScope" for a
    // blank scope or one longer than 128 characters, keeping the current one.
    virtual void activateAccountScope(std::optional<QString> accountScope) = 0;
};
