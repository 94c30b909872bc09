// A cook's timer that fires while the application is closed, on an X server,
// by the pointer and the keyboard alone (see x11_journey.h). The desktop's
// side (the notification shown and selected) is played by the fake
// notification server and the stand-in agent on the test's private bus.

#include "x11_journey.h"

#include "data/services/notifications/local_cook_timer_notification_service.h"
#include "data/services/notifications/notification_schedule_file.h"
#include "ui/core/widgets/tabular_label.h"

#include "data/cook_log/test_images.h"
#include "support/window_driver.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace {

namespace hand = x11_input;

class CookTimerJourneyOnX11 : public X11Journey
{
protected:
    // The one value of the first row `sql` reads, or an empty text.
    QString storedValue(const QString &sql) const { return stored(sql).value(0).value(0); }

    // The text the visible label named `key` shows, or an empty text.
    static QString shownText(const QString &key)
    {
        QWidget *shown = hand::visible(key);
        if (auto *label = qobject_cast<QLabel *>(shown)) {
            return label->text();
        }
        auto *figures = qobject_cast<TabularLabel *>(shown);
        return figures ? figures->text() : QString();
    }
};

// A cook's one-minute timer fires through the agent after the application
// quit; selecting it starts the application on that cook, which is finished,
// rated and given a photo; its log keeps the heat curve.
TEST_F(CookTimerJourneyOnX11, ATimerFiresWhileTheAppIsClosedAndItsSelectionLeadsBackToTheCookAndItsLog)
{
    useAgentWithMovableClock();
    startOnScreen();
    // The second card of the library, in the order the screen shows them.
    const QStringList cards = firstRecipeCards(2);
    ASSERT_EQ(cards.size(), 2);
    const QString recipeId = cards.at(1).mid(QStringLiteral("recipe-open-").size());

    // Started from its page, past the five-item checklist.
    hand::click(cards.at(1));
    hand::click(QStringLiteral("recipe-detail-start-cook"));
    checkEveryCookChecklistItem();
    ASSERT_FALSE(HasFatalFailure());
    hand::click(QStringLiteral("cook-preflight-start"));
    ASSERT_NE(hand::waitVisible(QStringLiteral("cook-active")), nullptr);
    const QList<QStringList> cooking = stored(QStringLiteral("SELECT session_id, recipe_id FROM active_cook_sessions"));
    ASSERT_EQ(cooking.size(), 1);
    const QString sessionId = cooking.front().value(0);
    EXPECT_EQ(cooking.front().value(1), recipeId);

    // The heat curve kept in the log, and two readings of a probe by hand.
    hand::click(QStringLiteral("cook-probe-history-persistence"));
    ASSERT_TRUE(hand::runUntil([&] {
        return storedValue(QStringLiteral("SELECT persist_probe_history FROM active_cook_sessions")) ==
               QStringLiteral("1");
    })) << "the switch keeps the curve in the database";
    // The second reading in a later second than the first one was saved, as
    // the newer one (on a slow machine typing can take past a second's end).
    qint64 lastSecond = 0;
    for (const char *celsius : {"48", "61"}) {
        ASSERT_TRUE(hand::runUntil([&] { return QDateTime::currentSecsSinceEpoch() > lastSecond; }));
        hand::click(QStringLiteral("cook-probe-manual-add"));
        hand::typeInto(QStringLiteral("cook-probe-manual-value"), QString::fromLatin1(celsius));
        hand::click(QStringLiteral("cook-probe-manual-save"));
        ASSERT_TRUE(hand::runUntil([&] {
            return shownText(QStringLiteral("cook-probe-temperature")).startsWith(QString::fromLatin1(celsius));
        })) << shownText(QStringLiteral("cook-probe-temperature")).toStdString();
        lastSecond = QDateTime::currentSecsSinceEpoch();
    }

    // A one-minute timer, which the agent keeps for its time.
    hand::click(QStringLiteral("cook-add-timer"));
    hand::typeInto(QStringLiteral("cook-timer-label"), QStringLiteral("Wrap the ribs"));
    hand::typeInto(QStringLiteral("cook-timer-minutes"), QStringLiteral("1"));
    const QDateTime added = QDateTime::currentDateTimeUtc();
    hand::click(QStringLiteral("cook-timer-create"));
    QList<QStringList> timers;
    ASSERT_TRUE(hand::runUntil([&] {
        timers = stored(QStringLiteral("SELECT timer_id, label, duration_seconds, session_id FROM active_cook_timers"));
        return !timers.isEmpty();
    }));
    ASSERT_EQ(timers.size(), 1);
    const QString timerId = timers.front().value(0);
    EXPECT_EQ(timers.front().mid(1), (QStringList{QStringLiteral("Wrap the ribs"), QStringLiteral("60"), sessionId}));
    QWidget *timer = hand::waitVisible(QStringLiteral("cook-timer-") + timerId);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(window_driver::labelsOf(timer).contains(QStringLiteral("Wrap the ribs")))
        << window_driver::labelsOf(timer).toStdString();
    const QString payload = QStringLiteral("cook-timer:") + timerId;
    ASSERT_TRUE(hand::runUntil([&] { return scheduled(payload).has_value(); }));
    EXPECT_TRUE(agentPending().contains(notificationIdForTimer(timerId)));
    EXPECT_GE(scheduled(payload)->dueAtUtc, added.addSecs(59));

    // The application quits; a minute later by the agent's clock the timer
    // shows on the desktop, and selecting it starts the application with its
    // payload, on that cook.
    const std::optional<LaunchOptions> launched = fireWhileClosedAndSelect(payload, QStringLiteral("Wrap the ribs"));
    ASSERT_TRUE(launched.has_value()) << "no notification showed";
    startOnScreen(*launched);
    ASSERT_NE(hand::waitVisible(QStringLiteral("cook-active")), nullptr);
    timer = hand::waitVisible(QStringLiteral("cook-timer-") + timerId);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(window_driver::labelsOf(timer).contains(QStringLiteral("Wrap the ribs")))
        << window_driver::labelsOf(timer).toStdString();

    // Finished at its last step, where Next gives way to Finish.
    stepToLastCookStep();
    hand::click(QStringLiteral("cook-finish"));
    hand::click(QStringLiteral("cook-finish-confirm"));
    ASSERT_NE(hand::waitVisible(QStringLiteral("cook-empty")), nullptr);
    EXPECT_EQ(stored(QStringLiteral("SELECT log_id, recipe_id FROM cook_log_entries")),
              (QList<QStringList>{{sessionId, recipeId}}));
    EXPECT_TRUE(stored(QStringLiteral("SELECT 1 FROM active_cook_sessions")).isEmpty());

    // Its log entry, from the planner: four flames.
    pickDestination(QStringLiteral("Planner"));
    hand::click(QStringLiteral("cook-log-card-") + sessionId);
    ASSERT_NE(hand::waitVisible(QStringLiteral("cook-log-title")), nullptr);
    hand::click(QStringLiteral("cook-log-edit-reflection"));
    hand::click(QStringLiteral("cook-rating-flame-4"));
    hand::click(QStringLiteral("cook-log-save-reflection"));
    EXPECT_TRUE(hand::runUntil([] {
        return shownText(QStringLiteral("cook-log-rating-caption")) == QStringLiteral("4 of 5 flames");
    })) << shownText(QStringLiteral("cook-log-rating-caption")).toStdString();
    EXPECT_TRUE(hand::runUntil([&] {
        return storedValue(QStringLiteral("SELECT rating FROM cook_log_entries")) == QStringLiteral("4");
    }));

    // A photo, its file's path typed into the file dialog.
    const QString picture = _work.filePath(QStringLiteral("ribs.jpg"));
    QFile jpeg(picture);
    ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
    jpeg.write(test_images::encoded(640, 480, "JPG"));
    jpeg.close();
    hand::click(QStringLiteral("cook-log-add-photo"));
    hand::click(QStringLiteral("cook-log-source-file"));
    // Qt's own file dialog: its file name field.
    hand::typeInto(QStringLiteral("fileNameEdit"), picture);
    hand::key(Qt::Key_Return);
    EXPECT_TRUE(hand::runUntil([] {
        return shownText(QStringLiteral("cook-log-photo-count")) == QStringLiteral("1 of 6 photos");
    })) << shownText(QStringLiteral("cook-log-photo-count")).toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT log_id, width, height FROM cook_log_photos")),
              (QList<QStringList>{{sessionId, QStringLiteral("640"), QStringLiteral("480")}}));

    // The heat curve on the log's page, as its chart tells assistive
    // technology, and in the file: a point a minute, the minute's newest
    // reading (two when the readings fell on both sides of a minute's end).
    QWidget *chart = hand::waitVisible(QStringLiteral("cook-log-probe-history-0-chart"));
    ASSERT_NE(chart, nullptr);
    const QRegularExpression curveRead(QStringLiteral("^Heat curve with [12] samples?\\. .*latest 61(\\.0)?\\W?°C"));
    EXPECT_TRUE(curveRead.match(chart->accessibleName()).hasMatch()) << chart->accessibleName().toStdString();
    const QList<QStringList> curve = stored(QStringLiteral(
        "SELECT temperature_milli_celsius FROM cook_log_probe_samples ORDER BY sample_bucket_utc"));
    ASSERT_FALSE(curve.isEmpty());
    EXPECT_LE(curve.size(), 2);
    EXPECT_EQ(curve.back().value(0), QStringLiteral("61000"));
}

} // namespace
