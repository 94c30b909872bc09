#pragma once

#include "domain/models/recipe_detail.h"
#include "ui/recipe_detail/recipe_detail_actions.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class ClickableWidget;
class BrandNavigationIcon;
class IconButton;
enum class KitIcon;
class RecipeCardActions;
class RecipeDetailViewModel;
class RecipeDetailTitle;
class RecipeRepository;

// What the recipe detail screen is built from.
class LocalDataNotice;

struct RecipeDetailDependencies
{
    std::shared_ptr<RecipeRepository> recipes;
    // The app bar's favorite flag, its toggle and the folder picker; null:
    // the buttons do nothing and the recipe shows as no favorite.
    std::shared_ptr<RecipeCardActions> cardActions;
    // The features the start-cook, timing-plan and shopping-list buttons
    // hand over to.
    RecipeDetailServices services;
};

// The page of "/recipes/:recipeId": one recipe of the catalog with its
// guidance and the ways to act on it (start a cook, plan the serving time,
// send the ingredients to the shopping list), the favorite toggle and the
// folder picker in its app bar.
//
// It builds its own RecipeDetailViewModel (named "recipe-detail-model-" and
// the id) over the given RecipeRepository and loads at once.
class RecipeDetailScreen : public QWidget
{
    Q_OBJECT
public:
    RecipeDetailScreen(const QString &recipeId, RecipeDetailDependencies dependencies, QWidget *parent = nullptr);
    ~RecipeDetailScreen() override;

    RecipeDetailViewModel *viewModel() const { return _viewModel; }

protected:
    void changeEvent(QEvent *event) override;

private:
    // The not-found and error views: an icon, a title, a text and a button.
    struct MessageView
    {
        QWidget *page = nullptr;
        QLabel *title = nullptr;
        QLabel *text = nullptr;
        QPushButton *button = nullptr;
    };

    QWidget *createAppBar();
    MessageView createMessageView(const QString &key, KitIcon icon);
    QWidget *createContent(const RecipeDetail &recipe);
    void showViewModel();
    void scheduleContentRebuild();
    void rebuildContent();
    void retranslate();
    void updateFavorite();
    void goToLibrary();
    void runAction(QCoro::Task<> (*action)(QPointer<QWidget>, RecipeDetailServices, RecipeDetail));
    void showSavingActions();
    void updateActionIcons();

    RecipeDetailViewModel *_viewModel = nullptr;
    std::shared_ptr<RecipeCardActions> _cardActions;
    RecipeDetailServices _services;

    IconButton *_back = nullptr;
    RecipeDetailTitle *_title = nullptr;
    ClickableWidget *_favoriteButton = nullptr;
    BrandNavigationIcon *_favoriteIcon = nullptr;
    ClickableWidget *_folderButton = nullptr;

    QStackedWidget *_pages = nullptr;
    LocalDataNotice *_localData = nullptr;
    QWidget *_loadingPage = nullptr;
    MessageView _notFound;
    MessageView _error;
    QScrollArea *_contentScroll = nullptr;
    QPushButton *_startCook = nullptr;
    QPushButton *_planTiming = nullptr;
    QPushButton *_addToShopping = nullptr;
    bool _contentBuilt = false;
    bool _rebuildScheduled = false;
};
