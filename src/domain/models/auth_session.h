#pragma once

#include <QString>

#include <optional>

// The signed-in identity. Made only by the authentication gateway.
struct AuthSession
{
    QString issuer;
    QString subject;
    std::optional<QString> displayName;
    std::optional<QString> email;

    // The account scope of this session's rows: lower-case hexadecimal SHA-256
    // of UTF-8 issuer, one U+0000, subject. Display name and e-mail do not enter it.
    QString accountScopeKey() const;

    bool operator==(const AuthSession &other) const = default;
};

// The account scope of rows written while nobody is signed in.
inline const QString kAnonymousAccountScope = QStringLiteral("anonymous");
