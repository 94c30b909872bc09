/*
 * Builds the account configuration from compiled values and environment variables, and checks its
 * URLs. fromEnvironment() picks each setting's text and passes it to fromSettings(), which trims
 * and parses it. Building reports no error for a bad URL; that is left to validate(), which a
 * caller has to run separately.
 */
#include "data/services/auth/auth_configuration.h"

#include "core/errors.h"

namespace {

// A variable that is set but empty still replaces the compiled value, as only a null result means
// unset; an empty issuer variable therefore leaves the configuration without an issuer.
QString setting(const char *name, const char *compiled)
{
    const QByteArray fromEnvironment = qgetenv(name);
    return fromEnvironment.isNull() ? QString::fromUtf8(compiled) : QString::fromUtf8(fromEnvironment);
}

} // namespace

// The text is taken from the _issuer member, not from the parameter, which has been moved from by
// then; _issuer must stay declared before _issuerText.
AuthConfiguration::AuthConfiguration(std::optional<QUrl> issuer, QString clientId, QUrl apiBaseUrl)
    : _issuer(std::move(issuer))
    , _issuerText(_issuer ? _issuer->toString() : QString())
    , _clientId(std::move(clientId))
    , _apiBaseUrl(std::move(apiBaseUrl))
{
}

AuthConfiguration AuthConfiguration::fromSettings(const QString &issuer, QString clientId, const QString &apiBaseUrl)
{
    const QString issuerText = issuer.trimmed();
    AuthConfiguration configuration(issuerText.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(issuerText)),
                                    std::move(clientId), QUrl(apiBaseUrl.trimmed()));
    // Replaces the text the constructor took from the parsed URL, which may differ from the
    // setting, for example by a host in lower case.
    configuration._issuerText = issuerText;
    return configuration;
}

AuthConfiguration AuthConfiguration::fromEnvironment()
{
    return fromSettings(setting("PYRELLO_OIDC_ISSUER", PYRELLO_OIDC_ISSUER),
                        setting("PYRELLO_OIDC_CLIENT_ID", PYRELLO_OIDC_CLIENT_ID),
                        setting("PYRELLO_API_BASE_URL", PYRELLO_API_BASE_URL));
}

QUrl AuthConfiguration::redirectUri()
{
    return QUrl(QStringLiteral("http://127.0.0.1:0"));
}

QStringList AuthConfiguration::defaultScopes()
{
    return {QStringLiteral("openid"),         QStringLiteral("profile"),          QStringLiteral("email"),
            QStringLiteral("offline_access"), QStringLiteral("profile:read"),     QStringLiteral("profile:write"),
            QStringLiteral("favorites:sync"), QStringLiteral("collections:sync"), QStringLiteral("events:sync"),
            QStringLiteral("account:export")};
}

// defaultScopes() returns a new list on each call, so the append makes eleven scopes here and
// leaves the ten of the other flows as they are.
QStringList AuthConfiguration::erasureScopes()
{
    return defaultScopes() << QStringLiteral("account:delete");
}

bool AuthConfiguration::isConfigured() const
{
    return _issuer.has_value() && !_clientId.trimmed().isEmpty();
}

bool AuthConfiguration::isAcceptableUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https") {
        return true;
    }
    if (scheme != u"http") {
        return false;
    }
    // Whole host names are compared, so a longer name that merely starts with "localhost" is
    // refused. The IPv6 form has no brackets because QUrl::host() returns it without them.
    const QString host = url.host().toLower();
    return host == u"localhost" || host == u"127.0.0.1" || host == u"::1";
}

// The issuer is checked first, so when both URLs are unacceptable the message names the issuer
// setting.
void AuthConfiguration::validate() const
{
    if (!_issuer) {
        return;
    }
    if (!isAcceptableUrl(*_issuer)) {
        throw FormatError(QStringLiteral(
            "PYRELLO_OIDC_ISSUER must use HTTPS; HTTP is accepted only for a loopback development issuer."));
    }
    if (!isAcceptableUrl(_apiBaseUrl)) {
        throw FormatError(QStringLiteral(
            "PYRELLO_API_BASE_URL must use HTTPS; HTTP is accepted only for a loopback development API."));
    }
}
