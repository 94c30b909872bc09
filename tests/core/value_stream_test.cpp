/*
 * Checks a stream that remembers its newest value: a new listener is given that value first and
 * then hears later values, errors and the close. A small recorder turns what it hears into text,
 * so a test can compare a whole history, order included. The harder cases are publishing from
 * inside a delivery, cancelling, losing the context object and outliving the stream.
 */
#include "core/errors.h"
#include "core/value_stream.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Everything a listener heard, as text: "1", "error:x", "done".
struct Heard
{
    std::vector<std::string> events;
    Subscription subscription;

    // The callbacks capture this object's address, so it must not be moved or copied once it
    // listens.
    void listen(const Stream<int> &stream, QObject *context = nullptr)
    {
        subscription = stream.listen(
            context, [this](int value) { events.push_back(std::to_string(value)); },
            [this](std::exception_ptr error) {
                // An exception_ptr can only be read by throwing it again.
                try {
                    std::rethrow_exception(error);
                } catch (const PyrelloError &e) {
                    events.push_back("error:" + e.message().toStdString());
                }
            },
            [this] { events.push_back("done"); });
    }
};

using Events = std::vector<std::string>;

TEST(ValueStreamTest, GivesTheCurrentValueFirstThenEveryLaterEvent)
{
    ValueStream<int> stream(1);
    Heard early;
    early.listen(stream.watch());
    stream.publish(2);
    Heard late;
    late.listen(stream.watch());
    stream.addError(std::make_exception_ptr(StateError(QStringLiteral("x"))));
    stream.publish(3);
    stream.close();
    // After the close this is dropped: no listener hears 4 and current() stays at 3. A listener
    // that joins now hears just "done", without the last value.
    stream.publish(4);
    Heard afterClose;
    afterClose.listen(stream.watch());

    EXPECT_EQ(early.events, (Events{"1", "2", "error:x", "3", "done"}));
    EXPECT_EQ(late.events, (Events{"2", "error:x", "3", "done"}));
    EXPECT_EQ(afterClose.events, Events{"done"});
    EXPECT_EQ(stream.current(), 3);
}

TEST(ValueStreamTest, AValuePublishedByAListenerFollowsTheDeliveryInProgress)
{
    ValueStream<int> stream(0);
    Heard first;
    // Subscribed first, so it publishes 2 while the listeners after it have not yet heard 1. The
    // nested publish has to wait for that delivery to finish.
    Subscription republisher = stream.watch().listen(nullptr, [&stream](int value) {
        if (value == 1) {
            stream.publish(2);
        }
    });
    Heard last;
    first.listen(stream.watch());
    last.listen(stream.watch());
    Heard joiner;
    // By the time this listener hears 1, the republisher has already published 2. The joiner
    // therefore starts from 2 and must not hear it a second time when 2 is delivered.
    Subscription joining = stream.watch().listen(nullptr, [&](int value) {
        if (value == 1 && joiner.events.empty()) {
            joiner.listen(stream.watch());
        }
    });

    stream.publish(1);

    EXPECT_EQ(first.events, (Events{"0", "1", "2"}));
    EXPECT_EQ(last.events, (Events{"0", "1", "2"})) << "never 2 before 1";
    EXPECT_EQ(joiner.events, (Events{"2"})) << "a listener joining mid-delivery starts from the newest value";
}

TEST(ValueStreamTest, StopsDeliveringOnCancelOrWhenTheContextIsGone)
{
    ValueStream<int> stream(0);
    Heard cancelled;
    cancelled.listen(stream.watch());
    auto context = std::make_unique<QObject>();
    Heard guarded;
    guarded.listen(stream.watch(), context.get());

    cancelled.subscription.cancel();
    context.reset();
    // Both listeners had 0 on joining; this value must reach neither the cancelled one nor the one
    // whose context was destroyed.
    stream.publish(1);

    EXPECT_EQ(cancelled.events, Events{"0"});
    EXPECT_EQ(guarded.events, Events{"0"});
}

TEST(ValueStreamTest, ListenersMayOutliveTheStream)
{
    Heard heard;
    auto stream = std::make_unique<ValueStream<int>>(7);
    const Stream<int> watch = stream->watch();
    heard.listen(watch);
    stream.reset();

    Heard later;
    later.listen(watch);
    heard.subscription.cancel();

    // Destroying the stream sends no "done" to a listener it already had, while one that joins
    // afterwards hears "done" at once.
    EXPECT_EQ(heard.events, Events{"7"});
    EXPECT_EQ(later.events, Events{"done"});
}

} // namespace
