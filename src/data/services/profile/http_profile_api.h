#pragma once

#include "data/services/profile/profile_api.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <memory>

class AuthGateway;
class SyncHttpTransport;
class SyncRequestDiscipline;

// The profile resource ("/api/v1/profile") of the account API, sent through
// the shared request handling: a bearer token with 60 seconds of validity, no
// redirect followed, the head and each wait for a body chunk bounded by the
// time-out and the whole exchange by the deadline, the body capped at 64 KiB, every failure one of the
// ProfileException family with its kind. Owns its HTTP client.
class HttpProfileApi final : public ProfileApi
{
public:
    static constexpr std::chrono::seconds defaultTimeout{20};
    // 64 KiB in a minute: only a server that drips its answer misses it.
    static constexpr std::chrono::seconds defaultDeadline{60};
    static constexpr qint64 maxBodyBytes = 65'536;

    HttpProfileApi(QUrl apiBaseUrl, AuthGateway &gateway, std::unique_ptr<SyncHttpTransport> transport,
                   std::chrono::milliseconds timeout = defaultTimeout,
                   std::chrono::milliseconds deadline = defaultDeadline);
    ~HttpProfileApi() override;

    bool isConfigured() const override { return true; }
    QCoro::Task<UserProfile> getProfile() override;
    QCoro::Task<UserProfile> updateProfile(std::optional<QString> displayName, qint64 expectedVersion,
                                           QString locale, MeasurementSystem measurementSystem) override;
    void close() override;

    // A server's profile object, checked field by field; ProfileProtocolException otherwise.
    static UserProfile decodeProfile(const QByteArray &body);

private:
    QUrl profileUrl() const;

    std::unique_ptr<SyncRequestDiscipline> _http;
};
