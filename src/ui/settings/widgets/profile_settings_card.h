#pragma once

#include "ui/core/widgets/card_frame.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

enum class ProfileEditResult;
class ProfileEmberMark;
class ProfileViewModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The settings card of the account's display name: the mark, the title and
// its line, the status message ("profile-status", in the error colour for
// forbidden, conflict and failed), and while a profile is shown the name field
// ("profile-display-name") with its counter and error, "profile-save" and,
// during a conflict, "profile-use-server" and "profile-keep-local". Without a
// profile and outside loading only "profile-retry" shows. The field takes the
// profile's name whenever the view model's profile revision moves, never
// while the user types.
class ProfileSettingsCard : public CardFrame
{
    Q_OBJECT
public:
    explicit ProfileSettingsCard(ProfileViewModel *viewModel, QWidget *parent = nullptr);
    ~ProfileSettingsCard() override;

    // Saves the field's text; a name over 100 code points shows the length
    // error, a failure of the store the edit-failed message.
    QCoro::Task<> save();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showViewModel();
    void retranslate();
    // Resolves a conflict, keeping this device's edit or the server's profile.
    QCoro::Task<> resolveConflict(bool keepLocal);
    // Shows what an edit came to: the length error at the field, or the
    // store's failure the view model keeps in a message.
    void showEditResult(ProfileEditResult result);

    QPointer<ProfileViewModel> _viewModel;
    std::optional<quint64> _appliedRevision;
    bool _nameTooLong = false;
    ProfileEmberMark *_mark = nullptr;
    QLabel *_title = nullptr;
    QLabel *_text = nullptr;
    QLabel *_status = nullptr;
    QWidget *_editor = nullptr;
    QLabel *_nameLabel = nullptr;
    QLineEdit *_name = nullptr;
    QLabel *_nameError = nullptr;
    QLabel *_counter = nullptr;
    QPushButton *_save = nullptr;
    QPushButton *_useServer = nullptr;
    QPushButton *_keepLocal = nullptr;
    QPushButton *_retry = nullptr;
};
