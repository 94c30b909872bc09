#pragma once

#include "domain/models/app_locale.h"

#include <QString>

#include <utility>
#include <vector>

// A text held in several languages, keyed by language tag in insertion order.
// Whoever builds one guarantees at least one entry and no empty text.
class LocalizedText
{
public:
    using Entry = std::pair<QString, QString>; // language tag, text

    LocalizedText(std::vector<Entry> values, QString fallbackLanguageCode);

    const std::vector<Entry> &values() const { return _values; }
    const QString &fallbackLanguageCode() const { return _fallbackLanguageCode; }

    // The text for `locale`: its full tag, then its language code, then the
    // fallback language, then the first entry. Every match is exact.
    const QString &resolve(const AppLocale &locale) const;

    // The entry stored under exactly `tag`, or null.
    const QString *find(const QString &tag) const;

private:
    std::vector<Entry> _values;
    QString _fallbackLanguageCode;
};
