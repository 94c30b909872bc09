#pragma once

#include "core/errors.h"

#include <QString>

// A failure of the OpenID Connect client. code() is the provider's OAuth error
// ("invalid_grant", "login_required", ...) or one of the client's own codes
// below. The message never holds a token, a code or a response body.
class OidcError : public PyrelloError
{
public:
    OidcError(QString code, QString message)
        : PyrelloError(std::move(message))
        , _code(std::move(code))
    {
    }

    const QString &code() const { return _code; }

    // The client's own codes.
    static constexpr char16_t interactionRequired[] = u"interaction_required"; // no refresh token
    static constexpr char16_t discoveryFailed[] = u"discovery_failed";
    static constexpr char16_t invalidIdToken[] = u"invalid_id_token";
    static constexpr char16_t invalidResponse[] = u"invalid_response"; // a provider answer we cannot read
    static constexpr char16_t networkError[] = u"network_error";
    static constexpr char16_t listenerFailed[] = u"listener_failed"; // no loopback port for the redirect

private:
    QString _code;
};
