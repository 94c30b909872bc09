#pragma once

#include "data/services/auth/oidc/id_token_verification.h"

#include <QtGlobal>

// The signatures module's entry point (see CheckIdTokenSignature), declared
// for programs that build the module's source in instead of loading it.
extern "C" Q_DECL_EXPORT void pyrelloCheckIdTokenSignature(const QByteArray &compactToken, const QJsonObject &jwk,
                                                           const QString &alg, IdTokenSignatureCheck &check);
