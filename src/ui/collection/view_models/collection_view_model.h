#pragma once

#include "core/failure.h"
#include "core/load_state.h"
#include "domain/models/recipe_summary.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class RecipeRepository;

// The collection screen's own view model: every recipe summary of the catalog,
// in library order, to show the recipes of the selected folder with. Lives
// with the screen; a failed load keeps the previous list and its error until
// the next load.
class CollectionViewModel : public QObject
{
    Q_OBJECT
public:
    explicit CollectionViewModel(std::shared_ptr<RecipeRepository> repository, QObject *parent = nullptr);
    ~CollectionViewModel() override;

    const QList<RecipeSummary> &summaries() const { return _summaries; }
    bool isLoading() const { return _loading; }
    // The failure of the last load, if it failed.
    std::optional<Failure> failure() const { return _failure; }
    LoadState loadState() const
    {
        return _loading ? LoadState::Loading : _failure ? LoadState::Failed : LoadState::Ready;
    }

    // Reads the summaries; does nothing while a load runs. Never fails.
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<RecipeRepository> _repository;
    QList<RecipeSummary> _summaries;
    bool _loading = false;
    std::optional<Failure> _failure;
};
