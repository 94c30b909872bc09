#include "ui/settings/view_models/account_erasure_view_model.h"

#include "core/settle.h"
#include "data/services/auth/auth_gateway.h"

namespace {

// The kind of failure the erasure card shows for an error of the coordinator.
AccountErasureFailureKind erasureFailureKindOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AuthenticationNotConfigured &) {
        return AccountErasureFailureKind::authorization;
    } catch (const AccountErasureAuthorizationFailed &) {
        return AccountErasureFailureKind::authorization;
    } catch (const AccountErasureServerException &server) {
        switch (server.reason()) {
        case AccountErasureServerFailureReason::accountChanged:
            return AccountErasureFailureKind::accountChanged;
        case AccountErasureServerFailureReason::unavailable:
            return AccountErasureFailureKind::unavailable;
        case AccountErasureServerFailureReason::unauthenticated:
        case AccountErasureServerFailureReason::forbidden:
            return AccountErasureFailureKind::authorization;
        case AccountErasureServerFailureReason::protocol:
            return AccountErasureFailureKind::failed;
        }
        return AccountErasureFailureKind::failed;
    } catch (const AccountErasureLocalFinalizationFailed &) {
        return AccountErasureFailureKind::localCleanup;
    } catch (const AccountErasureSessionChanged &) {
        return AccountErasureFailureKind::accountChanged;
    } catch (...) {
        return AccountErasureFailureKind::failed;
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
    return _coordinator && _coordinator->isConfigured();
}

QCoro::Task<> AccountErasureViewModel::erase(DeviceLocalDataDisposition disposition, AuthSession session,
                                             QString uiLocale)
{
    if (_status == AccountErasureStatus::working || !isConfigured()) {
        co_return;
    }
    // The coordinator outlives this call even when the screen goes meanwhile.
    const std::shared_ptr<AccountErasureCoordinator> coordinator = _coordinator;
    _status = AccountErasureStatus::working;
    _failure.reset();
    Q_EMIT changed();

    auto erasing = co_await settle(this, coordinator->erase(disposition, std::move(session), std::move(uiLocale)));
    if (erasing.gone()) {
        co_return;
    }
    if (erasing.failed()) {
        _failure = erasureFailureKindOf(erasing.error());
        _status = AccountErasureStatus::failed;
    } else {
        _status = AccountErasureStatus::completed;
    }
    Q_EMIT changed();
}
