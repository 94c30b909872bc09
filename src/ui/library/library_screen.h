#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;
class QScrollArea;
class CircularProgress;
class LibraryEmptyResults;
class LibraryFilterBar;
class LibraryHero;
class LibraryViewModel;
class LocalDataNotice;
class LocalDataStatus;
class RecipeCardActions;
class RecipeCardGrid;
class RecipeRepository;
class StateMessage;

// The "/discover" destination and the start screen: the hero, the library
// heading, the filter bar and the grid of recipe cards, over the faint
// parchment background. It creates its own LibraryViewModel over the recipe
// repository and starts loading at once; it reads each card's favorite flag
// from `cardActions` (which may be null: no card is a favorite then, and the
// card buttons do nothing).
//
// Opening a card asks for the recipe's detail page, "Plan a cook" for the
// planner; the router does both when the screen lives in one, and the
// requests are signalled either way.
class LibraryScreen : public QWidget
{
    Q_OBJECT
public:
    LibraryScreen(std::shared_ptr<RecipeRepository> repository, RecipeCardActions *cardActions,
                  QWidget *parent = nullptr);
    ~LibraryScreen() override;

    LibraryViewModel *viewModel() const { return _viewModel; }
    RecipeCardGrid *grid() const { return _grid; }
    LibraryFilterBar *filterBar() const { return _filterBar; }
    LibraryHero *hero() const { return _hero; }

Q_SIGNALS:
    void recipeOpenRequested(const QString &recipeId);
    void planCookRequested();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void showLocalDataCause();
    void showViewModel();
    void updateFavorites();
    void retranslate();
    void openRecipe(const QString &recipeId);
    void planCook();
    StateMessage *errorState();
    LibraryEmptyResults *emptyState();

    LibraryViewModel *_viewModel = nullptr;
    QPointer<RecipeCardActions> _cardActions;

    QScrollArea *_scroll = nullptr;
    LibraryHero *_hero = nullptr;
    QLabel *_title = nullptr;
    QLabel *_description = nullptr;
    LibraryFilterBar *_filterBar = nullptr;
    QVBoxLayout *_column = nullptr;
    CircularProgress *_loading = nullptr;
    StateMessage *_error = nullptr;
    LibraryEmptyResults *_empty = nullptr;
    RecipeCardGrid *_grid = nullptr;
    std::shared_ptr<LocalDataStatus> _localDataStatus;
    LocalDataNotice *_localData = nullptr; // made when the saved data turns out unusable

    bool _wasLoading = false;
    bool _refreshCards = false;
    bool _loadAsked = false;
};
