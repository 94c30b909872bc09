#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The receiving end of a browser sign-in: a one-shot HTTP listener on
// 127.0.0.1 (never any other address) on a free port. It accepts only
// connections from 127.0.0.1 and answers exactly one request, a GET on the
// expected path whose `state` is the expected one, with a small page saying
// the tab can be closed (after a sign-in, or after the provider's logout). Every other request is refused with an error page
// and the wait goes on, so a stray or forged request can neither complete nor
// end the sign-in. Implemented over Qt's network stack in the network module.
class LoopbackRedirectListener
{
public:
    virtual ~LoopbackRedirectListener() = default;

    // What the page of the expected request says.
    enum class Page { SignedIn, SignedOut };

    // Starts listening for a GET on `path` with `state`; the port, or 0 when
    // none could be bound.
    virtual quint16 listen(const QString &path, const QString &state, Page page) = 0;

    // The query of the expected redirect (kept when it came before this call);
    // none when `timeout` passed or close() was called first. The listener
    // stops listening either way.
    virtual QCoro::Task<std::optional<QUrlQuery>> waitForRedirect(std::chrono::milliseconds timeout) = 0;

    // Stops listening; a wait in progress ends with none.
    virtual void close() = 0;
};

// Makes a new listener for each sign-in; null when none can be made.
using LoopbackRedirectListenerFactory = std::function<std::unique_ptr<LoopbackRedirectListener>()>;

// The network module's entry point (an extern "C" function of this name): a new
// listener, owned by the caller.
using CreateLoopbackRedirectListener = LoopbackRedirectListener *(*)();
inline constexpr char createLoopbackRedirectListenerSymbol[] = "pyrelloCreateLoopbackRedirectListener";

// Listeners from the network module at `modulePath` (loaded on the first one;
// null listeners when it cannot be loaded).
LoopbackRedirectListenerFactory networkModuleLoopbackListeners(QString modulePath);
