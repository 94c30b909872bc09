/*
 * Builds the dialogs that ask for a timer and for a temperature, and hands their answers to
 * coroutines. A static ask function creates the dialog and awaits it through askWith(), which
 * yields a value only after acceptance. On submit the dialog checks its fields, stores the result
 * and only then accepts; refused input keeps it open with the error lines shown. The result must
 * be stored before accept(), because the readers passed to askWith() dereference it without
 * checking.
 */
#include "ui/cook/widgets/cook_dialogs.h"

#include "ui/cook/widgets/cook_widget_parts.h"
#include "ui/cook/widgets/cook_widget_texts.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/text_length_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace t = texts::cookWidgets;

namespace {

constexpr int dialogWidth = 520;
// The limiter and the counter share this constant, so what the user may type and what the counter
// shows agree. Counting is in UTF-16 units, where a character outside the basic plane, such as
// most emoji, takes two.
constexpr TextLimit timerLabelLimit{timerLabelMaxLength, TextLengthUnit::Utf16Units};

QLabel *dialogTitle(const QString &text, QWidget *parent)
{
    return cookText(TextStyle::HeadlineSmall, parent, text);
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    return cookText(TextStyle::LabelLarge, parent, text);
}

// The text is set once and the line starts explicitly hidden, so showing the dialog does not
// reveal it; the submit methods only switch its visibility.
QLabel *errorLine(const QString &text, QWidget *parent)
{
    QLabel *label = cookText(TextStyle::BodySmall, parent, text);
    setTextTone(label, TextTone::Error);
    label->hide();
    return label;
}

// Cancel and the filled submit button at the end of the dialog.
QPushButton *addDialogActions(ModalOverlay *dialog, const QString &cancelKey, const QString &submitKey,
                        const QString &submitText)
{
    // The row is appended to the body layout, so constructors call this after adding their fields.
    // The submit button comes back unconnected: the caller ties it to its own check instead of to
    // accept().
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton *cancel = cookButton(cancelKey, QStringLiteral("text"), dialog->body());
    cancel->setText(localized(t::cancel));
    // Push buttons in a dialog are auto-default unless told otherwise, and Return would then press
    // Cancel while it has the focus. Switched off, Return goes to the submit button there too.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancel);
    QPushButton *submit = cookButton(submitKey, QStringLiteral("filled"), dialog->body());
    submit->setText(submitText);
    // Return presses it from any control of the dialog, and it checks the fields.
    submit->setDefault(true);
    actions->addWidget(submit);
    dialog->bodyLayout()->addSpacing(appTheme().metrics.spaceL);
    dialog->bodyLayout()->addLayout(actions);
    return submit;
}

// Awaits the dialog and turns its answer into a value. The reader is taken by value, so it lives
// in the coroutine's frame while the dialog is open and does not depend on the caller's
// temporaries.
template<typename Dialog, typename Result, typename Read>
QCoro::Task<std::optional<Result>> askWith(Dialog *opened, Read read)
{
    AwaitedDialog dialog(opened);
    const int answer = co_await dialog.open();
    // The dialog may be gone by the time the coroutine resumes, so the handle is tested before the
    // dialog is read. A lost dialog and a cancelled one both give an empty result.
    if (!dialog || answer != QDialog::Accepted) {
        co_return std::nullopt;
    }
    // The value is read out before the local handle is destroyed at the end of the coroutine.
    co_return read(*dialog.get());
}

} // namespace

AddTimerDialog::AddTimerDialog(QWidget *context, const AddTimerRequest &request)
    : ModalOverlay(context, Placement::Centered, dialogWidth)
{
    setObjectName(QStringLiteral("cook-timer-dialog"));
    const ThemeMetrics &m = appTheme().metrics;
    QVBoxLayout *layout = bodyLayout();
    layout->addWidget(dialogTitle(localized(t::timerDialogTitle), body()));
    layout->addSpacing(m.spaceS);
    if (!request.helpText.isEmpty()) {
        QLabel *help = cookText(TextStyle::BodyMedium, body(), request.helpText);
        help->setObjectName(QStringLiteral("cook-timer-help"));
        setTextTone(help, TextTone::Variant);
        layout->addWidget(help);
        layout->addSpacing(m.spaceS);
    }

    QLabel *labelCaption = fieldLabel(localized(t::timerLabelField), body());
    layout->addWidget(labelCaption);
    _label = new QLineEdit(request.label, body());
    _label->setObjectName(QStringLiteral("cook-timer-label"));
    limitTextLength(_label, timerLabelLimit);
    _label->setPlaceholderText(localized(t::timerLabelHint));
    _label->setAccessibleName(localized(t::timerLabelField));
    labelCaption->setBuddy(_label);
    layout->addWidget(_label);
    auto *under = new QHBoxLayout;
    _labelError = errorLine(localized(t::timerLabelError), body());
    _labelError->setObjectName(QStringLiteral("cook-timer-label-error"));
    under->addWidget(_labelError, 1);
    // While the error line is hidden it takes no room, and this stretch fills the gap so that the
    // counter stays at the right edge.
    under->addStretch();
    _counter = cookText(TextStyle::BodySmall, body());
    _counter->setObjectName(QStringLiteral("cook-timer-label-counter"));
    _counter->setWordWrap(false);
    setTextTone(_counter, TextTone::Variant);
    under->addWidget(_counter, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(under);
    // Connected after the field got its initial text, so that text triggers no update; the call at
    // the end of the constructor fills the counter the first time.
    connect(_label, &QLineEdit::textChanged, this, &AddTimerDialog::updateCounter);

    QLabel *minutesCaption = fieldLabel(localized(t::timerMinutesField), body());
    layout->addWidget(minutesCaption);
    _minutes = new QLineEdit(QString::number(timerDialogInitialMinutes(request.minutes)), body());
    _minutes->setObjectName(QStringLiteral("cook-timer-minutes"));
    // The pattern keeps out signs, decimal separators and letters but lets the field be empty,
    // since an editor must allow clearing it. Whether the number is usable is decided on submit.
    // The field owns the validator.
    _minutes->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), _minutes));
    // This only suggests a keyboard to the input method; the validator does the actual filtering.
    _minutes->setInputMethodHints(Qt::ImhDigitsOnly);
    _minutes->setAccessibleName(localized(t::timerMinutesField));
    minutesCaption->setBuddy(_minutes);
    layout->addWidget(_minutes);
    QLabel *line = cookText(TextStyle::BodySmall, body(), localized(t::timerMinutesLine));
    setTextTone(line, TextTone::Variant);
    layout->addWidget(line);
    _minutesError = errorLine(localized(t::timerMinutesError), body());
    _minutesError->setObjectName(QStringLiteral("cook-timer-minutes-error"));
    layout->addWidget(_minutesError);

    QPushButton *start = addDialogActions(this, QStringLiteral("cook-timer-cancel"), QStringLiteral("cook-timer-create"),
                                                                                              localized(t::timerStart));
    connect(start, &QPushButton::clicked, this, &AddTimerDialog::submit);

    // With a label already given, the minutes are what is left to enter, so the cursor starts
    // there.
    setInitialFocus(request.label.isEmpty() ? _label : _minutes);
    updateCounter();
}

void AddTimerDialog::updateCounter()
{
    _counter->setText(textLengthCounter(_label->text(), timerLabelLimit));
}

void AddTimerDialog::submit()
{
    // Both fields are judged in one go, so two mistakes show two error lines at once, and a field
    // corrected since the last attempt loses its line.
    const TimerDraftCheck check = checkTimerDraft(_label->text(), _minutes->text());
    _labelError->setVisible(check.labelRefused);
    _minutesError->setVisible(check.minutesRefused);
    if (check.draft) {
        _draft = check.draft;
        accept();
    } else {
        // Only one message is announced; when both fields are refused it is the label's, the upper
        // one.
        announce(check.labelRefused ? _labelError : _minutesError);
    }
}

QCoro::Task<std::optional<TimerDraft>> AddTimerDialog::ask(QWidget *context, AddTimerRequest request)
{
    auto *dialog = new AddTimerDialog(context, request);
    // The dialog is fully built from the request before the coroutine starts, so nothing refers to
    // the request while the dialog is open.
    return askWith<AddTimerDialog, TimerDraft>(dialog, [](const AddTimerDialog &d) { return *d.draft(); });
}

TemperatureEntryDialog::TemperatureEntryDialog(QWidget *context, Kind kind, std::optional<double> initialTarget)
    : ModalOverlay(context, Placement::Centered, dialogWidth)
    , _kind(kind)
{
    const bool target = kind == Kind::Target;
    // The prefix keeps the object names of the two kinds apart: the input is
    // cook-probe-target-value for a target and cook-probe-manual-value for a manual reading.
    const QString prefix = target ? QStringLiteral("cook-probe-target") : QStringLiteral("cook-probe-manual");
    setObjectName(prefix + QStringLiteral("-dialog"));
    const ThemeMetrics &m = appTheme().metrics;
    QVBoxLayout *layout = bodyLayout();
    layout->addWidget(dialogTitle(localized(target ? t::targetDialogTitle : t::manualDialogTitle), body()));
    layout->addSpacing(m.spaceS);

    const QString caption = localized(target ? t::targetField : t::manualField);
    QLabel *captionLabel = fieldLabel(caption, body());
    layout->addWidget(captionLabel);
    // The initial target counts only for the target kind; a manual reading starts empty whatever
    // was passed.
    _field = new QLineEdit(target ? probeTargetInitialText(initialTarget) : QString(), body());
    _field->setObjectName(prefix + QStringLiteral("-value"));
    _field->setPlaceholderText(localized(target ? t::targetHint : t::manualHint));
    _field->setAccessibleName(caption);
    // Both kinds accept a point or a comma, but only a manual reading may contain a minus. The
    // pattern limits characters, not their order, so text such as "1-2" can be typed and has to be
    // judged on submit.
    const QString allowed = target ? QStringLiteral("[0-9.,]*") : QStringLiteral("[0-9.,-]*");
    _field->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), _field));
    _field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    captionLabel->setBuddy(_field);
    layout->addWidget(_field);
    if (target) {
        QLabel *line = cookText(TextStyle::BodySmall, body(), localized(t::targetFieldLine));
        setTextTone(line, TextTone::Variant);
        layout->addWidget(line);
    }
    _error = errorLine(localized(target ? t::targetError : t::manualError), body());
    _error->setObjectName(prefix + QStringLiteral("-error"));
    layout->addWidget(_error);

    QPushButton *save = addDialogActions(
        this,
        prefix
            + QStringLiteral("-cancel"),
                             prefix + QStringLiteral("-save"), localized(target ? t::targetSubmit : t::manualSubmit));
    connect(save, &QPushButton::clicked, this, &TemperatureEntryDialog::submit);
    setInitialFocus(_field);
}

void TemperatureEntryDialog::submit()
{
    // Each attempt overwrites the value, so a refused entry leaves it empty and nothing of an
    // earlier attempt remains.
    _value = _kind == Kind::Target ? checkProbeTargetEntry(_field->text()) : checkManualReadingEntry(_field->text());
    _error->setVisible(!_value);
    if (_value) {
        accept();
    } else {
        announce(_error);
    }
}

QCoro::Task<std::optional<double>> TemperatureEntryDialog::askTarget(QWidget *context,
                                                                     std::optional<double> initialTarget)
{
    auto *dialog = new TemperatureEntryDialog(context, Kind::Target, initialTarget);
    // The dereference relies on submit() accepting only when a value is present.
    return askWith<TemperatureEntryDialog, double>(dialog, [](const TemperatureEntryDialog &d) { return *d.value(); });
}

QCoro::Task<std::optional<double>> TemperatureEntryDialog::askManualReading(QWidget *context)
{
    auto *dialog = new TemperatureEntryDialog(context, Kind::ManualReading);
    return askWith<TemperatureEntryDialog, double>(dialog, [](const TemperatureEntryDialog &d) { return *d.value(); });
}
