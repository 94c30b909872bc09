#pragma once

#include "data/services/account_erasure/account_erasure_coordinator.h"
#include "domain/models/auth_session.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

enum class AccountErasureStatus { Idle, Working, Completed, Failed };

enum class AccountErasureFailureKind { AccountChanged, Authorization, Unavailable, LocalCleanup, Failed };

// One erasure of the signed-in account at a time, over the coordinator. The
// card and its dialog follow changed().
class AccountErasureViewModel : public QObject
{
    Q_OBJECT
public:
    explicit AccountErasureViewModel(std::shared_ptr<AccountErasureCoordinator> coordinator,
                                     QObject *parent = nullptr);
    ~AccountErasureViewModel() override;

    AccountErasureStatus status() const { return _status; }
    std::optional<AccountErasureFailureKind> failure() const { return _failure; }
    bool isConfigured() const;

    // Runs one erasure and completes when it has ended; never throws. Does
    // nothing while one runs or when erasure is not configured.
    QCoro::Task<> erase(DeviceLocalDataDisposition disposition, AuthSession session, QString uiLocale);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<AccountErasureCoordinator> _coordinator;
    AccountErasureStatus _status = AccountErasureStatus::Idle;
    std::optional<AccountErasureFailureKind> _failure;
};
