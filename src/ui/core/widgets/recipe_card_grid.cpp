#include "ui/core/widgets/recipe_card_grid.h"

#include "ui/core/widgets/recipe_summary_card.h"

#include <QEvent>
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
    const bool wasEnabled = updatesEnabled();
    setUpdatesEnabled(false);
    QVector<RecipeSummaryCard *> visible;
    visible.reserve(recipes.size());
    for (const RecipeSummary &summary : recipes) {
        RecipeSummaryCard *card = _cards.value(summary.id);
        if (!card) {
            card = new RecipeSummaryCard(summary, false, this);
            card->hide();
            connect(card, &RecipeSummaryCard::openRequested, this, &RecipeCardGrid::openRequested);
            connect(card, &RecipeSummaryCard::favoriteToggleRequested, this, &RecipeCardGrid::favoriteToggleRequested);
            connect(card, &RecipeSummaryCard::organizeRequested, this, &RecipeCardGrid::organizeRequested);
            _cards.insert(summary.id, card);
        } else if (refresh) {
            card->setSummary(summary);
        }
        visible.append(card);
    }
    const QSet<RecipeSummaryCard *> shown(visible.cbegin(), visible.cend());
    for (RecipeSummaryCard *card : std::as_const(_visible)) {
        if (!shown.contains(card)) {
            card->hide();
        }
    }
    _visible = std::move(visible);
    placeCards();
    setUpdatesEnabled(wasEnabled);
    updateGeometry();
}

void RecipeCardGrid::updateFavorites(const std::function<bool(const QString &)> &isFavorite)
{
    for (auto it = _cards.cbegin(); it != _cards.cend(); ++it) {
        it.value()->setFavorite(isFavorite(it.key()));
    }
}

void RecipeCardGrid::placeCards()
{
    _columns = columnsFor(width());
    const int cellWidth = std::max(1, (width() - (_columns - 1) * spacing) / _columns);
    const int height = cellHeight();
    for (int i = 0; i < _visible.size(); ++i) {
        const int row = i / _columns;
        const int column = i % _columns;
        RecipeSummaryCard *card = _visible[i];
        card->setGeometry(column * (cellWidth + spacing), row * (height + spacing), cellWidth, height);
        if (card->isHidden()) {
            card->show();
        }
    }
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
