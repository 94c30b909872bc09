/*
 * Shows the sign-in state of an AuthViewModel as a card and offers the action that fits it. Data
 * flows one way: a button starts work on the view model, its changed signal leads to
 * showViewModel(), and that method sets texts, glyph, progress and buttons anew from the current
 * status. The revoking flag is the card's own state and takes the same path. Button icons are kept
 * apart in updateIcons(), because they depend on the palette and not on the status.
 */
#include "ui/settings/widgets/account_settings_card.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/icon_badge.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/wrapping_label.h"
#include "ui/settings/texts/account_texts.h"
#include "ui/settings/view_models/auth_view_model.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace t = texts::account;

namespace {

constexpr int markSize = 44;
constexpr int progressSize = 22;
constexpr int buttonIconSize = 18;

// Display name, else e-mail, else subject.
QString nameOf(const AuthSession &session)
{
    // A name made only of spaces counts as missing, but a name that is used is returned untrimmed.
    // With a display name of two spaces and an e-mail present, the e-mail is shown. The subject is
    // the last resort and is returned unchecked.
    for (const std::optional<QString> &candidate : {session.displayName, session.email}) {
        if (candidate && !candidate->trimmed().isEmpty()) {
            return *candidate;
        }
    }
    return session.subject;
}

// Builds a button without text or icon. It starts hidden, and showViewModel() reveals it when the
// status calls for it, so a new action needs its text and visibility set there and its icon set in
// updateIcons().
QPushButton *actionButton(QWidget *parent, const QString &key, bool outlined)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    if (outlined) {
        button->setProperty("buttonStyle", QStringLiteral("outlined"));
    }
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(buttonIconSize, buttonIconSize));
    button->hide();
    return button;
}

} // namespace

AccountSettingsCard::AccountSettingsCard(AuthViewModel *viewModel, QWidget *parent)
    : CardFrame(parent)
    , _viewModel(viewModel)
{
    setObjectName(QStringLiteral("account-settings-card"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0); // the card's own padding
    column->setSpacing(m.spaceM);

    auto *header = new QHBoxLayout;
    header->setSpacing(m.spaceM);
    _mark = new IconBadge(KitIcon::CloudOff, markSize, IconBadge::Tone::Secondary, -1, 0.52, this);
    _mark->setObjectName(QStringLiteral("account-status-icon"));
    header->addWidget(_mark, 0, Qt::AlignVCenter);
    _title = wrappingLabel(this, TextStyle::TitleMedium);
    _title->setObjectName(QStringLiteral("account-title"));
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    header->addWidget(_title, 1, Qt::AlignVCenter);
    _progress = new CircularProgress(progressSize, this);
    _progress->setObjectName(QStringLiteral("account-progress"));
    _progress->hide();
    header->addWidget(_progress, 0, Qt::AlignVCenter);
    column->addLayout(header);

    _status = wrappingLabel(this, TextStyle::BodyMedium, TextTone::Variant);
    _status->setObjectName(QStringLiteral("account-status"));
    column->addWidget(_status);

    _signIn = actionButton(this, QStringLiteral("account-sign-in"), false);
    // The view model is held by a QPointer, which turns null when the object is destroyed, so a
    // late click does nothing. The locale is read at the click, so sign-in uses the language in
    // force then. The outcome is not read here; the card follows the changed signal.
    connect(_signIn, &QPushButton::clicked, this, [this] {
        if (_viewModel && !_revoking) {
            detach(_viewModel->signIn(Localization::instance().texts().localeName()));
        }
    });
    _signOut = actionButton(this, QStringLiteral("account-sign-out"), true);
    connect(_signOut, &QPushButton::clicked, this, [this] {
        if (_viewModel && !_revoking) {
            detach(_viewModel->signOut());
        }
    });
    _retry = actionButton(this, QStringLiteral("account-retry"), true);
    // Unlike the two handlers above, this one does not look at _revoking, in line with
    // showViewModel(), which leaves the retry button enabled during a revocation.
    connect(_retry, &QPushButton::clicked, this, [this] {
        if (_viewModel) {
            detach(_viewModel->retry());
        }
    });
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(0, m.spaceXs, 0, 0);
    actions->addWidget(_signIn);
    actions->addWidget(_signOut);
    actions->addWidget(_retry);
    actions->addStretch(1);
    column->addLayout(actions);

    if (_viewModel) {
        connect(_viewModel, &AuthViewModel::changed, this, &AccountSettingsCard::showViewModel);
    }
    // The first fill is done by hand, as changed reports only later changes. Both calls need the
    // buttons, so they must stay after the code that creates them.
    updateIcons();
    showViewModel();
}

AccountSettingsCard::~AccountSettingsCard() = default;

void AccountSettingsCard::setRevokingCurrentInstallation(bool revoking)
{
    if (revoking != _revoking) {
        _revoking = revoking;
        showViewModel();
    }
}

void AccountSettingsCard::showViewModel()
{
    // A missing or destroyed view model is shown as not configured, which also hides all three
    // buttons.
    const AuthStatus status = _viewModel ? _viewModel->status() : AuthStatus::NotConfigured;
    QString text;
    KitIcon glyph = KitIcon::CloudOff;
    switch (status) {
    case AuthStatus::NotConfigured:
        text = localized(t::notConfigured);
        break;
    case AuthStatus::Initializing:
    case AuthStatus::Working:
        text = localized(t::inProgress);
        glyph = KitIcon::Sync;
        break;
    case AuthStatus::SignedOut:
        text = localized(t::signedOut);
        glyph = KitIcon::Person;
        break;
    case AuthStatus::SignedIn: {
        // Safe to dereference _viewModel here: a null one gives NotConfigured above and cannot
        // reach this case. If the status says signed in but there is no session, the line shows
        // only its leading words.
        const std::optional<AuthSession> &session = _viewModel->session();
        text = localized(t::signedInAs) + (session ? nameOf(*session) : QString());
        glyph = KitIcon::VerifiedUser;
        break;
    }
    // The glyph stays the crossed-out cloud set at the start, the same as for NotConfigured; the
    // error tone below is what tells the two apart.
    case AuthStatus::Failed:
        text = localized(t::failed);
        break;
    }
    _title->setText(localized(t::title));
    _mark->setIcon(glyph, status == AuthStatus::Failed ? IconBadge::Tone::Error : IconBadge::Tone::Secondary);
    _progress->setVisible(status == AuthStatus::Initializing || status == AuthStatus::Working);
    setTextTone(_status, status == AuthStatus::Failed ? TextTone::Error : TextTone::Variant);
    // This method also runs for changes that leave the status line alone, such as the revoking
    // flag. Comparing first keeps screen readers from hearing the same line again. The text is set
    // before the alert is sent, so a reader that asks for it gets the new one. While the card is
    // hidden, as it is during construction, no alert is sent.
    if (_status->text() != text) {
        _status->setText(text);
        if (isVisible()) {
            QAccessibleEvent alert(_status, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }

    _signIn->setText(localized(t::signIn));
    _signOut->setText(localized(t::signOut));
    _retry->setText(localized(t::retry));
    // Each button is tied to one status, so at most one is visible. While work is in progress none
    // is, which keeps a second request from being started from this card.
    _signIn->setVisible(status == AuthStatus::SignedOut);
    _signOut->setVisible(status == AuthStatus::SignedIn);
    _retry->setVisible(status == AuthStatus::Failed);
    _signIn->setEnabled(!_revoking);
    _signOut->setEnabled(!_revoking);
}

void AccountSettingsCard::updateIcons()
{
    const ColorScheme &c = appTheme().colors;
    const qreal dpr = devicePixelRatioF();
    // The colours are painted into the icons, so they must be rebuilt when the palette changes.
    // Sign-in is the one button without the outlined style and takes onPrimary; the outlined ones
    // take primary.
    _signIn->setIcon(kitIcon(KitIcon::Login, buttonIconSize, c.onPrimary, dpr));
    _signOut->setIcon(kitIcon(KitIcon::Logout, buttonIconSize, c.primary, dpr));
    _retry->setIcon(kitIcon(KitIcon::Refresh, buttonIconSize, c.primary, dpr));
}

void AccountSettingsCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The status line is composed from translated text, so a language change goes through the
        // full refresh and not just through the button labels.
        showViewModel();
    } else if (event->type() == QEvent::PaletteChange) {
        updateIcons();
    }
    // The base class gets the event in every case, including the two handled above.
    CardFrame::changeEvent(event);
}
