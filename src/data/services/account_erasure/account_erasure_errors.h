#pragma once

#include "core/errors.h"

// Why the server half of an account erasure did not complete.
enum class AccountErasureServerFailureReason { Unauthenticated, Forbidden, Unavailable, AccountChanged, Protocol };

// A failure of the erasure request; nothing was erased on the device and no
// checkpoint was written. Its text form is "AccountErasureServerException: "
// followed by the message.
class AccountErasureServerException : public PyrelloError
{
public:
    AccountErasureServerException(AccountErasureServerFailureReason reason, QString message)
        : PyrelloError(std::move(message))
        , _reason(reason)
    {
    }

    AccountErasureServerFailureReason reason() const { return _reason; }
    QString toString() const { return QStringLiteral("AccountErasureServerException: ") + message(); }

private:
    AccountErasureServerFailureReason _reason;
};

// The signed-in session is no longer the one the erasure started with.
class AccountErasureSessionChanged : public PyrelloError
{
public:
    AccountErasureSessionChanged()
        : PyrelloError(QStringLiteral("AccountErasureSessionChanged"))
    {
    }
};

// The server half is done (now or earlier) but the device half, or clearing
// the checkpoint, failed; the checkpoint stays so a retry finishes the device.
class AccountErasureLocalFinalizationFailed : public PyrelloError
{
public:
    AccountErasureLocalFinalizationFailed()
        : PyrelloError(QStringLiteral("AccountErasureLocalFinalizationFailed"))
    {
    }
};

// The device clean-up found no session or another one where the erased one was required.
class DeviceAccountScopeCleanupSessionMismatch : public PyrelloError
{
public:
    DeviceAccountScopeCleanupSessionMismatch()
        : PyrelloError(QStringLiteral("DeviceAccountScopeCleanupSessionMismatch"))
    {
    }
};

// After the account's rows were deleted, a different account was signed in.
class DeviceAccountScopeCleanupSessionChanged : public PyrelloError
{
public:
    DeviceAccountScopeCleanupSessionChanged()
        : PyrelloError(QStringLiteral("DeviceAccountScopeCleanupSessionChanged"))
    {
    }
};
