/*
 * Supplies the interface texts for English and Hungarian and switches between them at run time. A
 * locale is first resolved from the user's choice or the platform, then setLocale looks up the
 * matching texts, swaps them in, exchanges Qt's translator and announces the change. Texts pass
 * through unit_text on every read, so the literals can be written with ordinary spaces.
 */
#include "l10n/app_localizations.h"

#include "l10n/unit_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

QString AppLocalizationsEn::text(const Tr &t) const
{
    return unit_text::keepNumbersWithUnits(QString::fromUtf8(t.en));
}

QString AppLocalizationsHu::text(const Tr &t) const
{
    return unit_text::keepNumbersWithUnits(QString::fromUtf8(t.hu));
}

// The unit spacing is applied before the count goes in; it still works because the "1" of "%1"
// counts as a digit. A form without "%1" skips arg, which would print a warning.
QString AppLocalizations::counted(const TrCount &forms, qint64 count) const
{
    const QString form = text(forms, count);
    return form.contains(QLatin1String("%1")) ? form.arg(count) : form;
}

QString AppLocalizationsEn::cookLogRatingValue(int count) const
{
    return QString::number(count) + QStringLiteral(" of 5 flames");
}

QString AppLocalizationsHu::cookLogRatingValue(int count) const
{
    return QString::number(count) + QStringLiteral(" / 5 láng");
}

// Must name the same languages as lookupAppLocalizations, which throws for the rest.
bool isSupportedLocale(const AppLocale &locale)
{
    return locale.languageCode() == u"en" || locale.languageCode() == u"hu";
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale &locale)
{
    if (locale.languageCode() == u"en") {
        return std::make_unique<AppLocalizationsEn>();
    }
    if (locale.languageCode() == u"hu") {
        return std::make_unique<AppLocalizationsHu>();
    }
    throw UnsupportedLocaleError(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\".")
                                     .arg(locale.tag()));
}

AppLocale resolveInterfaceLocale(const std::optional<QString> &chosenCode, const AppLocale &platform)
{
    // A chosen code is passed on unchecked; an unsupported one makes setLocale throw.
    if (chosenCode && !chosenCode->isEmpty()) {
        return AppLocale(*chosenCode);
    }
    if (platform.languageCode() == u"en") {
        return AppLocale(QStringLiteral("en"));
    }
    return AppLocale(QStringLiteral("hu"));
}

Localization &Localization::instance()
{
    // Never deleted, so the texts stay readable while other static objects are destroyed at exit.
    static Localization *localization = new Localization;
    return *localization;
}

Localization::Localization()
    : _texts(std::make_unique<AppLocalizationsHu>())
    , _locale(QStringLiteral("hu"))
{
}

Localization::~Localization() = default;

void Localization::setLocale(const AppLocale &locale)
{
    // Comes first because it may throw: the current language is then still untouched.
    auto texts = lookupAppLocalizations(locale);
    const bool languageChanged = texts->localeName() != _texts->localeName();
    // Destroys the previous texts object, so a reference from texts() or l10n() must not be held
    // across a language change. The new texts are in place before the event and the signal, whose
    // receivers read them.
    _texts = std::move(texts);
    _locale = AppLocale(_texts->localeName());

    if (auto *app = QCoreApplication::instance()) {
        if (_qtTranslator) {
            app->removeTranslator(_qtTranslator);
            delete _qtTranslator;
            _qtTranslator = nullptr;
        }
        // Runs even when the language stays the same, so a first setLocale to Hungarian, the
        // initial language, still loads Qt's translations.
        if (_texts->localeName() == u"hu") {
            auto *translator = new QTranslator;
            if (translator->load(QStringLiteral("qtbase_hu"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
                app->installTranslator(translator);
                _qtTranslator = translator;
            } else {
                delete translator;
            }
        }
        if (languageChanged) {
            // Installing a translator already posts LanguageChange; posting one
            // more makes English (no translator) behave the same way.
            QCoreApplication::postEvent(app, new QEvent(QEvent::LanguageChange));
        }
    }
    if (languageChanged) {
        Q_EMIT localeChanged();
    }
}

QLocale AppLocalizations::locale() const
{
    return QLocale(localeName());
}
