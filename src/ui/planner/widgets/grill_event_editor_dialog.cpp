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
    return t::zones;
}

// A labelled text field with a hint under it and an optional suffix.
QLineEdit *addField(QWidget *parent, QVBoxLayout *layout, const QString &key, const QString &label,
                    const QString &hint, const QString &suffix, const QString &text)
{
    auto *title = wrappingLabel(parent, TextStyle::LabelLarge);
    title->setText(label);
    layout->addWidget(title);
    auto *row = new QHBoxLayout();
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(key);
    edit->setAccessibleName(label);
    row->addWidget(edit, 1);
    if (!suffix.isEmpty()) {
        auto *unit = wrappingLabel(parent, TextStyle::BodyMedium, TextTone::Variant);
        unit->setText(suffix);
        unit->setWordWrap(false);
        // One width for every unit, so the fields end in one line.
        const QFontMetrics metrics(unit->font());
        unit->setFixedWidth(std::max(metrics.horizontalAdvance(localized(t::minutesSuffix)),
                                     metrics.horizontalAdvance(QStringLiteral("°C"))) + 1);
        row->addWidget(unit);
    }
    layout->addLayout(row);
    if (!hint.isEmpty()) {
        auto *help = wrappingLabel(parent, TextStyle::BodySmall, TextTone::Variant);
        help->setText(hint);
        layout->addWidget(help);
    }
    return edit;
}

} // namespace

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
    _name = new QLineEdit(_state.name(), body());
    _name->setObjectName(QStringLiteral("grill-event-name"));
    limitTextLength(_name, nameLimit);
    connect(_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        _state.setName(text);
        _nameCounter->setText(QStringLiteral("%1/%2").arg(nameLimit.lengthOf(text)).arg(nameLimit.maximum));
    });
    column->addWidget(_name);
    _nameCounter = wrappingLabel(body(), TextStyle::BodySmall, TextTone::Variant);
    _nameCounter->setAlignment(Qt::AlignRight);
    _nameCounter->setText(QStringLiteral("%1/%2").arg(nameLimit.lengthOf(_state.name())).arg(nameLimit.maximum));
    column->addWidget(_nameCounter);

    auto *serving = new QHBoxLayout();
    serving->setSpacing(m.spaceM);
    const auto servingButton = [&](const QString &key) {
        auto *button = new QPushButton(body());
        button->setObjectName(key);
        button->setProperty("buttonStyle", QStringLiteral("outlined"));
        button->setStyleSheet(QStringLiteral("QPushButton { min-height: 60px; text-align: left; padding-left: 16px; }"));
        serving->addWidget(button, 1);
        return button;
    };
    _date = servingButton(QStringLiteral("grill-event-date"));
    _time = servingButton(QStringLiteral("grill-event-time"));
    connect(_date, &QPushButton::clicked, this, [this] { detach(chooseServingDate()); });
    connect(_time, &QPushButton::clicked, this, [this] { detach(chooseServingTime()); });
    column->addLayout(serving);

    _dynamicHolder = new QVBoxLayout();
    _dynamicHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_dynamicHolder);

    _error = wrappingLabel(body(), TextStyle::BodyMedium, TextTone::Error);
    _error->setObjectName(QStringLiteral("grill-event-error"));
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
    _save->setObjectName(_state.input().confirmKey);
    _save->setDefault(true); // Return in the name or any field saves
    connect(_save, &QPushButton::clicked, this, &GrillEventEditorDialog::trySave);
    actions->addWidget(_save);
    column->addLayout(actions);

    setInitialFocus(_name);
    rebuild();
}

template<typename F>
void GrillEventEditorDialog::change(F edit)
{
    edit(_state);
    // The clicked control belongs to the part that is drawn again: let its
    // click finish first.
    QMetaObject::invokeMethod(this, &GrillEventEditorDialog::rebuild, Qt::QueuedConnection);
}

void GrillEventEditorDialog::trySave()
{
    _result = _state.save();
    if (_result) {
        accept();
        return;
    }
    refreshFixed();
}

QCoro::Task<> GrillEventEditorDialog::chooseServingDate()
{
    const QDate today = QDate::currentDate();
    const QDate current = _state.servingAtLocal().date();
    auto pick = chooseDate(this, current, std::min(today, current), today.addDays(730));
    auto picked = co_await settle(this, std::move(pick));
    if (picked.gone()) {
        co_return;
    }
    const std::optional<QDate> date = picked.take();
    if (date && isVisible()) {
        change([&](GrillEventEditorState &state) {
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
        change([&](GrillEventEditorState &state) {
            state.setServingAtLocal(QDateTime(state.servingAtLocal().date(), *time, Qt::LocalTime));
        });
    }
}

void GrillEventEditorDialog::refreshFixed()
{
    _title->setText(localized(t::title));
    _nameLabel->setText(localized(t::name));
    _name->setAccessibleName(localized(t::name));
    const QDateTime serving = _state.servingAtLocal();
    _date->setText(localized(texts::planner::servingDate) + QLatin1Char('\n') + plannerFullDate(serving.date()));
    _time->setText(localized(texts::planner::servingTime) + QLatin1Char('\n') + plannerTime(serving));
    const bool hadError = _error->isVisible();
    _error->setVisible(_state.error().has_value());
    if (_state.error()) {
        _error->setText(localized(errorText(*_state.error())));
        if (!hadError) {
            QAccessibleEvent alert(_error, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }
    _cancel->setText(localized(texts::planner::cancel));
    _save->setText(localized(t::save));
}

void GrillEventEditorDialog::rebuild()
{
    // The control in focus is drawn again: focus goes to its new self.
    QWidget *focused = QApplication::focusWidget();
    const QString focusedKey = _dynamic && focused && _dynamic->isAncestorOf(focused) ? focused->objectName() : QString();
    refreshFixed();
    const ThemeMetrics &m = appTheme().metrics;
    auto *content = new QWidget(body());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spaceM);
    QPointer<GrillEventEditorDialog> self(this);

    const auto heading = [&](const Tr &title, const Tr *text) {
        auto *label = wrappingLabel(content, TextStyle::TitleMedium);
        label->setText(localized(title));
        column->addSpacing(m.spaceS);
        column->addWidget(label);
        if (text) {
            auto *body = wrappingLabel(content, TextStyle::BodySmall, TextTone::Variant);
            body->setText(localized(*text));
            column->addWidget(body);
        }
    };
    const auto chipRow = [&]() {
        auto *row = new QWidget(content);
        auto *flow = new FlowLayout(row, m.spaceS, m.spaceS);
        flow->setContentsMargins(0, 0, 0, 0);
        column->addWidget(row);
        return std::make_pair(row, flow);
    };
    const auto addChip = [&](std::pair<QWidget *, FlowLayout *> row, const QString &key, const QString &text,
                             bool checked, auto onClick) {
        auto *chip = new Chip(text, row.first);
        chip->setObjectName(key);
        chip->setCheckable(true);
        chip->setChecked(checked);
        chip->setAccessibleName(text);
        connect(chip, &Chip::clicked, this, [this, onClick] { change(onClick); });
        row.second->addWidget(chip);
        return chip;
    };
    // A row of which one chip is chosen: one stop of the Tab chain, the
    // arrow keys choose.
    const auto singleChoice = [](std::pair<QWidget *, FlowLayout *> row) {
        auto *keys = new ArrowKeyGroup(row.first);
        for (Chip *chip : row.first->findChildren<Chip *>(Qt::FindDirectChildrenOnly)) {
            keys->addMember(chip);
        }
    };

    // 3. Station names.
    for (int lane = 1; lane <= _state.preparationCapacity().value_or(0); ++lane) {
        QLineEdit *edit = addField(content, column, QStringLiteral("grill-event-preparation-station-%1-name").arg(lane),
                                   t::stationLabel(lane), localized(t::stationHint), QString(), _state.stationName(lane));
        limitTextLength(edit, stationLimit);
        connect(edit, &QLineEdit::textEdited, this, [this, lane](const QString &text) { _state.setStationName(lane, text); });
    }

    // 4.–6. Grills.
    heading(t::grillsHeading, &t::grillsText);
    const std::vector<GrillEventEditorOption> options = _state.options();
    const bool anyGrill = !_state.selectedGrills().empty();
    auto grillChips = chipRow();
    addChip(grillChips, QStringLiteral("grill-event-grill-manual"), localized(t::manualZones), !anyGrill,
            [](GrillEventEditorState &state) { state.chooseManualZones(); });
    for (const GrillEventEditorOption &option : options) {
        const bool selected = _state.isGrillSelected(option.id);
        const QString key = option.available ? QStringLiteral("grill-event-grill-") + option.id
                                             : QStringLiteral("grill-event-grill-unavailable-") + option.id;
        const QString label = option.available ? option.name : option.name + localized(t::unavailableSuffix);
        const QString id = option.id;
        addChip(grillChips, key, label, selected,
                [id, selected](GrillEventEditorState &state) { state.setGrillSelected(id, !selected); });
    }
    if (anyGrill) {
        for (const GrillEventEditorOption &option : options) {
            const GrillEventEditorState::SelectedGrill *grill = _state.selectedGrill(option.id);
            if (!grill) {
                continue;
            }
            const QString id = option.id;
            const QString prefix = QStringLiteral("grill-event-grill-") + id;
            auto *line = wrappingLabel(content, TextStyle::TitleSmall);
            line->setText(grill->name + QStringLiteral(" · ") + t::zoneCount(grill->zones));
            column->addSpacing(m.spaceXs);
            column->addWidget(line);
            auto zoneChips = chipRow();
            for (int count = 1; count <= _state.maximumZonesFor(option); ++count) {
                addChip(zoneChips, prefix + QStringLiteral("-zones-%1").arg(count), t::zoneCount(count),
                        count == grill->zones, [id, count](GrillEventEditorState &state) { state.setGrillZones(id, count); });
            }
            singleChoice(zoneChips);
            QLineEdit *heating = addField(content, column, prefix + QStringLiteral("-heating"), localized(t::heating),
                                          localized(t::heatingHint), localized(t::minutesSuffix), grill->heating);
            connect(heating, &QLineEdit::textEdited, this, [this, id](const QString &text) { _state.setGrillHeating(id, text); });
            if (grill->zones > 1) {
                for (int zone = 1; zone <= grill->zones; ++zone) {
                    const auto found = grill->zoneTemperatures.find(zone);
                    QLineEdit *target = addField(content, column, prefix + QStringLiteral("-zone-%1-temperature").arg(zone),
                                                 t::zoneTargetLabel(zone), localized(t::zoneTargetHint),
                                                 QStringLiteral("°C"),
                                                 found == grill->zoneTemperatures.end() ? QString() : found->second);
                    connect(target, &QLineEdit::textEdited, this,
                            [this, id, zone](const QString &text) { _state.setGrillZoneTemperature(id, zone, text); });
                }
            }
            QLineEdit *target = addField(content, column, prefix + QStringLiteral("-temperature"), localized(t::grillTarget),
                                         localized(t::grillTargetHint), QStringLiteral("°C"), grill->temperature);
            connect(target, &QLineEdit::textEdited, this, [this, id](const QString &text) { _state.setGrillTemperature(id, text); });
        }
    } else {
        auto manual = chipRow();
        for (int count = 1; count <= _state.maximumCapacity(); ++count) {
            addChip(manual, QStringLiteral("grill-event-manual-zones-%1").arg(count), t::zoneCount(count),
                    count == _state.manualCapacity(),
                    [count](GrillEventEditorState &state) { state.setManualCapacity(count); });
        }
        singleChoice(manual);
    }

    // 7. Preparation.
    heading(t::preparationHeading, &t::preparationText);
    auto preparation = chipRow();
    addChip(preparation, QStringLiteral("grill-event-preparation-capacity-auto"), localized(t::preparationAuto),
            !_state.preparationCapacity().has_value(),
            [](GrillEventEditorState &state) { state.setPreparationCapacity(std::nullopt); });
    for (int count = 1; count <= GrillEventEditorState::maximumPreparationCapacity; ++count) {
        addChip(preparation, QStringLiteral("grill-event-preparation-capacity-%1").arg(count), t::stationCount(count),
                _state.preparationCapacity() == count,
                [count](GrillEventEditorState &state) { state.setPreparationCapacity(count); });
    }
    singleChoice(preparation);

    // 8. Recipes.
    heading(t::recipesHeading, nullptr);
    const AppLocale locale = Localization::instance().locale();
    for (const TimingPlan &plan : _state.input().plans) {
        const QString recipeId = plan.recipeId();
        auto *box = new PlannerCheckRow(plan.recipeTitle().resolve(locale), content);
        box->setObjectName(QStringLiteral("grill-event-member-") + recipeId);
        box->setChecked(_state.isRecipeSelected(recipeId));
        connect(box, &PlannerCheckRow::toggled, this, [this, recipeId](bool checked) {
            change([&](GrillEventEditorState &state) { state.setRecipeSelected(recipeId, checked); });
        });
        column->addWidget(box);
    }

    // 9. Recipe grills and zones.
    if (anyGrill) {
        heading(t::assignHeading, &t::assignText);
        for (const TimingPlan &plan : _state.input().plans) {
            const QString recipeId = plan.recipeId();
            if (!_state.isRecipeSelected(recipeId)) {
                continue;
            }
            auto *title = wrappingLabel(content, TextStyle::TitleSmall);
            title->setText(plan.recipeTitle().resolve(locale));
            column->addWidget(title);
            auto grills = chipRow();
            const std::optional<QString> assigned = _state.recipeGrill(recipeId);
            for (const GrillEventEditorState::SelectedGrill &grill : _state.selectedGrills()) {
                const QString grillId = grill.id;
                addChip(grills, QStringLiteral("grill-event-recipe-%1-grill-%2").arg(recipeId, grillId), grill.name,
                        assigned == grillId,
                        [recipeId, grillId](GrillEventEditorState &state) { state.assignRecipeGrill(recipeId, grillId); });
            }
            singleChoice(grills);
            const GrillEventEditorState::SelectedGrill *grill = assigned ? _state.selectedGrill(*assigned) : nullptr;
            if (grill && grill->zones > 1) {
                auto *label = wrappingLabel(content, TextStyle::LabelMedium, TextTone::Variant);
                label->setText(localized(t::cookingZone));
                column->addWidget(label);
                auto zones = chipRow();
                const std::optional<int> zone = _state.recipeZone(recipeId);
                addChip(zones, QStringLiteral("grill-event-recipe-%1-zone-auto").arg(recipeId), localized(t::automaticZone),
                        !zone.has_value(),
                        [recipeId](GrillEventEditorState &state) { state.setRecipeZone(recipeId, std::nullopt); });
                for (int number = 1; number <= grill->zones; ++number) {
                    addChip(zones, QStringLiteral("grill-event-recipe-%1-zone-%2").arg(recipeId).arg(number),
                            t::zoneLabel(number), zone == number,
                            [recipeId, number](GrillEventEditorState &state) { state.setRecipeZone(recipeId, number); });
                }
                singleChoice(zones);
            }
        }
    }

    if (_dynamic) {
        _dynamicHolder->removeWidget(_dynamic);
        _dynamic->hide();
        _dynamic->deleteLater();
    }
    _dynamic = content;
    _dynamicHolder->addWidget(content);
    if (!focusedKey.isEmpty()) {
        // Once the new part is shown.
        QPointer<QWidget> part(content);
        QMetaObject::invokeMethod(
            this,
            [part, focusedKey] {
                if (QWidget *again = part ? part->findChild<QWidget *>(focusedKey) : nullptr) {
                    again->setFocus(Qt::OtherFocusReason);
                }
            },
            Qt::QueuedConnection);
    }
}

void GrillEventEditorDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && _dynamic) {
        rebuild();
    }
    ModalOverlay::changeEvent(event);
}

QCoro::Task<std::optional<GrillEventEditorResult>> showGrillEventEditor(QWidget *context, GrillEventEditorInput input)
{
    AwaitedDialog dialog(new GrillEventEditorDialog(context, std::move(input)));
    const int outcome = co_await dialog.open();
    if (!dialog || outcome != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return dialog->result();
}
