#pragma once

#include "domain/models/recipe_summary.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class RecipeSummaryCard;

// The adaptive grid of recipe cards: cells at most 430 px wide (as many
// columns as fit), each recipeSummaryCardExtent() high. A card is built the
// first time its recipe comes within a screen of the scroll area's visible
// part, and is then shown (and so styled) and kept: showing another list
// hides, shows and moves cards, and never rebuilds one. The pictures of the
// first row start decoding before the cards are built. Cards hidden or
// scrolled far out of view let go of their pictures.
class RecipeCardGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxCellWidth = 430;
    static constexpr int spacing = 16;

    explicit RecipeCardGrid(QWidget *parent = nullptr);

    // Shows `recipes`, in this order. With `refresh`, cards already built take
    // the new content of their recipe (a reload); otherwise they are left as
    // they are.
    void setRecipes(const QList<RecipeSummary> &recipes, bool refresh = false);

    // The card of a recipe, once built.
    RecipeSummaryCard *card(const QString &recipeId) const { return _cards.value(recipeId); }
    // The cards of the recipes shown, in order; builds those not built yet.
    const QVector<RecipeSummaryCard *> &visibleCards() const;
    // The card of the `index`th recipe shown, built if it was not yet.
    RecipeSummaryCard *cardAt(int index);
    int shownCount() const { return int(_visible.size()); }
    int builtCardCount() const { return int(_cards.size()); }
    int columnCount() const { return _columns; }

    // Sets each built card's favorite flag from `isFavorite`.
    void updateFavorites(const std::function<bool(const QString &recipeId)> &isFavorite);
    // Shows or hides every card's favorite and save-to-folder buttons.
    void setCardActionsShown(bool shown);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void openRequested(const QString &recipeId);
    void favoriteToggleRequested(const QString &recipeId);
    void organizeRequested(const QString &recipeId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static int columnsFor(int width);
    int cellHeight() const;
    void placeCards();
    QRect cellRect(int index) const;
    void showNearCards();
    QAbstractScrollArea *scrollArea();
    void prefetchFirstRow(const QList<RecipeSummary> &recipes) const;
    void prefetchFirstRow(const QList<RecipeSummary> &recipes, int width) const;
    void releaseFarPictures();

    QHash<QString, RecipeSummaryCard *> _cards;
    QList<RecipeSummary> _summaries;       // the recipes shown, in order
    QVector<RecipeSummaryCard *> _visible; // their cards; null until built
    std::function<bool(const QString &recipeId)> _isFavorite;
    QPointer<QAbstractScrollArea> _scrollArea;
    QTimer _releaseTimer;
    int _columns = 1;
    bool _cardActionsShown = true;
    bool _firstRowPlaced = false;
    int _extent = 390;
};
