#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The build-time account configuration. Without an issuer and a client
// identifier every account-facing service is built as its disabled twin.
class AuthConfiguration
{
public:
    // The issuer's text is the URL's own text form.
    AuthConfiguration(std::optional<QUrl> issuer, QString clientId, QUrl apiBaseUrl);

    // From the settings' texts: an issuer blank after trimming is absent;
    // otherwise the trimmed text is both parsed and kept as written.
    static AuthConfiguration fromSettings(const QString &issuer, QString clientId, const QString &apiBaseUrl);

    // The values compiled in (-DPYRELLO_OIDC_ISSUER=…, -DPYRELLO_OIDC_CLIENT_ID=…,
    // -DPYRELLO_API_BASE_URL=…); an environment variable of the same name, when
    // set, takes the place of the compiled value. Never fails.
    static AuthConfiguration fromEnvironment();

    const std::optional<QUrl> &issuer() const { return _issuer; }
    // The issuer exactly as configured, empty without one. It is the issuer
    // of every session and so the seed of every account scope key: it is
    // never normalised (case, trailing slash, encoding).
    const QString &issuerText() const { return _issuerText; }
    const QString &clientId() const { return _clientId; }
    const QUrl &apiBaseUrl() const { return _apiBaseUrl; }

    // An issuer is set and the trimmed client identifier is not empty.
    bool isConfigured() const;

    // Without an issuer nothing is examined. Otherwise both URLs must use
    // https; http only for the hosts localhost, 127.0.0.1 and ::1. Throws
    // FormatError with the message naming the failing setting.
    void validate() const;

    // The loopback redirect and post-logout redirect: http://127.0.0.1:0, the
    // port taken by the client's listener when it starts.
    static QUrl redirectUri();

    // The scopes of every flow, in the order they are sent.
    static QStringList defaultScopes();
    // The erasure step-up's: the default scopes, then "account:delete".
    static QStringList erasureScopes();

    // True for https, or http on a loopback host (compared on the parsed host).
    static bool isAcceptableUrl(const QUrl &url);

private:
    std::optional<QUrl> _issuer;
    QString _issuerText;
    QString _clientId;
    QUrl _apiBaseUrl;
};
