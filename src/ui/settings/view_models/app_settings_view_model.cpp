/*
 * Applies language and theme changes in memory at once and writes them to the preferences store in
 * the background. A setter stores the value, queues a save through schedulePersistence and then
 * notifies; finishSave later publishes the outcome if no newer save was requested. The bookkeeping
 * lives in a shared SaveState, so queued saves can finish after the view model is gone. Load and
 * save failures both pass through SaveState::fail, which also reports them to the local data
 * status.
 */
#include "ui/settings/view_models/app_settings_view_model.h"

#include "core/async.h"
#include "core/local_data_status.h"
#include "core/settle.h"
#include "data/repositories/app_preferences_repository.h"

#include <QPointer>

// What the queued saves share with the view model. It outlives the view model
// while saves are pending, so a late save never touches a destroyed object.
struct AppSettingsViewModel::SaveState
{
    // Runs the saves one at a time in the order requested, so an older value cannot overwrite a
    // newer one in the store.
    SerialChain chain;
    // Number of the latest requested save; 0 means that none was requested yet, which
    // showLoadFailure relies on.
    quint64 generation = 0;
    bool isSaving = false;
    bool disposed = false;
    std::optional<Failure> failure;
    // Turns null by itself when the view model is destroyed, whereas a raw pointer would dangle
    // while saves are pending.
    QPointer<AppSettingsViewModel> owner;
    std::shared_ptr<LocalDataStatus> localData;

    void fail(Failure failed)
    {
        // Reporting comes first because the move below gives the failure's contents away.
        localData->report(failed);
        failure = std::move(failed);
    }
};

namespace {

// The parameters are taken by value because the coroutine may still run after the lambda that
// called it has returned.
QCoro::Task<> saveBoth(std::shared_ptr<AppPreferencesRepository> store, std::optional<QString> code,
                       AppThemePreference preference)
{
    co_await store->setLocaleCode(code);
    co_await store->setThemeMode(preference);
}

} // namespace

ThemeMode themeModeFromPreference(AppThemePreference preference)
{
    switch (preference) {
    case AppThemePreference::System:
        return ThemeMode::System;
    case AppThemePreference::Light:
        return ThemeMode::Light;
    case AppThemePreference::Dark:
        return ThemeMode::Dark;
    }
    // Reached only for a value outside the enumerators; it falls back to the system theme.
    return ThemeMode::System;
}

AppThemePreference themePreferenceFromMode(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::System:
        return AppThemePreference::System;
    case ThemeMode::Light:
        return AppThemePreference::Light;
    case ThemeMode::Dark:
        return AppThemePreference::Dark;
    }
    return AppThemePreference::System;
}

AppSettingsViewModel::AppSettingsViewModel(std::shared_ptr<AppPreferencesRepository> store,
                                           const AppPreferences &loaded, std::optional<Failure> loadFailure,
                                           std::shared_ptr<LocalDataStatus> localData, QObject *parent)
    : QObject(parent)
    , _store(std::move(store))
    , _locale(localeFromCode(loaded.localeCode))
    , _themeMode(themeModeFromPreference(loaded.themePreference))
    , _saves(std::make_shared<SaveState>())
{
    _saves->owner = this;
    // A missing status is replaced by a fresh one, so fail and localData() need no null check.
    _saves->localData = localData ? std::move(localData) : std::make_shared<LocalDataStatus>();
    if (loadFailure) {
        _saves->fail(std::move(*loadFailure));
    }
}

const std::shared_ptr<LocalDataStatus> &AppSettingsViewModel::localData() const
{
    return _saves->localData;
}

AppSettingsViewModel::~AppSettingsViewModel()
{
    // Pending saves keep SaveState beyond this object; the flag set here makes finishSave drop
    // their outcome.
    dispose();
}

bool AppSettingsViewModel::isSaving() const { return _saves->isSaving; }
std::optional<Failure> AppSettingsViewModel::failure() const { return _saves->failure; }
bool AppSettingsViewModel::isDisposed() const { return _saves->disposed; }

std::optional<AppLocale> AppSettingsViewModel::localeFromCode(const std::optional<QString> &code)
{
    // An empty optional equals neither string, so the dereference below has a value whenever it is
    // reached.
    if (code == u"hu" || code == u"en") {
        return AppLocale(*code);
    }
    return std::nullopt;
}

std::optional<QString> AppSettingsViewModel::localeCodeOf(const std::optional<AppLocale> &locale)
{
    if (!locale) {
        return std::nullopt;
    }
    return locale->languageCode();
}

void AppSettingsViewModel::setLocale(const std::optional<AppLocale> &locale)
{
    if (locale == _locale) {
        return;
    }
    _locale = locale;
    // Store and code are captured by value, as the step may run after this object is gone.
    // Scheduling comes before the notification so that listeners already see isSaving as true.
    schedulePersistence([store = _store, code = localeCodeOf(locale)] { return store->setLocaleCode(code); });
    notifySafely();
}

void AppSettingsViewModel::setThemeMode(ThemeMode mode)
{
    if (mode == _themeMode) {
        return;
    }
    _themeMode = mode;
    schedulePersistence(
        [store = _store, preference = themePreferenceFromMode(mode)] { return store->setThemeMode(preference); });
    notifySafely();
}

void AppSettingsViewModel::retryPersistence()
{
    // Unlike the setters, this does not compare with the current value: memory already holds the
    // wanted choice and the store may lag behind. Both values are read now, not when the step
    // runs.
    schedulePersistence([store = _store, code = localeCodeOf(_locale), preference = themePreferenceFromMode(_themeMode)] {
        return saveBoth(store, code, preference);
    });
    notifySafely();
}

void AppSettingsViewModel::showLoadFailure(Failure failure)
{
    if (_saves->generation != 0) {
        // Still reported although it is not shown, since the status of the local data is separate
        // from the outcome of the latest save.
        _saves->localData->report(failure);
        return; // a save's outcome is newer
    }
    _saves->fail(std::move(failure));
    notifySafely();
}

void AppSettingsViewModel::dispose()
{
    _saves->disposed = true;
}

QCoro::Task<> AppSettingsViewModel::idle() const
{
    return _saves->chain.idle();
}

void AppSettingsViewModel::schedulePersistence(SaveStep step)
{
    // Each request takes the next number, by which finishSave recognizes whether it is still the
    // latest.
    const quint64 number = ++_saves->generation;
    _saves->isSaving = true;
    _saves->failure.reset();
    auto save = _saves->chain.enqueue<void>(std::move(step));
    // Nobody awaits the outcome here; finishSave is static and holds its own share of the state,
    // so it does not depend on this object.
    detach(finishSave(_saves, number, std::move(save)));
}

// Waits for one queued save and reports its outcome, unless the view model
// is gone or disposed or a later save was requested meanwhile.
QCoro::Task<> AppSettingsViewModel::finishSave(std::shared_ptr<SaveState> state, quint64 number, QCoro::Task<> save)
{
    auto saved = co_await settle(state->owner, std::move(save));
    // With a language change (number 1) followed at once by a theme change (number 2), the end of
    // save 1 finds generation 2 and returns. isSaving therefore stays true until save 2 ends, and
    // only that outcome is shown.
    if (saved.gone() || state->disposed || state->generation != number) {
        co_return;
    }
    state->isSaving = false;
    state->failure.reset();
    if (saved.failed()) {
        state->fail(saved.failure());
    }
    // The owner is known to exist here, as gone() was tested above and nothing has suspended
    // since.
    Q_EMIT state->owner->changed();
}

void AppSettingsViewModel::notifySafely()
{
    // After dispose() the setters still change the values and queue saves; only the signal is held
    // back.
    if (!_saves->disposed) {
        Q_EMIT changed();
    }
}
