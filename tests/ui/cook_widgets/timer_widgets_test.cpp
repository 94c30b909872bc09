/*
 * Checks the timer section and the card for the next manual signal with hand-built timers and an
 * explicit current time, so a countdown advances by setting a new state and not by waiting. Clicks
 * go to the real buttons and spies read what the widgets emit. The guard against accidental
 * presses gets its own clock from the fixture, which stands still until a test moves it.
 */
#include "cook_widget_fixtures.h"

#include "support/ui_test_setup.h"
#include "ui/cook/widgets/cook_dialogs.h"
#include "ui/cook/widgets/cook_pictograms.h"
#include "ui/cook/widgets/timer_widgets.h"
#include "ui/core/widgets/press_guard.h"
#include "ui/core/widgets/tabular_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace cookfixtures;

namespace {

class TimerWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        host.resize(900, 900);
        // The function captures the fixture, so it may stay installed only as long as the fixture
        // lives.
        press_guard::setClock([this] { return pressClock; });
    }

    // Takes the clock function out again before the fixture is destroyed; otherwise a later press
    // would call into a dead object.
    void TearDown() override { press_guard::setClock({}); }

    // Controls that came by themselves take presses again (see press_guard.h).
    void letAMomentPass() { pressClock += 1s; }

    template<typename T = QWidget>
    T *find(const QString &name)
    {
        T *widget = host.findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    QWidget host;
    // Time as the press guard sees it. It is independent of the `now` handed to the widgets.
    std::chrono::milliseconds pressClock{0};
};

TEST_F(TimerWidgetsTest, TilesCountDownInPlaceAndTurnExpiredAtTheDeadline)
{
    auto *section = new TimerSection(&host);
    // 65 seconds left read as 1:05. The other timer has 3725 seconds, one hour, two minutes and
    // five seconds, and therefore shows an hour part.
    const QList<CookTimer> timers{timer("a", "Mop the ribs", 600, now().addSecs(65), 1),
                                  timer("b", "Wrap", 3600, now().addSecs(3725), 0)};
    section->setState({timers, now(), CookTimerNotificationStatus::Ready, false});
    TabularLabel *first = find<TabularLabel>("cook-timer-value-a");
    EXPECT_EQ(first->text(), QStringLiteral("1:05"));
    EXPECT_EQ(find<TabularLabel>("cook-timer-value-b")->text(), QStringLiteral("1:02:05"));
    EXPECT_EQ(find("cook-timer-a")->accessibleName(), QStringLiteral("Mop the ribs timer has 1:05 remaining."));
    // The host is never shown in this test, so visibility is asked relative to it; `isVisible`
    // would be false for everything.
    EXPECT_FALSE(find<QLabel>("cook-timers-empty")->isVisibleTo(&host));
    // The object name of the notification line ends in the status, so finding it also proves which
    // status is shown.
    EXPECT_TRUE(find("cook-timer-notification-ready"));

    section->setState({timers, now().addSecs(1), CookTimerNotificationStatus::Ready, false});
    EXPECT_EQ(find<TabularLabel>("cook-timer-value-a"), first) << "a tick rebuilt the tile";
    EXPECT_EQ(first->text(), QStringLiteral("1:04"));

    // Exactly at the deadline the timer already counts as expired and does not show 0:00. The last
    // flag marks the section as busy, which locks both adding and removing.
    section->setState({timers, now().addSecs(65), CookTimerNotificationStatus::Failed, true});
    EXPECT_EQ(first->text(), QStringLiteral("EXPIRED"));
    EXPECT_EQ(first->tone(), TabularLabel::Tone::Error);
    EXPECT_EQ(find("cook-timer-a")->accessibleName(), QStringLiteral("Mop the ribs timer expired."));
    EXPECT_EQ(find<QLabel>("cook-timer-notification-failed")->text(),
              QStringLiteral("The system notification could not be scheduled. The timer was still saved and "
                             "continues in the app."));
    EXPECT_FALSE(find<QPushButton>("cook-remove-timer-a")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("cook-add-timer")->isEnabled());

    QSignalSpy removed(section, &TimerSection::removeRequested);
    section->setState({{timers[1]}, now().addSecs(66), CookTimerNotificationStatus::Ready, false});
    // Looked up directly, because `find` would report the expected absence as a failure. No events
    // run in between, so the tile must be gone as soon as `setState` returns.
    EXPECT_EQ(host.findChild<QWidget *>(QStringLiteral("cook-timer-a")), nullptr);
    QTest::mouseClick(find<QPushButton>("cook-remove-timer-b"), Qt::LeftButton);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][0].toString(), QStringLiteral("b"));
}

TEST_F(TimerWidgetsTest, WithoutTimersTheSectionSaysSo)
{
    auto *section = new TimerSection(&host);
    section->setState({{}, now(), CookTimerNotificationStatus::NotRequested, false});
    EXPECT_TRUE(find<QLabel>("cook-timers-empty")->isVisibleTo(&host));
    EXPECT_EQ(find<QLabel>("cook-timers-empty")->text(), QStringLiteral("There are no timers for this cook yet."));
    EXPECT_TRUE(find("cook-timer-notification-notRequested"));
}

TEST_F(TimerWidgetsTest, AddTimerAsksAndSendsTheDraft)
{
    host.show();
    auto *section = new TimerSection(&host);
    section->setState({{}, now(), CookTimerNotificationStatus::Ready, false});
    // The section was added to a host already on screen and stays hidden without this call.
    section->show();
    QSignalSpy drafted(section, &TimerSection::timerDrafted);
    QTest::mouseClick(find<QPushButton>("cook-add-timer"), Qt::LeftButton);
    find<QLineEdit>("cook-timer-label")->setText(QStringLiteral("Rest"));
    QTest::mouseClick(find<QPushButton>("cook-timer-create"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(drafted.size(), 1);
    // The minutes field was left untouched, so the 5 minutes are the dialog's preset.
    EXPECT_EQ(drafted[0][0].value<TimerDraft>(), (TimerDraft{QStringLiteral("Rest"), 5min}));
}

TEST_F(TimerWidgetsTest, DueSignalOffersRepeatByItsOwnLengthAndNoSecondFiveMinuteButton)
{
    auto *card = new NextInterventionCard(&host);
    host.show();
    // Due one second longer than the other timer, so this is the signal the card names while the
    // count covers both.
    const CookTimer fiveMinutes = timer("a", "Rest", 300, now().addSecs(-2));
    const CookTimer tenMinutes = timer("b", "Flip", 600, now().addSecs(-1));
    card->setState({CookIntervention::fromTimers(now(), {fiveMinutes, tenMinutes}), false});

    EXPECT_EQ(find<TabularLabel>("cook-next-intervention-value")->text(), QStringLiteral("NOW"));
    EXPECT_EQ(find<QLabel>("cook-next-intervention-label")->text(), QStringLiteral("Check now: Rest"));
    EXPECT_EQ(find<QLabel>("cook-next-intervention-due-count")->text(),
              QStringLiteral("2 manual signals need attention"));
    EXPECT_EQ(find("cook-next-intervention")->accessibleName(),
              QStringLiteral("The Rest manual signal has expired. 2 signals need attention."));
    EXPECT_EQ(find<QPushButton>("cook-next-intervention-repeat")->text(), QStringLiteral("Repeat in 5\u00a0min"));
    // Repeating by the timer's own 300 seconds already means five minutes, so a separate
    // five-minute button would offer the same thing twice.
    EXPECT_FALSE(find<QPushButton>("cook-next-intervention-snooze")->isVisible());
    EXPECT_EQ(card->findChild<TimerPictogram *>()->tone(), TabularLabel::Tone::Error);

    QSignalSpy repeat(card, &NextInterventionCard::repeatRequested);
    QSignalSpy acknowledge(card, &NextInterventionCard::acknowledgeRequested);
    // Pressed as it comes, the signal takes the press for one aimed at what
    // stood there before it.
    QTest::mouseClick(find<QPushButton>("cook-next-intervention-acknowledge"), Qt::LeftButton);
    // The press clock has not moved since the card appeared, so this press is dropped.
    EXPECT_TRUE(acknowledge.isEmpty());
    letAMomentPass();
    QTest::mouseClick(find<QPushButton>("cook-next-intervention-repeat"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("cook-next-intervention-acknowledge"), Qt::LeftButton);
    ASSERT_EQ(repeat.size(), 1);
    EXPECT_EQ(repeat[0][0].toString(), QStringLiteral("a"));
    // The spy holds milliseconds; the comparison converts units, so 300 s matches 300000 ms.
    EXPECT_EQ(repeat[0][1].value<std::chrono::milliseconds>(), 300s);
    ASSERT_EQ(acknowledge.size(), 1);

    // With a length of ten minutes the two choices differ and the five-minute button appears. The
    // card is busy at the same time, so the button is visible but disabled.
    card->setState({CookIntervention::fromTimers(now(), {tenMinutes}), true});
    EXPECT_EQ(find<QLabel>("cook-next-intervention-due-count")->text(),
              QStringLiteral("1 manual signal needs attention"));
    EXPECT_EQ(find<QPushButton>("cook-next-intervention-repeat")->text(), QStringLiteral("Repeat in 10\u00a0min"));
    EXPECT_TRUE(find<QPushButton>("cook-next-intervention-snooze")->isVisible());
    EXPECT_FALSE(find<QPushButton>("cook-next-intervention-snooze")->isEnabled());
}

TEST_F(TimerWidgetsTest, UpcomingSignalCountsDownThenTurnsDue)
{
    auto *card = new NextInterventionCard(&host);
    host.show();
    const CookTimer flip = timer("a", "Flip", 600, now().addSecs(2));
    card->setState({CookIntervention::fromTimers(now(), {flip}), false});
    auto *value = find<TabularLabel>("cook-next-intervention-value");
    EXPECT_EQ(value->text(), QStringLiteral("0:02"));
    EXPECT_EQ(find("cook-next-intervention")->accessibleName(),
              QStringLiteral("The next manual signal is Flip, in 0:02."));
    EXPECT_FALSE(find<QPushButton>("cook-next-intervention-repeat")->isVisible());
    EXPECT_FALSE(find<QLabel>("cook-next-intervention-due-count")->isVisible());
    EXPECT_EQ(card->findChild<TimerPictogram *>()->tone(), TabularLabel::Tone::Tertiary);

    // The time moves on by the two seconds that were left. Reaching the deadline is enough to turn
    // the signal due.
    card->setState({CookIntervention::fromTimers(now().addSecs(2), {flip}), false});
    // The label has to be the same object, so the change from countdown to "NOW" happens in place.
    EXPECT_EQ(find<TabularLabel>("cook-next-intervention-value"), value);
    EXPECT_EQ(value->text(), QStringLiteral("NOW"));
    EXPECT_EQ(card->findChild<TimerPictogram *>()->tone(), TabularLabel::Tone::Error);

    // Without a next signal the card hides entirely instead of showing an empty text.
    card->setState({std::nullopt, false});
    EXPECT_FALSE(card->isVisible());
}

} // namespace
