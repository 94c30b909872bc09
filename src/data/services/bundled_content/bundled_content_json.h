#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

// A decoded JSON file of the content package, read-only. The strings are views
// into the file's bytes (or into decoded copies where a string had escapes), so
// decoding allocates a few large blocks instead of one object per value.
namespace bundled_content {

class JsonValue
{
public:
    enum class Type : std::uint8_t { Null, False, True, Integer, Number, String, Array, Object };

    // One value of a document, laid out in document order: a container is
    // followed by its members, each with the whole of its own content. Texts
    // are ranges of the file's bytes, or of the decoded copies when `decoded`
    // is set in their offset.
    struct Node
    {
        static constexpr std::uint32_t decoded = 0x80000000u;

        std::uint32_t keyOffset = 0; // the member's key inside an object
        std::uint32_t keyLength = 0;
        std::uint32_t textOffset = 0; // a string's decoded text; a number's JSON text
        std::uint32_t textLength = 0;
        std::uint32_t span = 1;  // this node and everything inside it
        std::uint32_t count = 0; // members of an object, elements of an array
        Type type = Type::Null;
    };

    // Where a document's texts are.
    struct Texts
    {
        const char *file = nullptr;
        const char *decoded = nullptr;

        std::string_view at(std::uint32_t offset, std::uint32_t length) const
        {
            return (offset & Node::decoded) ? std::string_view(decoded + (offset & ~Node::decoded), length)
                                            : std::string_view(file + offset, length);
        }
    };

    class Iterator
    {
    public:
        Iterator(const Texts *texts, const Node *node)
            : _texts(texts)
            , _node(node)
        {
        }
        JsonValue operator*() const { return JsonValue(_texts, _node); }
        std::string_view key() const { return _texts->at(_node->keyOffset, _node->keyLength); }
        JsonValue value() const { return JsonValue(_texts, _node); }
        Iterator &operator++()
        {
            _node += _node->span;
            return *this;
        }
        bool operator==(const Iterator &other) const { return _node == other._node; }

    private:
        const Texts *_texts;
        const Node *_node;
    };

    // A JSON null; also what an absent member reads as.
    JsonValue();

    Type type() const { return _node->type; }
    bool isNull() const { return _node->type == Type::Null; }
    bool isObject() const { return _node->type == Type::Object; }
    bool isArray() const { return _node->type == Type::Array; }
    bool isString() const { return _node->type == Type::String; }
    // A number written without fraction or exponent that fits in 64 signed bits.
    bool isInteger() const { return _node->type == Type::Integer; }

    // A string's text; a number as written.
    std::string_view string() const { return _texts->at(_node->textOffset, _node->textLength); }
    qint64 integer() const;

    // Members of an object or elements of an array, in file order.
    std::size_t size() const { return _node->count; }
    bool empty() const { return _node->count == 0; }
    Iterator begin() const { return Iterator(_texts, _node + 1); }
    Iterator end() const { return Iterator(_texts, _node + _node->span); }

    // The member `key` of an object; a null value when it is absent (or when
    // this is no object).
    JsonValue member(std::string_view key) const;

private:
    friend class JsonDocument;
    JsonValue(const Texts *texts, const Node *node)
        : _texts(texts)
        , _node(node)
    {
    }

    const Texts *_texts;
    const Node *_node;
};

// A decoded file. Copies share the decoded values.
class JsonDocument
{
public:
    // Decodes well-formed JSON in strict RFC 8259 form. Returns nothing for any
    // text it does not take, including well-formed text with a repeated key in
    // one object: the caller then falls back to the general parser, which
    // either reports the fault or decodes the text through fromJson.
    static std::optional<JsonDocument> parse(const QByteArray &bytes);

    // The same values as `json`, in the same member order.
    static JsonDocument fromJson(const nlohmann::ordered_json &json);

    JsonValue root() const;

    // The general form of the same values, member order kept.
    nlohmann::ordered_json toJson() const;

    struct Storage; // the bytes and the decoded values

private:
    explicit JsonDocument(std::shared_ptr<const Storage> storage);

    std::shared_ptr<const Storage> _storage;
};

} // namespace bundled_content
