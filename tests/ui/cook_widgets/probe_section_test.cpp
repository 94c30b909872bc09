/*
 * Runs the probe section through whole states and checks its channel tiles, target texts, entry
 * dialogs, attention forecast and the switch for keeping heat curves. A test usually sets a state,
 * lets pending events settle, finds widgets by object name and then reads or clicks them, with
 * spies on the section catching what it sends. Several tests hold on to a widget pointer across
 * updates, which requires the section to update that widget in place. Time moves only through the
 * `now` field of the state.
 */
#include "cook_widget_fixtures.h"

#include "support/ui_test_setup.h"
#include "ui/cook/widgets/cook_dialogs.h"
#include "ui/cook/widgets/probe_attention_forecast_card.h"
#include "ui/cook/widgets/probe_section.h"
#include "ui/core/widgets/probe_history_chart.h"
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

// Two spellings of one channel: the target buttons and target line append this key unchanged,
// while the tile's object name joins the parts with single dashes.
const QString coreKey = QStringLiteral("combustion::probe-7::core");
const QString coreTile = QStringLiteral("cook-probe-combustion-probe-7-core");

class ProbeSectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        host.resize(900, 1400);
        section = new ProbeSection(&host);
        section->resize(900, 1400);
        host.show();
    }

    // Lets queued shows and deferred deletes run, as the event loop would.
    static void settle()
    {
        QCoreApplication::processEvents();
        // `processEvents` alone does not carry out `deleteLater` here, because no event loop is
        // running. Without this line a closed dialog could still be found under the name that the
        // next dialog uses.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Pass `in` to search inside one tile. Names such as `cook-probe-status` occur in each of
    // several tiles, and a search from the host would return just one of them.
    template<typename T = QWidget>
    T *find(const QString &name, QWidget *in = nullptr)
    {
        T *widget = (in ? in : &host)->findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    // Every visible label's text in `tile`, in order.
    QStringList shownTexts(QWidget *tile)
    {
        QStringList texts;
        for (QLabel *label : tile->findChildren<QLabel *>()) {
            // Hidden labels keep their text, so they are skipped; otherwise a check that some text
            // is absent could fail on a label nobody sees.
            if (label->isVisibleTo(&host)) {
                texts << label->text();
            }
        }
        return texts;
    }

    QWidget host;
    ProbeSection *section = nullptr;
};

TEST_F(ProbeSectionTest, ManualChannelIsNeverShownAsLive)
{
    ProbeSectionState state;
    state.now = now();
    state.acceptsManualReadings = true;
    // The observation is 40 seconds old and marked as aging, which the tile words as "Delayed".
    state.channels.push_back(ProbeChannelState{
        channel(TemperatureProbeTransport::Manual, TemperatureProbeReadingKind::FoodCore, 63.5, now().addSecs(-40)),
        TemperatureProbeFreshness::Aging, false, std::nullopt, {}, std::nullopt});
    section->setState(state);
    settle();

    QWidget *tile = find(QStringLiteral("cook-probe-pyrello-manual-manual-core"));
    EXPECT_EQ(find<TabularLabel>(QStringLiteral("cook-probe-temperature"), tile)->text(),
              QStringLiteral("63.5\u00a0°C"));
    // The count compares whole label texts, so two separate visible labels must say that the value
    // was observed by hand.
    EXPECT_EQ(shownTexts(tile).count(QStringLiteral("Manual observation")), 2);
    EXPECT_TRUE(shownTexts(tile).contains(QStringLiteral("Delayed")));
    EXPECT_FALSE(shownTexts(tile).contains(QStringLiteral("Live provider reading")));
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("63.5\u00a0°C, Manual observation"));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("cook-probe-target-set-pyrello-manual::manual::core"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("cook-probe-history-pyrello-manual::manual::core"))->isVisible());
    EXPECT_FALSE(find<QLabel>(QStringLiteral("cook-probe-empty"))->isVisible());
}

TEST_F(ProbeSectionTest, LinkStateDecidesBetweenLiveAndFreshnessAndKindsNameTheSource)
{
    ProbeSectionState state;
    state.now = now();
    // Same freshness as the third channel, but with the flag behind it false, so the status falls
    // back to "Fresh".
    state.channels.push_back(ProbeChannelState{
        channel(TemperatureProbeTransport::Bluetooth, TemperatureProbeReadingKind::FoodCore, 60, now()),
        TemperatureProbeFreshness::Fresh, false, std::nullopt, {}, std::nullopt});
    state.channels.push_back(ProbeChannelState{channel(TemperatureProbeTransport::Bluetooth,
                                                       TemperatureProbeReadingKind::Unknown, 90, now(),
                                                       QStringLiteral("tip")),
                                               TemperatureProbeFreshness::Lost, false, std::nullopt, {}, std::nullopt});
    // Here the flag is true, and the status reads as live instead of naming the freshness.
    state.channels.push_back(ProbeChannelState{
        channel(TemperatureProbeTransport::Bluetooth, TemperatureProbeReadingKind::Ambient, 110, now(),
                QStringLiteral("ambient"), TemperatureProbeBatteryState::Charging),
        TemperatureProbeFreshness::Fresh, true, std::nullopt, {}, std::nullopt});
    section->setState(state);
    settle();

    EXPECT_EQ(find<QLabel>(QStringLiteral("cook-probe-status"), find(coreTile))->text(), QStringLiteral("Fresh"));
    QWidget *tip = find(QStringLiteral("cook-probe-combustion-probe-7-tip"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("cook-probe-status"), tip)->text(), QStringLiteral("Signal lost"));
    EXPECT_TRUE(shownTexts(tip).contains(QStringLiteral("Combustion · Tip sensor")));
    QWidget *ambient = find(QStringLiteral("cook-probe-combustion-probe-7-ambient"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("cook-probe-status"), ambient)->text(),
              QStringLiteral("Live provider reading"));
    EXPECT_TRUE(shownTexts(ambient).contains(QStringLiteral("Combustion · Cooking environment")));
    EXPECT_TRUE(shownTexts(ambient).contains(QStringLiteral("Charging")));
    // The button exists in the ambient tile but is hidden, as is the target status, so an ambient
    // channel offers no way to set a target.
    EXPECT_FALSE(ambient->findChild<QPushButton *>(QStringLiteral("cook-probe-target-set-combustion::probe-7::ambient"))
                     ->isVisible());
    EXPECT_FALSE(ambient->findChild<ProbeTargetStatus *>()->isVisible());
}

TEST_F(ProbeSectionTest, TargetBlockReadsTheStateAndItsRemainingDegrees)
{
    ProbeSectionState state = activeProbes();
    section->setState(state);
    settle();
    // This pointer is read again after each later state and after the language change. The label
    // must therefore survive `settle`, which carries out pending deletes.
    auto *line = find<QLabel>(QStringLiteral("cook-probe-target-state-") + coreKey);
    // The fixture's target is 68.0, the value the edit dialog shows in a later test, so 4.0
    // remaining stands for a reading of 64.0.
    EXPECT_EQ(line->text(), QStringLiteral("Getting close — 4.0\u00a0°C remaining"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("cook-probe-target-notification-status"))->text(),
              QStringLiteral("A system alert is armed while the app and probe data stream remain active."));

    const TemperatureProbeTarget target(coreKey, 60.0);
    // A reading of 64.0 lies above the target of 60.0. The line then drops the degrees and asks
    // for a check.
    state.channels[0].assessment = TemperatureProbeTargetAssessment{target, TemperatureProbeTargetState::Reached, 64.0};
    section->setState(state);
    settle();
    EXPECT_EQ(line->text(), QStringLiteral("Target reached — check the food now."));
    // 68.0 minus 60.0 leaves 8.0, and the plain below-target state shows it without the "Getting
    // close" wording.
    state.channels[0].assessment = TemperatureProbeTargetAssessment{
        TemperatureProbeTarget(coreKey, 68.0), TemperatureProbeTargetState::BelowTarget, 60.0};
    // Without a requested alert the notification line disappears instead of showing another text.
    state.alertStatus = TemperatureProbeAlertNotificationStatus::NotRequested;
    section->setState(state);
    settle();
    EXPECT_EQ(line->text(), QStringLiteral("8.0\u00a0°C remaining"));
    EXPECT_FALSE(find<QLabel>(QStringLiteral("cook-probe-target-notification-status"))->isVisible());

    // Only the language changes; the section has to reword the line without receiving a new state.
    prepareUiForTest(QStringLiteral("hu"));
    EXPECT_EQ(line->text(), QStringLiteral("Még 8,0\u00a0°C van hátra"));
}

TEST_F(ProbeSectionTest, ATickKeepsTilesAndLeavesAnUnchangedCurveAlone)
{
    ProbeSectionState state = activeProbes();
    section->setState(state);
    settle();
    QWidget *tile = find(coreTile);
    auto *chart = tile->findChild<ProbeHistoryChart *>(QStringLiteral("cook-probe-history-paint"));
    ASSERT_NE(chart, nullptr);
    chart->grab();
    // The count is taken after a first grab, so the curve has been painted once and a further
    // render would show up as a difference.
    const int renders = chart->renderCount();

    // Nothing but the clock moves, as on an ordinary one-second tick.
    state.now = state.now.addSecs(1);
    section->setState(state);
    settle();
    chart->grab();
    // The same address after `settle` means the tile was kept and not replaced by a new one with
    // the same name.
    EXPECT_EQ(find(coreTile), tile);
    EXPECT_EQ(chart->renderCount(), renders);
    // 1440 samples a minute apart span 1439 minutes, which is 23 hours and 59 minutes.
    EXPECT_EQ(find<TabularLabel>(QStringLiteral("cook-probe-history-summary"), tile)->text(),
              QStringLiteral("1440 samples · 23\u00a0h 59\u00a0min"));
}

TEST_F(ProbeSectionTest, DialogsSendWhatWasEntered)
{
    ProbeSectionState state = activeProbes();
    // Without an assessment the channel has no target, so the tile offers "set" and the dialog
    // opens with an empty field.
    state.channels[0].assessment.reset();
    section->setState(state);
    settle();
    QSignalSpy targets(section, &ProbeSection::targetEntered);
    QSignalSpy readings(section, &ProbeSection::manualReadingEntered);
    QSignalSpy cleared(section, &ProbeSection::targetCleared);

    QTest::mouseClick(find<QPushButton>(QStringLiteral("cook-probe-target-set-") + coreKey), Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("cook-probe-target-value"))->text(), QString());
    // A decimal comma is accepted although the interface is in English, and arrives as 68.5.
    find<QLineEdit>(QStringLiteral("cook-probe-target-value"))->setText(QStringLiteral("68,5"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cook-probe-target-save")), Qt::LeftButton);
    // Also removes the closed dialog, so the lookups further down find the fields of the next one.
    settle();
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets[0][0].toString(), coreKey);
    EXPECT_EQ(targets[0][1].toDouble(), 68.5);

    // The full fixture brings the target back, which turns "set" into "edit" and fills the field
    // with 68.0.
    section->setState(activeProbes());
    settle();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cook-probe-target-edit-") + coreKey), Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("cook-probe-target-value"))->text(), QStringLiteral("68.0"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cook-probe-target-cancel")), Qt::LeftButton);
    settle();
    // Still the one entry from the first dialog: cancelling must not send the value again.
    EXPECT_EQ(targets.size(), 1);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cook-probe-target-clear-") + coreKey), Qt::LeftButton);
    // Clearing opens no dialog, so the signal is there directly after the click.
    ASSERT_EQ(cleared.size(), 1);

    QTest::mouseClick(find<QPushButton>(QStringLiteral("cook-probe-manual-add")), Qt::LeftButton);
    find<QLineEdit>(QStringLiteral("cook-probe-manual-value"))->setText(QStringLiteral("63,5"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cook-probe-manual-save")), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(readings.size(), 1);
    EXPECT_EQ(readings[0][0].toDouble(), 63.5);
}

TEST_F(ProbeSectionTest, ADialogClosingAfterTheSectionIsGoneSendsNothing)
{
    section->setState(activeProbes());
    settle();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cook-probe-manual-add")), Qt::LeftButton);
    // The dialog hangs below the host and not below the section, which is why it can outlive the
    // section.
    auto *dialog = host.findChild<TemperatureEntryDialog *>();
    ASSERT_NE(dialog, nullptr);
    // A child deleted by hand leaves its parent's list, so the host does not delete it a second
    // time. `section` must not be used from here to the end of the test; the next one gets a new
    // section from `SetUp`.
    delete section;
    dialog->findChild<QLineEdit *>(QStringLiteral("cook-probe-manual-value"))->setText(QStringLiteral("60"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cook-probe-manual-save")), Qt::LeftButton);
    QCoreApplication::processEvents();
    SUCCEED(); // no crash, nothing to receive it
}

TEST_F(ProbeSectionTest, ForecastPreparesATimerFromItsEarlierEdge)
{
    ProbeSectionState state = activeProbes();
    section->setState(state);
    settle();
    auto *card = find<ProbeAttentionForecastCard>(QStringLiteral("cook-probe-attention-forecast"));
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(find<TabularLabel>(QStringLiteral("cook-probe-attention-confidence"))->text(),
              QStringLiteral("Medium confidence · 12 samples over 9\u00a0minutes"));
    // The button is checked again after later states through this same pointer, so the card has to
    // update it in place.
    auto *draft = find<QPushButton>(QStringLiteral("cook-probe-attention-timer-draft"));
    EXPECT_TRUE(draft->isEnabled());

    QSignalSpy drafted(section, &ProbeSection::timerDrafted);
    QTest::mouseClick(draft, Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("cook-timer-label"))->text(), QStringLiteral("Check core temperature"));
    // The forecast window runs from 14 to 22 minutes, and the draft takes the earlier edge so that
    // the check does not come too late.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("cook-timer-minutes"))->text(), QStringLiteral("14"));
    // The first sentence is 69 UTF-16 units long, counting the invisible word joiner after the
    // dash and the no-break space. The rest of the help text is left unchecked.
    EXPECT_EQ(find<QLabel>(QStringLiteral("cook-timer-help"))->text().left(69).toStdString(),
              "The live trend currently shows an attention window of 14–\u206022\u00a0minutes.");
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cook-timer-create")), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(drafted.size(), 1);
    EXPECT_EQ(drafted[0][0].value<TimerDraft>(), (TimerDraft{QStringLiteral("Check core temperature"), 14min}));

    // Being busy disables the button but leaves it in view.
    state.isBusy = true;
    section->setState(state);
    settle();
    EXPECT_FALSE(draft->isEnabled());
    // While samples are still being collected there is no window to build a timer from, so the
    // button goes and the card stays.
    state.channels[0].forecast =
        TemperatureProbeAttentionForecast::withoutWindow(TemperatureProbeAttentionForecastStatus::CollectingSamples);
    section->setState(state);
    settle();
    EXPECT_TRUE(card->isVisible());
    EXPECT_FALSE(draft->isVisible());
    // Once attention is already needed, a forecast has nothing left to say and the whole card
    // hides.
    state.channels[0].forecast = TemperatureProbeAttentionForecast::withoutWindow(
        TemperatureProbeAttentionForecastStatus::AttentionAlreadyNeeded);
    section->setState(state);
    settle();
    EXPECT_FALSE(card->isVisible());
}

TEST_F(ProbeSectionTest, HeatCurveSwitchAsksButShowsOnlyTheStoredChoice)
{
    ProbeHistoryPersistenceControl control(&host);
    // As the checks below show, the three flags are the stored choice, a lock while work is going
    // on, and a failed save.
    control.setState(false, false, false);
    // The host is already on screen, so a child created now needs its own `show`.
    control.show();
    QSignalSpy toggled(&control, &ProbeHistoryPersistenceControl::persistenceToggled);
    auto *toggle = find<CookSwitch>(QStringLiteral("cook-probe-history-persistence"), &control);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_TRUE(toggled[0][0].toBool());
    // The click reports the wanted value, true, while the switch keeps showing the stored one
    // until a new state confirms it.
    EXPECT_FALSE(toggle->isOn());

    control.setState(false, false, true);
    EXPECT_TRUE(find<QLabel>(QStringLiteral("cook-probe-history-save-error"), &control)->isVisible());
    control.setState(true, true, false);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(find<QLabel>(QStringLiteral("cook-probe-history-save-error"), &control)->isVisible());
}

TEST_F(ProbeSectionTest, EmptyCardAndErrorLine)
{
    ProbeSectionState state;
    state.now = now();
    // The failure's own message must not appear; the line shows a translated text instead.
    state.probeFailure = Failure{FailureKind::Unreachable, QStringLiteral("the probe went quiet")};
    section->setState(state);
    settle();
    EXPECT_TRUE(find<QLabel>(QStringLiteral("cook-probe-empty"))->isVisible());
    EXPECT_EQ(find<QLabel>(QStringLiteral("cook-probe-error"))->text(),
              QStringLiteral("Probe data is temporarily unavailable. Try again."));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("cook-probe-error"))->isVisible());
    // This state does not accept manual readings, so the button for adding one stays away even
    // though the section is empty.
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("cook-probe-manual-add"))->isVisible());
    EXPECT_FALSE(section->discoveryPanel()->isVisible());
}

} // namespace
