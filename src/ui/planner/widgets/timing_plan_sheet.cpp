/*
 * Shows the form for a recipe's timing plan in a bottom sheet and reports whether it was saved.
 * The form's values live in the view model: edits, the reminder switch and the chosen date and
 * time go there, its changed signal leads to refresh(), and refresh() writes its state back into
 * the widgets and the preview. The pickers and the save run as coroutines that stop when the sheet
 * is gone while they wait. A successful save accepts the sheet, a failed one scrolls to the
 * problem; the presenter turns the result into a bool.
 */
#include "ui/planner/widgets/timing_plan_sheet.h"

#include "core/async.h"
#include "core/settle.h"
#include "core/clock.h"
#include "l10n/unit_text.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/timing_plan_mark.h"
#include "ui/planner/texts/planner_texts.h"
#include "ui/planner/widgets/planner_controls.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>

#include <algorithm>

namespace t = texts::timing_plan;

namespace {

constexpr int headerMarkSize = 58;
constexpr int saveMarkSize = 28;
constexpr int saveMinHeight = 56;
constexpr int servingButtonHeight = 64;
constexpr qreal heightShare = 0.94;
constexpr int revealMargin = 24;

const Tr &fieldLabel(TimingPlanField field)
{
    switch (field) {
    case TimingPlanField::PreparationMinimum: return t::preparationMinimum;
    case TimingPlanField::PreparationMaximum: return t::preparationMaximum;
    case TimingPlanField::HeatingMinimum: return t::heatingMinimum;
    case TimingPlanField::HeatingMaximum: return t::heatingMaximum;
    case TimingPlanField::CookingMinimum: return t::cookingMinimum;
    case TimingPlanField::CookingMaximum: return t::cookingMaximum;
    case TimingPlanField::RestingMinimum: return t::restingMinimum;
    case TimingPlanField::RestingMaximum: return t::restingMaximum;
    case TimingPlanField::Buffer: return t::buffer;
    }
    return t::buffer;
}

const Tr &fieldHelp(TimingPlanField field)
{
    switch (field) {
    case TimingPlanField::CookingMinimum: return t::shorter1to1440;
    case TimingPlanField::CookingMaximum: return t::longer1to1440;
    case TimingPlanField::PreparationMaximum:
    case TimingPlanField::HeatingMaximum:
    case TimingPlanField::RestingMaximum: return t::longer0to1440;
    case TimingPlanField::Buffer: return t::range0to480;
    default: return t::range0to1440;
    }
}

const Tr &phaseLabel(TimingPhase phase)
{
    switch (phase) {
    case TimingPhase::Preparation: return t::preparation;
    case TimingPhase::GrillHeating: return t::heating;
    case TimingPhase::Cooking: return t::cooking;
    case TimingPhase::Resting: return t::resting;
    }
    return t::cooking;
}

const Tr &statusNotice(CookTimerNotificationStatus status)
{
    switch (status) {
    case CookTimerNotificationStatus::Unsupported: return t::noticeUnsupported;
    case CookTimerNotificationStatus::NotRequested: return t::reminderSubtitle;
    case CookTimerNotificationStatus::Ready: return t::noticeReady;
    case CookTimerNotificationStatus::Approximate: return t::noticeApproximate;
    case CookTimerNotificationStatus::Denied: return t::noticeDenied;
    case CookTimerNotificationStatus::Failed: return t::noticeFailed;
    }
    return t::reminderSubtitle;
}

// Only a refused reminder depends on the status: it repeats the notice for that status, so the
// error line and the line under the switch give the same reason. The other errors have fixed
// texts.
QString errorText(TimingPlanSheetError error, CookTimerNotificationStatus status)
{
    switch (error) {
    case TimingPlanSheetError::LoadFailed: return localized(t::loadFailed);
    case TimingPlanSheetError::InvalidNumber: return localized(t::invalidNumber);
    case TimingPlanSheetError::MaximumBelowMinimum: return localized(t::maximumBelowMinimum);
    case TimingPlanSheetError::ServingNotInFuture: return localized(t::servingNotInFuture);
    case TimingPlanSheetError::StartPassed: return localized(t::startPassed);
    case TimingPlanSheetError::ReminderRefused: return localized(statusNotice(status));
    case TimingPlanSheetError::ReminderFailed: return localized(t::noticeFailed);
    case TimingPlanSheetError::SaveFailed: return localized(t::saveFailed);
    }
    return {};
}

const TimingSegment *segmentOf(const TimingTimeline &timeline, TimingPhase phase)
{
    for (const TimingSegment &segment : timeline.segments()) {
        if (segment.phase == phase) {
            return &segment;
        }
    }
    return nullptr;
}

// The line under a minute field: its help, or in its place the error the
// field shows. It is always as tall as the tallest of them at its width, so
// an error that takes more lines than the help moves nothing below it.
class FieldHelpLine final : public QLabel
{
public:
    explicit FieldHelpLine(QWidget *parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

    void setTexts(const QStringList &texts)
    {
        // refresh() calls this for every field on every change of the model; the comparison saves
        // a new layout pass unless the texts differ, as after a language change. When they do, the
        // layout has to ask for the height again.
        if (texts != _texts) {
            _texts = texts;
            updateGeometry();
        }
    }

    int heightForWidth(int width) const override
    {
        const QMargins margins = contentsMargins();
        // The text is measured in the width left between the margins, at least 1 pixel, and in a
        // height of 1 << 20 pixels, far more than a help text fills. Starting from QLabel's own
        // height covers a shown text that is not in the list. With a one-line help and a two-line
        // error, the result is two lines even while the help shows.
        const QRect room(0, 0, std::max(1, width - margins.left() - margins.right()), 1 << 20);
        int height = QLabel::heightForWidth(width);
        for (const QString &text : _texts) {
            height = std::max(height, fontMetrics().boundingRect(room, Qt::TextWordWrap, text).height()
                                          + margins.top() + margins.bottom());
        }
        return height;
    }

private:
    QStringList _texts;
};

} // namespace

QString formatTimingTimeWindow(const QDateTime &first, const QDateTime &second)
{
    // Full date and time are compared, while the text carries only the time of day. Two equal
    // moments collapse into one time: 17:00 twice gives "17:00", 17:00 and 17:20 give a range.
    if (first == second) {
        return plannerTime(first);
    }
    return unit_text::tightRange(plannerTime(first), plannerTime(second));
}

TimingPlanSheet::TimingPlanSheet(QWidget *context, QString recipeId, LocalizedText recipeTitle,
                                 TimingPlanSheetViewModel::Dependencies dependencies)
    : ModalOverlay(context, Placement::BottomSheet, columnMaxWidth + 48)
{
    setObjectName(QStringLiteral("timing-plan-sheet"));
    _model = new TimingPlanSheetViewModel(std::move(recipeId), std::move(recipeTitle), std::move(dependencies), this);
    const ThemeMetrics &m = appTheme().metrics;

    // Page 0 is the loading indicator and page 1 the form; refresh() switches by these numbers, so
    // the order in which the pages are added matters.
    _pages = new QStackedWidget(body());
    bodyLayout()->addWidget(_pages);
    auto *loading = new QWidget(_pages);
    loading->setObjectName(QStringLiteral("timing-plan-loading"));
    (new QVBoxLayout(loading))->addWidget(new CircularProgress(48, loading), 0, Qt::AlignCenter);
    _pages->addWidget(loading);

    auto *form = new QWidget(_pages);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spaceM);
    _pages->addWidget(form);

    auto *header = new QHBoxLayout();
    header->setSpacing(m.spaceL);
    header->addWidget(new TimingPlanMark(headerMarkSize, form), 0, Qt::AlignTop);
    auto *headerText = new QVBoxLayout();
    headerText->setSpacing(m.spaceXs);
    _title = wrappingLabel(form, TextStyle::HeadlineSmall);
    headerText->addWidget(_title);
    _intro = wrappingLabel(form, TextStyle::BodyMedium, TextTone::Variant);
    headerText->addWidget(_intro);
    header->addLayout(headerText, 1);
    column->addLayout(header);

    auto *notice = new CardFrame(CardFrame::Variant::Filled, form);
    notice->setColor(CardColor::SecondaryContainer);
    notice->setPadding(m.spaceL);
    _notice = wrappingLabel(notice, TextStyle::BodyMedium);
    (new QVBoxLayout(notice))->addWidget(_notice);
    column->addWidget(notice);

    _error = wrappingLabel(form, TextStyle::BodyMedium, TextTone::Error);
    _error->setObjectName(QStringLiteral("timing-plan-error"));
    _error->hide();
    column->addWidget(_error);

    _servingRow = new QBoxLayout(QBoxLayout::LeftToRight);
    _servingRow->setSpacing(m.spaceM);
    const auto servingButton = [&](const QString &key) {
        auto *button = new QPushButton(form);
        button->setObjectName(key);
        button->setProperty("buttonStyle", QStringLiteral("outlined"));
        button->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; text-align: left; padding-left: 20px; }")
                                  .arg(servingButtonHeight));
        _servingRow->addWidget(button, 1);
        return button;
    };
    _date = servingButton(QStringLiteral("timing-plan-date"));
    _time = servingButton(QStringLiteral("timing-plan-time"));
    connect(_date, &QPushButton::clicked, this, [this] { detach(chooseServingDate()); });
    connect(_time, &QPushButton::clicked, this, [this] { detach(chooseServingTime()); });
    column->addLayout(_servingRow);

    // The minute fields in pairs, minimum beside maximum; the note stands
    // between the cooking and the resting pair.
    auto *fields = new QGridLayout();
    fields->setHorizontalSpacing(m.spaceL);
    fields->setVerticalSpacing(m.spaceS);
    int row = 0;
    // A field's enum value picks its slot in the arrays and, by its parity, its column: an even
    // value goes left, an odd one right and ends the row, so 3 lands at 3 % 2 = 1, the right
    // column. A minimum must therefore have an even value and be followed directly by its maximum.
    // The buffer has no partner and takes a row of its own.
    for (const TimingPlanField field : allTimingPlanFields) {
        const int index = int(field);
        if (field == TimingPlanField::RestingMinimum) {
            _rangeNote = wrappingLabel(form, TextStyle::BodySmall, TextTone::Variant);
            fields->addWidget(_rangeNote, row, 0, 1, 2);
            ++row;
        }
        auto *cell = new QVBoxLayout();
        cell->setSpacing(m.spaceXs);
        _fieldLabels[index] = wrappingLabel(form, TextStyle::LabelLarge);
        cell->addWidget(_fieldLabels[index]);
        auto *edit = new QLineEdit(form);
        edit->setObjectName(timingPlanFieldKey(field));
        // Keeps out signs, spaces and letters but lets an empty field and numbers up to 99999
        // through, so a person can clear the field and retype. Range and order are not checked
        // here; what is wrong with a field comes back through the model's fieldError().
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        edit->setMaxLength(5);
        // textEdited() is sent for typing only, not for setText(), so the text that refresh()
        // writes does not travel back to the model.
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { _model->setText(field, text); });
        _fields[index] = edit;
        cell->addWidget(edit);
        _fieldHelp[index] = new FieldHelpLine(form);
        setTextStyle(_fieldHelp[index], TextStyle::BodySmall);
        setTextTone(_fieldHelp[index], TextTone::Variant);
        _fieldHelp[index]->setObjectName(timingPlanFieldKey(field) + QStringLiteral("-help"));
        cell->addWidget(_fieldHelp[index]);
        const int pairIndex = index % 2;
        fields->addLayout(cell, row, field == TimingPlanField::Buffer ? 0 : pairIndex);
        if (pairIndex == 1 || field == TimingPlanField::Buffer) {
            ++row;
        }
    }
    fields->setColumnStretch(0, 1);
    fields->setColumnStretch(1, 1);
    column->addLayout(fields);

    auto *reminderCard = new CardFrame(CardFrame::Variant::Outlined, form);
    reminderCard->setPadding(m.spaceL);
    auto *reminderLayout = new QVBoxLayout(reminderCard);
    reminderLayout->setSpacing(m.spaceS);
    auto *reminderRow = new QHBoxLayout();
    auto *reminderTexts = new QVBoxLayout();
    _reminderTitle = wrappingLabel(reminderCard, TextStyle::TitleMedium);
    reminderTexts->addWidget(_reminderTitle);
    _reminderSubtitle = wrappingLabel(reminderCard, TextStyle::BodySmall, TextTone::Variant);
    reminderTexts->addWidget(_reminderSubtitle);
    reminderRow->addLayout(reminderTexts, 1);
    _reminder = new PlannerSwitch(reminderCard);
    _reminder->setObjectName(QStringLiteral("timing-plan-reminder"));
    // The state of the switch is passed on as the user's wish, not as a fact. refresh() later sets
    // the switch to what the model holds, which puts it back if the reminder was not enabled.
    connect(_reminder, &PlannerSwitch::clicked, this, [this] { detach(_model->setReminder(_reminder->isChecked())); });
    reminderRow->addWidget(_reminder, 0, Qt::AlignVCenter);
    reminderLayout->addLayout(reminderRow);
    // The notice of the current status, whether the switch is on or off. It
    // keeps the room of the longest one while the status changes: "Save
    // plan" stays put.
    _reminderNotice = new FieldHelpLine(reminderCard);
    setTextStyle(_reminderNotice, TextStyle::BodySmall);
    setTextTone(_reminderNotice, TextTone::Primary);
    reminderLayout->addWidget(_reminderNotice);
    column->addWidget(reminderCard);

    _preview = new CardFrame(CardFrame::Variant::Filled, form);
    _preview->setObjectName(QStringLiteral("timing-plan-preview"));
    _preview->setColor(CardColor::SurfaceContainerHighest);
    _preview->setPadding(m.spaceL);
    auto *previewLayout = new QVBoxLayout(_preview);
    previewLayout->setSpacing(m.spaceS);
    _previewTitle = wrappingLabel(_preview, TextStyle::TitleMedium);
    previewLayout->addWidget(_previewTitle);
    _previewRows = new QGridLayout();
    _previewRows->setHorizontalSpacing(m.spaceL);
    _previewRows->setVerticalSpacing(m.spaceS);
    _previewRows->setColumnStretch(0, 1);
    previewLayout->addLayout(_previewRows);
    // While no draft exists the preview keeps its place, so the save button
    // below it stays where the pointer expects it.
    QSizePolicy previewPolicy = _preview->sizePolicy();
    previewPolicy.setRetainSizeWhenHidden(true);
    _preview->setSizePolicy(previewPolicy);
    column->addWidget(_preview);

    _save = new QPushButton(form);
    _save->setObjectName(QStringLiteral("timing-plan-save"));
    // Return in a field or on the reminder saves, and shows what a field refuses.
    _save->setDefault(true);
    _save->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; }").arg(saveMinHeight));
    // The button has no text of its own; mark and label are laid out inside it, and the label lets
    // clicks through. Its accessible name is therefore set separately in retranslate().
    auto *saveLayout = new QHBoxLayout(_save);
    saveLayout->addStretch();
    saveLayout->addWidget(new TimingPlanMark(saveMarkSize, _save));
    _saveText = new QLabel(_save);
    _saveText->setTextFormat(Qt::PlainText);
    _saveText->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextStyle(_saveText, TextStyle::LabelLarge);
    _saveText->setStyleSheet(QStringLiteral("color: palette(highlighted-text);"));
    saveLayout->addWidget(_saveText);
    saveLayout->addStretch();
    connect(_save, &QPushButton::clicked, this, [this] { detach(save()); });
    column->addWidget(_save);
    column->addStretch();

    // The order counts: the signal must be connected before load() starts so that its changes are
    // seen, and retranslate() fills the texts and calls refresh() once, which needs every widget
    // above to exist.
    connect(_model, &TimingPlanSheetViewModel::changed, this, &TimingPlanSheet::refresh);
    retranslate();
    detach(_model->load());
}

TimingPlanSheet::~TimingPlanSheet()
{
    // Covers a sheet that is destroyed without going through done(); after done() this is a second
    // call to close(). The model is a child object and is deleted only later, by QObject's
    // destructor, so it is still there.
    _model->close();
}

void TimingPlanSheet::done(int result)
{
    // accept() and reject() both end in done(), so the model is closed for either result, and
    // before the base class finishes the dialog.
    _model->close();
    ModalOverlay::done(result);
}

QCoro::Task<> TimingPlanSheet::save()
{
    auto saving = _model->save();
    // The sheet can be destroyed while the save is under way. settle() is given the sheet so that
    // gone() can tell; after that no member may be touched, and the coroutine leaves at once.
    auto finished = co_await settle(this, std::move(saving));
    if (finished.gone()) {
        co_return;
    }
    // isVisible() keeps a sheet that was closed during the save from being accepted afterwards.
    if (finished.take() && isVisible()) {
        accept();
    } else {
        // Once the page has laid the message out.
        QMetaObject::invokeMethod(this, &TimingPlanSheet::revealProblem, Qt::QueuedConnection);
    }
}

void TimingPlanSheet::revealProblem()
{
    // The person pressed save at the foot of the form: bring what went wrong
    // into view there, the first field that says so (with focus, to mend it)
    // or else the error line at the top.
    QScrollArea *scroll = nullptr;
    // Looks upwards for the nearest scroll area around the form. Without one the loop ends with
    // null, and the method still focuses the faulty field but skips the scrolling.
    for (QWidget *widget = _error->parentWidget(); widget && !scroll; widget = widget->parentWidget()) {
        scroll = qobject_cast<QScrollArea *>(widget);
    }
    if (scroll && scroll->widget() && scroll->widget()->layout()) {
        // Carries out a pending layout now, as scrolling to a widget uses its current geometry,
        // and a message that just appeared may have moved everything below it.
        scroll->widget()->layout()->activate();
    }
    for (const TimingPlanField field : allTimingPlanFields) {
        const int index = int(field);
        if (_model->fieldError(field)) {
            _fields[index]->setFocus(Qt::OtherFocusReason);
            if (scroll) {
                // The help line with the error comes first and the label second, so that when both
                // do not fit, the label at the top of the field is what ends up in view.
                scroll->ensureWidgetVisible(_fieldHelp[index], 0, revealMargin);
                scroll->ensureWidgetVisible(_fieldLabels[index], 0, revealMargin);
            }
            return;
        }
    }
    if (scroll && _error->isVisible()) {
        scroll->ensureWidgetVisible(_error, 0, revealMargin);
    }
}

QCoro::Task<> TimingPlanSheet::chooseServingDate()
{
    const QDate today = QDate::currentDate();
    // Offers today up to 730 days ahead. Cancelling gives an empty result and leaves the serving
    // date as it was.
    auto pick = chooseDate(this, _model->servingAtLocal().date(), today, today.addDays(730));
    auto picked = co_await settle(this, std::move(pick));
    if (picked.gone()) {
        co_return;
    }
    if (const std::optional<QDate> date = picked.take()) {
        _model->setServingDate(*date);
    }
}

QCoro::Task<> TimingPlanSheet::chooseServingTime()
{
    auto pick = chooseTime(this, _model->servingAtLocal().time());
    auto picked = co_await settle(this, std::move(pick));
    if (picked.gone()) {
        co_return;
    }
    if (const std::optional<QTime> time = picked.take()) {
        _model->setServingTime(*time);
    }
}

void TimingPlanSheet::refresh()
{
    _pages->setCurrentIndex(_model->isLoading() ? 0 : 1);
    // A field's own fault shows under that field, not in the line at the top.
    std::optional<TimingPlanSheetError> error = _model->error();
    // Each fieldError() is compared with the general error, so an InvalidNumber that belongs to
    // the cooking maximum clears the top line, while a SaveFailed that no field carries stays
    // there.
    if (error && std::any_of(allTimingPlanFields.begin(), allTimingPlanFields.end(),
                             [this, &error](TimingPlanField field) { return _model->fieldError(field) == error; })) {
        error.reset();
    }
    // Read before the visibility changes: a screen reader is alerted when the line appears, not on
    // each refresh while it stays, and only after the text is in place.
    const bool hadError = _error->isVisible();
    _error->setVisible(error.has_value());
    if (error) {
        _error->setText(errorText(*error, _model->status()));
        if (!hadError) {
            QAccessibleEvent alert(_error, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }
    const QDateTime serving = _model->servingAtLocal();
    _date->setText(localized(texts::planner::servingDate) + QLatin1Char('\n') + plannerFullDate(serving.date()));
    _time->setText(localized(texts::planner::servingTime) + QLatin1Char('\n') + plannerTime(serving));
    for (const TimingPlanField field : allTimingPlanFields) {
        const int index = int(field);
        // Rewriting an equal text would move the cursor to the end while the person types in the
        // middle of the number.
        if (_fields[index]->text() != _model->text(field)) {
            _fields[index]->setText(_model->text(field));
        }
        const std::optional<TimingPlanSheetError> fieldError = _model->fieldError(field);
        // The cast relies on the constructor, which puts a FieldHelpLine in each of these slots.
        // Room is reserved for the help and two errors, and setText() below then picks what is
        // shown.
        static_cast<FieldHelpLine *>(_fieldHelp[index])
            ->setTexts({localized(fieldHelp(field)),
                        errorText(TimingPlanSheetError::InvalidNumber, _model->status()),
                        errorText(TimingPlanSheetError::MaximumBelowMinimum, _model->status())});
        _fieldHelp[index]->setText(fieldError ? errorText(*fieldError, _model->status()) : localized(fieldHelp(field)));
        setTextTone(_fieldHelp[index], fieldError ? TextTone::Error : TextTone::Variant);
    }
    const bool saving = _model->isSaving();
    _reminder->setChecked(_model->isReminderEnabled());
    _reminder->setEnabled(!saving);
    _reminderNotice->setObjectName(QStringLiteral("timing-plan-reminder-") + notificationStatusName(_model->status()));
    QStringList notices;
    // The statuses are listed by hand, so one added to the enum has to be added here as well, or
    // its longer notice could push the save button down.
    for (const CookTimerNotificationStatus status :
         {CookTimerNotificationStatus::NotRequested, CookTimerNotificationStatus::Ready,
          CookTimerNotificationStatus::Approximate, CookTimerNotificationStatus::Denied,
          CookTimerNotificationStatus::Unsupported, CookTimerNotificationStatus::Failed}) {
        notices << localized(statusNotice(status));
    }
    static_cast<FieldHelpLine *>(_reminderNotice)->setTexts(notices);
    _reminderNotice->setText(localized(statusNotice(_model->status())));
    _save->setEnabled(!saving);
    refreshPreview();
}

void TimingPlanSheet::refreshPreview()
{
    const std::optional<TimingSchedule> &draft = _model->draft();
    _preview->setVisible(draft.has_value());
    if (!draft) {
        return;
    }
    struct Row
    {
        QString label;
        QString value;
        bool emphasised;
    };
    std::vector<Row> rows;
    const TimingTimeline &cautious = draft->conservative();
    const TimingTimeline &exact = draft->exact();
    rows.push_back({localized(t::startWithBuffer),
                    plannerDateTimeWindow(cautious.startWithBuffer(), exact.startWithBuffer()), true});
    rows.push_back({localized(t::workStart), plannerDateTimeWindow(cautious.workStart(), exact.workStart()), false});
    for (const TimingSegment &segment : cautious.segments()) {
        // Without the phase in the exact timeline (its minimum is 0), the
        // cautious segment stands alone.
        const TimingSegment *pair = segmentOf(exact, segment.phase);
        const QDateTime exactStart = pair ? pair->start : segment.start;
        const QDateTime exactEnd = pair ? pair->end : segment.end;
        // The cautious time stands first and the exact one second, for the start and again for the
        // end: starts of 17:00 and 17:20 with a common end of 17:40 give "17:00–17:20 → 17:40".
        // When the exact times were taken from the segment itself, both halves collapse to single
        // times.
        rows.push_back({localized(phaseLabel(segment.phase)),
                        formatTimingTimeWindow(segment.start, exactStart) + QStringLiteral(" → ")
                            + formatTimingTimeWindow(segment.end, exactEnd),
                        false});
    }
    rows.push_back({localized(t::serve), plannerDateTime(draft->servingAt()), true});

    // Reuse the row labels; add what is missing and hide what is left over.
    while (_previewLabels.size() < rows.size()) {
        // The new pair's index is also its grid row. With four phases there are 2 + 4 + 1 = 7
        // rows; if the next draft has no resting phase, the seventh pair is hidden and kept for
        // later.
        const int row = int(_previewLabels.size());
        auto *label = wrappingLabel(_preview, TextStyle::BodyMedium, TextTone::Variant);
        auto *value = wrappingLabel(_preview, TextStyle::BodyMedium);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setWordWrap(false); // a time window stays on one line; the label beside it wraps
        value->setObjectName(QStringLiteral("timing-plan-preview-value-") + QString::number(row));
        _previewRows->addWidget(label, row, 0);
        _previewRows->addWidget(value, row, 1);
        _previewLabels.emplace_back(label, value);
    }
    for (std::size_t row = 0; row < _previewLabels.size(); ++row) {
        auto [label, value] = _previewLabels[row];
        const bool shown = row < rows.size();
        label->setVisible(shown);
        value->setVisible(shown);
        if (!shown) {
            continue;
        }
        label->setText(rows[row].label);
        value->setText(rows[row].value);
        QFont font = appTheme().font(TextStyle::BodyMedium);
        font.setWeight(rows[row].emphasised ? QFont::ExtraBold : QFont::DemiBold);
        if (value->font() != font) {
            value->setFont(font);
        }
    }
}

void TimingPlanSheet::retranslate()
{
    _title->setText(localized(t::title));
    _intro->setText(localized(t::intro));
    _notice->setText(localized(t::manualNotice));
    for (const TimingPlanField field : allTimingPlanFields) {
        _fieldLabels[int(field)]->setText(localized(fieldLabel(field)));
        _fields[int(field)]->setAccessibleName(localized(fieldLabel(field)));
    }
    _rangeNote->setText(localized(t::rangeNote));
    _reminderTitle->setText(localized(t::reminder));
    _reminderSubtitle->setText(localized(t::reminderSubtitle));
    _reminder->setAccessibleName(localized(t::reminder));
    _previewTitle->setText(localized(t::previewTitle));
    _saveText->setText(localized(t::save));
    _save->setAccessibleName(localized(t::save));
    // Dates, errors, help lines and the preview are translated too but depend on the model's
    // state, so refresh() rewrites them in the new language.
    refresh();
}

void TimingPlanSheet::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    ModalOverlay::changeEvent(event);
}

void TimingPlanSheet::resizeEvent(QResizeEvent *event)
{
    const QMargins outer = panel()->layout()->contentsMargins();
    // Gives the pages 94 % of the sheet's height less the panel's margins: at a height of 1000
    // with 24 above and below, 940 - 48 = 892. The lower bound of 0 covers a sheet smaller than
    // the margins, as a negative minimum height is not allowed.
    _pages->setMinimumHeight(std::max(0, int(height() * heightShare) - outer.top() - outer.bottom()));
    ModalOverlay::resizeEvent(event);
}

bool TimingPlanSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The form's width is known only once the panel has been placed, after
    // the sheet's own resize.
    if (watched == body() && event->type() == QEvent::Resize) {
        const bool sideBySide = body()->width() >= sideBySideWidth;
        const auto direction = sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (_servingRow->direction() != direction) {
            _servingRow->setDirection(direction);
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}

PlannerTimingPlanSheetPresenter::PlannerTimingPlanSheetPresenter(TimingPlanSheetViewModel::Dependencies dependencies)
    : _dependencies(std::move(dependencies))
{
}

QCoro::Task<bool> PlannerTimingPlanSheetPresenter::showTimingPlanSheet(QWidget *context, RecipeDetail recipe)
{
    // The dependencies are copied for each sheet, so the presenter keeps its own and can open
    // another one later. The sheet takes only the recipe's id and title.
    AwaitedDialog sheet(new TimingPlanSheet(context, recipe.id, recipe.title, _dependencies));
    const int result = co_await sheet.open();
    // True when save() accepted the sheet; dismissing it gives false. Nothing of the sheet is read
    // after the wait, so it need not exist any more.
    co_return result == QDialog::Accepted;
}
