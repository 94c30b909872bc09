#pragma once

#include "ui/core/widgets/modal_overlay.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <optional>

class Chip;
class QLabel;
class QPushButton;

// How late the shared schedule runs: chips for 5, 10, 15 and 30 minutes (5
// at first), the current and the new serving time, Cancel and "Move
// schedule". Accepted with selectedMinutes(); rejected when cancelled.
// Keys: "grill-event-shift-dialog", "grill-event-shift-<n>",
// "grill-event-shift-new-time", "grill-event-shift-cancel",
// "grill-event-shift-confirm".
class TimelineShiftDialog : public ModalOverlay
{
    Q_OBJECT
public:
    TimelineShiftDialog(QWidget *context, QDateTime servingAt);

    int selectedMinutes() const { return _minutes; }
    void select(int minutes);

private:
    void render();

    QDateTime _servingAt;
    int _minutes = 5;
    QList<Chip *> _chips;
    QLabel *_current = nullptr;
    QLabel *_new = nullptr;
};

// Opens the dialog over `context` and completes with the chosen minutes, or
// none when it was cancelled.
QCoro::Task<std::optional<int>> chooseScheduleDelay(QWidget *context, QDateTime servingAt);
