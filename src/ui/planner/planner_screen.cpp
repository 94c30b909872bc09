/*
 * Lays out the planner hub as a column of fixed slots and keeps each slot in step with its view
 * model. The constructor creates the slots empty, fills the fixed texts through retranslate() and
 * then runs the refresh methods, which create the view models at their first lookup. From then on
 * the changed signals of the view models call the refresh methods again, while the conflicts slot
 * follows its section through an event filter. Refresh methods that show or hide a slot also ask
 * the local data notice, so that no reload brings back a block the notice stands in for.
 */
#include "ui/planner/planner_screen.h"

#include "core/async.h"
#include "l10n/time_of_day.h"
#include "routing/cook_log_detail_location.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/cook_log/view_models/cook_log_view_model.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/clamped_label.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/cook_log_marks.h"
#include "ui/core/widgets/focus_landing.h"
#include "ui/core/widgets/kit_texts.h"
#include "ui/core/widgets/local_data_notice.h"
#include "ui/core/widgets/page_box_layout.h"
#include "ui/core/widgets/shopping_list_mark.h"
#include "ui/core/widgets/state_message.h"
#include "ui/planner/texts/hub_texts.h"
#include "ui/planner/view_models/grill_event_conflicts_view_model.h"
#include "ui/planner/view_models/grill_events_view_model.h"
#include "ui/planner/view_models/planner_grill_profile_view_model.h"
#include "ui/planner/view_models/timing_plans_view_model.h"
#include "ui/planner/widgets/grill_event_conflicts_section.h"
#include "ui/planner/widgets/planner_controls.h"
#include "ui/planner/widgets/serving_plans_section.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

namespace t = texts::planner_hub;

namespace {

constexpr int columnWidth = 960;
constexpr int blockWidth = 520;
// Compared with the width of the entry cards' own widget, not with that of the window.
constexpr int sideBySideWidth = 700;
constexpr int headerIconSize = 52;
constexpr int shoppingMarkSize = 44; // and the cook-log card's flame
constexpr int noMatchMarkSize = 58;
constexpr int pillFlameSize = 18;
constexpr int pictureSize = 96;
constexpr int pictureIconSize = 48;
constexpr int ratingFlameSize = 20;
constexpr int cookLogGap = 12;
constexpr int closingSpace = 40;

// The two entry cards: side by side from 700 pixels, else stacked.
class EntryCards final : public QWidget
{
public:
    explicit EntryCards(QWidget *parent)
        : QWidget(parent)
        , _layout(new PageBoxLayout(QBoxLayout::TopToBottom, this))
    {
        _layout->setContentsMargins(0, 0, 0, 0);
        _layout->setSpacing(appTheme().metrics.spaceL);
    }
    QBoxLayout *boxLayout() const { return _layout; }

protected:
    // The direction is chosen anew at each resize from the width being applied: 700 puts the cards
    // side by side, 699 stacks them.
    void resizeEvent(QResizeEvent *event) override
    {
        _layout->setDirection(event->size().width() >= sideBySideWidth ? QBoxLayout::LeftToRight
                                                                       : QBoxLayout::TopToBottom);
        QWidget::resizeEvent(event);
    }

private:
    QBoxLayout *_layout;
};

// A card that is one button: a click pushes `location`.
class TappableCard final : public CardFrame
{
public:
    // The location is a function, called at each opening and not when the card is built.
    TappableCard(std::function<QString()> location, QWidget *parent)
        : CardFrame(CardFrame::Variant::Elevated, parent)
        , _location(std::move(location))
    {
        setCursor(Qt::PointingHandCursor);
        // Takes the focus by Tab as well as by click; without a focus policy the key handler below
        // would get no keys.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // After a press on the card the release arrives here even when the pointer has been
        // dragged off it, so the position check lets the user call off a click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            open();
        }
        CardFrame::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Return is the main key and Enter the one on the number pad. The key is used up even when
        // the landing holds the card back, so it does not travel on to a parent.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            // Landed on after its neighbour went, it waits for the focus to move.
            if (!focus_landing::holdsLanding(this)) {
                open();
            }
            return;
        }
        CardFrame::keyPressEvent(event);
    }

private:
    void open()
    {
        // Outside a router there is nothing to push to, and the activation does nothing.
        if (Router *router = Router::of(this)) {
            router->push(_location());
        }
    }
    std::function<QString()> _location;
};

// The time is made local before it is split into date and time of day, so both belong to the same
// day: an entry completed at 23:30 UTC reads as 01:30 of the next day at UTC+2.
QString completionLine(const CookLogEntry &entry)
{
    const QDateTime local = entry.completedAt().toLocalTime();
    const QString date = plannerDate(local.date(), PlannerDateStyle::Medium);
    // The cook log keeps the language's own time of day (12-hour in English).
    const QString time = time_of_day::format(local, time_of_day::Clock::Language);
    // Hungarian has its own sentence with a comma before the time; any other language gets the
    // English one.
    if (l10n().locale().language() == QLocale::Hungarian) {
        return QStringLiteral("Befejezve: ") + date + QStringLiteral(", ") + time;
    }
    return QStringLiteral("Completed ") + date + QStringLiteral(" at ") + time;
}

// The step index counts from zero, hence the added one: index 4 in a recipe of 6 steps fills in 5
// and 6. The total, not the reached step, picks the singular or plural form.
QString progressLine(const CookLogEntry &entry)
{
    const qsizetype steps = entry.steps().size();
    return localized(texts::kit::reachedSteps, steps).arg(entry.completedStepIndex() + 1).arg(steps);
}

// Builds a finished card from the entry as it is now. Nothing in it is updated later: a change to
// the log or the language makes refreshCookLog() build a new one.
QWidget *cookLogCard(const CookLogEntry &entry, QWidget *parent)
{
    // The click handler keeps a copy of the id, because the entry belongs to a list that is gone
    // once refreshCookLog() returns.
    const QString logId = entry.logId();
    auto *card = new TappableCard([logId] { return cookLogDetailLocation(logId); }, parent);
    card->setObjectName(QStringLiteral("cook-log-card-") + logId);
    const ThemeMetrics &m = appTheme().metrics;
    auto *row = new PageRowLayout(card);
    row->setSpacing(m.spaceL);
    auto *picture = new RecipeMediaImage(RecipeMediaVariantKind::Card, card);
    picture->setFixedSize(pictureSize, pictureSize);
    picture->setCornerRadii(16, 16, 16, 16);
    // The picture stands on the primary container, which shows where there is none.
    picture->setFallback([](QPainter &painter, const QRectF &rect) {
        painter.fillRect(rect, appTheme().colors.primaryContainer);
    });
    // Without an image name the cook icon is centred on the fallback colour, so the square keeps
    // its size and the texts of all cards line up.
    if (entry.imageAssetName()) {
        picture->setImageName(*entry.imageAssetName());
    } else {
        auto *icon = new BrandNavigationIcon(QStringLiteral("cook"), true, pictureIconSize, picture);
        auto *centre = new QVBoxLayout(picture);
        centre->addWidget(icon, 0, Qt::AlignCenter);
    }
    row->addWidget(picture, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(m.spaceXs);
    const QString title = entry.title().resolve(Localization::instance().locale());
    auto *titleLabel = new ClampedLabel(2, card);
    setTextStyle(titleLabel, TextStyle::TitleMedium);
    setTextEmphasis(titleLabel, TextEmphasis::Bold);
    titleLabel->setFullText(title);
    column->addWidget(titleLabel);
    const QString completed = completionLine(entry);
    const QString progress = progressLine(entry);
    column->addWidget(plannerLabel(card, TextStyle::BodySmall, completed, {}, TextTone::Variant));
    column->addWidget(plannerLabel(card, TextStyle::BodySmall, progress, {}, TextTone::Variant));
    // The card is a single focus stop, so the texts of its labels are joined into one name, with
    // full stops between the parts.
    QString accessible = title + QStringLiteral(". ") + completed + QStringLiteral(". ") + progress;
    // An entry without a rating gets no rating row at all. A rating of 4 shows as "4/5", while the
    // accessible name takes the bare 4 followed by its own wording.
    if (entry.rating()) {
        auto *rating = new QHBoxLayout;
        rating->setSpacing(m.spaceXs);
        rating->addWidget(new CookFlameMark(ratingFlameSize, true, card));
        rating->addWidget(plannerLabel(card, TextStyle::LabelLarge, QString::number(*entry.rating()) + QStringLiteral("/5")));
        rating->addStretch(1);
        column->addLayout(rating);
        accessible += QStringLiteral(". ") + QString::number(*entry.rating()) + localized(t::ratingOf);
    }
    // Notes made of spaces or line breaks alone count as none, so no blank line is left in the
    // card.
    if (entry.notes() && !entry.notes()->trimmed().isEmpty()) {
        auto *notes = new ClampedLabel(2, card);
        setTextStyle(notes, TextStyle::BodySmall);
        setTextTone(notes, TextTone::Variant);
        setTextEmphasis(notes, TextEmphasis::Italic);
        notes->setFullText(entry.notes()->trimmed());
        column->addWidget(notes);
    }
    column->addWidget(plannerLabel(card, TextStyle::LabelLarge, localized(t::openCookLog), {}, TextTone::Primary));
    row->addLayout(column, 1);
    card->setAccessibleName(accessible);
    return card;
}

} // namespace

// The order matters: the slots come first, then the notice learns which of them it stands in for,
// then the entry cards get their labels, and only then do retranslate() and the refresh methods
// run, since they reach for all of these.
PlannerScreen::PlannerScreen(PlannerScreenDependencies dependencies, QWidget *parent)
    : QWidget(parent)
    , _deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("planner-screen"));
    const ThemeMetrics &m = appTheme().metrics;

    const PageScaffold scaffold = makeFramedPageScaffold(this, QStringLiteral("planner-scroll"), columnWidth,
                                                         pageTopMargin, 0);
    QVBoxLayout *column = scaffold.layout;
    column->setSpacing(m.spaceXl);
    QWidget *host = scaffold.column;

    auto *header = new QHBoxLayout;
    header->setSpacing(pageHeaderGap);
    header->addWidget(new BrandNavigationIcon(QStringLiteral("planner"), true, headerIconSize, host), 0, Qt::AlignTop);
    auto *headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(m.spaceXs);
    // Made without a text; retranslate() sets it, both at the end of the constructor and after a
    // language change.
    _title = wrappingLabel(host, TextStyle::HeadlineMedium);
    _title->setObjectName(QStringLiteral("planner-title"));
    _intro = wrappingLabel(host, TextStyle::BodyMedium, TextTone::Variant);
    headerTexts->addWidget(_title);
    headerTexts->addWidget(_intro);
    header->addLayout(headerTexts, 1);
    column->addLayout(header);

    // Saved data that cannot be used: its cause, in the place of the hub.
    _localData = new LocalDataNotice(_deps.localData, host);
    column->addWidget(_localData);

    auto *entries = new EntryCards(host);
    entries->setObjectName(QStringLiteral("planner-entry-cards"));
    _entryCards = entries;
    column->addWidget(entries);

    // The slot exists in each build. Without account sync it stays empty and refreshConflicts()
    // keeps it hidden.
    _conflictsSlot = new QWidget(host);
    _conflictsSlot->setObjectName(QStringLiteral("planner-conflicts"));
    auto *conflictsLayout = new PageColumnLayout(_conflictsSlot);
    conflictsLayout->setContentsMargins(0, 0, 0, 0);
    if (GrillEventConflictsViewModel *model = conflicts()) {
        _conflicts = new GrillEventConflictsSection(model, _conflictsSlot);
        conflictsLayout->addWidget(_conflicts);
        // The section can show or hide on its own, and the slot around it has to follow; see
        // eventFilter().
        _conflicts->installEventFilter(this);
    }
    column->addWidget(_conflictsSlot);

    // The serving plans are built when the first plan shows; only then do
    // the event and grill view models come to exist.
    _servingPlansSlot = new QWidget(host);
    (new PageColumnLayout(_servingPlansSlot))->setContentsMargins(0, 0, 0, 0);
    // The slot holds the section's place between the conflicts and the filters, however late the
    // first plan arrives.
    column->addWidget(_servingPlansSlot);

    _filters = new QWidget(host);
    _filters->setObjectName(QStringLiteral("cook-log-filters"));
    _filters->setAccessibleName(localized(t::filterGroup));
    auto *pills = new QHBoxLayout(_filters);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(m.spaceS);
    // These object names are also the lookup keys in refreshFilterPills() and retranslate(). A
    // name changed here alone would leave its pill without text and check mark, as both skip a
    // pill they do not find.
    const struct
    {
        const char *key;
        CookLogFilter filter;
    } pillFilters[] = {{"cook-log-filter-all", CookLogFilter::All},
                       {"cook-log-filter-notes", CookLogFilter::WithNotes},
                       {"cook-log-filter-four-plus", CookLogFilter::FourPlus}};
    // The filters are one Tab stop; the arrow keys choose.
    auto *pillKeys = new ArrowKeyGroup(_filters);
    for (const auto &pill : pillFilters) {
        auto *button = new PlannerFilterPill(_filters);
        pillKeys->addMember(button);
        button->setObjectName(QString::fromLatin1(pill.key));
        if (pill.filter == CookLogFilter::FourPlus) {
            button->setLeading(new CookFlameMark(pillFlameSize, true));
        }
        // Copied for the handler, because the array ends with the constructor.
        const CookLogFilter filter = pill.filter;
        // _cookLog is used directly: refreshCookLog() has created it before the constructor ends,
        // and no click can come earlier. Which pill is checked is read back from the view model in
        // refreshFilterPills().
        connect(button, &PlannerFilterPill::clicked, this, [this, filter] { _cookLog->setFilter(filter); });
        pills->addWidget(button);
    }
    pills->addStretch(1);
    column->addWidget(_filters);

    _cookLogBody = new QWidget(host);
    _cookLogLayout = new PageColumnLayout(_cookLogBody);
    _cookLogLayout->setContentsMargins(0, 0, 0, 0);
    _cookLogLayout->setSpacing(cookLogGap);
    column->addWidget(_cookLogBody);
    column->addSpacing(closingSpace);
    // Takes up the spare height, so a short page keeps its blocks at the top.
    column->addStretch(1);
    // Called once all five blocks exist. The header is not among them and stays on the page above
    // the notice.
    _localData->standInFor({entries, _conflictsSlot, _servingPlansSlot, _filters, _cookLogBody});

    // The entry cards' content is built once; retranslate() fills the texts.
    auto *shopping = new TappableCard([] { return routes::shoppingList; }, entries);
    shopping->setObjectName(QStringLiteral("planner-open-shopping-list"));
    auto *shoppingLayout = new PageRowLayout(shopping);
    shoppingLayout->setSpacing(m.spaceL);
    shoppingLayout->addWidget(new ShoppingListMark(shoppingMarkSize, false, shopping), 0, Qt::AlignTop);
    auto *shoppingTexts = new QVBoxLayout;
    // The order in which these labels are created is the order in which retranslate() fills them:
    // title, text, action.
    shoppingTexts->addWidget(wrappingLabel(shopping, TextStyle::TitleMedium));
    shoppingTexts->addWidget(wrappingLabel(shopping, TextStyle::BodyMedium, TextTone::Variant));
    shoppingTexts->addWidget(wrappingLabel(shopping, TextStyle::LabelLarge, TextTone::Primary));
    shoppingTexts->addStretch(1);
    shoppingLayout->addLayout(shoppingTexts, 1);
    // A plain card and not a tappable one: it only explains the cook log, whose entries are listed
    // further down the same page.
    auto *cookLogInfo = new CardFrame(CardFrame::Variant::Outlined, entries);
    cookLogInfo->setObjectName(QStringLiteral("planner-cook-log-info"));
    auto *infoLayout = new PageRowLayout(cookLogInfo);
    infoLayout->setSpacing(m.spaceL);
    infoLayout->addWidget(new CookFlameMark(shoppingMarkSize, true, cookLogInfo), 0, Qt::AlignTop);
    auto *infoTexts = new QVBoxLayout;
    infoTexts->addWidget(wrappingLabel(cookLogInfo, TextStyle::TitleMedium));
    infoTexts->addWidget(wrappingLabel(cookLogInfo, TextStyle::BodyMedium, TextTone::Variant));
    infoTexts->addStretch(1);
    infoLayout->addLayout(infoTexts, 1);
    // The equal stretch gives both cards the same share of the width when they stand side by side.
    entries->boxLayout()->addWidget(shopping, 1);
    entries->boxLayout()->addWidget(cookLogInfo, 1);

    // Each refresh looks its view model up, so the plans and the cook log start loading here, once
    // everything they may change is in place.
    retranslate();
    refreshPlans();
    refreshCookLog();
    refreshConflicts();
}

// The view models are children of the screen and are deleted only afterwards, by the base class.
// Disposing of them here happens while the screen's own members are still whole. The checks are
// needed because a view model that was not looked up is null, such as the events when no plan has
// shown.
PlannerScreen::~PlannerScreen()
{
    if (_plans) {
        _plans->dispose();
    }
    if (_events) {
        _events->dispose();
    }
    if (_cookLog) {
        _cookLog->dispose();
    }
    if (_conflictsModel) {
        _conflictsModel->dispose();
    }
}

// Each view model loads before the screen follows it: a first list that
// arrives at once is read by the refresh that looked the view model up.
TimingPlansViewModel *PlannerScreen::timingPlans()
{
    if (!_plans) {
        _plans = new TimingPlansViewModel(_deps.plans, _deps.planReminders, _deps.clock, this);
        _plans->load();
        connect(_plans, &TimingPlansViewModel::changed, this, &PlannerScreen::refreshPlans);
    }
    return _plans;
}

GrillEventsViewModel *PlannerScreen::grillEvents()
{
    if (!_events) {
        _events = new GrillEventsViewModel(_deps.events, _deps.clock, this);
        // refreshPlans() looks this up while it is still building the serving plans section. Were
        // the signal connected before the load, a list that arrives at once would enter
        // refreshPlans() again with _servingPlans still null and build a second section.
        _events->load();
        connect(_events, &GrillEventsViewModel::changed, this, &PlannerScreen::refreshPlans);
    }
    return _events;
}

PlannerGrillProfileViewModel *PlannerScreen::grillProfiles()
{
    // Without a grill store this stays null, which callers have to expect; refreshPlans() then has
    // no grills to wait for.
    if (!_grills && _deps.grillProfiles) {
        _grills = new PlannerGrillProfileViewModel(_deps.grillProfiles, this);
        // The load runs on by itself and nobody waits for it here; refreshPlans() learns of its
        // progress through the changed signal.
        detach(_grills->load());
        connect(_grills, &PlannerGrillProfileViewModel::changed, this, &PlannerScreen::refreshPlans);
    }
    return _grills;
}

CookLogViewModel *PlannerScreen::cookLog()
{
    if (!_cookLog) {
        _cookLog = new CookLogViewModel(_deps.cookLog, this);
        _cookLog->load();
        connect(_cookLog, &CookLogViewModel::changed, this, &PlannerScreen::refreshCookLog);
    }
    return _cookLog;
}

GrillEventConflictsViewModel *PlannerScreen::conflicts()
{
    // Both parts are needed; with either one absent there is no view model, and so no section. No
    // signal is connected here, as the screen follows the section's visibility and not the view
    // model.
    if (!_conflictsModel && _deps.conflictStore && _deps.syncLifecycle) {
        _conflictsModel = new GrillEventConflictsViewModel(_deps.conflictStore, _deps.syncLifecycle, this);
        _conflictsModel->load();
    }
    return _conflictsModel;
}

bool PlannerScreen::eventFilter(QObject *watched, QEvent *event)
{
    // ShowToParent and HideToParent are sent even while a parent is hidden, when the plain Show
    // and Hide events are not. With those, a section that turns itself on inside the hidden slot
    // would go unnoticed and the slot would stay shut.
    if (watched == _conflicts && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        refreshConflicts();
    }
    // Only observes: the event goes on to the section.
    return QWidget::eventFilter(watched, event);
}

void PlannerScreen::refreshConflicts()
{
    // isHidden() asks about the section's own state. isVisible() would also be false whenever the
    // slot is hidden, so a slot once hidden could not come back.
    _conflictsSlot->setVisible(_conflicts && !_conflicts->isHidden() && !_localData->showsCause());
}

// Runs for each change of the plans, the events or the grills. The section is built once and
// afterwards only rebuilt in place; when the last plan goes it is kept and merely hidden with its
// slot.
void PlannerScreen::refreshPlans()
{
    TimingPlansViewModel *plans = timingPlans();
    // Loading, a failed load and an empty list are treated alike: no serving plans block.
    const bool shown = plans->state() == LoadState::Ready && !plans->plans().empty();
    if (shown && !_servingPlans) {
        // These lookups create the event and grill view models, which starts their loading.
        _servingPlans = new ServingPlansSection(
            ServingPlansDependencies{plans, grillEvents(), grillProfiles(), _deps.eventReminders, _deps.clock},
            _servingPlansSlot);
        _servingPlansSlot->layout()->addWidget(_servingPlans);
    } else if (shown) {
        _servingPlans->rebuild();
    }
    // The cards show once the events and grills they are drawn with have
    // loaded: a run that an event covers never shows first as a run to save,
    // and no card changes under the pointer as they arrive.
    const bool drawnInFull = _servingPlans && grillEvents()->state() != LoadState::Loading
        && (!grillProfiles() || grillProfiles()->state() != LoadState::Loading);
    _servingPlansSlot->setVisible(shown && drawnInFull && !_localData->showsCause());
}

// Sets each pill from the view model's filter, so the old choice is unchecked in the same pass
// that checks the new one.
void PlannerScreen::refreshFilterPills()
{
    const CookLogFilter filter = cookLog()->filter();
    const std::pair<const char *, CookLogFilter> pills[] = {{"cook-log-filter-all", CookLogFilter::All},
                                                          {"cook-log-filter-notes", CookLogFilter::WithNotes},
                                                          {"cook-log-filter-four-plus", CookLogFilter::FourPlus}};
    for (const auto &[key, pillFilter] : pills) {
        if (auto *pill = _filters->findChild<PlannerFilterPill *>(QString::fromLatin1(key))) {
            pill->setChecked(pillFilter == filter);
        }
    }
}

// Empties the body and builds it afresh for exactly one of five cases, tested in this order:
// loading, failed, no entries at all, none that match the filter, or the cards.
void PlannerScreen::refreshCookLog()
{
    refreshFilterPills();
    const LoadState state = cookLog()->state();
    // Judged by all entries and not by the filtered ones: a filter that matches nothing must leave
    // the pills in place, so the user can pick another. From here on _cookLog is set, as the
    // lookups above have created it.
    _filters->setVisible(state == LoadState::Ready && !_cookLog->allEntries().empty() && !_localData->showsCause());

    // Taking the first item until none is left empties the layout. The layout item is deleted at
    // once, but the widget goes through discardLater(): this can run from a click on the retry or
    // show-all button inside this body, and that button must outlive its own signal.
    while (QLayoutItem *item = _cookLogLayout->takeAt(0)) {
        discardLater(item->widget());
        delete item;
    }
    QWidget *body = _cookLogBody;
    if (state == LoadState::Loading) {
        auto *progress = new CircularProgress(48, body);
        progress->setObjectName(QStringLiteral("cook-log-loading"));
        _cookLogLayout->addWidget(progress, 0, Qt::AlignHCenter);
        return;
    }
    if (state == LoadState::Failed) {
        auto *error = new StateMessage(StateMessage::Kind::Error, body);
        error->setObjectName(QStringLiteral("cook-log-error"));
        error->setMaximumWidth(blockWidth);
        error->setMessage(localized(t::cookLogError));
        error->setActionText(localized(t::retry));
        connect(error, &StateMessage::actionTriggered, this, [this] { _cookLog->load(); });
        _cookLogLayout->addWidget(error, 0, Qt::AlignHCenter);
        return;
    }
    // Tells an empty log from a filter without matches: with three entries of which none match,
    // this test fails and the entries.empty() branch below is taken.
    if (_cookLog->allEntries().empty()) {
        auto *empty = new StateMessage(StateMessage::Kind::Empty, body);
        empty->setObjectName(QStringLiteral("cook-log-empty"));
        empty->setMaximumWidth(blockWidth);
        empty->setPictogram(QStringLiteral("planner"));
        empty->setTitle(localized(t::emptyTitle));
        empty->setMessage(localized(t::emptyText));
        _cookLogLayout->addWidget(empty, 0, Qt::AlignHCenter);
        return;
    }
    // Held in a local list, so the references in the loop below stay valid while the cards are
    // built.
    const std::vector<CookLogEntry> entries = _cookLog->entries();
    if (entries.empty()) {
        auto *block = new QWidget(body);
        block->setObjectName(QStringLiteral("cook-log-no-match"));
        block->setMaximumWidth(blockWidth);
        auto *layout = new QVBoxLayout(block);
        layout->setSpacing(appTheme().metrics.spaceM);
        layout->addWidget(new CookFlameMark(noMatchMarkSize, false, block), 0, Qt::AlignHCenter);
        QLabel *title = plannerLabel(block, TextStyle::TitleLarge, localized(t::noMatchTitle));
        title->setAlignment(Qt::AlignHCenter);
        QLabel *text = plannerLabel(block, TextStyle::BodyMedium, localized(t::noMatchText), {}, TextTone::Variant);
        text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(title);
        layout->addWidget(text);
        auto *clear = new QPushButton(localized(t::showAll), block);
        clear->setObjectName(QStringLiteral("cook-log-clear-filter"));
        clear->setProperty("buttonStyle", QStringLiteral("tonal"));
        // Back to the unfiltered list, which cannot be empty here because the branch above has
        // dealt with an empty log.
        connect(clear, &QPushButton::clicked, this, [this] { _cookLog->setFilter(CookLogFilter::All); });
        layout->addWidget(clear, 0, Qt::AlignHCenter);
        _cookLogLayout->addWidget(block, 0, Qt::AlignHCenter);
        return;
    }
    for (const CookLogEntry &entry : entries) {
        _cookLogLayout->addWidget(cookLogCard(entry, body));
    }
}

// Covers only the widgets that live as long as the screen. The cook log's cards and messages take
// their language when they are built, so they need refreshCookLog() as well.
void PlannerScreen::retranslate()
{
    _title->setText(localized(t::title));
    _intro->setText(localized(t::intro));
    // Pairs texts with labels by position. Direct children come in the order they were created, so
    // the first text goes to the first label made in the constructor. A card needs at least as
    // many direct labels as there are texts, since at() does not allow an index past the end.
    const auto fill = [](QWidget *card, std::initializer_list<Tr> texts) {
        const QList<QLabel *> labels = card->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        int i = 0;
        for (const Tr &text : texts) {
            labels.at(i++)->setText(localized(text));
        }
    };
    auto *shopping = _entryCards->findChild<QWidget *>(QStringLiteral("planner-open-shopping-list"));
    fill(shopping, {t::shoppingTitle, t::shoppingText, t::shoppingOpen});
    shopping->setAccessibleName(localized(t::shoppingTitle));
    // Two texts for two labels, as this card has no action line.
    fill(_entryCards->findChild<QWidget *>(QStringLiteral("planner-cook-log-info")), {t::cookLogTitle, t::cookLogText});
    _filters->setAccessibleName(localized(t::filterGroup));
    const std::pair<const char *, Tr> pills[] = {{"cook-log-filter-all", t::filterAll},
                                                 {"cook-log-filter-notes", t::filterNotes},
                                                 {"cook-log-filter-four-plus", t::filterFourPlus}};
    for (const auto &[key, text] : pills) {
        if (auto *pill = _filters->findChild<PlannerFilterPill *>(QString::fromLatin1(key))) {
            pill->setText(localized(text));
        }
    }
}

void PlannerScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Titles, dates and messages in the body were resolved in the old language, so the body is
        // built again.
        refreshCookLog();
    }
    QWidget::changeEvent(event);
}
