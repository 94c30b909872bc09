#include "data/services/auth/auth_configuration.h"

#include "core/errors.h"

namespace {

QString setting(const char *name, const char *compiled)
{
    const QByteArray fromEnvironment = qgetenv(name);
    return fromEnvironment.isNull() ? QString::fromUtf8(compiled) : QString::fromUtf8(fromEnvironment);
}

} // namespace

AuthConfiguration::AuthConfiguration(std::optional<QUrl> issuer, QString clientId, QUrl apiBaseUrl)
    : _issuer(std::move(issuer))
    , _clientId(std::move(clientId))
    , _apiBaseUrl(std::move(apiBaseUrl))
{
}

AuthConfiguration AuthConfiguration::fromEnvironment()
{
    const QString issuer = setting("PYRELLO_OIDC_ISSUER", PYRELLO_OIDC_ISSUER).trimmed();
    return AuthConfiguration(issuer.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(issuer)),
                             setting("PYRELLO_OIDC_CLIENT_ID", PYRELLO_OIDC_CLIENT_ID),
                             QUrl(setting("PYRELLO_API_BASE_URL", PYRELLO_API_BASE_URL).trimmed()));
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
    const QString host = url.host();
    return host == u"localhost" || host == u"127.0.0.1" || host == u"::1";
}

void AuthConfiguration::validate() const
{
    if (!_issuer || !isAcceptableUrl(*_issuer)) {
        throw FormatError(QStringLiteral(
            "PYRELLO_OIDC_ISSUER must use HTTPS; HTTP is accepted only for a loopback development issuer."));
    }
    if (!isAcceptableUrl(_apiBaseUrl)) {
        throw FormatError(QStringLiteral(
            "PYRELLO_API_BASE_URL must use HTTPS; HTTP is accepted only for a loopback development API."));
    }
}
