#pragma once

#include "domain/models/auth_session.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/modal_overlay.h"

#include <QAbstractButton>
#include <QPointer>

#include <optional>

class AccountErasureViewModel;
class ErasureSelectionMark;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
enum class DeviceLocalDataDisposition;

// Gives `button` the filled look in the error colours of the current theme.
void styleAsErrorButton(QPushButton *button);

// A selectable tile of the erasure dialog: its option mark, a title, a text
// and the selection mark. Announced as a checkable button.
class ErasureOptionTile : public QAbstractButton
{
    Q_OBJECT
public:
    ErasureOptionTile(bool erasesDevice, QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    QLabel *_title = nullptr;
    QLabel *_text = nullptr;
    ErasureSelectionMark *_selection = nullptr;
};

// The confirmation dialog ("account-erasure-dialog"): the user chooses what
// happens to this device's data and types the confirmation word of the
// interface language before the final action unlocks; after completion it
// shows one panel and a close action. It cannot be dismissed from outside,
// and neither Escape nor Cancel ends it while the erasure runs.
class AccountErasureDialog : public ModalOverlay
{
    Q_OBJECT
public:
    static constexpr int maximumWidth = 580;

    AccountErasureDialog(AuthSession session, AccountErasureViewModel *viewModel, QWidget *context);
    ~AccountErasureDialog() override;


    // The word to type in the current interface language.
    static QString confirmationWord();

public Q_SLOTS:
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void choose(DeviceLocalDataDisposition disposition);
    void confirm();
    void retranslate();
    void showViewModel();

    AuthSession _session;
    QPointer<AccountErasureViewModel> _viewModel;
    std::optional<DeviceLocalDataDisposition> _disposition;
    // Whether this dialog sent an erasure: only its own run's completion shows.
    bool _sent = false;
    QLabel *_title = nullptr;
    QWidget *_form = nullptr;
    QLabel *_explanation = nullptr;
    QLabel *_irreversible = nullptr;
    QLabel *_choose = nullptr;
    ErasureOptionTile *_keep = nullptr;
    ErasureOptionTile *_erase = nullptr;
    QLabel *_typeWord = nullptr;
    QLineEdit *_confirmation = nullptr;
    QWidget *_working = nullptr;
    QProgressBar *_progress = nullptr;
    QLabel *_workingText = nullptr;
    CardFrame *_failurePanel = nullptr;
    QLabel *_failureText = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_confirm = nullptr;
    CardFrame *_completedPanel = nullptr;
    QLabel *_completedText = nullptr;
    QPushButton *_close = nullptr;
};

// The settings card that starts the account's erasure
// ("account-erasure-card"): the severed-book mark, the title, the text and
// "account-erasure-open", which opens the dialog for the card's session. It
// shows nothing without a session or when erasure is not configured.
class AccountErasureSettingsCard : public CardFrame
{
    Q_OBJECT
public:
    explicit AccountErasureSettingsCard(AccountErasureViewModel *viewModel, QWidget *parent = nullptr);
    ~AccountErasureSettingsCard() override;

    // The signed-in session the dialog erases (none: the card hides).
    void setSession(std::optional<AuthSession> session);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void openDialog();
    void retranslate();
    void showViewModel();

    QPointer<AccountErasureViewModel> _viewModel;
    std::optional<AuthSession> _session;
    QLabel *_title = nullptr;
    QLabel *_text = nullptr;
    QPushButton *_open = nullptr;
    QPointer<AccountErasureDialog> _dialog;
};
