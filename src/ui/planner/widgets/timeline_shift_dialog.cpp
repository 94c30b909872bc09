/*
 * Builds a modal dialog that asks how many minutes to push a serving time back, and wraps it in a
 * coroutine that yields the answer. A click on a chip goes through select() to render(), which
 * redraws the chip marks and both times from _minutes, the one value that changes. The serving
 * time given at the start is not altered: the new time is worked out for display, and the caller
 * gets only the minutes.
 */
#include "ui/planner/widgets/timeline_shift_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/chip.h"
#include "ui/core/widgets/flow_layout.h"
#include "ui/planner/texts/timeline_texts.h"
#include "ui/planner/widgets/planner_controls.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace t = texts::timeline;

namespace {

constexpr int dialogWidth = 480;
// The chips are created in this order and render() matches chip i with delays[i], so the two lists
// must stay parallel. The first value also has to agree with the initial _minutes, or the chip
// that gets the initial focus would not be the checked one.
constexpr int delays[] = {5, 10, 15, 30};

} // namespace

TimelineShiftDialog::TimelineShiftDialog(QWidget *context, QDateTime servingAt)
    : ModalOverlay(context, ModalOverlay::Placement::Centered, dialogWidth)
    , _servingAt(std::move(servingAt))
{
    setObjectName(QStringLiteral("grill-event-shift-dialog"));
    const ThemeMetrics &m = appTheme().metrics;
    QVBoxLayout *layout = bodyLayout();
    layout->setSpacing(m.spaceM);
    QLabel *title = wrappingLabel(body(), TextStyle::HeadlineSmall);
    title->setText(localized(t::shiftTitle));
    layout->addWidget(title);
    QLabel *explanation = wrappingLabel(body(), TextStyle::BodyMedium, TextTone::Variant);
    explanation->setText(localized(t::shiftExplanation));
    layout->addWidget(explanation);

    auto *chipRow = new QWidget(body());
    auto *chips = new FlowLayout(chipRow, m.spaceS, m.spaceS);
    chips->setContentsMargins(0, 0, 0, 0);
    // One delay of several: one Tab stop, the arrow keys choose.
    auto *keys = new ArrowKeyGroup(chipRow);
    for (const int minutes : delays) {
        auto *chip = new Chip(QStringLiteral("+") + QString::number(minutes) + localized(t::delayUnit), chipRow);
        chip->setAccessibleRole(QAccessible::RadioButton);
        chip->setObjectName(QStringLiteral("grill-event-shift-") + QString::number(minutes));
        connect(chip, &Chip::clicked, this, [this, minutes] { select(minutes); });
        chips->addWidget(chip);
        keys->addMember(chip);
        _chips << chip;
    }
    layout->addWidget(chipRow);

    _current = wrappingLabel(body(), TextStyle::BodyMedium);
    _current->setObjectName(QStringLiteral("grill-event-shift-current-time"));
    layout->addWidget(_current);
    _new = boldWrappingLabel(body(), TextStyle::TitleMedium, TextTone::Primary);
    _new->setObjectName(QStringLiteral("grill-event-shift-new-time"));
    layout->addWidget(_new);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(localized(t::cancel), body());
    cancel->setObjectName(QStringLiteral("grill-event-shift-cancel"));
    cancel->setProperty("buttonStyle", QStringLiteral("text"));
    auto *confirm = new QPushButton(localized(t::moveSchedule), body());
    confirm->setObjectName(QStringLiteral("grill-event-shift-confirm"));
    confirm->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    layout->addSpacing(m.spaceS);
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    setInitialFocus(_chips.front());
    render();
}

void TimelineShiftDialog::select(int minutes)
{
    _minutes = minutes;
    render();
}

void TimelineShiftDialog::render()
{
    for (int i = 0; i < _chips.size(); ++i) {
        // Sets each chip from _minutes instead of toggling, so one is checked for a listed value
        // and none for a value passed to select() that is not in the list.
        _chips[i]->setChecked(delays[i] == _minutes);
    }
    _current->setText(localized(t::currentServing) + QStringLiteral(": ") + plannerDateTime(_servingAt, PlannerDateStyle::Medium));
    // addSecs() takes seconds, and _minutes is widened to 64 bits before the multiplication: 15
    // minutes become 900 seconds, so 23:50 turns into 00:05 on the next day.
    _new->setText(localized(t::newServing) + QStringLiteral(": ") +
                  plannerDateTime(_servingAt.addSecs(qint64(_minutes) * 60), PlannerDateStyle::Medium));
}

QCoro::Task<std::optional<int>> chooseScheduleDelay(QWidget *context, QDateTime servingAt)
{
    AwaitedDialog dialog(new TimelineShiftDialog(context, std::move(servingAt)));
    const int result = co_await dialog.open();
    // The dialog may be destroyed while the coroutine waits, so it is tested before
    // selectedMinutes() is read; a dialog that is gone counts as cancelled, as does one that was
    // rejected.
    if (!dialog || result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return dialog->selectedMinutes();
}
