#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// Why the server component could not be had.
enum class AccountExportServerFailureReason { Unauthenticated, Forbidden, Unavailable, RateLimited, AccountChanged, Protocol };

// A failed download of the server component. Its text form is
// "AccountExportServerException: " followed by the message.
class AccountExportServerException : public PyrelloError
{
public:
    AccountExportServerException(AccountExportServerFailureReason reason, QString message)
        : PyrelloError(std::move(message))
        , _reason(reason)
    {
    }

    AccountExportServerFailureReason reason() const { return _reason; }
    QString toString() const { return QStringLiteral("AccountExportServerException: ") + message(); }

private:
    AccountExportServerFailureReason _reason;
};

// The protected server copy of an account, fetched with a fresh re-authorisation.
class AccountExportServerApi
{
public:
    virtual ~AccountExportServerApi() = default;

    // The server component's exact bytes for the signed-in account, which
    // must still be `accountScopeKey` after the re-authorisation.
    virtual QCoro::Task<QByteArray> download(QString accountScopeKey, QString uiLocale) = 0;

    // Closes the HTTP client; later downloads fail.
    virtual void release() = 0;
};

// The server part of a build without an account configuration.
class DisabledAccountExportServerApi final : public AccountExportServerApi
{
public:
    QCoro::Task<QByteArray> download(QString accountScopeKey, QString uiLocale) override;
    void release() override {}
};
