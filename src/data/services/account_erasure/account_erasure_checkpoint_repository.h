#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The marker that the server erased an account whose device half is not
// finished. Every operation refuses a scope that is not 64 lower-case
// hexadecimal digits with an ArgumentError naming "accountScope".
class AccountErasureCheckpointRepository
{
public:
    virtual ~AccountErasureCheckpointRepository() = default;

    virtual QCoro::Task<bool> isPrimaryConfirmed(QString accountScope) = 0;
    virtual QCoro::Task<> markPrimaryConfirmed(QString accountScope) = 0;
    virtual QCoro::Task<> clearPrimaryConfirmed(QString accountScope) = 0;
};

namespace account_erasure_checkpoint {
inline const QString kKey = QStringLiteral("account-erasure-primary-confirmed");
inline const QString kValue = QStringLiteral("primary-erased-backup-pending");
} // namespace account_erasure_checkpoint
