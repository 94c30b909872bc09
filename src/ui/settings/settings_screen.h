#pragma once

#include <QWidget>

#include <memory>

class AccountErasureCoordinator;
class AccountErasureSettingsCard;
class AccountErasureViewModel;
class AccountExportCoordinator;
class AccountExportSettingsCard;
class AccountExportViewModel;
class AdaptiveSingleChoice;
class AccountSettingsCard;
class AppSettingsViewModel;
class AuthGateway;
class AuthViewModel;
class DeviceManagementService;
class FavoritesDeviceRevocation;
class Clock;
class ContentPackageRepository;
class ContentPackageViewModel;
class GrillProfileRepository;
class GrillProfileViewModel;
class PreferencesPersistenceError;
class ProfileApi;
class ProfileSettingsCard;
class ProfileSyncService;
class ProfileViewModel;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class SyncDevicesViewModel;
class UserProfileRepository;
class UuidSource;

// What the settings screen shows; the optional features are null when absent.
struct SettingsScreenDependencies
{
    std::shared_ptr<AppSettingsViewModel> settings;
    // Its card shows while the grill profiles are kept.
    std::shared_ptr<GrillProfileRepository> grillProfiles;
    // The content package card reads it.
    std::shared_ptr<ContentPackageRepository> contentPackage;
    // A new grill profile takes its time and identifier from these.
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<UuidSource> uuids;
    // The app-wide sign-in state; the account card shows it, first of the account cards.
    std::shared_ptr<AuthViewModel> auth;
    // The sign-in gateway the profile and devices cards follow.
    std::shared_ptr<AuthGateway> gateway = nullptr;
    // The profile card's collaborators: with these three and the gateway, the
    // screen keeps a profile view model and shows its card after the account
    // card while signed in.
    std::shared_ptr<UserProfileRepository> profiles = nullptr;
    std::shared_ptr<ProfileApi> profileApi = nullptr;
    std::shared_ptr<ProfileSyncService> profileSync = nullptr;
    // The synchronization devices card, always shown; disabled while the
    // service or the gateway is missing or not configured.
    std::shared_ptr<DeviceManagementService> devices = nullptr;
    // The favorites' part in revoking this installation (none: nothing to pause).
    std::shared_ptr<FavoritesDeviceRevocation> favoritesRevocation = nullptr;
    // With it, the account export card follows the devices card while signed in.
    std::shared_ptr<AccountExportCoordinator> exportCoordinator = nullptr;
    // The account erasure: with it and the gateway, the screen keeps an
    // erasure view model and shows its card while signed in and configured.
    std::shared_ptr<AccountErasureCoordinator> erasure = nullptr;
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

    explicit SettingsScreen(SettingsScreenDependencies dependencies, QWidget *parent = nullptr);
    ~SettingsScreen() override;

    // The text scale the two choices pick their form with (see AdaptiveSingleChoice).
    void setTextScale(qreal scale);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void retranslate();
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
    QProgressBar *_saving = nullptr;
    PreferencesPersistenceError *_saveError = nullptr;
    QLabel *_languageHeading = nullptr;
    AdaptiveSingleChoice *_language = nullptr;
    QLabel *_appearanceHeading = nullptr;
    AdaptiveSingleChoice *_theme = nullptr;
};
