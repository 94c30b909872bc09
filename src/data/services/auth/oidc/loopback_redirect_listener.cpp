#include "data/services/auth/oidc/loopback_redirect_listener.h"

#include <QLibrary>

LoopbackRedirectListenerFactory networkModuleLoopbackListeners(QString modulePath)
{
    return [modulePath = std::move(modulePath)]() -> std::unique_ptr<LoopbackRedirectListener> {
        // By its full path; never unloaded (the listener's code lives in it).
        QLibrary module(modulePath);
        module.setLoadHints(QLibrary::PreventUnloadHint);
        const auto create =
            reinterpret_cast<CreateLoopbackRedirectListener>(module.resolve(createLoopbackRedirectListenerSymbol));
        return std::unique_ptr<LoopbackRedirectListener>(create ? create() : nullptr);
    };
}
