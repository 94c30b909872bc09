#pragma once

#include "data/services/profile/profile_api.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <memory>

class AuthGateway;
class SyncHttpTransport;

// The profile resource ("/api/v1/profile") of the account API: a bearer token
// with 60 seconds of validity, no redirect followed, the head and each wait
// for a body chunk bounded by the time-out, the body capped at 64 KiB, every
// failure one of the ProfileException family. Owns its HTTP client.
class HttpProfileApi final : public ProfileApi
{
public:
    static constexpr std::chrono::seconds defaultTimeout{20};
    static constexpr qint64 maxBodyBytes = 65'536;

    HttpProfileApi(QUrl apiBaseUrl, AuthGateway &gateway, std::unique_ptr<SyncHttpTransport> transport,
                   std::chrono::milliseconds timeout = defaultTimeout);
    ~HttpProfileApi() override;

    bool isConfigured() const override { return true; }
    QCoro::Task<UserProfile> getProfile() override;
    QCoro::Task<UserProfile> updateProfile(std::optional<QString> displayName, qint64 expectedVersion,
                                           QString locale, MeasurementSystem measurementSystem) override;
    void close() override;

    // A server's profile object, checked field by field; ProfileProtocolException otherwise.
    static UserProfile decodeProfile(const QByteArray &body);

private:
    QCoro::Task<QByteArray> send(QByteArray method, std::optional<QByteArray> body);

    QUrl _apiBaseUrl;
    AuthGateway &_gateway;
    std::unique_ptr<SyncHttpTransport> _transport;
    std::chrono::milliseconds _timeout;
};
