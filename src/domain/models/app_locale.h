#pragma once

#include <QString>

// A locale as language, optional script and optional country, exactly as given.
// (QLocale fills in likely scripts and countries, so it cannot tell "en" from
// "en-US"; content lookups need that difference.)
class AppLocale
{
public:
    AppLocale() = default;
    // The language code is canonicalised: deprecated codes become their
    // preferred values (iw→he, in→id, ji→yi, mo→ro …).
    explicit AppLocale(const QString &languageCode, const QString &scriptCode = {},
                       const QString &countryCode = {});

    // Parses a tag such as "hu", "en-US", "en_GB" or "zh-Hans-CN".
    static AppLocale fromTag(const QString &tag);
    // The platform's current interface locale.
    static AppLocale system();

    const QString &languageCode() const { return _language; }
    const QString &scriptCode() const { return _script; }
    const QString &countryCode() const { return _country; }

    // The full tag: language, then script and country where present, joined by "-".
    QString tag() const;

    bool operator==(const AppLocale &other) const = default;

private:
    QString _language;
    QString _script;
    QString _country;
};

// The preferred value of a deprecated language subtag, or the code itself.
QString canonicalLanguageCode(const QString &code);
