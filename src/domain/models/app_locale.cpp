/*
 * Turns locale tags into language, script and country parts and back again. A tag from the caller
 * or from the platform goes through fromTag, which sorts the parts by length and position, and
 * then through the constructor, which replaces a deprecated language code. Because of that
 * replacement tag() can differ from the text that was parsed: "iw_IL" comes back as "he-IL".
 */
#include "domain/models/app_locale.h"

#include <QLocale>
#include <QStringList>

QString canonicalLanguageCode(const QString &code)
{
    // Deprecated language subtags with a preferred value in the IANA registry.
    static const QHash<QString, QString> preferred = {
        {QStringLiteral("iw"), QStringLiteral("he")},  {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")},  {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},  {QStringLiteral("aam"), QStringLiteral("aas")},
        {QStringLiteral("adp"), QStringLiteral("dz")}, {QStringLiteral("aue"), QStringLiteral("ktz")},
        {QStringLiteral("ayx"), QStringLiteral("nun")}, {QStringLiteral("bjd"), QStringLiteral("drl")},
        {QStringLiteral("ccq"), QStringLiteral("rki")}, {QStringLiteral("cjr"), QStringLiteral("mom")},
        {QStringLiteral("cka"), QStringLiteral("cmr")}, {QStringLiteral("cmk"), QStringLiteral("xch")},
        {QStringLiteral("drh"), QStringLiteral("khk")}, {QStringLiteral("drw"), QStringLiteral("prs")},
        {QStringLiteral("gav"), QStringLiteral("dev")}, {QStringLiteral("hrr"), QStringLiteral("jal")},
        {QStringLiteral("ibi"), QStringLiteral("opa")}, {QStringLiteral("kgh"), QStringLiteral("kml")},
        {QStringLiteral("lcq"), QStringLiteral("ppr")}, {QStringLiteral("mst"), QStringLiteral("mry")},
        {QStringLiteral("myt"), QStringLiteral("mry")}, {QStringLiteral("sca"), QStringLiteral("hle")},
        {QStringLiteral("tie"), QStringLiteral("ras")}, {QStringLiteral("tkk"), QStringLiteral("twm")},
        {QStringLiteral("tlw"), QStringLiteral("weo")}, {QStringLiteral("tnf"), QStringLiteral("prs")},
        {QStringLiteral("ybd"), QStringLiteral("rki")}, {QStringLiteral("yma"), QStringLiteral("lrr")},
    };
    // One lookup is enough, because no replacement in the table is itself a deprecated key. The
    // match is case-sensitive, and an unlisted code comes back unchanged.
    return preferred.value(code, code);
}

AppLocale::AppLocale(const QString &languageCode, const QString &scriptCode, const QString &countryCode)
    : _language(canonicalLanguageCode(languageCode))
    , _script(scriptCode)
    , _country(countryCode)
{
}

AppLocale AppLocale::fromTag(const QString &tag)
{
    // The copy is needed because replace() edits the string in place. Afterwards "en_GB" and
    // "en-GB" split alike.
    const QStringList parts = QString(tag).replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'));
    QString language = parts.value(0);
    QString script;
    QString country;
    for (int i = 1; i < parts.size(); ++i) {
        const QString &part = parts[i];
        // A script counts only before the country: "zh-Hans-CN" gives Hans and then CN, while the
        // 1996 in "de-DE-1996" is ignored. Parts of other lengths, such as "valencia" in
        // "ca-ES-valencia", are dropped.
        if (part.size() == 4 && script.isEmpty() && country.isEmpty()) {
            script = part;
        } else if ((part.size() == 2 || part.size() == 3) && country.isEmpty()) {
            // Three characters are accepted for numeric regions, such as 419 in "es-419". Letter
            // case is kept as given.
            country = part;
        }
    }
    return AppLocale(language, script, country);
}

AppLocale AppLocale::system()
{
    // The list is in the user's order of preference, so its first entry wins.
    const QStringList languages = QLocale::system().uiLanguages();
    if (!languages.isEmpty()) {
        return fromTag(languages.first());
    }
    // This name has the form "en_US", whose underscore fromTag accepts.
    return fromTag(QLocale::system().name());
}

QString AppLocale::tag() const
{
    QString result = _language;
    if (!_script.isEmpty()) {
        result += QLatin1Char('-') + _script;
    }
    if (!_country.isEmpty()) {
        result += QLatin1Char('-') + _country;
    }
    return result;
}
