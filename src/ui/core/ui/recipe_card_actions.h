#pragma once

#include <QObject>
#include <QString>

#include <memory>

class LocalDataStatus;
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

    // Whether the device's saved data, the favorites and folders among it,
    // can be used; null when not known (then it is taken to be).
    virtual std::shared_ptr<LocalDataStatus> localData() const { return nullptr; }

    // Toggles the favorite, with the follow-up folder prompt.
    virtual void toggleFavorite(QWidget *context, const QString &recipeId) = 0;

    // Opens the folder picker for the recipe.
    virtual void organize(QWidget *context, const QString &recipeId) = 0;

Q_SIGNALS:
    // Some favorite flag may have changed.
    void favoritesChanged();
};
