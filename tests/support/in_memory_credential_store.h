#pragma once

#include "data/services/auth/credential_store.h"

// A credential store in memory, for tests: the blob as it was written.
class InMemoryCredentialStore final : public CredentialStore
{
public:
    QCoro::Task<std::optional<QByteArray>> read() override
    {
        std::optional<QByteArray> copy = secret; // g++ 12 would move out of the member in co_return
        co_return copy;
    }
    QCoro::Task<> write(QByteArray value) override
    {
        secret = std::move(value);
        co_return;
    }
    QCoro::Task<> remove() override
    {
        secret.reset();
        co_return;
    }

    std::optional<QByteArray> secret;
};
