#pragma once

#include <QWidget>

#include <memory>

class AccountErasureSettingsCard;
class AccountErasureViewModel;
class AccountExportSettingsCard;
class AccountExportViewModel;
class AdaptiveSingleChoice;
class AppSettingsViewModel;
class AuthViewModel;
class ContentPackageViewModel;
class GrillProfileViewModel;
class LocalDataNotice;
class PreferencesPersistenceError;
class ProfileSettingsCard;
class ProfileViewModel;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class SyncDevicesViewModel;

// The view models of what the settings screen shows, built by the settings
// module. The screen takes the card view models over (they live as long as
// it does) and starts their loads; a card whose view model is null is not
// shown.
struct SettingsViewModels
{
    // The app-wide language and appearance.
    std::shared_ptr<AppSettingsViewModel> settings;
    // The app-wide sign-in state; the account card shows it, first of the account cards.
    std::shared_ptr<AuthViewModel> auth;
    // The profile card, after the account card while signed in.
    std::unique_ptr<ProfileViewModel> profile;
    std::unique_ptr<GrillProfileViewModel> grillProfiles;
    // The synchronization devices card, always shown.
    std::unique_ptr<SyncDevicesViewModel> syncDevices;
    // The account export card, after the devices card while signed in.
    std::unique_ptr<AccountExportViewModel> accountExport;
    // The account erasure card, last of the account cards while signed in.
    std::unique_ptr<AccountErasureViewModel> erasure;
    std::unique_ptr<ContentPackageViewModel> contentPackage;

    SettingsViewModels();
    SettingsViewModels(SettingsViewModels &&) noexcept;
    SettingsViewModels &operator=(SettingsViewModels &&) noexcept;
    ~SettingsViewModels();
};

// The settings destination ("/settings"): one scrolling column, at most 760
// wide and centred, with the title, the note, the state of saving this
// device's language and appearance, the cards of the other features, and
// last the language and appearance choices ("settings-language",
// "settings-theme"). Everything shown comes from the app-wide
// AppSettingsViewModel, which the screen follows.
class SettingsScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumColumnWidth = 760;

    explicit SettingsScreen(SettingsViewModels models, QWidget *parent = nullptr);
    ~SettingsScreen() override;

    // The text scale the two choices pick their form with (see AdaptiveSingleChoice).
    void setTextScale(qreal scale);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void retranslate();
    QString saveErrorText() const;
    void placeSignedInCards();
    void insertCardAfter(QWidget *before, QWidget *card);

    std::shared_ptr<AppSettingsViewModel> _settings;
    std::shared_ptr<AuthViewModel> _auth;
    ContentPackageViewModel *_contentPackage = nullptr;
    GrillProfileViewModel *_grillProfiles = nullptr;
    ProfileViewModel *_profile = nullptr;
    // The profile, export and erasure cards are made at the first sign-in:
    // until then they have nothing to show. Each goes after the card named
    // here (erasure after the export card, else after the export's place).
    ProfileSettingsCard *_profileCard = nullptr;
    QWidget *_profileCardAfter = nullptr;
    AccountErasureViewModel *_erasure = nullptr;
    AccountErasureSettingsCard *_erasureCard = nullptr;
    SyncDevicesViewModel *_syncDevices = nullptr;
    AccountExportViewModel *_export = nullptr;
    AccountExportSettingsCard *_exportCard = nullptr;
    QWidget *_exportCardAfter = nullptr;
    QVBoxLayout *_column = nullptr;
    QLabel *_title = nullptr;
    QLabel *_note = nullptr;
    LocalDataNotice *_localData = nullptr;
    QProgressBar *_saving = nullptr;
    PreferencesPersistenceError *_saveError = nullptr;
    QLabel *_languageHeading = nullptr;
    AdaptiveSingleChoice *_language = nullptr;
    QLabel *_appearanceHeading = nullptr;
    AdaptiveSingleChoice *_theme = nullptr;
};
