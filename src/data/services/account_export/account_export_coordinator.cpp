/*
 * Runs an export as one coroutine: it gathers the server's part and the device's, has them
 * assembled on a pooled thread, then hands the saver a callback that writes the result. Issues
 * noted here pass through the supplement into the archive and decide its completeness. The account
 * is checked again after the waits for server and device, since the sign-in can change during
 * them.
 */
#include "data/services/account_export/account_export_coordinator.h"

#include "core/pool_task.h"
#include "data/services/account_export/account_export_server_api.h"
#include "data/services/account_export/account_export_sync_preflight.h"
#include "data/services/account_export/device_account_export_service.h"
#include "data/services/auth/auth_gateway.h"

#include <QSet>

namespace {

const QString syncPreflightFailed = QStringLiteral("sync-preflight-failed");
const QString offlineExportRequested = QStringLiteral("offline-export-requested");

} // namespace

DefaultAccountExportCoordinator::DefaultAccountExportCoordinator(AccountExportCoordinatorDependencies dependencies)
    : _d(std::move(dependencies))
{
}

QString DefaultAccountExportCoordinator::suggestedFileName(const QDateTime &generatedAtUtc)
{
    // The date is the first ten characters of the ISO text, after conversion to UTC: 00:30 on 6
    // March at +02:00 is named after 5 March.
    return QStringLiteral("pyrello-account-export-") + generatedAtUtc.toUTC().toString(Qt::ISODate).left(10)
           + QStringLiteral(".zip");
}

QCoro::Task<AccountExportResult> DefaultAccountExportCoordinator::create(AuthSession session,
                                                                        bool includeServerComponent, QString uiLocale)
{
    // Owned handles: the export keeps what it uses alive to its end.
    const AccountExportCoordinatorDependencies d = _d;
    const QString scope = session.accountScopeKey();
    checkAccountExportAccount(*d.gateway, scope);

    QSet<QString> issues;
    std::optional<QByteArray> serverComponent;
    if (includeServerComponent) {
        bool synchronized = true;
        try {
            co_await d.preflight->run(scope);
        } catch (const AccountExportAccountChanged &) {
            // Has to stand before the catch-all, which would turn a changed account into a mere
            // issue.
            throw;
        } catch (...) {
            synchronized = false;
        }
        if (!synchronized) {
            issues.insert(syncPreflightFailed);
        }
        checkAccountExportAccount(*d.gateway, scope);
        serverComponent = co_await d.server->download(scope, uiLocale);
    } else {
        issues.insert(offlineExportRequested);
    }

    checkAccountExportAccount(*d.gateway, scope);
    DeviceAccountExportArtifact device = co_await d.device->build(scope, issues);
    const QString name = suggestedFileName(device.generatedAtUtc);

    checkAccountExportAccount(*d.gateway, scope);
    // The lambda is mutable so that the captured components can be moved into build(); as const
    // captures they would be copied.
    auto assembling = onPool([archive = d.archive, device = std::move(device),
                              serverComponent = std::move(serverComponent)]() mutable {
        return archive->build(std::move(device), std::move(serverComponent));
    });
    AccountExportArchiveArtifact archive = co_await std::move(assembling);

    // Copied out before the archive is moved into the callback.
    const QString completeness = archive.completeness;
    // The archive's own digest is of no use here: it is not taken.
    auto saving =
        d.saver->save([archive = std::move(archive)](QIODevice &out) { archive.writeWithoutDigestTo(out); }, name);
    const AccountExportSaveResult saved = co_await std::move(saving);
    co_return AccountExportResult{saved.status, completeness};
}
