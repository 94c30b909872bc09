/*
 * Turns table descriptions into CREATE TABLE text, checks rows against them before a write and
 * converts stored values to C++ types. createTableSql() joins one columnDefinitionSql() per column
 * with the table's key and constraints. checkRow() walks columns and assignments side by side,
 * gathers every failure and throws them together. On the reading side readValue() converts one
 * value by its target type, and failMissingColumn() reports a column that the result does not
 * have.
 */
#include "data/local/table_schema.h"

#include "data/local/database_errors.h"

#include <cstring>

// Compares case-sensitively and gives -1 for an unknown name, which isKeyColumn() does not accept
// as an index.
int TableSchema::columnIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (name == columns[i].sqlName) {
            return int(i);
        }
    }
    return -1;
}

bool TableSchema::isKeyColumn(int index) const
{
    const ColumnSchema &column = columns[std::size_t(index)];
    // An auto-increment key is declared by its option alone, so it counts as a key even when
    // primaryKey does not list it.
    if (column.options.autoIncrementKey) {
        return true;
    }
    for (const char *key : primaryKey) {
        if (std::strcmp(key, column.sqlName) == 0) {
            return true;
        }
    }
    return false;
}

// Builds the definition in a fixed order: name, type, nullability, default, then at most one
// further clause. An integer column "n" with the default literal 0 becomes "n" INTEGER NOT NULL
// DEFAULT 0. Every kind except Text is stored as INTEGER.
QString columnDefinitionSql(const ColumnSchema &column)
{
    QString sql = QLatin1Char('"') + QLatin1String(column.sqlName) + QLatin1Char('"');
    sql += column.kind == ValueKind::Text ? QStringLiteral(" TEXT") : QStringLiteral(" INTEGER");
    sql += column.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (column.options.defaultLiteral) {
        sql += QStringLiteral(" DEFAULT ") + QLatin1String(column.options.defaultLiteral);
    }
    // SQLite has no boolean type, so the check keeps the column to 0 and 1. This branch comes
    // first: a boolean column gets neither of the clauses below.
    if (column.kind == ValueKind::Boolean) {
        sql += QStringLiteral(" CHECK (\"%1\" IN (0, 1))").arg(QLatin1String(column.sqlName));
    } else if (column.options.autoIncrementKey) {
        // SQLite takes AUTOINCREMENT only within the column's own definition, directly after
        // PRIMARY KEY.
        sql += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    } else if (column.options.constraint) {
        sql += QLatin1Char(' ') + QLatin1String(column.options.constraint);
    }
    return sql;
}

QString createTableSql(const TableSchema &table)
{
    QStringList parts;
    bool hasAutoIncrementKey = false;
    for (const ColumnSchema &column : table.columns) {
        parts << columnDefinitionSql(column);
        hasAutoIncrementKey = hasAutoIncrementKey || column.options.autoIncrementKey;
    }
    // A table may have one PRIMARY KEY clause, and an auto-increment column has already brought
    // it.
    if (!hasAutoIncrementKey) {
        QStringList keys;
        for (const char *key : table.primaryKey) {
            keys << QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"');
        }
        parts << QStringLiteral("PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // Table constraints have to follow all column definitions in SQLite's grammar.
    for (const char *constraint : table.constraints) {
        parts << QLatin1String(constraint);
    }
    // An existing table is left as it is, even if its columns differ. Both arguments go into one
    // arg() call, so a "%1" inside the column text would not be replaced in turn.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2);")
        .arg(QLatin1String(table.sqlName), parts.join(QStringLiteral(", ")));
}

namespace tablemeta {

namespace {

// A negative limit means none. The caller makes sure at least one is set, so the last line is
// reached only with a minimum alone. Limits 3 and 3 give "exactly 3", 1 and 64 give "1-64".
QString lengthRule(const ColumnOptions &options)
{
    if (options.minLength >= 0 && options.minLength == options.maxLength) {
        return QStringLiteral("must contain exactly %1 chars").arg(options.maxLength);
    }
    if (options.minLength >= 0 && options.maxLength >= 0) {
        return QStringLiteral("must contain %1-%2 chars").arg(options.minLength).arg(options.maxLength);
    }
    if (options.maxLength >= 0) {
        return QStringLiteral("must contain at most %1 chars").arg(options.maxLength);
    }
    return QStringLiteral("must contain at least %1 chars").arg(options.minLength);
}

} // namespace

// `describe` is called only when something failed, so valid rows do not pay for the description.
void checkRow(const TableSchema &table, const ColumnAssignments &values, bool isInsert,
              const std::function<QString()> &describe)
{
    QList<InvalidRowError::Failure> failures;
    std::size_t next = 0; // values are in column order
    for (std::size_t index = 0; index < table.columns.size(); ++index) {
        const ColumnSchema &column = table.columns[index];
        const auto field = QLatin1String(column.fieldName);
        const ColumnAssignment *value = nullptr;
        // With values for columns 1 and 3, column 0 finds none, column 1 takes the first and
        // column 3 the second. The walk never goes back: a value out of order would be matched to
        // no column and block those after it.
        if (next < values.size() && values[next].column == int(index)) {
            value = &values[next++];
        }
        if (!value) {
            // In an update an absent column just keeps its stored value, so only inserts demand
            // it.
            if (isInsert && column.requiredOnInsert()) {
                failures.append({field, QStringLiteral("is required but not present")});
            }
            continue;
        }
        // The result of an expression is known only once SQLite runs it, so there is nothing to
        // check here.
        if (value->expression) {
            continue;
        }
        if (value->value.isNull()) {
            if (!column.nullable) {
                failures.append({field, QStringLiteral("must not be null")});
            }
            continue;
        }
        if (column.kind == ValueKind::Text && (column.options.minLength >= 0 || column.options.maxLength >= 0)) {
            const QString text = value->value.toText();
            // A character outside the 16-bit range, such as most emoji, counts as 1 in code points
            // but as 2 in QString::size().
            const qsizetype length = column.options.lengthInCodePoints ? text.toUcs4().size() : text.size();
            if ((column.options.minLength >= 0 && length < column.options.minLength)
                || (column.options.maxLength >= 0 && length > column.options.maxLength)) {
                failures.append({field, lengthRule(column.options)});
            }
        }
    }
    if (!failures.isEmpty()) {
        throw InvalidRowError(std::move(failures), describe());
    }
}

// Always throws. With the prefix "p" the column "id" is reported as "p.id", without one as "id".
void failMissingColumn(const TableSchema &table, const ColumnSchema &column, QStringView prefix)
{
    const QString key = prefix.isEmpty() ? QLatin1String(column.sqlName)
                                         : prefix.toString() + QLatin1Char('.') + QLatin1String(column.sqlName);
    throw FormatError(QStringLiteral("A row of %1 lacks the column %2.").arg(QLatin1String(table.sqlName), key));
}

// T is a plain type or an optional; V is the type inside. The branches are chosen at compile time
// because returning nullopt would not compile for a plain T. A V that is not text, boolean or
// instant is read as an integer.
template<typename T>
T readValue(const SqlValue &value, const ColumnSchema &column)
{
    using V = typename ValueType<T>::Value;
    if (value.isNull()) {
        if constexpr (ValueType<T>::nullable) {
            return std::nullopt;
        } else {
            throw FormatError(QStringLiteral("The column %1 holds NULL.").arg(QLatin1String(column.sqlName)));
        }
    }
    if constexpr (std::is_same_v<V, QString>) {
        return value.toText();
    } else if constexpr (std::is_same_v<V, bool>) {
        return value.toBoolean();
    } else if constexpr (std::is_same_v<V, QDateTime>) {
        return value.toInstant();
    } else {
        return value.toInteger();
    }
}

// The template's body stands in this source file, so other files can link only to the instances
// listed here; a new field type needs its plain and optional lines.
template QString readValue<QString>(const SqlValue &, const ColumnSchema &);
template qint64 readValue<qint64>(const SqlValue &, const ColumnSchema &);
template bool readValue<bool>(const SqlValue &, const ColumnSchema &);
template QDateTime readValue<QDateTime>(const SqlValue &, const ColumnSchema &);
template std::optional<QString> readValue<std::optional<QString>>(const SqlValue &, const ColumnSchema &);
template std::optional<qint64> readValue<std::optional<qint64>>(const SqlValue &, const ColumnSchema &);
template std::optional<bool> readValue<std::optional<bool>>(const SqlValue &, const ColumnSchema &);
template std::optional<QDateTime> readValue<std::optional<QDateTime>>(const SqlValue &, const ColumnSchema &);

} // namespace tablemeta
