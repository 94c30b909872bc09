/*
 * Supplies the English and Hungarian wording for showing a content package's details, and turns a
 * stored review status into words. Each Tr gives the English text first and the Hungarian second,
 * so the order within a pair matters.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::contentPackage {

inline constexpr Tr title{"Offline content package", "Offline tartalomcsomag"};
inline constexpr Tr description{
    "These values come directly from the validated recipe catalog stored on this device.",
    "Ezek az adatok közvetlenül az eszközön tárolt, ellenőrzött receptkatalógusból származnak."};
inline constexpr Tr loading{"Reading local content information…", "Helyi tartalmi adatok beolvasása…"};
// Says only that reading the package information failed and leaves open whether recipes still
// work, so it can stand beside a usable recipe list.
inline constexpr Tr failure{
    "The local content information could not be read. Offline recipes may still be available.",
    "A helyi tartalmi adatok most nem olvashatók. Az offline receptek ettől még elérhetők lehetnek."};
inline constexpr Tr retry{"Retry", "Újrapróbálás"};
inline constexpr Tr packageId{"Package ID", "Csomagazonosító"};
inline constexpr Tr schema{"Content schema", "Tartalmi séma"};
inline constexpr Tr chapters{"Chapters", "Fejezetek"};
inline constexpr Tr recipes{"Recipes", "Receptek"};
inline constexpr Tr sourceLocale{"Source locale", "Forrásnyelv"};
inline constexpr Tr reviewStatus{"Review status", "Felülvizsgálati állapot"};
inline constexpr Tr digest{"sha256 digest", "sha256 lenyomat"};
inline constexpr Tr needsReview{"Needs editorial review", "Szerkesztői felülvizsgálatra vár"};
inline constexpr Tr reviewed{"Cookbook recipe content accepted", "A könyv recepttartalma elfogadva"};

// The review status as shown: the two known values in words, any other as stored.
inline QString reviewStatusText(const QString &status)
{
    // The match is exact and case-sensitive: "Needs_Review" passes both tests without a match and
    // comes back unchanged.
    if (status == u"needs_review") {
        return localized(needsReview);
    }
    if (status == u"reviewed") {
        return localized(reviewed);
    }
    return status;
}

} // namespace texts::contentPackage
