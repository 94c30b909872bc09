#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <optional>

// One protected secret of the signed-in user (tokens and claims, one blob) in
// the system keyring under a namespace of its own ("pyrello",
// "pyrello-account-export", "pyrello-account-erasure"). Never falls back to a
// plain-text file: without a keyring, writing fails.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // None when nothing is stored under this namespace.
    virtual QCoro::Task<std::optional<QByteArray>> read() = 0;
    virtual QCoro::Task<> write(QByteArray secret) = 0;
    // Removing what is not there succeeds.
    virtual QCoro::Task<> remove() = 0;
};
