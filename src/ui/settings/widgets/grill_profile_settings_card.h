#pragma once

#include "domain/models/grill_profile.h"
#include "ui/core/widgets/card_frame.h"

#include <QCoro/QCoroTask>

#include <optional>

class AdaptiveSingleChoice;
class GrillMark;
class GrillProfileViewModel;
enum class GrillProfileResult;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The "My grills" card: the saved grills as chips, the form of the selected
// (or a new) grill with its name, type and zones, making a grill primary,
// adding another and deleting one after a confirmation. The form resets from
// the selected profile whenever the view model's revision moves.
//
// Keys: "grill-profile-settings-card", "grill-profile-select-<id>",
// "grill-profile-set-primary-<id>", "grill-profile-failed", "grill-profile-new",
// "grill-profile-limit", "grill-profile-name", "grill-profile-name-error",
// "grill-profile-type-<revision>", "grill-profile-zones…", "grill-profile-remove",
// "grill-profile-save".
class GrillProfileSettingsCard : public CardFrame
{
    Q_OBJECT
public:
    explicit GrillProfileSettingsCard(GrillProfileViewModel *model, QWidget *parent = nullptr);

    QCoro::Task<> saveForm();
    QCoro::Task<> confirmRemove();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Shows what a form operation came to: the name error at the field or the limit message.
    void showResult(GrillProfileResult result);
    void refresh();
    void retranslate();
    QString failureText() const;

    GrillProfileViewModel *_model;
    std::optional<int> _appliedRevision;
    GrillType _type = GrillType::Kamado;
    int _zones = 1;
    bool _nameInvalid = false;
    GrillMark *_mark = nullptr;
    QLabel *_title = nullptr;
    QLabel *_text = nullptr;
    QLabel *_savedLabel = nullptr;
    QWidget *_chips = nullptr;
    QVBoxLayout *_chipsHolder = nullptr;
    QPushButton *_makePrimary = nullptr;
    QLabel *_failed = nullptr;
    QPushButton *_addAnother = nullptr;
    QLabel *_limit = nullptr;
    QWidget *_form = nullptr;
    QLabel *_nameLabel = nullptr;
    QLineEdit *_name = nullptr;
    QLabel *_nameCounter = nullptr;
    QLabel *_nameError = nullptr;
    QLabel *_typeLabel = nullptr;
    QComboBox *_typeBox = nullptr;
    QLabel *_zonesLabel = nullptr;
    AdaptiveSingleChoice *_zoneChoice = nullptr;
    QPushButton *_remove = nullptr;
    QPushButton *_save = nullptr;
};
