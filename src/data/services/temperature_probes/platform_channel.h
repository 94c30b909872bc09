#pragma once

#include "core/errors.h"
#include "core/value_stream.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

// Named channels to native host code that speaks for a device the application
// cannot reach itself. Values crossing a channel are: null (an invalid or null
// QVariant), bool, 64-bit integers (qint64; int also accepted), double,
// QString, QVariantList, and QVariantMap with text keys.

// The native side answered a call with a failure.
class PlatformChannelException : public PyrelloError
{
public:
    PlatformChannelException(QString code, QString message)
        : PyrelloError(std::move(message))
        , _code(std::move(code))
    {
    }

    const QString &code() const { return _code; }

private:
    QString _code;
};

// Nothing on the native side handles the channel.
class MissingPlatformHandlerException : public PyrelloError
{
public:
    explicit MissingPlatformHandlerException(const QString &channel, const QString &method)
        : PyrelloError(QStringLiteral("No handler for %1 on channel %2.").arg(method, channel))
    {
    }
};

// A request channel: one call, one reply.
class PlatformMethodChannel
{
public:
    virtual ~PlatformMethodChannel() = default;

    virtual QString name() const = 0;
    // Sends `method` without arguments. Fails with PlatformChannelException or
    // MissingPlatformHandlerException.
    virtual QCoro::Task<QVariant> invokeMethod(QString method) = 0;
};

// An event channel: the native side sends values while someone listens.
class PlatformEventChannel
{
public:
    virtual ~PlatformEventChannel() = default;

    virtual QString name() const = 0;
    // Listening starts the native events; cancelling the subscription stops them.
    virtual Stream<QVariant> receiveEvents() = 0;
};
