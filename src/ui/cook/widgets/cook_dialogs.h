#pragma once

#include "ui/cook/view_models/cook_formatting.h"
#include "core/async.h"
#include "core/settle.h"
#include "ui/core/widgets/modal_overlay.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;

// How an entry point fills the add-timer dialog.
struct AddTimerRequest
{
    QString label;    // empty: the label field takes the focus
    int minutes = 5;  // clamped to 1..1440
    QString helpText; // shown first when not empty
};

// "New timer": a label (at most 48 characters, with a counter) and whole
// minutes from 1 to 1440. Both fields are checked on submit only; a refused
// field shows its message under it and the dialog stays open. Enter in the
// minutes field submits.
class AddTimerDialog : public ModalOverlay
{
    Q_OBJECT
public:
    AddTimerDialog(QWidget *context, const AddTimerRequest &request);

    void submit();
    const std::optional<TimerDraft> &draft() const { return _draft; }

    // Opens the dialog over `context`: the draft, or none when cancelled.
    static QCoro::Task<std::optional<TimerDraft>> ask(QWidget *context, AddTimerRequest request);

private:
    void updateCounter();

    QLineEdit *_label = nullptr;
    QLabel *_counter = nullptr;
    QLabel *_labelError = nullptr;
    QLineEdit *_minutes = nullptr;
    QLabel *_minutesError = nullptr;
    std::optional<TimerDraft> _draft;
};

// The two temperature forms of the probe card: the manual core target
// (0–150 °C, no minus sign) and a manual reading (−50–350 °C). One numeric
// field that takes "," or "." as separator, checked on submit; Enter submits.
class TemperatureEntryDialog : public ModalOverlay
{
    Q_OBJECT
public:
    enum class Kind { Target, ManualReading };

    // `initialTarget` fills the target form ("68.0").
    TemperatureEntryDialog(QWidget *context, Kind kind, std::optional<double> initialTarget = std::nullopt);

    void submit();
    std::optional<double> value() const { return _value; }

    static QCoro::Task<std::optional<double>> askTarget(QWidget *context, std::optional<double> initialTarget);
    static QCoro::Task<std::optional<double>> askManualReading(QWidget *context);

private:
    Kind _kind;
    QLineEdit *_field = nullptr;
    QLabel *_error = nullptr;
    std::optional<double> _value;
};

// Hands the dialog's answer to `deliver` once it arrives, only when there is
// one and `owner` still exists (a closed screen takes nothing).
template<typename T, typename Owner, typename Deliver>
void whenAnswered(Owner *owner, QCoro::Task<std::optional<T>> answer, Deliver deliver)
{
    auto run = [](Owner *answeredTo, QCoro::Task<std::optional<T>> task, Deliver then) -> QCoro::Task<> {
        auto answered = co_await settle(answeredTo, std::move(task));
        if (answered.gone()) {
            co_return;
        }
        if (const std::optional<T> value = answered.take()) {
            then(*value);
        }
    };
    // A dialog's wait does not fail; nothing is dropped on purpose here.
    detach(run(owner, std::move(answer), std::move(deliver)), [](std::exception_ptr) {});
}
