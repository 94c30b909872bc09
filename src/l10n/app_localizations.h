#pragma once

#include "core/errors.h"
#include "domain/models/app_locale.h"

#include <QLocale>
#include <QObject>
#include <QString>

#include <memory>

// One interface text in both languages, as UTF-8 literals. Every feature keeps
// its texts in a `*_texts.h` of its own as `inline constexpr Tr name{en, hu};`.
struct Tr
{
    const char *en;
    const char *hu;
};

// A text about a number of things in its two forms: for exactly one and for
// any other number ("1 recipe", "2 recipes"). Hungarian keeps a noun after a
// number in the singular, so there the forms differ only where a verb or an
// article follows the count. A text that the interface writes with "(s)"
// has one form and stays a Tr.
struct TrCount
{
    Tr one;
    Tr other;
};

// The texts of one interface language. Screens read every text through it and
// never compare language codes themselves.
class AppLocalizations
{
public:
    virtual ~AppLocalizations() = default;

    // "en" or "hu": drives date and plural formatting.
    virtual QString localeName() const = 0;
    // The locale of this language (English in the United States, Hungarian
    // in Hungary): the one every date, time and number is written in.
    QLocale locale() const;
    // The text in this language; a number in it keeps to its unit at a line
    // end (unit_text::keepNumbersWithUnits).
    virtual QString text(const Tr &text) const = 0;

    // The form of `forms` for `count`, with any "%1" in it still to fill.
    QString text(const TrCount &forms, qint64 count) const { return text(count == 1 ? forms.one : forms.other); }
    // The form for `count` with its "%1" (where it has one) filled with the count.
    QString counted(const TrCount &forms, qint64 count) const;

    // The caption of a cook-log rating of `count` flames.
    virtual QString cookLogRatingValue(int count) const = 0;

    QString operator()(const Tr &t) const { return text(t); }
};

class AppLocalizationsEn final : public AppLocalizations
{
public:
    using AppLocalizations::text;
    QString localeName() const override { return QStringLiteral("en"); }
    QString text(const Tr &t) const override;
    QString cookLogRatingValue(int count) const override;
};

class AppLocalizationsHu final : public AppLocalizations
{
public:
    using AppLocalizations::text;
    QString localeName() const override { return QStringLiteral("hu"); }
    QString text(const Tr &t) const override;
    QString cookLogRatingValue(int count) const override;
};

// A locale whose language the app has no texts for.
class UnsupportedLocaleError : public PyrelloError
{
public:
    using PyrelloError::PyrelloError;
};

// True when the locale's canonical language is "en" or "hu".
bool isSupportedLocale(const AppLocale &locale);

// The texts for a supported locale; throws UnsupportedLocaleError otherwise.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale &locale);

// The interface locale: the chosen code when there is one, else the platform's
// locale resolved against hu, en (anything else gives Hungarian).
AppLocale resolveInterfaceLocale(const std::optional<QString> &chosenCode, const AppLocale &platform);

// The application's current interface language. Changing it swaps the texts,
// loads Qt's own translations for standard buttons and sends LanguageChange to
// every widget, which relabels itself in place (changeEvent → retranslate).
class Localization : public QObject
{
    Q_OBJECT
public:
    static Localization &instance();

    const AppLocalizations &texts() const { return *_texts; }
    const AppLocale &locale() const { return _locale; }

    // Applies the interface language of `locale` (must be supported).
    void setLocale(const AppLocale &locale);

Q_SIGNALS:
    void localeChanged();

private:
    Localization();
    ~Localization() override;

    std::unique_ptr<AppLocalizations> _texts;
    AppLocale _locale;
    class QTranslator *_qtTranslator = nullptr;
};

// The current language's texts. Shorthand: l10n()(texts::nav::discover).
inline const AppLocalizations &l10n()
{
    return Localization::instance().texts();
}

// The text of `t` in the current interface language.
inline QString localized(const Tr &t)
{
    return Localization::instance().texts().text(t);
}

// The form of `forms` for `count` in the current interface language, with
// any "%1" in it still to fill.
inline QString localized(const TrCount &forms, qint64 count)
{
    return Localization::instance().texts().text(forms, count);
}

// The form for `count` with its "%1" filled with the count: "1 recipe".
inline QString localizedCount(const TrCount &forms, qint64 count)
{
    return Localization::instance().texts().counted(forms, count);
}
