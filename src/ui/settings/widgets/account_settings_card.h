#pragma once

#include "ui/core/widgets/card_frame.h"

#include <QPointer>

class AuthViewModel;
class CircularProgress;
class IconBadge;
class QLabel;
class QPushButton;

// The settings card of sign-in: a status glyph, the title, a progress circle
// while sign-in works, the status line ("account-status") and the one action
// the status offers: "account-sign-in", "account-sign-out" or "account-retry".
// Sign-in and sign-out are disabled while this installation's access is being
// revoked (setRevokingCurrentInstallation); retry never is.
class AccountSettingsCard : public CardFrame
{
    Q_OBJECT
public:
    explicit AccountSettingsCard(AuthViewModel *viewModel, QWidget *parent = nullptr);
    ~AccountSettingsCard() override;

    // Set by the synced-installations card while it revokes this installation.
    void setRevokingCurrentInstallation(bool revoking);
    bool isRevokingCurrentInstallation() const { return _revoking; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void showViewModel();
    void updateIcons();

    QPointer<AuthViewModel> _viewModel;
    bool _revoking = false;
    IconBadge *_mark = nullptr;
    QLabel *_title = nullptr;
    CircularProgress *_progress = nullptr;
    QLabel *_status = nullptr;
    QPushButton *_signIn = nullptr;
    QPushButton *_signOut = nullptr;
    QPushButton *_retry = nullptr;
};
