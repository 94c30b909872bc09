#pragma once

#include "ui/core/widgets/card_frame.h"

#include <functional>

class QLabel;
class QPushButton;

// The card that reports a failed save of this device's language and
// appearance: an outlined card in the error container colour with the
// message and a text button with a refresh icon that calls `onRetry`. Keys:
// "preferences-save-error", its button "preferences-save-retry". Announced to
// assistive technology whenever it is shown.
class PreferencesPersistenceError : public CardFrame
{
    Q_OBJECT
public:
    PreferencesPersistenceError(const QString &message, const QString &retryLabel, std::function<void()> onRetry,
                                QWidget *parent = nullptr);

    void setTexts(const QString &message, const QString &retryLabel);

    QLabel *messageLabel() const { return _message; }
    QPushButton *retryButton() const { return _retry; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyColors();

    QLabel *_message = nullptr;
    QPushButton *_retry = nullptr;
};
