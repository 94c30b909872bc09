#pragma once

#include <QObject>
#include <QString>

class QWidget;

// What the recipe cards of a screen need of the favorites and folders: each
// card's favorite flag and the two actions of its buttons. `context` is the
// screen that asks; a prompt or sheet opens over it.
class RecipeCardActions : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~RecipeCardActions() override = default;

    virtual bool isFavorite(const QString &recipeId) const = 0;

    // Toggles the favorite, with the follow-up folder prompt.
    virtual void toggleFavorite(QWidget *context, const QString &recipeId) = 0;

    // Opens the folder picker for the recipe.
    virtual void organize(QWidget *context, const QString &recipeId) = 0;

Q_SIGNALS:
    // Some favorite flag may have changed.
    void favoritesChanged();
};
