/*
 * Rejects each erase request with a typed error; the co_return makes the function a coroutine, so
 * awaiting it throws.
 */
#include "data/services/account_erasure/account_erasure_server_api.h"

QCoro::Task<> DisabledAccountErasureServerApi::erasePrimary(QString, QString)
{
    throw AccountErasureServerException(AccountErasureServerFailureReason::unavailable,
                                        QStringLiteral("Account deletion is not configured."));
    co_return;
}
