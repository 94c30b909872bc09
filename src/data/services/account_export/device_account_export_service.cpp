/*
 * Joins two stages: the awaited capture yields a snapshot, then a pooled thread builds the
 * artifact from it and the caller's sorted issues.
 */
#include "data/services/account_export/device_account_export_service.h"

#include "core/pool_task.h"
#include "data/services/account_export/device_account_export_exception.h"
#include "data/services/account_export/device_account_export_repository.h"

DeviceAccountExportService::DeviceAccountExportService(std::shared_ptr<DeviceAccountExportRepository> repository,
                                                       PhotoFileOpener openPhoto)
    : _repository(std::move(repository))
    , _builder(std::move(openPhoto))
{
}

QCoro::Task<DeviceAccountExportArtifact> DeviceAccountExportService::build(QString accountScopeKey,
                                                                           QSet<QString> issues)
{
    // Only the trimmed scope goes on to the capture; a scope of blanks alone counts as empty and
    // throws.
    const QString scope = accountScopeKey.trimmed();
    if (scope.isEmpty()) {
        throw DeviceAccountExportException(QStringLiteral("Account scope is required."));
    }
    DeviceAccountExportSnapshot snapshot = co_await _repository->capture(scope);
    QStringList callerIssues(issues.begin(), issues.end());
    callerIssues.sort(); // a set has no order of its own; keep the run repeatable
    snapshot.issues += callerIssues;

    // The job owns its builder copy and the snapshot. `mutable` allows the second move, which lets
    // the builder give back record texts as it joins them.
    auto building = onPool([builder = _builder, snapshot = std::move(snapshot)]() mutable {
        return builder.build(std::move(snapshot));
    });
    co_return co_await std::move(building);
}
