#pragma once

#include "core/failure.h"
#include "core/load_state.h"
#include "domain/models/recipe_detail.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class RecipeRepository;

// One recipe of the catalog for the detail screen. Starts in Loading; load()
// moves it to Ready, NotFound or Failed. An identifier that is not a lower-case
// version-5 UUID is NotFound at once, without reading the catalog.
class RecipeDetailViewModel : public QObject
{
    Q_OBJECT
public:
    RecipeDetailViewModel(std::shared_ptr<RecipeRepository> repository, QString recipeId,
                          QObject *parent = nullptr);
    ~RecipeDetailViewModel() override;

    const QString &recipeId() const { return _recipeId; }
    LoadState state() const { return _state; }
    // Why the last read failed; none unless state() is Failed.
    std::optional<Failure> failure() const { return _failure; }
    const std::optional<RecipeDetail> &recipe() const { return _recipe; }
    bool isLoading() const { return _loading; }
    bool isDisposed() const { return _disposed; }

    // Loads the recipe; a call while a load runs does nothing. Never fails:
    // a failed read ends as the Failed state.
    QCoro::Task<> load();

    // After this the view model never notifies again.
    void dispose();

    // True for a lower-case canonical version-5 UUID.
    static bool isCanonicalRecipeId(const QString &recipeId);

Q_SIGNALS:
    void changed();

private:
    void notify();

    std::shared_ptr<RecipeRepository> _repository;
    QString _recipeId;
    LoadState _state = LoadState::Loading;
    std::optional<Failure> _failure;
    std::optional<RecipeDetail> _recipe;
    bool _loading = false;
    bool _disposed = false;
};
