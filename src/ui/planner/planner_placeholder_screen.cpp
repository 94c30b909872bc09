/*
 * Builds a one-column page with a button that creates a grill event. The constructor lays out the
 * widgets, creates the view models and starts their loading; a click then runs newGrillEvent() as
 * a detached coroutine. That coroutine prefills an editor from the view models, waits for its
 * result, stores it through _events and reports the outcome in a message bar. Since the screen can
 * be destroyed during either wait, the coroutine checks a QPointer before touching members again.
 */
#include "ui/planner/planner_placeholder_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/timing_plan_mark.h"
#include "ui/planner/planner_texts.h"
#include "ui/planner/view_models/grill_events_view_model.h"
#include "ui/planner/view_models/planner_grill_profile_view_model.h"
#include "ui/planner/view_models/timing_plan_sheet_view_model.h"
#include "ui/planner/view_models/timing_plans_view_model.h"
#include "ui/planner/widgets/grill_event_editor_dialog.h"
#include "ui/planner/widgets/planner_controls.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace t = texts::planner;

namespace {

constexpr int columnWidth = 720;
constexpr int markSize = 58;

} // namespace

PlannerPlaceholderScreen::PlannerPlaceholderScreen(PlannerPlaceholderDependencies dependencies, QWidget *parent)
    : QWidget(parent)
    , _clock(dependencies.clock)
{
    setObjectName(QStringLiteral("planner-screen"));
    const ThemeMetrics &m = appTheme().metrics;
    const PageScaffold scaffold = makePageScaffold(this, QStringLiteral("planner-scroll"), columnWidth,
                                                   QMargins(m.spaceXl, m.spaceXl + 4, m.spaceXl, m.spaceXxl));
    QVBoxLayout *column = scaffold.layout;
    column->setSpacing(m.spaceL);
    column->addWidget(new TimingPlanMark(markSize, scaffold.column), 0, Qt::AlignLeft);
    _title = plannerLabel(scaffold.column, TextStyle::HeadlineMedium);
    column->addWidget(_title);
    _note = plannerLabel(scaffold.column, TextStyle::BodyMedium, TextTone::Variant);
    column->addWidget(_note);
    _newEvent = new QPushButton(scaffold.column);
    _newEvent->setObjectName(QStringLiteral("planner-new-grill-event"));
    // Nothing awaits the coroutine, so it has to handle the screen's destruction and a failed save
    // itself.
    connect(_newEvent, &QPushButton::clicked, this, [this] { detach(newGrillEvent()); });
    column->addWidget(_newEvent, 0, Qt::AlignLeft);
    column->addStretch(1);

    _plans = new TimingPlansViewModel(dependencies.plans, dependencies.notifications, dependencies.clock, this);
    _events = new GrillEventsViewModel(dependencies.events, dependencies.clock, this);
    // Grill profiles are optional: without a repository _grills stays null and the editor opens
    // without grill defaults. The load is not awaited, so a quick click works with whatever
    // profiles are there by then.
    if (dependencies.grillProfiles) {
        _grills = new PlannerGrillProfileViewModel(dependencies.grillProfiles, this);
        detach(_grills->load());
    }
    _plans->load();
    _events->load();
    // Needs the labels and the button to exist, as it gives them their first texts.
    retranslate();
}

PlannerPlaceholderScreen::~PlannerPlaceholderScreen()
{
    // Runs while both view models still exist; as children of this widget they are deleted later,
    // in the base class destructor.
    _plans->dispose();
    _events->dispose();
}

QCoro::Task<> PlannerPlaceholderScreen::newGrillEvent()
{
    QPointer<PlannerPlaceholderScreen> self(this);
    GrillEventEditorInput input;
    input.plans = _plans->plans();
    if (_grills) {
        input.grillProfiles = _grills->profiles();
        if (const auto &primary = _grills->primaryProfile()) {
            // Keeps the zone count between 1 and the event maximum, so a profile with 0 zones is
            // offered as 1. The same number serves as total capacity and as the single initial
            // grill's zones, which keeps the two equal.
            const int zones = std::clamp(primary->cookingZones(), 1, GrillEvent::maximumCapacity);
            input.initialCookingCapacity = zones;
            input.initialGrills.emplace_back(primary->grillId(), primary->name(), zones);
        }
    }
    input.initialName = localized(t::sharedGrillName);
    // The first stored plan sets the proposed serving time; with no plans it is worked out from
    // the current local time and converted back to UTC.
    input.initialServingAt = input.plans.empty() ? proposedServingTime(_clock->nowUtc().toLocalTime()).toUTC()
                                                 : input.plans.front().servingAtUtc();
    input.confirmKey = QStringLiteral("grill-event-create-confirm");
    // Stays disabled while the editor is open, so a second click can't open another one. It is
    // enabled again on cancel too, before the result is looked at.
    _newEvent->setEnabled(false);
    auto editor = showGrillEventEditor(this, std::move(input));
    const std::optional<GrillEventEditorResult> result = co_await std::move(editor);
    if (!self) {
        co_return;
    }
    _newEvent->setEnabled(true);
    if (!result) {
        co_return;
    }
    GrillEventRepository::NewEvent values{result->name,
                                          result->servingAtUtc,
                                          result->cookingCapacity,
                                          result->preparationCapacity,
                                          result->preparationStationNames,
                                          result->recipeIds,
                                          result->grills,
                                          result->recipeGrillAssignments,
                                          result->recipeGrillZoneAssignments};
    // Carries the outcome out of the try block, so success and failure share one message and one
    // check that the screen still exists.
    bool saved = true;
    try {
        auto create = _events->create(std::move(values));
        co_await std::move(create);
    } catch (...) {
        saved = false;
    }
    if (self) {
        MessageBar::showMessage(self, localized(saved ? t::grillEventSaved : t::grillEventSaveFailed));
    }
}

void PlannerPlaceholderScreen::retranslate()
{
    _title->setText(localized(t::plannerTitle));
    _note->setText(localized(t::plannerNote));
    _newEvent->setText(localized(t::newGrillEvent));
}

void PlannerPlaceholderScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
