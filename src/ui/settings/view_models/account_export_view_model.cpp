/*
 * Runs account exports, complete or offline, and keeps the status, failure kind and result of the
 * last one for the screen. Both public entry points lead to create, which refuses a second export
 * while one runs, awaits the coordinator and stores the outcome before it emits changed(). The
 * complete flag goes to the coordinator and also decides how an unrecognized error is classified.
 */
#include "ui/settings/view_models/account_export_view_model.h"

#include "core/settle.h"
#include "data/services/account_export/account_export_server_api.h"
#include "data/services/account_export/account_export_sync_preflight.h"
#include "data/services/account_export/device_account_export_exception.h"

namespace {

// The failure kind of an export's error, given whether it was a complete export.
AccountExportFailureKind exportFailureKindOf(const std::exception_ptr &error, bool complete)
{
    using Reason = AccountExportServerFailureReason;
    try {
        std::rethrow_exception(error);
    } catch (const AccountExportAccountChanged &) {
        return AccountExportFailureKind::AccountChanged;
    } catch (const AccountExportServerException &server) {
        switch (server.reason()) {
        case Reason::AccountChanged:
            return AccountExportFailureKind::AccountChanged;
        // A rate limit and an unavailable service share one kind, so the screen cannot tell them
        // apart.
        case Reason::Unavailable:
        case Reason::RateLimited:
            return AccountExportFailureKind::Unavailable;
        case Reason::Unauthenticated:
        case Reason::Forbidden:
            return AccountExportFailureKind::Authorization;
        case Reason::Protocol:
            return AccountExportFailureKind::Failed;
        }
        return AccountExportFailureKind::Failed;
    } catch (const DeviceAccountExportException &) {
        // Caught by type although the result is plain Failed: in a complete export the catch-all
        // below would turn this error into Authorization. The same holds for the file save error
        // that follows.
        return AccountExportFailureKind::Failed;
    } catch (const AccountExportFileSaveException &) {
        return AccountExportFailureKind::Failed;
    } catch (...) {
        // A refused or cancelled re-authorisation, or the identity provider's error.
        return complete ? AccountExportFailureKind::Authorization : AccountExportFailureKind::Failed;
    }
}

} // namespace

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
    // Passing false also changes how an unrecognized error is shown: what gives Authorization in a
    // complete export gives Failed here.
    return create(false, std::move(session), QString());
}

QCoro::Task<> AccountExportViewModel::create(bool complete, AuthSession session, QString uiLocale)
{
    // Only a running export blocks; after Saved, Dismissed or Failed a new one may start.
    if (_status == AccountExportStatus::Working) {
        co_return;
    }
    // The local copy keeps the coordinator alive until the call ends, even if the view model is
    // destroyed during the wait.
    const std::shared_ptr<AccountExportCoordinator> coordinator = _coordinator;
    _status = AccountExportStatus::Working;
    // The previous failure and result are cleared before changed(), so listeners do not see
    // Working next to an old outcome.
    _failure.reset();
    _lastResult.reset();
    Q_EMIT changed();

    auto running = co_await settle(this, coordinator->create(std::move(session), complete, std::move(uiLocale)));
    if (running.gone()) {
        co_return;
    }
    if (running.failed()) {
        _failure = exportFailureKindOf(running.error(), complete);
        _status = AccountExportStatus::Failed;
    } else {
        _lastResult = running.take();
        // Closing the save without a file is not a failure: it ends as Dismissed and the result is
        // still kept. Any other save status counts as Saved.
        _status = _lastResult->saveStatus == AccountExportSaveStatus::Dismissed ? AccountExportStatus::Dismissed
                                                                                : AccountExportStatus::Saved;
    }
    Q_EMIT changed();
}
