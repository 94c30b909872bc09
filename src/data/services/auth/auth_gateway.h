#pragma once

#include "domain/models/auth_session.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// Sign-in as the rest of the application sees it: the current session and its
// changes. (The sign-in operations come with the accounts subsystem.)
class AuthGateway : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // False for the disabled gateway of a build without accounts.
    virtual bool isConfigured() const = 0;

    // Must complete before currentSession() is meaningful.
    virtual QCoro::Task<> initialize() = 0;

    // The signed-in session, or none.
    virtual std::optional<AuthSession> currentSession() const = 0;

    // An access token that stays valid for at least `minimumValidity`, renewed
    // first when it would not; none when nobody is signed in. A renewal the
    // identity provider refuses fails with its error.
    virtual QCoro::Task<std::optional<QString>> getAccessToken(std::chrono::seconds minimumValidity) = 0;

    virtual QCoro::Task<> dispose() = 0;

Q_SIGNALS:
    // After every sign-in, sign-out (none) or account change.
    void sessionChanged(const std::optional<AuthSession> &session);
};

// The gateway of a build without accounts: no session, never a change.
class DisabledAuthGateway final : public AuthGateway
{
    Q_OBJECT
public:
    using AuthGateway::AuthGateway;

    bool isConfigured() const override { return false; }
    QCoro::Task<> initialize() override;
    std::optional<AuthSession> currentSession() const override { return std::nullopt; }
    QCoro::Task<std::optional<QString>> getAccessToken(std::chrono::seconds minimumValidity) override;
    QCoro::Task<> dispose() override;
};
