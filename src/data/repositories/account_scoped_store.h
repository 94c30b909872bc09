#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// A store that keeps rows per account scope ("anonymous" while nobody is signed
// in, else the session's account scope key) and works on one active scope at a
// time. Every such store is switched by the AccountScopeCoordinator.
class AccountScopedStore
{
public:
    virtual ~AccountScopedStore() = default;

    // Makes `accountScope` (none: "anonymous") the active scope. Calls are
    // serialised: each runs after the earlier ones, in call order, and reports
    // its own outcome; a failed switch keeps the previous scope and does not
    // hold up the later ones. An operation that started before a switch ends
    // in the scope it started in.
    virtual QCoro::Task<> activateAccountScope(std::optional<QString> accountScope) = 0;
};
