#pragma once

#include "data/services/account_export/account_export_coordinator.h"
#include "domain/models/auth_session.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

enum class AccountExportStatus { Idle, Working, Saved, Dismissed, Failed };

enum class AccountExportFailureKind { AccountChanged, Authorization, Unavailable, Failed };

// The account export card's state: one export at a time over the
// coordinator, the last outcome kept until the next export replaces it.
class AccountExportViewModel : public QObject
{
    Q_OBJECT
public:
    explicit AccountExportViewModel(std::shared_ptr<AccountExportCoordinator> coordinator, QObject *parent = nullptr);

    AccountExportStatus status() const { return _status; }
    std::optional<AccountExportFailureKind> failure() const { return _failure; }
    const std::optional<AccountExportResult> &lastResult() const { return _lastResult; }

    // Both complete when the export has ended and never throw; a call while
    // an export runs does nothing.
    QCoro::Task<> createComplete(AuthSession session, QString uiLocale);
    QCoro::Task<> createOffline(AuthSession session);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> create(bool complete, AuthSession session, QString uiLocale);

    std::shared_ptr<AccountExportCoordinator> _coordinator;
    AccountExportStatus _status = AccountExportStatus::Idle;
    std::optional<AccountExportFailureKind> _failure;
    std::optional<AccountExportResult> _lastResult;
};
