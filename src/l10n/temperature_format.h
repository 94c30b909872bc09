#pragma once

#include "l10n/app_localizations.h"

#include <QLocale>
#include <QString>

// A temperature with exactly one decimal and the language's separator
// (63.5 in English, 63,5 in Hungarian), without the unit.
inline QString formatCelsius(double celsius, const AppLocalizations &texts = l10n())
{
    QLocale locale = texts.locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(celsius, 'f', 1);
}
