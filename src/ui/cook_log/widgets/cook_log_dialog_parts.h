#pragma once

#include "ui/core/themes/app_theme.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// A wrapping plain-text label in `style`.
QLabel *cookLogText(const QString &text, TextStyle style, QWidget *parent);

// Asks before a destructive step, over `context`'s window: the title, the
// text, the cancel button and the filled confirming button named
// `confirmKey` (the dialog and its cancel button named after it, with
// "-dialog" and "-cancel"). True when confirmed.
QCoro::Task<bool> confirmCookLogDeletion(QPointer<QWidget> context, QString title, QString text, QString confirmText,
                                         QString confirmKey);

// Shows a small progress indicator in place of `button`'s label while
// `busy` (the button disabled, its size kept); `label` otherwise.
void showButtonBusy(QPushButton *button, bool busy, const QString &label);
