#include "ui/core/widgets/recipe_card_grid.h"

#include "ui/core/ui/picture_cache.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/widgets/recipe_summary_card.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

RecipeCardGrid::RecipeCardGrid(QWidget *parent)
    : QWidget(parent)
    , _extent(recipeSummaryCardExtent(applicationTextScale()))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Once scrolling has paused.
    _releaseTimer.setSingleShot(true);
    _releaseTimer.setInterval(250);
    connect(&_releaseTimer, &QTimer::timeout, this, &RecipeCardGrid::releaseFarPictures);
}

int RecipeCardGrid::columnsFor(int width)
{
    return std::max(1, int(std::ceil(double(width) / (maxCellWidth + spacing))));
}

int RecipeCardGrid::cellHeight() const
{
    return _extent;
}

int RecipeCardGrid::heightForWidth(int width) const
{
    const int count = int(_visible.size());
    if (count == 0) {
        return 0;
    }
    const int columns = columnsFor(width);
    const int rows = (count + columns - 1) / columns;
    return rows * cellHeight() + (rows - 1) * spacing;
}

QSize RecipeCardGrid::sizeHint() const
{
    const int width = maxCellWidth * 2 + spacing;
    return {width, heightForWidth(width)};
}

void RecipeCardGrid::setRecipes(const QList<RecipeSummary> &recipes, bool refresh)
{
    prefetchFirstRow(recipes);
    // Held on the grid itself, and given back as it was there: a parent
    // that holds its own updates (a stacked layout switching pages) lends
    // its state to the grid without the grid keeping it afterwards.
    const bool heldAlready = testAttribute(Qt::WA_ForceUpdatesDisabled);
    setUpdatesEnabled(false);
    // Cards already built are kept (and refreshed); the others are built
    // once they come near the visible part.
    QVector<RecipeSummaryCard *> visible;
    visible.reserve(recipes.size());
    for (const RecipeSummary &summary : recipes) {
        RecipeSummaryCard *card = _cards.value(summary.id);
        if (card && refresh) {
            card->setSummary(summary);
        }
        visible.append(card);
    }
    const QSet<RecipeSummaryCard *> shown(visible.cbegin(), visible.cend());
    for (RecipeSummaryCard *card : std::as_const(_visible)) {
        if (card && !shown.contains(card)) {
            card->hide();
            card->image()->releasePicture();
        }
    }
    _visible = std::move(visible);
    _summaries = recipes;
    placeCards();
    setUpdatesEnabled(!heldAlready);
    updateGeometry();
}

RecipeSummaryCard *RecipeCardGrid::cardAt(int index)
{
    RecipeSummaryCard *&card = _visible[index];
    if (card) {
        return card;
    }
    const RecipeSummary &summary = _summaries.at(index);
    card = new RecipeSummaryCard(summary, _isFavorite && _isFavorite(summary.id), this);
    card->hide();
    if (!_cardActionsShown) {
        card->setActionsShown(false);
    }
    connect(card, &RecipeSummaryCard::openRequested, this, &RecipeCardGrid::openRequested);
    connect(card, &RecipeSummaryCard::favoriteToggleRequested, this, &RecipeCardGrid::favoriteToggleRequested);
    connect(card, &RecipeSummaryCard::organizeRequested, this, &RecipeCardGrid::organizeRequested);
    _cards.insert(summary.id, card);
    card->setGeometry(cellRect(index));
    return card;
}

const QVector<RecipeSummaryCard *> &RecipeCardGrid::visibleCards() const
{
    auto *self = const_cast<RecipeCardGrid *>(this);
    for (int i = 0; i < _visible.size(); ++i) {
        self->cardAt(i);
    }
    return _visible;
}

QRect RecipeCardGrid::cellRect(int index) const
{
    const int cellWidth = std::max(1, (width() - (_columns - 1) * spacing) / _columns);
    const int height = cellHeight();
    const int row = index / _columns;
    const int column = index % _columns;
    return {column * (cellWidth + spacing), row * (height + spacing), cellWidth, height};
}

void RecipeCardGrid::prefetchFirstRow(const QList<RecipeSummary> &recipes) const
{
    // The width the grid has, or will have once its column lays it out; a
    // column not shown yet has not been laid out, and the grid asks once it
    // gets its first width (placeCards()).
    int width = isVisible() ? this->width() : 0;
    if (width <= 0 && parentWidget() && parentWidget()->isVisible() && parentWidget()->layout()) {
        width = parentWidget()->layout()->contentsRect().width();
    }
    prefetchFirstRow(recipes, width);
}

void RecipeCardGrid::prefetchFirstRow(const QList<RecipeSummary> &recipes, int width) const
{
    if (width <= 0) {
        return;
    }
    const int columns = columnsFor(width);
    const int cellWidth = std::max(1, (width - (columns - 1) * spacing) / columns);
    const qreal dpr = devicePixelRatioF();
    const QSize picture = recipeSummaryCardPictureSize(cellWidth);
    const QSize box(int(std::ceil(picture.width() * dpr)), int(std::ceil(picture.height() * dpr)));
    for (int i = 0; i < std::min<qsizetype>(columns, recipes.size()); ++i) {
        if (!recipes[i].image.isEmpty() && !box.isEmpty()) {
            PictureCache::shared().prefetch(recipeImageResourcePath(recipes[i].image), box);
        }
    }
}

void RecipeCardGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showNearCards();
}

void RecipeCardGrid::releaseFarPictures()
{
    if (!scrollArea()) {
        return;
    }
    // Cards more than two screens away from the visible part let go.
    const QWidget *viewport = _scrollArea->viewport();
    const int reach = 2 * viewport->height();
    const QRect near = QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).adjusted(0, -reach, 0, reach);
    for (RecipeSummaryCard *card : std::as_const(_visible)) {
        if (card && !card->geometry().intersects(near)) {
            card->image()->releasePicture();
        }
    }
}

void RecipeCardGrid::updateFavorites(const std::function<bool(const QString &)> &isFavorite)
{
    _isFavorite = isFavorite; // for the cards built later
    for (auto it = _cards.cbegin(); it != _cards.cend(); ++it) {
        it.value()->setFavorite(isFavorite(it.key()));
    }
}

void RecipeCardGrid::setCardActionsShown(bool shown)
{
    _cardActionsShown = shown;
    for (RecipeSummaryCard *card : std::as_const(_cards)) {
        card->setActionsShown(shown);
    }
}

void RecipeCardGrid::placeCards()
{
    _columns = columnsFor(width());
    for (int i = 0; i < _visible.size(); ++i) {
        if (RecipeSummaryCard *card = _visible[i]) {
            card->setGeometry(cellRect(i));
        }
    }
    if (!_firstRowPlaced && isVisible() && width() > 0 && !_visible.isEmpty()) {
        // The grid's first width: the first row's pictures decode while the
        // frame that shows the cards is laid out and painted.
        _firstRowPlaced = true;
        prefetchFirstRow(_summaries, width());
    }
    showNearCards();
}

QAbstractScrollArea *RecipeCardGrid::scrollArea()
{
    if (!_scrollArea) {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
                _scrollArea = area;
                area->viewport()->installEventFilter(this); // a taller viewport reaches more cards
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &RecipeCardGrid::showNearCards);
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, &_releaseTimer,
                        qOverload<>(&QTimer::start));
                break;
            }
        }
    }
    return _scrollArea;
}

void RecipeCardGrid::showNearCards()
{
    // A card is shown (and so styled and painted) once it comes within a
    // screen of the visible part; until then it stays hidden and costs
    // nothing but its object. Outside a scroll area every card shows.
    int first = 0;
    int last = int(_visible.size()) - 1;
    const QAbstractScrollArea *area = scrollArea();
    if (area && _columns > 0) {
        const QWidget *viewport = area->viewport();
        const int reach = viewport->height();
        const int top = mapFrom(viewport, QPoint(0, 0)).y() - reach;
        const int bottom = top + viewport->height() + 2 * reach;
        const int row = cellHeight() + spacing;
        first = std::max(0, top / row) * _columns;
        last = std::min(last, (std::max(0, bottom) / row + 1) * _columns - 1);
    }
    for (int i = first; i <= last; ++i) {
        RecipeSummaryCard *card = cardAt(i);
        if (card->isHidden()) {
            card->show();
        }
    }
}

bool RecipeCardGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && _scrollArea && watched == _scrollArea->viewport()) {
        showNearCards();
    }
    return QWidget::eventFilter(watched, event);
}

void RecipeCardGrid::moveEvent(QMoveEvent *event)
{
    showNearCards();
    QWidget::moveEvent(event);
}

void RecipeCardGrid::resizeEvent(QResizeEvent *event)
{
    placeCards();
    QWidget::resizeEvent(event);
}

void RecipeCardGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        _extent = recipeSummaryCardExtent(applicationTextScale());
        placeCards();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
