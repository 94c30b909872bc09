/*
 * Tells failures that make all saved data unusable from the others, and keeps the first such kind
 * in one status shared through the registry.
 */
#include "core/local_data_status.h"

#include "core/registry.h"

bool isLocalDataFailure(FailureKind kind)
{
    switch (kind) {
    case FailureKind::NewerData:
    case FailureKind::DamagedData:
    case FailureKind::ForeignData:
    case FailureKind::InaccessibleData:
    case FailureKind::LockedData:
        return true;
    default:
        return false;
    }
}

bool LocalDataStatus::report(const Failure &failure)
{
    // The first kind stays, so changed() is emitted at most once.
    if (!_failure && isLocalDataFailure(failure.kind)) {
        _failure = failure.kind;
        Q_EMIT changed();
    }
    return _failure.has_value();
}

std::shared_ptr<LocalDataStatus> sharedLocalDataStatus(Registry &registry)
{
    if (!registry.contains<LocalDataStatus>()) {
        registry.value<LocalDataStatus>(std::make_shared<LocalDataStatus>());
    }
    return registry.get<LocalDataStatus>();
}
