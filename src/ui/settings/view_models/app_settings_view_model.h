#pragma once

#include "core/failure.h"
#include "domain/models/app_locale.h"
#include "domain/models/app_preferences.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class AppPreferencesRepository;
class LocalDataStatus;

// The theme mode the application shows, in this order.
enum class ThemeMode { System, Light, Dark };

ThemeMode themeModeFromPreference(AppThemePreference preference);
AppThemePreference themePreferenceFromMode(ThemeMode mode);

// The interface language and theme mode of the whole application. A change
// applies at once (listeners hear changed()) and is saved in the background,
// one save after another in the order of the changes; only the latest save's
// outcome is shown (isSaving, failure). A failed save keeps the value
// in memory; retryPersistence() saves language and theme again.
class AppSettingsViewModel : public QObject
{
    Q_OBJECT
public:
    // `loaded` and `loadFailure` come from the start-up load; a failed load
    // is shown as a failed save until the next save is requested. Reads
    // nothing. The start-up load is the database's opening: its failure, or a
    // save's, that leaves the saved data unusable is reported to `localData`.
    AppSettingsViewModel(std::shared_ptr<AppPreferencesRepository> store, const AppPreferences &loaded,
                         std::optional<Failure> loadFailure = std::nullopt,
                         std::shared_ptr<LocalDataStatus> localData = nullptr, QObject *parent = nullptr);
    ~AppSettingsViewModel() override;

    // Whether the device's saved data can be used. Never null.
    const std::shared_ptr<LocalDataStatus> &localData() const;

    // Absent: the system language.
    const std::optional<AppLocale> &locale() const { return _locale; }
    ThemeMode themeMode() const { return _themeMode; }
    bool isSaving() const;
    // The failure of the latest save (or of the start-up load), or none.
    std::optional<Failure> failure() const;

    void setLocale(const std::optional<AppLocale> &locale);
    void setThemeMode(ThemeMode mode);
    // Saves the current language code and then, when that worked, the theme.
    void retryPersistence();
    // A start-up load that failed after the view model was made: shown like
    // the `loadFailure` of the constructor, unless a save was requested since.
    void showLoadFailure(Failure failure);

    // Stops notifying. Saves already queued still reach the store.
    void dispose();
    // Completes when every save requested so far has ended (however it ended).
    QCoro::Task<> idle() const;
    bool isDisposed() const;

    // "hu" and "en" give that locale; anything else (other languages, other
    // spellings, none) the system language.
    static std::optional<AppLocale> localeFromCode(const std::optional<QString> &code);
    // The code that is saved for a locale: its canonical language code.
    static std::optional<QString> localeCodeOf(const std::optional<AppLocale> &locale);

Q_SIGNALS:
    void changed();

private:
    struct SaveState;
    using SaveStep = std::function<QCoro::Task<>()>;

    void schedulePersistence(SaveStep step);
    static QCoro::Task<> finishSave(std::shared_ptr<SaveState> state, quint64 number, QCoro::Task<> save);
    void notifySafely();

    std::shared_ptr<AppPreferencesRepository> _store;
    std::optional<AppLocale> _locale;
    ThemeMode _themeMode = ThemeMode::System;
    std::shared_ptr<SaveState> _saves;
};
