/*
 * Counts a catalog's recipes and checks the written form of recipe ids.
 */
#include "domain/models/recipe_catalog.h"

int RecipeCatalog::recipeCount() const
{
    int count = 0;
    for (const RecipeChapter &chapter : chapters) {
        count += int(chapter.recipes.size());
    }
    return count;
}

bool isCanonicalRecipeId(const QString &text)
{
    // 8-4-4-4-12 lower-case hex digits, version nibble 5, variant nibble 8/9/a/b.
    if (text.size() != 36) {
        // Checked first so that the fixed positions 14 and 19 read below are in range.
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-') {
                return false;
            }
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) {
            return false;
        }
    }
    // Positions 14 and 19 open the third and fourth groups, so groups such as 592f and bc77 pass.
    const char16_t variant = text.at(19).unicode();
    return text.at(14) == u'5'
           && (variant == u'8' || variant == u'9' || variant == u'a' || variant == u'b');
}
