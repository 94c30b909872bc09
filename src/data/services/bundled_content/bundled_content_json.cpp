/*
 * Keeps a JSON document as one flat array of nodes in document order, with texts stored as ranges
 * of the file or of a side buffer for decoded strings. Parser fills the array from bytes and
 * append fills it from an ordered_json tree; toOrderedJson leads back to such a tree. A node's
 * span, the number of nodes in its subtree, lets a reader step from one sibling to the next.
 * Storage has to be complete before its texts pointers are taken, and it stays unchanged after
 * that, because values refer to it by raw pointer.
 */
#include "data/services/bundled_content/bundled_content_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace bundled_content {

// Lives behind a shared_ptr and is not moved once filled: `texts` holds the addresses of both
// buffers, and a short `decoded` string may keep its characters inside the object itself.
struct JsonDocument::Storage
{
    QByteArray bytes;                   // the file the texts are ranges of
    std::string decoded;                // strings that had escapes; every text of fromJson
    std::vector<JsonValue::Node> nodes; // document order; the root first
    JsonValue::Texts texts;             // set once the values are complete
};

namespace {

using Node = JsonValue::Node;
using Type = JsonValue::Type;
using OrderedJson = nlohmann::ordered_json;

// What a default JsonValue points at, so its node pointer is valid even without a document.
const Node nullNode{};
const JsonValue::Texts noTexts{};

// A text's place: where it starts and how long it is.
struct Range
{
    // With the Node::decoded bit set, the rest of the offset counts from the start of
    // Storage::decoded; without it, from the start of the file.
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

bool isWhitespace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which readEscapedString ensures. For
// example 0x20AC takes the third branch and becomes E2 82 AC.
void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// A single forward pass without recursion. Any departure from the grammar
// ends it with false; it never says why (the general parser does that).
class Parser
{
public:
    Parser(JsonDocument::Storage &storage)
        : _storage(storage)
        , _p(storage.bytes.constData())
        , _end(storage.bytes.constData() + storage.bytes.size())
    {
        // The shipped catalog has one value per 57 bytes; pages reserved
        // beyond the values cost nothing until they are written.
        _storage.nodes.reserve(std::size_t(storage.bytes.size() / 24) + 16);
    }

    // The outer loop stands where a value is due, the inner one where a value has just ended, and
    // `key` carries a member's name to the value behind it. For {"a":[1,2]} the nodes are object,
    // array, 1, 2; the closing bracket gives the array span 3, the closing brace gives the object
    // span 4.
    bool run()
    {
        // Offsets share their 32 bits with the decoded flag, so the file must end below it.
        // Offsets into the decoded text then fit too, as an escape is always longer than the UTF-8
        // it stands for.
        if (_storage.bytes.size() >= qsizetype(Node::decoded)) {
            return false; // beyond what an offset holds
        }
        Range key;
        for (;;) {
            // A value is due here.
            skipWhitespace();
            if (_p == _end) {
                return false;
            }
            const char c = *_p;
            if (c == '{' || c == '[') {
                ++_p;
                const bool object = c == '{';
                push(Node{key.offset, key.length, 0, 0, 1, 0, object ? Type::Object : Type::Array});
                // An index and not a pointer, because the node array may move as it grows.
                _open.push_back(std::uint32_t(_storage.nodes.size() - 1));
                skipWhitespace();
                // Empty containers are closed here, since beyond this point a key or a value is
                // mandatory.
                if (_p != _end && *_p == (object ? '}' : ']')) {
                    ++_p;
                    if (!close()) {
                        return false;
                    }
                } else {
                    if (object && !readKey(key)) {
                        return false;
                    }
                    continue;
                }
            } else if (!scalar(key)) {
                return false;
            }
            // A value has ended: a separator, the end of containers, or the end.
            for (;;) {
                skipWhitespace();
                if (_open.empty()) {
                    // The root value has ended, so only whitespace may have followed it: "1 2" is
                    // refused.
                    return _p == _end;
                }
                if (_p == _end) {
                    return false;
                }
                const bool inObject = _storage.nodes[_open.back()].type == Type::Object;
                if (*_p == ',') {
                    ++_p;
                    if (inObject) {
                        skipWhitespace();
                        if (!readKey(key)) {
                            return false;
                        }
                    } else {
                        key = Range{};
                    }
                    // Back to where a value is due. This is also what refuses a trailing comma: in
                    // [1,] the bracket is no value, and in {"a":1,} readKey finds no quote.
                    break;
                }
                if (*_p != (inObject ? '}' : ']')) {
                    return false;
                }
                ++_p;
                if (!close()) {
                    return false;
                }
            }
        }
    }

private:
    void skipWhitespace()
    {
        while (_p != _end && isWhitespace(*_p)) {
            ++_p;
        }
    }

    void push(const Node &node)
    {
        // Counts direct children only; the nodes below them are covered by the span, which close
        // sets.
        if (!_open.empty()) {
            ++_storage.nodes[_open.back()].count;
        }
        _storage.nodes.push_back(node);
    }

    // Ends the innermost container; an object with a repeated key is not taken.
    bool close()
    {
        const std::uint32_t index = _open.back();
        _open.pop_back();
        Node &container = _storage.nodes[index];
        // The container and all its descendants are the last nodes pushed, so the distance to the
        // end of the array is the subtree's size.
        container.span = std::uint32_t(_storage.nodes.size() - index);
        return container.type != Type::Object || uniqueKeys(index);
    }

    bool uniqueKeys(std::uint32_t index) const
    {
        const Node *object = &_storage.nodes[index];
        const Node *end = object + object->span;
        if (object->count <= 16) {
            for (const Node *a = object + 1; a != end; a += a->span) {
                for (const Node *b = a + a->span; b != end; b += b->span) {
                    if (textOf(a->keyOffset, a->keyLength) == textOf(b->keyOffset, b->keyLength)) {
                        return false;
                    }
                }
            }
            return true;
        }
        std::vector<std::string_view> keys;
        keys.reserve(object->count);
        for (const Node *member = object + 1; member != end; member += member->span) {
            keys.push_back(textOf(member->keyOffset, member->keyLength));
        }
        std::sort(keys.begin(), keys.end());
        return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
    }

    // "key" and the colon after it.
    std::string_view textOf(std::uint32_t offset, std::uint32_t length) const
    {
        // The view holds only until `decoded` grows again, so it must not be kept across a call
        // that reads another string.
        return (offset & Node::decoded)
                   ? std::string_view(_storage.decoded.data() + (offset & ~Node::decoded), length)
                   : std::string_view(_storage.bytes.constData() + offset, length);
    }

    bool readKey(Range &key)
    {
        if (_p == _end || *_p != '"' || !readString(key)) {
            return false;
        }
        skipWhitespace();
        if (_p == _end || *_p != ':') {
            return false;
        }
        ++_p;
        return true;
    }

    // Expects _p to be before the end, which run has checked. The node is pushed only once the
    // whole scalar has been read.
    bool scalar(Range key)
    {
        Node node{key.offset, key.length, 0, 0, 1, 0, Type::Null};
        const char c = *_p;
        if (c == '"') {
            node.type = Type::String;
            Range text;
            if (!readString(text)) {
                return false;
            }
            node.textOffset = text.offset;
            node.textLength = text.length;
        } else if (c == 't') {
            node.type = Type::True;
            if (!literal("true")) {
                return false;
            }
        } else if (c == 'f') {
            node.type = Type::False;
            if (!literal("false")) {
                return false;
            }
        } else if (c == 'n') {
            if (!literal("null")) {
                return false;
            }
        } else if (!readNumber(node)) {
            return false;
        }
        push(node);
        return true;
    }

    // Looks at the word alone. What follows is left to run, which refuses "truex" because x is no
    // separator.
    bool literal(std::string_view word)
    {
        if (std::size_t(_end - _p) < word.size() || std::string_view(_p, word.size()) != word) {
            return false;
        }
        _p += word.size();
        return true;
    }

    // Walks the JSON grammar first and converts afterwards, because from_chars alone would accept
    // forms that JSON forbids, such as "01".
    bool readNumber(Node &node)
    {
        const char *start = _p;
        if (_p != _end && *_p == '-') {
            ++_p;
        }
        if (_p == _end || !isDigit(*_p)) {
            return false;
        }
        // A leading zero stands alone: of "01" only the 0 is taken, and run then refuses the 1.
        if (*_p == '0') {
            ++_p;
        } else {
            while (_p != _end && isDigit(*_p)) {
                ++_p;
            }
        }
        bool integral = true;
        if (_p != _end && *_p == '.') {
            integral = false;
            ++_p;
            if (_p == _end || !isDigit(*_p)) {
                return false;
            }
            while (_p != _end && isDigit(*_p)) {
                ++_p;
            }
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            integral = false;
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-')) {
                ++_p;
            }
            if (_p == _end || !isDigit(*_p)) {
                return false;
            }
            while (_p != _end && isDigit(*_p)) {
                ++_p;
            }
        }
        // The number keeps its source text; integer() and toOrderedJson convert from that text
        // again when they are asked.
        node.textOffset = offsetOf(start);
        node.textLength = std::uint32_t(_p - start);
        if (integral) {
            // An integer outside the qint64 range is no error: 9223372036854775808 falls through
            // and is stored as a Number.
            qint64 value = 0;
            const auto [end, error] = std::from_chars(start, _p, value);
            if (error == std::errc() && end == _p) {
                node.type = Type::Integer;
                return true;
            }
        }
        // Any other number must be a finite double, as for the general parser
        // (which refuses an overflow); one out of range is left to it.
        node.type = Type::Number;
        double value = 0;
        const auto [end, error] = std::from_chars(start, _p, value);
        return error == std::errc() && end == _p && std::isfinite(value);
    }

    std::uint32_t offsetOf(const char *at) const { return std::uint32_t(at - _storage.bytes.constData()); }

    // A string from its opening quote; `out` is a range of the file when the
    // string has no escapes.
    bool readString(Range &out)
    {
        ++_p;
        const char *start = _p;
        while (_p != _end) {
            // Unsigned, because with a signed char the bytes of a multi-byte UTF-8 character would
            // be negative and pass for control characters below.
            const unsigned char c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                out = Range{offsetOf(start), std::uint32_t(_p - start)};
                ++_p;
                return true;
            }
            if (c == '\\') {
                return readEscapedString(start, out);
            }
            if (c < 0x20) {
                return false;
            }
            ++_p;
        }
        return false;
    }

    // Called with _p on the first backslash: the plain part from `start` is copied and the rest
    // decoded behind it. A failure leaves a partial text in the buffer, which does no harm since
    // parse then drops the whole storage.
    bool readEscapedString(const char *start, Range &out)
    {
        std::string &text = _storage.decoded;
        const std::size_t begin = text.size();
        text.append(start, std::size_t(_p - start));
        while (_p != _end) {
            const unsigned char c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                ++_p;
                out = Range{std::uint32_t(begin) | Node::decoded, std::uint32_t(text.size() - begin)};
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c != '\\') {
                text += char(c);
                ++_p;
                continue;
            }
            if (++_p == _end) {
                return false;
            }
            switch (*_p++) {
            case '"': text += '"'; break;
            case '\\': text += '\\'; break;
            case '/': text += '/'; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'u': {
                char32_t code = 0;
                if (!readHex4(code)) {
                    return false;
                }
                if (code >= 0xDC00 && code <= 0xDFFF) {
                    return false; // a low surrogate alone
                }
                if (code >= 0xD800 && code <= 0xDBFF) {
                    char32_t low = 0;
                    if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u') {
                        return false;
                    }
                    _p += 2;
                    if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF) {
                        return false;
                    }
                    // Joins a surrogate pair: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(text, code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // Moves _p past the four digits only when all of them are valid.
    bool readHex4(char32_t &code)
    {
        if (_end - _p < 4) {
            return false;
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(_p[i]);
            if (digit < 0) {
                return false;
            }
            code = (code << 4) | char32_t(digit);
        }
        _p += 4;
        return true;
    }

    JsonDocument::Storage &_storage;
    const char *_p;
    const char *_end;
    std::vector<std::uint32_t> _open; // the containers not yet closed, innermost last
};

// Texts built from a tree have no file behind them, so they are appended to `decoded`. The offset
// is taken before appending, while the buffer's size is still the place where the text will start.
Range keep(JsonDocument::Storage &storage, const std::string &text)
{
    const Range range{std::uint32_t(storage.decoded.size()) | Node::decoded, std::uint32_t(text.size())};
    storage.decoded += text;
    return range;
}

// The node of `json` itself; a container's members follow it.
Node nodeOf(JsonDocument::Storage &storage, const OrderedJson &json, Range key)
{
    // Span 1 is right for a scalar; for a container it is provisional until append has added the
    // last descendant.
    Node node{key.offset, key.length, 0, 0, 1, 0, Type::Null};
    const auto setText = [&](Range text) {
        node.textOffset = text.offset;
        node.textLength = text.length;
    };
    switch (json.type()) {
    case OrderedJson::value_t::object:
        node.type = Type::Object;
        node.count = std::uint32_t(json.size());
        break;
    case OrderedJson::value_t::array:
        node.type = Type::Array;
        node.count = std::uint32_t(json.size());
        break;
    case OrderedJson::value_t::string:
        node.type = Type::String;
        setText(keep(storage, json.get_ref<const std::string &>()));
        break;
    case OrderedJson::value_t::boolean:
        node.type = json.get<bool>() ? Type::True : Type::False;
        break;
    case OrderedJson::value_t::number_integer:
        node.type = Type::Integer;
        setText(keep(storage, json.dump()));
        break;
    case OrderedJson::value_t::number_unsigned:
        // Follows the parser's rule: an unsigned value above the qint64 maximum is a Number, so
        // integer() does not return it.
        node.type =
            json.get<OrderedJson::number_unsigned_t>() <= OrderedJson::number_unsigned_t(std::numeric_limits<qint64>::max())
                ? Type::Integer
                : Type::Number;
        setText(keep(storage, json.dump()));
        break;
    case OrderedJson::value_t::number_float:
        node.type = Type::Number;
        setText(keep(storage, json.dump()));
        break;
    default:
        break; // null (and the parser's internal kinds, which a value never has)
    }
    return node;
}

// Depth first without recursion, as deep as the general parser goes.
void append(JsonDocument::Storage &storage, const OrderedJson &root)
{
    // A container whose members are still being added. The tree is referred to by pointer and must
    // stay unchanged meanwhile; the node is referred to by index because the node array may move.
    struct Open
    {
        const OrderedJson *json;
        std::size_t index;
        OrderedJson::const_iterator next;
    };
    std::vector<Open> open;
    const auto add = [&](const OrderedJson &json, Range key) {
        storage.nodes.push_back(nodeOf(storage, json, key));
        if (json.is_object() || json.is_array()) {
            open.push_back(Open{&json, storage.nodes.size() - 1, json.cbegin()});
        }
    };
    add(root, {});
    while (!open.empty()) {
        Open &innermost = open.back();
        if (innermost.next == innermost.json->cend()) {
            // Set when the last member is done, the same calculation as in Parser::close.
            storage.nodes[innermost.index].span = std::uint32_t(storage.nodes.size() - innermost.index);
            open.pop_back();
            continue;
        }
        // The iterator is advanced before add is called, because add may push onto `open` and move
        // its elements, after which `innermost` would no longer be valid.
        const OrderedJson::const_iterator member = innermost.next++;
        add(*member, innermost.json->is_object() ? keep(storage, member.key()) : Range{});
    }
}

// Rebuilds the tree through the public interface of JsonValue, calling itself for elements and
// members, so it works for documents from either source.
OrderedJson toOrderedJson(JsonValue value)
{
    switch (value.type()) {
    case Type::Null:
        return nullptr;
    case Type::False:
        return false;
    case Type::True:
        return true;
    case Type::Integer:
        return value.integer();
    case Type::Number:
        // Parsing the kept text again lets the library choose the kind: 9223372036854775808 comes
        // back as an exact unsigned integer, where a detour through double could lose digits in
        // such numbers.
        return OrderedJson::parse(value.string());
    case Type::String:
        return std::string(value.string());
    case Type::Array: {
        OrderedJson array = OrderedJson::array();
        for (const JsonValue element : value) {
            array.push_back(toOrderedJson(element));
        }
        return array;
    }
    case Type::Object: {
        OrderedJson object = OrderedJson::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Keys within an object are unique, so each assignment appends a member and the
            // document order is kept.
            object[std::string(it.key())] = toOrderedJson(it.value());
        }
        return object;
    }
    }
    return nullptr;
}

} // namespace

JsonValue::JsonValue()
    : _texts(&noTexts)
    , _node(&nullNode)
{
}

// Gives 0 for values of other types, even for a Number such as 2.0, so check the type first where
// 0 is a meaningful value.
qint64 JsonValue::integer() const
{
    qint64 value = 0;
    if (_node->type == Type::Integer) {
        const std::string_view text = string();
        std::from_chars(text.data(), text.data() + text.size(), value);
    }
    return value;
}

// A linear search that steps over whole subtrees, so its cost grows with the number of members and
// not with their depth. A missing key and a value that is no object both give a default JsonValue.
JsonValue JsonValue::member(std::string_view key) const
{
    if (_node->type != Type::Object) {
        return JsonValue();
    }
    for (auto it = begin(); it != end(); ++it) {
        if (it.key() == key) {
            return it.value();
        }
    }
    return JsonValue();
}

JsonDocument::JsonDocument(std::shared_ptr<const Storage> storage)
    : _storage(std::move(storage))
{
}

std::optional<JsonDocument> JsonDocument::parse(const QByteArray &bytes)
{
    auto storage = std::make_shared<Storage>();
    // Set before the Parser is built, because its constructor takes pointers into these bytes.
    // QByteArray shares its data, so no copy of the file is made here.
    storage->bytes = bytes;
    if (!Parser(*storage).run()) {
        return std::nullopt;
    }
    // Only now, as `decoded` may have moved with each string added during the parse.
    storage->texts = JsonValue::Texts{storage->bytes.constData(), storage->decoded.data()};
    return JsonDocument(std::move(storage));
}

JsonDocument JsonDocument::fromJson(const OrderedJson &json)
{
    auto storage = std::make_shared<Storage>();
    append(*storage, json);
    // `bytes` is empty on this path; the ranges made by keep carry the decoded flag and refer to
    // the second pointer.
    storage->texts = JsonValue::Texts{storage->bytes.constData(), storage->decoded.data()};
    return JsonDocument(std::move(storage));
}

JsonValue JsonDocument::root() const
{
    // A successful parse and append both leave at least one node, so the root exists. The value
    // holds raw pointers and is usable only while some copy of this document keeps the storage
    // alive.
    return JsonValue(&_storage->texts, _storage->nodes.data());
}

OrderedJson JsonDocument::toJson() const
{
    return toOrderedJson(root());
}

} // namespace bundled_content
