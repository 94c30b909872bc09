/*
 * Checks small values shared across the app: text resolved by locale, locale tags, the account key
 * of a session, preferences, and the choice of interface language. The tests do not share state,
 * but the later ones lean on the rules of AppLocale, whose canonical language codes decide which
 * text or translation is found.
 */
#include "domain/models/app_locale.h"
#include "domain/models/app_preferences.h"
#include "domain/models/auth_session.h"
#include "domain/models/localized_text.h"
#include "l10n/app_localizations.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace {

struct ResolveCase
{
    std::vector<LocalizedText::Entry> values;
    const char *fallback;
    const char *locale;
    const char *expected;
};

class LocalizedTextResolveTest : public ::testing::TestWithParam<ResolveCase>
{
};

// The rows cover the four steps in order. With entries en-GB and en, the locale en-US takes the
// plain en entry, not the other region's. With he and en, the locale iw finds the he text because
// fromTag canonicalises the code first; otherwise the fallback en would win.
TEST_P(LocalizedTextResolveTest, TriesTagThenLanguageThenFallbackThenFirst)
{
    const ResolveCase &c = GetParam();
    const LocalizedText text(c.values, s(c.fallback));
    EXPECT_EQ(text.resolve(AppLocale::fromTag(s(c.locale))), s(c.expected));
}

const std::vector<LocalizedText::Entry> huEn = {{s("hu"), s("magyar")}, {s("en"), s("english")}};
const std::vector<LocalizedText::Entry> gbEn = {{s("en-GB"), s("british")}, {s("en"), s("english")}};

INSTANTIATE_TEST_SUITE_P(Cases, LocalizedTextResolveTest,
                         ::testing::Values(ResolveCase{huEn, "hu", "en", "english"},
                                           ResolveCase{huEn, "hu", "en-GB", "english"},
                                           ResolveCase{huEn, "hu", "de", "magyar"},
                                           ResolveCase{gbEn, "hu", "en-GB", "british"},
                                           ResolveCase{gbEn, "hu", "en-US", "english"},
                                           ResolveCase{{{s("en"), s("only")}}, "hu", "hu", "only"},
                                           ResolveCase{{{s("he"), s("shalom")}, {s("en"), s("hi")}}, "en", "iw",
                                                       "shalom"}));

// Underscores are read as separators but written as hyphens, and a deprecated language is replaced
// while its region stays: iw-IL becomes he-IL.
TEST(AppLocaleTest, ParsesTagsAndCanonicalisesDeprecatedLanguages)
{
    EXPECT_EQ(AppLocale::fromTag(s("zh-Hans-CN")).tag(), s("zh-Hans-CN"));
    EXPECT_EQ(AppLocale::fromTag(s("en_US")).tag(), s("en-US"));
    EXPECT_EQ(AppLocale::fromTag(s("iw-IL")).tag(), s("he-IL"));
    EXPECT_EQ(AppLocale(s("mo")).languageCode(), s("ro"));
    EXPECT_EQ(AppLocale(s("en")).tag(), s("en"));
}

// Sessions can differ as values and still share a key, so a new display name keeps the same
// account scope. The issuer is compared as written: a trailing slash gives another key.
TEST(AuthSessionTest, ScopeKeyDependsOnIssuerAndSubjectOnly)
{
    const AuthSession a{s("https://id.example"), s("user-1"), s("Anna"), std::nullopt};
    const AuthSession b{s("https://id.example"), s("user-1"), s("Anna K."), std::nullopt};
    const AuthSession slash{s("https://id.example/"), s("user-1"), s("Anna"), std::nullopt};

    EXPECT_NE(a, b);
    EXPECT_EQ(a.accountScopeKey(), b.accountScopeKey());
    EXPECT_NE(a.accountScopeKey(), slash.accountScopeKey());
    // A SHA-256 digest is 32 bytes, hence 64 hexadecimal digits.
    EXPECT_EQ(a.accountScopeKey().size(), 64);
    // sha256("i\0s")
    EXPECT_EQ((AuthSession{s("i"), s("s"), {}, {}}.accountScopeKey()), s("c424abd7460b11312abc9e20dca9fa8afef53c5db9a35050ed64b15ae13b87a4"));
}

TEST(AppPreferencesTest, EqualityCoversLocaleAndTheme)
{
    const AppPreferences defaults;
    const AppPreferences hu{s("hu"), AppThemePreference::System};
    const AppPreferences huDark{s("hu"), AppThemePreference::Dark};

    EXPECT_NE(hu, defaults);
    EXPECT_NE(hu, huDark);
    EXPECT_EQ(hu, (AppPreferences{s("hu"), AppThemePreference::System}));
    EXPECT_EQ(appThemePreferenceFromName(s("dark")), AppThemePreference::Dark);
    // Names are matched by case; an unknown one gives nullopt, not a default.
    EXPECT_EQ(appThemePreferenceFromName(s("Dark")), std::nullopt);
}

TEST(AppLocalizationsTest, SupportsEnglishAndHungarianOnly)
{
    for (const char *tag : {"en", "en-US", "hu", "hu-HU"}) {
        EXPECT_TRUE(isSupportedLocale(AppLocale::fromTag(s(tag)))) << tag;
    }
    EXPECT_FALSE(isSupportedLocale(AppLocale::fromTag(s("de"))));
    try {
        // The error quotes the full tag, region included, although support depends on the
        // language.
        lookupAppLocalizations(AppLocale::fromTag(s("de-AT")));
        FAIL();
    } catch (const UnsupportedLocaleError &error) {
        EXPECT_EQ(error.message(), s("AppLocalizations.delegate failed to load unsupported locale \"de-AT\"."));
    }
}

TEST(AppLocalizationsTest, RatingCaptionAndInterfaceLocale)
{
    EXPECT_EQ(AppLocalizationsEn().cookLogRatingValue(4), s("4 of 5 flames"));
    EXPECT_EQ(AppLocalizationsHu().cookLogRatingValue(4), s("4 / 5 láng"));
    // Without a first argument the second decides, and an unsupported language falls back to
    // Hungarian, not English. A first argument wins over the second.
    EXPECT_EQ(resolveInterfaceLocale(std::nullopt, AppLocale(s("de"))).languageCode(), s("hu"));
    EXPECT_EQ(resolveInterfaceLocale(std::nullopt, AppLocale::fromTag(s("en-GB"))).languageCode(), s("en"));
    EXPECT_EQ(resolveInterfaceLocale(s("en"), AppLocale(s("hu"))).languageCode(), s("en"));
}

} // namespace
