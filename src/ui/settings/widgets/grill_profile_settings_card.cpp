/*
 * Lets the user pick, edit, add and remove saved grills. The view model holds the saved grills and
 * the selection; the card holds the unsaved form in the name field, _type and _zones, and
 * saveForm() hands these to the model. The model's changed signal leads to refresh(), which
 * rebuilds the chips and sets what is visible and enabled, but resets the form only when the
 * model's revision differs from _appliedRevision. Saving and removing are coroutines that check
 * whether the card still exists after waiting.
 */
#include "ui/settings/widgets/grill_profile_settings_card.h"

#include "core/async.h"
#include "core/settle.h"
#include "data/repositories/grill_profile_repository.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/chip.h"
#include "ui/core/widgets/flow_layout.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/core/widgets/planner_marks.h"
#include "ui/core/widgets/text_length_limit.h"
#include "ui/core/widgets/wrapping_label.h"
#include "ui/core/widgets/kit_texts.h"
#include "ui/settings/texts/grill_profile_texts.h"
#include "ui/settings/view_models/grill_profile_view_model.h"
#include "ui/settings/widgets/adaptive_single_choice.h"

#include <QAccessible>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace t = texts::grill_profile;

namespace {

constexpr int markSize = 56;
constexpr int confirmWidth = 440;
// Shared by the input limit and the counter, so both count alike. In UTF-16 units a character
// outside the basic plane, such as most emoji, counts as two.
constexpr TextLimit nameLimit{GrillProfileViewModel::nameLimit, TextLengthUnit::Utf16Units};

// Qt takes a size policy as a whole, so the current one is copied and only the retain flag
// changed; the horizontal and vertical policies stay as they were.
void keepPlaceWhenHidden(QWidget *widget, bool keep)
{
    QSizePolicy policy = widget->sizePolicy();
    if (policy.retainSizeWhenHidden() != keep) {
        policy.setRetainSizeWhenHidden(keep);
        widget->setSizePolicy(policy);
    }
}

// Builds one choice per count from 1 to maximumZones, the count itself being the value.
// retranslate() builds the list again for its labels, which fit the existing choices because the
// order is the same each time.
QVector<AdaptiveChoice> zoneChoices()
{
    QVector<AdaptiveChoice> choices;
    for (int count = 1; count <= GrillProfileViewModel::maximumZones; ++count) {
        choices.append({count, QString::number(count), t::zoneCount(count), std::nullopt});
    }
    return choices;
}

} // namespace

// The model is not owned and is used without a null check, so it must be given and must outlive
// the card's use of it.
GrillProfileSettingsCard::GrillProfileSettingsCard(GrillProfileViewModel *model, QWidget *parent)
    : CardFrame(parent)
    , _model(model)
{
    setObjectName(QStringLiteral("grill-profile-settings-card"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0); // the card's own padding
    column->setSpacing(m.spaceM);

    auto *header = new QHBoxLayout();
    header->setSpacing(m.spaceL);
    _mark = new GrillMark(markSize, this);
    _mark->setAccessibleName(localized(t::title));
    header->addWidget(_mark, 0, Qt::AlignTop);
    auto *headerText = new QVBoxLayout();
    _title = wrappingLabel(this, TextStyle::TitleLarge);
    headerText->addWidget(_title);
    _text = wrappingLabel(this, TextStyle::BodyMedium, TextTone::Variant);
    headerText->addWidget(_text);
    header->addLayout(headerText, 1);
    column->addLayout(header);

    _savedLabel = wrappingLabel(this, TextStyle::LabelLarge);
    column->addWidget(_savedLabel);
    // A layout of its own holds the chips' place in the column, because refresh() replaces the
    // whole row of chips each time.
    _chipsHolder = new QVBoxLayout();
    _chipsHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_chipsHolder);
    _makePrimary = new QPushButton(this);
    _makePrimary->setProperty("buttonStyle", QStringLiteral("outlined"));
    connect(_makePrimary, &QPushButton::clicked, this, [this] {
        // The selection is read at the click, so the button acts on the grill selected then; with
        // none selected nothing happens.
        if (const auto profile = _model->profile()) {
            detach(_model->setPrimary(profile->grillId())); // a failure shows as the failed status
        }
    });

    _failed = wrappingLabel(this, TextStyle::BodyMedium, TextTone::Error);
    _failed->setObjectName(QStringLiteral("grill-profile-failed"));
    column->addWidget(_failed);

    _addAnother = new QPushButton(this);
    _addAnother->setObjectName(QStringLiteral("grill-profile-new"));
    _addAnother->setProperty("buttonStyle", QStringLiteral("outlined"));
    connect(_addAnother, &QPushButton::clicked, this, [this] {
        // Read before startNew(), because a refresh during that call can disable the button, and a
        // disabled widget loses its focus.
        const bool hadFocus = _addAnother->hasFocus();
        showResult(_model->startNew());
        // The new grill's name comes next: the button, disabled until the
        // grill is saved, would hold a focus nobody sees.
        if (hadFocus && !_addAnother->isEnabled() && _name->isEnabled()) {
            _name->setFocus(Qt::OtherFocusReason);
        }
    });
    // The saved grills' two buttons share a row: "Make primary", which the
    // primary grill has no use for, keeps its place beside "Add another
    // grill" instead of a blank line of its own.
    auto *savedActions = new QHBoxLayout();
    savedActions->setSpacing(m.spaceS);
    savedActions->addWidget(_addAnother);
    savedActions->addWidget(_makePrimary);
    savedActions->addStretch();
    column->addLayout(savedActions);
    _limit = wrappingLabel(this, TextStyle::BodySmall, TextTone::Variant);
    _limit->setObjectName(QStringLiteral("grill-profile-limit"));
    column->addWidget(_limit);

    // The form shows once the saved grills are read, where they put it: it
    // does not stand greyed and then move down as they arrive.
    _form = new QWidget(this);
    auto *form = new QVBoxLayout(_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(m.spaceM);
    column->addWidget(_form);

    _nameLabel = wrappingLabel(_form, TextStyle::LabelLarge);
    form->addWidget(_nameLabel);
    _name = new QLineEdit(_form);
    _name->setObjectName(QStringLiteral("grill-profile-name"));
    limitTextLength(_name, nameLimit);
    // The slot uses _nameCounter, which is created further down, so the text must not change
    // before then. Setting the text from code emits textChanged too, so a form reset also updates
    // the counter.
    connect(_name, &QLineEdit::textChanged, this,
            [this](const QString &text) { _nameCounter->setText(textLengthCounter(text, nameLimit)); });
    form->addWidget(_name);
    auto *nameFooter = new QHBoxLayout();
    _nameError = wrappingLabel(_form, TextStyle::BodySmall, TextTone::Error);
    _nameError->setObjectName(QStringLiteral("grill-profile-name-error"));
    nameFooter->addWidget(_nameError, 1);
    _nameCounter = wrappingLabel(_form, TextStyle::BodySmall, TextTone::Variant);
    _nameCounter->setObjectName(QStringLiteral("grill-profile-name-counter"));
    _nameCounter->setWordWrap(false);
    // Set by hand, since putting an empty text into the still empty field emits no textChanged.
    _nameCounter->setText(textLengthCounter(QString(), nameLimit));
    nameFooter->addWidget(_nameCounter, 0, Qt::AlignRight | Qt::AlignTop);
    form->addLayout(nameFooter);

    _typeLabel = wrappingLabel(_form, TextStyle::LabelLarge);
    form->addWidget(_typeLabel);
    _typeBox = new QComboBox(_form);
    for (const GrillType type : allGrillTypes) {
        // The type travels as item data, so refresh() and retranslate() find it by value and not
        // by its position in the list.
        _typeBox->addItem(localized(t::typeLabel(type)), int(type));
    }
    // activated comes only from the user's choice, so the setCurrentIndex() in refresh() does not
    // come back through here.
    connect(_typeBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) {
            _type = GrillType(_typeBox->itemData(index).toInt());
        }
    });
    form->addWidget(_typeBox);

    _zonesLabel = wrappingLabel(_form, TextStyle::LabelLarge);
    form->addWidget(_zonesLabel);
    _zoneChoice = new AdaptiveSingleChoice(
        QStringLiteral("grill-profile-zones"), zoneChoices(), _zones,
        [this](const QVariant &value) {
            // Disabled while the form waits (see refresh()).
            if (!value.isValid()) {
                return;
            }
            // The choice is stored in the form's own state and then shown in the control; the
            // model learns of it only in saveForm().
            _zones = value.toInt();
            _zoneChoice->setSelectedValue(_zones);
        },
        _form);
    form->addWidget(_zoneChoice);

    auto *actions = new QHBoxLayout();
    actions->addStretch();
    _remove = new QPushButton(_form);
    _remove->setObjectName(QStringLiteral("grill-profile-remove"));
    _remove->setProperty("buttonStyle", QStringLiteral("text"));
    connect(_remove, &QPushButton::clicked, this, [this] { detach(confirmRemove()); });
    actions->addWidget(_remove);
    _save = new QPushButton(_form);
    _save->setObjectName(QStringLiteral("grill-profile-save"));
    connect(_save, &QPushButton::clicked, this, [this] { detach(saveForm()); });
    actions->addWidget(_save);
    form->addLayout(actions);

    // Comes last, because refresh() uses the widgets without null checks. retranslate() fills the
    // texts and ends in refresh(), which gives the card its first state.
    connect(_model, &GrillProfileViewModel::changed, this, &GrillProfileSettingsCard::refresh);
    retranslate();
}

// Clears an earlier name error, sends the form to the model and shows the result. The refresh()
// before saving keeps what was typed, unless the model's revision has moved since the form was
// last filled.
QCoro::Task<> GrillProfileSettingsCard::saveForm()
{
    _nameInvalid = false;
    refresh();
    // The card can be destroyed during the wait, so gone() has to be tested before any member is
    // used again.
    auto saving = co_await settle(this, _model->save(_zones, _name->text(), _type));
    if (saving.gone()) {
        co_return;
    }
    showResult(saving.take());
}

// Covers the results that need something from the card itself. The switch has no default, so
// compilers that check enum switches can point out a result added later.
void GrillProfileSettingsCard::showResult(GrillProfileResult result)
{
    switch (result) {
    case GrillProfileResult::NameInvalid:
        _nameInvalid = true;
        // _nameInvalid belongs to the card and no model signal announces it, so the card has to
        // refresh itself.
        refresh();
        break;
    case GrillProfileResult::LimitReached:
        MessageBar::showMessage(window(), localized(t::limit));
        break;
    case GrillProfileResult::Done:
    case GrillProfileResult::ZonesInvalid: // the zone control offers 1 to 4 only
    case GrillProfileResult::Failed:       // the failed status says so
        break;
    }
}

// Asks first and removes only after a yes. The texts are looked up when the dialog opens and are
// handed over to it.
QCoro::Task<> GrillProfileSettingsCard::confirmRemove()
{
    ConfirmationTexts texts{QStringLiteral("grill-profile-remove-dialog"),
                            localized(t::removeQuestion),
                            localized(t::removeText),
                            QStringLiteral("grill-profile-remove-cancel"),
                            localized(t::cancel),
                            QStringLiteral("grill-profile-remove-confirm"),
                            localized(t::remove)};
    auto asking = co_await settle(this, confirmInOverlay(this, std::move(texts), confirmWidth));
    // gone() is tested first: the answer is taken only if the card is still there, and a dismissed
    // or declined dialog ends here too.
    if (asking.gone() || !asking.take()) {
        co_return;
    }
    // Nothing of the card is used after this wait, so it needs no check that the card still
    // exists.
    co_await _model->clear(); // a failure shows as the failed status
}

// Brings the whole card in line with the model and the form's own state. It runs on each change
// signal, also while the user is typing, so it must not touch the form's values outside the
// revision block.
void GrillProfileSettingsCard::refresh()
{
    const bool saving = _model->status() == GrillProfileStatus::Saving;
    // Until the saved grills are read the form waits: what it shows then is
    // the selected grill's, and a name typed before would be lost.
    const bool waiting = saving || _model->status() == GrillProfileStatus::Loading;
    const std::vector<GrillProfile> &profiles = _model->profiles();
    // No value means that the form is for a new grill, not yet saved.
    const std::optional<GrillProfile> selected = _model->profile();

    // Form synchronisation: a new revision resets the form from the selection.
    if (_appliedRevision != _model->revision()) {
        // _appliedRevision starts empty and so differs from any revision: the first refresh always
        // fills the form. Without a selected grill the form starts with an empty name, Kamado and
        // one zone.
        _appliedRevision = _model->revision();
        _nameInvalid = false;
        _name->setText(selected ? selected->name() : QString());
        _name->setCursorPosition(_name->text().size());
        _type = selected ? selected->type() : GrillType::Kamado;
        _zones = selected ? selected->cookingZones() : 1;
        // The object name moves with the revision: at revision 3 the box is
        // "grill-profile-type-3", so a lookup by name needs the current number.
        _typeBox->setObjectName(QStringLiteral("grill-profile-type-") + QString::number(_model->revision()));
        _typeBox->setCurrentIndex(_typeBox->findData(int(_type)));
        _zoneChoice->setSelectedValue(_zones);
    }

    // The chips are made anew on each refresh, so their names, marks and checked state cannot lag
    // behind the saved grills.
    auto *chips = new QWidget(this);
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // One saved grill of several: one Tab stop, the arrow keys choose.
    auto *keys = new ArrowKeyGroup(chips);
    for (const GrillProfile &profile : profiles) {
        const QString label = profile.isPrimary()
                                  ? profile.name() + QStringLiteral(" · ") + localized(t::primary)
                                  : profile.name();
        auto *chip = new Chip(Chip::Kind::Choice, label, chips);
        chip->setAvatar(new GrillPhaseMark(Chip::avatarSize, GrillRunPhase::Cooking));
        chip->setObjectName(QStringLiteral("grill-profile-select-") + profile.grillId());
        chip->setCheckable(true);
        chip->setChecked(selected && selected->grillId() == profile.grillId());
        chip->setAccessibleName(label);
        chip->setEnabled(!saving);
        // Copied for the click handler, because the profile is a reference into the model's list,
        // which may have changed by the time of the click.
        const QString id = profile.grillId();
        connect(chip, &Chip::clicked, this, [this, id] {
            // Queued, so that the chip finishes handling its click first. Selecting a grill can
            // lead to a refresh, which discards the very chip that sent the signal.
            QMetaObject::invokeMethod(this, [this, id] { _model->selectProfile(id); }, Qt::QueuedConnection);
        });
        flow->addWidget(chip);
        keys->addMember(chip);
    }
    if (_chips) {
        // The old row leaves the layout and is hidden at once, so that it takes no space beside
        // the new one. It is deleted only from the event loop, as one of its chips may still be
        // handling an event.
        _chipsHolder->removeWidget(_chips);
        _chips->hide();
        _chips->deleteLater();
    }
    _chips = chips;
    _chipsHolder->addWidget(chips);
    _savedLabel->setVisible(!profiles.empty());
    chips->setVisible(!profiles.empty());

    // While grills are saved, the buttons above the form keep their places
    // whether they can act or not, so choosing a grill or starting a new one
    // moves nothing under the pointer.
    const bool anySaved = !profiles.empty();
    // With no saved grill both buttons are hidden and give up their space, so no blank row stands
    // above the form.
    keepPlaceWhenHidden(_makePrimary, anySaved);
    keepPlaceWhenHidden(_addAnother, anySaved);
    const bool showPrimary = selected && !selected->isPrimary();
    // Hidden for a new grill as well as for the primary one. The object name below carries the
    // selected grill's id and is updated only while the button shows.
    _makePrimary->setVisible(showPrimary);
    if (showPrimary) {
        _makePrimary->setObjectName(QStringLiteral("grill-profile-set-primary-") + selected->grillId());
    }
    _makePrimary->setEnabled(!saving);

    const bool failed = _model->status() == GrillProfileStatus::Failed;
    // Set before the alert below, so that a screen reader announces the current cause. The alert
    // goes out when the label turns from hidden to visible, not again on each refresh while it
    // stays on screen.
    _failed->setText(failureText());
    if (failed && !_failed->isVisible()) {
        _failed->setVisible(true);
        QAccessibleEvent alert(_failed, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    _failed->setVisible(failed);

    // Reaching the maximum disables adding and shows the limit text; the saved grills can still be
    // edited or removed. The cast keeps the comparison between signed numbers.
    const bool atLimit = int(profiles.size()) >= GrillProfileRepository::maximumProfiles;
    // A new grill's form stands open already while none is selected.
    _addAnother->setVisible(anySaved);
    _addAnother->setEnabled(!saving && !atLimit && selected.has_value());
    _limit->setVisible(anySaved && atLimit);

    _nameError->setText(_nameInvalid ? localized(t::nameInvalid) : QString());
    _nameError->setVisible(_nameInvalid);
    _name->setEnabled(!waiting);
    _typeBox->setEnabled(!waiting);
    _zoneChoice->setEnabled(!waiting);
    _form->setVisible(_model->status() != GrillProfileStatus::Loading);
    _remove->setVisible(selected.has_value());
    // Testing saving alone is enough here: while the grills load, the form that holds this button
    // is hidden.
    _remove->setEnabled(!saving);
    _save->setEnabled(!waiting);
    _save->setText(localized(saving ? t::saving : t::save));
}

// Falls back to the general text both when the model reports no failure and when the failure's
// kind has no text of its own.
QString GrillProfileSettingsCard::failureText() const
{
    // Saved data that cannot be used at all is named for its cause: nothing was saved or read.
    const std::optional<Failure> failure = _model->failure();
    const Tr *cause = failure ? texts::kit::localDataFailureText(failure->kind) : nullptr;
    return localized(cause ? *cause : t::failed);
}

void GrillProfileSettingsCard::retranslate()
{
    _mark->setAccessibleName(localized(t::title));
    _title->setText(localized(t::title));
    _text->setText(localized(t::text));
    _savedLabel->setText(localized(t::saved));
    _makePrimary->setText(localized(t::makePrimary));
    _failed->setText(failureText());
    _addAnother->setText(localized(t::addAnother));
    _limit->setText(localized(t::limit));
    _nameLabel->setText(localized(t::name));
    _name->setPlaceholderText(localized(t::nameHint));
    _name->setAccessibleName(localized(t::name));
    _typeLabel->setText(localized(t::type));
    _typeBox->setAccessibleName(localized(t::type));
    // The texts are replaced in place, each looked up from the item's stored type, so the selected
    // entry stays as it is.
    for (int i = 0; i < _typeBox->count(); ++i) {
        _typeBox->setItemText(i, localized(t::typeLabel(GrillType(_typeBox->itemData(i).toInt()))));
    }
    _zonesLabel->setText(localized(t::zones));
    QStringList zoneLabels;
    for (const AdaptiveChoice &choice : zoneChoices()) {
        zoneLabels << choice.label;
    }
    _zoneChoice->setLabels(zoneLabels);
    _remove->setText(localized(t::remove));
    // The chip labels, the save button's text and the name error are set only in refresh(), so a
    // language change needs it too.
    refresh();
}

void GrillProfileSettingsCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    CardFrame::changeEvent(event);
}
