#pragma once

#include "core/failure.h"
#include "core/load_state.h"
#include "domain/models/content_package_info.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class ContentPackageRepository;

// The state of the content-package card of the settings screen: the identity
// of the installed recipe package, read from the repository. Only the newest
// load may change the state; a load that ends after dispose() changes nothing.
class ContentPackageViewModel : public QObject
{
    Q_OBJECT
public:
    explicit ContentPackageViewModel(std::shared_ptr<ContentPackageRepository> repository, QObject *parent = nullptr);
    ~ContentPackageViewModel() override;

    LoadState status() const { return _status; }
    const std::optional<ContentPackageInfo> &info() const { return _info; }
    // Why the information could not be read, while the status is Failed.
    std::optional<Failure> failure() const { return _failure; }

    // Reads the package information (also the card's retry). Never throws.
    QCoro::Task<> load();

    void dispose();
    bool isDisposed() const { return _disposed; }

Q_SIGNALS:
    void changed();

private:
    void notify();

    std::shared_ptr<ContentPackageRepository> _repository;
    LoadState _status = LoadState::Loading;
    std::optional<ContentPackageInfo> _info;
    std::optional<Failure> _failure;
    bool _disposed = false;
    quint64 _requestCount = 0;
};
