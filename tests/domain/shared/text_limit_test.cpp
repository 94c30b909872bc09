#include "domain/models/text_limit.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace {

constexpr TextLengthUnit Units = TextLengthUnit::Utf16Units;
constexpr TextLengthUnit Points = TextLengthUnit::CodePoints;

// 🔥 is one code point of two UTF-16 units; é is one of each.
struct LeadingCase
{
    TextLengthUnit unit;
    qsizetype maximum;
    const char *text;
    const char *kept;
    qsizetype length; // of `text`, in `unit`
};

class TextLimitLeadingTest : public ::testing::TestWithParam<LeadingCase>
{
};

TEST_P(TextLimitLeadingTest, KeepsWholeCharactersWithinTheLimit)
{
    const LeadingCase &c = GetParam();
    const TextLimit limit{c.maximum, c.unit};

    const QString kept = limit.leading(s(c.text));

    EXPECT_EQ(kept, s(c.kept));
    EXPECT_TRUE(limit.admits(kept));
    EXPECT_EQ(limit.lengthOf(s(c.text)), c.length);
    EXPECT_FALSE(kept.contains(QChar::ReplacementCharacter));
    EXPECT_FALSE(!kept.isEmpty() && kept.back().isHighSurrogate());
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLimitLeadingTest,
                         ::testing::Values(LeadingCase{Units, 3, "abc", "abc", 3},
                                           LeadingCase{Units, 3, "abcd", "abc", 4},
                                           // the cut would fall inside the second 🔥: it goes whole
                                           LeadingCase{Units, 2, "a🔥🔥", "a", 5}, LeadingCase{Units, 3, "a🔥🔥", "a🔥", 5},
                                           LeadingCase{Units, 4, "a🔥🔥", "a🔥", 5}, LeadingCase{Units, 1, "🔥", "", 2},
                                           LeadingCase{Units, 2, "éé", "éé", 2}, LeadingCase{Points, 2, "a🔥🔥", "a🔥", 3},
                                           LeadingCase{Points, 3, "a🔥🔥", "a🔥🔥", 3},
                                           LeadingCase{Points, 1, "🔥a", "🔥", 2}, LeadingCase{Units, 0, "a", "", 1},
                                           LeadingCase{Points, 5, "", "", 0}));

TEST(TextLimitTest, AFiveThousandFlamePasteKeepsWholeFlames)
{
    const QString paste = QStringLiteral("a") + s("🔥").repeated(5000);

    const QString kept = TextLimit{500, Units}.leading(paste);

    EXPECT_EQ(kept, QStringLiteral("a") + s("🔥").repeated(249));
    EXPECT_EQ(kept.toUtf8().right(4), s("🔥").toUtf8());
    EXPECT_EQ((TextLimit{48, Points}.leading(paste)), QStringLiteral("a") + s("🔥").repeated(47));
}

struct FitCase
{
    TextLengthUnit unit;
    qsizetype maximum;
    const char *before;
    const char *after;
    qsizetype cursorAfter; // where the edit left the cursor, after what it put in
    const char *text;
    qsizetype cursor;
};

class TextLimitFitTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(TextLimitFitTest, KeepsWhatFitsOfTheInsertion)
{
    const FitCase &c = GetParam();

    const TextLimit::Edit edit = TextLimit{c.maximum, c.unit}.fit(s(c.before), s(c.after), c.cursorAfter);

    EXPECT_EQ(edit.text, s(c.text));
    EXPECT_EQ(edit.cursor, c.cursor);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLimitFitTest,
                         ::testing::Values(
                             // within the limit: as it is
                             FitCase{Units, 5, "ab", "abc", 3, "abc", 3},
                             // typing into a full field adds nothing, wherever the cursor stands
                             FitCase{Units, 3, "abc", "abxc", 3, "abc", 2}, FitCase{Units, 3, "abc", "abcd", 4, "abc", 3},
                             // among equal characters the cursor stays where the typing happened
                             FitCase{Units, 4, "aaaa", "aaaaa", 2, "aaaa", 1},
                             FitCase{Points, 2, "🔥🔥", "🔥🔥🔥", 2, "🔥🔥", 0},
                             // a paste in the middle keeps its start and the text after it
                             FitCase{Units, 5, "abc", "a12345bc", 6, "a12bc", 3},
                             FitCase{Units, 5, "abab", "ababab", 4, "abaab", 3},
                             // a paste of flames keeps whole ones only
                             FitCase{Units, 4, "a", "a🔥🔥🔥", 7, "a🔥", 3}, FitCase{Points, 4, "a", "a🔥🔥🔥🔥", 9, "a🔥🔥🔥", 7},
                             FitCase{Units, 4, "ab", "a🔥🔥b", 5, "a🔥b", 3},
                             // 🔥 and 😀 share their first unit: the shared start is not half of one
                             FitCase{Units, 3, "😀", "🔥😀", 2, "😀", 0},
                             // a selection replaced by a longer paste
                             FitCase{Units, 4, "abcd", "aXYZWd", 5, "aXYd", 3},
                             // a text set anew keeps its start, and so does one that was already too long
                             FitCase{Units, 3, "", "🔥🔥", 4, "🔥", 2}, FitCase{Units, 2, "abcd", "abcde", 5, "ab", 2}));

} // namespace
