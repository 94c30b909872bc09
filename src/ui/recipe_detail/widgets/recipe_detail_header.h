#pragma once

#include "domain/models/app_locale.h"
#include "domain/models/recipe_detail.h"

#include <QWidget>

class RecipeMediaImage;

// The head of a recipe: its picture, darkened so white text stays readable,
// over a primary-to-tertiary container gradient, with the cook pictogram, the
// category in capitals, the title and the subtitle in its lower part.
class RecipeDetailHeader : public QWidget
{
    Q_OBJECT
public:
    RecipeDetailHeader(const RecipeDetail &recipe, const AppLocale &locale, QWidget *parent = nullptr);

    RecipeMediaImage *image() const { return _image; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    RecipeMediaImage *_image = nullptr;
    QWidget *_text = nullptr;
};
