#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The build-time account configuration. Without an issuer and a client
// identifier every account-facing service is built as its disabled twin.
class AuthConfiguration
{
public:
    AuthConfiguration(std::optional<QUrl> issuer, QString clientId, QUrl apiBaseUrl);

    // The values compiled in (-DPYRELLO_OIDC_ISSUER=…, -DPYRELLO_OIDC_CLIENT_ID=…,
    // -DPYRELLO_API_BASE_URL=…); an environment variable of the same name, when
    // set, takes the place of the compiled value. Never fails.
    static AuthConfiguration fromEnvironment();

    const std::optional<QUrl> &issuer() const { return _issuer; }
    const QString &clientId() const { return _clientId; }
    const QUrl &apiBaseUrl() const { return _apiBaseUrl; }

    // An issuer is set and the trimmed client identifier is not empty.
    bool isConfigured() const;

    // Both URLs must use https; http only for the hosts localhost, 127.0.0.1
    // and ::1. Throws FormatError with the message naming the failing setting.
    void validate() const;

    // True for https, or http on a loopback host (compared on the parsed host).
    static bool isAcceptableUrl(const QUrl &url);

private:
    std::optional<QUrl> _issuer;
    QString _clientId;
    QUrl _apiBaseUrl;
};
