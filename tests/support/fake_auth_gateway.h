#pragma once

#include "data/services/auth/auth_gateway.h"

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
    QCoro::Task<> dispose() override;

    void setSession(std::optional<AuthSession> session);

private:
    std::optional<AuthSession> _session;
};

// A session of the test issuer for `subject`.
AuthSession sessionOf(const QString &subject);
