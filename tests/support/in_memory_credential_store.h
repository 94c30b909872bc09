#pragma once

#include "data/services/auth/credential_store.h"

#include <QByteArray>

#include <optional>

// A credential store that keeps its one secret in memory, for tests of what
// reads and writes credentials without a system keyring.
class InMemoryCredentialStore final : public CredentialStore
{
public:
    InMemoryCredentialStore() = default;
    explicit InMemoryCredentialStore(QByteArray stored) : _contents(std::move(stored)) {}

    QCoro::Task<std::optional<QByteArray>> read() override
    {
        std::optional<QByteArray> copy = _contents;
        co_return copy;
    }

    QCoro::Task<> write(QByteArray secret) override
    {
        _contents = std::move(secret);
        co_return;
    }

    QCoro::Task<> remove() override
    {
        _contents.reset();
        co_return;
    }

    // What is stored now, without going through the store's interface.
    const std::optional<QByteArray> &contents() const { return _contents; }

private:
    std::optional<QByteArray> _contents;
};
