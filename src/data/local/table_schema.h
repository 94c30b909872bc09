#pragma once

#include "data/local/sql_value.h"

#include <QDateTime>
#include <QString>

#include <bit>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

// The 29 tables, in creation order.
enum class TableId : quint8 {
    FavoriteStates,
    PendingFavoriteOperations,
    AppMetadata,
    AppPreferences,
    RecipeCollections,
    RecipeCollectionItems,
    PendingRecipeCollectionOperations,
    RecipeMediaManifests,
    ActiveCookSessions,
    ActiveCookTimers,
    ActiveCookProbeSamples,
    CookLogEntries,
    CookLogProbeSamples,
    CookLogPhotos,
    ShoppingListItems,
    CookPreflightChecks,
    TimingPlans,
    GrillEvents,
    GrillEventItems,
    GrillEventPreparationStations,
    GrillEventGrills,
    GrillEventGrillZoneTargets,
    GrillEventRecipeAssignments,
    GrillEventStepChecks,
    PendingGrillEventOperations,
    GrillEventConflicts,
    CachedAccountProfiles,
    PendingAccountProfileUpdates,
    GrillProfiles,
};

inline constexpr int tableCount = 29;
static_assert(tableCount == int(TableId::GrillProfiles) + 1, "tableCount counts every TableId");

// The most columns one table may have: the statement cache keys a generated
// statement by one bit per column (see SqlExecutor).
inline constexpr std::size_t maxColumnsPerTable = 48;

// A set of tables: what a write touched, what a watched query reads.
class TableSet
{
    using Bits = quint32;
    static_assert(tableCount <= int(sizeof(Bits) * 8), "TableSet keeps one bit per table");

public:
    constexpr TableSet() = default;
    constexpr TableSet(TableId table) : _bits(bit(table)) {}
    constexpr TableSet(std::initializer_list<TableId> tables)
    {
        for (TableId table : tables) {
            _bits |= bit(table);
        }
    }

    constexpr bool isEmpty() const { return _bits == 0; }
    constexpr bool contains(TableId table) const { return (_bits & bit(table)) != 0; }
    constexpr bool intersects(TableSet other) const { return (_bits & other._bits) != 0; }
    constexpr int size() const { return std::popcount(_bits); }
    constexpr TableSet &operator|=(TableSet other)
    {
        _bits |= other._bits;
        return *this;
    }
    constexpr friend TableSet operator|(TableSet a, TableSet b) { return a |= b; }
    constexpr bool operator==(const TableSet &) const = default;

    template<typename F>
    void forEach(F &&f) const
    {
        for (int i = 0; i < tableCount; ++i) {
            if (_bits & bit(TableId(i))) {
                f(TableId(i));
            }
        }
    }

private:
    static constexpr Bits bit(TableId table) { return Bits(1) << unsigned(table); }

    Bits _bits = 0;
};

// How a column's values are stored (see the value kinds of the schema).
enum class ValueKind : quint8 { Text, Integer, Boolean, DateTime };

// What a column declares besides its name and kind.
struct ColumnOptions
{
    const char *defaultLiteral = nullptr; // SQL literal: 0, 1, 'system'
    const char *constraint = nullptr;     // "UNIQUE", "REFERENCES …"
    int minLength = -1;                   // UTF-16 units; checked before writes only
    int maxLength = -1;
    bool lengthInCodePoints = false; // the bounds count Unicode code points instead
    bool autoIncrementKey = false; // "PRIMARY KEY AUTOINCREMENT"

    constexpr ColumnOptions operator|(ColumnOptions other) const
    {
        ColumnOptions merged = *this;
        if (other.defaultLiteral) merged.defaultLiteral = other.defaultLiteral;
        if (other.constraint) merged.constraint = other.constraint;
        if (other.minLength >= 0) merged.minLength = other.minLength;
        if (other.maxLength >= 0) merged.maxLength = other.maxLength;
        merged.lengthInCodePoints = merged.lengthInCodePoints || other.lengthInCodePoints;
        merged.autoIncrementKey = merged.autoIncrementKey || other.autoIncrementKey;
        return merged;
    }
};

namespace column {
constexpr ColumnOptions plain() { return {}; }
constexpr ColumnOptions defaultsTo(const char *literal) { return {.defaultLiteral = literal}; }
constexpr ColumnOptions length(int min, int max) { return {.minLength = min, .maxLength = max}; }
constexpr ColumnOptions maxLength(int max) { return {.maxLength = max}; }
// Bounds in code points, for texts whose limit is stated in characters a user sees.
constexpr ColumnOptions codePointLength(int min, int max)
{
    return {.minLength = min, .maxLength = max, .lengthInCodePoints = true};
}
constexpr ColumnOptions unique() { return {.constraint = "UNIQUE"}; }
constexpr ColumnOptions references(const char *clause) { return {.constraint = clause}; }
constexpr ColumnOptions autoIncrementKey() { return {.autoIncrementKey = true}; }
} // namespace column

struct ColumnSchema
{
    const char *sqlName;
    const char *fieldName;
    ValueKind kind;
    bool nullable;
    ColumnOptions options;

    // NOT NULL, no SQL default and not an auto-increment key.
    constexpr bool requiredOnInsert() const
    {
        return !nullable && !options.defaultLiteral && !options.autoIncrementKey;
    }
};

struct TableSchema
{
    TableId id;
    const char *sqlName;
    const char *rowTypeName;
    const char *companionTypeName;
    std::span<const ColumnSchema> columns;
    std::span<const char *const> primaryKey;  // empty when a column is an auto-increment key
    std::span<const char *const> constraints; // table-level, in declared order
    std::optional<TableId> cascadeParent;     // rows go with a parent row by ON DELETE CASCADE

    int columnIndex(std::string_view sqlName) const;
    bool isKeyColumn(int index) const;
};

// "CREATE TABLE IF NOT EXISTS …;" with the table's full current definition.
QString createTableSql(const TableSchema &table);
// One column's definition: "\"name\" TYPE NOT NULL DEFAULT … constraint".
QString columnDefinitionSql(const ColumnSchema &column);

namespace tablemeta {

template<typename T>
struct ValueType
{
    using Value = T;
    static constexpr bool nullable = false;
};
template<typename T>
struct ValueType<std::optional<T>>
{
    using Value = T;
    static constexpr bool nullable = true;
};

template<typename T>
constexpr ValueKind kindOf()
{
    using V = typename ValueType<T>::Value;
    if constexpr (std::is_same_v<V, QString>) {
        return ValueKind::Text;
    } else if constexpr (std::is_same_v<V, bool>) {
        return ValueKind::Boolean;
    } else if constexpr (std::is_same_v<V, QDateTime>) {
        return ValueKind::DateTime;
    } else {
        static_assert(std::is_same_v<V, qint64>, "columns are QString, qint64, bool or QDateTime");
        return ValueKind::Integer;
    }
}

template<typename T>
constexpr ColumnSchema columnSchema(const char *sqlName, const char *fieldName, ColumnOptions options)
{
    return ColumnSchema{sqlName, fieldName, kindOf<T>(), ValueType<T>::nullable, options};
}

} // namespace tablemeta

// One member of a partial row: absent, a value (NULL allowed for a nullable
// column), or an SQL expression. Assign a value to make it present:
//   FavoriteStatesCompanion{.isFavorite = true, .serverVersion = std::nullopt}
template<typename T>
class ColumnValue
{
public:
    ColumnValue() = default;
    template<typename U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, ColumnValue>)
    ColumnValue(U &&value) : _value(std::in_place, std::forward<U>(value))
    {
    }
    ColumnValue(SqlExpression expression) : _expression(expression) {}

    static ColumnValue absent() { return {}; }

    bool isPresent() const { return _value.has_value() || _expression.has_value(); }
    bool isExpression() const { return _expression.has_value(); }
    const T &value() const { return *_value; }
    const SqlExpression &expression() const { return *_expression; }

    bool operator==(const ColumnValue &) const = default;

private:
    std::optional<T> _value;
    std::optional<SqlExpression> _expression;
};

// The present members of a partial row, by column index.
struct ColumnAssignment
{
    int column;
    SqlValue value;
    const char *expression = nullptr; // set instead of value for an SQL expression
};
using ColumnAssignments = std::vector<ColumnAssignment>;

namespace tablemeta {

template<typename T>
T readValue(const SqlValue &value, const ColumnSchema &column);

template<typename T>
QString valueText(const T &value)
{
    if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return value.toUTC().toString(Qt::ISODate);
    } else if constexpr (std::is_same_v<T, qint64>) {
        return QString::number(value);
    } else {
        return value ? valueText(*value) : QStringLiteral("null");
    }
}

// Throws InvalidRowError (with the text form `describe` gives) when a value breaks a rule.
void checkRow(const TableSchema &table, const ColumnAssignments &values, bool isInsert,
              const std::function<QString()> &describe);
[[noreturn]] void failMissingColumn(const TableSchema &table, const ColumnSchema &column, QStringView key);

} // namespace tablemeta

// Row mapping and the other operations every table shares, for any full row
// (`StoredFavorite`) or partial row (`FavoriteStatesCompanion`).

// Reads a full row from a result row; `prefix` is the table's alias in a join,
// whose keys are then "alias.column".
template<typename Table>
typename Table::Row readRow(const SqlRow &row, QStringView prefix = {})
{
    typename Table::Row result;
    const TableSchema &table = Table::schema();
    Table::visit(
        [&](std::size_t index, auto &field) {
            using Field = std::remove_cvref_t<decltype(field)>;
            const ColumnSchema &column = table.columns[index];
            qsizetype at;
            if (prefix.isEmpty()) {
                at = row.indexOf(QLatin1String(column.sqlName), qsizetype(index));
            } else {
                at = row.indexOf(prefix.toString() + QLatin1Char('.') + QLatin1String(column.sqlName));
            }
            if (at < 0) {
                tablemeta::failMissingColumn(table, column, prefix);
            }
            field = tablemeta::readValue<Field>(row.at(at), column);
        },
        result);
    return result;
}

template<typename Table>
std::vector<typename Table::Row> readRows(const SqlRows &rows)
{
    std::vector<typename Table::Row> result;
    result.reserve(rows.size());
    for (const SqlRow &row : rows) {
        result.push_back(readRow<Table>(row));
    }
    return result;
}

// The present members of a partial row, to bind.
template<typename Companion>
ColumnAssignments columnValues(const Companion &companion)
{
    ColumnAssignments values;
    values.reserve(std::size(Companion::Table::columns));
    Companion::Table::visit(
        [&](std::size_t index, const auto &field) {
            if (field.isExpression()) {
                values.push_back({int(index), SqlValue(), field.expression().text()});
            } else if (field.isPresent()) {
                values.push_back({int(index), SqlValue(field.value())});
            }
        },
        companion);
    return values;
}

// A full row as a partial row: every column present except empty nullable ones.
template<typename Row>
typename Row::Table::Companion toCompanion(const Row &row)
{
    typename Row::Table::Companion companion;
    Row::Table::visit(
        [](std::size_t, const auto &value, auto &member) {
            using Value = std::remove_cvref_t<decltype(value)>;
            if constexpr (tablemeta::ValueType<Value>::nullable) {
                if (value) {
                    member = value;
                }
            } else {
                member = value;
            }
        },
        row, companion);
    return companion;
}

// The text form: "StoredFavorite(accountScope: anonymous, …)"; partial rows mark
// each member present(…) or absent.
template<typename Row>
QString rowText(const Row &row)
{
    const TableSchema &table = Row::Table::schema();
    constexpr bool isPartial = std::is_same_v<Row, typename Row::Table::Companion>;
    QString text = QLatin1String(isPartial ? table.companionTypeName : table.rowTypeName) + QLatin1Char('(');
    Row::Table::visit(
        [&](std::size_t index, const auto &field) {
            if (index > 0) {
                text += QStringLiteral(", ");
            }
            text += QLatin1String(table.columns[index].fieldName) + QStringLiteral(": ");
            if constexpr (isPartial) {
                if (field.isExpression()) {
                    text += QStringLiteral("expression(") + QLatin1String(field.expression().text()) + QLatin1Char(')');
                } else if (field.isPresent()) {
                    text += QStringLiteral("present(") + tablemeta::valueText(field.value()) + QLatin1Char(')');
                } else {
                    text += QStringLiteral("absent");
                }
            } else {
                text += tablemeta::valueText(field);
            }
        },
        row);
    return text + QLatin1Char(')');
}

// The checks before a write (NULL in NOT NULL, length bounds, required on
// insert); throws InvalidRowError naming the first failing field.
template<typename Row>
ColumnAssignments checkedValues(const Row &row, bool isInsert)
{
    if constexpr (std::is_same_v<Row, typename Row::Table::Companion>) {
        ColumnAssignments values = columnValues(row);
        tablemeta::checkRow(Row::Table::schema(), values, isInsert, [&row] { return rowText(row); });
        return values;
    } else {
        return checkedValues(toCompanion(row), isInsert);
    }
}

#define PYRELLO_ROW_MEMBER_(Type, field, sqlName, options) Type field{};
#define PYRELLO_COMPANION_MEMBER_(Type, field, sqlName, options) ColumnValue<Type> field{};
#define PYRELLO_COLUMN_SCHEMA_(Type, field, sqlName, options) tablemeta::columnSchema<Type>(sqlName, #field, options),
#define PYRELLO_VISIT_FIELD_(Type, field, sqlName, options) visitor(index++, objects.field...);

// Declares a table from its column list: the full row `RowType` (one member per
// column, nullable columns as std::optional), the partial row `CompanionType`
// (one ColumnValue per column), and `TableClass` with the column specs and a
// visitor over the members. COLUMNS(C) lists C(Type, field, "sql_name", options).
#define PYRELLO_TABLE(TableClass, RowType, CompanionType, COLUMNS)                                          \
    struct TableClass;                                                                                     \
    struct RowType                                                                                         \
    {                                                                                                      \
        using Table = TableClass;                                                                          \
        COLUMNS(PYRELLO_ROW_MEMBER_)                                                                       \
        bool operator==(const RowType &) const = default;                                                  \
    };                                                                                                     \
    struct CompanionType                                                                                   \
    {                                                                                                      \
        using Table = TableClass;                                                                          \
        COLUMNS(PYRELLO_COMPANION_MEMBER_)                                                                 \
        bool operator==(const CompanionType &) const = default;                                            \
    };                                                                                                     \
    struct TableClass                                                                                      \
    {                                                                                                      \
        using Row = RowType;                                                                               \
        using Companion = CompanionType;                                                                   \
        static constexpr const char *rowTypeName = #RowType;                                               \
        static constexpr const char *companionTypeName = #CompanionType;                                   \
        static constexpr ColumnSchema columns[] = {COLUMNS(PYRELLO_COLUMN_SCHEMA_)};                           \
        static_assert(std::size(columns) <= maxColumnsPerTable, "too many columns");                       \
        static const TableSchema &schema();                                                                    \
        template<typename Visitor, typename... Objects>                                                    \
        static void visit(Visitor &&visitor, Objects &...objects)                                          \
        {                                                                                                  \
            std::size_t index = 0;                                                                         \
            COLUMNS(PYRELLO_VISIT_FIELD_)                                                                  \
        }                                                                                                  \
    };

// Defines TableClass::schema() in a .cpp: table id, SQL name, key columns and
// table-level constraints (each a parenthesised list, possibly empty), and the
// table whose deletes cascade to this one (or std::nullopt).
#define PYRELLO_TABLE_SPEC(TableClass, tableId, sqlTable, keyList, constraintList, parent)                 \
    const TableSchema &TableClass::schema()                                                                   \
    {                                                                                                      \
        static constexpr const char *const keys[] = {"" PYRELLO_UNPAREN_ keyList};                          \
        static constexpr const char *const constraints[] = {"" PYRELLO_UNPAREN_ constraintList};            \
        static const TableSchema table{tableId,                                                              \
                                     sqlTable,                                                             \
                                     rowTypeName,                                                          \
                                     companionTypeName,                                                    \
                                     columns,                                                              \
                                     std::span(keys).subspan(1),                                           \
                                     std::span(constraints).subspan(1),                                    \
                                     parent};                                                              \
        return table;                                                                                      \
    }
#define PYRELLO_UNPAREN_(...) , ##__VA_ARGS__
