/*
 * Picks a text by exact language tag, trying ever more general keys.
 */
#include "domain/models/localized_text.h"

LocalizedText::LocalizedText(std::vector<Entry> values, QString fallbackLanguageCode)
    : _values(std::move(values))
    , _fallbackLanguageCode(std::move(fallbackLanguageCode))
{
}

const QString *LocalizedText::find(const QString &tag) const
{
    // The result points into _values, so it is valid only while this object lives.
    for (const auto &[key, text] : _values) {
        if (key == tag) {
            return &text;
        }
    }
    return nullptr;
}

const QString &LocalizedText::resolve(const AppLocale &locale) const
{
    if (const QString *text = find(locale.tag())) {
        return *text;
    }
    if (const QString *text = find(locale.languageCode())) {
        return *text;
    }
    if (const QString *text = find(_fallbackLanguageCode)) {
        return *text;
    }
    // Needs at least one entry: front() on an empty vector is undefined.
    return _values.front().second;
}
