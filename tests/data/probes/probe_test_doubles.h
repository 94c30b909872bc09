/*
 * Supplies both ends of the streams and channels that probe tests need: a listener that stores
 * what it receives, and two fake platform channels that a test controls. The method channel runs a
 * function from its table for each call, and the event channel passes what the test sends to its
 * current listeners. Both count uses in touches, so a test can also tell that a channel was left
 * alone.
 */
#pragma once

#include "core/value_stream.h"
#include "data/services/temperature_probes/platform_channel.h"
#include "data/services/temperature_probes/temperature_probe_provider.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace probe_doubles {

// Everything a stream told one listener.
template<typename T>
struct Recorder
{
    std::vector<T> values;
    std::vector<std::exception_ptr> errors;
    int done = 0;
    // Declared last so that it is destroyed before the vectors its callbacks write to.
    Subscription subscription;

    // The callbacks capture this, so a Recorder must stay where it was built.
    explicit Recorder(const Stream<T> &stream)
    {
        subscription = stream.listen(
            nullptr, [this](const T &value) { values.push_back(value); },
            [this](std::exception_ptr error) { errors.push_back(error); }, [this] { ++done; });
    }

    // An index without an error also gives "<other>", because at() throws inside the try block.
    QString errorMessage(std::size_t index) const
    {
        try {
            std::rethrow_exception(errors.at(index));
        } catch (const PyrelloError &error) {
            return error.message();
        } catch (...) {
            return QStringLiteral("<other>");
        }
    }
};

// A request channel that records every call and answers from a table;
// a method without an answer has no native handler.
class FakeMethodChannel final : public PlatformMethodChannel
{
public:
    explicit FakeMethodChannel(QString name) : _name(std::move(name)) {}

    QString name() const override
    {
        ++touches;
        return _name;
    }

    QCoro::Task<QVariant> invokeMethod(QString method) override
    {
        ++touches;
        calls << method;
        const auto answer = answers.find(method);
        if (answer == answers.end()) {
            throw MissingPlatformHandlerException(_name, method);
        }
        // The function runs anew on each call, so an answer may change or throw.
        co_return answer->second();
    }

    std::map<QString, std::function<QVariant()>> answers;
    QStringList calls;
    mutable int touches = 0;

private:
    QString _name;
};

// An event channel whose native side the test plays.
class FakeEventChannel final : public PlatformEventChannel
{
public:
    explicit FakeEventChannel(QString name) : _name(std::move(name)) {}

    QString name() const override
    {
        ++touches;
        return _name;
    }

    Stream<QVariant> receiveEvents() override
    {
        ++touches;
        // Runs when someone listens, not when receiveEvents() is called; the channel must outlive
        // the resulting subscriptions.
        return Stream<QVariant>([this](StreamHandlers<QVariant> handlers) {
            auto entry = std::make_shared<StreamHandlers<QVariant>>(std::move(handlers));
            _listeners.push_back(entry);
            return Subscription([this, entry] { std::erase(_listeners, entry); });
        });
    }

    int listenerCount() const { return int(_listeners.size()); }

    void send(const QVariant &event)
    {
        // Sends over a copy, since a listener may cancel during its callback and thereby change
        // _listeners.
        for (const auto &listener : std::vector(_listeners)) {
            listener->onValue(event);
        }
    }

    void sendError(std::exception_ptr error)
    {
        for (const auto &listener : std::vector(_listeners)) {
            listener->onError(error);
        }
    }

    mutable int touches = 0;

private:
    QString _name;
    std::vector<std::shared_ptr<StreamHandlers<QVariant>>> _listeners;
};

} // namespace probe_doubles
