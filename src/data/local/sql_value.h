#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QAnyStringView>

#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// SQL text that is fixed at compile time. Every statement the application runs is
// made of such pieces plus table and column names from the schema, so no
// statement text is ever built from input; values always travel as bound
// parameters ("?"). For a list of values use `IN (SELECT value FROM json_each(?))`
// with one bound JSON array.
class SqlText
{
public:
    consteval SqlText(const char *text) : _text(text) {}

    const char *text() const { return _text; }

private:
    const char *_text;
};

// An SQL expression written to a column instead of a value, e.g. "attempt_count + 1".
class SqlExpression
{
public:
    consteval SqlExpression(const char *text) : _text(text) {}

    const char *text() const { return _text; }
    bool operator==(const SqlExpression &other) const;

private:
    const char *_text;
};

// One value bound to or read from SQLite: NULL, a 64-bit integer, a real or a text.
// Booleans bind as 1/0, instants as whole Unix seconds.
class SqlValue
{
public:
    using Storage = std::variant<std::monostate, qint64, double, QString>;

    SqlValue() = default;
    SqlValue(std::nullopt_t) {}
    template<std::integral I>
    SqlValue(I value) : _storage(qint64(value)) {}
    SqlValue(double value) : _storage(value) {}
    SqlValue(QString value) : _storage(std::move(value)) {}
    SqlValue(const char *utf8) : _storage(QString::fromUtf8(utf8)) {}
    SqlValue(const QDateTime &instant);
    // A text read as UTF-8, made in place.
    SqlValue(std::in_place_type_t<QString>, const char *utf8, qsizetype size)
        : _storage(std::in_place_type<QString>, QString::fromUtf8(utf8, size))
    {
    }
    template<typename T>
    SqlValue(const std::optional<T> &value)
    {
        if (value) {
            *this = SqlValue(*value);
        }
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(_storage); }
    bool isInteger() const { return std::holds_alternative<qint64>(_storage); }
    bool isText() const { return std::holds_alternative<QString>(_storage); }
    const Storage &storage() const { return _storage; }

    // Conversions by value kind; a NULL converts to 0, false, "" or the epoch.
    qint64 toInteger() const;
    QString toText() const;
    bool toBoolean() const { return toInteger() != 0; }
    QDateTime toInstant() const;

    bool operator==(const SqlValue &other) const = default;

private:
    Storage _storage;
};

using SqlParams = std::vector<SqlValue>;

// One result row: values by position, with the column names of its statement.
class SqlRow
{
public:
    SqlRow() = default;
    // An empty row with room for `columns` values, which the connection reading
    // it then makes in place.
    SqlRow(std::shared_ptr<const QList<QString>> names, int columns);

    qsizetype size() const { return qsizetype(_values.size()); }
    const QList<QString> &names() const;
    const SqlValue &at(qsizetype index) const { return _values[std::size_t(index)]; }

    // -1 when the row has no such column. `hint` is where the column is expected.
    qsizetype indexOf(QAnyStringView name, qsizetype hint = -1) const;
    // The value of a named column; throws FormatError when the row has no such column.
    const SqlValue &value(QAnyStringView name) const;

    // Typed reads of a named column. The plain forms throw FormatError on NULL.
    QString text(QAnyStringView name) const;
    qint64 integer(QAnyStringView name) const;
    bool boolean(QAnyStringView name) const;
    QDateTime instant(QAnyStringView name) const;
    std::optional<QString> optionalText(QAnyStringView name) const;
    std::optional<qint64> optionalInteger(QAnyStringView name) const;
    std::optional<bool> optionalBoolean(QAnyStringView name) const;
    std::optional<QDateTime> optionalInstant(QAnyStringView name) const;

private:
    friend class SqliteConnection;
    void appendNull() { _values.emplace_back(); }
    void appendInteger(qint64 value) { _values.emplace_back(value); }
    void appendReal(double value) { _values.emplace_back(value); }
    void appendText(const char *utf8, qsizetype size) { _values.emplace_back(std::in_place_type<QString>, utf8, size); }

    const SqlValue &nonNull(QAnyStringView name) const;

    std::shared_ptr<const QList<QString>> _names;
    std::vector<SqlValue> _values;
};

using SqlRows = std::vector<SqlRow>;

// Whole Unix seconds of an instant: the milliseconds divided by 1000, remainder dropped.
qint64 instantToSeconds(const QDateTime &instant);
QDateTime secondsToInstant(qint64 seconds);
