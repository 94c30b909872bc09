/*
 * Edits a grill event in a dialog whose form grows and shrinks with the choices made in it. All
 * values live in `_state`: typed text is written to it directly, while chips, recipe rows, date
 * and time go through change(), which edits the state and then calls rebuild(). rebuild() draws
 * the changing part from the state alone, and EditorFormParts matches the widgets by key so that
 * those still wanted survive the redraw. Saving asks the state for a result and either closes the
 * dialog or shows the state's error. showGrillEventEditor() wraps this into one awaitable call.
 */
#include "ui/planner/widgets/grill_event_editor_dialog.h"

#include "core/async.h"
#include "core/settle.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/chip.h"
#include "ui/core/widgets/flow_layout.h"
#include "ui/core/widgets/text_length_limit.h"
#include "ui/planner/texts/planner_texts.h"
#include "ui/planner/widgets/planner_controls.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace t = texts::grill_event_editor;

namespace {

const Tr &errorText(GrillEventEditorError error)
{
    switch (error) {
    case GrillEventEditorError::NameOrRecipes: return t::nameOrRecipes;
    case GrillEventEditorError::Zones: return t::zones;
    case GrillEventEditorError::DuplicateStations: return t::duplicateStations;
    case GrillEventEditorError::GrillInputs: return t::grillInputs;
    }
    // Reached only by a value outside the enum, as each case above returns.
    return t::zones;
}

// A labelled text field with a hint under it and an optional suffix, as one
// widget, so the form can keep it while it is drawn again.
class EditorField : public QWidget
{
public:
    // The key names the inner line edit, not this widget; EditorFormParts::end() finds the edit by
    // that name when it moves the focus. Whether there is a unit label is settled here: a field
    // made with an empty suffix ignores any suffix given to present() later.
    EditorField(const QString &key, const QString &suffix, QWidget *parent)
        : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(appTheme().metrics.spaceM);
        _title = wrappingLabel(this, TextStyle::LabelLarge);
        column->addWidget(_title);
        auto *row = new QHBoxLayout();
        _edit = new QLineEdit(this);
        _edit->setObjectName(key);
        row->addWidget(_edit, 1);
        if (!suffix.isEmpty()) {
            _unit = wrappingLabel(this, TextStyle::BodyMedium, TextTone::Variant);
            _unit->setText(suffix);
            // wrappingLabel() is used for the style; a unit must stay on one line beside the
            // field.
            _unit->setWordWrap(false);
            row->addWidget(_unit);
        }
        column->addLayout(row);
        _help = wrappingLabel(this, TextStyle::BodySmall, TextTone::Variant);
        column->addWidget(_help);
    }

    QLineEdit *edit() const { return _edit; }

    // The texts in the interface language; the field's own text when the
    // state holds another (a person's typing reaches the state at once).
    void present(const QString &label, const QString &hint, const QString &suffix, const QString &text)
    {
        _title->setText(label);
        _edit->setAccessibleName(label);
        // Setting the text moves the cursor to the end and clears the undo history, so a field
        // that already holds the text is left alone while someone types in it.
        if (_edit->text() != text) {
            _edit->setText(text);
        }
        if (_unit) {
            _unit->setText(suffix);
            // One width for every unit, so the fields end in one line.
            const QFontMetrics metrics(_unit->font());
            // Both units are measured each time because the minutes text changes with the
            // language. If they measure 28 and 14, every unit label becomes 29 wide.
            _unit->setFixedWidth(std::max(metrics.horizontalAdvance(localized(t::minutesSuffix)),
                                          metrics.horizontalAdvance(QStringLiteral("°C"))) + 1);
        }
        _help->setText(hint);
        // An empty hint is hidden so that it takes no room under the field.
        _help->setVisible(!hint.isEmpty());
    }

private:
    QLabel *_title = nullptr;
    QLineEdit *_edit = nullptr;
    QLabel *_unit = nullptr;
    QLabel *_help = nullptr;
};

// A row of chips, kept while it holds the same chips.
class EditorChipRow : public QWidget
{
public:
    // The keys are kept as the row's identity: a later draw compares them to decide whether this
    // row can stay.
    EditorChipRow(QStringList keys, QWidget *parent)
        : QWidget(parent)
        , _keys(std::move(keys))
    {
        const ThemeMetrics &m = appTheme().metrics;
        _flow = new FlowLayout(this, m.spaceS, m.spaceS);
        _flow->setContentsMargins(0, 0, 0, 0);
    }

    const QStringList &keys() const { return _keys; }
    FlowLayout *flow() const { return _flow; }

private:
    QStringList _keys;
    FlowLayout *_flow = nullptr;
};

} // namespace

// The widgets of the form's changing part, each under a key of its own.
// Drawing the form again keeps every widget whose key is drawn again, in
// its place, with its focus, its typed text and the pointer over it; the
// ones not drawn again go.
class EditorFormParts
{
public:
    // Neither pointer is owned. A draw is begin(), then one part() call for each widget wanted,
    // then end(); the widgets should be made as children of `host`, since the layout alone does
    // not keep them.
    EditorFormParts(QWidget *host, QVBoxLayout *layout)
        : _host(host)
        , _layout(layout)
    {
    }

    void begin()
    {
        // All parts of the last draw become candidates. part() moves the ones asked for back to
        // `_current`, and what is left in `_previous` is dropped by end().
        _previous = std::exchange(_current, {});
        _order.clear();
        while (QLayoutItem *item = _layout->takeAt(0)) {
            // Deleting a layout item frees the item or the spacing, not the widget in it; the
            // widgets stay children of the host and are added again by part().
            delete item;
        }
    }

    // The part under `key`: the one drawn before when `keep` says it still
    // fits, else a new one from `make`.
    template<typename W, typename Make, typename Keep>
    W *part(const QString &key, Make make, Keep keep)
    {
        // An unknown key and a widget of another type both give null here and lead to a new
        // widget. A widget that is turned down stays in `_previous`, so end() removes it.
        W *widget = dynamic_cast<W *>(_previous.value(key));
        if (widget && keep(widget)) {
            _previous.remove(key);
        } else {
            widget = make();
            // Shown with the rest in this same turn, not after it.
            if (_host->isVisible()) {
                widget->show();
            }
        }
        // A key may be used once per draw. A second use would overwrite this entry, and the first
        // widget would no longer be tracked or removed.
        _current.insert(key, widget);
        _order.append(widget);
        // The layout was emptied by begin(), so the order of the part() calls is the order on
        // screen.
        _layout->addWidget(widget);
        return widget;
    }
    template<typename W, typename Make>
    W *part(const QString &key, Make make)
    {
        return part<W>(key, make, [](W *) { return true; });
    }

    void addSpacing(int height) { _layout->addSpacing(height); }

    // Lets the parts that were not drawn again go. A control among them
    // that has the keyboard focus hands it to its new self of the same name,
    // or to the form, so the focus does not travel on to a control the form
    // would scroll to.
    void end()
    {
        for (QWidget *gone : std::as_const(_previous)) {
            QWidget *focused = QApplication::focusWidget();
            // The focus usually sits on a control inside the part, such as one chip of a row, so
            // descendants count as well.
            if (focused && (focused == gone || gone->isAncestorOf(focused))) {
                QWidget *again = nullptr;
                for (QWidget *part : std::as_const(_order)) {
                    if (!again) {
                        // The first part in drawing order that bears the name, or contains a
                        // widget bearing it, wins. For an unnamed control the match is ignored
                        // below and the form itself takes the focus.
                        again = part->objectName() == focused->objectName()
                                    ? part
                                    : part->findChild<QWidget *>(focused->objectName());
                    }
                }
                (again && !focused->objectName().isEmpty() ? again : _host)->setFocus(Qt::OtherFocusReason);
            }
            // Hidden now because the widget is already out of the layout and would otherwise stay
            // painted at its old place until the event loop deletes it. The deletion is deferred
            // because the click being handled may come from this very widget.
            gone->hide();
            gone->deleteLater();
        }
        _previous.clear();
    }

private:
    QWidget *_host;
    QVBoxLayout *_layout;
    QHash<QString, QWidget *> _previous;
    QHash<QString, QWidget *> _current;
    QList<QWidget *> _order;
};

// Name, date, time, error and actions are made once and live as long as the dialog; only the
// content of `_form` is redrawn. rebuild() has to come last, as it fills all of these widgets and
// draws through `_parts`.
GrillEventEditorDialog::GrillEventEditorDialog(QWidget *context, GrillEventEditorInput input)
    : ModalOverlay(context, Placement::Centered, maximumWidth)
    , _state(std::move(input))
{
    setObjectName(QStringLiteral("grill-event-editor"));
    const ThemeMetrics &m = appTheme().metrics;
    QVBoxLayout *column = bodyLayout();
    column->setSpacing(m.spaceM);

    _title = wrappingLabel(body(), TextStyle::HeadlineSmall);
    column->addWidget(_title);

    _nameLabel = wrappingLabel(body(), TextStyle::LabelLarge);
    column->addWidget(_nameLabel);
    // The text is given before the signal is connected, so the counter gets its first value by
    // hand below.
    _name = new QLineEdit(_state.name(), body());
    _name->setObjectName(QStringLiteral("grill-event-name"));
    limitTextLength(_name, nameLimit);
    // Typing a name updates the state and the counter but draws nothing again.
    connect(_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        _state.setName(text);
        _nameCounter->setText(textLengthCounter(text, nameLimit));
    });
    column->addWidget(_name);
    _nameCounter = wrappingLabel(body(), TextStyle::BodySmall, TextTone::Variant);
    _nameCounter->setObjectName(QStringLiteral("grill-event-name-counter"));
    _nameCounter->setAlignment(Qt::AlignRight);
    _nameCounter->setText(textLengthCounter(_state.name(), nameLimit));
    column->addWidget(_nameCounter);

    auto *serving = new QHBoxLayout();
    serving->setSpacing(m.spaceM);
    const auto servingButton = [&](const QString &key) {
        auto *button = new QPushButton(body());
        button->setObjectName(key);
        button->setProperty("buttonStyle", QStringLiteral("outlined"));
        // The height leaves room for two lines, since refreshFixed() puts the caption above the
        // value.
        button->setStyleSheet(QStringLiteral("QPushButton { min-height: 60px; text-align: left; padding-left: 16px; }"));
        serving->addWidget(button, 1);
        return button;
    };
    _date = servingButton(QStringLiteral("grill-event-date"));
    _time = servingButton(QStringLiteral("grill-event-time"));
    connect(_date, &QPushButton::clicked, this, [this] { detach(chooseServingDate()); });
    connect(_time, &QPushButton::clicked, this, [this] { detach(chooseServingTime()); });
    column->addLayout(serving);

    _form = new QWidget(body());
    auto *formLayout = new QVBoxLayout(_form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(m.spaceM);
    _parts = std::make_unique<EditorFormParts>(_form, formLayout);
    column->addWidget(_form);

    _error = wrappingLabel(body(), TextStyle::BodyMedium, TextTone::Error);
    _error->setObjectName(QStringLiteral("grill-event-error"));
    // The line sits between the form and the actions and stays hidden until the state reports an
    // error.
    _error->hide();
    column->addWidget(_error);

    auto *actions = new QHBoxLayout();
    actions->addStretch();
    _cancel = new QPushButton(body());
    _cancel->setObjectName(QStringLiteral("grill-event-cancel"));
    _cancel->setProperty("buttonStyle", QStringLiteral("text"));
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(_cancel);
    _save = new QPushButton(body());
    // The caller chooses this button's object name through the input.
    _save->setObjectName(_state.input().confirmKey);
    _save->setDefault(true); // Return in the name or any field saves
    connect(_save, &QPushButton::clicked, this, &GrillEventEditorDialog::trySave);
    actions->addWidget(_save);
    column->addLayout(actions);

    setInitialFocus(_name);
    rebuild();
}

// Defined here, where EditorFormParts is a complete type; its owning pointer could not delete it
// where it is merely declared.
GrillEventEditorDialog::~GrillEventEditorDialog() = default;

// The way for choices that can add or remove parts of the form: the state is edited first, then
// the form is drawn from it. `chosen` is the widget that must not move on screen meanwhile. Typed
// text does not come through here, as it changes no structure.
template<typename F>
void GrillEventEditorDialog::change(QWidget *chosen, F edit)
{
    // The form changes in place around the control that made the choice: it
    // stays where it was, under the pointer and with the focus.
    keepInPlace(chosen, [&] {
        edit(_state);
        rebuild();
    });
}

void GrillEventEditorDialog::trySave()
{
    // The result is stored before accept(), because closing the dialog lets the waiting caller go
    // on and read it. Without a result the dialog stays open, and refreshFixed() is enough to show
    // the error, since no part of the form depends on it.
    _result = _state.save();
    if (_result) {
        accept();
        return;
    }
    // The error comes in above the actions: the control that saved (the
    // button under the pointer, or the field Return was pressed in) stays
    // where it was and the form above it gives way.
    QWidget *focused = QApplication::focusWidget();
    // With the focus outside the dialog's body, or nowhere, the save button is the one held in
    // place.
    keepInPlace(focused && body()->isAncestorOf(focused) ? focused : _save, [this] { refreshFixed(); });
}

QCoro::Task<> GrillEventEditorDialog::chooseServingDate()
{
    const QDate today = QDate::currentDate();
    const QDate current = _state.servingAtLocal().date();
    // The earliest day is today or the event's own day if that has passed, so a past event can
    // keep its date. With today 10 June, an event on 7 June can be set from 7 June on, one on 20
    // June from 10 June on. The last day is 730 days after today.
    auto pick = chooseDate(this, current, std::min(today, current), today.addDays(730));
    auto picked = co_await settle(this, std::move(pick));
    if (picked.gone()) {
        co_return;
    }
    const std::optional<QDate> date = picked.take();
    // The dialog may be closed but not yet destroyed when the answer arrives; a late pick must not
    // change it then.
    if (date && isVisible()) {
        change(_date, [&](GrillEventEditorState &state) {
            // Only the day is replaced: 7 June 18:30 with 12 June picked becomes 12 June 18:30.
            // The time is read from the state now, not from before the wait.
            state.setServingAtLocal(QDateTime(*date, state.servingAtLocal().time(), Qt::LocalTime));
        });
    }
}

QCoro::Task<> GrillEventEditorDialog::chooseServingTime()
{
    auto pick = chooseTime(this, _state.servingAtLocal().time());
    auto picked = co_await settle(this, std::move(pick));
    if (picked.gone()) {
        co_return;
    }
    const std::optional<QTime> time = picked.take();
    if (time && isVisible()) {
        change(_time, [&](GrillEventEditorState &state) {
            // The counterpart of choosing a date: the day stays and only the time is replaced,
            // again in local time.
            state.setServingAtLocal(QDateTime(state.servingAtLocal().date(), *time, Qt::LocalTime));
        });
    }
}

// Fills everything outside the redrawn form. rebuild() starts with it, and trySave() calls it
// alone when only the error has to appear.
void GrillEventEditorDialog::refreshFixed()
{
    _title->setText(localized(t::title));
    _nameLabel->setText(localized(t::name));
    _name->setAccessibleName(localized(t::name));
    const QDateTime serving = _state.servingAtLocal();
    _date->setText(localized(texts::planner::servingDate) + QLatin1Char('\n') + plannerFullDate(serving.date()));
    _time->setText(localized(texts::planner::servingTime) + QLatin1Char('\n') + plannerTime(serving));
    // Has to be read before the visibility changes below; it tells an error that is just appearing
    // from one already on screen.
    const bool hadError = _error->isVisible();
    _error->setVisible(_state.error().has_value());
    if (_state.error()) {
        _error->setText(localized(errorText(*_state.error())));
        // Screen readers are alerted as the line appears, not again on each redraw while it stays.
        if (!hadError) {
            QAccessibleEvent alert(_error, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }
    _cancel->setText(localized(texts::planner::cancel));
    _save->setText(localized(t::save));
}

// Draws the form from the state and runs after each choice and language change. A part not asked
// for between begin() and end() disappears, so showing or hiding something only takes asking for
// it or not.
void GrillEventEditorDialog::rebuild()
{
    refreshFixed();
    const ThemeMetrics &m = appTheme().metrics;
    EditorFormParts &parts = *_parts;
    parts.begin();

    // Style and tone count only when the label is first made; the text is set on each draw, which
    // is how a new language reaches kept labels.
    const auto label = [&](const QString &key, TextStyle style, TextTone tone, const QString &text) {
        QLabel *line = parts.part<QLabel>(key, [&] { return wrappingLabel(_form, style, tone); });
        line->setText(text);
        return line;
    };
    const auto heading = [&](const QString &key, const Tr &title, const Tr *text) {
        parts.addSpacing(m.spaceS);
        label(key, TextStyle::TitleMedium, TextTone::Normal, localized(title));
        // Null means a heading without an explanation, as the recipes have.
        if (text) {
            label(key + QStringLiteral("-text"), TextStyle::BodySmall, TextTone::Variant, localized(*text));
        }
    };
    const auto field = [&](const QString &key, const QString &title, const QString &hint, const QString &suffix,
                           const QString &text, auto onEdit) {
        auto *part = parts.part<EditorField>(key, [&] {
            auto *made = new EditorField(key, suffix, _form);
            // Connected once, when the field is made, so `onEdit` must capture ids by value and
            // nothing that belongs to a single draw. textEdited reports typing only; the setText()
            // in present() does not come back through it into the state.
            connect(made->edit(), &QLineEdit::textEdited, this, onEdit);
            return made;
        });
        part->present(title, hint, suffix, text);
        return part->edit();
    };
    // A row of chips, each a key, its text, whether it is chosen and what a
    // click on it changes (reading the state as it is then).
    struct ChipSpec
    {
        QString key;
        QString text;
        bool checked;
        std::function<void(GrillEventEditorState &)> onClick;
    };
    const auto chipRow = [&](const QString &key, const std::vector<ChipSpec> &chips, bool singleChoice) {
        QStringList keys;
        for (const ChipSpec &chip : chips) {
            keys << chip.key;
        }
        // The row is kept only if its keys are the same in the same order. Another choice among
        // zones 1 to 3 keeps it and just moves the check mark, while a maximum rising from 3 to 4
        // makes a new row.
        auto *row = parts.part<EditorChipRow>(
            key,
            [&] {
                auto *made = new EditorChipRow(keys, _form);
                for (const ChipSpec &spec : chips) {
                    auto *chip = new Chip(spec.text, made);
                    chip->setObjectName(spec.key);
                    chip->setCheckable(true);
                    // Copied because the connection outlives `chips`. A kept row goes on using the
                    // function from the draw that made it, which is why these functions work on
                    // the state handed to them and not on values read while drawing.
                    const auto onClick = spec.onClick;
                    connect(chip, &Chip::clicked, this, [this, chip, onClick] { change(chip, onClick); });
                    made->flow()->addWidget(chip);
                }
                // One of them chosen: one stop of the Tab chain, the arrow keys choose.
                if (singleChoice) {
                    auto *arrows = new ArrowKeyGroup(made);
                    for (Chip *chip : made->findChildren<Chip *>(Qt::FindDirectChildrenOnly)) {
                        arrows->addMember(chip);
                    }
                }
                return made;
            },
            [&](EditorChipRow *kept) { return kept->keys() == keys; });
        // The state has the last word on what is checked, whatever the click did to the chip
        // itself: a chosen zone count that is clicked again is still shown as chosen.
        for (const ChipSpec &spec : chips) {
            if (auto *chip = row->findChild<Chip *>(spec.key, Qt::FindDirectChildrenOnly)) {
                chip->setText(spec.text);
                chip->setAccessibleName(spec.text);
                chip->setChecked(spec.checked);
            }
        }
    };

    // 3. Station names.
    for (int lane = 1; lane <= _state.preparationCapacity().value_or(0); ++lane) {
        // An automatic capacity counts as 0 and gives no name fields. With 3 stations there are
        // fields 1, 2 and 3; going down to 2 drops just the third and leaves the others with their
        // focus and text.
        const QString key = QStringLiteral("grill-event-preparation-station-%1-name").arg(lane);
        QLineEdit *edit = field(key, t::stationLabel(lane), localized(t::stationHint), QString(), _state.stationName(lane),
                                [this, lane](const QString &text) { _state.setStationName(lane, text); });
        // The same edit comes back on later draws, so the limit is set up only while it has no
        // validator.
        if (!edit->validator()) {
            limitTextLength(edit, stationLimit);
        }
    }

    // 4.–6. Grills.
    heading(QStringLiteral("grills"), t::grillsHeading, &t::grillsText);
    const std::vector<GrillEventEditorOption> options = _state.options();
    // Decides the form's shape: with a grill chosen there is a block for each chosen grill and a
    // section assigning recipes to them, without one only a manual zone count.
    const bool anyGrill = !_state.selectedGrills().empty();
    std::vector<ChipSpec> grillChips{{QStringLiteral("grill-event-grill-manual"), localized(t::manualZones), !anyGrill,
                                      [](GrillEventEditorState &state) { state.chooseManualZones(); }}};
    for (const GrillEventEditorOption &option : options) {
        // An unavailable grill has a key of its own, so a change in availability changes the row's
        // keys and makes the row anew.
        const QString key = option.available ? QStringLiteral("grill-event-grill-") + option.id
                                             : QStringLiteral("grill-event-grill-unavailable-") + option.id;
        const QString text = option.available ? option.name : option.name + localized(t::unavailableSuffix);
        const QString id = option.id;
        grillChips.push_back({key, text, _state.isGrillSelected(id), [id](GrillEventEditorState &state) {
                                  // The toggle reads the selection at the time of the click, so it
                                  // stays right on a row kept over many draws.
                                  state.setGrillSelected(id, !state.isGrillSelected(id));
                              }});
    }
    chipRow(QStringLiteral("grill-chips"), grillChips, false);
    if (anyGrill) {
        for (const GrillEventEditorOption &option : options) {
            // Walking the options, not the selection, keeps the blocks in the order of the chips
            // above. The pointer serves this draw only; the functions below capture the id and
            // look the grill up through the state.
            const GrillEventEditorState::SelectedGrill *grill = _state.selectedGrill(option.id);
            if (!grill) {
                continue;
            }
            const QString id = option.id;
            const QString prefix = QStringLiteral("grill-event-grill-") + id;
            parts.addSpacing(m.spaceXs);
            label(prefix + QStringLiteral("-line"), TextStyle::TitleSmall, TextTone::Normal,
                  grill->name + QStringLiteral(" · ") + t::zoneCount(grill->zones));
            std::vector<ChipSpec> zoneChips;
            for (int count = 1; count <= _state.maximumZonesFor(option); ++count) {
                zoneChips.push_back({prefix + QStringLiteral("-zones-%1").arg(count), t::zoneCount(count),
                                     count == grill->zones,
                                     [id, count](GrillEventEditorState &state) { state.setGrillZones(id, count); }});
            }
            chipRow(prefix + QStringLiteral("-zone-chips"), zoneChips, true);
            field(prefix + QStringLiteral("-heating"), localized(t::heating), localized(t::heatingHint),
                  localized(t::minutesSuffix), grill->heating,
                  [this, id](const QString &text) { _state.setGrillHeating(id, text); });
            // Zone targets appear only from two zones up. A grill with 3 zones gets three zone
            // fields and then the grill's own target, one with a single zone just the latter.
            if (grill->zones > 1) {
                for (int zone = 1; zone <= grill->zones; ++zone) {
                    // Zones are numbered from 1 here as in the chips; a zone without an entry
                    // shows an empty field.
                    const auto found = grill->zoneTemperatures.find(zone);
                    field(prefix + QStringLiteral("-zone-%1-temperature").arg(zone), t::zoneTargetLabel(zone),
                          localized(t::zoneTargetHint), QStringLiteral("°C"),
                          found == grill->zoneTemperatures.end() ? QString() : found->second,
                          [this, id, zone](const QString &text) { _state.setGrillZoneTemperature(id, zone, text); });
                }
            }
            field(prefix + QStringLiteral("-temperature"), localized(t::grillTarget), localized(t::grillTargetHint),
                  QStringLiteral("°C"), grill->temperature,
                  [this, id](const QString &text) { _state.setGrillTemperature(id, text); });
        }
    } else {
        // Without a grill the zones are just a number, from 1 to the state's maximum capacity.
        std::vector<ChipSpec> manual;
        for (int count = 1; count <= _state.maximumCapacity(); ++count) {
            manual.push_back({QStringLiteral("grill-event-manual-zones-%1").arg(count), t::zoneCount(count),
                              count == _state.manualCapacity(),
                              [count](GrillEventEditorState &state) { state.setManualCapacity(count); }});
        }
        chipRow(QStringLiteral("manual-zone-chips"), manual, true);
    }

    // 7. Preparation.
    heading(QStringLiteral("preparation"), t::preparationHeading, &t::preparationText);
    // No capacity set means automatic. An empty optional equals no count, so exactly one chip of
    // this row is checked as long as the capacity is within the offered range.
    std::vector<ChipSpec> preparation{{QStringLiteral("grill-event-preparation-capacity-auto"),
                                       localized(t::preparationAuto), !_state.preparationCapacity().has_value(),
                                       [](GrillEventEditorState &state) { state.setPreparationCapacity(std::nullopt); }}};
    for (int count = 1; count <= GrillEventEditorState::maximumPreparationCapacity; ++count) {
        preparation.push_back({QStringLiteral("grill-event-preparation-capacity-%1").arg(count), t::stationCount(count),
                               _state.preparationCapacity() == count,
                               [count](GrillEventEditorState &state) { state.setPreparationCapacity(count); }});
    }
    chipRow(QStringLiteral("preparation-chips"), preparation, true);

    // 8. Recipes.
    heading(QStringLiteral("recipes"), t::recipesHeading, nullptr);
    const AppLocale locale = Localization::instance().locale();
    for (const TimingPlan &plan : _state.input().plans) {
        const QString recipeId = plan.recipeId();
        const QString title = plan.recipeTitle().resolve(locale);
        // The title is part of the key because the row takes it only when made: in another
        // language the key differs and a new row replaces the old one. The object name leaves the
        // title out, so end() can pass the focus from the old row to the new.
        auto *box = parts.part<PlannerCheckRow>(
            QStringLiteral("grill-event-member-") + recipeId + QLatin1Char('|') + title, [&] {
                auto *made = new PlannerCheckRow(title, _form);
                made->setObjectName(QStringLiteral("grill-event-member-") + recipeId);
                connect(made, &PlannerCheckRow::toggled, this, [this, made, recipeId](bool checked) {
                    change(made, [&](GrillEventEditorState &state) { state.setRecipeSelected(recipeId, checked); });
                });
                return made;
            });
        if (box->isChecked() != _state.isRecipeSelected(recipeId)) {
            // Without the blocker setChecked() would emit `toggled`, which leads to change() and a
            // second rebuild() in the middle of this one.
            const QSignalBlocker quiet(box);
            box->setChecked(_state.isRecipeSelected(recipeId));
        }
    }

    // 9. Recipe grills and zones.
    if (anyGrill) {
        heading(QStringLiteral("assign"), t::assignHeading, &t::assignText);
        for (const TimingPlan &plan : _state.input().plans) {
            const QString recipeId = plan.recipeId();
            // Only recipes chosen above can be assigned, so unchecking one removes its block here.
            if (!_state.isRecipeSelected(recipeId)) {
                continue;
            }
            const QString prefix = QStringLiteral("grill-event-recipe-") + recipeId;
            label(prefix + QStringLiteral("-title"), TextStyle::TitleSmall, TextTone::Normal,
                  plan.recipeTitle().resolve(locale));
            const std::optional<QString> assigned = _state.recipeGrill(recipeId);
            std::vector<ChipSpec> grills;
            for (const GrillEventEditorState::SelectedGrill &grill : _state.selectedGrills()) {
                const QString grillId = grill.id;
                grills.push_back({QStringLiteral("grill-event-recipe-%1-grill-%2").arg(recipeId, grillId), grill.name,
                                  assigned == grillId, [recipeId, grillId](GrillEventEditorState &state) {
                                      state.assignRecipeGrill(recipeId, grillId);
                                  }});
            }
            chipRow(prefix + QStringLiteral("-grill-chips"), grills, true);
            // Null when the recipe has no grill or its grill is not among the selected ones; the
            // zone choice is then left out.
            const GrillEventEditorState::SelectedGrill *grill = assigned ? _state.selectedGrill(*assigned) : nullptr;
            if (grill && grill->zones > 1) {
                label(prefix + QStringLiteral("-zone-label"), TextStyle::LabelMedium, TextTone::Variant,
                      localized(t::cookingZone));
                const std::optional<int> zone = _state.recipeZone(recipeId);
                // No zone set means automatic, which comes first. For a grill with 2 zones the row
                // reads automatic, zone 1, zone 2; with a single zone there is nothing to choose
                // and the row is not drawn.
                std::vector<ChipSpec> zones{{prefix + QStringLiteral("-zone-auto"), localized(t::automaticZone),
                                             !zone.has_value(), [recipeId](GrillEventEditorState &state) {
                                                 state.setRecipeZone(recipeId, std::nullopt);
                                             }}};
                for (int number = 1; number <= grill->zones; ++number) {
                    zones.push_back({prefix + QStringLiteral("-zone-%1").arg(number), t::zoneLabel(number),
                                     zone == number, [recipeId, number](GrillEventEditorState &state) {
                                         state.setRecipeZone(recipeId, number);
                                     }});
                }
                chipRow(prefix + QStringLiteral("-zone-chips"), zones, true);
            }
        }
    }
    // Comes after all parts are drawn, because the focus of a dropped control is handed to its
    // successor among them.
    parts.end();
}

void GrillEventEditorDialog::changeEvent(QEvent *event)
{
    // Before `_parts` exists there is no form to draw; the constructor's own rebuild() then takes
    // the texts in the current language.
    if (event->type() == QEvent::LanguageChange && _parts) {
        rebuild();
    }
    ModalOverlay::changeEvent(event);
}

QCoro::Task<std::optional<GrillEventEditorResult>> showGrillEventEditor(QWidget *context, GrillEventEditorInput input)
{
    AwaitedDialog dialog(new GrillEventEditorDialog(context, std::move(input)));
    const int outcome = co_await dialog.open();
    // The dialog can be destroyed while it is open, so it is tested before anything is read from
    // it. Cancelling gives none as well.
    if (!dialog || outcome != QDialog::Accepted) {
        co_return std::nullopt;
    }
    // An accepted dialog has its result, because trySave() stores it before it calls accept().
    co_return dialog->result();
}
