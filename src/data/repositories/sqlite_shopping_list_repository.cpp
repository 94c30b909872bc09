#include "data/repositories/sqlite_shopping_list_repository.h"

#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/local/shopping_list_table.h"
#include "data/repositories/localized_text_json.h"

#include <QCryptographicHash>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <tuple>
#include <vector>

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

// A row with what places it in the list: unchecked rows first, then by the
// second it was added (as stored), then in the order written (rowid).
struct PlacedShoppingRow
{
    ShoppingListItemRow row;
    qint64 rowId = 0;
    qint64 addedSecond = 0;
};

bool placedBefore(const PlacedShoppingRow &a, const PlacedShoppingRow &b)
{
    return std::tuple(a.row.isChecked, a.addedSecond, a.rowId) < std::tuple(b.row.isChecked, b.addedSecond, b.rowId);
}

// An instant as it reads back from the table (whole seconds).
QDateTime storedInstant(const QDateTime &instant)
{
    return secondsToInstant(instantToSeconds(instant));
}

// What tells whether anything but the store's own writes reached the file:
// the rows changed through the one connection every opener of the file
// shares, and the version other connections' commits advance.
struct FileStamp
{
    qint64 changes = -1;
    qint64 dataVersion = -1;

    bool operator==(const FileStamp &) const = default;
};

FileStamp fileStamp(SqlExecutor &tx)
{
    const SqlRows changes = tx.select("SELECT total_changes()");
    const SqlRows version = tx.select("PRAGMA data_version");
    return {changes.front().at(0).toInteger(), version.front().at(0).toInteger()};
}

} // namespace

// The table's rows in the list's order, as the store last read or wrote
// them; lives on the database's worker. A write of the store that finds the
// file as the rows were left changes just the rows it wrote; anything else
// (another writer, a failed step) drops them, and the next list reads and
// sorts the table again. Before a list is made from kept rows, the rows the
// store wrote since it last looked are read back by their keys: a
// transaction whose commit failed left the file as it was.
class ShoppingListRows
{
public:
    // The grouped list, from the kept rows when the file still agrees with them.
    ShoppingListEntries entries(SqlExecutor &tx)
    {
        if (!_valid || fileStamp(tx) != _stamp || !writesLanded(tx)) {
            reload(tx);
        }
        return group();
    }

    // Before a write: whether the kept rows are the file's, so the write may change them in place.
    bool follow(SqlExecutor &tx)
    {
        _valid = _valid && fileStamp(tx) == _stamp;
        return _valid;
    }

    // The rows of `key` checked or unchecked at `now`; `changed` rows were written.
    void setChecked(SqlExecutor &tx, const QString &key, bool checked, const QDateTime &now, qint64 changed)
    {
        std::vector<PlacedShoppingRow> moved;
        std::erase_if(_rows, [&](PlacedShoppingRow &placed) {
            if (placed.row.normalizedKey != key) {
                return false;
            }
            placed.row.isChecked = checked;
            placed.row.updatedAtUtc = storedInstant(now);
            _written.append(placed.row.itemId);
            moved.push_back(std::move(placed));
            return true;
        });
        if (qint64(moved.size()) != changed) {
            _valid = false;
            return;
        }
        place(std::move(moved));
        wrote(tx);
    }

    // The rows that `matches` removed; `changed` rows were deleted.
    template<typename Matches>
    void remove(SqlExecutor &tx, Matches matches, qint64 changed)
    {
        const auto removed = std::erase_if(_rows, matches);
        if (qint64(removed) != changed) {
            _valid = false;
            return;
        }
        wrote(tx);
    }

    // Rows just inserted (`rowId` their rowids, in the order written).
    void insert(SqlExecutor &tx, std::vector<PlacedShoppingRow> rows)
    {
        for (PlacedShoppingRow &placed : rows) {
            // A rowid is taken as later than every earlier row's only when it is.
            if (placed.rowId <= _lastRowId) {
                _valid = false;
                return;
            }
            _lastRowId = placed.rowId;
            placed.addedSecond = instantToSeconds(placed.row.addedAtUtc);
            placed.row.addedAtUtc = storedInstant(placed.row.addedAtUtc);
            placed.row.updatedAtUtc = storedInstant(placed.row.updatedAtUtc);
            _written.append(placed.row.itemId);
        }
        place(std::move(rows));
        wrote(tx);
    }

    // The row `itemId` rewritten by `change`; its place stays.
    template<typename Change>
    void rewrite(SqlExecutor &tx, const QString &itemId, Change change)
    {
        const auto found = std::find_if(_rows.begin(), _rows.end(),
                                        [&](const PlacedShoppingRow &placed) { return placed.row.itemId == itemId; });
        if (found == _rows.end()) {
            _valid = false;
            return;
        }
        change(found->row);
        found->row.updatedAtUtc = storedInstant(found->row.updatedAtUtc);
        _written.append(found->row.itemId);
        wrote(tx);
    }

private:
    void wrote(SqlExecutor &tx) { _stamp = fileStamp(tx); }

    // `rows` put in their places among the others.
    void place(std::vector<PlacedShoppingRow> rows)
    {
        std::stable_sort(rows.begin(), rows.end(), placedBefore);
        std::vector<PlacedShoppingRow> merged;
        merged.reserve(_rows.size() + rows.size());
        std::merge(std::make_move_iterator(_rows.begin()), std::make_move_iterator(_rows.end()),
                   std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
                   std::back_inserter(merged), placedBefore);
        _rows = std::move(merged);
    }

    // Whether the file holds as many rows as kept and each row written since reads back as kept.
    bool writesLanded(SqlExecutor &tx)
    {
        const SqlRows count = tx.select("SELECT COUNT(*) FROM shopping_list_items");
        if (count.front().at(0).toInteger() != qint64(_rows.size())) {
            return false;
        }
        if (_written.isEmpty()) {
            return true;
        }
        QHash<QString, const ShoppingListItemRow *> kept;
        kept.reserve(qsizetype(_rows.size()));
        for (const PlacedShoppingRow &placed : _rows) {
            kept.insert(placed.row.itemId, &placed.row);
        }
        for (const QString &itemId : std::as_const(_written)) {
            const ShoppingListItemRow *row = kept.value(itemId);
            const auto stored = tx.selectFirst<ShoppingListItemsTable>("WHERE item_id = ?", {itemId});
            if (bool(row) != stored.has_value() || (row && *row != *stored)) {
                return false;
            }
        }
        _written.clear();
        return true;
    }

    void reload(SqlExecutor &tx)
    {
        _valid = false;
        _rows.clear();
        _written.clear();
        _titles.clear();
        _lastRowId = 0;
        // rowid last: rows added in one second keep the order they were written in.
        const SqlRows rows =
            tx.select("SELECT *, rowid FROM shopping_list_items ORDER BY is_checked ASC, added_at_utc ASC, rowid ASC");
        const auto rowIdColumn = qsizetype(ShoppingListItemsTable::schema().columns.size());
        _rows.reserve(rows.size());
        for (const SqlRow &row : rows) {
            PlacedShoppingRow placed{readRow<ShoppingListItemsTable>(row), row.at(rowIdColumn).toInteger(), 0};
            placed.addedSecond = instantToSeconds(placed.row.addedAtUtc);
            _lastRowId = std::max(_lastRowId, placed.rowId);
            _rows.push_back(std::move(placed));
        }
        _stamp = fileStamp(tx);
        _valid = true;
    }

    // One entry per key, in the order of the key's first row.
    ShoppingListEntries group()
    {
        ShoppingListEntries entries;
        entries.reserve(qsizetype(_rows.size()));
        QHash<QString, qsizetype> indexOfKey;
        indexOfKey.reserve(qsizetype(_rows.size()));
        // Per entry, the recipes that gave it a source (few per line).
        std::vector<QStringList> recipesOf;
        recipesOf.reserve(_rows.size());
        for (const PlacedShoppingRow &placed : _rows) {
            const ShoppingListItemRow &row = placed.row;
            auto found = indexOfKey.constFind(row.normalizedKey);
            if (found == indexOfKey.constEnd()) {
                found = indexOfKey.insert(row.normalizedKey, entries.size());
                entries.append(ShoppingListEntry{.normalizedKey = row.normalizedKey,
                                                 .rawText = row.rawText,
                                                 .isChecked = true,
                                                 .isManual = false,
                                                 .sources = {}});
                recipesOf.emplace_back();
            }
            ShoppingListEntry &entry = entries[*found];
            entry.isChecked = entry.isChecked && row.isChecked;
            entry.isManual = entry.isManual || row.isManual;
            if (row.isManual) {
                continue;
            }
            QStringList &recipes = recipesOf[std::size_t(*found)];
            if (!recipes.contains(row.recipeId)) {
                recipes.append(row.recipeId);
                entry.sources.append(ShoppingListSource{title(row)});
            }
        }
        return entries;
    }

    // A recipe's lines all carry its title: it is read once.
    const LocalizedText &title(const ShoppingListItemRow &row)
    {
        const QString titleKey = row.recipeTitleJson + QChar(u'\0') + row.recipeTitleFallbackLanguageCode;
        auto found = _titles.constFind(titleKey);
        if (found == _titles.cend()) {
            found = _titles.insert(titleKey, localizedTextFromJson(row.recipeTitleJson,
                                                                   row.recipeTitleFallbackLanguageCode,
                                                                   invalidTitleMessage));
        }
        return *found;
    }

    bool _valid = false;
    FileStamp _stamp;
    std::vector<PlacedShoppingRow> _rows;
    qint64 _lastRowId = 0;
    // The rows written since the list was last made (read back before it is made again).
    QStringList _written;
    QHash<QString, LocalizedText> _titles;
};

SqliteShoppingListRepository::SqliteShoppingListRepository(std::shared_ptr<PyrelloDatabase> database,
                                                           std::shared_ptr<Clock> clock)
    : _database(std::move(database))
    , _clock(std::move(clock))
    , _rows(std::make_shared<ShoppingListRows>())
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
    auto watch = _database->watch(TableId::ShoppingListItems,
                                  [rows = _rows](SqlExecutor &tx) { return rows->entries(tx); });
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
    auto write = _database->transaction([kept = std::move(kept), now, rows = _rows](SqlExecutor &tx) {
        const bool follow = rows->follow(tx);
        int count = 0;
        std::vector<PlacedShoppingRow> added;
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
                if (tx.insert(row, InsertMode::OrIgnore) == 0) {
                    continue;
                }
                ++count;
                if (follow) {
                    added.push_back({row, tx.lastInsertRowId(), 0});
                }
            }
        }
        if (follow) {
            rows->insert(tx, std::move(added));
        }
        return count;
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
    auto write = _database->transaction([display, key, now, rows = _rows](SqlExecutor &tx) {
        const bool follow = rows->follow(tx);
        if (tx.selectFirst<ShoppingListItemsTable>("WHERE recipe_id = ? AND normalized_key = ?",
                                                   {manualRecipeId, key})) {
            return false;
        }
        const ShoppingListItemRow row{.itemId = itemId(manualOwner, key),
                                      .recipeId = manualRecipeId,
                                      .recipeTitleJson = manualTitleJson,
                                      .recipeTitleFallbackLanguageCode = manualFallbackLanguage,
                                      .rawText = display,
                                      .normalizedKey = key,
                                      .isManual = true,
                                      .isChecked = false,
                                      .addedAtUtc = now,
                                      .updatedAtUtc = now};
        const qint64 added = tx.insert(row, InsertMode::OrIgnore);
        if (follow) {
            std::vector<PlacedShoppingRow> placed;
            if (added == 1) {
                placed.push_back({row, tx.lastInsertRowId(), 0});
            }
            rows->insert(tx, std::move(placed));
        }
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
    auto write = _database->transaction([oldKey, newKey, display, now, rows = _rows](SqlExecutor &tx) {
        const bool follow = rows->follow(tx);
        const auto found =
            tx.selectFirst<ShoppingListItemsTable>("WHERE is_manual = 1 AND normalized_key = ?", {oldKey});
        if (!found) {
            return false;
        }
        if (tx.selectFirst<ShoppingListItemsTable>("WHERE is_manual = 1 AND normalized_key = ? AND item_id <> ?",
                                                   {newKey, found->itemId})) {
            return false;
        }
        const QString newId = itemId(manualOwner, newKey);
        const qint64 changed = tx.update(
            ShoppingListItemsCompanion{.itemId = newId, .rawText = display, .normalizedKey = newKey, .updatedAtUtc = now},
            "WHERE item_id = ?", {found->itemId});
        if (follow && changed == 1) {
            rows->rewrite(tx, found->itemId, [&](ShoppingListItemRow &row) {
                row.itemId = newId;
                row.rawText = display;
                row.normalizedKey = newKey;
                row.updatedAtUtc = now;
            });
        }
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
    const QDateTime now = _clock->nowUtc();
    auto write = _database->read([key, checked, now, rows = _rows](SqlExecutor &tx) {
        const bool follow = rows->follow(tx);
        const qint64 changed = tx.update(ShoppingListItemsCompanion{.isChecked = checked, .updatedAtUtc = now},
                                         "WHERE normalized_key = ?", {key});
        if (follow) {
            rows->setChecked(tx, key, checked, now, changed);
        }
    });
    co_await std::move(write);
}

QCoro::Task<> SqliteShoppingListRepository::deleteEntry(QString normalizedKey)
{
    const QString key = normalizeShoppingListKey(normalizedKey);
    if (key.isEmpty()) {
        co_return;
    }
    auto write = _database->read([key, rows = _rows](SqlExecutor &tx) {
        const bool follow = rows->follow(tx);
        const qint64 changed = tx.deleteWhere<ShoppingListItemsTable>("WHERE normalized_key = ?", {key});
        if (follow) {
            rows->remove(
                tx, [&key](const PlacedShoppingRow &placed) { return placed.row.normalizedKey == key; }, changed);
        }
    });
    co_await std::move(write);
}

QCoro::Task<> SqliteShoppingListRepository::clearChecked()
{
    auto write = _database->read([rows = _rows](SqlExecutor &tx) {
        const bool follow = rows->follow(tx);
        const qint64 changed = tx.deleteWhere<ShoppingListItemsTable>("WHERE is_checked = 1");
        if (follow) {
            rows->remove(tx, [](const PlacedShoppingRow &placed) { return placed.row.isChecked; }, changed);
        }
    });
    co_await std::move(write);
}

QCoro::Task<> SqliteShoppingListRepository::clearAll()
{
    auto write = _database->read([rows = _rows](SqlExecutor &tx) {
        const bool follow = rows->follow(tx);
        const qint64 changed = tx.deleteWhere<ShoppingListItemsTable>("");
        if (follow) {
            rows->remove(tx, [](const PlacedShoppingRow &) { return true; }, changed);
        }
    });
    co_await std::move(write);
}
