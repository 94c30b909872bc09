/*
 * Turns asset bytes into a decoded JSON document and reads single typed members out of it,
 * throwing at the first value that breaks a rule. decodeJsonObject vets the bytes, parses them and
 * makes sure of an object at the root, which is what the member readers expect to be handed. Those
 * readers build on one another: a lookup, a type check and a conversion, with the stricter ones
 * calling a looser one first. A JsonPath goes along as a chain of parent pointers, so that fail
 * can name the place.
 */
#include "data/services/bundled_content/bundled_content_readers.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>

namespace bundled_content {

namespace {

const QString kFallbackLanguage = QStringLiteral("hu");

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}


// The offset of the first byte that does not belong to a well-formed UTF-8
// sequence (overlong forms, surrogates and code points above U+10FFFF are
// malformed), or -1 when every sequence is well formed.
qsizetype firstMalformedUtf8(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    // Each turn starts at the lead byte of a sequence, so a failure reports where the sequence
    // begins, not its bad byte: for 61 E2 28 A1 the result is 1.
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            // Runs of ASCII, most of a catalog, eight bytes at a time.
            ++i;
            std::uint64_t word = 0;
            // The bound is tested before the word is read, and memcpy needs no alignment. The mask
            // gives nonzero when one of the eight bytes has its top bit set. Twenty ASCII bytes
            // take i to 1, 9 and 17; the last three go singly through the outer loop.
            while (i + 8 <= size && (std::memcpy(&word, data + i, 8), (word & 0x8080808080808080ull) == 0)) {
                i += 8;
            }
            continue;
        }
        int length = 0;
        // These bound the second byte only. Four leads narrow them: E0 and F0 to shut out overlong
        // forms, ED to shut out surrogates, F4 to stop at U+10FFFF. So ED A0 80, which would be
        // U+D800, fails because A0 is above 9F.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            // Continuation bytes 80 to BF, the leads C0 and C1, which could only start overlong
            // forms, and F5 to FF cannot begin a sequence.
            return i;
        }
        // Has to come before the following bytes are looked at: a sequence cut off by the end of
        // the data would otherwise be read past it.
        if (i + length > size) {
            return i;
        }
        if (data[i + 1] < low || data[i + 1] > high) {
            return i;
        }
        for (int k = 2; k < length; ++k) {
            if (data[i + k] < 0x80 || data[i + k] > 0xBF) {
                return i;
            }
        }
        i += length;
    }
    return -1;
}

} // namespace

void JsonPath::appendTo(QString &out) const
{
    // The parent writes first, so the one buffer fills from root to leaf.
    if (_parent) {
        _parent->appendTo(out);
    }
    switch (_kind) {
    case Kind::Root:
        out += fromView(_name);
        break;
    case Kind::Member:
        out += u'.';
        out += fromView(_name);
        break;
    case Kind::Element:
        out += u'[';
        out += QString::number(_index);
        out += u']';
        break;
    case Kind::BracketedKey:
        out += u'[';
        out += fromView(_name);
        out += u']';
        break;
    }
}

QString JsonPath::toString() const
{
    QString out;
    appendTo(out);
    return out;
}

// The suffix is joined directly to the path, so callers begin it with a space.
void fail(const JsonPath &path, std::string_view suffix)
{
    throw BundledContentException(path.toString() + fromView(suffix));
}

void fail(const QString &message)
{
    throw BundledContentException(message);
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool hasMember(Json object, std::string_view key)
{
    return !object.member(key).isNull();
}

Json requireObject(Json value, const JsonPath &path)
{
    if (!value.isObject()) {
        fail(path, " must be a JSON object.");
    }
    return value;
}

QString requireString(Json value, const JsonPath &path)
{
    if (!value.isString() || value.string().empty()) {
        fail(path, " must be a non-empty string.");
    }
    return toQString(value.string());
}

Json readMap(Json object, std::string_view key, const JsonPath &prefix)
{
    return requireObject(object.member(key), prefix.member(key));
}

Json readList(Json object, std::string_view key, const JsonPath &prefix)
{
    const Json value = object.member(key);
    if (!value.isArray()) {
        fail(prefix.member(key), " must be a JSON array.");
    }
    return value;
}

QString readString(Json object, std::string_view key, const JsonPath &prefix)
{
    return requireString(object.member(key), prefix.member(key));
}

qint64 readInt(Json object, std::string_view key, const JsonPath &prefix)
{
    const Json value = object.member(key);
    if (!value.isInteger()) {
        fail(prefix.member(key), " must be an integer.");
    }
    return value.integer();
}

// A wrong type already fails in readInt with its own message, so the range check sees only
// integers: 0 fails here, 1 passes.
qint64 readPositiveInt(Json object, std::string_view key, const JsonPath &prefix)
{
    const qint64 value = readInt(object, key, prefix);
    if (value < 1) {
        fail(prefix.member(key), " must be positive.");
    }
    return value;
}

qint64 readNonNegativeInt(Json object, std::string_view key, const JsonPath &prefix)
{
    const qint64 value = readInt(object, key, prefix);
    if (value < 0) {
        fail(prefix.member(key), " must be zero or positive.");
    }
    return value;
}

QStringList readStringList(Json object, std::string_view key, const JsonPath &prefix)
{
    const Json list = readList(object, key, prefix);
    QStringList result;
    result.reserve(qsizetype(list.size()));
    // Empty strings are accepted here, unlike in readString, and an empty array gives an empty
    // list. The error names the list, not the index of the element.
    for (const Json element : list) {
        if (!element.isString()) {
            fail(prefix.member(key), " must contain only strings.");
        }
        result.append(toQString(element.string()));
    }
    return result;
}

LocalizedText readLocalizedText(Json object, std::string_view key, const JsonPath &prefix)
{
    const Json map = readMap(object, key, prefix);
    if (map.empty()) {
        fail(prefix.member(key), " must contain localized string values.");
    }
    std::vector<LocalizedText::Entry> entries;
    entries.reserve(map.size());
    // Only the type of a value is checked, so an empty string passes.
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it.value().isString()) {
            fail(prefix.member(key), " must contain localized string values.");
        }
        entries.emplace_back(toQString(it.key()), toQString(it.value().string()));
    }
    return LocalizedText(std::move(entries), kFallbackLanguage);
}

LocalizedText readRequiredGuidanceText(Json object, std::string_view key, const JsonPath &prefix)
{
    LocalizedText text = readLocalizedText(object, key, prefix);
    if (!text.find(QStringLiteral("hu")) || !text.find(QStringLiteral("en"))) {
        fail(prefix.member(key), " must contain hu and en values.");
    }
    return text;
}

std::optional<LocalizedText> readNullableGuidanceText(Json object, std::string_view key,
                                                      const JsonPath &prefix)
{
    // Null or absent means no text, but an object that is present must be complete: an empty one
    // throws instead of counting as none.
    if (!hasMember(object, key)) {
        return std::nullopt;
    }
    return readRequiredGuidanceText(object, key, prefix);
}

std::optional<QString> readNullableString(Json object, std::string_view key, const JsonPath &prefix)
{
    const Json value = object.member(key);
    if (value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString() || value.string().empty()) {
        fail(prefix.member(key), " must be null or a non-empty string.");
    }
    return toQString(value.string());
}

JsonDocument decodeJsonObject(const QByteArray &bytes, const QString &assetName)
{
    const QString prefix = QStringLiteral("Invalid JSON in ") + assetName + QStringLiteral(": ");
    // EF BB BF is itself well-formed UTF-8, so this scan lets a byte order mark through and the
    // next check has to catch it.
    const qsizetype malformed = firstMalformedUtf8(bytes);
    if (malformed >= 0) {
        fail(prefix + QStringLiteral("malformed UTF-8 sequence at byte offset %1").arg(malformed));
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The parser would skip a byte order mark; JSON text must not carry one.
        fail(prefix + QStringLiteral("unexpected byte order mark at byte offset 0"));
    }
    std::optional<JsonDocument> document = JsonDocument::parse(bytes);
    if (!document) {
        // Text the quick decoder does not take: the general parser says what
        // is wrong with it, or decodes it (a repeated key keeps its last value).
        using OrderedJson = nlohmann::ordered_json;
        try {
            document = JsonDocument::fromJson(
                OrderedJson::parse(bytes.constData(), bytes.constData() + bytes.size()));
        } catch (const OrderedJson::exception &error) {
            fail(prefix + QString::fromUtf8(error.what()));
        }
    }
    // The document holds a value by now: the quick decoder gave one, or the general parser's
    // result was assigned, or fail has thrown.
    if (!document->root().isObject()) {
        fail(QStringLiteral("Bundled JSON root must be a JSON object."));
    }
    // The explicit move is needed because *document is not a plain local variable, so the return
    // would otherwise copy.
    return std::move(*document);
}

} // namespace bundled_content
