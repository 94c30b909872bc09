#include "data/services/account_export/device_account_export_service.h"

#include "data/services/account_export/device_account_export_exception.h"
#include "data/services/account_export/device_account_export_repository.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <variant>

DeviceAccountExportService::DeviceAccountExportService(std::shared_ptr<DeviceAccountExportRepository> repository,
                                                       PhotoBytesReader readPhotoBytes)
    : _repository(std::move(repository))
    , _builder(std::move(readPhotoBytes))
{
}

QCoro::Task<DeviceAccountExportArtifact> DeviceAccountExportService::build(QString accountScopeKey,
                                                                           QSet<QString> issues)
{
    const QString scope = accountScopeKey.trimmed();
    if (scope.isEmpty()) {
        throw DeviceAccountExportException(QStringLiteral("Account scope is required."));
    }
    DeviceAccountExportSnapshot snapshot = co_await _repository->capture(scope);
    QStringList callerIssues(issues.begin(), issues.end());
    callerIssues.sort(); // a set has no order of its own; keep the run repeatable
    snapshot.issues += callerIssues;

    using Outcome = std::variant<DeviceAccountExportArtifact, std::exception_ptr>;
    QFuture<Outcome> running = QtConcurrent::run([builder = _builder, snapshot = std::move(snapshot)]() -> Outcome {
        try {
            return builder.build(snapshot);
        } catch (...) {
            return std::current_exception();
        }
    });
    Outcome outcome = co_await running;
    if (auto *failure = std::get_if<std::exception_ptr>(&outcome)) {
        std::rethrow_exception(*failure);
    }
    co_return std::move(std::get<DeviceAccountExportArtifact>(outcome));
}
