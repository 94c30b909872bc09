#pragma once

#include "domain/models/recipe_collection.h"
#include "domain/models/recipe_collection_name.h"
#include "domain/models/text_limit.h"
#include "l10n/app_localizations.h"
#include "ui/core/widgets/modal_overlay.h"

#include <QCoro/QCoroTask>
#include <QMap>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class CircularProgress;
class CollectionIconChoice;
class RecipeCollectionsViewModel;

// The new-folder dialog: a name of at most 48 characters with its counter,
// the seven pictograms other than favorites (summer chosen at first), Cancel
// and "Create folder". Creating takes the name by the folder-name rule
// (RecipeCollectionName); a blank one shows "Folder name" under the field and
// never reaches the store. While saving both
// actions are disabled and the main one shows a progress circle; a failure
// keeps the dialog and the typed name and shows the failure text.
//
// Keys: "collection-name-field", "collection-name-error",
// "collection-name-counter", "collection-icon-<icon name>",
// "collection-dialog-cancel", "collection-dialog-create".
class CreateRecipeCollectionDialog : public ModalOverlay
{
    Q_OBJECT
public:
    static constexpr TextLimit nameLimit{RecipeCollectionName::maxLength, TextLengthUnit::Utf16Units};

    CreateRecipeCollectionDialog(QWidget *context, std::shared_ptr<RecipeCollectionsViewModel> collections,
                                 std::optional<QString> initialRecipeId);
    ~CreateRecipeCollectionDialog() override;

    RecipeCollectionIcon chosenIcon() const { return _chosenIcon; }
    void chooseIcon(RecipeCollectionIcon icon);

    bool isSaving() const { return _saving; }
    QString errorText() const;
    QLineEdit *nameField() const { return _name; }

    // The collection made, once the dialog closed with it.
    const std::optional<RecipeCollection> &createdCollection() const { return _created; }

    // Creates the folder from the form (the main button runs it).
    QCoro::Task<> save();

protected:
    void changeEvent(QEvent *event) override;

private:
    void setSaving(bool saving);
    void setError(const Tr *text);
    void updateCounter();
    void retranslate();

    std::shared_ptr<RecipeCollectionsViewModel> _collections;
    std::optional<QString> _initialRecipeId;
    RecipeCollectionIcon _chosenIcon = RecipeCollectionIcon::Summer;
    bool _saving = false;
    const Tr *_error = nullptr;
    std::optional<RecipeCollection> _created;

    QLabel *_title = nullptr;
    QLabel *_nameLabel = nullptr;
    QLineEdit *_name = nullptr;
    QLabel *_errorLabel = nullptr;
    QLabel *_counter = nullptr;
    QLabel *_iconHeading = nullptr;
    QMap<RecipeCollectionIcon, CollectionIconChoice *> _choices;
    QPushButton *_cancel = nullptr;
    QPushButton *_create = nullptr;
    CircularProgress *_progress = nullptr;
};
