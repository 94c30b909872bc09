#pragma once

#include "data/services/account_erasure/account_erasure_errors.h"

#include <QCoro/QCoroTask>
#include <QString>

// The server half of an account erasure: "DELETE /api/v1/account" after a
// forced fresh sign-in. Failures are AccountErasureServerException, or the
// sign-in's own errors.
class AccountErasureServerApi
{
public:
    virtual ~AccountErasureServerApi() = default;

    virtual bool isConfigured() const = 0;
    // Completes when the server confirmed the primary data of `accountScopeKey` erased.
    virtual QCoro::Task<> erasePrimary(QString accountScopeKey, QString uiLocale) = 0;
    // Closes the HTTP client when this object owns it.
    virtual void close() = 0;
};

// The client of a build without an account configuration.
class DisabledAccountErasureServerApi final : public AccountErasureServerApi
{
public:
    bool isConfigured() const override { return false; }
    QCoro::Task<> erasePrimary(QString accountScopeKey, QString uiLocale) override;
    void close() override {}
};
