/*
 * Checks that a collection name is trimmed, has inner runs of white space collapsed to one space,
 * and is accepted if 1 to 48 UTF-16 units remain. Each row runs through both ways of making a
 * name: tryCreate answers a broken rule with an empty optional, create with an ArgumentError.
 */
#include "core/errors.h"
#include "domain/models/recipe_collection_name.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The expected name is the normalised text, not the input.
struct NameCase
{
    QString text;
    std::optional<QString> name; // none: the text breaks the rule
};

class RecipeCollectionNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(RecipeCollectionNameTest, TrimsCollapsesWhitespaceAndCountsUtf16Units)
{
    const NameCase &c = GetParam();

    const std::optional<RecipeCollectionName> name = RecipeCollectionName::tryCreate(c.text);

    if (c.name) {
        // Stops here on failure, since the next line dereferences the optional.
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(name->value(), *c.name);
        EXPECT_EQ(RecipeCollectionName::create(c.text), *name);
        EXPECT_EQ(RecipeCollectionName::create(name->value()), *name); // normalising twice changes nothing
    } else {
        EXPECT_FALSE(name.has_value());
        try {
            RecipeCollectionName::create(c.text);
            // Reached only if create returned instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), QStringLiteral("name"));
            EXPECT_EQ(error.message(), QStringLiteral("must contain 1-48 characters"));
        }
    }
}

// Lengths that meet the limit after normalising: 47 letters, one collapsed space and "c" make 49
// units and fail, while 46 letters and a two-unit flame make exactly 48 and pass.
const QString a47(47, QLatin1Char('a'));
const QString a48(48, QLatin1Char('a'));

INSTANTIATE_TEST_SUITE_P(
    Cases, RecipeCollectionNameTest,
    ::testing::Values(
        NameCase{QStringLiteral("Summer grill"), QStringLiteral("Summer grill")},
        NameCase{QStringLiteral("  Grill \t night\n\u00a0 out "), QStringLiteral("Grill night out")},
        // U+FEFF, U+3000 and U+2028 are white space here; U+0085 and U+200B are not.
        NameCase{QStringLiteral("\ufeffA\u3000\u2028B\ufeff"), QStringLiteral("A B")},
        NameCase{QStringLiteral("\u0085"), QStringLiteral("\u0085")},
        NameCase{QStringLiteral("a\u200bb"), QStringLiteral("a\u200bb")},
        NameCase{QString(), std::nullopt},
        NameCase{QStringLiteral(" \t\r\n\ufeff\u00a0"), std::nullopt},
        // 48 units after normalising, however long the text was.
        NameCase{QStringLiteral("   ") + a48 + QStringLiteral("\t\t"), a48},
        NameCase{QStringLiteral("  ") + a47 + QStringLiteral("  \t c"), std::nullopt},
        NameCase{a48 + QStringLiteral("b"), std::nullopt},
        // A character outside the basic plane counts as two units.
        NameCase{QString(46, QLatin1Char('a')) + QStringLiteral("\U0001F525"),
                 QString(46, QLatin1Char('a')) + QStringLiteral("\U0001F525")},
        NameCase{a47 + QStringLiteral("\U0001F525"), std::nullopt}));

} // namespace
