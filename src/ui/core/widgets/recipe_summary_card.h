#pragma once

#include "domain/models/recipe_summary.h"
#include "ui/core/widgets/clickable_widget.h"

#include <QStringList>
#include <QWidget>

class BrandNavigationIcon;
class RecipeMediaImage;
class RecipeCardButton;
class RecipeCardOpenArea;

// The height both recipe grids reserve for a card at text scale `textScale`
// (the platform's text size relative to the normal one): 390 at normal size,
// 180 more per step of scale, at most 750.
int recipeSummaryCardExtent(qreal textScale);

// The size of the picture of a card `cardWidth` wide (logical pixels).
QSize recipeSummaryCardPictureSize(int cardWidth);

// The text scale of the application: its font size relative to the theme's
// body size.
qreal applicationTextScale();

// One recipe as a card of the library and collection grids: picture,
// category, title, subtitle, recommended categories and metadata, with the
// favorite toggle and the save-to-folder button over the top-right corner.
// The card does nothing itself: its owner answers the three requests. It is
// meant to be built once and updated in place (setSummary, setFavorite). A
// card built hidden is styled only when it is first shown (or rendered): a
// grid of many cards pays the style's per-widget data only for the ones that
// come into view.
//
// Keys: the card "recipe-card-<id>", its tappable area "recipe-open-<id>",
// the buttons "favorite-toggle-<id>" and "organize-recipe-<id>".
class RecipeSummaryCard : public QWidget
{
    Q_OBJECT
public:
    explicit RecipeSummaryCard(const RecipeSummary &summary, bool isFavorite = false, QWidget *parent = nullptr);
    ~RecipeSummaryCard() override;

    // The small picture of every card's organise button.
    static QString organizePicturePath();

    const RecipeSummary &summary() const { return _summary; }
    void setSummary(const RecipeSummary &summary);

    bool isFavorite() const { return _favorite; }
    // Repaints only when the flag changes.
    void setFavorite(bool favorite);
    // Shows or hides the favorite toggle and the save-to-folder button (hidden
    // while the device's saved data cannot be written).
    void setActionsShown(bool shown);

    RecipeMediaImage *image() const;

    // The texts shown now (as the user reads them), for tests and tools.
    QString categoryText() const;
    QString titleText() const;
    QString subtitleText() const;
    QString recommendedText() const;

Q_SIGNALS:
    void openRequested(const QString &recipeId);
    void favoriteToggleRequested(const QString &recipeId);
    void organizeRequested(const QString &recipeId);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyKeys();
    void retranslate();
    void placeChildren();

    RecipeSummary _summary;
    bool _favorite = false;
    RecipeCardOpenArea *_openArea = nullptr;
    RecipeCardButton *_favoriteButton = nullptr;
    RecipeCardButton *_organizeButton = nullptr;
};
