#pragma once

#include "data/services/auth/auth_gateway.h"

#include <QList>
#include <QString>

#include <optional>

// A configured gateway whose session the caller sets; each set announces the
// session as a sign-in, sign-out or account change would.
class FakeAuthGateway final : public AuthGateway
{
public:
    bool isConfigured() const override { return true; }
    QCoro::Task<> initialize() override;
    std::optional<AuthSession> currentSession() const override { return _session; }
    // The token set with setAccessToken (none at first); records each asked validity.
    QCoro::Task<std::optional<QString>> getAccessToken(std::chrono::seconds minimumValidity) override;
    QCoro::Task<> dispose() override;

    void setSession(std::optional<AuthSession> session);
    void setAccessToken(std::optional<QString> token) { _accessToken = std::move(token); }
    const QList<std::chrono::seconds> &askedValidities() const { return _askedValidities; }

private:
    std::optional<AuthSession> _session;
    std::optional<QString> _accessToken;
    QList<std::chrono::seconds> _askedValidities;
};

// A session of the test issuer for `subject`.
AuthSession sessionOf(const QString &subject);
