/*
 * Shows one shared grill run as a card and carries out what the user does on it. The run is either
 * a saved event or a loose set of plans, and the optional event in the inputs decides which texts,
 * controls and object names appear. New inputs, a changed zone count or a new language lead to
 * rebuild, which throws the body away and builds it again from the inputs and the capacity. The
 * handlers are coroutines that wait through settle and check gone() before touching the card
 * again. An event is stored before its own reminder is scheduled or cancelled, so a failed write
 * leaves a pending reminder as it was.
 */
#include "ui/planner/widgets/shared_grill_run_card.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/settle.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "domain/services/multi_recipe_timing_engine.h"
#include "l10n/unit_text.h"
#include "routing/grill_event_timeline_location.h"
#include "routing/router.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/chip.h"
#include "ui/core/widgets/divider.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/core/widgets/page_box_layout.h"
#include "ui/core/widgets/planner_marks.h"
#include "ui/planner/texts/hub_texts.h"
#include "ui/planner/texts/planner_texts.h"
#include "ui/planner/view_models/grill_events_view_model.h"
#include "ui/planner/view_models/planner_grill_profile_view_model.h"
#include "ui/planner/view_models/timing_plans_view_model.h"
#include "ui/planner/widgets/grill_event_editor_dialog.h"
#include "ui/planner/widgets/planner_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace t = texts::planner_hub;

namespace {

constexpr int markSize = 52;
constexpr int confirmWidth = 420;

// Reduces the card's inputs to what the capacity depends on: the event, the primary profile and
// the number of plans. The constructor and setInputs both go through here, so old and new values
// are compared on the same terms.
SharedGrillRunCapacity::Inputs capacityInputs(const SharedGrillRunInputs &inputs)
{
    return {inputs.event, inputs.primary, static_cast<int>(inputs.runPlans.size())};
}

QPushButton *actionButton(QWidget *parent, const QString &key, const QString &text, const char *style)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setProperty("buttonStyle", QString::fromLatin1(style));
    return button;
}

// Drops the lane of each entry and keeps the container's own order, so the names can be joined
// into one line.
QStringList namesOf(const GrillEvent::StationNames &names)
{
    QStringList result;
    for (const auto &[lane, name] : names) {
        result << name;
    }
    return result;
}

// Stores the event with its reminder off.
QCoro::Task<GrillEventWriteResult> storeReminderOff(const ServingPlansDependencies &deps, const GrillEvent &event)
{
    GrillEventsViewModel::Update off;
    off.reminderEnabled = false;
    return deps.events->update(event, off);
}

// Moves the reminder of an event whose cooking capacity changed to the new
// start, or, when that start has passed, stores it off and cancels it rather
// than let it ring late. False when the event could not be stored; a failure
// of the reminder reaches the caller.
QCoro::Task<bool> followCapacityWithReminder(ServingPlansDependencies deps, GrillEvent event, int capacity,
                                         SharedPlans allPlans)
{
    // One reading of the clock serves both as the update time and as the limit for the start, so
    // the two cannot disagree.
    const QDateTime now = deps.clock->nowUtc();
    GrillEvent::Changes copyChanges;
    copyChanges.cookingCapacity = capacity;
    copyChanges.updatedAtUtc = now;
    // The caller's event still carries the old capacity, and the start depends on how many dishes
    // can cook at once. The start is therefore worked out from a copy with the new capacity, and
    // the same copy is handed to the reminder.
    GrillEvent copy = event.copyWith(copyChanges);
    const std::optional<QDateTime> start = grillEventStart(copy, *allPlans);
    // A start equal to now counts as passed. With now at 17:00, a start of 17:30 is scheduled,
    // while 17:00 or 16:45 falls through to switching the reminder off, as does an event without a
    // computable start.
    if (start && *start > now) {
        auto schedule = deps.eventReminders->scheduleGrillEvent(copy, Localization::instance().locale(), *start);
        co_await std::move(schedule);
        co_return true;
    }
    const GrillEventWriteResult off = co_await storeReminderOff(deps, copy);
    // Leaves before the cancelling, so an event that is still stored with its reminder on keeps
    // the pending one.
    if (off == GrillEventWriteResult::Failed) {
        co_return false;
    }
    co_await deps.eventReminders->cancelGrillEvent(event.eventId());
    co_return true;
}

// Switches the event's reminder on: the plan reminders of its recipes off,
// the event stored with its reminder, the reminder scheduled at `start`.
// False when the event could not be stored; other failures reach the caller.
QCoro::Task<bool> switchEventReminderOn(ServingPlansDependencies deps, GrillEvent event, QDateTime now,
                                        QDateTime start)
{
    // Runs first, so the recipes do not ring through their own plans as well as through the event.
    // An exception here leaves the event untouched, as nothing has been stored for it yet.
    co_await deps.plans->disableReminders(event.recipeIds());
    GrillEventsViewModel::Update onUpdate;
    onUpdate.reminderEnabled = true;
    const GrillEventWriteResult stored = co_await deps.events->update(event, onUpdate);
    if (stored == GrillEventWriteResult::Failed) {
        co_return false;
    }
    // `event` is the copy from before the write and still says the reminder is off, so the
    // scheduler gets a copy that matches what was just stored.
    GrillEvent::Changes changes;
    changes.reminderEnabled = true;
    changes.updatedAtUtc = now;
    auto schedule =
        deps.eventReminders->scheduleGrillEvent(event.copyWith(changes), Localization::instance().locale(), start);
    co_await std::move(schedule);
    co_return true;
}

} // namespace

// Takes the widget out of its parent and layout at once but deletes it only from the event loop. A
// rebuild can start inside the clicked signal of a chip that belongs to the old body, and deleting
// that chip directly would destroy the sender while its signal is still running. Null is accepted
// and ignored.
void discardLater(QWidget *widget)
{
    if (widget) {
        widget->setParent(nullptr);
        widget->deleteLater();
    }
}

// Asks first, then removes the event, then cancels its reminder. `asker` supplies the window for
// the dialog and the message, and it is used after a wait only once gone() has been ruled out.
// Dependencies and event come by value, so they live in the coroutine however long the dialog
// stays open.
QCoro::Task<> confirmGrillEventDelete(QWidget *asker, ServingPlansDependencies deps, GrillEvent event)
{
    ConfirmationTexts texts{QStringLiteral("grill-event-delete-dialog"), localized(t::deleteEventTitle),
                            localized(t::deleteEventText), QStringLiteral("grill-event-delete-cancel"),
                            localized(t::cancel), QStringLiteral("grill-event-delete-confirm"),
                            localized(t::deleteEvent)};
    auto answered = co_await settle(asker, confirmInOverlay(asker->window(), std::move(texts), confirmWidth));
    // The order matters: take() gives the user's answer and is read only when the asker still
    // exists. A dismissed or declined dialog ends here with nothing changed.
    if (answered.gone() || !answered.take()) {
        co_return;
    }
    auto removal = deps.events->remove(event.eventId());
    auto removed = co_await settle(asker, std::move(removal));
    if (removed.gone()) {
        co_return;
    }
    if (removed.take() == GrillEventWriteResult::Failed) {
        MessageBar::showMessage(asker->window(), localized(texts::planner::grillEventSaveFailed));
        co_return;
    }
    // Cancelling comes after the removal, so a failed removal leaves the event with its reminder.
    // It is awaited directly instead of through settle because no widget is used afterwards.
    try {
        co_await deps.eventReminders->cancelGrillEvent(event.eventId());
    } catch (...) {
        // The event is gone; a reminder that could not be cancelled finds no event to open.
    }
}

// Without a grill view model this finishes at once, so callers can await it without checking for
// one.
QCoro::Task<> refreshSavedGrills(PlannerGrillProfileViewModel *grills)
{
    if (grills) {
        co_await grills->refresh();
    }
}

// Fills the editor from a stored event but leaves out recipes that are not in `available`. For an
// event with recipes A, B and C and plans for A and C only, A and C are selected in the event's
// order, and the grill and zone assignments of B are dropped too, so no assignment points to a
// recipe the editor cannot offer.
GrillEventEditorInput eventEditorInput(const GrillEvent &event, const std::vector<TimingPlan> &plans,
                                       const ServingPlansDependencies &deps, const QStringList &available)
{
    GrillEventEditorInput input;
    input.plans = plans;
    if (deps.grills) {
        input.grillProfiles = deps.grills->profiles();
    }
    input.initialCookingCapacity = event.cookingCapacity();
    input.initialGrills = event.grills();
    input.initialName = event.name();
    input.initialPreparationCapacity = event.preparationCapacity();
    input.initialPreparationStationNames = event.preparationStationNames();
    for (const auto &[recipeId, grillId] : event.recipeGrillAssignments()) {
        if (available.contains(recipeId)) {
            input.initialRecipeGrillAssignments.insert(recipeId, grillId);
        }
    }
    for (const auto &[recipeId, zone] : event.recipeGrillZoneAssignments()) {
        if (available.contains(recipeId)) {
            input.initialRecipeGrillZoneAssignments.insert(recipeId, zone);
        }
    }
    for (const QString &recipeId : event.recipeIds()) {
        if (available.contains(recipeId)) {
            input.selectedRecipeIds << recipeId;
        }
    }
    input.initialServingAt = event.servingAtUtc();
    input.confirmKey = QStringLiteral("grill-event-edit-confirm");
    return input;
}

SharedGrillRunCard::SharedGrillRunCard(ServingPlansDependencies dependencies, SharedGrillRunInputs inputs,
                                       QWidget *parent)
    : CardFrame(CardFrame::Variant::Outlined, parent)
    , _deps(std::move(dependencies))
    , _inputs(std::move(inputs))
    , _capacity(capacityInputs(_inputs))
{
    // rebuild adds the body to this layout, so the layout has to exist before the first call.
    auto *layout = new PageColumnLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

SharedGrillRunCard::~SharedGrillRunCard() = default;

// Compares before it overwrites: both the comparison and the previous capacity inputs need the old
// values, which are lost once the new ones are moved in. The inputs are replaced even when nothing
// visible changed, so handlers started later read the current plans.
void SharedGrillRunCard::setInputs(SharedGrillRunInputs inputs)
{
    // The preview reads the run's plans (an event's schedule only its own
    // recipes' plans), so a change elsewhere in all plans only updates what
    // the editor will be offered.
    const bool shownChanged = inputs.runPlans != _inputs.runPlans || inputs.event != _inputs.event
        || inputs.primary != _inputs.primary || inputs.profiles != _inputs.profiles;
    const SharedGrillRunCapacity::Inputs previous = capacityInputs(_inputs);
    _inputs = std::move(inputs);
    if (shownChanged) {
        // Gets the old and the new inputs together, so the capacity can tell what changed. It must
        // come before rebuild, which draws the zone count from it.
        _capacity.update(previous, capacityInputs(_inputs));
        rebuild();
    }
}

// Builds an object name that carries the event's id; with id "e1" and suffix "-grill" it gives
// "grill-event-e1-grill". The event is dereferenced unchecked, so call this only when the card
// shows one.
QString SharedGrillRunCard::eventKey(const QString &suffix) const
{
    return QStringLiteral("grill-event-") + _inputs.event->eventId() + suffix;
}

// Replaces the whole body instead of updating single widgets, so what is shown follows from
// _inputs and _capacity alone. Pointers to widgets inside the body do not survive a call.
void SharedGrillRunCard::rebuild()
{
    discardLater(_body);
    // The switch belongs to the body just discarded. Clearing the pointer keeps a handler that
    // resumes later from reaching a deleted widget; buildPreview sets it again when there is an
    // event.
    _reminder = nullptr;
    _body = new QWidget(this);
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new PageColumnLayout(_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spaceS);
    const bool withEvent = _inputs.event.has_value();
    const int planCount = static_cast<int>(_inputs.runPlans.size());

    auto *header = new QHBoxLayout;
    header->setSpacing(m.spaceM);
    header->addWidget(new GrillRunMark(markSize, _body), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(m.spaceXs);
    titles->addWidget(plannerLabel(_body, TextStyle::TitleMedium, withEvent ? _inputs.event->name() : localized(t::runTitle)));
    // The count is passed to the closing text as well, so its wording can follow the number.
    titles->addWidget(plannerLabel(_body, TextStyle::BodyMedium,
                                 localized(t::summaryBefore) + QString::number(planCount) + localized(t::summaryAfter, planCount),
                                 {}, TextTone::Variant));
    if (withEvent && !_inputs.event->grills().empty()) {
        QStringList names;
        for (const GrillEventGrill &grill : _inputs.event->grills()) {
            names << grill.name();
        }
        titles->addWidget(plannerLabel(_body, TextStyle::BodySmall, localized(t::grillsLine) + names.join(QStringLiteral(", ")),
                                     eventKey(QStringLiteral("-grill"))));
    }
    if (withEvent && !_inputs.event->preparationStationNames().isEmpty()) {
        titles->addWidget(plannerLabel(_body, TextStyle::BodySmall,
                                     localized(t::stationsLine)
                                         + namesOf(_inputs.event->preparationStationNames()).join(QStringLiteral(", ")),
                                     eventKey(QStringLiteral("-preparation-stations"))));
    }
    header->addLayout(titles, 1);
    layout->addLayout(header);

    // Checked only for a run that is not yet an event. Such a run gets the error in place of
    // preview and actions, so it offers no button to save it; a run of exactly maximumRecipes is
    // still accepted.
    if (!withEvent && planCount > GrillEvent::maximumRecipes) {
        layout->addWidget(plannerLabel(_body, TextStyle::BodyMedium, localized(t::tooMany),
                                     QStringLiteral("grill-run-too-many"), TextTone::Error));
    } else {
        buildPreview(layout, _body);
        buildActions(layout, _body);
    }
    // The cast relies on the constructor having installed a PageColumnLayout, which must therefore
    // stay a kind of QVBoxLayout.
    static_cast<QVBoxLayout *>(this->layout())->addWidget(_body);
    // Shown at once: a shown card would otherwise show the new content only
    // a turn later, and stand empty until then.
    _body->show();
}

// Adds the times, the zone count, the reminder switch and the cooking order, top to bottom. The
// schedule is worked out first and may be missing; the zone count and the switch appear even then,
// so the user can still change what prevents a schedule.
void SharedGrillRunCard::buildPreview(QVBoxLayout *layout, QWidget *body)
{
    const bool withEvent = _inputs.event.has_value();
    const bool withGrills = withEvent && !_inputs.event->grills().empty();
    std::optional<MultiRecipeTimingSchedule> schedule;
    // The engine may reject its input by throwing, which is treated as having no schedule. An
    // event is computed from all plans with its own settings, a loose run from its plans and the
    // zone count currently selected on the card.
    try {
        const MultiRecipeTimingEngine engine;
        schedule = withEvent ? engine.buildEvent(*_inputs.event, *_inputs.allPlans)
                             : engine.build(_inputs.runPlans, _capacity.capacity());
    } catch (const std::exception &) {
        schedule.reset();
    }
    if (schedule) {
        layout->addWidget(plannerLabel(body, TextStyle::BodyMedium,
                                     localized(t::startWindow) + QStringLiteral(": ")
                                         + plannerDateTimeWindow(schedule->conservative().startWithBuffer(),
                                                                    schedule->exact().startWithBuffer())));
        layout->addWidget(plannerLabel(body, TextStyle::TitleSmall,
                                     localized(t::servingTime) + QStringLiteral(": ")
                                         + plannerDateTime(schedule->servingAtUtc()),
                                     {}, TextTone::Primary));
    }
    layout->addWidget(plannerLabel(body, TextStyle::TitleSmall, localized(t::capacityHeading)));
    // Once an event has grills, the zone count is plain text and cannot be changed here. Chips are
    // offered only for a loose run or an event without grills.
    if (withGrills) {
        layout->addWidget(plannerLabel(body, TextStyle::BodyMedium,
                                     QString::number(_capacity.capacity()) + localized(t::zonesSuffix)));
    } else {
        auto *chips = new QHBoxLayout;
        chips->setSpacing(appTheme().metrics.spaceS);
        // One zone count of several: one Tab stop, the arrow keys choose.
        auto *keys = new ArrowKeyGroup(body);
        for (int n = 1; n <= grillRunCapacityChoices(static_cast<int>(_inputs.runPlans.size())); ++n) {
            auto *chip = new Chip(Chip::Kind::Filter, QString::number(n) + localized(t::zonesSuffix), body);
            chip->setAccessibleRole(QAccessible::RadioButton);
            keys->addMember(chip);
            chip->setObjectName(withEvent ? eventKey(QStringLiteral("-capacity-%1").arg(n))
                                          : QStringLiteral("grill-run-capacity-%1").arg(n));
            // Exactly the chip whose number equals the current capacity starts checked; if the
            // capacity lies outside the offered range, none does.
            chip->setChecked(n == _capacity.capacity());
            connect(chip, &Chip::clicked, this, [this, n] { detach(setCapacity(n)); });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        layout->addLayout(chips);
    }
    // Names the primary profile only while a loose run's count has not been chosen by hand. An
    // event stores its own capacity and needs no such note.
    if (!withEvent && !_capacity.isChosen() && _inputs.primary) {
        layout->addWidget(plannerLabel(body, TextStyle::BodySmall,
                                     localized(t::profileNoteBefore) + _inputs.primary->name()
                                         + localized(t::profileNoteAfter),
                                     QStringLiteral("grill-run-capacity-profile-source"), TextTone::Variant));
    }
    if (withEvent) {
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->addWidget(plannerLabel(body, TextStyle::BodyLarge, localized(t::reminder)));
        texts->addWidget(plannerLabel(body, TextStyle::BodySmall, localized(t::reminderSubtitle), {}, TextTone::Variant));
        row->addLayout(texts, 1);
        _reminder = new PlannerSwitch(body);
        _reminder->setObjectName(QStringLiteral("grill-event-reminder-") + _inputs.event->eventId());
        _reminder->setAccessibleName(localized(t::reminder));
        _reminder->setChecked(_inputs.event->reminderEnabled());
        // The click hands on the position the user asked for before anything is stored.
        // setEventReminder sets the switch back if the wish cannot be met.
        connect(_reminder, &PlannerSwitch::clicked, this, [this] { detach(setEventReminder(_reminder->isChecked())); });
        row->addWidget(_reminder, 0, Qt::AlignVCenter);
        layout->addLayout(row);
    }
    // Everything below reads the schedule, so the preview ends here when the engine gave none.
    if (!schedule) {
        return;
    }
    // An empty value means the schedule has no limit on preparation stations, and a different note
    // says so.
    const std::optional<int> stations = schedule->preparationCapacity();
    layout->addWidget(plannerLabel(body, TextStyle::BodySmall,
                                 stations ? localized(t::stationsNoteBefore) + QString::number(*stations)
                                         + localized(t::stationsNoteAfter)
                                          : localized(t::noStationsNote),
                                 {}, TextTone::Variant));
    layout->addWidget(new Divider(Qt::Horizontal, body));
    layout->addWidget(plannerLabel(body, TextStyle::TitleSmall, localized(t::orderHeading)));
    // The word order differs: Hungarian puts the number first, "2. zóna", where the other text
    // reads "Zone 2". That is why the zone texts below come in two patterns.
    const bool hungarian = l10n().locale().language() == QLocale::Hungarian;
    // The order is taken from the conservative schedule, as is the holding warning at the end, so
    // the rows and the warning describe the same timing.
    for (const GrillRunSegment &segment : schedule->conservative().cookingSegments()) {
        const QString recipeId = segment.recipeId.value_or(QString());
        const auto plan = std::find_if(_inputs.runPlans.begin(), _inputs.runPlans.end(),
                                       [&](const TimingPlan &p) { return p.recipeId() == recipeId; });
        // A segment whose recipe has no plan in this run shows the recipe id instead of a title,
        // so its time and zone stay visible.
        const QString title = plan != _inputs.runPlans.end() ? plan->recipeTitle().resolve(Localization::instance().locale()) : recipeId;
        const int lane = segment.cookingLane.value_or(0);
        QString zone;
        // Event lanes may belong to a zone of a named grill; without such an assignment the lane
        // itself is numbered. Lanes count from zero, so lane 0 reads "Zone 1" and lane 2 reads
        // "Zone 3", while the zone of an assignment is printed as it stands.
        const std::optional<GrillLaneAssignment> assigned =
            withEvent ? _inputs.event->grillAssignmentForLane(lane) : std::nullopt;
        if (assigned) {
            zone = QStringLiteral("Grill: ") + assigned->grill.name()
                + (hungarian ? QStringLiteral(" · %1. zóna") : QStringLiteral(" · zone %1")).arg(assigned->zone);
        } else {
            zone = hungarian ? QStringLiteral("%1. zóna").arg(lane + 1) : QStringLiteral("Zone %1").arg(lane + 1);
        }
        layout->addWidget(plannerLabel(body, TextStyle::BodyMedium,
                                     title + QStringLiteral(" · ")
                                         + unit_text::tightRange(plannerTime(segment.start), plannerTime(segment.end))
                                         + QStringLiteral(" · ") + zone,
                                     QStringLiteral("grill-run-item-") + recipeId));
    }
    if (!withGrills) {
        layout->addWidget(plannerLabel(body, TextStyle::BodySmall, localized(t::heatingOnce), {}, TextTone::Variant));
    } else {
        for (const GrillEventGrill &grill : _inputs.event->grills()) {
            // A grill with its own heating minutes shows that number; one without is described as
            // heated according to the plans.
            layout->addWidget(plannerLabel(body, TextStyle::BodySmall,
                                         grill.heatingMinutes()
                                             ? grill.name() + QStringLiteral(": ") + QString::number(*grill.heatingMinutes())
                                                 + localized(t::heatingManual)
                                             : grill.name() + localized(t::heatingByPlans),
                                         {}, TextTone::Variant));
            if (grill.targetTemperatureCelsius()) {
                layout->addWidget(plannerLabel(body, TextStyle::BodySmall,
                                             grill.name() + QStringLiteral(": ")
                                                 + QString::number(*grill.targetTemperatureCelsius()) + localized(t::grillTarget),
                                             {}, TextTone::Variant));
            }
            // Zone temperatures are listed in addition to the grill's overall target, and a grill
            // can have either, both or neither.
            for (const auto &[zoneNumber, celsius] : grill.zoneTargetTemperaturesCelsius()) {
                const QString zoneText = hungarian ? QStringLiteral(" · %1. zóna: ").arg(zoneNumber)
                                                   : QStringLiteral(" · zone %1: ").arg(zoneNumber);
                layout->addWidget(plannerLabel(body, TextStyle::BodySmall,
                                             grill.name() + zoneText + QString::number(celsius) + localized(t::zoneTarget),
                                             {}, TextTone::Variant));
            }
        }
    }
    if (schedule->conservative().hasReadyHold()) {
        layout->addWidget(plannerLabel(body, TextStyle::BodyMedium, localized(t::holdingWarning),
                                     QStringLiteral("grill-run-holding-warning"), TextTone::Error));
    }
}

// A loose run can only be saved as an event; an event can be opened, edited or deleted. The
// handlers of the event buttons dereference _inputs.event without a check, which holds because
// those buttons exist only in a body built for an event, and setInputs rebuilds the body when the
// event changes.
void SharedGrillRunCard::buildActions(QVBoxLayout *layout, QWidget *body)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(appTheme().metrics.spaceS);
    if (!_inputs.event) {
        auto *save = actionButton(body, QStringLiteral("grill-run-save-event"), localized(t::saveAsEvent), "filled");
        connect(save, &QPushButton::clicked, this, [this] { detach(saveAsEvent()); });
        row->addWidget(save);
    } else {
        const QString eventId = _inputs.event->eventId();
        auto *open = actionButton(body, QStringLiteral("grill-event-open-") + eventId, localized(t::openTimeline), "filled");
        connect(open, &QPushButton::clicked, this, [this, eventId] {
            // A card that is not below a router ignores the click.
            if (Router *router = Router::of(this)) {
                router->push(grillEventTimelineLocation(eventId));
            }
        });
        auto *edit = actionButton(body, QStringLiteral("grill-event-edit-") + eventId, localized(t::editEvent), "outlined");
        connect(edit, &QPushButton::clicked, this, [this] { detach(editEvent()); });
        auto *remove = actionButton(body, QStringLiteral("grill-event-delete-") + eventId, localized(t::deleteEvent), "text");
        // Reads the event at the moment of the click and passes it by value, so later inputs do
        // not change which event the dialog asks about.
        connect(remove, &QPushButton::clicked, this,
                [this] { detach(confirmGrillEventDelete(this, _deps, *_inputs.event)); });
        row->addWidget(open);
        row->addWidget(edit);
        row->addWidget(remove);
    }
    row->addStretch(1);
    layout->addLayout(row);
}

// The message belongs to the window, not to the body, so a rebuild does not take it away.
void SharedGrillRunCard::showMessage(const QString &text)
{
    MessageBar::showMessage(window(), text);
}

// Shows the new count at once and stores it afterwards. For a loose run the choice stays on the
// card and the work ends after the rebuild; for an event a failure on the way brings back the
// previous count along with a message.
QCoro::Task<> SharedGrillRunCard::setCapacity(int capacity)
{
    const int previous = _capacity.capacity();
    _capacity.choose(capacity, _inputs.event.has_value());
    rebuild();
    if (!_inputs.event) {
        co_return;
    }
    // Copies are taken before the first wait because setInputs may replace _inputs meanwhile. The
    // write and the reminder then refer to the same event and plans.
    const GrillEvent event = *_inputs.event;
    const SharedPlans allPlans = _inputs.allPlans;
    const ServingPlansDependencies deps = _deps;
    GrillEventsViewModel::Update changes;
    changes.cookingCapacity = capacity;
    auto update = deps.events->update(event, changes);
    auto updated = co_await settle(this, std::move(update));
    if (updated.gone()) {
        co_return;
    }
    bool failed = updated.take() == GrillEventWriteResult::Failed;
    // A changed capacity can move the start, so a reminder that is on has to follow. With the
    // reminder off there is nothing to move.
    if (!failed && event.reminderEnabled()) {
        auto follow = followCapacityWithReminder(deps, event, capacity, allPlans);
        auto followed = co_await settle(this, std::move(follow));
        if (followed.gone()) {
            co_return;
        }
        // An exception and a result of false both count as failure. failed() is asked first, so
        // take() is not called on a task that threw.
        failed = followed.failed() || !followed.take();
    }
    if (failed) {
        _capacity.restore(previous);
        rebuild();
        showMessage(localized(texts::planner::grillEventSaveFailed));
    }
}

// Refreshes the saved grills, lets the user complete the editor and creates the event from the
// result. Only the disappearance of the card stops it after the refresh; a refresh that fails
// still leads to the editor, with the profiles already known.
QCoro::Task<> SharedGrillRunCard::saveAsEvent()
{
    // The card makes way for the event's card, maybe before the saving ends.
    QPointer<QWidget> host(window());
    auto grills = co_await settle(this, refreshSavedGrills(_deps.grills));
    if (grills.gone()) {
        co_return;
    }
    GrillEventEditorInput input;
    // The inputs are read after the wait, so the editor starts from the plans and profiles the
    // card holds now, not from those at the click.
    input.plans = *_inputs.allPlans;
    input.grillProfiles = _inputs.profiles;
    input.initialCookingCapacity = _capacity.capacity();
    const int choices = grillRunCapacityChoices(static_cast<int>(_inputs.runPlans.size()));
    if (_inputs.primary) {
        // The suggested grill gets at least one zone and no more than the run can choose from.
        // With three choices, a profile of six zones is entered with 3, one of two zones with 2,
        // and one of zero with 1.
        input.initialGrills.emplace_back(_inputs.primary->grillId(), _inputs.primary->name(),
                                         std::clamp(_inputs.primary->cookingZones(), 1, choices));
    }
    input.initialName = localized(texts::planner::sharedGrillName);
    for (const TimingPlan &plan : _inputs.runPlans) {
        input.selectedRecipeIds << plan.recipeId();
    }
    // The serving time of the first plan is the suggestion, so the run has to hold at least one
    // plan here.
    input.initialServingAt = _inputs.runPlans.front().servingAtUtc();
    input.confirmKey = QStringLiteral("grill-event-create-confirm");
    auto editor = showGrillEventEditor(this, std::move(input));
    auto edited = co_await settle(this, std::move(editor));
    if (edited.gone()) {
        co_return;
    }
    const std::optional<GrillEventEditorResult> result = edited.take();
    // No result means the editor ended without a confirmed event, so nothing is created and no
    // message appears.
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
    auto create = _deps.events->create(std::move(values));
    auto made = co_await settle(this, std::move(create));
    // The message needs the window, which is tracked separately from the card and can disappear on
    // its own.
    if (made.gone() || !host) {
        co_return;
    }
    const std::optional<GrillEvent> created = made.take();
    MessageBar::showMessage(host, localized(created ? texts::planner::grillEventSaved : texts::planner::grillEventSaveFailed));
    // Its card, when it has already taken this one's place, comes clear of the message.
    if (created) {
        // Looks for the new card by object name, which is the same prefix and id that eventKey
        // gives with an empty suffix. If that card is not there yet, the message simply stays as
        // it is.
        if (QWidget *card = host->findChild<QWidget *>(QStringLiteral("grill-event-") + created->eventId())) {
            if (QWidget *actions = eventActions(card)) {
                MessageBar::keepClear(actions);
            }
        }
    }
}

// Edits the event as it was at the click: event, plans and dependencies are copied before the
// first wait, so new inputs during editing do not mix with the user's changes. Needs an event on
// the card.
QCoro::Task<> SharedGrillRunCard::editEvent()
{
    const GrillEvent event = *_inputs.event;
    const SharedPlans allPlans = _inputs.allPlans;
    const ServingPlansDependencies deps = _deps;
    // Built from all plans and not just those of the run, since the editor offers all of them for
    // selection.
    QStringList available;
    for (const TimingPlan &plan : *allPlans) {
        available << plan.recipeId();
    }
    auto grills = co_await settle(this, refreshSavedGrills(deps.grills));
    if (grills.gone()) {
        co_return;
    }
    auto editor = showGrillEventEditor(this, eventEditorInput(event, *allPlans, deps, available));
    auto edited = co_await settle(this, std::move(editor));
    if (edited.gone()) {
        co_return;
    }
    const std::optional<GrillEventEditorResult> result = edited.take();
    if (!result) {
        co_return;
    }
    auto store = storeEditedEvent(deps, event, *result, allPlans);
    auto stored = co_await settle(this, std::move(store));
    if (stored.gone()) {
        co_return;
    }
    const bool saved = !stored.failed() && stored.take();
    showMessage(localized(saved ? t::eventUpdated : texts::planner::grillEventSaveFailed));
}

// Off stores the event first and then cancels the pending reminder. On asks for permission, checks
// that the start still lies ahead and then hands over to switchEventReminderOn. The switch has
// already moved with the click, so each refusal sets it back to the stored state and gives the
// reason.
QCoro::Task<> SharedGrillRunCard::setEventReminder(bool on)
{
    const GrillEvent event = *_inputs.event;
    const SharedPlans allPlans = _inputs.allPlans;
    const ServingPlansDependencies deps = _deps;
    // Goes through the members instead of a remembered switch, because a rebuild during a wait
    // replaces the switch and new inputs may bring a newer event. It uses the card, so it may be
    // called only after gone() has been ruled out.
    const auto showStored = [this] {
        if (_reminder && _inputs.event) {
            _reminder->setChecked(_inputs.event->reminderEnabled());
        }
    };
    if (!on) {
        auto update = storeReminderOff(deps, event);
        auto updated = co_await settle(this, std::move(update));
        if (updated.gone()) {
            co_return;
        }
        if (updated.take() == GrillEventWriteResult::Failed) {
            // The switch shows the stored reminder again, and says why.
            showStored();
            showMessage(localized(texts::planner::grillEventSaveFailed));
            co_return;
        }
        try {
            co_await deps.eventReminders->cancelGrillEvent(event.eventId());
        } catch (...) {
            // Nothing was pending, or the platform refused: the event is stored off either way.
        }
        co_return;
    }
    auto authorization = deps.eventReminders->requestAuthorization();
    auto answered = co_await settle(this, std::move(authorization));
    const CookTimerNotificationStatus status = answered.take();
    if (answered.gone()) {
        co_return;
    }
    // Approximate delivery is accepted as well; any other status counts as refused.
    if (status != CookTimerNotificationStatus::Ready && status != CookTimerNotificationStatus::Approximate) {
        showStored();
        showMessage(localized(t::permissionDenied));
        co_return;
    }
    // The clock is read after the permission dialog, which may stay open for a while. For a start
    // at 17:00, an answer at 17:01 ends with the message that the start has passed, even if the
    // click came in time.
    const QDateTime now = deps.clock->nowUtc();
    const std::optional<QDateTime> start = grillEventStart(event, *allPlans);
    if (!start || *start <= now) {
        showStored();
        showMessage(localized(t::startPassed));
        co_return;
    }
    auto switchOn = switchEventReminderOn(deps, event, now, *start);
    auto switched = co_await settle(this, std::move(switchOn));
    if (switched.gone()) {
        co_return;
    }
    if (switched.failed() || !switched.take()) {
        // The failure may have come after the event was already stored with its reminder on, for
        // example when scheduling threw. The stored flag is therefore turned off again, so it does
        // not promise a reminder that was not set.
        detach(revertReminder(deps, event));
    }
}

// Stores the reminder as off after a failed attempt to switch it on, then brings the switch in
// line with the event the card holds and shows the message. Its own copies keep it independent of
// the handler that started it.
QCoro::Task<> SharedGrillRunCard::revertReminder(ServingPlansDependencies deps, GrillEvent event)
{
    auto update = storeReminderOff(deps, event);
    // A failure changes nothing: the message below still tells the user the
    // reminder is not set.
    auto reverted = co_await settle(this, std::move(update));
    if (reverted.gone()) {
        co_return;
    }
    if (_reminder && _inputs.event) {
        _reminder->setChecked(_inputs.event->reminderEnabled());
    }
    showMessage(localized(texts::planner::grillEventSaveFailed));
}

// Stores the editor's result and brings the reminder in line with it. It uses no widget and holds
// everything by value, so it does not depend on the card that started it. Returns false when the
// event could not be stored; failures of the reminder reach the caller as exceptions.
QCoro::Task<bool> storeEditedEvent(ServingPlansDependencies deps, GrillEvent event, GrillEventEditorResult result,
                                   SharedPlans allPlans)
{
    const QDateTime now = deps.clock->nowUtc();
    GrillEventsViewModel::Update update;
    update.name = result.name;
    update.servingAtUtc = result.servingAtUtc;
    update.cookingCapacity = result.cookingCapacity;
    update.preparationCapacity = result.preparationCapacity;
    update.preparationStationNames = result.preparationStationNames;
    update.recipeIds = result.recipeIds;
    update.grills = result.grills;
    update.recipeGrillAssignments = result.recipeGrillAssignments;
    update.recipeGrillZoneAssignments = result.recipeGrillZoneAssignments;
    update.replacePreparationCapacity = true;
    // Applies the update to a copy ahead of the write, because the start must be known first: it
    // decides whether the reminder may stay on in what gets stored.
    GrillEvent changed = updatedGrillEvent(event, update, now);
    std::optional<QDateTime> start;
    if (changed.reminderEnabled()) {
        start = grillEventStart(changed, *allPlans);
        if (!start || *start <= now) {
            // The start has passed: the reminder is stored off rather than left to ring late.
            start.reset();
            update.reminderEnabled = false;
            // Computed again from the original event with the extended update and the same time,
            // so the copy matches what is about to be written.
            changed = updatedGrillEvent(event, update, now);
        }
    }
    // The write comes before any change to the reminder, so a failure leaves both the event and
    // its pending reminder as they were.
    const GrillEventWriteResult stored = co_await deps.events->update(event, update);
    if (stored == GrillEventWriteResult::Failed) {
        co_return false;
    }
    // A start is held here only if the reminder stays on and lies ahead. With now at 17:00, an
    // edit that moves the start to 19:00 schedules it anew; one that moves it to 16:00 has stored
    // the reminder off and cancels the pending one. If the reminder was off before the edit and
    // stays off, neither happens.
    if (start) {
        auto schedule = deps.eventReminders->scheduleGrillEvent(changed, Localization::instance().locale(), *start);
        co_await std::move(schedule);
    } else if (event.reminderEnabled()) {
        co_await deps.eventReminders->cancelGrillEvent(event.eventId());
    }
    co_return true;
}

// The texts are resolved while the body is built, so a change of language needs a full rebuild.
// The event still goes on to the base class.
void SharedGrillRunCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        rebuild();
    }
    CardFrame::changeEvent(event);
}
