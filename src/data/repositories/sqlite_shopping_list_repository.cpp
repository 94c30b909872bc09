#include "data/repositories/sqlite_shopping_list_repository.h"

#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/local/shopping_list_table.h"
#include "data/repositories/localized_text_json.h"

#include <QCryptographicHash>
#include <QHash>

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

namespace {

const QString manualRecipeId = QStringLiteral("__manual__");
const QString manualOwner = QStringLiteral("manual");
const QString manualTitleJson = QString::fromUtf8(R"({"hu":"Kézi tétel","en":"Manual item"})");
const QString manualFallbackLanguage = QStringLiteral("hu");
const QString invalidTitleMessage = QStringLiteral("Stored shopping-list title is invalid.");

bool fitsLimit(const QString &text)
{
    return text.size() <= shoppingListTextLimit;
}

qint64 countRows(SqlExecutor &tx)
{
    const SqlRows rows = tx.select("SELECT COUNT(item_id) FROM shopping_list_items");
    return rows.empty() ? 0 : rows.front().at(0).toInteger();
}

// One recipe's lines to add: the first display form of each non-empty key.
struct RecipeLines
{
    ShoppingListItemRow prototype;
    std::vector<std::pair<QString, QString>> lines; // display form, key
};

std::vector<RecipeLines> collectLines(const std::vector<RecipeDetail> &recipes)
{
    std::vector<RecipeLines> kept;
    for (const RecipeDetail &recipe : recipes) {
        RecipeLines entry;
        QSet<QString> seen;
        for (const QString &line : recipe.ingredients) {
            const QString display = shoppingListDisplayText(line);
            const QString key = display.toLower();
            if (key.isEmpty() || seen.contains(key)) {
                continue;
            }
            seen.insert(key);
            entry.lines.emplace_back(display, key);
        }
        if (entry.lines.empty()) {
            continue;
        }
        entry.prototype.recipeId = recipe.id;
        entry.prototype.recipeTitleJson = localizedTextToJson(recipe.title);
        entry.prototype.recipeTitleFallbackLanguageCode = recipe.title.fallbackLanguageCode();
        kept.push_back(std::move(entry));
    }
    return kept;
}

ShoppingListEntries groupEntries(const std::vector<ShoppingListItemRow> &rows)
{
    ShoppingListEntries entries;
    QHash<QString, qsizetype> indexOfKey;
    QHash<QString, QSet<QString>> recipesOfKey;
    QHash<QString, LocalizedText> titles;
    for (const ShoppingListItemRow &row : rows) {
        auto found = indexOfKey.constFind(row.normalizedKey);
        if (found == indexOfKey.constEnd()) {
            found = indexOfKey.insert(row.normalizedKey, entries.size());
            entries.append(ShoppingListEntry{.normalizedKey = row.normalizedKey,
                                             .rawText = row.rawText,
                                             .isChecked = true,
                                             .isManual = false,
                                             .sources = {}});
        }
        ShoppingListEntry &entry = entries[*found];
        entry.isChecked = entry.isChecked && row.isChecked;
        entry.isManual = entry.isManual || row.isManual;
        if (row.isManual) {
            continue;
        }
        QSet<QString> &recipes = recipesOfKey[row.normalizedKey];
        if (!recipes.contains(row.recipeId)) {
            recipes.insert(row.recipeId);
            // A recipe's lines all carry its title: it is read once per list.
            const QString titleKey = row.recipeTitleJson + QChar(u'\0') + row.recipeTitleFallbackLanguageCode;
            auto title = titles.constFind(titleKey);
            if (title == titles.cend()) {
                title = titles.insert(titleKey, localizedTextFromJson(row.recipeTitleJson,
                                                                      row.recipeTitleFallbackLanguageCode,
                                                                      invalidTitleMessage));
            }
            entry.sources.append(ShoppingListSource{*title});
        }
    }
    return entries;
}

} // namespace

SqliteShoppingListRepository::SqliteShoppingListRepository(std::shared_ptr<PyrelloDatabase> database,
                                                           std::shared_ptr<Clock> clock)
    : _database(std::move(database))
    , _clock(std::move(clock))
{
}

QString SqliteShoppingListRepository::itemId(const QString &owner, const QString &key)
{
    const QString source = owner + QChar(u'\0') + key;
    return QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha256).toHex());
}

Subscription SqliteShoppingListRepository::watchEntries(QObject *context,
                                                        std::function<void(ShoppingListEntries)> onEntries,
                                                        std::function<void(std::exception_ptr)> onError)
{
    // rowid last: rows added in one second keep the order they were written in.
    auto watch = _database->watch(TableId::ShoppingListItems, [](SqlExecutor &tx) {
        return groupEntries(
            tx.selectRows<ShoppingListItemsTable>("ORDER BY is_checked ASC, added_at_utc ASC, rowid ASC"));
    });
    auto subscription =
        std::make_shared<WatchSubscription>(watch.listen(context, std::move(onEntries), std::move(onError)));
    return Subscription([subscription] { subscription->cancel(); });
}

QCoro::Task<int> SqliteShoppingListRepository::addRecipes(std::vector<RecipeDetail> recipes)
{
    std::vector<RecipeLines> kept = collectLines(recipes);
    if (kept.empty()) {
        co_return 0;
    }
    const QDateTime now = _clock->nowUtc();
    auto write = _database->transaction([kept = std::move(kept), now](SqlExecutor &tx) {
        const qint64 before = countRows(tx);
        for (const RecipeLines &recipe : kept) {
            ShoppingListItemRow row = recipe.prototype;
            row.isManual = false;
            row.isChecked = false;
            row.addedAtUtc = now;
            row.updatedAtUtc = now;
            for (const auto &[display, key] : recipe.lines) {
                row.itemId = itemId(row.recipeId, key);
                row.rawText = display;
                row.normalizedKey = key;
                tx.insert(row, InsertMode::OrIgnore);
            }
        }
        return int(countRows(tx) - before);
    });
    co_return co_await std::move(write);
}

QCoro::Task<bool> SqliteShoppingListRepository::addManualItem(QString text)
{
    const QString display = shoppingListDisplayText(text);
    const QString key = display.toLower();
    if (key.isEmpty() || !fitsLimit(display) || !fitsLimit(key)) {
        co_return false;
    }
    const QDateTime now = _clock->nowUtc();
    auto write = _database->transaction([display, key, now](SqlExecutor &tx) {
        if (tx.selectFirst<ShoppingListItemsTable>("WHERE recipe_id = ? AND normalized_key = ?",
                                                   {manualRecipeId, key})) {
            return false;
        }
        tx.insert(ShoppingListItemRow{.itemId = itemId(manualOwner, key),
                                      .recipeId = manualRecipeId,
                                      .recipeTitleJson = manualTitleJson,
                                      .recipeTitleFallbackLanguageCode = manualFallbackLanguage,
                                      .rawText = display,
                                      .normalizedKey = key,
                                      .isManual = true,
                                      .isChecked = false,
                                      .addedAtUtc = now,
                                      .updatedAtUtc = now},
                  InsertMode::OrIgnore);
        return true;
    });
    co_return co_await std::move(write);
}

QCoro::Task<bool> SqliteShoppingListRepository::renameManualItem(QString normalizedKey, QString text)
{
    const QString oldKey = normalizeShoppingListKey(normalizedKey);
    const QString display = shoppingListDisplayText(text);
    const QString newKey = display.toLower();
    if (oldKey.isEmpty() || newKey.isEmpty() || !fitsLimit(display) || !fitsLimit(newKey)) {
        co_return false;
    }
    const QDateTime now = _clock->nowUtc();
    auto write = _database->transaction([oldKey, newKey, display, now](SqlExecutor &tx) {
        const auto found =
            tx.selectFirst<ShoppingListItemsTable>("WHERE is_manual = 1 AND normalized_key = ?", {oldKey});
        if (!found) {
            return false;
        }
        if (tx.selectFirst<ShoppingListItemsTable>("WHERE is_manual = 1 AND normalized_key = ? AND item_id <> ?",
                                                   {newKey, found->itemId})) {
            return false;
        }
        const qint64 changed = tx.update(ShoppingListItemsCompanion{.itemId = itemId(manualOwner, newKey),
                                                                    .rawText = display,
                                                                    .normalizedKey = newKey,
                                                                    .updatedAtUtc = now},
                                         "WHERE item_id = ?", {found->itemId});
        return changed == 1;
    });
    co_return co_await std::move(write);
}

QCoro::Task<> SqliteShoppingListRepository::setChecked(QString normalizedKey, bool checked)
{
    const QString key = normalizeShoppingListKey(normalizedKey);
    if (key.isEmpty()) {
        co_return;
    }
    auto write = _database->update(ShoppingListItemsCompanion{.isChecked = checked, .updatedAtUtc = _clock->nowUtc()},
                                   "WHERE normalized_key = ?", {key});
    co_await std::move(write);
}

QCoro::Task<> SqliteShoppingListRepository::deleteEntry(QString normalizedKey)
{
    const QString key = normalizeShoppingListKey(normalizedKey);
    if (key.isEmpty()) {
        co_return;
    }
    auto write = _database->deleteWhere<ShoppingListItemsTable>("WHERE normalized_key = ?", {key});
    co_await std::move(write);
}

QCoro::Task<> SqliteShoppingListRepository::clearChecked()
{
    auto write = _database->deleteWhere<ShoppingListItemsTable>("WHERE is_checked = 1");
    co_await std::move(write);
}

QCoro::Task<> SqliteShoppingListRepository::clearAll()
{
    auto write = _database->deleteWhere<ShoppingListItemsTable>("");
    co_await std::move(write);
}
