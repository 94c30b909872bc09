/*
 * Runs the erasure of an account and turns its course into a status and a failure kind for the
 * screen. erase marks the work as running, awaits the coordinator, then stores either completion
 * or the kind that erasureFailureKindOf derives from the exception. changed() is emitted only
 * after both members are set, so listeners read a matching status and failure.
 */
#include "ui/settings/view_models/account_erasure_view_model.h"

#include "core/settle.h"
#include "data/services/auth/auth_gateway.h"

namespace {

// The kind of failure the erasure card shows for an error of the coordinator.
AccountErasureFailureKind erasureFailureKindOf(const std::exception_ptr &error)
{
    // Rethrowing makes the type of a stored exception available, with the catch clauses as the
    // type switch. The pointer must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const AuthenticationNotConfigured &) {
        return AccountErasureFailureKind::Authorization;
    } catch (const AccountErasureAuthorizationFailed &) {
        return AccountErasureFailureKind::Authorization;
    } catch (const AccountErasureServerException &server) {
        switch (server.reason()) {
        case AccountErasureServerFailureReason::AccountChanged:
            return AccountErasureFailureKind::AccountChanged;
        case AccountErasureServerFailureReason::Unavailable:
            return AccountErasureFailureKind::Unavailable;
        case AccountErasureServerFailureReason::Unauthenticated:
        case AccountErasureServerFailureReason::Forbidden:
            return AccountErasureFailureKind::Authorization;
        case AccountErasureServerFailureReason::Protocol:
            return AccountErasureFailureKind::Failed;
        }
        // Reached only for a reason value outside the listed cases. Without a default, compilers
        // can warn when a new reason has no case.
        return AccountErasureFailureKind::Failed;
    } catch (const AccountErasureLocalFinalizationFailed &) {
        return AccountErasureFailureKind::LocalCleanup;
    } catch (const AccountErasureSessionChanged &) {
        return AccountErasureFailureKind::AccountChanged;
    } catch (...) {
        return AccountErasureFailureKind::Failed;
    }
}

} // namespace

AccountErasureViewModel::AccountErasureViewModel(std::shared_ptr<AccountErasureCoordinator> coordinator,
                                                 QObject *parent)
    : QObject(parent)
    , _coordinator(std::move(coordinator))
{
}

AccountErasureViewModel::~AccountErasureViewModel() = default;

bool AccountErasureViewModel::isConfigured() const
{
    // A null coordinator counts as not configured, which also keeps erase from dereferencing it.
    return _coordinator && _coordinator->isConfigured();
}

QCoro::Task<> AccountErasureViewModel::erase(DeviceLocalDataDisposition disposition, AuthSession session,
                                             QString uiLocale)
{
    // Nothing suspends between this test and the assignment of Working, so a second call on the
    // same thread is turned away. Completed and Failed do not block, so a failed erasure can be
    // tried again.
    if (_status == AccountErasureStatus::Working || !isConfigured()) {
        co_return;
    }
    // The coordinator outlives this call even when the screen goes meanwhile.
    const std::shared_ptr<AccountErasureCoordinator> coordinator = _coordinator;
    _status = AccountErasureStatus::Working;
    _failure.reset();
    Q_EMIT changed();

    auto erasing = co_await settle(this, coordinator->erase(disposition, std::move(session), std::move(uiLocale)));
    // The view model was destroyed during the wait, so no member may be touched and no signal
    // emitted.
    if (erasing.gone()) {
        co_return;
    }
    if (erasing.failed()) {
        _failure = erasureFailureKindOf(erasing.error());
        _status = AccountErasureStatus::Failed;
    } else {
        _status = AccountErasureStatus::Completed;
    }
    Q_EMIT changed();
}
