#pragma once

#include "core/errors.h"
#include "domain/models/app_preferences.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// An argument error that also keeps the refused value, as the caller gave it.
class InvalidArgumentValueError : public ArgumentError
{
public:
    InvalidArgumentValueError(QString name, QString message, QString invalidValue)
        : ArgumentError(std::move(name), std::move(message))
        , _invalidValue(std::move(invalidValue))
    {
    }

    const QString &invalidValue() const { return _invalidValue; }

private:
    QString _invalidValue;
};

// This device's interface language and theme, kept across restarts. The app
// settings view model is its only writer.
class AppPreferencesRepository
{
public:
    static constexpr int maximumLocaleCodeLength = 35;

    virtual ~AppPreferencesRepository() = default;

    // The stored preferences, or the defaults (no language, system theme) when
    // nothing was stored yet. Any stored language code is given back trimmed;
    // a blank one counts as none.
    virtual QCoro::Task<AppPreferences> load() = 0;

    // Stores the trimmed code (1-35 UTF-16 units), or none for the system
    // language. A code outside the bounds fails with InvalidArgumentValueError
    // ("localeCode", "must contain 1-35 characters when provided") before
    // anything is written. Leaves the theme as it is.
    virtual QCoro::Task<> setLocaleCode(std::optional<QString> localeCode) = 0;

    // Stores the theme; leaves the language as it is.
    virtual QCoro::Task<> setThemeMode(AppThemePreference preference) = 0;
};
