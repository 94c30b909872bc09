/*
 * Shows the saved recipes by folder: a header with the sync state, a strip of folder cards and a
 * body that is loading, failed, empty or a grid. The view models hold the data, and their change
 * signals lead to rebuild(), which reads the current state again and updates the widgets made once
 * in the constructor. User actions go the other way, as detached tasks on the view models or as a
 * push on the router. Fixed texts are set by retranslate(), texts that depend on state by
 * rebuild(), so a language change needs both.
 */
#include "ui/collection/collection_screen.h"

#include "core/async.h"
#include "core/settle.h"
#include "data/repositories/recipe_repository.h"
#include "routing/recipe_detail_location.h"
#include "routing/router.h"
#include "ui/collection/collection_card_actions.h"
#include "ui/collection/texts/collection_texts.h"
#include "ui/core/widgets/local_data_notice.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/collection/widgets/recipe_collection_dialogs.h"
#include "ui/collection/view_models/collection_view_model.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "ui/collection/view_models/recipe_collections_view_model.h"
#include "ui/collection/widgets/folder_cards.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_mark.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/collection_pictogram.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/core/widgets/recipe_card_grid.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int stateMinimumHeight = 320;
constexpr int brandMarkSize = pageHeaderMarkWidth;
constexpr int emptyPictogramSize = 88;
constexpr int confirmDialogWidth = 420;
constexpr int emptyTextMaxWidth = 480;

// A centred column of a state (loading, failure, empty folder).
QWidget *stateBox(QWidget *parent, const QString &key)
{
    auto *box = new QWidget(parent);
    box->setObjectName(key);
    box->setMinimumHeight(stateMinimumHeight);
    // Callers add their content through box->layout(), and the constructor casts the empty
    // folder's one back to QVBoxLayout, so the layout has to stay of this type.
    auto *layout = new QVBoxLayout(box);
    layout->setAlignment(Qt::AlignCenter);
    // Hidden from the start: showBody() decides which state is visible.
    box->hide();
    return box;
}

} // namespace

// The tonal sync button: the friends pictogram, or a small progress circle
// while favorites synchronize.
class CollectionSyncButton : public ClickableWidget
{
public:
    explicit CollectionSyncButton(QWidget *parent)
        : ClickableWidget(parent)
        , _pictogram(new CollectionPictogram(RecipeCollectionIcon::Friends, 30, false, this))
        , _progress(new CircularProgress(22, this))
    {
        setObjectName(QStringLiteral("collection-sync-button"));
        setFixedSize(52, 52);
        setCursor(Qt::PointingHandCursor);
        // The children have no layout and are centred by hand, which works because the fixed size
        // is already set: a child 30 wide stands at (52 - 30) / 2 = 11. Both share the centre, so
        // just one of them may be visible at a time.
        _pictogram->move((width() - _pictogram->width()) / 2, (height() - _pictogram->height()) / 2);
        _progress->setObjectName(QStringLiteral("collection-sync-progress"));
        _progress->resize(_progress->sizeHint());
        _progress->move((width() - _progress->width()) / 2, (height() - _progress->height()) / 2);
        _progress->hide();
    }

    void setSynchronizing(bool synchronizing)
    {
        // Swaps the two pictures only. Whether the button can be clicked is set separately, by
        // setEnabled() in rebuild().
        _progress->setVisible(synchronizing);
        _pictogram->setVisible(!synchronizing);
    }

protected:
    void changeEvent(QEvent *event) override
    {
        ClickableWidget::changeEvent(event);
        if (event->type() != QEvent::EnabledChange) {
            return;
        }
        // Disabled (no account to sync with, or a sync running): the picture
        // dims with the button, and the pointer stays a plain arrow.
        if (isEnabled()) {
            // Setting a null effect removes the dimming; Qt deletes the effect that was installed.
            _pictogram->setGraphicsEffect(nullptr);
            setCursor(Qt::PointingHandCursor);
        } else {
            // The effect sits on the pictogram and not on the button, because paintEvent() already
            // picks a fainter fill for the disabled state. The pictogram takes ownership of it and
            // deletes any earlier one.
            auto *dimmed = new QGraphicsOpacityEffect(_pictogram);
            dimmed->setOpacity(appTheme().metrics.disabledContentOpacity);
            _pictogram->setGraphicsEffect(dimmed);
            unsetCursor();
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = appTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 16, 16);
        const QColor fill = isEnabled() ? theme.colors.secondaryContainer
                                       : withOpacity(theme.colors.onSurface, theme.metrics.disabledContainerOpacity);
        painter.fillPath(shape, fill);
        // The hover or press layer is a second, translucent fill over the container colour; at
        // opacity 0 there is nothing to draw. The focus ring is painted last so that no fill
        // covers it.
        if (const qreal layer = stateLayerOpacity(); layer > 0) {
            painter.fillPath(shape, withOpacity(theme.colors.onSecondaryContainer, layer));
        }
        paintFocusRing(painter, shape);
    }

private:
    CollectionPictogram *_pictogram;
    CircularProgress *_progress;
};

// `models` is copied into _favorites and _collections and then moved into the card actions.
// Members are initialised in the order the class declares them, so _cardActions has to be declared
// after those two, or they would copy emptied pointers. The constructor builds every widget once;
// later updates only show, hide and refill them.
CollectionScreen::CollectionScreen(std::shared_ptr<RecipeRepository> recipes, RecipeCollectionModels models,
                                  QWidget *parent)
    : QWidget(parent)
    , _favorites(models.favorites)
    , _collections(models.collections)
    , _viewModel(new CollectionViewModel(std::move(recipes), this))
    , _cardActions(new CollectionCardActions(std::move(models), this))
{
    setObjectName(QStringLiteral("collection-screen"));
    const ThemeMetrics &m = appTheme().metrics;

    // Everything below is a child of `column` and joins `layout` from top to bottom, so the order
    // of these calls is the order on the page.
    const auto [scroll, page, column, layout] =
        makeFramedPageScaffold(this, QStringLiteral("collection-scroll"), frameMaxWidth);
    _scroll = scroll;

    // Header: brand mark, title, count, sync status, sync button.
    auto *header = new QHBoxLayout;
    header->setSpacing(pageHeaderGap);
    header->addWidget(new BrandMark(brandMarkSize, 14, column), 0, Qt::AlignTop);
    auto *headings = new QVBoxLayout;
    headings->setSpacing(2);
    _title = new QLabel(column);
    _title->setObjectName(QStringLiteral("collection-title"));
    _title->setTextFormat(Qt::PlainText);
    setTextStyle(_title, TextStyle::HeadlineSmall);
    headings->addWidget(_title);
    _count = new QLabel(column);
    _count->setObjectName(QStringLiteral("collection-count"));
    _count->setTextFormat(Qt::PlainText);
    setTextStyle(_count, TextStyle::TitleSmall);
    setTextTone(_count, TextTone::Primary);
    headings->addWidget(_count);
    _syncStatus = new QLabel(column);
    _syncStatus->setObjectName(QStringLiteral("collection-sync-status"));
    _syncStatus->setTextFormat(Qt::PlainText);
    _syncStatus->setWordWrap(true);
    setTextStyle(_syncStatus, TextStyle::BodySmall);
    setTextTone(_syncStatus, TextTone::Variant);
    headings->addWidget(_syncStatus);
    header->addLayout(headings, 1);
    _syncButton = new CollectionSyncButton(column);
    // The task is started and not awaited: progress and outcome come back through the view model's
    // changed signal, which runs rebuild().
    connect(_syncButton, &ClickableWidget::clicked, this, [this] { detach(_favorites->syncNow()); });
    header->addWidget(_syncButton, 0, Qt::AlignVCenter);
    layout->addLayout(header);
    layout->addSpacing(m.spaceXl);

    // Saved data that cannot be used: its cause, in the place of the folders.
    _localData = new LocalDataNotice(_favorites->localData(), column);
    layout->addWidget(_localData);
    // The notice can turn up after the screen is built, and rebuild() then clears away the
    // controls that have no usable data behind them.
    connect(_localData, &LocalDataNotice::causeShown, this, &CollectionScreen::rebuild);

    // Folder strip.
    auto *stripScroll = _stripScroll = new QScrollArea(column);
    stripScroll->setObjectName(QStringLiteral("collection-folder-strip"));
    // The folders in it are the Tab stops; the strip scrolls to the one
    // reached and shows nothing of its own with the focus.
    stripScroll->setFocusPolicy(Qt::NoFocus);
    // The row grows to the width of the viewport, which gives the stretch at its end room to fill,
    // and it scrolls once its contents need more than that.
    stripScroll->setWidgetResizable(true);
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stripScroll->viewport()->setAutoFillBackground(false);
    stripScroll->setFixedHeight(FolderCard::cardHeight + 18);
    // Made without a parent, as setWidget() below hands it to the scroll area, which then owns it.
    auto *stripRow = new QWidget;
    _strip = new QHBoxLayout(stripRow);
    _strip->setContentsMargins(0, 0, 0, 0);
    _strip->setSpacing(m.spaceM);
    _createCard = new CreateFolderCard(stripRow);
    connect(_createCard, &ClickableWidget::clicked, this, [this] {
        // The strip shows the new folder when the store reports it; the
        // selection stays.
        detach(showCreateRecipeCollectionDialog(this, _collections));
    });
    // The tile and the stretch after it stay the last two items: rebuildStrip() inserts the folder
    // cards from index 0, in front of them. The stretch takes the spare width, so the cards stay
    // together at the start of the row.
    _strip->addWidget(_createCard);
    _strip->addStretch(1);
    _folderKeys = new ArrowKeyGroup(stripRow);
    // The row gets its layout before this call, since QScrollArea does not show a widget whose
    // layout is added later.
    stripScroll->setWidget(stripRow);
    layout->addWidget(stripScroll);
    layout->addSpacing(m.spaceS);

    // Delete folder.
    auto *deleteRow = new QHBoxLayout;
    deleteRow->addStretch(1);
    _delete = new QPushButton(column);
    _delete->setObjectName(QStringLiteral("collection-delete-folder"));
    _delete->setProperty("buttonStyle", QStringLiteral("text"));
    _delete->hide();
    connect(_delete, &QPushButton::clicked, this, [this] {
        // The selection is read at the moment of the click, so the button needs no update when
        // another folder is selected. Without a selection the click does nothing.
        if (const auto selected = _collections->selectedCollection()) {
            detach(confirmDelete(selected->id));
        }
    });
    deleteRow->addWidget(_delete);
    layout->addLayout(deleteRow);
    layout->addSpacing(m.spaceM);

    // Body: loading, failure, the grid or the empty folder.
    _loading = stateBox(column, QStringLiteral("collection-loading"));
    _loading->layout()->addWidget(new CircularProgress(48, _loading));
    layout->addWidget(_loading);

    // No member keeps this box: rebuild() and showBody() reach it as _error->parentWidget(), so
    // the label has to remain its direct child.
    auto *errorBox = stateBox(column, QStringLiteral("collection-error-box"));
    _error = new QLabel(errorBox);
    _error->setObjectName(QStringLiteral("collection-error"));
    _error->setTextFormat(Qt::PlainText);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    setTextStyle(_error, TextStyle::BodyLarge);
    errorBox->layout()->addWidget(_error);
    layout->addWidget(errorBox);

    _empty = stateBox(column, QStringLiteral("collection-empty"));
    auto *emptyLayout = static_cast<QVBoxLayout *>(_empty->layout());
    emptyLayout->setSpacing(m.spaceS);
    _emptyPictogram = new CollectionPictogram(RecipeCollectionIcon::Favorites, emptyPictogramSize, false, _empty);
    _emptyPictogram->setObjectName(QStringLiteral("collection-empty-pictogram"));
    emptyLayout->addWidget(_emptyPictogram, 0, Qt::AlignHCenter);
    emptyLayout->addSpacing(m.spaceS);
    _emptyTitle = new QLabel(_empty);
    _emptyTitle->setTextFormat(Qt::PlainText);
    _emptyTitle->setAlignment(Qt::AlignCenter);
    setTextStyle(_emptyTitle, TextStyle::TitleLarge);
    emptyLayout->addWidget(_emptyTitle);
    _emptyText = new QLabel(_empty);
    _emptyText->setTextFormat(Qt::PlainText);
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setWordWrap(true);
    setTextStyle(_emptyText, TextStyle::BodyMedium);
    setTextTone(_emptyText, TextTone::Variant);
    emptyLayout->addWidget(_emptyText, 0, Qt::AlignHCenter);
    layout->addWidget(_empty);

    _grid = new RecipeCardGrid(column);
    _grid->setObjectName(QStringLiteral("collection-recipe-grid"));
    _grid->hide();
    // The grid only reports what was asked for, by recipe id. Opening goes to the router, the
    // other two to the card actions, with this screen as the context of their dialogs.
    connect(_grid, &RecipeCardGrid::openRequested, this, &CollectionScreen::openRecipe);
    connect(_grid, &RecipeCardGrid::favoriteToggleRequested, this,
            [this](const QString &recipeId) { _cardActions->toggleFavorite(this, recipeId); });
    connect(_grid, &RecipeCardGrid::organizeRequested, this,
            [this](const QString &recipeId) { _cardActions->organize(this, recipeId); });
    layout->addWidget(_grid);
    layout->addStretch(1);

    // Three sources lead to the same full rebuild, because the body depends on the catalog and the
    // folders together, and the header on the favorites. The card actions' signal only needs the
    // flags on the cards refreshed.
    connect(_viewModel, &CollectionViewModel::changed, this, &CollectionScreen::rebuild);
    connect(_collections.get(), &RecipeCollectionsViewModel::changed, this, &CollectionScreen::rebuild);
    connect(_favorites.get(), &FavoritesViewModel::changed, this, &CollectionScreen::rebuild);
    connect(_cardActions, &RecipeCardActions::favoritesChanged, this, &CollectionScreen::updateFavorites);

    // Texts and current state come first, so the screen is complete before it loads. load() starts
    // last, when the widgets and connections that answer its changes are in place.
    retranslate();
    rebuild();
    detach(_viewModel->load());
}

CollectionScreen::~CollectionScreen() = default;

QString CollectionScreen::syncStatusText(FavoriteSyncStatus status)
{
    using namespace texts::collection;
    // There is no default case, so a compiler can warn when a new status is left out. The return
    // after the switch covers a value outside the enumeration, which reads as a failure.
    switch (status) {
    case FavoriteSyncStatus::Disabled:
        return localized(syncDisabled);
    case FavoriteSyncStatus::Idle:
        return localized(syncIdle);
    case FavoriteSyncStatus::Synchronizing:
        return localized(syncRunning);
    case FavoriteSyncStatus::Synchronized:
        return localized(syncDone);
    case FavoriteSyncStatus::SignInRequired:
        return localized(syncSignInRequired);
    case FavoriteSyncStatus::Forbidden:
        return localized(syncForbidden);
    case FavoriteSyncStatus::ReauthenticationRequired:
        return localized(syncReauthenticationRequired);
    case FavoriteSyncStatus::Failed:
        return localized(syncFailed);
    }
    return localized(syncFailed);
}

void CollectionScreen::rebuild()
{
    // Nothing of the folders can be read or written: the notice's cause
    // stands alone under the title, with no count, sync line or control.
    const bool unusable = _localData->showsCause();
    // Shown again as well as hidden here, so the header recovers by itself on the first rebuild
    // after the data becomes usable.
    for (QWidget *part : {static_cast<QWidget *>(_count), static_cast<QWidget *>(_syncStatus),
                          static_cast<QWidget *>(_syncButton), static_cast<QWidget *>(_stripScroll)}) {
        part->setVisible(!unusable);
    }
    // The body's parts are only hidden, never shown, on this path: which of them belongs on screen
    // is worked out below, by the _delete line and showBody(), once the data can be used.
    if (unusable) {
        for (QWidget *part : {static_cast<QWidget *>(_delete), _loading, _error->parentWidget(), _empty,
                              static_cast<QWidget *>(_grid)}) {
            part->hide();
        }
        return;
    }
    const std::optional<RecipeCollection> selected = _collections->selectedCollection();
    _count->setText(selected ? texts::collection::recipeCount(selected->recipeCount)
                             : localized(texts::collection::noSavedRecipes));

    const FavoriteSyncStatus status = _favorites->status();
    // The folders' sync runs after the favorites': its failure is the sync line's too.
    const bool foldersUnsynced = status == FavoriteSyncStatus::Synchronized && _collections->syncFailure();
    _syncStatus->setText(syncStatusText(foldersUnsynced ? FavoriteSyncStatus::Failed : status));
    const bool synchronizing = status == FavoriteSyncStatus::Synchronizing;
    // A running sync disables the button, so a second one cannot be started from here by a click.
    // The change of state also reaches the button's changeEvent(), which dims or restores its
    // picture.
    _syncButton->setEnabled(_favorites->canSync() && !synchronizing);
    _syncButton->setSynchronizing(synchronizing);

    rebuildStrip();
    // The default folder offers no deletion, nor does a state without a selection.
    _delete->setVisible(selected && !selected->isDefault);
    showBody();
}

// Matches the strip to the view model's folders while reusing the cards by folder id, so a card
// that stays keeps its widget, and with it any focus it has. Cards are taken out of _folderCards
// as they are matched; what is left there at the end belongs to folders that no longer exist.
void CollectionScreen::rebuildStrip()
{
    const QString selectedId = _collections->selectedCollectionId();
    QHash<QString, FolderCard *> kept;
    QList<ClickableWidget *> inOrder;
    int index = 0;
    for (const RecipeCollection &collection : _collections->collections()) {
        FolderCard *card = _folderCards.take(collection.id);
        if (!card) {
            card = new FolderCard(collection, collection.id == selectedId, _createCard->parentWidget());
            // The handler holds its own copy of the id, since `collection` is only valid during
            // this pass of the loop. It stays right for the card's lifetime, because a card is
            // only reused for the same id.
            const QString id = collection.id;
            connect(card, &ClickableWidget::clicked, this, [this, id] { detach(_collections->selectCollection(id)); });
        } else {
            card->setCollection(collection);
            card->setSelected(collection.id == selectedId);
        }
        // Cards stand in the view model's order, before the new-folder tile.
        if (_strip->indexOf(card) != index) {
            _strip->removeWidget(card);
            _strip->insertWidget(index, card);
        }
        // A child made while its parent is already visible starts hidden, so a new card has to be
        // shown.
        card->show();
        kept.insert(collection.id, card);
        inOrder.append(card);
        ++index;
    }
    // The key group gets the new list before the leftover cards are deleted, and in the strip's
    // order, without the new-folder tile.
    _folderKeys->setMembers(inOrder);
    for (FolderCard *gone : std::as_const(_folderCards)) {
        _strip->removeWidget(gone);
        gone->hide();
        // Deletion waits for the event loop, because a rebuild may have been set off by a click
        // that this very card is still delivering. Until then the card is hidden and out of the
        // layout.
        gone->deleteLater();
    }
    _folderCards = kept;
}

// Picks exactly one of the four body states. Loading wins over failure, so an earlier error
// disappears during a new attempt, and failure wins over any recipes still held.
void CollectionScreen::showBody()
{
    const bool loading = _viewModel->isLoading() || _collections->isLoading();
    const bool failed = !loading && (_viewModel->failure() || _collections->failure());
    // Set when a load ends, and kept until a grid is filled. A load that ends in a failure or on
    // an empty folder leaves it set, so the next folder with recipes still passes it to
    // setRecipes().
    if (_wasLoading && !loading) {
        _refreshCards = true;
    }
    _wasLoading = loading;
    _loading->setVisible(loading);
    _error->parentWidget()->setVisible(failed);
    if (loading || failed) {
        _grid->hide();
        _empty->hide();
        return;
    }

    // The folder's recipes that the catalog has, in catalog order.
    const QSet<QString> &ids = _collections->selectedRecipeIds();
    QList<RecipeSummary> shown;
    // Walking the catalog gives the order, and the id set only filters: with a catalog of A, B, C
    // and the ids C, A and X, the grid shows A, C. An id the catalog lacks is dropped, so fewer
    // cards may appear than the folder's count says.
    for (const RecipeSummary &summary : _viewModel->summaries()) {
        if (ids.contains(summary.id)) {
            shown.append(summary);
        }
    }
    const bool any = !shown.isEmpty();
    if (any) {
        _grid->setRecipes(shown, _refreshCards);
        _refreshCards = false;
        // The summaries come from the catalog, so the favorite flags are applied to the cards in a
        // separate step.
        updateFavorites();
    } else {
        const std::optional<RecipeCollection> selected = _collections->selectedCollection();
        // The empty state carries the selected folder's own icon, or the favorites one when
        // nothing is selected.
        _emptyPictogram->setIcon(selected ? selected->icon : RecipeCollectionIcon::Favorites);
    }
    _grid->setVisible(any);
    _empty->setVisible(!any);
}

void CollectionScreen::updateFavorites()
{
    _grid->updateFavorites([this](const QString &recipeId) { return _favorites->isFavorite(recipeId); });
}

// The id is taken by value: the coroutine outlives the click that starts it, and a reference to
// the caller's string would dangle after the first suspension.
QCoro::Task<> CollectionScreen::confirmDelete(QString collectionId)
{
    // This copy keeps the view model alive through the deletion, even if the screen and its own
    // pointer go away while the task is suspended.
    const std::shared_ptr<RecipeCollectionsViewModel> collections = _collections;

    // A named local: g++ 12 destroys a braced temporary of an awaited call twice.
    const ConfirmationTexts question{
        QStringLiteral("collection-delete-dialog"),
        localized(texts::collection::deleteFolder),
        localized(texts::collection::deleteFolderText),
        QStringLiteral("collection-delete-cancel"),
        localized(texts::collection::cancel),
        QStringLiteral("collection-delete-confirm"),
        localized(texts::collection::deleteFolder)
    };
    auto answered = co_await settle(this, confirmInOverlay(this, question, confirmDialogWidth));
    // gone() is asked before take(), and the coroutine ends there without touching the screen. A
    // declined question ends it the same way.
    if (answered.gone() || !answered.take()) {
        co_return;
    }
    // The view model selects the default collection when this one was selected.
    auto deleted = co_await settle(this, collections->deleteCollection(collectionId));
    if (deleted.gone()) {
        co_return;
    }
    // Only a failure is reported. The strip is not updated here but by the view model's changed
    // signal.
    if (deleted.take() == CollectionOperationResult::Failed) {
        MessageBar::showMessage(window(), localized(texts::collection::loadFailure));
    }
}

void CollectionScreen::openRecipe(const QString &recipeId)
{
    // Outside a router's view tree there is nowhere to go, and the request is dropped. The push
    // puts the recipe above this page, so going back returns to the same folder.
    if (Router *router = Router::of(this)) {
        router->push(recipeDetailLocation(recipeId));
    }
}

// Holds only the texts that do not depend on state; the count and the sync line are written by
// rebuild(). The widgets have to exist, so the constructor calls it after making them.
void CollectionScreen::retranslate()
{
    using namespace texts::collection;
    _title->setText(localized(title));
    _syncButton->setToolTip(localized(syncFavorites));
    _syncButton->setAccessibleName(localized(syncFavorites));
    _delete->setText(localized(deleteFolder));
    _error->setText(localized(loadFailure));
    _emptyTitle->setText(localized(emptyFolderTitle));
    _emptyText->setText(localized(emptyFolderText));
}

void CollectionScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Writes the count and the sync line again in the new language, which retranslate() leaves
        // alone.
        rebuild();
    }
    QWidget::changeEvent(event);
}

void CollectionScreen::resizeEvent(QResizeEvent *event)
{
    const int margin = pageSideMargin(width());
    // A centred label wraps at its hint's width; give the text its full measure.
    _emptyText->setFixedWidth(std::min(emptyTextMaxWidth, std::max(0, width() - 2 * margin)));
    QWidget::resizeEvent(event);
}
