#pragma once

#include "core/subscription.h"
#include "data/local/pyrello_database.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

// One open watch of an account-scoped store that follows the store's scope:
// each announced scope ends the running query and starts the new scope's, so
// nothing of the old scope is delivered after the change. Lives as a child of
// the listener's context, so it ends with it.
template<typename T>
class ScopeFollowingWatch final : public QObject
{
public:
    using Open = std::function<WatchedQuery<T>(const QString &scope)>;

    ScopeFollowingWatch(Open open, QObject *context, std::function<void(T)> onValue,
                        std::function<void(std::exception_ptr)> onError)
        : QObject(context)
        , _open(std::move(open))
        , _onValue(std::move(onValue))
        , _onError(std::move(onError))
    {
    }

    void bind(const QString &scope)
    {
        if (_ended) {
            return;
        }
        _query.cancel();
        _query = _open(scope).listen(
            this,
            [this](T value) {
                if (!_ended) {
                    _onValue(std::move(value));
                }
            },
            [this](std::exception_ptr error) {
                if (!_ended && _onError) {
                    _onError(error);
                }
            });
    }

    // Stops every delivery at once; the object goes on the next turn, as a
    // listener may cancel from inside its own callback.
    void end()
    {
        _ended = true;
        _query.cancel();
        deleteLater();
    }

private:
    Open _open;
    std::function<void(T)> _onValue;
    std::function<void(std::exception_ptr)> _onError;
    WatchSubscription _query;
    bool _ended = false;
};

// Opens a watch bound to `store`'s current scope (`store->accountScope()`)
// and to every scope it announces on `scopeChanged` (a signal with the scope).
template<typename T, typename Store, typename Signal>
Subscription followAccountScope(Store *store, Signal scopeChanged, typename ScopeFollowingWatch<T>::Open open,
                                QObject *context, std::function<void(T)> onValue,
                                std::function<void(std::exception_ptr)> onError)
{
    auto *watch = new ScopeFollowingWatch<T>(std::move(open), context, std::move(onValue), std::move(onError));
    QObject::connect(
        store, scopeChanged, watch, [watch](const QString &scope) { watch->bind(scope); }, Qt::DirectConnection);
    watch->bind(store->accountScope());
    return Subscription([watch = QPointer<ScopeFollowingWatch<T>>(watch)] {
        if (watch) {
            watch->end();
        }
    });
}
