#pragma once

#include "ui/collection/view_models/recipe_collection_models.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class ArrowKeyGroup;
class CircularProgress;
class CollectionCardActions;
class CollectionPictogram;
class CollectionSyncButton;
class CollectionViewModel;
class CreateFolderCard;
class FolderCard;
class LocalDataNotice;
class RecipeCardGrid;
class RecipeRepository;
struct RecipeCollection;
enum class FavoriteSyncStatus;

// The "/collection" destination: the user's folders as a sideways strip, the
// recipes of the selected folder as a grid of recipe cards, the favorites
// sync status with its sync button, and the ways to make and delete folders.
// It keeps its own CollectionViewModel over `recipes` (loaded at once,
// disposed with the screen); folders, selection and favorites come from the
// app-wide view models, whose notifications rebuild it.
class CollectionScreen : public QWidget
{
    Q_OBJECT
public:
    CollectionScreen(std::shared_ptr<RecipeRepository> recipes, RecipeCollectionModels models,
                     QWidget *parent = nullptr);
    ~CollectionScreen() override;

    CollectionViewModel *viewModel() const { return _viewModel; }
    RecipeCardGrid *grid() const { return _grid; }

    // The status line of a favorites sync status.
    static QString syncStatusText(FavoriteSyncStatus status);

    // Asks "Delete folder" and deletes it on a yes. A failed deletion
    // propagates; nothing is shown and the folder stays.
    QCoro::Task<> confirmDelete(QString collectionId);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void rebuildStrip();
    void showBody();
    void updateFavorites();
    void retranslate();
    void openRecipe(const QString &recipeId);

    std::shared_ptr<FavoritesViewModel> _favorites;
    std::shared_ptr<RecipeCollectionsViewModel> _collections;
    CollectionViewModel *_viewModel = nullptr;
    CollectionCardActions *_cardActions = nullptr;

    QScrollArea *_scroll = nullptr;
    QLabel *_title = nullptr;
    QLabel *_count = nullptr;
    QLabel *_syncStatus = nullptr;
    CollectionSyncButton *_syncButton = nullptr;
    LocalDataNotice *_localData = nullptr;
    QScrollArea *_stripScroll = nullptr;
    QHBoxLayout *_strip = nullptr;
    QHash<QString, FolderCard *> _folderCards;
    CreateFolderCard *_createCard = nullptr;
    // The folders are one Tab stop; the arrow keys choose along them.
    ArrowKeyGroup *_folderKeys = nullptr;
    QPushButton *_delete = nullptr;
    QWidget *_loading = nullptr;
    QLabel *_error = nullptr;
    QWidget *_empty = nullptr;
    CollectionPictogram *_emptyPictogram = nullptr;
    QLabel *_emptyTitle = nullptr;
    QLabel *_emptyText = nullptr;
    RecipeCardGrid *_grid = nullptr;
    bool _refreshCards = false;
    bool _wasLoading = false;
};
