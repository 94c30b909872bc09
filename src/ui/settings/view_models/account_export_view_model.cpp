#include "ui/settings/view_models/account_export_view_model.h"

#include "data/services/account_export/account_export_server_api.h"
#include "data/services/account_export/account_export_sync_preflight.h"
#include "data/services/account_export/device_account_export_exception.h"

#include <QPointer>

AccountExportViewModel::AccountExportViewModel(std::shared_ptr<AccountExportCoordinator> coordinator, QObject *parent)
    : QObject(parent)
    , _coordinator(std::move(coordinator))
{
}

QCoro::Task<> AccountExportViewModel::createComplete(AuthSession session, QString uiLocale)
{
    return create(true, std::move(session), std::move(uiLocale));
}

QCoro::Task<> AccountExportViewModel::createOffline(AuthSession session)
{
    return create(false, std::move(session), QString());
}

AccountExportFailureKind AccountExportViewModel::failureKindOf(const std::exception_ptr &error, bool complete)
{
    using Reason = AccountExportServerFailureReason;
    try {
        std::rethrow_exception(error);
    } catch (const AccountExportAccountChanged &) {
        return AccountExportFailureKind::accountChanged;
    } catch (const AccountExportServerException &server) {
        switch (server.reason()) {
        case Reason::accountChanged:
            return AccountExportFailureKind::accountChanged;
        case Reason::unavailable:
        case Reason::rateLimited:
            return AccountExportFailureKind::unavailable;
        case Reason::unauthenticated:
        case Reason::forbidden:
            return AccountExportFailureKind::authorization;
        case Reason::protocol:
            return AccountExportFailureKind::failed;
        }
        return AccountExportFailureKind::failed;
    } catch (const DeviceAccountExportException &) {
        return AccountExportFailureKind::failed;
    } catch (const AccountExportFileSaveException &) {
        return AccountExportFailureKind::failed;
    } catch (...) {
        // A refused or cancelled re-authorisation, or the identity provider's error.
        return complete ? AccountExportFailureKind::authorization : AccountExportFailureKind::failed;
    }
}

QCoro::Task<> AccountExportViewModel::create(bool complete, AuthSession session, QString uiLocale)
{
    if (_status == AccountExportStatus::working) {
        co_return;
    }
    const QPointer<AccountExportViewModel> self(this);
    const std::shared_ptr<AccountExportCoordinator> coordinator = _coordinator;
    _status = AccountExportStatus::working;
    _failure.reset();
    _lastResult.reset();
    Q_EMIT changed();

    std::optional<AccountExportResult> result;
    std::exception_ptr error;
    try {
        auto running = coordinator->create(std::move(session), complete, std::move(uiLocale));
        result = co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (result) {
        _lastResult = result;
        _status = result->saveStatus == AccountExportSaveStatus::dismissed ? AccountExportStatus::dismissed
                                                                            : AccountExportStatus::saved;
    } else {
        _failure = failureKindOf(error, complete);
        _status = AccountExportStatus::failed;
    }
    Q_EMIT changed();
}
