#include "input_in_loop.h"
#include "support/ui_test_setup.h"
#include "ui/planner/planner_screen.h"
#include "ui/planner_hub/hub_fakes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace input_in_loop;

QString focusName()
{
    const QWidget *focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QStringLiteral("nothing");
}

// The focus holds inside the visible widget `part`, on anything but `gone`.
std::function<bool()> focusInside(const QString &part, const QString &gone)
{
    return [part, gone] {
        QWidget *scope = shown(part);
        QWidget *focused = QApplication::focusWidget();
        return scope && focused && scope->isAncestorOf(focused) && focused->isVisible()
               && focused->objectName() != gone && !shown(gone);
    };
}

// A real planner page: the dialog's opener goes away with what it confirmed,
// and the focus stays in its part of the page instead of going to the page's
// first control.
class PlannerOpenerGoneTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(); }

    void open()
    {
        screen = std::make_unique<PlannerScreen>(
            PlannerScreenDependencies{plans, planReminders, events, eventReminders, nullptr, cookLog, clock});
        screen->resize(1100, 900);
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }

    Journal journal = std::make_shared<QStringList>();
    std::shared_ptr<HubPlans> plans = std::make_shared<HubPlans>(journal);
    std::shared_ptr<HubEvents> events = std::make_shared<HubEvents>(journal);
    std::shared_ptr<HubCookLog> cookLog = std::make_shared<HubCookLog>();
    std::shared_ptr<HubPlanReminders> planReminders = std::make_shared<HubPlanReminders>(journal);
    std::shared_ptr<HubEventReminders> eventReminders = std::make_shared<HubEventReminders>(journal);
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(hubAt(12));
    std::unique_ptr<PlannerScreen> screen;
};

TEST_F(PlannerOpenerGoneTest, DeletingAGrillEventLeavesTheFocusInTheSection)
{
    struct Case
    {
        const char *what;
        QStringList eventIds;
    };
    const Case cases[] = {
        {"an event card follows", {QStringLiteral("e"), QStringLiteral("f")}},
        {"the only event", {QStringLiteral("e")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        plans->plans.clear();
        events->events.clear();
        int hour = 17;
        for (const QString &id : c.eventIds) {
            plans->plans.push_back(hubPlan(id + QStringLiteral("1"), hubAt(hour)));
            plans->plans.push_back(hubPlan(id + QStringLiteral("2"), hubAt(hour)));
            events->events.push_back(hubEvent(id, {id + QStringLiteral("1"), id + QStringLiteral("2")}, hubAt(hour)));
            ++hour;
        }
        open();
        const QString opener = QStringLiteral("grill-event-delete-e");
        ASSERT_TRUE(QTest::qWaitFor(showing(opener)));
        shown(opener)->setFocus(Qt::TabFocusReason);
        const QString stuck = playInsideLoop(
            {
                {"the delete button has the focus", focusedOn(opener), pressKey(Qt::Key_Space)},
                {"the question shows", showing(QStringLiteral("grill-event-delete-confirm")),
                 pressKey(Qt::Key_Return)},
            },
            focusInside(QStringLiteral("serving-plans-section"), opener));
        EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString() << "; focus on " << focusName().toStdString();
        EXPECT_TRUE(journal->contains(QStringLiteral("event-delete e")));
        screen.reset();
    }
}

} // namespace
