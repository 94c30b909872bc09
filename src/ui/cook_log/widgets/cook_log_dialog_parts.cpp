/*
 * Small building blocks shared by the cook-log dialogs and cards: text labels, a busy state for
 * buttons, and the question asked before a deletion. The busy state lives in the button itself, as
 * a child indicator that is made once and found again on later calls.
 */
#include "ui/cook_log/widgets/cook_log_dialog_parts.h"

#include "l10n/app_localizations.h"
#include "ui/cook_log/texts/cook_log_texts.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/modal_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QLabel *cookLogText(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and text such as "<b>" could be taken as markup
    // instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, style);
    return label;
}

void showButtonBusy(QPushButton *button, bool busy, const QString &label)
{
    auto *progress = button->findChild<CircularProgress *>(QString(), Qt::FindDirectChildrenOnly);
    if (busy && !progress) {
        progress = new CircularProgress(18, button);
        progress->setObjectName(button->objectName() + QStringLiteral("-progress"));
        auto *layout = new QHBoxLayout(button);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(progress, 0, Qt::AlignCenter);
    }
    if (busy && !button->text().isEmpty()) {
        // Must come before the text is cleared, since the size hint shrinks with it. A repeated
        // busy call finds the text empty and keeps the size already set.
        button->setMinimumSize(button->sizeHint());
    }
    button->setEnabled(!busy);
    button->setText(busy ? QString() : label);
    if (progress) {
        progress->setVisible(busy);
    }
}

QCoro::Task<bool> confirmCookLogDeletion(QPointer<QWidget> context, QString title, QString text, QString confirmText,
                                         QString confirmKey)
{
    // The widget may have been destroyed before the coroutine starts; that counts as a refusal.
    if (!context) {
        co_return false;
    }
    ConfirmationTexts question{confirmKey + QStringLiteral("-dialog"), std::move(title), std::move(text),
                               confirmKey + QStringLiteral("-cancel"), localized(texts::cook_log::cancel), confirmKey,
                               std::move(confirmText)};
    co_return co_await confirmInOverlay(context, std::move(question), 480);
}
