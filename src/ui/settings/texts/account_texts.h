/*
 * Supplies the account card's wording as English and Hungarian pairs, with one text for each
 * sign-in state and the labels of its buttons.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::account {

inline constexpr Tr title{"Account and sync", "Fiók és szinkronizálás"};
inline constexpr Tr notConfigured{"Sign-in has not been configured for this build yet.",
                                  "A bejelentkezés ehhez a buildhez még nincs konfigurálva."};
inline constexpr Tr inProgress{"Secure sign-in is in progress…", "Biztonságos bejelentkezés folyamatban…"};
// Names only the profile and favorites as synchronized, so it should change if that scope does.
inline constexpr Tr signedOut{
    "Sign in to keep your profile and favorites synchronized across devices.",
    "Jelentkezz be, hogy a profilod és a kedvenceid az eszközeid között is szinkronban maradjanak."};
// Followed by the signed-in name.
inline constexpr Tr signedInAs{"Signed in as ", "Bejelentkezve: "};
// Adds that recipes still work offline, so an account failure is not read as the whole app
// failing.
inline constexpr Tr failed{"The account service is unavailable right now. Offline recipes remain available.",
                           "A fiókszolgáltatás most nem érhető el. Az offline receptek továbbra is használhatók."};
inline constexpr Tr signIn{"Sign in", "Bejelentkezés"};
inline constexpr Tr signOut{"Sign out", "Kijelentkezés"};
inline constexpr Tr retry{"Retry", "Újrapróbálás"};

} // namespace texts::account
