/*
 * Converts single SQLite values to and from Qt types and finds a row's values by column name. The
 * typed reads of SqlRow all pass through value(), which looks the name up with indexOf() and
 * throws FormatError when the column is missing. The plain reads then refuse NULL through
 * nonNull(), while the optional ones turn it into nullopt through readOptional(). That check comes
 * before the conversion, which would turn a NULL into an ordinary 0 or empty text.
 */
#include "data/local/sql_value.h"

#include "core/errors.h"

#include <cstring>

// Compares the characters, since equal literals may have different addresses.
bool SqlExpression::operator==(const SqlExpression &other) const
{
    return std::strcmp(_text, other._text) == 0;
}

qint64 instantToSeconds(const QDateTime &instant)
{
    // Integer division cuts towards zero: 1999 ms gives 1, and -1500 ms, before 1970, gives -1.
    return instant.toMSecsSinceEpoch() / 1000;
}

QDateTime secondsToInstant(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

SqlValue::SqlValue(const QDateTime &instant) : _storage(instantToSeconds(instant)) {}

qint64 SqlValue::toInteger() const
{
    if (const auto *integer = std::get_if<qint64>(&_storage)) {
        return *integer;
    }
    if (const auto *real = std::get_if<double>(&_storage)) {
        return qint64(*real);
    }
    if (const auto *text = std::get_if<QString>(&_storage)) {
        // A text that is not a whole number, such as "12.5", gives 0.
        return text->toLongLong();
    }
    return 0;
}

QString SqlValue::toText() const
{
    if (const auto *text = std::get_if<QString>(&_storage)) {
        return *text;
    }
    if (const auto *integer = std::get_if<qint64>(&_storage)) {
        return QString::number(*integer);
    }
    if (const auto *real = std::get_if<double>(&_storage)) {
        // 17 significant digits are enough to read the same double back; 0.1 becomes
        // "0.10000000000000001".
        return QString::number(*real, 'g', 17);
    }
    return QString();
}

QDateTime SqlValue::toInstant() const
{
    return secondsToInstant(toInteger());
}

SqlRow::SqlRow(std::shared_ptr<const QList<QString>> names, int columns) : _names(std::move(names))
{
    _values.reserve(std::size_t(columns));
}

const QList<QString> &SqlRow::names() const
{
    // Static, so that the reference returned for a row without names stays valid.
    static const QList<QString> none;
    return _names ? *_names : none;
}

// A wrong hint costs only the full search. Names match case-sensitively, and of two equal names
// the first is found unless the hint points at the other.
qsizetype SqlRow::indexOf(QAnyStringView name, qsizetype hint) const
{
    const QList<QString> &all = names();
    if (hint >= 0 && hint < all.size() && QAnyStringView::equal(all[hint], name)) {
        return hint;
    }
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (QAnyStringView::equal(all[i], name)) {
            return i;
        }
    }
    return -1;
}

const SqlValue &SqlRow::value(QAnyStringView name) const
{
    const qsizetype index = indexOf(name);
    if (index < 0) {
        throw FormatError(QStringLiteral("The result has no column %1.").arg(name.toString()));
    }
    // at() does not check its index; this relies on the connection appending one value per column
    // name.
    return at(index);
}

const SqlValue &SqlRow::nonNull(QAnyStringView name) const
{
    const SqlValue &found = value(name);
    if (found.isNull()) {
        throw FormatError(QStringLiteral("The column %1 holds NULL.").arg(name.toString()));
    }
    return found;
}

QString SqlRow::text(QAnyStringView name) const { return nonNull(name).toText(); }
qint64 SqlRow::integer(QAnyStringView name) const { return nonNull(name).toInteger(); }
bool SqlRow::boolean(QAnyStringView name) const { return nonNull(name).toBoolean(); }
QDateTime SqlRow::instant(QAnyStringView name) const { return nonNull(name).toInstant(); }

namespace {

template<typename T, typename Read>
std::optional<T> readOptional(const SqlValue &value, Read read)
{
    if (value.isNull()) {
        return std::nullopt;
    }
    return read(value);
}

} // namespace

// Only a NULL gives nullopt; a missing column still throws, from value().
std::optional<QString> SqlRow::optionalText(QAnyStringView name) const
{
    return readOptional<QString>(value(name), [](const SqlValue &v) { return v.toText(); });
}

std::optional<qint64> SqlRow::optionalInteger(QAnyStringView name) const
{
    return readOptional<qint64>(value(name), [](const SqlValue &v) { return v.toInteger(); });
}

std::optional<bool> SqlRow::optionalBoolean(QAnyStringView name) const
{
    return readOptional<bool>(value(name), [](const SqlValue &v) { return v.toBoolean(); });
}

std::optional<QDateTime> SqlRow::optionalInstant(QAnyStringView name) const
{
    return readOptional<QDateTime>(value(name), [](const SqlValue &v) { return v.toInstant(); });
}
