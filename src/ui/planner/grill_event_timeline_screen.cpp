/*
 * Shows one grill event as a timeline that keeps up with the clock, and lets the user tick steps,
 * delay the event and add it to the shopping list. The view model holds the data; refresh() reads
 * its state and picks one of three stacked pages: loading, message or content. It runs when the
 * view model changes, once a minute and on a language change. Clicks start coroutines that hand
 * the work to the view model and stop if the screen has gone while they waited. _contentNow, the
 * time last drawn, ties an action to what the user saw.
 */
#include "ui/planner/grill_event_timeline_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/settle.h"
#include "data/services/grill_events/grill_event_schedule_shift_service.h"
#include "data/services/grill_events/grill_event_shopping_service.h"
#include "domain/services/grill_event_intervention.h"
#include "domain/services/grill_event_step_key.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/local_data_notice.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/parchment_background.h"
#include "ui/core/widgets/planner_marks.h"
#include "ui/core/widgets/screen_app_bar.h"
#include "ui/core/widgets/shopping_list_mark.h"
#include "ui/planner/texts/timeline_texts.h"
#include "ui/planner/view_models/grill_event_timeline_view_model.h"
#include "ui/planner/widgets/planner_controls.h"
#include "ui/planner/widgets/timeline_shift_dialog.h"
#include "ui/planner/widgets/timeline_task_cards.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace t = texts::timeline;

namespace {

constexpr int contentMaxWidth = 820;
constexpr int actionMaxWidth = 480;
constexpr int messageMaxWidth = 520;
constexpr int heroMarkSize = 64;
constexpr int messageMarkSize = 72;
constexpr int marksMarkSize = 34;
constexpr int shiftMarkSize = 30;
constexpr int shoppingMarkSize = 30;
// One minute between redraws driven by the clock alone, so a step may show as started up to about
// a minute after its start.
constexpr int tickMs = 60 * 1000;

} // namespace

GrillEventTimelineScreen::GrillEventTimelineScreen(GrillEventTimelineDependencies dependencies, QString eventId,
                                                   QWidget *parent)
    : QWidget(parent)
    , _clock(dependencies.clock)
{
    setObjectName(QStringLiteral("grill-event-timeline-screen"));
    _viewModel = new GrillEventTimelineViewModel(
        GrillEventTimelineViewModel::Dependencies{
            dependencies.events, dependencies.plans, dependencies.progress,
            std::make_shared<GrillEventScheduleShiftService>(dependencies.events, dependencies.notifications),
            std::make_shared<GrillEventShoppingService>(dependencies.recipes, dependencies.shoppingList)},
        std::move(eventId), this);
    // The id was moved into the view model above, so it is read back from there.
    _viewModel->setObjectName(QStringLiteral("grill-event-timeline-") + _viewModel->eventId());
    ParchmentBackground::install(this, ParchmentBackground::planner);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _appBar = new ScreenAppBar(QStringLiteral("grill-event-timeline"), routes::planner, this);
    layout->addWidget(_appBar);
    _body = new QStackedWidget(this);
    _loading = new QWidget(_body);
    auto *loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->addWidget(new CircularProgress(48, _loading), 0, Qt::AlignCenter);
    // The order of these three calls matters: refresh() picks the pages by index, 0 for loading, 1
    // for the message and 2 for the content.
    _body->addWidget(_loading);
    _body->addWidget(createMessage());
    _body->addWidget(createContent());
    layout->addWidget(_body, 1);
    // Saved data that cannot be used: its cause, in the place of the event.
    auto *localData = new LocalDataNotice(dependencies.localData, this);
    layout->addWidget(localData, 1);
    localData->standInFor({_body});

    _tick = new QTimer(this);
    _tick->setInterval(tickMs);
    connect(_tick, &QTimer::timeout, this, &GrillEventTimelineScreen::refresh);
    _tick->start();
    // Connected before load(), so a change reported while loading is not missed, and after the
    // pages are built, because refresh() writes to their labels.
    connect(_viewModel, &GrillEventTimelineViewModel::changed, this, &GrillEventTimelineScreen::refresh);
    _viewModel->load();
    // Draws the first state even if load() has reported no change yet.
    refresh();
}

// The view model is a child, so the base class deletes it after this body has run; here it is
// still alive to be told to stop.
GrillEventTimelineScreen::~GrillEventTimelineScreen()
{
    _viewModel->dispose();
}

QWidget *GrillEventTimelineScreen::createMessage()
{
    auto *scroll = makePageScrollArea(_body, QStringLiteral("grill-event-timeline-message-scroll"));
    auto *panel = new MessagePanel(QStringLiteral("grill-event-timeline-message"), new GrillRunMark(messageMarkSize),
                                   TextStyle::HeadlineSmall, messageMaxWidth, scroll);
    _messageTitle = panel->title();
    _messageText = panel->text();
    _messageAction = panel->action();
    connect(_messageAction, &QPushButton::clicked, this, [this] {
        // The state is read at the click, so one connection serves both uses of the button. The
        // test must match showMessage(), which labels it as a retry for Failed and as the way back
        // to the planner otherwise.
        if (_viewModel->loadState() == LoadState::Failed) {
            _viewModel->load();
        } else if (Router *router = Router::of(this)) {
            router->go(routes::planner);
        }
    });
    scroll->setWidget(panel);
    return scroll;
}

// Builds the widgets without texts or event data, as nothing need be loaded yet. renderContent()
// fills them in, and can do so again in another language or at a later time.
QWidget *GrillEventTimelineScreen::createContent()
{
    const ThemeMetrics &m = appTheme().metrics;
    auto *scroll = makePageScrollArea(_body, QStringLiteral("grill-event-timeline-scroll"));
    // A bar that is there from the start keeps the page's width steady, so the wrapped texts do
    // not reflow when the content grows past the window.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const CentredColumn page = makeFramedColumn(scroll, contentMaxWidth, m.spaceL, m.spaceXxl, ColumnPlace::Centred);
    QWidget *column = page.column;
    QVBoxLayout *layout = page.layout;
    layout->setSpacing(m.spaceL);
    _content = page.page;

    // The summary.
    auto *hero = new CardFrame(CardFrame::Variant::Elevated, column);
    hero->setObjectName(QStringLiteral("grill-event-timeline-hero"));
    auto *heroLayout = new QVBoxLayout(hero);
    heroLayout->setSpacing(m.spaceXs);
    auto *heroTop = new QHBoxLayout;
    heroTop->setSpacing(m.spaceL);
    heroTop->addWidget(new GrillRunMark(heroMarkSize, hero));
    _eventName = boldWrappingLabel(hero, TextStyle::HeadlineSmall);
    heroTop->addWidget(_eventName, 1);
    heroLayout->addLayout(heroTop);
    _recipeCount = wrappingLabel(hero, TextStyle::BodyMedium, TextTone::Variant);
    _capacity = wrappingLabel(hero, TextStyle::BodyMedium);
    _capacity->setObjectName(QStringLiteral("grill-event-timeline-preparation-capacity"));
    _stations = wrappingLabel(hero, TextStyle::BodyMedium);
    _stations->setObjectName(QStringLiteral("grill-event-timeline-preparation-stations"));
    for (QLabel *label : {_recipeCount, _capacity, _stations}) {
        heroLayout->addWidget(label);
    }
    // Left empty here; renderHero() keeps one label in it for each grill.
    _grillLines = new QVBoxLayout;
    _grillLines->setSpacing(2);
    heroLayout->addLayout(_grillLines);
    heroLayout->addSpacing(m.spaceS);
    _status = boldWrappingLabel(hero, TextStyle::TitleMedium, TextTone::Primary);
    _status->setObjectName(QStringLiteral("grill-event-timeline-status"));
    _window = wrappingLabel(hero, TextStyle::BodyMedium);
    _serving = wrappingLabel(hero, TextStyle::BodyMedium);
    for (QLabel *label : {_status, _window, _serving}) {
        heroLayout->addWidget(label);
    }
    layout->addWidget(hero);

    _intervention = new TimelineInterventionCard(column);
    connect(_intervention, &TimelineInterventionCard::handledRequested, this, [this] {
        const auto &schedule = _viewModel->schedule();
        if (!schedule) {
            return;
        }
        // Evaluated at the time last drawn, not the present, so that the step ticked is the one
        // the card was showing. With the present time, a step that fell due since then could be
        // ticked in its place.
        const auto intervention = GrillEventIntervention::evaluate(_viewModel->checkedStepKeys(), _contentNow,
                                                                   schedule->conservative().segments());
        if (intervention.segment()) {
            detach(setStepChecked(*intervention.segment(), true));
        }
    });
    layout->addWidget(_intervention);

    auto *conservative = new CardFrame(CardFrame::Variant::Outlined, column);
    auto *conservativeLayout = new QVBoxLayout(conservative);
    _conservativeNotice = wrappingLabel(conservative, TextStyle::BodyMedium, TextTone::Variant);
    _conservativeNotice->setObjectName(QStringLiteral("grill-event-timeline-conservative-notice"));
    conservativeLayout->addWidget(_conservativeNotice);
    layout->addWidget(conservative);

    auto *marks = new CardFrame(CardFrame::Variant::Outlined, column);
    auto *marksRow = new QHBoxLayout(marks);
    marksRow->setSpacing(m.spaceM);
    marksRow->addWidget(new GrillStepCheckMark(marksMarkSize, true, marks), 0, Qt::AlignTop);
    auto *marksColumn = new QVBoxLayout;
    _marksTitle = boldWrappingLabel(marks, TextStyle::TitleSmall);
    _marksText = wrappingLabel(marks, TextStyle::BodyMedium, TextTone::Variant);
    marksColumn->addWidget(_marksTitle);
    marksColumn->addWidget(_marksText);
    marksRow->addLayout(marksColumn, 1);
    layout->addWidget(marks);

    // The actions.
    _shift = new QPushButton(column);
    _shift->setObjectName(QStringLiteral("grill-event-shift-schedule"));
    _shift->setProperty("buttonStyle", QStringLiteral("tonal"));
    _shift->setMaximumWidth(actionMaxWidth);
    _shift->setMinimumHeight(48);
    _shift->setIconSize(QSize(shiftMarkSize, shiftMarkSize));
    // The click handler cannot wait, so detach() lets the coroutine run on by itself. The same
    // goes for the other actions.
    connect(_shift, &QPushButton::clicked, this, [this] { detach(shiftSchedule()); });
    layout->addWidget(_shift);

    _shopping = new QPushButton(column);
    _shopping->setObjectName(QStringLiteral("grill-event-add-shopping"));
    _shopping->setProperty("buttonStyle", QStringLiteral("tonal"));
    _shopping->setMaximumWidth(actionMaxWidth);
    _shopping->setMinimumHeight(48);
    _shopping->setIconSize(QSize(shoppingMarkSize, shoppingMarkSize));
    connect(_shopping, &QPushButton::clicked, this, [this] { detach(addToShoppingList()); });
    layout->addWidget(_shopping);
    _openList = new QPushButton(column);
    _openList->setObjectName(QStringLiteral("grill-event-open-shopping"));
    _openList->setProperty("buttonStyle", QStringLiteral("text"));
    connect(_openList, &QPushButton::clicked, this, [this] { push(routes::shoppingList); });
    layout->addWidget(_openList, 0, Qt::AlignLeft);

    _orderHeading = boldWrappingLabel(column, TextStyle::TitleLarge);
    layout->addSpacing(m.spaceS);
    layout->addWidget(_orderHeading);
    // renderSegments() fills this layout; the stretch after it keeps the cards together at the
    // top.
    _segmentsLayout = new QVBoxLayout;
    _segmentsLayout->setSpacing(m.spaceS);
    layout->addLayout(_segmentsLayout);
    layout->addStretch(1);

    // Handed over once its layout is complete, which QScrollArea needs to size the page. The
    // scroll area then owns it.
    scroll->setWidget(_content);
    updateActionIcons();
    return scroll;
}

// The icons are fixed pixels, so they do not follow a change of colours by themselves;
// changeEvent() calls this again on a new palette. Both buttons must exist by then.
void GrillEventTimelineScreen::updateActionIcons()
{
    // A widget that is not shown: grab() paints it into a pixmap, and it goes at the end of the
    // function.
    GrillScheduleShiftMark shiftMark(shiftMarkSize);
    _shift->setIcon(QIcon(shiftMark.grab()));
    const ShoppingListMark::Colors colors = ShoppingListMark::themeColors(false);
    _shopping->setIcon(paintedIcon(shoppingMarkSize, devicePixelRatioF(), [&colors](QPainter &painter, qreal side) {
        ShoppingListMark::paintMark(painter, side, colors);
    }));
}

// Safe to repeat at any moment, since it derives everything from the view model and the clock. The
// title takes the event's name as soon as there is one, even when its schedule is missing.
void GrillEventTimelineScreen::refresh()
{
    const auto &event = _viewModel->event();
    const QString title = event ? event->name() : localized(t::screenTitle);
    _appBar->setTitle(title);
    switch (_viewModel->loadState()) {
    case LoadState::Loading:
        _body->setCurrentIndex(0);
        break;
    case LoadState::Ready:
        if (_viewModel->schedule()) {
            // Filled before the page is switched, so old content does not show first.
            renderContent(_clock->nowUtc());
            _body->setCurrentIndex(2);
            break;
        }
        [[fallthrough]]; // incomplete
    case LoadState::NotFound:
    case LoadState::Failed:
        showMessage();
        _body->setCurrentIndex(1);
        break;
    }
}

void GrillEventTimelineScreen::showMessage()
{
    const LoadState state = _viewModel->loadState();
    const bool failed = state == LoadState::Failed;
    const bool missing = state == LoadState::NotFound;
    // Failed is tested first, then NotFound. What remains is an event that loaded but has no
    // schedule, which refresh() lets fall through to here; it gets the incomplete texts.
    _messageTitle->setText(localized(failed ? t::errorTitle : missing ? t::notFoundTitle : t::incompleteTitle));
    _messageText->setText(localized(failed ? t::errorText : missing ? t::notFoundText : t::incompleteText));
    _messageAction->setText(localized(failed ? t::retry : t::backToPlanner));
    // Has a screen reader speak the text although the focus has not moved to it.
    QAccessibleEvent alert(_messageText, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// Needs both the schedule and the event to hold a value; refresh() comes here only after testing
// the schedule. One `now` serves the whole drawing, so the summary, the intervention card and the
// step cards agree with each other.
void GrillEventTimelineScreen::renderContent(const QDateTime &now)
{
    // Kept for the actions: a tick or a delay made from this drawing is reckoned from the same
    // moment.
    _contentNow = now;
    const MultiRecipeTimingSchedule &schedule = *_viewModel->schedule();
    const GrillEvent &event = *_viewModel->event();
    const auto &segments = schedule.conservative().segments();
    const GrillEventIntervention intervention =
        GrillEventIntervention::evaluate(_viewModel->checkedStepKeys(), now, segments);

    // Stays empty for a step without a recipe or with one that has no plan. The loop runs to the
    // end, so the last of several plans for a recipe wins, as it does in the hash in
    // renderSegments().
    std::optional<TimingPlan> interventionPlan;
    if (intervention.segment() && intervention.segment()->recipeId) {
        for (const TimingPlan &plan : _viewModel->plans()) {
            if (plan.recipeId() == *intervention.segment()->recipeId) {
                interventionPlan = plan;
            }
        }
    }
    _intervention->setInputs(intervention, event, interventionPlan,
                             intervention.segment() && _viewModel->isStepUpdating(*intervention.segment()));
    renderHero(now);
    _conservativeNotice->setText(localized(schedule.usesRanges() ? t::rangesNotice : t::exactNotice));
    _marksTitle->setText(localized(t::marksTitle));
    _marksText->setText(localized(t::marksText));
    _orderHeading->setText(localized(t::orderHeading));
    renderActions();
    // Only an Upcoming intervention marks a card as the next one; renderSegments() compares this
    // key with that of each step.
    const QString nextKey = intervention.state() == GrillEventInterventionState::Upcoming && intervention.segment()
                                ? grillEventStepKey(*intervention.segment())
                                : QString();
    renderSegments(now, nextKey);
}

void GrillEventTimelineScreen::renderHero(const QDateTime &now)
{
    const MultiRecipeTimingSchedule &schedule = *_viewModel->schedule();
    const GrillEvent &event = *_viewModel->event();
    _eventName->setText(event.name());
    _recipeCount->setText(QString::number(_viewModel->plans().size()) + localized(t::recipesSuffix, _viewModel->plans().size()));
    const auto &capacity = schedule.preparationCapacity();
    // An event without a set capacity hides the line instead of showing a zero.
    _capacity->setVisible(capacity.has_value());
    if (capacity) {
        _capacity->setText(localized(t::preparationPrefix) + localizedCount(t::stations, *capacity));
    }
    QStringList stationNames;
    for (const auto &[lane, name] : event.preparationStationNames()) {
        Q_UNUSED(lane);
        stationNames << name;
    }
    // Names alone are not enough: the line needs a capacity as well, so it cannot appear without
    // the line above it.
    _stations->setVisible(capacity.has_value() && !stationNames.isEmpty());
    _stations->setText(localized(t::stationsPrefix) + stationNames.join(QStringLiteral(", ")));

    // One block of lines per grill, each line starting with its name.
    QStringList blocks;
    for (const GrillEventGrill &grill : event.grills()) {
        QStringList lines;
        lines << grill.name() + localizedCount(t::zones, grill.cookingZones());
        // Minutes set for the grill are printed as a number; without them the line carries the
        // text for the longest heating instead.
        lines << grill.name() + (grill.heatingMinutes() ? QStringLiteral(": ") + QString::number(*grill.heatingMinutes()) +
                                                              localized(t::manualHeatingSuffix)
                                                        : localized(t::longestHeating));
        if (grill.targetTemperatureCelsius()) {
            lines << grill.name() + QStringLiteral(": ") + QString::number(*grill.targetTemperatureCelsius()) +
                         localized(t::grillTargetSuffix);
        }
        for (const auto &[zone, degrees] : grill.zoneTargetTemperaturesCelsius()) {
            // Hungarian puts its word for zone after the number, so zone 2 reads "2. zóna: "
            // there, while the other languages need just the colon at this point.
            lines << grill.name() + localized(t::zoneOfGrillBefore) + QString::number(zone) +
                         (l10n().localeName() == QStringLiteral("hu") ? QStringLiteral(". zóna: ")
                                                                      : QStringLiteral(": ")) +
                         QString::number(degrees) + localized(t::zoneTargetSuffix);
        }
        blocks << lines.join(QLatin1Char('\n'));
    }
    // Cuts surplus labels from the end: with three labels and one block, the second and third go.
    // takeAt() hands the item to the caller, and an item does not own its widget, so both have to
    // be deleted.
    while (_grillLines->count() > blocks.size()) {
        QLayoutItem *item = _grillLines->takeAt(_grillLines->count() - 1);
        delete item->widget();
        delete item;
    }
    // Labels already there are reused, and a new one is added when the index passes the end. With
    // two labels and three blocks, just the third is made.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (i >= _grillLines->count()) {
            QLabel *label = wrappingLabel(_eventName->parentWidget(), TextStyle::BodyMedium, TextTone::Variant);
            label->setObjectName(QStringLiteral("grill-event-timeline-grill-") + QString::number(i));
            _grillLines->addWidget(label);
        }
        // The cast holds because this layout receives nothing but labels, all from the lines
        // above. Anything else added to it would break this.
        static_cast<QLabel *>(_grillLines->itemAt(int(i))->widget())->setText(blocks[i]);
    }

    const QString status =
        timelineStatusLine(now, schedule.servingAtUtc(), schedule.conservative().startWithBuffer());
    // refresh() runs every minute, so the alert is raised only for a changed line; otherwise a
    // screen reader would repeat the same status each time.
    if (status != _status->text()) {
        _status->setText(status);
        QAccessibleEvent alert(_status, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    // The window opens at the start of the conservative schedule and closes at that of the exact
    // one.
    _window->setText(localized(t::startWindow) + QStringLiteral(": ") +
                     plannerDateTimeWindow(schedule.conservative().startWithBuffer(), schedule.exact().startWithBuffer(),
                                           PlannerDateStyle::Medium));
    _serving->setText(localized(t::servingTime) + QStringLiteral(": ") + plannerDateTime(schedule.servingAtUtc(), PlannerDateStyle::Medium));
}

// A running action disables its button and changes its text. The coroutines test the same flags
// again before they begin.
void GrillEventTimelineScreen::renderActions()
{
    const bool shifting = _viewModel->isShiftingSchedule();
    _shift->setEnabled(!shifting);
    _shift->setText(localized(shifting ? t::movingSchedule : t::addDelay));
    const bool adding = _viewModel->isAddingToShoppingList();
    _shopping->setEnabled(!adding);
    _shopping->setText(localized(adding ? t::addingToShopping : t::addToShopping));
    _openList->setText(localized(t::openList));
}

void GrillEventTimelineScreen::renderSegments(const QDateTime &now, const QString &nextKey)
{
    const GrillEvent &event = *_viewModel->event();
    const auto &segments = _viewModel->schedule()->conservative().segments();
    // The pointers serve just this call; each card's inputs take a copy of the plan.
    QHash<QString, const TimingPlan *> plans;
    for (const TimingPlan &plan : _viewModel->plans()) {
        plans.insert(plan.recipeId(), &plan);
    }
    QStringList keys;
    std::vector<TimelineSegmentCard::Inputs> inputs;
    for (const GrillRunSegment &segment : segments) {
        const QString key = grillEventStepKey(segment);
        keys << key;
        // A step without a recipe, or whose recipe has no plan, gives null here and an empty
        // optional in the inputs.
        const TimingPlan *plan = segment.recipeId ? plans.value(*segment.recipeId) : nullptr;
        // A step's start belongs to it and its end does not: one from 12:00 to 12:20 is running at
        // 12:00, and at 12:20 it has ended and a step starting then takes over. So no step is both
        // running and past. A ticked step does not count as running, but can still be past.
        inputs.push_back(TimelineSegmentCard::Inputs{
            segment, plan ? std::optional<TimingPlan>(*plan) : std::nullopt,
            !_viewModel->checkedStepKeys().contains(key) && segment.start <= now && now < segment.end,
            key == nextKey, now >= segment.end, _viewModel->checkedStepKeys().contains(key),
            _viewModel->updatingStepKeys().contains(key)});
    }
    // The same steps in the same order (a refresh, a check, a shift): the
    // cards take their new inputs in place.
    if (keys == _segmentKeys) {
        // Equal keys mean equal lengths, because _segments and _segmentKeys are replaced together
        // below. Keeping the cards also spares the one whose signal led here from being deleted
        // while it is still sending.
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            _segments[i]->setInputs(inputs[i], event);
        }
        return;
    }
    // Deleting a card also takes it out of the layout and ends its connections. It happens at
    // once, so a change that alters the keys must not be made from inside a card's own signal.
    for (TimelineSegmentCard *card : _segments) {
        delete card;
    }
    _segments.clear();
    _segmentKeys = keys;
    // The heading's parent is the page column, which the new cards share.
    QWidget *column = _orderHeading->parentWidget();
    for (const auto &cardInputs : inputs) {
        auto *card = new TimelineSegmentCard(cardInputs, event, column);
        connect(card, &TimelineSegmentCard::checkRequested, this, [this, card](bool checked) {
            // Reads the segment from the card at the moment of the click. A segment captured when
            // the card was made would be out of date once setInputs() had replaced it, for
            // instance after a delay.
            detach(setStepChecked(card->inputs().segment, checked));
        });
        connect(card, &TimelineSegmentCard::recipeRequested, this,
                [this](const QString &recipeId) { push(recipeDetailLocation(recipeId)); });
        _segmentsLayout->addWidget(card);
        _segments.push_back(card);
    }
}

// The segment is taken by value, because the coroutine can outlast the caller's copy, such as the
// local one in the intervention handler.
QCoro::Task<> GrillEventTimelineScreen::setStepChecked(GrillRunSegment segment, bool checked)
{
    // The time on screen counts, so the tick is dated as the user saw it; the clock stands in
    // until something has been drawn.
    const QDateTime at = _contentNow.isValid() ? _contentNow : _clock->nowUtc();
    auto write = _viewModel->setStepChecked(std::move(segment), checked, at);
    auto written = co_await settle(this, std::move(write));
    // The screen may have been destroyed during the wait. Past this point its members are used
    // again, so the test has to come first.
    if (written.gone()) {
        co_return;
    }
    // Only a failure needs a message; the other results end quietly.
    if (written.take() == TimelineActionResult::Failed) {
        MessageBar::showMessage(this, localized(t::markFailed));
    }
}

QCoro::Task<> GrillEventTimelineScreen::shiftSchedule()
{
    const auto &event = _viewModel->event();
    // Stops a second move while one is being written, and an attempt without an event, whose
    // serving time the dialog needs.
    if (!event || _viewModel->isShiftingSchedule()) {
        co_return;
    }
    auto ask = chooseScheduleDelay(this, event->servingAtUtc());
    auto asked = co_await settle(this, std::move(ask));
    if (asked.gone()) {
        co_return;
    }
    const std::optional<int> minutes = asked.take();
    // No number of minutes came back, so nothing is moved and nothing is said.
    if (!minutes) {
        co_return;
    }
    AppLocale locale = Localization::instance().locale();
    // Read after the dialog has closed. The minute tick goes on while it is open, so this is the
    // latest time drawn, not the one from the click.
    QDateTime now = _contentNow.isValid() ? _contentNow : _clock->nowUtc();
    auto shift = _viewModel->shiftSchedule(*minutes, std::move(locale), std::move(now));
    auto shifted = co_await settle(this, std::move(shift));
    if (shifted.gone()) {
        co_return;
    }
    const TimelineActionResult result = shifted.take();
    const std::optional<GrillEventScheduleShiftResult> &done = _viewModel->lastShift();
    if (result == TimelineActionResult::Unavailable) {
        co_return;
    }
    // Failure is the starting point, so a Done without a stored result is reported as failed too.
    QString message = localized(t::shiftFailed);
    if (result == TimelineActionResult::Done && done) {
        const QString n = QString::number(*minutes);
        // The event has moved in all of these cases; they differ in what became of its reminder. A
        // reminder that could not be set or cancelled shares its opening words with the disabled
        // one but ends differently.
        switch (done->reminder) {
        case GrillEventShiftReminderOutcome::Unchanged:
        case GrillEventShiftReminderOutcome::Rescheduled:
            message = localized(t::movedBefore) + n + localized(t::movedAfter, *minutes);
            break;
        case GrillEventShiftReminderOutcome::Disabled:
            message = localized(t::movedDisabledBefore) + n + localized(t::movedDisabledAfter, *minutes);
            break;
        case GrillEventShiftReminderOutcome::SchedulingFailed:
        case GrillEventShiftReminderOutcome::CancellationFailed:
            message = localized(t::movedDisabledBefore) + n + localized(t::movedReconcileAfter, *minutes);
            break;
        }
    }
    MessageBar::showMessage(this, message);
}

QCoro::Task<> GrillEventTimelineScreen::addToShoppingList()
{
    if (!_viewModel->event() || _viewModel->isAddingToShoppingList()) {
        co_return;
    }
    auto add = _viewModel->addEventToShoppingList();
    auto added = co_await settle(this, std::move(add));
    if (added.gone()) {
        co_return;
    }
    QString message;
    switch (added.take()) {
    case TimelineActionResult::Unavailable:
        co_return;
    case TimelineActionResult::Done:
        // Done with no new lines is a success as well: everything was on the list already, and the
        // message says so instead of counting zero.
        message = _viewModel->lastAddedLines() > 0
                      ? QString::number(_viewModel->lastAddedLines()) + localized(t::linesAddedSuffix)
                      : localized(t::allOnList);
        break;
    case TimelineActionResult::RecipeUnavailable:
        message = localized(t::recipeUnavailable);
        break;
    case TimelineActionResult::Failed:
        message = localized(t::shoppingFailed);
        break;
    }
    MessageBar::showMessage(this, message);
}

void GrillEventTimelineScreen::push(const QString &location)
{
    // Outside a router there is nowhere to go, and the request is dropped.
    if (Router *router = Router::of(this)) {
        router->push(location);
    }
}

void GrillEventTimelineScreen::changeEvent(QEvent *event)
{
    // A new language needs all the texts again, and refresh() sets them along with the data. A new
    // palette affects just the two painted icons here.
    if (event->type() == QEvent::LanguageChange) {
        refresh();
    } else if (event->type() == QEvent::PaletteChange) {
        updateActionIcons();
    }
    QWidget::changeEvent(event);
}
