/*
 * Finds widgets by object name, sends them mouse and key events through QTest, and reads back what
 * they show. Nearly every step rests on settleUntil(), which keeps events flowing while it polls a
 * condition. Since a screen may replace its widgets whenever events run, the click path holds its
 * target in a QPointer and looks it up again by name when it has gone. Failures are reported
 * through GoogleTest, whose ASSERT_ macros leave only the function they stand in, so a caller
 * carries on after a failed click().
 */
#include "support/window_driver.h"

#include "ui/core/ui/picture_cache.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/message_bar.h"

#include <QCalendarWidget>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimeEdit>

namespace window_driver {

bool settleUntil(const std::function<bool()> &condition, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Asked once more because the last round of events may have met the condition just as the time
    // ran out. The condition therefore runs many times and must bear repeating.
    return condition();
}

namespace {

// Scrolls `target` into view and clicks it; false when it went meanwhile
// (a screen that rebuilds its content replaces its widgets).
bool scrollAndClick(QWidget *target)
{
    const QPointer<QWidget> guard(target);
    for (QWidget *up = target->parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            scroll->ensureWidgetVisible(target);
        }
    }
    // Pending layout work runs before the centre is taken, so the point fits the target's present
    // size. These events may also destroy the target, hence the check that follows.
    QCoreApplication::sendPostedEvents();
    if (!guard) {
        return false;
    }
    const QPoint centre = target->rect().center();
    QTest::mousePress(target, Qt::LeftButton, {}, centre);
    // The press may already have replaced what it pressed.
    if (guard) {
        QTest::mouseRelease(target, Qt::LeftButton, {}, centre);
    }
    // A target destroyed by its own press still counts as clicked; otherwise click() would press
    // its replacement too.
    return true;
}

} // namespace

void click(const QString &key, bool prefix)
{
    // A widget replaced just before the click is looked up again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QWidget *target = waitFor(key, prefix);
        ASSERT_NE(target, nullptr);
        const QPointer<QWidget> guard(target);
        // A vanished widget ends the wait as well, so the next attempt looks up its replacement at
        // once instead of waiting out the full time.
        ASSERT_TRUE(settleUntil([&] { return !guard || guard->isEnabled(); })) << key.toStdString();
        if (guard && scrollAndClick(target)) {
            return;
        }
    }
    ADD_FAILURE() << key.toStdString() << " kept going before the click";
}

void click(QWidget *target)
{
    ASSERT_TRUE(scrollAndClick(target)) << "the widget went before the click";
}

void type(const QString &key, const QString &text)
{
    auto *field = waitFor<QLineEdit>(key);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Nothing is cleared first: the keys go in at the cursor of whatever the field already holds.
    QTest::keyClicks(field, text);
}

void chooseServing(const QDate &day, const QTime &time)
{
    auto *date = waitFor<QPushButton>(QStringLiteral("timing-plan-date"));
    ASSERT_NE(date, nullptr);
    const QString dateBefore = date->text();
    click(QStringLiteral("timing-plan-date"));
    auto *calendar = waitFor<QCalendarWidget>(QStringLiteral("planner-date-picker-calendar"));
    ASSERT_NE(calendar, nullptr);
    // Read before the selection changes. If the calendar already stands on `day`, the button's
    // text will not change, and waiting for a change would run into the time limit and fail.
    const bool sameDay = calendar->selectedDate() == day;
    calendar->setSelectedDate(day);
    click(QStringLiteral("planner-picker-ok"));
    ASSERT_TRUE(settleUntil([&] { return sameDay || date->text() != dateBefore; }));

    auto *serving = waitFor<QPushButton>(QStringLiteral("timing-plan-time"));
    ASSERT_NE(serving, nullptr);
    click(QStringLiteral("timing-plan-time"));
    auto *edit = waitFor<QTimeEdit>(QStringLiteral("planner-time-picker-edit"));
    ASSERT_NE(edit, nullptr);
    edit->setTime(time);
    click(QStringLiteral("planner-picker-ok"));
    const QString chosen = time.toString(QStringLiteral("HH:mm"));
    EXPECT_TRUE(settleUntil([&] { return serving->text().endsWith(chosen); })) << serving->text().toStdString();
}

QString screenWork(const QWidget *window)
{
    if (PictureCache::shared().isBusy()) {
        return QStringLiteral("a picture is being decoded");
    }
    for (const CircularProgress *circle : window->findChildren<CircularProgress *>()) {
        if (circle->isVisible()) {
            // Up to three named ancestors, innermost first, tell which circle it is; unnamed ones
            // are skipped and do not count towards the three.
            QStringList within;
            for (const QWidget *up = circle->parentWidget(); up && within.size() < 3; up = up->parentWidget()) {
                if (!up->objectName().isEmpty()) {
                    within << up->objectName();
                }
            }
            return QStringLiteral("a progress circle shows in %1").arg(within.join(QStringLiteral(" in ")));
        }
    }
    return {};
}

bool screensBusy(const QWidget *window)
{
    return !screenWork(window).isEmpty();
}

QString message()
{
    // Every name starts with an empty key, so this prefix search picks the first visible bar by
    // type alone.
    const auto *bar = shown<MessageBar>(QString(), true);
    return bar ? bar->text() : QString();
}

QString labelsOf(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        if (label->isVisible()) {
            texts << label->text();
        }
    }
    return texts.join(QLatin1Char('\n'));
}

} // namespace window_driver
