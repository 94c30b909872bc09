#pragma once

#include "core/errors.h"
#include "data/services/auth/credential_store.h"

#include <QString>

// The system keyring could not be read or written (no Secret Service on the
// session bus, a locked keyring, access refused). Carries no secret.
class CredentialStoreUnavailable : public PyrelloError
{
public:
    using PyrelloError::PyrelloError;
};

// The credentials of one namespace in the system keyring (Secret Service via
// qtkeychain), under the namespace as its service name. The library's
// plain-text fallback is always off: without a keyring every call fails.
class KeychainCredentialStore final : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString storeNamespace);

    QCoro::Task<std::optional<QByteArray>> read() override;
    QCoro::Task<> write(QByteArray secret) override;
    QCoro::Task<> remove() override;

    const QString &storeNamespace() const { return _namespace; }

private:
    QString _namespace;
};
