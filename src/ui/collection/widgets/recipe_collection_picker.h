#pragma once

#include "ui/collection/view_models/recipe_collection_models.h"
#include "ui/core/widgets/modal_overlay.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The folder picker of one recipe, a bottom sheet: "Save to folder", one
// check row per live collection (default first), "New folder", "Remove from
// every folder" (only while the recipe is a favorite) and "Done".
//
// The check marks show the working set: the collections that held the recipe
// when the sheet opened, kept up to date by the sheet's own changes (not a
// fresh query). Adding the recipe to any folder makes it a favorite (which
// files it into the default collection too); taking it out of its last folder
// ends the favorite. Each change awaits its own writes before it touches the
// set; a failed membership write leaves the set as it was.
//
// Keys: "collection-picker-row-<id>" (a checkable control), "collection-
// picker-new-folder", "collection-picker-remove-all", "collection-picker-done".
class RecipeCollectionPicker : public ModalOverlay
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 620;

    RecipeCollectionPicker(QWidget *context, RecipeCollectionModels models, QString recipeId, QSet<QString> workingSet);
    ~RecipeCollectionPicker() override;

    const QString &recipeId() const { return _recipeId; }
    const QSet<QString> &workingSet() const { return _workingSet; }

    // Checks (isMember) or unchecks the recipe's row of `collectionId`.
    // Fails with the store's error when the membership write fails.
    QCoro::Task<> setMembership(QString collectionId, bool isMember);
    // "New folder": the new-folder dialog over the sheet, for this recipe.
    QCoro::Task<> createFolder();
    // "Remove from every folder": ends the favorite, then closes the sheet.
    QCoro::Task<> removeFromEveryFolder();

Q_SIGNALS:
    // A change started from the sheet's controls has ended, either way.
    void changeFinished();

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void retranslate();
    void run(QCoro::Task<> change);

    std::shared_ptr<FavoritesViewModel> _favorites;
    std::shared_ptr<RecipeCollectionsViewModel> _collections;
    QString _recipeId;
    QSet<QString> _workingSet;

    QLabel *_title = nullptr;
    QVBoxLayout *_rows = nullptr;
    QPushButton *_newFolder = nullptr;
    QPushButton *_removeAll = nullptr;
    QPushButton *_done = nullptr;
};
