#pragma once

#include "core/failure.h"
#include "domain/models/app_preferences.h"

#include <memory>
#include <optional>

class AuthGateway;
class AuthViewModel;
class DeviceManagementService;
class FavoritesDeviceRevocation;
class Registry;
class SyncDevicesViewModel;

// The settings feature: the app-wide AppSettingsViewModel over the registered
// AppPreferencesRepository, starting from `preferences` (and showing
// `loadFailure`, when the stored ones could not be read), and the screen of
// "/settings", its cards' view models built over the registered services as
// the screen is. The view model is built on first lookup; disposing it waits
// for the last save, so register it after the database it writes to. Also
// the app-wide AuthViewModel over the registered AuthGateway, built and
// initialised when the registry is first shown.
void registerSettings(Registry &registry, AppPreferences preferences, std::optional<Failure> loadFailure);

// Where the account export's archive goes: the platform's save dialog, unless
// a saver is registered already. The export coordinator looks it up, so it
// is registered before the export.
void registerAccountExportFileSaver(Registry &registry);

// The devices card's view model over `devices` and `gateway`. Where the
// device list is configured, revoking this installation pauses the
// favorites' sync first and ends at the security boundary through `auth`.
std::unique_ptr<SyncDevicesViewModel>
makeSyncDevicesViewModel(std::shared_ptr<DeviceManagementService> devices, std::shared_ptr<AuthGateway> gateway,
                         const std::shared_ptr<AuthViewModel> &auth,
                         const std::shared_ptr<FavoritesDeviceRevocation> &favorites);
