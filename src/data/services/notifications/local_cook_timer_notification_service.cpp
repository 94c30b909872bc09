/*
 * Turns cook timers, timing plans, grill events and probe alerts into notifications of a
 * LocalNotificationFacility, and selected notifications back into launch intents. Calls that reach
 * the facility first await one shared initialization and then look at a status. Timers, plans and
 * events share _status, which stays Failed after a failed call; probe alerts have _probeStatus,
 * derived afresh on every call. Notification ids are computed from the domain ids, so scheduling
 * and cancelling meet without a stored table. Launch intents reach only those listening at that
 * moment, so listeners must subscribe before initializeNotificationLaunchIntents() runs.
 */
#include "data/services/notifications/local_cook_timer_notification_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/keyed_hash.h"
#include "data/services/notifications/notification_texts.h"
#include "domain/services/multi_recipe_timing_engine.h"
#include "domain/services/timing_engine.h"

#include <QSet>

#include <algorithm>

namespace {

using Status = CookTimerNotificationStatus;
using ProbeStatus = TemperatureProbeAlertNotificationStatus;

// Keeps the parts of an id apart: session "a1" with channel "2" and session "a" with channel "12"
// would both read "a12" without it and share one id.
const QChar separator(u'\0');
// Payloads are handed over with the schedule and outlive a run, so after a change to these
// prefixes applyReminders() would no longer recognise by payload the reminders an earlier run left
// pending.
const QString cookTimerPrefix = QStringLiteral("cook-timer:");
const QString timingPlanPrefix = QStringLiteral("timing-plan:");
const QString grillEventPrefix = QStringLiteral("grill-event:");
const QString probeTargetPrefix = QStringLiteral("probe-target:");

bool isHungarian(const AppLocale &locale)
{
    return locale.languageCode() == QLatin1String("hu");
}

// Hungarian is the one language picked out; every other locale gets the English text.
QString text(const Tr &pair, const AppLocale &locale)
{
    return QString::fromUtf8(isHungarian(locale) ? pair.hu : pair.en);
}

// One decimal and a point, whatever the locale.
QString celsius(double value)
{
    // 62 becomes "62.0" and 53.97 becomes "54.0", so a reading just under its target can print as
    // equal to it.
    return QString::number(value, 'f', 1);
}

QString probeBodyLead(const QString &recipeTitle, const QString &channelName)
{
    return recipeTitle + QStringLiteral(" · ") + channelName;
}

} // namespace

// The bare timer id is the input, while the other kinds put their name in front: timer "r1" and
// the plan of recipe "r1" therefore give different strings. schedule() and cancel() must both go
// through here to mean the same notification.
int notificationIdForTimer(const QString &timerId)
{
    return notificationIdFor(timerId);
}

int notificationIdForTimingPlan(const QString &recipeId)
{
    return notificationIdFor(QStringLiteral("timing-plan") + separator + recipeId);
}

int notificationIdForGrillEvent(const QString &eventId)
{
    return notificationIdFor(QStringLiteral("grill-event") + separator + eventId);
}

// The kind of alert is not part of the input, so one channel's reached, approaching, battery and
// interruption alerts share an id, and one cancel covers whichever was shown.
int notificationIdForProbeTarget(const QString &sessionId, const QString &channelKey)
{
    return notificationIdFor(QStringLiteral("probe-target") + separator + sessionId + separator + channelKey);
}

// A broadcast without memory: a listener hears what is published while it listens.
struct LocalCookTimerNotificationService::LaunchChannel
{
    struct Listener
    {
        // Taken from nextKey and not reused, so ending one subscription cannot remove a listener
        // that was added later.
        quint64 key;
        std::function<void(const LocalNotificationLaunchIntent &)> onValue;
    };
    std::vector<Listener> listeners;
    quint64 nextKey = 0;

    void publish(const LocalNotificationLaunchIntent &intent)
    {
        const auto current = listeners; // a listener may stop or start listening meanwhile
        for (const auto &listener : current) {
            // Skips a listener that an earlier one has removed: if A ends B's subscription, B is
            // still in the copy but no longer in the list. A listener added meanwhile first hears
            // the next intent.
            if (std::any_of(listeners.begin(), listeners.end(), [&](const Listener &l) { return l.key == listener.key; })) {
                listener.onValue(intent);
            }
        }
    }
};

LocalCookTimerNotificationService::LocalCookTimerNotificationService(
    std::shared_ptr<LocalNotificationFacility> facility, std::shared_ptr<const Clock> clock)
    : _facility(std::move(facility))
    , _clock(std::move(clock))
    , _launchChannel(std::make_shared<LaunchChannel>())
{
}

LocalCookTimerNotificationService::~LocalCookTimerNotificationService() = default;

QCoro::Task<Status> LocalCookTimerNotificationService::initialize()
{
    // The first call starts the work; overlapping and later ones await the same task, so the
    // facility is initialized once. A failed start is kept as well and is not tried again.
    if (!_initialization.isValid()) {
        _initialization = SharedTask<Status>(runInitialization());
    }
    co_return co_await _initialization.get();
}

// A failure becomes the result Failed instead of an exception, so whoever awaits initialize() must
// look at the status to notice it.
QCoro::Task<Status> LocalCookTimerNotificationService::runInitialization()
{
    try {
        // Instants stay in UTC here: no time-zone data to load first.
        // Named, not braced in the call: g++ 12 destroys a braced temporary
        // argument of an awaited call twice.
        NotificationAppIdentity identity{QStringLiteral("Pyrello"), QStringLiteral("pyrello")};
        auto onResponse = [this](const NotificationResponse &response) { handleNotificationResponse(response); };
        co_await _facility->initialize(std::move(identity), std::move(onResponse));
        _status = Status::Ready;
    } catch (...) {
        _status = Status::Failed;
    }
    co_return _status;
}

QCoro::Task<Status> LocalCookTimerNotificationService::requestAuthorization()
{
    // This is what the first initialization found, not the present _status. If the start succeeded
    // and a later call failed, the result here is still Ready, and _status goes from Failed back
    // to Ready, so scheduling resumes.
    const Status initialized = co_await initialize();
    if (initialized == Status::Unsupported || initialized == Status::Failed) {
        co_return initialized;
    }
    _status = Status::Ready;
    co_return _status;
}

// Awaits a facility call made for a timer, plan or event. An exception marks all three kinds
// Failed, which stops further scheduling until requestAuthorization(), and it still reaches the
// caller.
QCoro::Task<> LocalCookTimerNotificationService::timerSide(QCoro::Task<> call)
{
    try {
        co_await std::move(call);
    } catch (...) {
        _status = Status::Failed;
        throw;
    }
}

QCoro::Task<> LocalCookTimerNotificationService::cancelId(int id)
{
    co_await initialize();
    // Only Unsupported stops a cancel. After Failed it is still tried, since a schedule from an
    // earlier run may exist; the D-Bus facility can clear its schedule file without an agent.
    if (_status == Status::Unsupported) {
        co_return;
    }
    co_await timerSide(_facility->cancel(id));
}

QCoro::Task<> LocalCookTimerNotificationService::schedule(AppLocale locale, QString sessionTitle, CookTimer timer)
{
    co_await initialize();
    // Reads _status rather than the awaited result, so a facility call that failed after a good
    // start counts too.
    if (_status == Status::Unsupported || _status == Status::Denied || _status == Status::Failed) {
        co_return;
    }
    if (timer.deadline() <= _clock->nowUtc()) {
        co_return;
    }
    NotificationContent content;
    content.id = notificationIdForTimer(timer.timerId());
    // The phrase goes before the label in Hungarian and after it in English, so the two orders
    // need separate texts.
    content.title = isHungarian(locale) ? text(notification_texts::timerExpiredPrefix, locale) + timer.label()
                                        : timer.label() + text(notification_texts::timerExpiredSuffix, locale);
    content.body = sessionTitle;
    content.payload = cookTimerPrefix + timer.timerId();
    content.channelId = QStringLiteral("cook_timers_v1");
    co_await timerSide(_facility->scheduleAt(content, timer.deadline().toUTC()));
}

QCoro::Task<> LocalCookTimerNotificationService::cancel(QString timerId)
{
    co_await cancelId(notificationIdForTimer(timerId));
}

QCoro::Task<> LocalCookTimerNotificationService::reconcile(AppLocale locale, QDateTime now, QString sessionTitle,
                                                           std::vector<CookTimer> timers)
{
    co_await initialize();
    const QDateTime nowUtc = now.toUTC();
    for (const CookTimer &timer : timers) {
        // Compared with the caller's `now` here and with the clock again in schedule(). With `now`
        // at 12:00:00 and a deadline of 12:00:05, the timer is still skipped if the clock reads
        // 12:00:06 when its turn comes.
        if (timer.deadline() > nowUtc) {
            co_await schedule(locale, sessionTitle, timer);
        }
    }
}

namespace {

// Used for single scheduling and for the reconcile, so a plan gets the same id, texts and payload
// on either path.
NotificationContent timingPlanReminder(const AppLocale &locale, const TimingPlan &plan)
{
    NotificationContent content;
    content.id = notificationIdForTimingPlan(plan.recipeId());
    content.title = text(notification_texts::timeToBegin, locale) + plan.recipeTitle().resolve(locale);
    content.body = text(notification_texts::timingPlanBody, locale);
    content.payload = timingPlanPrefix + plan.recipeId();
    content.channelId = QStringLiteral("timing_plans_v1");
    return content;
}

NotificationContent grillEventReminder(const AppLocale &locale, const GrillEvent &event)
{
    NotificationContent content;
    content.id = notificationIdForGrillEvent(event.eventId());
    content.title = text(notification_texts::timeToBegin, locale) + event.name();
    content.body = text(notification_texts::grillEventBody, locale);
    content.payload = grillEventPrefix + event.eventId();
    content.channelId = QStringLiteral("grill_events_v1");
    return content;
}

// Records `reminder` as wanted; a later one of the same id replaces the
// earlier in its place.
template<typename Reminder>
void want(std::vector<Reminder> &wanted, Reminder reminder)
{
    // The id alone decides what is the same reminder. Two plans for one recipe, starting at 14:00
    // and then 15:00, leave one entry at 15:00 in the first one's position.
    const auto same = std::find_if(wanted.begin(), wanted.end(), [&](const Reminder &other) {
        return other.content.id == reminder.content.id;
    });
    if (same != wanted.end()) {
        *same = std::move(reminder);
    } else {
        wanted.push_back(std::move(reminder));
    }
}

} // namespace

QCoro::Task<> LocalCookTimerNotificationService::scheduleReminder(Reminder reminder)
{
    co_await initialize();
    // Stricter than schedule(), which also goes on while the status is NotRequested.
    if (_status != Status::Ready && _status != Status::Approximate) {
        co_return;
    }
    // The start is compared with the clock again because applyReminders() awaits cancels and other
    // schedules before a reminder gets here.
    const QDateTime startAt = reminder.startAt.toUTC();
    if (startAt <= _clock->nowUtc()) {
        co_return;
    }
    co_await timerSide(_facility->scheduleAt(reminder.content, startAt));
}

QCoro::Task<> LocalCookTimerNotificationService::scheduleTimingPlan(AppLocale locale, TimingPlan plan,
                                                                    QDateTime startAt)
{
    co_await initialize();
    // A plan with its reminder off is left alone, and one already pending stays;
    // cancelTimingPlan() or a reconcile removes it.
    if (!plan.reminderEnabled()) {
        co_return;
    }
    Reminder reminder{timingPlanReminder(locale, plan), startAt};
    co_await scheduleReminder(std::move(reminder));
}

QCoro::Task<> LocalCookTimerNotificationService::cancelTimingPlan(QString recipeId)
{
    co_await cancelId(notificationIdForTimingPlan(recipeId));
}

QCoro::Task<> LocalCookTimerNotificationService::scheduleGrillEvent(GrillEvent event, AppLocale locale,
                                                                    QDateTime startAt)
{
    co_await initialize();
    // As with plans, returning here does not cancel a reminder that is already pending.
    if (!event.reminderEnabled()) {
        co_return;
    }
    Reminder reminder{grillEventReminder(locale, event), startAt};
    co_await scheduleReminder(std::move(reminder));
}

QCoro::Task<> LocalCookTimerNotificationService::cancelGrillEvent(QString eventId)
{
    co_await cancelId(notificationIdForGrillEvent(eventId));
}

// Brings one kind's pending reminders in line with `wanted`: it cancels the recognised ones that
// are no longer wanted, then schedules every wanted one again, so a changed start or title is
// passed on even when the id was already pending. An exception from pending() or from a cancel
// ends it before anything is scheduled.
QCoro::Task<> LocalCookTimerNotificationService::applyReminders(QString payloadPrefix, QSet<int> known,
                                                                std::vector<Reminder> wanted)
{
    QSet<int> wantedIds;
    for (const Reminder &reminder : wanted) {
        wantedIds.insert(reminder.content.id);
    }
    const QList<PendingNotification> pending = co_await _facility->pending();
    for (const PendingNotification &notification : pending) {
        if (wantedIds.contains(notification.id)) {
            continue;
        }
        // Without a listed payload only the known ids are cancelled.
        if (notification.payload.value_or(QString()).startsWith(payloadPrefix) || known.contains(notification.id)) {
            co_await cancelId(notification.id);
        }
    }
    for (Reminder &reminder : wanted) {
        co_await scheduleReminder(std::move(reminder));
    }
}

QCoro::Task<> LocalCookTimerNotificationService::reconcileTimingPlans(AppLocale locale, QDateTime now,
                                                                      std::vector<TimingPlan> plans)
{
    co_await initialize();
    if (_status == Status::Unsupported || _status == Status::Failed) {
        co_return;
    }
    const QDateTime nowUtc = now.toUTC();
    const TimingEngine engine;
    QSet<int> known;
    std::vector<Reminder> wanted;
    for (const TimingPlan &plan : plans) {
        const NotificationContent content = timingPlanReminder(locale, plan);
        // Every plan's id goes in, wanted or not. A plan whose start has passed or whose reminder
        // is off thus has its pending reminder cancelled even when the facility lists no payloads.
        known.insert(content.id);
        const QDateTime start = engine.build(plan).conservative().startWithBuffer();
        if (plan.reminderEnabled() && start > nowUtc) {
            want(wanted, Reminder{content, start});
        }
    }
    co_await applyReminders(timingPlanPrefix, known, std::move(wanted));
}

QCoro::Task<> LocalCookTimerNotificationService::reconcileGrillEvents(std::vector<GrillEvent> events,
                                                                      AppLocale locale, QDateTime now,
                                                                      std::vector<TimingPlan> plans)
{
    co_await initialize();
    if (_status == Status::Unsupported || _status == Status::Failed) {
        co_return;
    }
    const QDateTime nowUtc = now.toUTC();
    const MultiRecipeTimingEngine engine;
    QSet<int> known;
    std::vector<Reminder> wanted;
    for (const GrillEvent &event : events) {
        const NotificationContent content = grillEventReminder(locale, event);
        // Recorded before the checks below, so an event that leaves the loop early still has its
        // pending reminder cancelled by applyReminders().
        known.insert(content.id);
        if (!event.reminderEnabled()) {
            continue;
        }
        QDateTime start;
        // Only ArgumentError skips a single event. Another exception ends the reconcile before
        // applyReminders(), with the pending reminders untouched.
        try {
            start = engine.buildEvent(event, plans).conservative().startWithBuffer();
        } catch (const ArgumentError &) {
            continue; // a recipe without a plan, or plans that do not fit the event
        }
        if (start > nowUtc) {
            want(wanted, Reminder{content, start});
        }
    }
    co_await applyReminders(grillEventPrefix, known, std::move(wanted));
}

// Works from the result of the shared initialization each time and overwrites a Failed left by an
// earlier alert. One failed alert therefore does not hold back the next, unlike a failed call for
// timers.
QCoro::Task<ProbeStatus> LocalCookTimerNotificationService::initializeProbeAlerts()
{
    // Awaited apart from the switch: g++ 12 leaks the coroutine frame of a
    // co_await written as a switch condition.
    const Status status = co_await initialize();
    switch (status) {
    case Status::Unsupported:
        _probeStatus = ProbeStatus::Unsupported;
        break;
    case Status::Failed:
        _probeStatus = ProbeStatus::Failed;
        break;
    case Status::Denied:
        _probeStatus = ProbeStatus::Denied;
        break;
    case Status::Ready:
    case Status::Approximate:
        _probeStatus = ProbeStatus::Ready;
        break;
    case Status::NotRequested:
        _probeStatus = ProbeStatus::NotRequested;
        break;
    }
    co_return _probeStatus;
}

QCoro::Task<ProbeStatus> LocalCookTimerNotificationService::requestProbeAlertAuthorization()
{
    const ProbeStatus initialized = co_await initializeProbeAlerts();
    if (initialized == ProbeStatus::Unsupported || initialized == ProbeStatus::Failed) {
        co_return initialized;
    }
    // Reached for Denied and NotRequested as well, which both become Ready here.
    _probeStatus = ProbeStatus::Ready;
    co_return _probeStatus;
}

// The common end of the four alerts below. It shows the notification at once instead of scheduling
// it, and records a failure in _probeStatus alone, so timers and reminders carry on.
QCoro::Task<> LocalCookTimerNotificationService::showProbeTargetNotification(QString channelKey, QString sessionId,
                                                                             QString title, QString body)
{
    co_await initializeProbeAlerts();
    if (_probeStatus != ProbeStatus::Ready) {
        co_return;
    }
    NotificationContent content;
    content.id = notificationIdForProbeTarget(sessionId, channelKey);
    content.title = title;
    content.body = body;
    // Names the session without the channel, so alerts of different channels in one session carry
    // the same payload although their ids differ.
    content.payload = probeTargetPrefix + sessionId;
    try {
        co_await _facility->show(content);
    } catch (...) {
        _probeStatus = ProbeStatus::Failed;
        throw;
    }
}

QCoro::Task<> LocalCookTimerNotificationService::showProbeTargetReached(QString channelKey, QString channelName,
                                                                        AppLocale locale, QString recipeTitle,
                                                                        QString sessionId, double currentCelsius,
                                                                        double targetCelsius)
{
    using namespace notification_texts;
    // For recipe "Brisket" and channel "P1" at 95 of 95 degrees, the body starts with "Brisket ·
    // P1: 95.0", followed by the locale's lead, the target as "95.0" and the tail.
    const QString body = probeBodyLead(recipeTitle, channelName) + QStringLiteral(": ") + celsius(currentCelsius) +
                         text(probeTargetLead, locale) + celsius(targetCelsius) + text(probeReachedTail, locale);
    co_await showProbeTargetNotification(channelKey, sessionId, text(probeReachedTitle, locale), body);
}

QCoro::Task<> LocalCookTimerNotificationService::showProbeTargetApproaching(QString channelKey, QString channelName,
                                                                            AppLocale locale, QString recipeTitle,
                                                                            QString sessionId, double currentCelsius,
                                                                            double targetCelsius)
{
    using namespace notification_texts;
    // Differs from showProbeTargetReached() only in tail and title. The two temperatures are not
    // compared here; the caller decides which alert applies.
    const QString body = probeBodyLead(recipeTitle, channelName) + QStringLiteral(": ") + celsius(currentCelsius) +
                         text(probeTargetLead, locale) + celsius(targetCelsius) + text(probeApproachingTail, locale);
    co_await showProbeTargetNotification(channelKey, sessionId, text(probeApproachingTitle, locale), body);
}

QCoro::Task<> LocalCookTimerNotificationService::showProbeTargetBatteryLow(QString channelKey, QString channelName,
                                                                           AppLocale locale, QString recipeTitle,
                                                                           QString sessionId, double targetCelsius)
{
    using namespace notification_texts;
    // There is no current reading to print, so the lead text follows the channel name directly,
    // without the ": " of the two alerts above.
    const QString body = probeBodyLead(recipeTitle, channelName) + text(probeBatteryLowLead, locale) +
                         celsius(targetCelsius) + text(probeBatteryLowTail, locale);
    co_await showProbeTargetNotification(channelKey, sessionId, text(probeBatteryLowTitle, locale), body);
}

QCoro::Task<> LocalCookTimerNotificationService::showProbeTargetMonitoringInterrupted(
    QString channelKey, QString channelName, AppLocale locale, QString recipeTitle, QString sessionId,
    double targetCelsius)
{
    using namespace notification_texts;
    const QString body = probeBodyLead(recipeTitle, channelName) + text(probeInterruptedLead, locale) +
                         celsius(targetCelsius) + text(probeInterruptedTail, locale);
    co_await showProbeTargetNotification(channelKey, sessionId, text(probeInterruptedTitle, locale), body);
}

QCoro::Task<> LocalCookTimerNotificationService::cancelProbeTargetAlert(QString channelKey, QString sessionId)
{
    co_await initializeProbeAlerts();
    // Failed and Denied do not stop the cancel, as an alert shown earlier may still be on screen.
    if (_probeStatus == ProbeStatus::Unsupported) {
        co_return;
    }
    try {
        co_await _facility->cancel(notificationIdForProbeTarget(sessionId, channelKey));
    } catch (...) {
        _probeStatus = ProbeStatus::Failed;
        throw;
    }
}

void LocalCookTimerNotificationService::handleNotificationResponse(const NotificationResponse &response)
{
    if (response.kind != NotificationResponseKind::NotificationSelected) {
        return; // action buttons open nothing
    }
    // A payload that yields no intent is dropped without an error. An exception from a listener
    // passes through to the caller.
    if (const auto intent = parseLocalNotificationLaunchIntent(response.payload)) {
        _launchChannel->publish(*intent);
    }
}

// Publishes, once, the intent of the notification that started this run. A listener that
// subscribes afterwards misses it, since the channel keeps nothing and later calls only await the
// finished task.
QCoro::Task<> LocalCookTimerNotificationService::initializeNotificationLaunchIntents()
{
    if (!_launchInitialization.isValid()) {
        _launchInitialization = SharedTask<>(runLaunchInitialization());
    }
    co_await _launchInitialization.get();
}

QCoro::Task<> LocalCookTimerNotificationService::runLaunchInitialization()
{
    co_await initialize();
    std::optional<NotificationLaunchDetails> details;
    try {
        details = co_await _facility->launchDetails();
    } catch (...) {
        // A failed lookup is treated as a start without a notification and leaves both statuses as
        // they are.
        co_return;
    }
    if (!details || !details->launchedByNotification || !details->response) {
        co_return;
    }
    try {
        handleNotificationResponse(*details->response);
    } catch (...) {
        // A listener's failure does not stop the start.
    }
}

Stream<LocalNotificationLaunchIntent> LocalCookTimerNotificationService::watchNotificationLaunchIntents()
{
    // Held weakly, so a stream or subscription that outlives the service does not keep the channel
    // alive. Listening then gives an empty Subscription, and ending an older one does nothing.
    std::weak_ptr<LaunchChannel> weak = _launchChannel;
    return Stream<LocalNotificationLaunchIntent>([weak](StreamHandlers<LocalNotificationLaunchIntent> handlers) {
        const auto channel = weak.lock();
        if (!channel) {
            return Subscription();
        }
        // The listener is registered when the stream is listened to, not when it is handed out;
        // intents published in between are missed.
        const quint64 key = channel->nextKey++;
        channel->listeners.push_back({key, handlers.onValue});
        return Subscription([weak, key] {
            if (const auto channel = weak.lock()) {
                std::erase_if(channel->listeners, [key](const LaunchChannel::Listener &l) { return l.key == key; });
            }
        });
    });
}
