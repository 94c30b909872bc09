/*
 * Shows the recipe library as one scrolling page: hero, heading, filter bar, then either a loading
 * ring, an error, an empty result or the card grid. The filter bar's signals go to the view model,
 * whose changed() brings control back to showViewModel(), the one place that decides which state
 * is visible. Loading starts at the first show, not in the constructor. The error, the empty
 * result and the notice about saved data are made only when needed and inserted at positions found
 * from their neighbours, so the layout order must be kept.
 */
#include "ui/library/library_screen.h"

#include "core/async.h"
#include "core/local_data_status.h"
#include "l10n/app_localizations.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/local_data_notice.h"
#include "ui/core/widgets/parchment_background.h"
#include "ui/core/ui/recipe_card_actions.h"
#include "ui/core/widgets/recipe_card_grid.h"
#include "ui/core/widgets/state_message.h"
#include "ui/library/texts/library_texts.h"
#include "ui/library/view_models/library_view_model.h"
#include "ui/library/widgets/library_empty_results.h"
#include "ui/library/widgets/library_filter_bar.h"
#include "ui/library/widgets/library_hero.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace {

// Shared by the loading, error and empty states, so the page keeps at least this height for each
// as they replace one another.
constexpr int stateMinimumHeight = 360;

} // namespace

LibraryScreen::LibraryScreen(std::shared_ptr<RecipeRepository> repository, RecipeCardActions *cardActions,
                             QWidget *parent)
    : QWidget(parent)
    , _viewModel(new LibraryViewModel(std::move(repository), this))
    , _cardActions(cardActions)
{
    setObjectName(QStringLiteral("library-screen"));
    ParchmentBackground::install(this, {.dark = 0.07, .light = 0.45});
    const ThemeMetrics &m = appTheme().metrics;

    const auto [scroll, page, column, layout] =
        makeFramedPageScaffold(this, QStringLiteral("library-recipe-scroll"), frameMaxWidth);
    _scroll = scroll;

    _hero = new LibraryHero(column);
    connect(_hero, &LibraryHero::planCookRequested, this, &LibraryScreen::planCook);
    layout->addWidget(_hero);
    layout->addSpacing(36);

    _title = new QLabel(column);
    _title->setObjectName(QStringLiteral("library-title"));
    _title->setTextFormat(Qt::PlainText);
    _title->setWordWrap(true);
    setTextStyle(_title, TextStyle::HeadlineSmall);
    layout->addWidget(_title);
    layout->addSpacing(6);
    _description = new QLabel(column);
    _description->setObjectName(QStringLiteral("library-description"));
    _description->setTextFormat(Qt::PlainText);
    _description->setWordWrap(true);
    setTextStyle(_description, TextStyle::BodyMedium);
    setTextTone(_description, TextTone::Variant);
    layout->addWidget(_description);
    layout->addSpacing(22);

    _filterBar = new LibraryFilterBar(column);
    _filterBar->setObjectName(QStringLiteral("library-filter-bar"));
    // Hidden until recipes are loaded; showViewModel() brings it in once there is neither loading
    // nor failure.
    _filterBar->hide();
    connect(_filterBar, &LibraryFilterBar::queryChanged, _viewModel, &LibraryViewModel::setSearchQuery);
    connect(_filterBar, &LibraryFilterBar::categoryChosen, _viewModel, &LibraryViewModel::selectChapter);
    connect(_filterBar, &LibraryFilterBar::clearFiltersRequested, _viewModel, &LibraryViewModel::clearFilters);
    layout->addWidget(_filterBar);
    layout->addSpacing(m.spaceL);

    _loading = new CircularProgress(48, column);
    _loading->setObjectName(QStringLiteral("library-loading"));
    auto *loadingBox = new QWidget(column);
    loadingBox->setObjectName(QStringLiteral("library-loading-box"));
    loadingBox->setMinimumHeight(stateMinimumHeight);
    auto *loadingLayout = new QVBoxLayout(loadingBox);
    loadingLayout->addWidget(_loading, 0, Qt::AlignCenter);
    loadingBox->hide();
    layout->addWidget(loadingBox);

    // The error and the empty result are made when first shown, in their
    // place here, between the loading state and the cards.
    _column = layout;

    _grid = new RecipeCardGrid(column);
    _grid->setObjectName(QStringLiteral("library-recipe-grid"));
    _grid->hide();
    connect(_grid, &RecipeCardGrid::openRequested, this, &LibraryScreen::openRecipe);
    connect(_grid, &RecipeCardGrid::favoriteToggleRequested, this, [this](const QString &recipeId) {
        // The screen works without card actions too; the buttons then do nothing and no recipe
        // counts as a favorite.
        if (_cardActions) {
            _cardActions->toggleFavorite(this, recipeId);
        }
    });
    connect(_grid, &RecipeCardGrid::organizeRequested, this, [this](const QString &recipeId) {
        if (_cardActions) {
            _cardActions->organize(this, recipeId);
        }
    });
    layout->addWidget(_grid);
    layout->addStretch(1);
    // Saved data that cannot be used: its cause above the recipes, whose
    // favorite and folder buttons are gone while it shows. Made only then.
    _localDataStatus = _cardActions ? _cardActions->localData() : nullptr;
    // This needs the grid and the filter bar in place, since the notice goes above the bar and
    // takes the buttons off the cards. A status that is still usable is watched instead, and its
    // change brings the notice in.
    if (_localDataStatus && !_localDataStatus->isUsable()) {
        showLocalDataCause();
    } else if (_localDataStatus) {
        connect(_localDataStatus.get(), &LocalDataStatus::changed, this, &LibraryScreen::showLocalDataCause);
    }

    connect(_viewModel, &LibraryViewModel::changed, this, &LibraryScreen::showViewModel);
    if (_cardActions) {
        connect(_cardActions, &RecipeCardActions::favoritesChanged, this, &LibraryScreen::updateFavorites);
    }
    // Sets the first texts too, so the constructor and a language change share one path.
    retranslate();
}

void LibraryScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The recipes load when the screen is first shown: a catalog read
    // already fills the cards at once, and they are built (and styled) in
    // their place in the window rather than restyled as the screen is put
    // there.
    if (!std::exchange(_loadAsked, true)) {
        load();
    }
}

LibraryScreen::~LibraryScreen() = default;

void LibraryScreen::showLocalDataCause()
{
    // Repeated change signals must not add a second notice.
    if (_localData) {
        return;
    }
    _localData = new LocalDataNotice(_localDataStatus, _grid->parentWidget());
    // Inserting at the filter bar's own index pushes the bar down, which puts the notice between
    // the description and the bar.
    _column->insertWidget(_column->indexOf(_filterBar), _localData);
    _grid->setCardActionsShown(false);
}

void LibraryScreen::load()
{
    // The view model ends quietly when it is gone, and keeps its own failures.
    detach(_viewModel->load());
}

// Brings every widget in line with the view model and can be called at any time. When a load ends
// with 12 recipes, the filters and cards are renewed and the favorites marked. A search that then
// leaves 3 passes them with the refresh flag off. A search that leaves none hides the grid and
// shows the empty result.
void LibraryScreen::showViewModel()
{
    const bool loading = _viewModel->isLoading();
    const bool failed = !loading && _viewModel->failure();
    // Only the step from loading to not loading asks for a refresh. The flag outlives this call:
    // after a failure or an empty result it stays set until cards are next put into the grid.
    if (_wasLoading && !loading) {
        _refreshCards = true;
    }
    _wasLoading = loading;

    QWidget *loadingBox = _loading->parentWidget();
    loadingBox->setVisible(loading);
    if (failed) {
        // errorState() makes the widget on demand, so it is called only on failure; the other
        // branch hides one that already exists.
        errorState()->show();
    } else if (_error) {
        _error->hide();
    }
    const bool ready = !loading && !failed;
    _filterBar->setVisible(ready);
    if (!ready) {
        // While loading or after a failure, neither old cards nor an old empty result may stay
        // beside the current state.
        _grid->hide();
        if (_empty) {
            _empty->hide();
        }
        return;
    }

    const QList<RecipeSummary> &recipes = _viewModel->recipes();
    if (_refreshCards) {
        // The filters are given before the state, so the selected chapter passed next refers to
        // the new list.
        _filterBar->setFilters(_viewModel->chapterFilters());
    }
    _filterBar->setState(_viewModel->searchQuery(), _viewModel->selectedChapterId(), int(recipes.size()),
                         _viewModel->totalCount(), _viewModel->hasActiveFilters());
    const bool any = !recipes.isEmpty();
    if (any) {
        // The flag is passed on and cleared only here, since an empty list never reaches the grid.
        _grid->setRecipes(recipes, _refreshCards);
        if (_refreshCards) {
            updateFavorites();
        }
        _refreshCards = false;
    }
    _grid->setVisible(any);
    if (!any) {
        // emptyState() makes the widget if needed, which is why _empty can be used directly on the
        // next line. Its wording depends on whether filters are active, so that is passed each
        // time.
        emptyState()->setHasActiveFilters(_viewModel->hasActiveFilters());
        _empty->show();
    } else if (_empty) {
        _empty->hide();
    }
}

StateMessage *LibraryScreen::errorState()
{
    if (!_error) {
        _error = new StateMessage(StateMessage::Kind::Error, _grid->parentWidget());
        _error->setObjectName(QStringLiteral("library-error"));
        _error->setMinimumHeight(stateMinimumHeight);
        _error->hide();
        // retranslate() reaches only an error that exists, so a new one gets its title here in the
        // current language.
        _error->setTitle(localized(texts::library::loadFailure));
        // Retry runs the same load() as the first show, and its end comes back through
        // showViewModel().
        connect(_error, &StateMessage::actionTriggered, this, &LibraryScreen::load);
        _column->insertWidget(_column->indexOf(_loading->parentWidget()) + 1, _error);
    }
    return _error;
}

LibraryEmptyResults *LibraryScreen::emptyState()
{
    if (!_empty) {
        _empty = new LibraryEmptyResults(_grid->parentWidget());
        _empty->setMinimumHeight(stateMinimumHeight);
        _empty->hide();
        connect(_empty, &LibraryEmptyResults::clearFiltersRequested, _viewModel, &LibraryViewModel::clearFilters);
        // The empty result goes right before the grid and the error right after the loading box,
        // so the order is loading, error, empty, grid whichever of the two is made first.
        _column->insertWidget(_column->indexOf(_grid), _empty);
    }
    return _empty;
}

void LibraryScreen::updateFavorites()
{
    const RecipeCardActions *actions = _cardActions.data();
    _grid->updateFavorites([actions](const QString &recipeId) { return actions && actions->isFavorite(recipeId); });
}

void LibraryScreen::openRecipe(const QString &recipeId)
{
    // The signal goes out whether or not the screen sits under a router; without one, it is the
    // only effect.
    Q_EMIT recipeOpenRequested(recipeId);
    if (Router *router = Router::of(this)) {
        router->push(recipeDetailLocation(recipeId));
    }
}

void LibraryScreen::planCook()
{
    Q_EMIT planCookRequested();
    if (Router *router = Router::of(this)) {
        router->go(routes::planner);
    }
}

void LibraryScreen::retranslate()
{
    _title->setText(localized(texts::library::title));
    _description->setText(localized(texts::library::description));
    // An error not yet made needs nothing. Its retry label is left alone, as StateMessage renews
    // that itself on the language change.
    if (_error) {
        _error->setTitle(localized(texts::library::loadFailure));
    }
}

void LibraryScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

