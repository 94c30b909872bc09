#pragma once

#include "domain/models/recipe_detail.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class ClickableWidget;
class BrandNavigationIcon;
class FavoritesViewModel;
class IconButton;
enum class KitIcon;
class Registry;
class RecipeDetailViewModel;
class RecipeDetailTitle;

// The page of "/recipes/:recipeId": one recipe of the catalog with its
// guidance and the ways to act on it (start a cook, plan the serving time,
// send the ingredients to the shopping list), the favorite toggle and the
// folder picker in its app bar.
//
// It builds its own RecipeDetailViewModel (named "recipe-detail-model-" and
// the id) over the registry's RecipeRepository and loads at once; it takes
// everything else from `registry` when it needs it.
class RecipeDetailScreen : public QWidget
{
    Q_OBJECT
public:
    // What the app bar's favorite and folder buttons run for the recipe
    // (toggleFavoriteWithFolderPrompt and showRecipeCollectionPicker unless set).
    using RecipeAction = std::function<QCoro::Task<>(QWidget *context, Registry &registry, QString recipeId)>;

    RecipeDetailScreen(const QString &recipeId, Registry &registry, QWidget *parent = nullptr);
    ~RecipeDetailScreen() override;

    RecipeDetailViewModel *viewModel() const { return _viewModel; }

    void setFavoriteToggle(RecipeAction action) { _favoriteToggle = std::move(action); }
    void setFolderPicker(RecipeAction action) { _folderPicker = std::move(action); }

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
    void goBack();
    void goToLibrary();
    void runAction(QCoro::Task<> (*action)(QWidget *, Registry &, RecipeDetail));
    void runRecipeAction(const RecipeAction &action);
    void updateActionIcons();

    Registry &_registry;
    RecipeDetailViewModel *_viewModel = nullptr;
    QPointer<FavoritesViewModel> _favorites;
    RecipeAction _favoriteToggle;
    RecipeAction _folderPicker;

    IconButton *_back = nullptr;
    RecipeDetailTitle *_title = nullptr;
    ClickableWidget *_favoriteButton = nullptr;
    BrandNavigationIcon *_favoriteIcon = nullptr;
    ClickableWidget *_folderButton = nullptr;

    QStackedWidget *_pages = nullptr;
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
