#pragma once

#include "ui/core/widgets/modal_overlay.h"

#include <optional>

class QLabel;
class QPlainTextEdit;

// The dialog that asks for a manual shopping item (add) or a new text for one
// (edit): one field of 1 to 3 lines, at most 500 characters with a counter;
// Enter submits. A text that is empty after trimming shows the validation
// text and keeps the dialog open; a valid one closes it accepted, the text
// kept as typed.
class ManualShoppingItemDialog : public ModalOverlay
{
    Q_OBJECT
public:
    ManualShoppingItemDialog(QWidget *context, const QString &initialText, bool editing);

    QString text() const;
    void submit();

    // Opens the dialog over `context`; the typed text, or none when cancelled.
    static QCoro::Task<std::optional<QString>> ask(QWidget *context, QString initialText, bool editing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCount();

    QPlainTextEdit *_field = nullptr;
    QLabel *_counter = nullptr;
    QLabel *_error = nullptr;
};
