/*
 * Builds the settings page as one column and keeps it in step with two shared view models. The
 * constructor takes over the card view models, lays out the cards and starts their loads. After
 * that, each change of the settings model runs refresh(), and a change of the sign-in state runs
 * placeSignedInCards(). User choices go the other way, through callbacks that hold the shared
 * models weakly and do nothing once those are gone. The saving bar, the save error and the
 * signed-in cards are made on first need, then kept and only shown or hidden.
 */
#include "ui/settings/settings_screen.h"

#include "core/async.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/local_data_notice.h"
#include "ui/settings/texts/settings_texts.h"
#include "ui/settings/view_models/account_erasure_view_model.h"
#include "ui/settings/view_models/account_export_view_model.h"
#include "ui/settings/view_models/app_settings_view_model.h"
#include "ui/settings/view_models/auth_view_model.h"
#include "ui/settings/view_models/content_package_view_model.h"
#include "ui/settings/view_models/grill_profile_view_model.h"
#include "ui/settings/view_models/profile_view_model.h"
#include "ui/settings/view_models/sync_devices_view_model.h"
#include "ui/settings/widgets/account_erasure_settings_card.h"
#include "ui/settings/widgets/account_export_settings_card.h"
#include "ui/settings/widgets/account_settings_card.h"
#include "ui/settings/widgets/adaptive_single_choice.h"
#include "ui/settings/widgets/content_package_settings_card.h"
#include "ui/settings/widgets/grill_profile_settings_card.h"
#include "ui/settings/widgets/preferences_persistence_error.h"
#include "ui/settings/widgets/profile_settings_card.h"
#include "ui/settings/widgets/sync_devices_settings_card.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Stands for "no language chosen" in the choice widget, whose values are strings; the model
// expresses the same state as an empty optional. languageValue() and the language callback
// translate between the two.
const QString systemLanguage = QStringLiteral("system");

// The result has to equal one of the values in languageChoices() for that choice to be marked: an
// empty locale gives "system", and a set one gives its canonical code, such as "hu".
QString languageValue(const std::optional<AppLocale> &locale)
{
    return locale ? canonicalLanguageCode(locale->languageCode()) : systemLanguage;
}

// Built anew on each call, so the system option is looked up again after a language switch. The
// two language names skip localized() and read the same in either interface language.
QVector<AdaptiveChoice> languageChoices()
{
    return {
        {systemLanguage, systemLanguage, localized(texts::settings::systemOption), std::nullopt},
        {QStringLiteral("hu"), QStringLiteral("hu"), QString::fromUtf8(texts::settings::hungarian), std::nullopt},
        {QStringLiteral("en"), QStringLiteral("en"), QString::fromUtf8(texts::settings::english), std::nullopt},
    };
}

// Taken from languageChoices() rather than listed again, so the labels keep the order and number
// of the choices the widget was built with.
QStringList languageLabels()
{
    QStringList labels;
    for (const AdaptiveChoice &choice : languageChoices()) {
        labels << choice.label;
    }
    return labels;
}

// The values are plain ints because they travel through a QVariant; the theme callback casts them
// back to ThemeMode, so each value here must be a real enumerator.
QVector<AdaptiveChoice> themeChoices()
{
    return {
        {int(ThemeMode::System), QStringLiteral("system"), localized(texts::settings::systemOption), KitIcon::BrightnessAuto},
        {int(ThemeMode::Light), QStringLiteral("light"), localized(texts::settings::lightOption), KitIcon::LightMode},
        {int(ThemeMode::Dark), QStringLiteral("dark"), localized(texts::settings::darkOption), KitIcon::DarkMode},
    };
}

QStringList themeLabels()
{
    QStringList labels;
    for (const AdaptiveChoice &choice : themeChoices()) {
        labels << choice.label;
    }
    return labels;
}

// Plain text is set explicitly because QLabel otherwise guesses the format and would render text
// that looks like markup. The label starts empty; retranslate() fills it.
QLabel *label(QWidget *parent, TextStyle style, bool wrap = true)
{
    auto *text = new QLabel(parent);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(wrap);
    setTextStyle(text, style);
    return text;
}

} // namespace

// Defaulted here and not in the header, since the unique_ptr members point to types the header
// only forward-declares, and destroying or moving them needs the complete types.
SettingsViewModels::SettingsViewModels() = default;
SettingsViewModels::SettingsViewModels(SettingsViewModels &&) noexcept = default;
SettingsViewModels &SettingsViewModels::operator=(SettingsViewModels &&) noexcept = default;
SettingsViewModels::~SettingsViewModels() = default;

// The settings and devices view models are dereferenced without a check, so both must be set; the
// profile, grill, export, erasure and content package models may be null. The order of the steps
// matters: cards that others are placed after come first, and the first refresh() comes last, when
// the widgets it updates exist.
SettingsScreen::SettingsScreen(SettingsViewModels models, QWidget *parent)
    : QWidget(parent)
    , _settings(std::move(models.settings))
    , _auth(std::move(models.auth))
{
    setObjectName(QStringLiteral("settings-screen"));
    const ThemeMetrics &m = appTheme().metrics;

    // The column keeps to the start of the page frame, under the other
    // destinations' titles, when the frame is wider than it.
    const PageScaffold scaffold = makeFramedPageScaffold(this, QStringLiteral("settings-scroll"), maximumColumnWidth,
                                                         pageTopMargin, m.spaceXxl);
    scaffold.scroll->viewport()->setAutoFillBackground(true);
    QWidget *content = scaffold.column;
    content->setObjectName(QStringLiteral("settings-content"));

    // The card view models live as long as the screen, after its page.
    const auto adopt = [this](auto &model) {
        // Ownership passes from the unique_ptr to Qt's parent-child tree, leaving a plain pointer
        // to use. A null model stays null, and the later checks on the pointer skip its card.
        auto *adopted = model.release();
        if (adopted) {
            adopted->setParent(this);
        }
        return adopted;
    };
    _profile = adopt(models.profile);
    _grillProfiles = adopt(models.grillProfiles);
    _syncDevices = adopt(models.syncDevices);
    _export = adopt(models.accountExport);
    _erasure = adopt(models.erasure);
    _contentPackage = adopt(models.contentPackage);

    _column = scaffold.layout;
    _column->setSpacing(m.spaceL);

    _title = label(content, TextStyle::HeadlineMedium);
    _title->setObjectName(QStringLiteral("settings-title"));
    _column->addWidget(_title);
    _note = label(content, TextStyle::BodyMedium);
    setTextTone(_note, TextTone::Variant);
    _column->addWidget(_note);
    // Saved data that cannot be used: its cause, in the place of the cards
    // that read and write it.
    _localData = new LocalDataNotice(_settings->localData(), content);
    _column->addWidget(_localData);
    // The save error is hidden while the notice shows a cause, so its visibility has to be worked
    // out again when one appears.
    connect(_localData, &LocalDataNotice::causeShown, this, &SettingsScreen::refresh);

    // The saving bar and the save error are made when first shown, between
    // the note and the cards.
    const std::weak_ptr<AppSettingsViewModel> settings = _settings;

    // The cards of the account, grill, device and content features, in their
    // places; the signed-in cards (profile, export, erasure) join with sign-in
    // (and are made then).
    auto *accountCard = new AccountSettingsCard(_auth.get(), content);
    _column->addWidget(accountCard);
    // The load starts with the screen even though the card itself waits for a sign-in; the account
    // card is remembered as the place to insert it after.
    if (_profile) {
        _profileCardAfter = accountCard;
        detach(_profile->initialize());
    }
    if (_grillProfiles) {
        auto *grillCard = new GrillProfileSettingsCard(_grillProfiles, content);
        _column->addWidget(grillCard);
        _localData->standInFor({grillCard});
        // Loading is skipped while the notice stands in for this card, as the saved data behind it
        // cannot be used then.
        if (!_localData->showsCause()) {
            detach(_grillProfiles->initialize());
        }
    }
    auto *devicesCard = new SyncDevicesSettingsCard(_syncDevices, content);
    _column->addWidget(devicesCard);
    // Remembered even without an export model, because the erasure card falls back to this place.
    _exportCardAfter = devicesCard;
    // Sign-in and sign-out wait while this installation is being revoked.
    connect(_syncDevices, &SyncDevicesViewModel::changed, accountCard, [this, accountCard] {
        // The account card is the connection's context object, so Qt drops the connection when
        // that card is destroyed and the captured pointer is not used afterwards.
        accountCard->setRevokingCurrentInstallation(_syncDevices->isRevokingCurrentInstallation());
    });
    // Started after the connection above, so a change signalled during the load already reaches
    // the account card.
    detach(_syncDevices->initialize());
    // Placed once every card they go after stands in the column, so a screen
    // opened while signed in shows them where a sign-in would put them.
    if (_profile || _export || _erasure) {
        // The signal reports later changes only, hence the direct call that follows for a user who
        // is already signed in.
        connect(_auth.get(), &AuthViewModel::changed, this, &SettingsScreen::placeSignedInCards);
        placeSignedInCards();
    }
    if (_contentPackage) {
        _column->addWidget(new ContentPackageSettingsCard(_contentPackage, content));
        detach(_contentPackage->load());
    }

    _languageHeading = label(content, TextStyle::TitleMedium);
    _column->addSpacing(m.spaceS);
    _column->addWidget(_languageHeading);
    _language = new AdaptiveSingleChoice(
        QStringLiteral("settings-language"), languageChoices(), languageValue(_settings->locale()),
        [settings](const QVariant &value) {
            // Locking keeps the model alive for the length of the call. An invalid value is
            // ignored, so it cannot be mistaken for a language.
            auto model = settings.lock();
            if (!model || !value.isValid()) {
                return;
            }
            const QString code = value.toString();
            // "system" clears the stored choice, while "hu" becomes AppLocale("hu").
            model->setLocale(code == systemLanguage ? std::nullopt : std::optional<AppLocale>(AppLocale(code)));
        },
        content);
    _column->addWidget(_language);

    _appearanceHeading = label(content, TextStyle::TitleMedium);
    _column->addSpacing(m.spaceS);
    _column->addWidget(_appearanceHeading);
    _theme = new AdaptiveSingleChoice(
        QStringLiteral("settings-theme"), themeChoices(), int(_settings->themeMode()),
        [settings](const QVariant &value) {
            if (auto model = settings.lock(); model && value.isValid()) {
                model->setThemeMode(ThemeMode(value.toInt()));
            }
        },
        content);
    _column->addWidget(_theme);
    // Takes up spare height below the last choice, so the cards stay packed at the top of a tall
    // window.
    _column->addStretch(1);

    // The headings are still empty here, so retranslate() runs first. refresh() is then called by
    // hand because a save may be running, or a failure be present, before any signal arrives.
    connect(_settings.get(), &AppSettingsViewModel::changed, this, &SettingsScreen::refresh);
    retranslate();
    refresh();
}

// These calls belong in this body: the models are children of the screen and are deleted only
// afterwards, by the base class destructor.
SettingsScreen::~SettingsScreen()
{
    if (_profile) {
        _profile->dispose();
    }
    _syncDevices->dispose();
    if (_contentPackage) {
        _contentPackage->dispose();
    }
}

// Safe to repeat on every sign-in change: a card is made only while its pointer is null, at the
// first sign-in. Signing out hides the cards, and the next sign-in shows the same ones again.
void SettingsScreen::placeSignedInCards()
{
    const bool signedIn = _auth->status() == AuthStatus::SignedIn;
    if (signedIn && _profile && !_profileCard) {
        _profileCard = new ProfileSettingsCard(_profile, _column->parentWidget());
        insertCardAfter(_profileCardAfter, _profileCard);
    }
    if (signedIn && _export && !_exportCard) {
        const std::weak_ptr<AuthViewModel> auth = _auth;
        _exportCard = new AccountExportSettingsCard(
            _export,
            [auth]() -> std::optional<AuthSession> {
                // The session is read when the card asks for it, not when the card is made, so a
                // later sign-in yields the current one. A vanished model or a signed-out state
                // gives no session.
                const std::shared_ptr<AuthViewModel> model = auth.lock();
                if (!model || model->status() != AuthStatus::SignedIn) {
                    return std::nullopt;
                }
                return model->session();
            },
            _column->parentWidget());
        insertCardAfter(_exportCardAfter, _exportCard);
    }
    if (signedIn && _erasure && !_erasureCard) {
        // Last of the account cards, after the devices card and the export card.
        _erasureCard = new AccountErasureSettingsCard(_erasure, _column->parentWidget());
        // Relies on the export block having run first. With an export card the order is devices,
        // export, erasure; without one, erasure follows devices directly.
        insertCardAfter(_exportCard ? static_cast<QWidget *>(_exportCard) : _exportCardAfter, _erasureCard);
    }
    if (_profileCard) {
        _profileCard->setVisible(signedIn);
    }
    if (_exportCard) {
        _exportCard->setVisible(signedIn);
    }
    // Visibility is not set from here as it is for the other two; a sign-out hands over an empty
    // session instead.
    if (_erasureCard) {
        // The card hides itself while erasure is not configured.
        _erasureCard->setSession(signedIn ? _auth->session() : std::nullopt);
    }
}

void SettingsScreen::insertCardAfter(QWidget *before, QWidget *card)
{
    // The anchor must already be in the column: for an unknown widget indexOf() gives -1, and
    // adding 1 would put the card at the very top. With the anchor at index 3, the card goes in at
    // 4 and whatever stood there moves down.
    Q_ASSERT(before && _column->indexOf(before) >= 0);
    _column->insertWidget(_column->indexOf(before) + 1, card);
}

void SettingsScreen::setTextScale(qreal scale)
{
    _language->setTextScale(scale);
    _theme->setTextScale(scale);
}

void SettingsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

// Reads the whole state from the model each time instead of tracking what changed, so it can be
// called from any signal, and repeatedly.
void SettingsScreen::refresh()
{
    const bool saving = _settings->isSaving();
    if (saving && !_saving) {
        _saving = new QProgressBar(_column->parentWidget());
        _saving->setObjectName(QStringLiteral("preferences-saving"));
        // An equal minimum and maximum of 0 makes Qt draw a busy indicator with no percentage.
        _saving->setRange(0, 0);
        _saving->setTextVisible(false);
        _saving->setAccessibleName(localized(texts::settings::saving));
        // Hidden explicitly, so that adding it to the layout does not show it and the test below
        // sees a real change from hidden to shown.
        _saving->hide();
        // Placed right after the note even if the save error already stands there; that one moves
        // down, keeping the order note, bar, error.
        _column->insertWidget(_column->indexOf(_note) + 1, _saving);
    }
    // isVisibleTo() ignores whether the screen itself is on show. With isVisible(), a screen in
    // the background would look unchanged as "not visible" and repeat the alert at every refresh
    // during one save.
    if (_saving && saving != _saving->isVisibleTo(this)) {
        _saving->setVisible(saving);
        if (saving) {
            // Assistive technology is told when saving begins; the bar disappears without an
            // announcement.
            QAccessibleEvent alert(_saving, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }
    const bool failed = _settings->failure().has_value();
    if (failed && !_saveError) {
        const std::weak_ptr<AppSettingsViewModel> settings = _settings;
        _saveError = new PreferencesPersistenceError(saveErrorText(),
                                                     localized(texts::settings::retry),
                                                     [settings] {
                                                         if (auto model = settings.lock()) {
                                                             model->retryPersistence();
                                                         }
                                                     },
                                                     _column->parentWidget());
        _saveError->hide();
        // After the saving bar, before the cards.
        _column->insertWidget(_column->indexOf(_saving ? static_cast<QWidget *>(_saving) : _note) + 1, _saveError);
    }
    if (_saveError) {
        _saveError->setTexts(saveErrorText(), localized(texts::settings::retry));
        // The notice names a cause no retry can mend.
        _saveError->setVisible(failed && !_localData->showsCause());
    }
    // The selection follows the model, so a language or theme set elsewhere in the app appears
    // here too.
    _language->setSelectedValue(languageValue(_settings->locale()));
    _theme->setSelectedValue(int(_settings->themeMode()));
}

// Used when the error is made, refreshed and retranslated, so the three cannot drift apart.
QString SettingsScreen::saveErrorText() const
{
    return localized(texts::settings::saveError);
}

void SettingsScreen::retranslate()
{
    _title->setText(localized(texts::settings::title));
    _note->setText(localized(texts::settings::note));
    // The bar and the error may not exist yet; when made later, they take their texts in the
    // language of that moment.
    if (_saving) {
        _saving->setAccessibleName(localized(texts::settings::saving));
    }
    if (_saveError) {
        _saveError->setTexts(saveErrorText(), localized(texts::settings::retry));
    }
    _languageHeading->setText(localized(texts::settings::languageHeading));
    _appearanceHeading->setText(localized(texts::settings::appearanceHeading));
    // Only the labels are replaced, matched to the choices by their order.
    _language->setLabels(languageLabels());
    _theme->setLabels(themeLabels());
}
