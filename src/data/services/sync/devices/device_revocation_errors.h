#pragma once

#include "core/errors.h"

#include <exception>

// The recovery after this installation's revocation did not complete; cause()
// is the store's error when there was one.
class DeviceReauthenticationRecoveryFailed : public PyrelloError
{
public:
    explicit DeviceReauthenticationRecoveryFailed(std::exception_ptr cause = nullptr)
        : PyrelloError(QStringLiteral("The device identity could not be renewed."))
        , _cause(std::move(cause))
    {
    }

    std::exception_ptr cause() const { return _cause; }

private:
    std::exception_ptr _cause;
};
