#pragma once

#include "domain/models/auth_session.h"
#include "ui/core/widgets/card_frame.h"

#include <QPixmap>
#include <QPointer>

#include <functional>
#include <optional>

class AccountExportMark;
class AccountExportViewModel;
class CircularProgress;
class QLabel;
class QPushButton;

// The account export card over its ember wash: the mark, title and text with
// a progress circle while working, "account-export-complete" and
// "account-export-offline" with their notes, and the status panel
// ("account-export-status", a live region, in error colours after a failure)
// whenever the view model is not idle. The buttons export for the session
// `currentSession` gives at the moment of the tap.
class AccountExportSettingsCard : public CardFrame
{
    Q_OBJECT
public:
    AccountExportSettingsCard(AccountExportViewModel *viewModel,
                              std::function<std::optional<AuthSession>()> currentSession, QWidget *parent = nullptr);
    ~AccountExportSettingsCard() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showViewModel();
    void retranslate();
    const QPixmap &wash();

    QPointer<AccountExportViewModel> _viewModel;
    std::function<std::optional<AuthSession>()> _currentSession;
    AccountExportMark *_mark = nullptr;
    QLabel *_title = nullptr;
    QLabel *_text = nullptr;
    CircularProgress *_progress = nullptr;
    QPushButton *_complete = nullptr;
    QLabel *_completeNote = nullptr;
    QPushButton *_offline = nullptr;
    QLabel *_offlineNote = nullptr;
    QWidget *_statusPanel = nullptr;
    QLabel *_status = nullptr;
    QPixmap _wash;
    QColor _washColor;
};
