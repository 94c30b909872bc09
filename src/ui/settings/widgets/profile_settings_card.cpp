/*
 * Lets the user edit the account's display name and shows how loading, saving and conflicts stand.
 * The view model holds the state: its changed signal runs showViewModel, which sets the status
 * line, the field and the buttons from it in one pass. User actions start the coroutines save and
 * resolveConflict, whose outcome goes to showEditResult. The card itself keeps just the length
 * error flag and the last profile revision copied into the field. The view model is held by a
 * guarded pointer, so it may be null or go away first, and the methods check for that.
 */
#include "ui/settings/widgets/profile_settings_card.h"

#include "core/async.h"
#include "core/settle.h"
#include "domain/models/user_profile.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/flow_layout.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/text_length_limit.h"
#include "ui/core/widgets/wrapping_label.h"
#include "ui/settings/texts/profile_texts.h"
#include "ui/settings/view_models/profile_view_model.h"
#include "ui/settings/widgets/profile_ember_mark.h"
#include "ui/settings/widgets/settings_card_header.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace t = texts::profile;

namespace {

// The display name's limit, counted as the account's server counts it.
constexpr TextLimit displayNameLimit{kMaxDisplayNameCodePoints, TextLengthUnit::CodePoints};

QPushButton *button(QWidget *parent, const QString &key, const QString &style)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(key);
    // An empty style leaves the property unset, as the save button has it.
    if (!style.isEmpty()) {
        b->setProperty("buttonStyle", style);
    }
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The status message, or none.
const Tr *statusText(ProfileStatus status)
{
    switch (status) {
    case ProfileStatus::Loading:
        return &t::loading;
    case ProfileStatus::Offline:
        return &t::offline;
    case ProfileStatus::Queued:
        return &t::queued;
    case ProfileStatus::Forbidden:
        return &t::forbidden;
    case ProfileStatus::Conflict:
        return &t::conflict;
    case ProfileStatus::Failed:
        return &t::failed;
    // These three show no status line; saving is told by the save button's label instead. Without
    // a default branch, a compiler can warn when a new status is not handled here.
    case ProfileStatus::Ready:
    case ProfileStatus::Saving:
    case ProfileStatus::SignedOut:
        break;
    }
    return nullptr;
}

} // namespace

ProfileSettingsCard::ProfileSettingsCard(ProfileViewModel *viewModel, QWidget *parent)
    : CardFrame(parent)
    , _viewModel(viewModel)
{
    setObjectName(QStringLiteral("profile-settings-card"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0); // the card's own padding
    column->setSpacing(m.spaceM);

    _mark = new ProfileEmberMark(ProfileEmberMark::defaultSize, this);
    const SettingsCardHeader header = makeSettingsCardHeader(this, _mark, "profile-title");
    _title = header.title;
    _text = header.text;
    column->addLayout(header.row);

    _status = wrappingLabel(this, TextStyle::BodyMedium, TextTone::Variant);
    _status->setObjectName(QStringLiteral("profile-status"));
    column->addWidget(_status);

    _editor = new QWidget(this);
    auto *editor = new QVBoxLayout(_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(m.spaceS);
    _nameLabel = wrappingLabel(_editor, TextStyle::LabelLarge);
    editor->addWidget(_nameLabel);
    _name = new QLineEdit(_editor);
    _name->setObjectName(QStringLiteral("profile-display-name"));
    limitTextLength(_name, displayNameLimit);
    // textChanged also fires for setText, so the counter follows names filled in by showViewModel
    // as well as typing. The lambda uses _counter, which is created further down, so the field's
    // text must not be set before that.
    connect(_name, &QLineEdit::textChanged, this,
            [this](const QString &text) { _counter->setText(textLengthCounter(text, displayNameLimit)); });
    connect(_name, &QLineEdit::returnPressed, this, [this] {
        // Return does not pass through the save button, so the condition that enables the button
        // is checked here too.
        if (_viewModel && _viewModel->canSave()) {
            detach(save());
        }
    });
    editor->addWidget(_name);
    auto *footer = new QHBoxLayout;
    _nameError = wrappingLabel(_editor, TextStyle::BodySmall, TextTone::Error);
    _nameError->setObjectName(QStringLiteral("profile-display-name-error"));
    footer->addWidget(_nameError, 1);
    _counter = wrappingLabel(_editor, TextStyle::BodySmall, TextTone::Variant);
    _counter->setObjectName(QStringLiteral("profile-display-name-counter"));
    _counter->setWordWrap(false);
    // An empty field has sent no textChanged yet, so the first count is set by hand.
    _counter->setText(textLengthCounter(QString(), displayNameLimit));
    footer->addWidget(_counter, 0, Qt::AlignRight | Qt::AlignTop);
    editor->addLayout(footer);

    // The actions wrap on a narrow page.
    auto *actionRow = new QWidget(_editor);
    auto *actions = new FlowLayout(actionRow, m.spaceS, m.spaceS);
    actions->setContentsMargins(0, 0, 0, 0);
    _save = button(actionRow, QStringLiteral("profile-save"), QString());
    connect(_save, &QPushButton::clicked, this, [this] { detach(save()); });
    actions->addWidget(_save);
    _useServer = button(actionRow, QStringLiteral("profile-use-server"), QStringLiteral("outlined"));
    connect(_useServer, &QPushButton::clicked, this, [this] { detach(resolveConflict(false)); });
    actions->addWidget(_useServer);
    _keepLocal = button(actionRow, QStringLiteral("profile-keep-local"), QStringLiteral("tonal"));
    connect(_keepLocal, &QPushButton::clicked, this, [this] { detach(resolveConflict(true)); });
    actions->addWidget(_keepLocal);
    editor->addWidget(actionRow);
    column->addWidget(_editor);

    _retry = button(this, QStringLiteral("profile-retry"), QStringLiteral("text"));
    connect(_retry, &QPushButton::clicked, this, [this] {
        if (_viewModel) {
            detach(_viewModel->retry());
        }
    });
    column->addWidget(_retry, 0, Qt::AlignLeft);

    if (_viewModel) {
        connect(_viewModel, &ProfileViewModel::changed, this, &ProfileSettingsCard::showViewModel);
    }
    // Comes last because it fills in every text and then runs showViewModel, which touch widgets
    // created all through this constructor.
    retranslate();
}

// Defined here, where ProfileViewModel is a complete type; the header just declares it.
ProfileSettingsCard::~ProfileSettingsCard() = default;

QCoro::Task<> ProfileSettingsCard::save()
{
    // The length error of an earlier attempt is cleared and hidden before the new one starts, not
    // when it ends.
    _nameTooLong = false;
    showViewModel();
    if (!_viewModel) {
        co_return;
    }
    auto saving = co_await settle(this, _viewModel->saveDisplayName(_name->text()));
    // The card may be destroyed during the wait, so this check has to come before any member is
    // used again.
    if (saving.gone()) {
        co_return;
    }
    showEditResult(saving.take());
}

QCoro::Task<> ProfileSettingsCard::resolveConflict(bool keepLocal)
{
    if (!_viewModel) {
        co_return;
    }
    // The conditional evaluates one branch, so just the chosen resolution is started.
    auto resolving = keepLocal ? _viewModel->keepLocalAfterConflict() : _viewModel->useServerAfterConflict();
    auto resolved = co_await settle(this, std::move(resolving));
    if (resolved.gone()) {
        co_return;
    }
    showEditResult(resolved.take());
}

void ProfileSettingsCard::showEditResult(ProfileEditResult result)
{
    switch (result) {
    case ProfileEditResult::Done:
        break;
    case ProfileEditResult::NameTooLong:
        // The flag holds until the next save clears it; typing in the field does not.
        _nameTooLong = true;
        showViewModel();
        break;
    case ProfileEditResult::Failed:
        // The message needs both a failed result and a failure that the view model still holds.
        if (_viewModel && _viewModel->failure()) {
            MessageBar::showMessage(window(), localized(t::editFailed));
        }
        break;
    }
}

void ProfileSettingsCard::showViewModel()
{
    // Without a view model the card acts as signed out with no profile: the editor is hidden and
    // retry is shown.
    const ProfileStatus status = _viewModel ? _viewModel->status() : ProfileStatus::SignedOut;
    const std::optional<UserProfile> profile = _viewModel ? _viewModel->profile() : std::nullopt;

    // The signal also comes for changes that leave the name alone, and those must not overwrite
    // what is being typed. With revision 4 applied, a signal still at 4 keeps the field's text,
    // while 5 replaces it. The empty optional differs from any revision, so the first profile is
    // taken in. A profile implies a view model, so the pointer is not null here.
    if (profile && _appliedRevision != _viewModel->profileRevision()) {
        _appliedRevision = _viewModel->profileRevision();
        _name->setText(profile->displayName.value_or(QString()));
        _name->setCursorPosition(_name->text().size());
    }

    const Tr *message = statusText(status);
    const QString text = message ? localized(*message) : QString();
    const bool alarming =
        status == ProfileStatus::Forbidden || status == ProfileStatus::Conflict || status == ProfileStatus::Failed;
    setTextTone(_status, alarming ? TextTone::Error : TextTone::Variant);
    _status->setVisible(message != nullptr);
    // Comparing first keeps repeated signals from announcing the same status again. A new text is
    // announced when there is a message and the card is visible.
    if (_status->text() != text) {
        _status->setText(text);
        if (message && isVisible()) {
            QAccessibleEvent alert(_status, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }

    const bool canSave = _viewModel && _viewModel->canSave();
    const bool resolving = _viewModel && _viewModel->canResolveConflict();
    _editor->setVisible(profile.has_value());
    // The field shares the button's condition, so a name can be typed just while it could also be
    // saved.
    _name->setEnabled(canSave);
    _save->setEnabled(canSave);
    _save->setText(localized(status == ProfileStatus::Saving ? t::saving : t::save));
    _useServer->setVisible(resolving);
    _keepLocal->setVisible(resolving);
    _nameError->setText(_nameTooLong ? localized(t::displayNameTooLong) : QString());
    _nameError->setVisible(_nameTooLong);
    // A failure with a profile at hand shows its status line above the editor but no retry button.
    _retry->setVisible(!profile && status != ProfileStatus::Loading);
}

void ProfileSettingsCard::retranslate()
{
    _mark->setAccessibleName(localized(t::title));
    _title->setText(localized(t::title));
    _text->setText(localized(t::text));
    _nameLabel->setText(localized(t::displayName));
    _name->setPlaceholderText(localized(t::displayNameHint));
    _name->setAccessibleName(localized(t::displayName));
    _useServer->setText(localized(t::useServer));
    _keepLocal->setText(localized(t::keepLocal));
    _retry->setText(localized(t::retry));
    // The remaining texts depend on the state (status, save label, length error), so showViewModel
    // words them in the new language.
    showViewModel();
}

void ProfileSettingsCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    CardFrame::changeEvent(event);
}
