#pragma once

#include "data/services/notifications/notification_status.h"
#include "domain/models/cook_intervention.h"
#include "domain/models/cook_timer.h"
#include "ui/cook/view_models/cook_formatting.h"
#include "ui/cook/widgets/cook_widget_parts.h"
#include "ui/core/widgets/card_frame.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class TabularLabel;
class TimerPictogram;

// What the next-intervention card shows.
struct NextInterventionState
{
    std::optional<CookIntervention> intervention; // none: the card hides
    bool busy = false;                            // a cooking action is in flight
};

// The next manual signal among the cook's timers: upcoming in tertiary with
// its countdown, or due in error colours with "NOW", the due count and the
// three actions below the card. Updates in place; a change from upcoming to
// due repaints the stopwatch and is announced.
class NextInterventionCard : public QWidget
{
    Q_OBJECT
public:
    explicit NextInterventionCard(QWidget *parent = nullptr);

    void setState(const NextInterventionState &state);

Q_SIGNALS:
    // "Repeat in <interval>": snooze the due timer by its own duration.
    void repeatRequested(const QString &timerId, std::chrono::milliseconds delay);
    // "Remind me in 5 min": snooze by the default delay.
    void snoozeRequested(const QString &timerId);
    void acknowledgeRequested(const QString &timerId);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    std::optional<CookIntervention> _intervention;
    std::optional<bool> _shownDue;
    QString _actingOn; // the due timer the actions act on, or none
    TintedPanel *_card = nullptr;
    TimerPictogram *_pictogram = nullptr;
    ToneLabel *_title = nullptr;
    QLabel *_line = nullptr;
    ToneLabel *_dueCount = nullptr;
    TabularLabel *_value = nullptr;
    QLabel *_note = nullptr;
    QWidget *_actions = nullptr;
    QPushButton *_repeat = nullptr;
    QPushButton *_snooze = nullptr;
    QPushButton *_acknowledge = nullptr;
};

// What the manual timers section shows.
struct TimerSectionState
{
    QList<CookTimer> timers; // in deadline order
    QDateTime now;           // the view model's clock instant
    CookTimerNotificationStatus notificationStatus = CookTimerNotificationStatus::NotRequested;
    bool busy = false;
};

class TimerTile;

// "Manual timers": the stopwatch, "Add timer" (which asks through the
// add-timer dialog), the notification notice and one tile per timer, or the
// empty line. Tiles are kept and updated in place while the set of timers
// stays the same.
class TimerSection : public CardFrame
{
    Q_OBJECT
public:
    explicit TimerSection(QWidget *parent = nullptr);

    void setState(const TimerSectionState &state);

    // The dialog's draft goes out through timerDrafted (tests press the
    // button and fill the dialog).
    void askForTimer();

Q_SIGNALS:
    void timerDrafted(const TimerDraft &draft);
    void removeRequested(const QString &timerId);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    TimerSectionState _state;
    QLabel *_title = nullptr;
    QPushButton *_add = nullptr;
    QLabel *_notice = nullptr;
    QLabel *_empty = nullptr;
    QVBoxLayout *_tiles = nullptr;
    QList<TimerTile *> _tileWidgets;
};

// One timer: its label, the step it started at, the remaining time in
// tabular figures (or "EXPIRED") and "Remove".
class TimerTile : public TintedPanel
{
    Q_OBJECT
public:
    explicit TimerTile(const QString &timerId, QWidget *parent = nullptr);

    const QString &timerId() const { return _timerId; }
    void setTimer(const CookTimer &timer, const QDateTime &now, bool busy);
    // "Remove" takes no press for a moment (see press_guard.h).
    void holdPresses();

Q_SIGNALS:
    void removeRequested(const QString &timerId);

private:
    QString _timerId;
    std::optional<bool> _shownExpired;
    QLabel *_label = nullptr;
    QLabel *_step = nullptr;
    TabularLabel *_value = nullptr;
    QPushButton *_remove = nullptr;
};
