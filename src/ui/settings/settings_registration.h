#pragma once

#include "domain/models/app_preferences.h"

#include <exception>

class Registry;

// The settings feature: the app-wide AppSettingsViewModel over the registered
// AppPreferencesRepository, starting from `preferences` (and showing
// `loadFailure`, when the stored ones could not be read), and the screen of
// "/settings". The view model is built on first lookup; disposing it waits
// for the last save, so register it after the database it writes to. Also
// the app-wide AuthViewModel over the registered AuthGateway, built and
// initialised when the registry is first shown.
void registerSettings(Registry &registry, AppPreferences preferences, std::exception_ptr loadFailure);

// Where the account export's archive goes: the platform's save dialog, unless
// a saver is registered already. The export coordinator looks it up, so it
// is registered before the export.
void registerAccountExportFileSaver(Registry &registry);
