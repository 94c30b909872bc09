/*
 * Loads the package information asynchronously and publishes it through changed(), once on
 * entering Loading and once at the end, with a request number deciding which of several
 * overlapping loads may publish.
 */
#include "ui/settings/view_models/content_package_view_model.h"

#include "core/settle.h"
#include "data/repositories/content_package_repository.h"

ContentPackageViewModel::ContentPackageViewModel(std::shared_ptr<ContentPackageRepository> repository,
                                                 QObject *parent)
    : QObject(parent)
    , _repository(std::move(repository))
{
}

ContentPackageViewModel::~ContentPackageViewModel() = default;

void ContentPackageViewModel::notify()
{
    if (!_disposed) {
        Q_EMIT changed();
    }
}

void ContentPackageViewModel::dispose()
{
    _disposed = true;
}

QCoro::Task<> ContentPackageViewModel::load()
{
    const quint64 request = ++_requestCount;
    _status = LoadState::Loading;
    _info.reset();
    _failure.reset();
    notify();

    const std::shared_ptr<ContentPackageRepository> repository = _repository;
    auto fetching = co_await settle(this, repository->fetchContentPackageInfo());
    // gone() comes first because the other two tests read members. With two overlapping loads
    // numbered 1 and 2, the first resumes, finds the count at 2 and returns silently, whichever
    // answer arrives earlier.
    if (fetching.gone() || _disposed || _requestCount != request) {
        co_return;
    }
    if (fetching.failed()) {
        _failure = fetching.failure();
        _status = LoadState::Failed;
    } else {
        _info = fetching.take();
        _status = LoadState::Ready;
    }
    notify();
}
