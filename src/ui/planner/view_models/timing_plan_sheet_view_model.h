#pragma once

#include "data/services/notifications/notification_status.h"
#include "domain/models/localized_text.h"
#include "domain/models/timing_plan.h"
#include "domain/models/timing_schedule.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class Clock;
class TimingPlanNotificationService;
class TimingPlanRepository;

// The nine minute fields of a timing plan, in the order the sheet shows them.
enum class TimingPlanField {
    PreparationMinimum,
    PreparationMaximum,
    HeatingMinimum,
    HeatingMaximum,
    CookingMinimum,
    CookingMaximum,
    RestingMinimum,
    RestingMaximum,
    Buffer,
};
inline constexpr int timingPlanFieldCount = 9;
inline constexpr std::array<TimingPlanField, timingPlanFieldCount> allTimingPlanFields = {
    TimingPlanField::PreparationMinimum, TimingPlanField::PreparationMaximum, TimingPlanField::HeatingMinimum,
    TimingPlanField::HeatingMaximum,     TimingPlanField::CookingMinimum,     TimingPlanField::CookingMaximum,
    TimingPlanField::RestingMinimum,     TimingPlanField::RestingMaximum,     TimingPlanField::Buffer};

struct TimingPlanFieldRange
{
    int minimum;
    int maximum;
};
TimingPlanFieldRange timingPlanFieldRange(TimingPlanField field);
int timingPlanFieldDefault(TimingPlanField field);
// The field's key: "timing-plan-preparation", "timing-plan-preparation-maximum" …
QString timingPlanFieldKey(TimingPlanField field);
// The field's value: a whole number of digits within its range, or none.
std::optional<int> timingPlanFieldValue(TimingPlanField field, const QString &text);

// "notRequested", "ready" … as in the reminder notice's key.
QString notificationStatusName(CookTimerNotificationStatus status);

// The serving time the sheet proposes: two hours after `nowLocal`, without its
// seconds, moved on to the next half hour (14:00–14:29 → 14:30, 14:30–14:59 → 15:00).
QDateTime proposedServingTime(const QDateTime &nowLocal);

// What the sheet says went wrong, in the error line above the fields.
enum class TimingPlanSheetError {
    LoadFailed,
    InvalidNumber,
    MaximumBelowMinimum,
    ServingNotInFuture,
    StartPassed,
    ReminderRefused, // the notice of the refused status
    ReminderFailed,
    SaveFailed,
};

// The timing plan sheet's state: the minute texts, the serving time, the
// reminder switch with the notification status, the draft schedule that
// follows every keystroke, and the save in its fixed order of checks.
class TimingPlanSheetViewModel : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        std::shared_ptr<TimingPlanRepository> plans;
        std::shared_ptr<TimingPlanNotificationService> notifications;
        std::shared_ptr<const Clock> clock;
    };

    TimingPlanSheetViewModel(QString recipeId, LocalizedText recipeTitle, Dependencies dependencies,
                             QObject *parent = nullptr);
    ~TimingPlanSheetViewModel() override;

    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    bool isReminderEnabled() const { return _reminder; }
    CookTimerNotificationStatus status() const { return _status; }
    const std::optional<TimingPlanSheetError> &error() const { return _error; }

    const QString &text(TimingPlanField field) const { return _texts[std::size_t(field)]; }
    // A keystroke: clears the error and recomputes the draft.
    void setText(TimingPlanField field, const QString &text);
    // Set by the last save's form check; cleared once the field holds a
    // whole number in its range again.
    bool isFieldInvalid(TimingPlanField field) const { return _invalid[std::size_t(field)]; }
    // What the field itself says is wrong: the last save's form check, or,
    // as soon as it is typed, a maximum below its minimum (on the maximum).
    std::optional<TimingPlanSheetError> fieldError(TimingPlanField field) const;

    const QDateTime &servingAtLocal() const { return _servingAtLocal; }
    void setServingDate(const QDate &date);
    void setServingTime(const QTime &time);

    // The back-timed schedule of the fields as they stand, or none while a
    // field is not a number in range or a maximum is below its minimum.
    const std::optional<TimingSchedule> &draft() const { return _draft; }

    // Reads the recipe's plan and the notification status.
    QCoro::Task<> load();
    QCoro::Task<> setReminder(bool enabled);
    // True when the plan was saved and the sheet may close.
    QCoro::Task<bool> save();
    // The sheet went away: running operations stop at their next step.
    void close() { _open = false; }

Q_SIGNALS:
    void changed();

private:
    std::optional<TimingPlan> buildPlan(const QDateTime &nowUtc) const;
    void refreshDraft();
    void fail(TimingPlanSheetError error);

    QString _recipeId;
    LocalizedText _recipeTitle;
    Dependencies _d;
    std::array<QString, timingPlanFieldCount> _texts;
    std::array<bool, timingPlanFieldCount> _invalid{};
    QDateTime _servingAtLocal;
    bool _loading = true;
    bool _saving = false;
    bool _reminder = false;
    bool _open = true;
    CookTimerNotificationStatus _status = CookTimerNotificationStatus::NotRequested;
    std::optional<TimingPlanSheetError> _error;
    std::optional<TimingSchedule> _draft;
};
