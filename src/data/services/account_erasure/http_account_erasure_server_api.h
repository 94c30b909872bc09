#pragma once

#include "data/services/account_erasure/account_erasure_server_api.h"

#include <QUrl>

#include <chrono>
#include <memory>

class AccountErasureAuthorizationGateway;
class SyncHttpTransport;

// The phrase the account API requires in the body of an account deletion.
inline constexpr const char *kAccountErasureConfirmationPhrase = "DELETE MY ACCOUNT";

// "DELETE /api/v1/account" with a token from a forced fresh sign-in: no
// redirect followed, 45 s for the head and at most 45 s between body chunks,
// a minute for the whole exchange,
// the body capped at 16 KiB and read whole before the status is looked at.
// Only status 200 with "application/json", "no-store" and "nosniff" and the
// body {"status":"primary-erased-backup-pending"} is success.
class HttpAccountErasureServerApi final : public AccountErasureServerApi
{
public:
    static constexpr std::chrono::seconds defaultTimeout{45};
    static constexpr std::chrono::seconds defaultDeadline{60};
    static constexpr qint64 maxBodyBytes = 16'384;

    HttpAccountErasureServerApi(QUrl apiBaseUrl, AccountErasureAuthorizationGateway &gateway,
                                std::unique_ptr<SyncHttpTransport> transport,
                                std::chrono::milliseconds timeout = defaultTimeout,
                                std::chrono::milliseconds deadline = defaultDeadline);
    ~HttpAccountErasureServerApi() override;

    bool isConfigured() const override;
    QCoro::Task<> erasePrimary(QString accountScopeKey, QString uiLocale) override;
    void close() override;

private:
    QUrl _apiBaseUrl;
    AccountErasureAuthorizationGateway &_gateway;
    std::unique_ptr<SyncHttpTransport> _transport;
    std::chrono::milliseconds _timeout;
    std::chrono::milliseconds _deadline;
};
