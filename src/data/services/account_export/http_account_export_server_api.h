#pragma once

#include "data/services/account_export/account_export_server_api.h"

#include <QList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <utility>

class AccountExportAuthorizationGateway;
class SyncHttpTransport;

// GET "/api/v1/account/export/server-component" with the token of the export
// re-authorisation: no redirect followed, 45 s for the head and for each wait
// on the body and 10 minutes for the whole exchange, the whole body (at most 32 MiB) read before the status is
// looked at, and a 200 accepted only with its four security headers and a
// digest that matches the exact bytes. Every failure is an
// AccountExportServerException, except errors of the re-authorisation itself.
class HttpAccountExportServerApi final : public AccountExportServerApi
{
public:
    static constexpr std::chrono::seconds defaultTimeout{45};
    // The largest body at about 56 KB/s: room for a slow line, not for a drip.
    static constexpr std::chrono::minutes defaultDeadline{10};
    static constexpr qint64 maxBodyBytes = 33'554'432;

    // With `ownsTransport` false, release() leaves the transport open.
    HttpAccountExportServerApi(QUrl apiBaseUrl, AccountExportAuthorizationGateway &gateway,
                               std::shared_ptr<SyncHttpTransport> transport, bool ownsTransport = true,
                               std::chrono::milliseconds timeout = defaultTimeout,
                               std::chrono::milliseconds deadline = defaultDeadline);
    ~HttpAccountExportServerApi() override;

    QCoro::Task<QByteArray> download(QString accountScopeKey, QString uiLocale) override;
    void release() override;

    // Whether a 200's head and body satisfy the security headers and the
    // digest; throws the protocol failure when not.
    static void checkSuccessfulResponse(const QList<std::pair<QByteArray, QByteArray>> &headers,
                                        const QByteArray &body);

private:
    QUrl _apiBaseUrl;
    AccountExportAuthorizationGateway &_gateway;
    std::shared_ptr<SyncHttpTransport> _transport;
    bool _ownsTransport;
    std::chrono::milliseconds _timeout;
    std::chrono::milliseconds _deadline;
};
