#pragma once

#include "domain/models/localized_text.h"

#include <QString>
#include <QStringList>

// The stored form of a LocalizedText's texts: one JSON object of language tag
// to text, members in the text's own order.
QString localizedTextToJson(const LocalizedText &text);

// Reads the stored form back. Text that is not JSON fails with a FormatError
// carrying the JSON reader's message; anything but a non-empty object whose
// values are all non-empty texts fails with a FormatError of `invalidMessage`.
LocalizedText localizedTextFromJson(const QString &json, const QString &fallbackLanguageCode,
                                    const QString &invalidMessage);

// Reads a stored list of texts: a non-empty JSON array of non-empty texts.
// Text that is not JSON fails with a FormatError carrying the JSON reader's
// message; anything else fails with a FormatError of `invalidMessage`.
QStringList textListFromJson(const QString &json, const QString &invalidMessage);
