/*
 * Tests the timing plan sheet at two levels. The first fixture runs the view model over a SQLite
 * repository, a fake notification facility and a manual clock, and checks what is stored and which
 * reminder is pending after a save. The second adds a host window and works the real widgets by
 * mouse, keyboard and wheel. Loading, switching the reminder and layout finish through the event
 * loop, so widget tests wait for a condition or deliver posted events before they measure. The
 * clock starts at local noon, from which the default serving time of 14:30 follows.
 */
#include "core/clock.h"
#include "data/notifications/fake_notification_facility.h"
#include "data/repositories/sqlite_timing_plan_repository.h"
#include "data/services/notifications/local_cook_timer_notification_service.h"
#include "data/timing/store_fixture.h"
#include "support/ui_test_setup.h"
#include "support/utf8.h"
#include "ui/planner/view_models/timing_plan_sheet_view_model.h"
#include "ui/planner/widgets/timing_plan_sheet.h"
#include "support/unowned.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

namespace {

QDateTime localAt(int hour, int minute) { return QDateTime(QDate(2030, 6, 14), QTime(hour, minute), Qt::LocalTime); }

// Two hours are added first, then the time moves to the next half hour, strictly later. 21:40
// becomes 23:40 and so midnight of the next day. 12:00 becomes 14:00, already on a half hour, and
// still moves on to 14:30. 12:29:59 gives 14:30 as well, while 12:30 gives 15:00.
TEST(ProposedServingTime, MovesTwoHoursAheadToTheNextHalfHour)
{
    EXPECT_EQ(proposedServingTime(localAt(21, 40)), QDateTime(QDate(2030, 6, 15), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(proposedServingTime(localAt(21, 10)), localAt(23, 30));
    EXPECT_EQ(proposedServingTime(localAt(12, 0)), localAt(14, 30));
    EXPECT_EQ(proposedServingTime(localAt(12, 29).addSecs(59)), localAt(14, 30));
    EXPECT_EQ(proposedServingTime(localAt(12, 30)), localAt(15, 0));
}

class TimingPlanSheetTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // The base must run first, as the repository below is built on its database. That is also
        // why plans and notifications are set here and not where they are declared.
        StoreTest::SetUp();
        prepareUiForTest();
        plans = std::make_shared<SqliteTimingPlanRepository>(database);
        notifications = std::make_shared<LocalCookTimerNotificationService>(unowned(facility), clock);
    }

    std::unique_ptr<TimingPlanSheetViewModel> openModel()
    {
        auto model = std::make_unique<TimingPlanSheetViewModel>(
            s("recipe-1"), LocalizedText({{s("en"), s("Ribs")}}, s("en")),
            TimingPlanSheetViewModel::Dependencies{plans, notifications, clock});
        // Runs the load to its end, so tests receive a model whose fields and status are already
        // filled in.
        runTask(model->load());
        return model;
    }

    // The id depends on the recipe alone, so an earlier reminder and a new one for the same recipe
    // share it.
    int reminderId() const { return notificationIdForTimingPlan(s("recipe-1")); }

    FakeNotificationFacility facility;
    // Kept as the UTC instant of local noon, so the expected local times hold in whatever time
    // zone the tests run.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(localAt(12, 0).toUTC());
    std::shared_ptr<SqliteTimingPlanRepository> plans;
    std::shared_ptr<LocalCookTimerNotificationService> notifications;
};

TEST_F(TimingPlanSheetTest, RefusesWhatTheFieldsCannotPlan)
{
    auto model = openModel();
    ASSERT_TRUE(model->draft());
    EXPECT_EQ(model->status(), CookTimerNotificationStatus::Ready);

    // Only the minimum is changed. The maximum the sheet opened with is below 30, so the pair no
    // longer fits and there is no draft to save.
    model->setText(TimingPlanField::PreparationMinimum, s("30"));
    EXPECT_FALSE(model->draft());
    EXPECT_FALSE(runTask(model->save()));
    EXPECT_EQ(model->error(), TimingPlanSheetError::MaximumBelowMinimum);

    model->setText(TimingPlanField::PreparationMinimum, s("20"));
    // The four maxima come to 3000 minutes, or 50 hours. No draft comes of them, and the error of
    // the earlier refusal gives way to the new one.
    model->setText(TimingPlanField::PreparationMaximum, s("1000"));
    model->setText(TimingPlanField::HeatingMaximum, s("1000"));
    model->setText(TimingPlanField::CookingMaximum, s("900"));
    model->setText(TimingPlanField::RestingMaximum, s("100"));
    EXPECT_FALSE(model->draft());
    EXPECT_FALSE(runTask(model->save()));
    EXPECT_EQ(model->error(), TimingPlanSheetError::InvalidNumber);

    // Zero is not an accepted minimum for cooking, and the model marks the field itself besides
    // refusing the save.
    model->setText(TimingPlanField::CookingMinimum, s("0"));
    EXPECT_FALSE(runTask(model->save()));
    EXPECT_TRUE(model->isFieldInvalid(TimingPlanField::CookingMinimum));
    // None of the three refused saves may have left a plan behind.
    EXPECT_EQ(runTask(plans->load(s("recipe-1"))), std::nullopt);
}

TEST_F(TimingPlanSheetTest, SchedulesTheReminderAtTheCautiousStartWithBuffer)
{
    auto model = openModel();
    runTask(model->setReminder(true));
    // The longer maximum must move the reminder, which shows that it is reckoned from the maxima
    // and not from the minima.
    model->setText(TimingPlanField::CookingMaximum, s("45"));

    ASSERT_TRUE(runTask(model->save()));

    const auto stored = runTask(plans->load(s("recipe-1")));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->reminderEnabled());
    ASSERT_TRUE(facility.pendingById.contains(reminderId()));
    // Serving 14:30 less 10 + 45 + 20 + 20 minutes of work and 15 of buffer.
    EXPECT_EQ(facility.pendingById.value(reminderId()).dueAt, localAt(12, 40).toUTC());
}

TEST_F(TimingPlanSheetTest, AFailedReminderKeepsThePlanWithoutOneAndNoEarlierReminderPending)
{
    // Stands for a reminder left by an earlier save of the same recipe.
    facility.addPending(reminderId());
    auto model = openModel();
    runTask(model->setReminder(true));
    // Set after the switch is turned on, so that the save is what meets the failure.
    facility.failSchedule = true;

    // The result is false although the plan is stored: the caller learns that the reminder failed,
    // and the plan itself is not lost.
    EXPECT_FALSE(runTask(model->save()));

    const auto stored = runTask(plans->load(s("recipe-1")));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->reminderEnabled());
    // Were the old reminder left pending, it would still go off for a plan that is now stored as
    // having none.
    EXPECT_FALSE(facility.pendingById.contains(reminderId()));
    EXPECT_EQ(model->error(), TimingPlanSheetError::ReminderFailed);
    EXPECT_FALSE(model->isReminderEnabled());
    EXPECT_EQ(model->status(), CookTimerNotificationStatus::Failed);
    // The saving flag must be cleared on the failing path too, not just after a success.
    EXPECT_FALSE(model->isSaving());
}

TEST_F(TimingPlanSheetTest, SavingWithTheSwitchOffWithdrawsTheEarlierReminder)
{
    facility.addPending(reminderId());
    // The reminder switch starts off and is not touched, so the save has to withdraw what is
    // pending without being told to.
    auto model = openModel();

    ASSERT_TRUE(runTask(model->save()));

    EXPECT_FALSE(facility.pendingById.contains(reminderId()));
}

TEST_F(TimingPlanSheetTest, TheSheetShowsTheLivePreviewAndTheMessages)
{
    QWidget host;
    host.resize(1280, 900);
    host.show();
    // The host is the sheet's parent and deletes it if it still exists when the host goes.
    auto *sheet = new TimingPlanSheet(&host, s("recipe-1"), LocalizedText({{s("en"), s("Ribs")}}, s("en")),
                                      TimingPlanSheetViewModel::Dependencies{plans, notifications, clock});
    sheet->open();
    // Opening only starts the load; the waiting lets the event loop finish it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->viewModel()->isLoading(); }));

    auto *preview = sheet->findChild<QWidget *>(s("timing-plan-preview"));
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    auto *start = sheet->findChild<QLabel *>(s("timing-plan-preview-value-0"));
    ASSERT_TRUE(start);
    // With the untouched defaults the start lies 95 minutes before serving: 14:30 less 1:35 is
    // 12:55.
    EXPECT_EQ(start->text(), s("6/14/2030 · 12:55"));
    EXPECT_TRUE(sheet->findChild<QLabel *>(s("timing-plan-reminder-ready")));
    // Every text of the sheet, the save button's included, reads as written.
    for (const QLabel *label : sheet->findChildren<QLabel *>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    // The serving buttons side by side on a wide form, one above the other on a narrow one.
    auto *date = sheet->findChild<QWidget *>(s("timing-plan-date"));
    auto *time = sheet->findChild<QWidget *>(s("timing-plan-time"));
    ASSERT_TRUE(date && time);
    // A resize reaches the form through later events, so the positions are polled rather than read
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return date->y() == time->y() && date->x() < time->x(); }));
    host.resize(480, 900);
    EXPECT_TRUE(QTest::qWaitFor([&] { return date->y() < time->y() && date->x() == time->x(); }));
    host.resize(1280, 900);

    // Without a draft the preview keeps its place, so "Save plan" stays
    // where it was; the fault is told at its field, not above the form.
    QWidget *save = sheet->findChild<QWidget *>(s("timing-plan-save"));
    // Settles the layout after the resize, since the position noted next is the measure for the
    // rest of the test.
    QCoreApplication::sendPostedEvents();
    const QPoint saveAt = save->mapTo(sheet, QPoint(0, 0));
    auto *minimum = sheet->findChild<QLineEdit *>(s("timing-plan-preparation"));
    // Typing replaces selected text; without the selection the digits would join those already
    // there.
    minimum->selectAll();
    QTest::keyClicks(minimum, s("30"));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(save->mapTo(sheet, QPoint(0, 0)), saveAt);
    QTest::mouseClick(save, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(sheet->viewModel()->error(), TimingPlanSheetError::MaximumBelowMinimum);
    // The save was refused, yet the general message stays hidden, because this fault belongs to a
    // field.
    EXPECT_FALSE(sheet->findChild<QLabel *>(s("timing-plan-error"))->isVisible());
    EXPECT_EQ(sheet->findChild<QLabel *>(s("timing-plan-preparation-maximum-help"))->text(),
              s("The maximum cannot be shorter than the minimum."));
    EXPECT_EQ(save->mapTo(sheet, QPoint(0, 0)), saveAt);
    sheet->reject();
}

// The sheet open over a window of `size`, loaded.
class OpenSheetTest : public TimingPlanSheetTest
{
protected:
    TimingPlanSheet *openSheet(QSize size)
    {
        host.resize(size);
        host.show();
        // Focus and typed keys depend on an active window, so the sheet is not opened until the
        // host has become one.
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        auto *opened = new TimingPlanSheet(&host, s("recipe-1"), LocalizedText({{s("en"), s("Ribs")}}, s("en")),
                                           TimingPlanSheetViewModel::Dependencies{plans, notifications, clock});
        opened->open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opened->viewModel()->isLoading(); }));
        // The loaded form lays itself out once the events it posted are
        // delivered: before, it stands squeezed into the loading page's size.
        QCoreApplication::sendPostedEvents();
        return opened;
    }

    // Replaces what a minute field holds, typed as a person does.
    static void typeInto(TimingPlanSheet *sheet, const QString &key, const QString &text)
    {
        // The key must name an existing field, as the result is not checked. The click gives the
        // field focus, Ctrl+A selects its content and the keys then replace it.
        auto *field = sheet->findChild<QLineEdit *>(key);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QCoreApplication::processEvents();
    }

    static QLabel *label(TimingPlanSheet *sheet, const QString &key) { return sheet->findChild<QLabel *>(key); }

    static QScrollArea *scrollOf(QWidget *widget)
    {
        QScrollArea *scroll = nullptr;
        // Climbs from the parent upwards and stops at the nearest scroll area, so the widget
        // itself is not considered. The result is null when there is none.
        for (QWidget *parent = widget->parentWidget(); parent && !scroll; parent = parent->parentWidget()) {
            scroll = qobject_cast<QScrollArea *>(parent);
        }
        return scroll;
    }

    // Whether `widget` lies wholly in the part of the sheet in view.
    static bool inView(TimingPlanSheet *sheet, QWidget *widget)
    {
        QScrollArea *scroll = scrollOf(widget);
        if (!scroll || !widget->isVisible()) {
            return false;
        }
        // The widget's corner is expressed in viewport coordinates, where the visible part starts
        // at (0, 0). A widget scrolled above the top gets a negative y, and one cut off at an edge
        // fails the containment as well.
        const QRect rect(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        return scroll->viewport()->rect().contains(rect) && sheet->isVisible();
    }

    // A member of the derived fixture is destroyed before those of its base, so a sheet still
    // parented here goes before the fixture's own clock, repository and service.
    QWidget host;
};

TEST_F(OpenSheetTest, AMaximumBelowItsMinimumIsToldAtTheMaximumAsItIsTyped)
{
    TimingPlanSheet *sheet = openSheet(QSize(1280, 900));
    QLabel *help = label(sheet, s("timing-plan-preparation-maximum-help"));
    ASSERT_TRUE(help);
    // The ordinary help text is noted before the fault replaces it, so its return can be checked.
    const QString helpText = help->text();

    typeInto(sheet, s("timing-plan-preparation"), s("30"));
    EXPECT_EQ(help->text(), s("The maximum cannot be shorter than the minimum."));
    EXPECT_FALSE(sheet->findChild<QWidget *>(s("timing-plan-preview"))->isVisible());

    // 45 is no longer below the minimum of 30, so both the message and the missing preview are put
    // right without a save.
    typeInto(sheet, s("timing-plan-preparation-maximum"), s("45"));
    EXPECT_EQ(help->text(), helpText);
    EXPECT_TRUE(sheet->findChild<QWidget *>(s("timing-plan-preview"))->isVisible());
    sheet->reject();
}

// The notice tells the current status under the switch, whether the switch
// is off (as the sheet opens), turned on or turned off again.
TEST_F(OpenSheetTest, TheNoticeOfTheCurrentStatusShowsWhetherTheSwitchIsOnOrOff)
{
    TimingPlanSheet *sheet = openSheet(QSize(1280, 900));
    QLabel *notice = label(sheet, s("timing-plan-reminder-ready"));
    ASSERT_TRUE(notice);
    QWidget *reminder = sheet->findChild<QWidget *>(s("timing-plan-reminder"));
    for (const bool on : {false, true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        // The sheet opens with the switch off, so the first pass clicks nothing; the next two
        // passes each click once.
        if (sheet->viewModel()->isReminderEnabled() != on) {
            QTest::mouseClick(reminder, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->viewModel()->isReminderEnabled() == on; }));
        }
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(), s("The precise local reminder is active."));
    }
    sheet->reject();
}

TEST_F(OpenSheetTest, AFailedSaveBringsWhatWentWrongIntoView)
{
    struct Case
    {
        const char *name;
        // Brings the open sheet, or the clock behind it, into the state that makes the save fail.
        std::function<void(TimingPlanSheet *)> spoil;
        const char *shown;   // the label that says what went wrong
        const char *focused; // the field that takes focus, if any
    };
    // The first fault belongs to a field, which is expected to take focus. In the second, six
    // hours take the clock from 12:00 to 18:00, past the serving time of 14:30 proposed at
    // opening. That message is the general one, so no field is named for focus.
    const Case cases[] = {
        {"a maximum below its minimum",
         [](TimingPlanSheet *sheet) { typeInto(sheet, s("timing-plan-preparation"), s("30")); },
         "timing-plan-preparation-maximum-help", "timing-plan-preparation-maximum"},
        {"a serving time gone by", [this](TimingPlanSheet *) { clock->advanceSeconds(6 * 3600); }, "timing-plan-error",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the sheet opens, because the sheet proposes its serving time from the
        // clock and a case may have moved it.
        clock->set(localAt(12, 0).toUTC());
        // Small enough that the save button and the message cannot be in view together, which the
        // test confirms before it clicks.
        TimingPlanSheet *sheet = openSheet(QSize(900, 560));
        ASSERT_TRUE(label(sheet, s(c.shown)));
        c.spoil(sheet);
        // Down to "Save plan" with the mouse wheel.
        QWidget *save = sheet->findChild<QWidget *>(s("timing-plan-save"));
        QWidget *viewport = scrollOf(save)->viewport();
        // A notch at a time, the sheet laying itself out between them.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
            // An angle delta of -120 is one notch of a common wheel, turned towards the user,
            // which scrolls down.
            QWheelEvent turn(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &turn);
            return inView(sheet, save);
        }));
        // If the message were already in view, finding it there after the click would prove
        // nothing.
        ASSERT_FALSE(inView(sheet, label(sheet, s(c.shown))));

        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return inView(sheet, label(sheet, s(c.shown))); }));
        if (c.focused) {
            EXPECT_EQ(QApplication::focusWidget(), sheet->findChild<QWidget *>(s(c.focused)));
        }
        sheet->reject();
        // Plain delivery of posted events leaves deferred deletions waiting. Asking for them by
        // type carries out those still posted, before the next case opens its own sheet over the
        // same host.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
