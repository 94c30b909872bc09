/*
 * Holds the state and rules behind a form that plans when to start cooking so that the food is
 * ready at a chosen serving time. The minute fields are kept as typed text; each edit parses them
 * again through timingPlanFieldValue, and buildPlan turns them into a plan from which refreshDraft
 * computes the schedule. load() replaces the defaults with a stored plan, and save() runs its
 * checks in a fixed order before writeTimingPlan stores the plan and sets or withdraws its
 * reminder. The asynchronous methods check after their waits that the view model still exists and
 * is open before they change its state.
 */
#include "ui/planner/view_models/timing_plan_sheet_view_model.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/settle.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/notifications/timing_plan_notification_service.h"
#include "domain/services/timing_engine.h"
#include "l10n/app_localizations.h"
#include "ui/planner/view_models/timing_plans_view_model.h"

namespace {

bool allowsScheduling(CookTimerNotificationStatus status)
{
    // An approximate reminder is good enough to schedule. With any other status, NotRequested
    // included, save() asks for permission before it writes a plan with a reminder.
    return status == CookTimerNotificationStatus::Ready || status == CookTimerNotificationStatus::Approximate;
}

// The minimum a maximum field is held against.
std::optional<TimingPlanField> minimumOf(TimingPlanField field)
{
    // The minimum fields and Buffer have no counterpart, so fieldError() makes no comparison for
    // them.
    switch (field) {
    case TimingPlanField::PreparationMaximum: return TimingPlanField::PreparationMinimum;
    case TimingPlanField::HeatingMaximum: return TimingPlanField::HeatingMinimum;
    case TimingPlanField::CookingMaximum: return TimingPlanField::CookingMinimum;
    case TimingPlanField::RestingMaximum: return TimingPlanField::RestingMinimum;
    default: return std::nullopt;
    }
}

// How writing a plan ended when the plan itself was saved.
enum class TimingPlanWrite { Saved, ReminderFailed };

// Saves the plan, then schedules its reminder or withdraws an earlier one. A
// reminder that cannot be scheduled leaves the plan saved without one. A
// failed save throws.
QCoro::Task<TimingPlanWrite> writeTimingPlan(std::shared_ptr<TimingPlanRepository> plans,
                                             std::shared_ptr<TimingPlanNotificationService> notifications,
                                             TimingPlan plan, QString recipeId, QDateTime startAt)
{
    // The plan is stored before its reminder is touched, so a failed save leaves an earlier
    // reminder as it was.
    co_await plans->save(plan);
    if (!plan.reminderEnabled()) {
        co_await cancelPlanReminderQuietly(notifications, recipeId);
        co_return TimingPlanWrite::Saved;
    }
    // C++ does not allow co_await inside a catch handler. The handler therefore just records the
    // failure, and the second save and the cancellation follow after it.
    bool scheduled = true;
    try {
        const AppLocale locale = Localization::instance().locale();
        co_await notifications->scheduleTimingPlan(locale, plan, startAt);
    } catch (...) {
        scheduled = false;
    }
    if (scheduled) {
        co_return TimingPlanWrite::Saved;
    }
    // The plan is rebuilt from its fields with the reminder off, so that the stored plan does not
    // promise a reminder that was never scheduled.
    TimingPlan::Fields fields = plan.fields();
    fields.reminderEnabled = false;
    TimingPlan withoutReminder(std::move(fields));
    co_await plans->save(std::move(withoutReminder));
    // The plan now says it has no reminder: one an earlier version of it
    // scheduled must not ring either.
    co_await cancelPlanReminderQuietly(notifications, recipeId);
    co_return TimingPlanWrite::ReminderFailed;
}

} // namespace

TimingPlanFieldRange timingPlanFieldRange(TimingPlanField field)
{
    // Cooking is the one phase that cannot be skipped: it needs at least 1 minute, while the
    // others and the buffer may be 0. The buffer has its own upper limit.
    switch (field) {
    case TimingPlanField::CookingMinimum:
    case TimingPlanField::CookingMaximum:
        return {1, TimingPlan::maximumPhaseMinutes};
    case TimingPlanField::Buffer:
        return {0, TimingPlan::maximumBufferMinutes};
    default:
        return {0, TimingPlan::maximumPhaseMinutes};
    }
}

int timingPlanFieldDefault(TimingPlanField field)
{
    // A minimum and its maximum share one default, so an untouched form passes the check of
    // maximum against minimum. Preparation and heating fall to the default label with 20.
    switch (field) {
    case TimingPlanField::CookingMinimum:
    case TimingPlanField::CookingMaximum:
        return 30;
    case TimingPlanField::RestingMinimum:
    case TimingPlanField::RestingMaximum:
        return 10;
    case TimingPlanField::Buffer:
        return 15;
    default:
        return 20;
    }
}

QString timingPlanFieldKey(TimingPlanField field)
{
    // The minimum carries the bare phase name and the maximum adds a suffix. Without a default
    // label, compilers that check enum switches can report a field added later.
    switch (field) {
    case TimingPlanField::PreparationMinimum: return QStringLiteral("timing-plan-preparation");
    case TimingPlanField::PreparationMaximum: return QStringLiteral("timing-plan-preparation-maximum");
    case TimingPlanField::HeatingMinimum: return QStringLiteral("timing-plan-heating");
    case TimingPlanField::HeatingMaximum: return QStringLiteral("timing-plan-heating-maximum");
    case TimingPlanField::CookingMinimum: return QStringLiteral("timing-plan-cooking");
    case TimingPlanField::CookingMaximum: return QStringLiteral("timing-plan-cooking-maximum");
    case TimingPlanField::RestingMinimum: return QStringLiteral("timing-plan-resting");
    case TimingPlanField::RestingMaximum: return QStringLiteral("timing-plan-resting-maximum");
    case TimingPlanField::Buffer: return QStringLiteral("timing-plan-buffer");
    }
    return {};
}

std::optional<int> timingPlanFieldValue(TimingPlanField field, const QString &text)
{
    // Nine digits give at most 999999999, which fits a 32-bit int, so the conversion below cannot
    // overflow. The limit counts leading zeros too: "007" is read as 7, but ten zeros are refused.
    if (text.isEmpty() || text.size() > 9) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        // Comparing with the ASCII digits refuses signs, spaces, decimal points and the digits of
        // other scripts, so "-5", "+5" and "5 " give no value.
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    const int value = text.toInt();
    const TimingPlanFieldRange range = timingPlanFieldRange(field);
    if (value < range.minimum || value > range.maximum) {
        return std::nullopt;
    }
    return value;
}

QString notificationStatusName(CookTimerNotificationStatus status)
{
    switch (status) {
    case CookTimerNotificationStatus::NotRequested: return QStringLiteral("notRequested");
    case CookTimerNotificationStatus::Ready: return QStringLiteral("ready");
    case CookTimerNotificationStatus::Approximate: return QStringLiteral("approximate");
    case CookTimerNotificationStatus::Denied: return QStringLiteral("denied");
    case CookTimerNotificationStatus::Unsupported: return QStringLiteral("unsupported");
    case CookTimerNotificationStatus::Failed: return QStringLiteral("failed");
    }
    return {};
}

QDateTime proposedServingTime(const QDateTime &nowLocal)
{
    // The two hours are added to the whole date and time, so the date moves on past midnight:
    // 22:10 becomes 00:10 on the next day and the proposal is 00:30.
    const QDateTime ahead = nowLocal.toLocalTime().addSecs(2 * 3600);
    const QTime time = ahead.time();
    const QDateTime hour(ahead.date(), QTime(time.hour(), 0), Qt::LocalTime);
    // The result lies strictly after the two hours, even on an exact half hour: at 14:30, ahead is
    // 16:30, minute 30 is not below 30, and 17:00 is proposed. At 14:10, ahead is 16:10 and 16:30
    // is proposed.
    return time.minute() < 30 ? hour.addSecs(30 * 60) : hour.addSecs(3600);
}

TimingPlanSheetViewModel::TimingPlanSheetViewModel(QString recipeId, LocalizedText recipeTitle,
                                                   Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , _recipeId(std::move(recipeId))
    , _recipeTitle(std::move(recipeTitle))
    , _d(std::move(dependencies))
{
    // The texts and the serving time must be in place before refreshDraft(), which reads them all.
    // The form thus has usable values before load() has run.
    for (const TimingPlanField field : allTimingPlanFields) {
        _texts[std::size_t(field)] = QString::number(timingPlanFieldDefault(field));
    }
    _servingAtLocal = proposedServingTime(_d.clock->nowUtc().toLocalTime());
    refreshDraft();
}

TimingPlanSheetViewModel::~TimingPlanSheetViewModel() = default;

std::optional<TimingPlanSheetError> TimingPlanSheetViewModel::fieldError(TimingPlanField field) const
{
    // The flag left by save() comes before the comparison, so a field shows one error at a time.
    if (isFieldInvalid(field)) {
        return TimingPlanSheetError::InvalidNumber;
    }
    const std::optional<TimingPlanField> minimum = minimumOf(field);
    if (!minimum) {
        return std::nullopt;
    }
    const std::optional<int> low = timingPlanFieldValue(*minimum, text(*minimum));
    const std::optional<int> high = timingPlanFieldValue(field, text(field));
    // Both texts must parse before they are compared. With a minimum of 30, typing "45" passes
    // through "4", which is in range but below 30, so the maximum shows the error until the second
    // digit arrives.
    if (low && high && *high < *low) {
        return TimingPlanSheetError::MaximumBelowMinimum;
    }
    return std::nullopt;
}

void TimingPlanSheetViewModel::setText(TimingPlanField field, const QString &text)
{
    QString &current = _texts[std::size_t(field)];
    // Setting the same text again keeps the current error and emits nothing.
    if (current == text) {
        return;
    }
    current = text;
    // Typing can clear the mark but not set it, so a half-typed or emptied field is not marked
    // before the next save().
    if (timingPlanFieldValue(field, text)) {
        _invalid[std::size_t(field)] = false;
    }
    _error.reset();
    refreshDraft();
    Q_EMIT changed();
}

void TimingPlanSheetViewModel::setServingDate(const QDate &date)
{
    _servingAtLocal = QDateTime(date, _servingAtLocal.time(), Qt::LocalTime);
    _error.reset();
    refreshDraft();
    Q_EMIT changed();
}

void TimingPlanSheetViewModel::setServingTime(const QTime &time)
{
    // Seconds are dropped, so the serving time falls on the full minute.
    _servingAtLocal = QDateTime(_servingAtLocal.date(), QTime(time.hour(), time.minute()), Qt::LocalTime);
    _error.reset();
    refreshDraft();
    Q_EMIT changed();
}

std::optional<TimingPlan> TimingPlanSheetViewModel::buildPlan(const QDateTime &nowUtc) const
{
    // The values are indexed by the enumerator's number, so allTimingPlanFields has to name every
    // field and the enumerators have to stay contiguous from 0.
    std::array<int, timingPlanFieldCount> values{};
    for (const TimingPlanField field : allTimingPlanFields) {
        const auto value = timingPlanFieldValue(field, text(field));
        if (!value) {
            return std::nullopt;
        }
        values[std::size_t(field)] = *value;
    }
    const auto v = [&values](TimingPlanField field) { return values[std::size_t(field)]; };
    if (v(TimingPlanField::PreparationMaximum) < v(TimingPlanField::PreparationMinimum)
        || v(TimingPlanField::HeatingMaximum) < v(TimingPlanField::HeatingMinimum)
        || v(TimingPlanField::CookingMaximum) < v(TimingPlanField::CookingMinimum)
        || v(TimingPlanField::RestingMaximum) < v(TimingPlanField::RestingMinimum)) {
        return std::nullopt;
    }
    try {
        // The members are filled by position, and the nine minute values are all ints: two swapped
        // lines would still compile and mix up the phases.
        return TimingPlan(TimingPlan::Fields{
            _recipeId,
            _recipeTitle,
            _servingAtLocal.toUTC(),
            v(TimingPlanField::PreparationMinimum),
            v(TimingPlanField::PreparationMaximum),
            v(TimingPlanField::HeatingMinimum),
            v(TimingPlanField::HeatingMaximum),
            v(TimingPlanField::CookingMinimum),
            v(TimingPlanField::CookingMaximum),
            v(TimingPlanField::RestingMinimum),
            v(TimingPlanField::RestingMaximum),
            v(TimingPlanField::Buffer),
            _reminder,
            nowUtc,
        });
    } catch (const ArgumentError &) {
        // Valid fields whose maxima together pass the plan's limit.
        return std::nullopt;
    }
}

void TimingPlanSheetViewModel::refreshDraft()
{
    // Everything that changes an input of the plan calls this before changed() is emitted, so
    // listeners do not read a schedule of older values.
    const std::optional<TimingPlan> plan = buildPlan(_d.clock->nowUtc());
    if (plan) {
        _draft = TimingEngine().build(*plan);
    } else {
        _draft.reset();
    }
}

void TimingPlanSheetViewModel::fail(TimingPlanSheetError error)
{
    // This emits changed(), so callers set the rest of their state, such as _saving and _reminder,
    // before they call it.
    _error = error;
    Q_EMIT changed();
}

QCoro::Task<> TimingPlanSheetViewModel::load()
{
    // The local copies keep the repository and the service alive across the waits, whatever
    // happens to the view model and its members.
    const auto plans = _d.plans;
    const auto notifications = _d.notifications;
    auto read = plans->load(_recipeId);
    auto loaded = co_await settle(this, std::move(read));
    // gone() is asked first because _open is a member and may be read only while the view model
    // exists.
    if (loaded.gone() || !_open) {
        co_return;
    }
    std::optional<TimingPlan> stored;
    CookTimerNotificationStatus status = CookTimerNotificationStatus::NotRequested;
    bool failed = loaded.failed();
    if (!failed) {
        stored = loaded.take();
        // The notification service is initialised only after a successful read. If either step
        // fails, the result is LoadFailed and the fields keep their present values.
        auto initialize = notifications->initialize();
        auto initialized = co_await settle(this, std::move(initialize));
        if (initialized.gone() || !_open) {
            co_return;
        }
        failed = initialized.failed();
        if (!failed) {
            status = initialized.take();
        }
    }
    if (failed) {
        _error = TimingPlanSheetError::LoadFailed;
    } else {
        _status = status;
        if (stored) {
            _servingAtLocal = stored->servingAtUtc().toLocalTime();
            // The order must match the TimingPlanField enumerators, because the loop writes
            // values[i] to the text with the same index.
            const int values[] = {stored->preparationMinutes(), stored->preparationMaximumMinutes(),
                                  stored->grillHeatingMinutes(), stored->grillHeatingMaximumMinutes(),
                                  stored->cookingMinutes(),     stored->cookingMaximumMinutes(),
                                  stored->restingMinutes(),     stored->restingMaximumMinutes(),
                                  stored->bufferMinutes()};
            for (std::size_t i = 0; i < _texts.size(); ++i) {
                _texts[i] = QString::number(values[i]);
            }
            // A stored reminder stays switched on even if the present status does not allow
            // scheduling; save() then asks for permission.
            _reminder = stored->reminderEnabled();
        }
    }
    _loading = false;
    refreshDraft();
    Q_EMIT changed();
}

QCoro::Task<> TimingPlanSheetViewModel::setReminder(bool enabled)
{
    // Switching off needs no permission. A reminder already scheduled stays in place until save()
    // writes the plan and withdraws it.
    if (!enabled) {
        _reminder = false;
        _error.reset();
        refreshDraft();
        Q_EMIT changed();
        co_return;
    }
    const auto notifications = _d.notifications;
    auto request = notifications->requestAuthorization();
    auto answered = co_await settle(this, std::move(request));
    const CookTimerNotificationStatus status = answered.take();
    if (answered.gone() || !_open) {
        co_return;
    }
    _status = status;
    // The switch follows the answer: after a refusal it stays off, and _status holds the reason.
    _reminder = allowsScheduling(status);
    _error.reset();
    refreshDraft();
    Q_EMIT changed();
}

QCoro::Task<bool> TimingPlanSheetViewModel::save()
{
    _error.reset();
    // 1. Each field's own range.
    bool formValid = true;
    // The loop does not stop at the first bad field, so all of them are marked in one pass.
    for (const TimingPlanField field : allTimingPlanFields) {
        const bool invalid = !timingPlanFieldValue(field, text(field));
        _invalid[std::size_t(field)] = invalid;
        formValid = formValid && !invalid;
    }
    if (!formValid) {
        // No general error is set here; fieldError() reports the marked fields one by one.
        Q_EMIT changed();
        co_return false;
    }
    // 2. Each maximum against its minimum.
    const auto value = [this](TimingPlanField field) { return *timingPlanFieldValue(field, text(field)); };
    if (value(TimingPlanField::PreparationMaximum) < value(TimingPlanField::PreparationMinimum)
        || value(TimingPlanField::HeatingMaximum) < value(TimingPlanField::HeatingMinimum)
        || value(TimingPlanField::CookingMaximum) < value(TimingPlanField::CookingMinimum)
        || value(TimingPlanField::RestingMaximum) < value(TimingPlanField::RestingMinimum)) {
        fail(TimingPlanSheetError::MaximumBelowMinimum);
        co_return false;
    }
    const auto notifications = _d.notifications;
    const auto plans = _d.plans;
    const auto clock = _d.clock;
    // 3. The permission the reminder needs.
    if (_reminder && !allowsScheduling(_status)) {
        auto request = notifications->requestAuthorization();
        auto answered = co_await settle(this, std::move(request));
        const CookTimerNotificationStatus status = answered.take();
        if (answered.gone() || !_open) {
            co_return false;
        }
        _status = status;
        if (!allowsScheduling(status)) {
            // Nothing is saved on a refusal. As the reminder is now off, a further save() skips
            // this step and can store the plan without one.
            _reminder = false;
            refreshDraft();
            fail(TimingPlanSheetError::ReminderRefused);
            co_return false;
        }
    }
    // 4.–6. The schedule itself.
    refreshDraft();
    // The ranges and pairs were checked above, so with unchanged fields a missing draft means that
    // the plan itself refused the values.
    if (!_draft) {
        fail(TimingPlanSheetError::InvalidNumber);
        co_return false;
    }
    const QDateTime now = clock->nowUtc();
    // Both times are compared in UTC, and a serving time equal to now counts as passed.
    if (_servingAtLocal.toUTC() <= now) {
        fail(TimingPlanSheetError::ServingNotInFuture);
        co_return false;
    }
    const QDateTime startAt = _draft->conservative().startWithBuffer();
    // A start that has already passed matters only for the reminder, which could no longer ring in
    // time. Without one, it is enough that the serving time lies ahead.
    if (_reminder && startAt <= now) {
        fail(TimingPlanSheetError::StartPassed);
        co_return false;
    }

    // 7.–10. Write, then schedule or withdraw the reminder.
    _saving = true;
    Q_EMIT changed();
    // The plan comes from the same fields as the draft checked above, with no wait in between, and
    // carries the same now that the checks used.
    const TimingPlan plan = *buildPlan(now);
    // The write receives its own copies of the services, the plan and the recipe id, so it does
    // not reach into the view model while it runs.
    auto write = writeTimingPlan(plans, notifications, plan, _recipeId, startAt);
    auto written = co_await settle(this, std::move(write));
    if (written.gone() || !_open) {
        co_return false;
    }
    if (written.failed()) {
        _saving = false;
        fail(TimingPlanSheetError::SaveFailed);
        co_return false;
    }
    // The plan is stored by now, but false keeps the sheet open to show the error. Switch and
    // status are brought in line with the plan as stored.
    if (written.take() == TimingPlanWrite::ReminderFailed) {
        _saving = false;
        _reminder = false;
        _status = CookTimerNotificationStatus::Failed;
        refreshDraft();
        fail(TimingPlanSheetError::ReminderFailed);
        co_return false;
    }
    // _saving stays true on success, so the sheet does not look ready for another save while it
    // closes.
    co_return true;
}
