#include "ui/settings/view_models/content_package_view_model.h"

#include "data/repositories/content_package_repository.h"

#include <QPointer>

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
    notify();

    const QPointer<ContentPackageViewModel> self(this);
    const std::shared_ptr<ContentPackageRepository> repository = _repository;
    std::optional<ContentPackageInfo> info;
    try {
        auto fetching = repository->fetchContentPackageInfo();
        info = co_await std::move(fetching);
    } catch (...) {
    }
    if (!self || _disposed || _requestCount != request) {
        co_return;
    }
    _info = std::move(info);
    _status = _info ? LoadState::Ready : LoadState::Failed;
    notify();
}
