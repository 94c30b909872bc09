#include "data/services/account_export/canonical_export_json.h"

#include "data/services/account_export/device_account_export_exception.h"

#include <QStringList>
#include <QtEndian>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Whether a text begins with a byte order mark (looked at in place, for the
// short texts the export checks one by one).
bool startsWithByteOrderMark(QByteArrayView utf8)
{
    return utf8.size() >= 3 && utf8[0] == '\xEF' && utf8[1] == '\xBB' && utf8[2] == '\xBF';
}

[[noreturn]] void refuse(const QVariant &value, CanonicalValues kind)
{
    const QString type = QString::fromLatin1(value.metaType().isValid() ? value.metaType().name() : "invalid");
    if (kind == CanonicalValues::Manifest) {
        throw DeviceAccountExportException(QStringLiteral("Unsupported archive manifest value: ") + type
                                           + QLatin1Char('.'));
    }
    throw DeviceAccountExportException(QStringLiteral("Unsupported export value type: ") + type + QLatin1Char('.'));
}

// An integer beyond the 64-bit range, kept as the text it was written with:
// JSON sets no limit on a number's size, and as a double it would be rounded.
struct IntegerText
{
    std::string digits;
};

// A number token without a fraction or an exponent is an integer, however large.
bool isIntegerToken(const std::string &text)
{
    return text.find_first_of(".eE") == std::string::npos;
}

// The bytes that a JSON string cannot hold as they are: `"`, `\` and the
// control characters below U+0020.
constexpr std::array<bool, 256> needsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) {
        table[std::size_t(c)] = true;
    }
    table['"'] = true;
    table['\\'] = true;
    return table;
}();

constexpr std::uint64_t highBytes = 0x8080808080808080ull;

// The eight bytes at `at` with the high bit of each one that is a quote, a
// backslash, a control character or (with `alsoHigh` = highBytes) one of
// 0x80 to 0xFF set, and maybe of bytes after the first such one (their
// borrows run on), never of one before it: its lowest set bit marks the
// first such byte.
inline std::uint64_t specialBytesOf(const unsigned char *at, std::uint64_t alsoHigh)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const auto hasZeroByte = [](std::uint64_t word) { return (word - ones) & ~word & highBytes; };
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    word = qFromLittleEndian(word);
    return (word & alsoHigh) | ((word - 0x20 * ones) & ~word & highBytes) | hasZeroByte(word ^ ('"' * ones))
           | hasZeroByte(word ^ ('\\' * ones));
}

char *writeEscape(char *to, unsigned char c)
{
    static constexpr char hex[] = "0123456789abcdef";
    const auto pair = [&](char second) {
        to[0] = '\\';
        to[1] = second;
        return to + 2;
    };
    switch (c) {
    case '\b':
        return pair('b');
    case '\t':
        return pair('t');
    case '\n':
        return pair('n');
    case '\f':
        return pair('f');
    case '\r':
        return pair('r');
    case '"':
        return pair('"');
    case '\\':
        return pair('\\');
    default: {
        const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        std::memcpy(to, escaped, sizeof escaped);
        return to + sizeof escaped;
    }
    }
}

template<typename Integer>
void appendInteger(QByteArray &out, Integer value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, qsizetype(end - digits));
}

// A real as the JSON library writes it: the shortest digits that read back
// as the same double, "1.0" for a whole number, "1e+300" for a large one.
void appendReal(QByteArray &out, double real)
{
    const std::string text = nlohmann::json(real).dump();
    out.append(text.data(), qsizetype(text.size()));
}

template<typename Map>
void appendObject(QByteArray &out, const Map &map, CanonicalValues kind)
{
    QStringList keys = map.keys();
    // QString's order is the order of UTF-16 code units.
    std::sort(keys.begin(), keys.end());
    out.append('{');
    bool first = true;
    for (const QString &key : keys) {
        if (!std::exchange(first, false)) {
            out.append(',');
        }
        appendJsonString(out, key.toUtf8());
        out.append(':');
        appendCanonicalJson(out, map.value(key), kind);
    }
    out.append('}');
}

// A text as reading it into a QString leaves it: without a byte order mark
// at its start.
QByteArrayView asReadText(const std::string &utf8)
{
    const QByteArrayView text(utf8.data(), qsizetype(utf8.size()));
    return startsWithByteOrderMark(text) ? text.sliced(3) : text;
}

// Writes JSON text straight in its canonical form as the parser reads it,
// each text as the QString it would be read into would write it. An
// array's elements go out in their order; an object's members wait in their
// own buffer until its end, then go out sorted by key. A syntax error becomes
// the export's own, led by the label; any other error of the parser passes
// through as it is.
class CanonicalTextWriter
{
public:
    CanonicalTextWriter(QByteArray &out, const std::function<QString()> &label)
        : _out(out)
        , _label(label)
    {
    }

    bool null() { return scalar("null"); }
    bool boolean(bool value) { return scalar(value ? "true" : "false"); }
    bool number_integer(std::int64_t value)
    {
        QByteArray &target = beginValue();
        appendInteger(target, value);
        return endValue();
    }
    bool number_unsigned(std::uint64_t value)
    {
        QByteArray &target = beginValue();
        appendInteger(target, value);
        return endValue();
    }
    bool number_float(double value, const std::string &text)
    {
        QByteArray &target = beginValue();
        if (isIntegerToken(text)) {
            target.append(text.data(), qsizetype(text.size()));
        } else {
            appendReal(target, value);
        }
        return endValue();
    }
    bool string(std::string &text)
    {
        QByteArray &target = beginValue();
        appendJsonString(target, asReadText(text));
        return endValue();
    }
    bool binary(nlohmann::json::binary_t &)
    {
        throw DeviceAccountExportException(QStringLiteral("Unsupported export value type: binary."));
    }
    bool start_object(std::size_t) { return open(true); }
    bool key(std::string &name)
    {
        _key = std::move(name);
        if (asReadText(_key).size() < qsizetype(_key.size())) {
            _key.erase(0, 3);
        }
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
    {
        if (const auto *syntax = dynamic_cast<const nlohmann::detail::parse_error *>(&error)) {
            throw DeviceAccountExportException(_label() + QStringLiteral(" contains invalid JSON: ")
                                               + QString::fromUtf8(syntax->what()));
        }
        if (const auto *range = dynamic_cast<const nlohmann::detail::out_of_range *>(&error)) {
            throw *range;
        }
        throw std::runtime_error(error.what());
    }

private:
    struct Member
    {
        std::string key;
        qsizetype begin;
        qsizetype end;
    };

    // An open array or object. Frames are kept when closed, so their buffers
    // serve the next container at their depth.
    struct Frame
    {
        bool isObject = false;
        bool empty = true;
        QByteArray text;
        std::vector<Member> members;
    };

    bool scalar(const char *token)
    {
        beginValue().append(token);
        return endValue();
    }

    // Where the next value goes: the output, an array's text after a comma,
    // or an object's buffer as a member under the last key.
    QByteArray &beginValue()
    {
        if (_depth == 0) {
            return _out;
        }
        Frame &frame = _frames[_depth - 1];
        if (frame.isObject) {
            frame.members.push_back({std::move(_key), frame.text.size(), 0});
        } else if (!std::exchange(frame.empty, false)) {
            frame.text.append(',');
        }
        return frame.text;
    }

    bool endValue()
    {
        if (_depth > 0 && _frames[_depth - 1].isObject) {
            Frame &frame = _frames[_depth - 1];
            frame.members.back().end = frame.text.size();
        }
        return true;
    }

    // A container takes its place in its parent when it opens (the key it
    // stands under is the last one read) and is written there when it closes.
    bool open(bool isObject)
    {
        beginValue();
        if (_depth == _frames.size()) {
            _frames.emplace_back();
        }
        Frame &frame = _frames[_depth++];
        frame.isObject = isObject;
        frame.empty = true;
        frame.text.truncate(0);
        frame.members.clear();
        return true;
    }

    bool close()
    {
        Frame &frame = _frames[--_depth];
        QByteArray &target = _depth == 0 ? _out : _frames[_depth - 1].text;
        if (!frame.isObject) {
            target.append('[');
            target.append(frame.text);
            target.append(']');
            return endValue();
        }
        std::stable_sort(frame.members.begin(), frame.members.end(), [](const Member &a, const Member &b) {
            return isBeforeInUtf16Order(a.key, b.key);
        });
        target.append('{');
        bool first = true;
        for (std::size_t i = 0; i < frame.members.size(); ++i) {
            const Member &member = frame.members[i];
            if (i + 1 < frame.members.size() && frame.members[i + 1].key == member.key) {
                continue; // a repeated key: the last one counts
            }
            if (!std::exchange(first, false)) {
                target.append(',');
            }
            appendJsonString(target, member.key);
            target.append(':');
            target.append(frame.text.constData() + member.begin, member.end - member.begin);
        }
        target.append('}');
        return endValue();
    }

    QByteArray &_out;
    const std::function<QString()> &_label;
    std::vector<Frame> _frames;
    std::size_t _depth = 0;
    std::string _key;
};

// Reads JSON text straight into canonical values, keeping the digits of an
// integer that no 64-bit type holds. A syntax error becomes the export's own,
// led by `label`; any other error of the parser passes through as it is.
class CanonicalValueReader
{
public:
    explicit CanonicalValueReader(const QString &label)
        : _label(label)
    {
    }

    bool null() { return put(QVariant::fromValue(nullptr)); }
    bool boolean(bool value) { return put(QVariant(value)); }
    bool number_integer(std::int64_t value) { return put(QVariant(qint64(value))); }
    bool number_unsigned(std::uint64_t value) { return put(QVariant(quint64(value))); }
    bool number_float(double value, const std::string &text)
    {
        if (isIntegerToken(text)) {
            return put(QVariant::fromValue(IntegerText{text}));
        }
        return put(QVariant(value));
    }
    bool string(std::string &text) { return put(QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())))); }
    bool binary(nlohmann::json::binary_t &)
    {
        throw DeviceAccountExportException(QStringLiteral("Unsupported export value type: binary."));
    }
    bool start_object(std::size_t)
    {
        _open.push_back({true, {}, {}, {}});
        return true;
    }
    bool key(std::string &name)
    {
        _open.back().key = QString::fromUtf8(name.data(), qsizetype(name.size()));
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t)
    {
        _open.push_back({false, {}, {}, {}});
        return true;
    }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
    {
        if (const auto *syntax = dynamic_cast<const nlohmann::detail::parse_error *>(&error)) {
            throw DeviceAccountExportException(_label + QStringLiteral(" contains invalid JSON: ")
                                               + QString::fromUtf8(syntax->what()));
        }
        if (const auto *range = dynamic_cast<const nlohmann::detail::out_of_range *>(&error)) {
            throw *range;
        }
        throw std::runtime_error(error.what());
    }

    QVariant take() { return std::move(_result); }

private:
    struct Open
    {
        bool isObject;
        QVariantMap object;
        QVariantList array;
        QString key;
    };

    bool put(QVariant value)
    {
        if (_open.empty()) {
            _result = std::move(value);
        } else if (_open.back().isObject) {
            _open.back().object.insert(_open.back().key, std::move(value)); // a repeated key: the last one counts
        } else {
            _open.back().array.push_back(std::move(value));
        }
        return true;
    }

    bool close()
    {
        Open done = std::move(_open.back());
        _open.pop_back();
        return put(done.isObject ? QVariant(std::move(done.object)) : QVariant(std::move(done.array)));
    }

    QString _label;
    std::vector<Open> _open;
    QVariant _result;
};

// 1000-01-01T00:00:00Z and 9999-12-31T23:59:59Z: the instants whose year has
// four digits, which are written here without a QDateTime.
constexpr qint64 firstPlainInstant = -30'610'224'000;
constexpr qint64 lastPlainInstant = 253'402'300'799;

void appendDigits(char *&to, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        to[i] = char('0' + value % 10);
        value /= 10;
    }
    to += width;
}

} // namespace

void reserveLargeText(QByteArray &text, qsizetype bytes)
{
    if (text.capacity() - text.size() >= bytes) {
        return;
    }
    constexpr qsizetype firstStep = 1 << 20;
    text.reserve(std::max({text.size() + bytes, 2 * text.capacity(), firstStep}));
    constexpr std::uintptr_t hugePage = 2 << 20;
    if (text.capacity() < qsizetype(4 * hugePage)) {
        return; // a small text keeps small pages: a large one would be mostly unused
    }
    const auto begin = (std::uintptr_t(text.data()) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (std::uintptr_t(text.data()) + std::uintptr_t(text.capacity())) & ~(hugePage - 1);
    if (begin < end) {
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
}

void appendJsonString(QByteArray &out, QByteArrayView utf8)
{
    const qsizetype size = out.size();
    out.resize(size + jsonStringRoom(utf8.size()));
    char *const begin = out.data();
    out.resize(writeJsonString(begin + size, utf8) - begin);
}

char *writeJsonString(char *to, QByteArrayView utf8)
{
    *to++ = '"';
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    qsizetype plain = 0; // start of the bytes not yet written
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Eight bytes at a time up to the next one to escape.
        while (utf8.size() - i >= 8) {
            if (const std::uint64_t special = specialBytesOf(bytes + i, 0)) {
                i += std::countr_zero(special) / 8;
                break;
            }
            i += 8;
        }
        if (i == utf8.size()) {
            break;
        }
        if (needsEscape[bytes[i]]) {
            std::memcpy(to, utf8.data() + plain, std::size_t(i - plain));
            to = writeEscape(to + (i - plain), bytes[i]);
            plain = i + 1;
        }
    }
    if (utf8.size() > plain) {
        std::memcpy(to, utf8.data() + plain, std::size_t(utf8.size() - plain));
        to += utf8.size() - plain;
    }
    *to++ = '"';
    return to;
}

bool isPlainUtf8(QByteArrayView utf8)
{
    return !startsWithByteOrderMark(utf8) && utf8.isValidUtf8();
}

bool isBeforeInUtf16Order(QByteArrayView a, QByteArrayView b)
{
    const auto *x = reinterpret_cast<const unsigned char *>(a.data());
    const auto *y = reinterpret_cast<const unsigned char *>(b.data());
    const qsizetype common = std::min(a.size(), b.size());
    // Record texts share long beginnings: look for the first difference a
    // word at a time.
    qsizetype i = 0;
    for (; i + 8 <= common; i += 8) {
        std::uint64_t wordX = 0;
        std::uint64_t wordY = 0;
        std::memcpy(&wordX, x + i, 8);
        std::memcpy(&wordY, y + i, 8);
        if (wordX != wordY) {
            i += qsizetype(std::countr_zero(qFromLittleEndian(wordX) ^ qFromLittleEndian(wordY)) / 8);
            break;
        }
    }
    const unsigned char *at = std::mismatch(x + std::min(i, common), x + common, y + std::min(i, common)).first;
    if (at == x + common) {
        return a.size() < b.size();
    }
    // Both differ at the same place of the same character: its first bytes,
    // or later bytes after the same first byte. UTF-16 puts U+E000 to U+FFFF
    // (first bytes 0xEE and 0xEF) after the surrogate pairs of the characters
    // beyond U+FFFF (first bytes 0xF0 to 0xF4); elsewhere the orders agree.
    const auto rank = [](unsigned char c) { return c == 0xEE || c == 0xEF ? c + 0x10 : c; };
    return rank(*at) < rank(y[at - x]);
}

void appendCanonicalJson(QByteArray &out, const QVariant &value, CanonicalValues kind)
{
    if (value.metaType() == QMetaType::fromType<IntegerText>()) {
        const std::string &digits = value.value<IntegerText>().digits;
        out.append(digits.data(), qsizetype(digits.size()));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        out.append("null");
        return;
    case QMetaType::Bool:
        out.append(value.toBool() ? "true" : "false");
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        appendInteger(out, value.toLongLong());
        return;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        appendInteger(out, value.toULongLong());
        return;
    case QMetaType::Double: {
        const double real = value.toDouble();
        if (!std::isfinite(real)) {
            refuse(value, kind);
        }
        appendReal(out, real);
        return;
    }
    case QMetaType::QString:
        appendJsonString(out, value.toString().toUtf8());
        return;
    case QMetaType::QDateTime:
        if (kind == CanonicalValues::Manifest) {
            refuse(value, kind);
        }
        appendJsonString(out, exportInstantText(value.toDateTime()).toUtf8());
        return;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        out.append('[');
        bool first = true;
        for (const QVariant &element : value.toList()) {
            if (!std::exchange(first, false)) {
                out.append(',');
            }
            appendCanonicalJson(out, element, kind);
        }
        out.append(']');
        return;
    }
    case QMetaType::QVariantMap:
        appendObject(out, value.toMap(), kind);
        return;
    case QMetaType::QVariantHash:
        appendObject(out, value.toHash(), kind);
        return;
    default:
        refuse(value, kind);
    }
}

namespace {

// Reads the common shape of a JSON column, a flat object or array of plain
// texts, literals and small integers, and writes its canonical form without
// the parser: every token of it is already written as the parser's reading
// would write it. Anything else (an escape, a nested container, a fraction,
// a repeated key, an error) writes nothing and is left to the parser.
class FlatJsonReader
{
public:
    explicit FlatJsonReader(QByteArrayView utf8)
        : _at(utf8.begin())
        , _end(utf8.end())
    {
    }

    // Writes the canonical form at `to` (at most as many bytes as the text
    // has) and gives its end, or null when the text is not of the shape.
    char *write(char *to)
    {
        skipSpace();
        if (_at == _end || (*_at != '{' && *_at != '[')) {
            return nullptr;
        }
        const bool isObject = *_at++ == '{';
        const char close = isObject ? '}' : ']';
        skipSpace();
        std::size_t count = 0;
        if (_at != _end && *_at == close) {
            ++_at;
        } else {
            for (;; ++count) {
                if (count == maxMembers) {
                    return nullptr;
                }
                Member &member = _members[count];
                if (isObject) {
                    if (!text(member.key)) {
                        return nullptr;
                    }
                    skipSpace();
                    if (_at == _end || *_at++ != ':') {
                        return nullptr;
                    }
                    skipSpace();
                }
                if (!value(member.value)) {
                    return nullptr;
                }
                skipSpace();
                if (_at == _end) {
                    return nullptr;
                }
                const char next = *_at++;
                if (next == close) {
                    ++count;
                    break;
                }
                if (next != ',') {
                    return nullptr;
                }
                skipSpace();
            }
        }
        skipSpace();
        if (_at != _end) {
            return nullptr;
        }
        const auto members = std::span(_members).first(count);
        if (isObject) {
            std::sort(members.begin(), members.end(), [](const Member &a, const Member &b) {
                return isBeforeInUtf16Order(a.key.sliced(1).chopped(1), b.key.sliced(1).chopped(1));
            });
            for (std::size_t i = 1; i < count; ++i) {
                if (members[i].key == members[i - 1].key) {
                    return nullptr; // the last of the repeated keys counts: the parser knows which
                }
            }
        }
        const auto put = [&to](QByteArrayView token) {
            std::memcpy(to, token.data(), std::size_t(token.size()));
            to += token.size();
        };
        *to++ = isObject ? '{' : '[';
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) {
                *to++ = ',';
            }
            if (isObject) {
                put(members[i].key);
                *to++ = ':';
            }
            put(members[i].value);
        }
        *to++ = close;
        return to;
    }

private:
    static constexpr std::size_t maxMembers = 16;

    struct Member
    {
        QByteArrayView key; // with its quotes
        QByteArrayView value;
    };

    void skipSpace()
    {
        while (_at != _end && (*_at == ' ' || *_at == '\t' || *_at == '\n' || *_at == '\r')) {
            ++_at;
        }
    }

    // A text without escapes or control characters, not led by a byte order
    // mark (a QString drops it), with its quotes.
    bool text(QByteArrayView &token)
    {
        if (_at == _end || *_at != '"') {
            return false;
        }
        const char *begin = _at++;
        while (_at != _end && *_at != '"') {
            if (needsEscape[static_cast<unsigned char>(*_at)]) {
                return false;
            }
            ++_at;
        }
        if (_at == _end) {
            return false;
        }
        ++_at;
        token = QByteArrayView(begin, _at);
        return !startsWithByteOrderMark(token.sliced(1));
    }

    bool value(QByteArrayView &token)
    {
        if (_at == _end) {
            return false;
        }
        if (*_at == '"') {
            return text(token);
        }
        for (const QByteArrayView literal : {QByteArrayView("true"), QByteArrayView("false"), QByteArrayView("null")}) {
            if (QByteArrayView(_at, _end).startsWith(literal)) {
                token = QByteArrayView(_at, literal.size());
                _at += literal.size();
                return true;
            }
        }
        // An integer of at most 18 digits without a leading zero: its digits
        // are its canonical form (a zero alone, negative or not, is the parser's).
        const char *begin = _at;
        if (*_at == '-') {
            ++_at;
        }
        const char *digits = _at;
        while (_at != _end && *_at >= '0' && *_at <= '9') {
            ++_at;
        }
        const auto length = _at - digits;
        if (length == 0 || length > 18 || *digits == '0') {
            return false;
        }
        token = QByteArrayView(begin, _at);
        return true;
    }

    const char *_at;
    const char *_end;
    std::array<Member, maxMembers> _members;
};

} // namespace

char *writeFlatCanonicalJson(char *to, QByteArrayView utf8)
{
    return FlatJsonReader(utf8).write(to);
}

void appendCanonicalJsonText(QByteArray &out, QByteArrayView utf8, const std::function<QString()> &label)
{
    if (utf8.isValidUtf8()) {
        const qsizetype size = out.size();
        out.resize(size + utf8.size());
        char *const begin = out.data();
        if (char *const end = writeFlatCanonicalJson(begin + size, utf8)) {
            out.resize(end - begin);
            return;
        }
        out.resize(size);
    }
    CanonicalTextWriter writer(out, label);
    nlohmann::json::sax_parse(utf8.begin(), utf8.end(), &writer);
}

QByteArray encodeCanonicalJson(const QVariant &value, CanonicalValues kind)
{
    QByteArray bytes;
    appendCanonicalJson(bytes, value, kind);
    bytes.append('\n');
    return bytes;
}

QString canonicalJsonText(const QVariant &value)
{
    QByteArray bytes;
    appendCanonicalJson(bytes, value);
    return QString::fromUtf8(bytes);
}

QVariant decodeCanonicalExportJson(const QString &text, const QString &label)
{
    CanonicalValueReader reader(label);
    const QByteArray utf8 = text.toUtf8();
    nlohmann::json::sax_parse(utf8.begin(), utf8.end(), &reader);
    return reader.take();
}

QString exportInstantText(const QDateTime &instant)
{
    // QDateTime keeps milliseconds, so the six-digit form never arises.
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

void appendExportInstantString(QByteArray &out, qint64 secondsSinceEpoch)
{
    char text[instantStringBytes];
    if (const char *end = writeExportInstantString(text, secondsSinceEpoch)) {
        out.append(text, qsizetype(end - text));
        return;
    }
    appendJsonString(out, exportInstantText(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC)).toUtf8());
}

char *writeExportInstantString(char *to, qint64 secondsSinceEpoch)
{
    if (secondsSinceEpoch < firstPlainInstant || secondsSinceEpoch > lastPlainInstant) {
        return nullptr;
    }
    // The civil date of a day count (the proleptic Gregorian calendar in eras
    // of 400 years, counted from 0000-03-01).
    const qint64 days = secondsSinceEpoch >= 0 ? secondsSinceEpoch / 86'400 : -((-secondsSinceEpoch + 86'399) / 86'400);
    const int secondOfDay = int(secondsSinceEpoch - days * 86'400);
    const qint64 z = days + 719'468;
    const qint64 era = (z >= 0 ? z : z - 146'096) / 146'097;
    const int dayOfEra = int(z - era * 146'097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const int month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const int year = int(yearOfEra + era * 400) + (month <= 2 ? 1 : 0);

    static constexpr char pattern[] = "\"0000-00-00T00:00:00.000Z\"";
    static_assert(sizeof pattern - 1 == instantStringBytes);
    char *const begin = to;
    std::memcpy(begin, pattern, instantStringBytes);
    ++to;
    appendDigits(to, year, 4);
    appendDigits(++to, month, 2);
    appendDigits(++to, day, 2);
    appendDigits(++to, secondOfDay / 3'600, 2);
    appendDigits(++to, secondOfDay / 60 % 60, 2);
    appendDigits(++to, secondOfDay % 60, 2);
    return begin + instantStringBytes;
}

namespace {

// The scan behind quickJsonFormatIds: one pass, no recursion, nothing kept
// but the open containers and the two texts.
class QuickJsonScan
{
public:
    explicit QuickJsonScan(QByteArrayView json)
        : _at(reinterpret_cast<const unsigned char *>(json.data()))
        , _end(_at + json.size())
    {
    }

    std::optional<JsonFormatIds> run()
    {
        JsonFormatIds ids;
        skipSpace();
        ids.isObject = _at < _end && *_at == '{';
        std::optional<std::string> *field = nullptr; // where the top-level value under the last key goes
        for (;;) {
            // A value.
            skipSpace();
            if (_at == _end) {
                return std::nullopt;
            }
            const unsigned char c = *_at;
            std::optional<std::string> *target = _open.size() == 1 && _open.back() == '{' ? field : nullptr;
            if (c == '{' || c == '[') {
                if (target) {
                    target->reset();
                }
                _open.push_back(char(c));
                ++_at;
                skipSpace();
                if (_at < _end && *_at == (c == '{' ? '}' : ']')) {
                    ++_at;
                    _open.pop_back();
                } else {
                    if (c == '{' && !key(ids, field)) {
                        return std::nullopt;
                    }
                    continue;
                }
            } else if (c == '"') {
                const unsigned char *begin = _at + 1;
                bool escaped = false;
                if (!string(escaped)) {
                    return std::nullopt;
                }
                if (target) {
                    if (escaped) {
                        return std::nullopt;
                    }
                    *target = std::string(reinterpret_cast<const char *>(begin), std::size_t(_at - 1 - begin));
                }
            } else {
                if (!(c == '-' || (c >= '0' && c <= '9') ? number()
                      : c == 't'                          ? literal("true", 4)
                      : c == 'f'                          ? literal("false", 5)
                                                          : literal("null", 4))) {
                    return std::nullopt;
                }
                if (target) {
                    target->reset();
                }
            }
            // What follows a value: a comma and the next member or element,
            // the end of containers, or the end of the text.
            for (;;) {
                skipSpace();
                if (_open.empty()) {
                    return _at == _end ? std::optional<JsonFormatIds>(std::move(ids)) : std::nullopt;
                }
                if (_at == _end) {
                    return std::nullopt;
                }
                if (*_at == ',') {
                    ++_at;
                    skipSpace();
                    if (_open.back() == '{' && !key(ids, field)) {
                        return std::nullopt;
                    }
                    break;
                }
                if (*_at != (_open.back() == '{' ? '}' : ']')) {
                    return std::nullopt;
                }
                ++_at;
                _open.pop_back();
            }
        }
    }

private:
    void skipSpace()
    {
        while (_at < _end && (*_at == ' ' || *_at == '\n' || *_at == '\r' || *_at == '\t')) {
            ++_at;
        }
    }

    // A member's key and its colon; at the top level, which of the two texts
    // its value would be.
    bool key(JsonFormatIds &ids, std::optional<std::string> *&field)
    {
        if (_at == _end || *_at != '"') {
            return false;
        }
        const unsigned char *begin = _at + 1;
        bool escaped = false;
        if (!string(escaped)) {
            return false;
        }
        if (_open.size() == 1) {
            if (escaped) {
                return false;
            }
            const std::string_view name(reinterpret_cast<const char *>(begin), std::size_t(_at - 1 - begin));
            field = name == "formatId" ? &ids.formatId : name == "parentFormatId" ? &ids.parentFormatId : nullptr;
        }
        skipSpace();
        if (_at == _end || *_at != ':') {
            return false;
        }
        ++_at;
        return true;
    }

    bool hex4(unsigned &value)
    {
        if (_end - _at < 4) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = *_at++;
            const int digit = c >= '0' && c <= '9' ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return false;
            }
            value = value * 16 + unsigned(digit);
        }
        return true;
    }

    // A string from its opening quote past its closing one: escapes of a
    // surrogate pair only whole, no control character, well-formed UTF-8.
    bool string(bool &escaped)
    {
        ++_at;
        while (_at < _end) {
            skipPlainAscii();
            if (_at == _end) {
                break;
            }
            const unsigned char c = *_at;
            if (c == '"') {
                ++_at;
                return true;
            }
            if (c == '\\') {
                escaped = true;
                if (++_at == _end) {
                    return false;
                }
                const unsigned char e = *_at++;
                if (e == 'u') {
                    unsigned unit = 0;
                    if (!hex4(unit) || (unit >= 0xDC00 && unit <= 0xDFFF)) {
                        return false;
                    }
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        unsigned low = 0;
                        if (_end - _at < 2 || _at[0] != '\\' || _at[1] != 'u') {
                            return false;
                        }
                        _at += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                            return false;
                        }
                    }
                } else if (!std::strchr("\"\\/bfnrt", e) || e == 0) {
                    return false;
                }
            } else if (c < 0x20) {
                return false;
            } else if (c < 0x80) {
                ++_at;
            } else if (!utf8Sequence()) {
                return false;
            }
        }
        return false;
    }

    // Passes the bytes up to the first quote, backslash, control character
    // or byte of a multi-byte sequence, eight at a time while there are.
    void skipPlainAscii()
    {
        while (_end - _at >= 8) {
            const std::uint64_t special = specialBytesOf(_at, highBytes);
            if (special) {
                _at += std::countr_zero(special) / 8;
                return;
            }
            _at += 8;
        }
    }

    // One well-formed UTF-8 sequence of two to four bytes.
    bool utf8Sequence()
    {
        const unsigned char lead = *_at;
        int more = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (_end - _at <= more) {
            return false;
        }
        if (_at[1] < low || _at[1] > high) {
            return false;
        }
        for (int i = 2; i <= more; ++i) {
            if (_at[i] < 0x80 || _at[i] > 0xBF) {
                return false;
            }
        }
        _at += more + 1;
        return true;
    }

    // A number without an exponent and of fewer digits than could ever
    // overflow a double.
    bool number()
    {
        if (*_at == '-') {
            ++_at;
        }
        const unsigned char *digits = _at;
        if (_at == _end || *_at < '0' || *_at > '9') {
            return false;
        }
        if (*_at == '0') {
            ++_at;
        } else {
            while (_at < _end && *_at >= '0' && *_at <= '9') {
                ++_at;
            }
        }
        if (_at < _end && *_at == '.') {
            ++_at;
            const unsigned char *fraction = _at;
            while (_at < _end && *_at >= '0' && *_at <= '9') {
                ++_at;
            }
            if (_at == fraction) {
                return false;
            }
        }
        if (_at < _end && (*_at == 'e' || *_at == 'E')) {
            return false;
        }
        return _at - digits < 300;
    }

    bool literal(const char *word, qsizetype length)
    {
        if (_end - _at < length || std::memcmp(_at, word, std::size_t(length)) != 0) {
            return false;
        }
        _at += length;
        return true;
    }

    const unsigned char *_at;
    const unsigned char *_end;
    std::vector<char> _open;
};

} // namespace

std::optional<JsonFormatIds> quickJsonFormatIds(QByteArrayView json)
{
    return QuickJsonScan(json).run();
}
