/*
 * Turns the planner's timing plans and grill events into a column of cards and keeps the card
 * widgets across refreshes. rebuild() reads the view models, asks servingPlanCards() for the
 * wanted cards in order, and matches them by key with the widgets in _byKey, so a widget of the
 * right class gets new inputs instead of being replaced. The plans travel as one shared snapshot.
 * The cards' repair and delete steps are coroutines that copy what they need before the first wait
 * and stop once settle() reports the card gone. They change the stored data, not the column, which
 * follows at the next rebuild().
 */
#include "ui/planner/widgets/serving_plans_section.h"

#include "core/async.h"
#include "core/settle.h"
#include "domain/services/timing_engine.h"
#include "l10n/unit_text.h"
#include "routing/recipe_detail_location.h"
#include "routing/router.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/card_column.h"
#include "ui/core/widgets/focus_landing.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/core/widgets/page_box_layout.h"
#include "ui/core/widgets/planner_marks.h"
#include "ui/core/widgets/timing_plan_mark.h"
#include "ui/planner/texts/hub_texts.h"
#include "ui/planner/texts/planner_texts.h"
#include "ui/planner/view_models/grill_events_view_model.h"
#include "ui/planner/view_models/planner_grill_profile_view_model.h"
#include "ui/planner/view_models/timing_plans_view_model.h"
#include "ui/planner/widgets/grill_event_editor_dialog.h"
#include "ui/planner/widgets/planner_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <set>

namespace t = texts::planner_hub;

namespace {

constexpr int sectionMarkSize = 38;
constexpr int incompleteMarkSize = 44;
constexpr int planMarkSize = 48;
constexpr int cardGap = 10;
constexpr int confirmWidth = 420;

} // namespace

// Finds the button that marks where an event card's actions are, by the start of its object name,
// since the rest of the name is the event's id. An event "42" to repair has "grill-event-edit-42",
// which matches, while its "grill-event-delete-42" does not. A card with neither kind of button,
// such as a plan card, gives null.
QWidget *eventActions(QWidget *card)
{
    for (QPushButton *button : card->findChildren<QPushButton *>()) {
        const QString name = button->objectName();
        if (name.startsWith(QStringLiteral("grill-event-open-")) || name.startsWith(QStringLiteral("grill-event-edit-"))) {
            return button;
        }
    }
    return nullptr;
}

// rebuild() writes to _eventsFailed and _cards, so it must come after both are created. During
// this first call _built is still false, so the initial cards are not treated as newly arrived.
ServingPlansSection::ServingPlansSection(ServingPlansDependencies dependencies, QWidget *parent)
    : QWidget(parent)
    , _deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("serving-plans-section"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new PageColumnLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(cardGap);
    auto *header = new QHBoxLayout;
    header->setSpacing(m.spaceM);
    header->addWidget(new TimingPlanMark(sectionMarkSize, this));
    _title = wrappingLabel(this, TextStyle::TitleLarge);
    header->addWidget(_title, 1);
    layout->addLayout(header);
    _eventsFailed = wrappingLabel(this, TextStyle::BodyMedium, TextTone::Error);
    _eventsFailed->setObjectName(QStringLiteral("serving-plans-events-failed"));
    layout->addWidget(_eventsFailed);
    _cards = new CardColumn(cardGap, this);
    layout->addWidget(_cards);
    retranslate();
    rebuild();
}

ServingPlansSection::~ServingPlansSection() = default;

// Drops the widgets whose key is no longer wanted, then takes or makes one widget per card, then
// hands the ordered list to the column. With A, B and C on show and B and D wanted, A and C are
// discarded, B gets new inputs, D is made, and _byKey ends up with B and D.
void ServingPlansSection::rebuild()
{
    // The plans are shared with the cards, never copied per card: each card
    // only looks at what it shows, and a card whose part did not change is
    // left as it is.
    const SharedPlans allPlans = _deps.plans->sharedPlans();
    // This reference is good for the whole function because allPlans holds the snapshot until the
    // end.
    const std::vector<TimingPlan> &plans = *allPlans;
    // Gives the reference below something lasting to bind to while the events are not ready; the
    // cards are then built from the plans alone.
    static const std::vector<GrillEvent> noEvents;
    const bool eventsReady = _deps.events->state() == LoadState::Ready;
    const std::vector<GrillEvent> &events = eventsReady ? _deps.events->events() : noEvents;
    // The grills view model may be null. Without ready grills the run cards are still built, with
    // no profiles and no primary one.
    const bool grillsReady = _deps.grills && _deps.grills->state() == LoadState::Ready;
    const std::vector<GrillProfile> profiles = grillsReady ? _deps.grills->profiles() : std::vector<GrillProfile>{};
    const std::optional<GrillProfile> primary = grillsReady ? _deps.grills->primaryProfile() : std::nullopt;
    // Only a failed load shows the error line; while the events are still loading the section just
    // shows the plans.
    _eventsFailed->setVisible(_deps.events->state() == LoadState::Failed);

    std::vector<ServingPlanCard> cards = servingPlanCards(plans, events);
    // The cards that are gone leave first, so the others keep their places.
    QSet<QString> wanted;
    wanted.reserve(qsizetype(cards.size()));
    for (const ServingPlanCard &card : cards) {
        wanted.insert(card.key);
    }
    // erase() already returns the next entry, so the iterator is advanced by hand only for a
    // widget that stays.
    for (auto it = _byKey.begin(); it != _byKey.end();) {
        if (wanted.contains(it.key())) {
            ++it;
        } else {
            discardLater(it.value());
            it = _byKey.erase(it);
        }
    }

    QHash<QString, QWidget *> kept;
    kept.reserve(qsizetype(cards.size()));
    QList<QWidget *> order;
    order.reserve(qsizetype(cards.size()));
    QList<QPointer<QWidget>> arrived;
    for (ServingPlanCard &card : cards) {
        // take() gives null for a key that had no widget, and the casts below then also give null,
        // so a new card and a replaced one go through the same branch.
        QWidget *widget = _byKey.take(card.key);
        // Remembered so that a widget made in this pass can be told from one that was reused.
        QWidget *before = widget;
        switch (card.kind) {
        case ServingPlanCard::Kind::GrillRun: {
            // The card's plans and event are moved out here, so after this only its other members,
            // such as the key, may be read.
            SharedGrillRunInputs inputs{std::move(card.runPlans), allPlans, profiles, primary, std::move(card.event)};
            // The cast also fails when the key stayed but the kind changed: an event whose recipe
            // lost its plan keeps its "grill-event-" key but needs the incomplete card, so the old
            // widget is discarded and another made.
            if (auto *run = qobject_cast<SharedGrillRunCard *>(widget)) {
                run->setInputs(std::move(inputs));
            } else {
                discardLater(widget);
                widget = new SharedGrillRunCard(_deps, std::move(inputs), _cards);
            }
            break;
        }
        case ServingPlanCard::Kind::IncompleteEvent:
            if (auto *incomplete = qobject_cast<IncompleteGrillEventCard *>(widget)) {
                // Relies on servingPlanCards() filling in the event for this kind, as it must fill
                // in the plan for the Plan kind.
                incomplete->setInputs(*card.event, allPlans);
            } else {
                discardLater(widget);
                widget = new IncompleteGrillEventCard(_deps, *card.event, allPlans, _cards);
            }
            break;
        case ServingPlanCard::Kind::Plan:
            if (auto *single = qobject_cast<TimingPlanCard *>(widget)) {
                single->setPlan(*card.plan);
            } else {
                discardLater(widget);
                widget = new TimingPlanCard(_deps, *card.plan, _cards);
            }
            break;
        }
        widget->setObjectName(card.key);
        // A new card is shown as the column places it, in this same turn.
        if (widget != before && _built) {
            arrived << widget;
        }
        order << widget;
        kept.insert(card.key, widget);
    }
    _cards->setCards(order);
    for (QWidget *gone : std::as_const(_byKey)) {
        discardLater(gone);
    }
    _byKey = std::move(kept);
    _built = true;
    // An event's card that arrives while a message shows (the message of its
    // saving) comes clear of the message.
    if (!arrived.isEmpty() && MessageBar::current(window())) {
        // Queued, so it runs from the event loop after this rebuild has returned. With the section
        // as context the call is dropped if the section is destroyed first, and a QPointer reads
        // null if its card was deleted in between.
        QMetaObject::invokeMethod(
            this,
            [arrived] {
                for (const QPointer<QWidget> &card : arrived) {
                    if (QWidget *actions = card ? eventActions(card) : nullptr) {
                        MessageBar::keepClear(actions);
                    }
                }
            },
            Qt::QueuedConnection);
    }
}

// Covers only the section's own labels; the incomplete-event and plan cards renew their texts on
// their own language change event.
void ServingPlansSection::retranslate()
{
    _title->setText(localized(t::sectionTitle));
    _eventsFailed->setText(localized(t::eventsFailed));
}

void ServingPlansSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

IncompleteGrillEventCard::IncompleteGrillEventCard(ServingPlansDependencies dependencies, GrillEvent event,
                                                   SharedPlans allPlans, QWidget *parent)
    : CardFrame(CardFrame::Variant::Outlined, parent)
    , _deps(std::move(dependencies))
    , _event(std::move(event))
    , _allPlans(std::move(allPlans))
{
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new PageRowLayout(this);
    layout->setSpacing(m.spaceM);
    layout->addWidget(new GrillRunMark(incompleteMarkSize, this), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(m.spaceS);
    _title = wrappingLabel(this, TextStyle::TitleMedium);
    _text = wrappingLabel(this, TextStyle::BodyMedium, TextTone::Variant);
    column->addWidget(_title);
    column->addWidget(_text);
    auto *buttons = new QHBoxLayout;
    _edit = new QPushButton(this);
    _edit->setProperty("buttonStyle", QStringLiteral("outlined"));
    // A click handler cannot wait for a coroutine, so detach() lets it run on its own.
    connect(_edit, &QPushButton::clicked, this, [this] { detach(repair()); });
    _delete = new QPushButton(this);
    _delete->setProperty("buttonStyle", QStringLiteral("text"));
    // _event is read at the click, so the deletion concerns the event last given to setInputs().
    connect(_delete, &QPushButton::clicked, this, [this] { detach(confirmGrillEventDelete(this, _deps, _event)); });
    buttons->addWidget(_edit);
    buttons->addWidget(_delete);
    buttons->addStretch(1);
    column->addLayout(buttons);
    layout->addLayout(column, 1);
    // Sets the title and the button names, which depend on the event. Passing the members in is
    // fine because setInputs() takes its arguments by value.
    setInputs(_event, _allPlans);
    retranslate();
}

// Sets only what comes from the event; the translated texts do not depend on it and stay as they
// are.
void IncompleteGrillEventCard::setInputs(GrillEvent event, SharedPlans allPlans)
{
    _event = std::move(event);
    _allPlans = std::move(allPlans);
    _title->setText(_event.name());
    _edit->setObjectName(QStringLiteral("grill-event-edit-") + _event.eventId());
    _delete->setObjectName(QStringLiteral("grill-event-delete-") + _event.eventId());
}

// Refreshes the saved grills, opens the event editor, then stores the result. Cancelling the
// editor ends it silently; a failed store shows a message.
QCoro::Task<> IncompleteGrillEventCard::repair()
{
    // Local copies, because a refresh may call setInputs() while the editor is open; every later
    // step must work on the event and plans the repair began with.
    const GrillEvent event = _event;
    const SharedPlans allPlans = _allPlans;
    const ServingPlansDependencies deps = _deps;
    // Holds the recipes that still have a plan, so the one that lost its plan is not among them.
    QStringList available;
    for (const TimingPlan &plan : *allPlans) {
        available << plan.recipeId();
    }
    // Only gone() is checked, so the editor opens whatever the refresh brought.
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
    // A repair is an edit: a reminder that is on moves with the event.
    auto store = storeEditedEvent(deps, event, *result, allPlans);
    auto stored = co_await settle(this, std::move(store));
    // The order of the tests matters: take() is called only on a result that is neither gone nor
    // failed, and window() is used only while the card exists.
    if (!stored.gone() && (stored.failed() || !stored.take())) {
        MessageBar::showMessage(window(), localized(texts::planner::grillEventSaveFailed));
    }
}

// The title is left out because it is the event's own name, not a translated text.
void IncompleteGrillEventCard::retranslate()
{
    _text->setText(localized(t::incompleteText));
    _edit->setText(localized(t::editEvent));
    _delete->setText(localized(t::deleteEvent));
}

void IncompleteGrillEventCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    CardFrame::changeEvent(event);
}

TimingPlanCard::TimingPlanCard(ServingPlansDependencies dependencies, TimingPlan plan, QWidget *parent)
    : CardFrame(CardFrame::Variant::Outlined, parent)
    , _deps(std::move(dependencies))
    , _plan(std::move(plan))
{
    setCursor(Qt::PointingHandCursor);
    // The card opens its recipe from the keyboard as from the pointer.
    setFocusPolicy(Qt::StrongFocus);
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new PageRowLayout(this);
    layout->setSpacing(m.spaceM);
    layout->addWidget(new TimingPlanMark(planMarkSize, this), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(m.spaceXs);
    _title = wrappingLabel(this, TextStyle::TitleMedium);
    _start = wrappingLabel(this, TextStyle::BodyMedium);
    _serve = wrappingLabel(this, TextStyle::TitleSmall, TextTone::Primary);
    _total = wrappingLabel(this, TextStyle::BodySmall, TextTone::Variant);
    // One short line each: no text layout per width.
    for (QLabel *line : {_start, _serve, _total}) {
        line->setWordWrap(false);
    }
    column->addWidget(_title);
    column->addWidget(_start);
    column->addWidget(_serve);
    column->addWidget(_total);
    _delete = new QPushButton(this);
    _delete->setProperty("buttonStyle", QStringLiteral("text"));
    connect(_delete, &QPushButton::clicked, this, [this] { detach(confirmDelete()); });
    column->addWidget(_delete, 0, Qt::AlignLeft);
    layout->addLayout(column, 1);
    retranslate();
}

// An equal plan returns early, so a refresh that changed nothing for this card neither builds its
// schedule nor sets its texts again.
void TimingPlanCard::setPlan(TimingPlan plan)
{
    if (plan == _plan) {
        return;
    }
    _plan = std::move(plan);
    retranslate();
}

// Asks in an overlay first and removes the plan only on a yes. The card does not remove itself.
QCoro::Task<> TimingPlanCard::confirmDelete()
{
    // Taken before the first wait, so the removal names the recipe the question was asked about.
    const QString recipeId = _plan.recipeId();
    TimingPlansViewModel *plans = _deps.plans;
    ConfirmationTexts texts{QStringLiteral("timing-plan-delete-dialog"), localized(t::deletePlanTitle),
                            localized(t::deletePlanText), QStringLiteral("timing-plan-delete-cancel"),
                            localized(t::cancel), QStringLiteral("timing-plan-delete-confirm"),
                            localized(t::deletePlan)};
    auto answered = co_await settle(this, confirmInOverlay(window(), std::move(texts), confirmWidth));
    if (answered.gone() || !answered.take()) {
        co_return;
    }
    // The plan stays listed when it could not be deleted: the list follows the store.
    auto removing = plans->remove(recipeId);
    auto removed = co_await settle(this, std::move(removing));
    if (removed.gone()) {
        co_return;
    }
    // Only Failed is reported; other results end without a message.
    if (removed.take() == TimingPlanChangeResult::Failed) {
        MessageBar::showMessage(window(), localized(t::deletePlanFailed));
    }
}

// Renews every text of the card, for a new plan as well as a new language, because the title,
// dates and unit all depend on the locale. The constructor relies on it to fill the empty labels.
void TimingPlanCard::retranslate()
{
    const TimingSchedule schedule = TimingEngine().build(_plan);
    _title->setText(_plan.recipeTitle().resolve(Localization::instance().locale()));
    // The window runs from the conservative start to the exact one, both with the buffer included.
    // When the two are equal, a single date-time is shown.
    _start->setText(localized(t::recommendedStart) + QStringLiteral(": ")
                    + plannerDateTimeWindow(schedule.conservative().startWithBuffer(),
                                               schedule.exact().startWithBuffer()));
    _serve->setText(localized(t::serve) + QStringLiteral(": ") + plannerDateTime(schedule.servingAt()));
    QString total;
    int lastCount = _plan.totalMinutes(); // the number the unit follows
    if (_plan.hasAnyRange()) {
        // The buffer has no maximum, so it counts once, with the same value, in both sums.
        // Preparation 10 to 15, heating 15, cooking 60 to 90, resting 10 and buffer 15 give 110
        // and 145, and the unit then follows 145.
        const int low = _plan.preparationMinutes() + _plan.grillHeatingMinutes() + _plan.cookingMinutes()
            + _plan.restingMinutes() + _plan.bufferMinutes();
        const int high = _plan.preparationMaximumMinutes() + _plan.grillHeatingMaximumMinutes()
            + _plan.cookingMaximumMinutes() + _plan.restingMaximumMinutes() + _plan.bufferMinutes();
        total = unit_text::tightRange(QString::number(low), QString::number(high));
        lastCount = high;
    } else {
        total = QString::number(_plan.totalMinutes());
    }
    _total->setText(localized(t::totalWithBuffer) + total + localized(t::minutes, lastCount));
    _delete->setText(localized(t::deletePlan));
    _delete->setObjectName(QStringLiteral("timing-plan-delete-") + _plan.recipeId());
    // The card itself takes the focus, so it needs a name of its own: the recipe title.
    setAccessibleName(_title->text());
}

// Does nothing when no router is found for this card.
void TimingPlanCard::openRecipe()
{
    if (Router *router = Router::of(this)) {
        router->push(recipeDetailLocation(_plan.recipeId()));
    }
}

// Opens on release, and only if the pointer is still over the card, so pressing and then dragging
// off cancels it. The delete button handles its own left clicks, so they do not open the recipe.
void TimingPlanCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openRecipe();
    }
    CardFrame::mouseReleaseEvent(event);
}

void TimingPlanCard::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Key repeats are left out so that holding the key opens the recipe once. The keypad modifier
    // is allowed because the keypad's Enter carries it; with Ctrl or Shift the key goes to the
    // base class.
    if (press && !event->isAutoRepeat()
        && (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)) {
        // Landed on after its neighbour went, it waits for the focus to move.
        if (!focus_landing::holdsLanding(this)) {
            openRecipe();
        }
        // The key counts as handled even when the landing held it back, so the base class does not
        // see it.
        return;
    }
    CardFrame::keyPressEvent(event);
}

void TimingPlanCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    CardFrame::changeEvent(event);
}
