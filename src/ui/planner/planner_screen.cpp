#include "ui/planner/planner_screen.h"

#include "core/async.h"
#include "routing/cook_log_detail_location.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/cook_log/view_models/cook_log_view_model.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/chip.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/cook_log_marks.h"
#include "ui/core/widgets/shopping_list_mark.h"
#include "ui/core/widgets/state_message.h"
#include "ui/planner/hub_texts.h"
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
#include <QPushButton>
#include <QResizeEvent>

namespace t = texts::planner_hub;

namespace {

constexpr int columnWidth = 960;
constexpr int blockWidth = 520;
constexpr int sideBySideWidth = 700;
constexpr int headerIconSize = 52;
constexpr int shoppingMarkSize = 44;
constexpr int emptyIconSize = 72;
constexpr int noMatchMarkSize = 58;
constexpr int pillHeight = 48;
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
        , _layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
    {
        _layout->setContentsMargins(0, 0, 0, 0);
        _layout->setSpacing(appTheme().metrics.spaceL);
    }
    QBoxLayout *boxLayout() const { return _layout; }

protected:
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
    TappableCard(std::function<QString()> location, QWidget *parent)
        : CardFrame(CardFrame::Variant::Elevated, parent)
        , _location(std::move(location))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            open();
        }
        CardFrame::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            open();
            return;
        }
        CardFrame::keyPressEvent(event);
    }

private:
    void open()
    {
        if (Router *router = Router::of(this)) {
            router->push(_location());
        }
    }
    std::function<QString()> _location;
};

QLabel *textLabel(QWidget *parent, TextStyle style, const QString &text, TextTone tone = TextTone::Normal)
{
    QLabel *label = wrappingLabel(parent, style, tone);
    label->setText(text);
    return label;
}

QString completionLine(const CookLogEntry &entry)
{
    const QLocale locale = plannerLocale();
    const QDateTime local = entry.completedAt().toLocalTime();
    const bool hungarian = locale.language() == QLocale::Hungarian;
    const QString date =
        locale.toString(local.date(), hungarian ? QStringLiteral("yyyy. MMM d.") : QStringLiteral("MMM d, yyyy"));
    const QString time = plannerTime(local);
    if (hungarian) {
        return QStringLiteral("Befejezve: ") + date + QStringLiteral(", ") + time;
    }
    return QStringLiteral("Completed ") + date + QStringLiteral(" at ") + time;
}

QString progressLine(const CookLogEntry &entry)
{
    const QString reached = QString::number(entry.completedStepIndex() + 1);
    const QString steps = QString::number(entry.steps().size());
    if (plannerLocale().language() == QLocale::Hungarian) {
        return reached + QStringLiteral(" / ") + steps + QStringLiteral(" lépésig jutottál");
    }
    return QStringLiteral("Reached ") + reached + QStringLiteral(" of ") + steps + QStringLiteral(" steps");
}

QWidget *cookLogCard(const CookLogEntry &entry, QWidget *parent)
{
    const QString logId = entry.logId();
    auto *card = new TappableCard([logId] { return cookLogDetailLocation(logId); }, parent);
    card->setObjectName(QStringLiteral("cook-log-card-") + logId);
    const ThemeMetrics &m = appTheme().metrics;
    auto *row = new QHBoxLayout(card);
    row->setSpacing(m.spaceL);
    auto *picture = new RecipeMediaImage(RecipeMediaVariantKind::Card, card);
    picture->setFixedSize(pictureSize, pictureSize);
    picture->setCornerRadii(16, 16, 16, 16);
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
    QLabel *titleLabel = textLabel(card, TextStyle::TitleMedium, title);
    titleLabel->setMaximumHeight(titleLabel->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(titleLabel);
    const QString completed = completionLine(entry);
    const QString progress = progressLine(entry);
    column->addWidget(textLabel(card, TextStyle::BodySmall, completed, TextTone::Variant));
    column->addWidget(textLabel(card, TextStyle::BodySmall, progress, TextTone::Variant));
    QString accessible = title + QStringLiteral(". ") + completed + QStringLiteral(". ") + progress;
    if (entry.rating()) {
        auto *rating = new QHBoxLayout;
        rating->setSpacing(m.spaceXs);
        rating->addWidget(new CookFlameMark(ratingFlameSize, true, card));
        rating->addWidget(textLabel(card, TextStyle::LabelLarge, QString::number(*entry.rating()) + QStringLiteral("/5")));
        rating->addStretch(1);
        column->addLayout(rating);
        accessible += QStringLiteral(". ") + QString::number(*entry.rating()) + localized(t::ratingOf);
    }
    if (entry.notes() && !entry.notes()->trimmed().isEmpty()) {
        QLabel *notes = textLabel(card, TextStyle::BodySmall, entry.notes()->trimmed(), TextTone::Variant);
        QFont italic = notes->font();
        italic.setItalic(true);
        notes->setFont(italic);
        notes->setMaximumHeight(notes->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(notes);
    }
    column->addWidget(textLabel(card, TextStyle::LabelLarge, localized(t::openCookLog), TextTone::Primary));
    row->addLayout(column, 1);
    card->setAccessibleName(accessible);
    return card;
}

} // namespace

PlannerScreen::PlannerScreen(PlannerScreenDependencies dependencies, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("planner-screen"));
    const ThemeMetrics &m = appTheme().metrics;
    _plans = new TimingPlansViewModel(dependencies.plans, dependencies.planReminders, dependencies.clock, this);
    _events = new GrillEventsViewModel(dependencies.events, dependencies.clock, this);
    if (dependencies.grillProfiles) {
        _grills = new PlannerGrillProfileViewModel(dependencies.grillProfiles, this);
    }
    _cookLog = new CookLogViewModel(dependencies.cookLog, this);

    const PageScaffold scaffold = makePageScaffold(this, QStringLiteral("planner-scroll"), columnWidth,
                                                   QMargins(m.spaceXl, m.spaceXl + 4, m.spaceXl, 0));
    QVBoxLayout *column = scaffold.layout;
    column->setSpacing(m.spaceXl);
    QWidget *host = scaffold.column;

    auto *header = new QHBoxLayout;
    header->setSpacing(m.spaceL);
    header->addWidget(new BrandNavigationIcon(QStringLiteral("planner"), true, headerIconSize, host), 0, Qt::AlignTop);
    auto *headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(m.spaceXs);
    _title = wrappingLabel(host, TextStyle::HeadlineMedium);
    _intro = wrappingLabel(host, TextStyle::BodyMedium, TextTone::Variant);
    headerTexts->addWidget(_title);
    headerTexts->addWidget(_intro);
    header->addLayout(headerTexts, 1);
    column->addLayout(header);

    auto *entries = new EntryCards(host);
    entries->setObjectName(QStringLiteral("planner-entry-cards"));
    _entryCards = entries;
    column->addWidget(entries);

    _conflictsSlot = new QWidget(host);
    _conflictsSlot->setObjectName(QStringLiteral("planner-conflicts"));
    auto *conflictsLayout = new QVBoxLayout(_conflictsSlot);
    conflictsLayout->setContentsMargins(0, 0, 0, 0);
    if (dependencies.conflictStore && dependencies.syncLifecycle) {
        _conflictsModel = new GrillEventConflictsViewModel(dependencies.conflictStore, dependencies.syncLifecycle, this);
        _conflicts = new GrillEventConflictsSection(_conflictsModel, _conflictsSlot);
        conflictsLayout->addWidget(_conflicts);
        _conflicts->installEventFilter(this);
    }
    column->addWidget(_conflictsSlot);

    _servingPlans = new ServingPlansSection(
        ServingPlansDependencies{_plans, _events, _grills, dependencies.eventReminders, dependencies.clock}, host);
    column->addWidget(_servingPlans);

    _filters = new QWidget(host);
    _filters->setObjectName(QStringLiteral("cook-log-filters"));
    _filters->setAccessibleName(localized(t::filterGroup));
    auto *pills = new QHBoxLayout(_filters);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(m.spaceS);
    const struct
    {
        const char *key;
        CookLogFilter filter;
    } pillFilters[] = {{"cook-log-filter-all", CookLogFilter::all},
                       {"cook-log-filter-notes", CookLogFilter::withNotes},
                       {"cook-log-filter-four-plus", CookLogFilter::fourPlus}};
    for (const auto &pill : pillFilters) {
        auto *chip = new Chip(Chip::Kind::Filter, QString(), _filters);
        chip->setObjectName(QString::fromLatin1(pill.key));
        chip->setAccessibleRole(QAccessible::Button);
        chip->setMinimumHeight(pillHeight);
        const CookLogFilter filter = pill.filter;
        connect(chip, &Chip::clicked, this, [this, filter] {
            _cookLog->setFilter(filter);
            // A click on the selected pill changes no filter; it stays selected.
            refreshFilterPills();
        });
        pills->addWidget(chip);
    }
    pills->addStretch(1);
    column->addWidget(_filters);

    _cookLogBody = new QWidget(host);
    _cookLogLayout = new QVBoxLayout(_cookLogBody);
    _cookLogLayout->setContentsMargins(0, 0, 0, 0);
    _cookLogLayout->setSpacing(cookLogGap);
    column->addWidget(_cookLogBody);
    column->addSpacing(closingSpace);
    column->addStretch(1);

    // The entry cards' content is built once; retranslate() fills the texts.
    auto *shopping = new TappableCard([] { return routes::shoppingList; }, entries);
    shopping->setObjectName(QStringLiteral("planner-open-shopping-list"));
    auto *shoppingLayout = new QHBoxLayout(shopping);
    shoppingLayout->setSpacing(m.spaceL);
    shoppingLayout->addWidget(new ShoppingListMark(shoppingMarkSize, false, shopping), 0, Qt::AlignTop);
    auto *shoppingTexts = new QVBoxLayout;
    shoppingTexts->addWidget(wrappingLabel(shopping, TextStyle::TitleMedium));
    shoppingTexts->addWidget(wrappingLabel(shopping, TextStyle::BodyMedium, TextTone::Variant));
    shoppingTexts->addWidget(wrappingLabel(shopping, TextStyle::LabelLarge, TextTone::Primary));
    shoppingTexts->addStretch(1);
    shoppingLayout->addLayout(shoppingTexts, 1);
    auto *cookLogInfo = new CardFrame(CardFrame::Variant::Outlined, entries);
    cookLogInfo->setObjectName(QStringLiteral("planner-cook-log-info"));
    auto *infoTexts = new QVBoxLayout(cookLogInfo);
    infoTexts->addWidget(wrappingLabel(cookLogInfo, TextStyle::TitleMedium));
    infoTexts->addWidget(wrappingLabel(cookLogInfo, TextStyle::BodyMedium, TextTone::Variant));
    infoTexts->addStretch(1);
    entries->boxLayout()->addWidget(shopping, 1);
    entries->boxLayout()->addWidget(cookLogInfo, 1);

    connect(_plans, &TimingPlansViewModel::changed, this, &PlannerScreen::refreshPlans);
    connect(_events, &GrillEventsViewModel::changed, this, &PlannerScreen::refreshPlans);
    if (_grills) {
        connect(_grills, &PlannerGrillProfileViewModel::changed, this, &PlannerScreen::refreshPlans);
    }
    connect(_cookLog, &CookLogViewModel::changed, this, &PlannerScreen::refreshCookLog);

    retranslate();
    _plans->load();
    _events->load();
    if (_grills) {
        detach(_grills->load());
    }
    _cookLog->load();
    if (_conflictsModel) {
        _conflictsModel->load();
    }
    refreshPlans();
    refreshCookLog();
    refreshConflicts();
}

PlannerScreen::~PlannerScreen()
{
    _plans->dispose();
    _events->dispose();
    _cookLog->dispose();
    if (_conflictsModel) {
        _conflictsModel->dispose();
    }
}

bool PlannerScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _conflicts && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        refreshConflicts();
    }
    return QWidget::eventFilter(watched, event);
}

void PlannerScreen::refreshConflicts()
{
    _conflictsSlot->setVisible(_conflicts && !_conflicts->isHidden());
}

void PlannerScreen::refreshPlans()
{
    const bool shown = _plans->state() == LoadState::Ready && !_plans->plans().empty();
    if (shown) {
        _servingPlans->rebuild();
    }
    _servingPlans->setVisible(shown);
}

void PlannerScreen::refreshFilterPills()
{
    const CookLogFilter filter = _cookLog->filter();
    const std::pair<const char *, CookLogFilter> pills[] = {{"cook-log-filter-all", CookLogFilter::all},
                                                          {"cook-log-filter-notes", CookLogFilter::withNotes},
                                                          {"cook-log-filter-four-plus", CookLogFilter::fourPlus}};
    for (const auto &[key, pillFilter] : pills) {
        if (auto *chip = _filters->findChild<Chip *>(QString::fromLatin1(key))) {
            chip->setChecked(pillFilter == filter);
        }
    }
}

void PlannerScreen::refreshCookLog()
{
    refreshFilterPills();
    const LoadState state = _cookLog->state();
    _filters->setVisible(state == LoadState::Ready && !_cookLog->allEntries().empty());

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
    const std::vector<CookLogEntry> entries = _cookLog->entries();
    if (entries.empty()) {
        auto *block = new QWidget(body);
        block->setObjectName(QStringLiteral("cook-log-no-match"));
        block->setMaximumWidth(blockWidth);
        auto *layout = new QVBoxLayout(block);
        layout->setSpacing(appTheme().metrics.spaceM);
        layout->addWidget(new CookFlameMark(noMatchMarkSize, false, block), 0, Qt::AlignHCenter);
        QLabel *title = textLabel(block, TextStyle::TitleLarge, localized(t::noMatchTitle));
        title->setAlignment(Qt::AlignHCenter);
        QLabel *text = textLabel(block, TextStyle::BodyMedium, localized(t::noMatchText), TextTone::Variant);
        text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(title);
        layout->addWidget(text);
        auto *clear = new QPushButton(localized(t::showAll), block);
        clear->setObjectName(QStringLiteral("cook-log-clear-filter"));
        clear->setProperty("buttonStyle", QStringLiteral("tonal"));
        connect(clear, &QPushButton::clicked, this, [this] { _cookLog->setFilter(CookLogFilter::all); });
        layout->addWidget(clear, 0, Qt::AlignHCenter);
        _cookLogLayout->addWidget(block, 0, Qt::AlignHCenter);
        return;
    }
    for (const CookLogEntry &entry : entries) {
        _cookLogLayout->addWidget(cookLogCard(entry, body));
    }
}

void PlannerScreen::retranslate()
{
    _title->setText(localized(t::title));
    _intro->setText(localized(t::intro));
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
    fill(_entryCards->findChild<QWidget *>(QStringLiteral("planner-cook-log-info")), {t::cookLogTitle, t::cookLogText});
    _filters->setAccessibleName(localized(t::filterGroup));
    const std::pair<const char *, Tr> pills[] = {{"cook-log-filter-all", t::filterAll},
                                                 {"cook-log-filter-notes", t::filterNotes},
                                                 {"cook-log-filter-four-plus", t::filterFourPlus}};
    for (const auto &[key, text] : pills) {
        if (auto *chip = _filters->findChild<Chip *>(QString::fromLatin1(key))) {
            chip->setText(localized(text));
        }
    }
}

void PlannerScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        refreshCookLog();
    }
    QWidget::changeEvent(event);
}
