/*
 * Compares a quick JSON decoder with nlohmann's ordered_json, and a SHA-256 function with Qt's,
 * over shipped files and hand-picked edge cases. JsonDocument::parse answers with an empty
 * optional when it refuses a text, and decodeJsonObject must then still give the general parser's
 * result or its error message. The tree comparison walks both results in step and names the first
 * place where they part, so an empty string means agreement. Further tests cover very deep
 * nesting, absent members, member order and the lifetime of copied documents.
 */
#include "catalog_test_support.h"

#include "data/services/bundled_content/bundled_content_digest.h"
#include "data/services/bundled_content/bundled_content_exception.h"
#include "data/services/bundled_content/bundled_content_json.h"
#include "data/services/bundled_content/bundled_content_readers.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

using bundled_content::JsonDocument;
using bundled_content::JsonValue;

namespace {

using OrderedJson = nlohmann::ordered_json;

// What the readers take for an integer: a number without fraction or exponent
// that fits in 64 signed bits.
bool generalIsInteger(const OrderedJson &json)
{
    // The parser stores a literal without a minus sign as unsigned, and is_number_integer() is
    // true for those as well, so the range check has to come first. 9223372036854775808 is
    // unsigned but one above the signed maximum and gives false; 18446744073709551616 no longer
    // fits 64 bits, is held as floating point and gives false below.
    if (json.is_number_unsigned()) {
        return json.get<OrderedJson::number_unsigned_t>()
               <= OrderedJson::number_unsigned_t(std::numeric_limits<qint64>::max());
    }
    return json.is_number_integer();
}

// Empty when `value` holds exactly what the general parser made of the same
// text (types, integers, member order, strings), else where they part.
std::string difference(JsonValue value, const OrderedJson &json, const std::string &at = "$")
{
    using Type = JsonValue::Type;
    switch (value.type()) {
    case Type::Null:
        return json.is_null() ? "" : at + ": null";
    case Type::False:
    case Type::True:
        // The type test must stay on the left: get<bool>() throws on a value of another type, and
        // the short circuit turns that into a reported difference. The integer and string cases
        // rely on the same order.
        return json.is_boolean() && json.get<bool>() == (value.type() == Type::True) ? "" : at + ": boolean";
    case Type::Integer:
        return generalIsInteger(json) && json.get<qint64>() == value.integer() ? "" : at + ": integer";
    case Type::Number:
        // Only the kind is compared here, not the numeric value: 1.5 has to be a number that the
        // integer rule above rejects.
        return json.is_number() && !generalIsInteger(json) ? "" : at + ": number";
    case Type::String:
        return json.is_string() && json.get_ref<const std::string &>() == value.string() ? "" : at + ": string";
    case Type::Array: {
        // Equal sizes are settled first because json[i] below does no range check on a const
        // array.
        if (!json.is_array() || json.size() != value.size()) {
            return at + ": array";
        }
        std::size_t i = 0;
        for (const JsonValue element : value) {
            // The path grows with each level, so a wrong third element under "a" is reported as
            // "$.a[2]: integer". The first difference ends the walk.
            if (std::string d = difference(element, json[i], at + "[" + std::to_string(i) + "]"); !d.empty()) {
                return d;
            }
            ++i;
        }
        return "";
    }
    case Type::Object: {
        // With equal sizes both iterators reach their end together, which is why the loop tests
        // only one of them.
        if (!json.is_object() || json.size() != value.size()) {
            return at + ": object";
        }
        auto general = json.begin();
        for (auto it = value.begin(); it != value.end(); ++it, ++general) {
            // ordered_json keeps members in the order of the text, so keys are compared by
            // position. The same members in another order count as a difference.
            if (general.key() != it.key()) {
                return at + ": member order";
            }
            if (std::string d = difference(it.value(), general.value(), at + "." + general.key()); !d.empty()) {
                return d;
            }
        }
        return "";
    }
    }
    return at + ": unknown";
}

QByteArray bundledCatalog()
{
    // Googletest's ASSERT macros need a function returning void, so a failed open is only recorded
    // here and the caller goes on with empty bytes.
    QFile file(QStringLiteral(":/assets/content/legacy_recipes.hu.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(BundledJsonTest, TheShippedAndTheTestCatalogsDecodeQuicklyToWhatTheGeneralParserReads)
{
    for (const QByteArray &bytes : {bundledCatalog(), test_catalog::catalogBytes(), test_catalog::manifestBytes()}) {
        // Tells a file that could not be read from one that the decoder refuses, since empty text
        // is refused too.
        ASSERT_FALSE(bytes.isEmpty());
        const std::optional<JsonDocument> document = JsonDocument::parse(bytes);
        ASSERT_TRUE(document) << "the quick decoder refused a shipped file";
        EXPECT_EQ(difference(document->root(), OrderedJson::parse(bytes.begin(), bytes.end())), "");
    }
}

struct JsonCase
{
    const char *text;
    bool quick; // whether the quick decoder takes it (else the general parser decides)
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// JsonCase. It makes a failing case print its JSON text instead of the raw bytes of the struct.
void PrintTo(const JsonCase &c, std::ostream *os)
{
    *os << c.text;
}

class BundledJsonCaseTest : public ::testing::TestWithParam<JsonCase>
{
};

// Whatever the quick decoder takes, the general parser takes and reads the same;
// whatever it refuses is decoded (or refused, with the general parser's message)
// exactly as before.
TEST_P(BundledJsonCaseTest, DecodesLikeTheGeneralParser)
{
    const QByteArray bytes(GetParam().text);
    const std::optional<JsonDocument> quick = JsonDocument::parse(bytes);
    EXPECT_EQ(bool(quick), GetParam().quick);

    OrderedJson general;
    QString generalError;
    try {
        // The base exception type is caught because not every refusal is a syntax error: 1e400 is
        // well formed but throws out_of_range.
        general = OrderedJson::parse(bytes.begin(), bytes.end());
    } catch (const OrderedJson::exception &error) {
        generalError = QString::fromUtf8(error.what());
    }
    if (quick) {
        // The check runs one way only. The quick decoder may refuse what the general parser
        // accepts, as with repeated keys or 1e-400, but must not accept what the general parser
        // refuses.
        ASSERT_TRUE(generalError.isEmpty()) << "taken quickly, refused by the general parser: "
                                            << generalError.toStdString();
        EXPECT_EQ(difference(quick->root(), general), "");
    }

    const QString asset = QStringLiteral("a.json");
    // A syntax error takes precedence over the root rule: "[1 2]" must report the parser's
    // message, while "[1, 2]" parses and must be refused for its root. The file name in the
    // expected message comes from the asset argument.
    try {
        const JsonDocument decoded = bundled_content::decodeJsonObject(bytes, asset);
        EXPECT_TRUE(generalError.isEmpty());
        EXPECT_EQ(difference(decoded.root(), general), "");
    } catch (const BundledContentException &error) {
        const QString expected = !generalError.isEmpty()
                                     ? QStringLiteral("Invalid JSON in a.json: ") + generalError
                                     : QStringLiteral("Bundled JSON root must be a JSON object.");
        EXPECT_EQ(error.message(), expected);
    }
}

// Tests are named by position because the JSON texts hold characters that test names do not allow;
// a case inserted in the middle renumbers those after it. The two long objects differ in their
// last key: k9 repeats an earlier key and is refused, k18 is new and is taken.
INSTANTIATE_TEST_SUITE_P(
    Table, BundledJsonCaseTest,
    ::testing::Values(
        // structure
        JsonCase{"{}", true}, JsonCase{" \t\r\n{ } \n", true}, JsonCase{"[]", true},
        JsonCase{R"({"a":[[],{},[{"b":[1,[2]]}]],"c":{"d":{}}})", true}, JsonCase{"", false}, JsonCase{"  ", false},
        JsonCase{"{", false}, JsonCase{"{}}", false}, JsonCase{"{} {}", false}, JsonCase{"{}x", false},
        JsonCase{R"({"a":1,})", false}, JsonCase{"[1,]", false}, JsonCase{"[1 2]", false},
        JsonCase{R"({"a" 1})", false}, JsonCase{R"({"a":})", false}, JsonCase{"{a:1}", false},
        JsonCase{R"({"a":1]})", false}, JsonCase{"[1}", false}, JsonCase{"\f{}", false}, JsonCase{"{}\x01", false},
        // repeated keys: the general parser keeps the last value at the first place
        JsonCase{R"({"a":1,"b":2,"a":3})", false},
        JsonCase{R"({"k1":1,"k2":1,"k3":1,"k4":1,"k5":1,"k6":1,"k7":1,"k8":1,"k9":1,"k10":1,"k11":1,"k12":1,)"
                 R"("k13":1,"k14":1,"k15":1,"k16":1,"k17":1,"k9":2})",
                 false},
        JsonCase{R"({"k1":1,"k2":1,"k3":1,"k4":1,"k5":1,"k6":1,"k7":1,"k8":1,"k9":1,"k10":1,"k11":1,"k12":1,)"
                 R"("k13":1,"k14":1,"k15":1,"k16":1,"k17":1,"k18":2})",
                 true},
        JsonCase{R"({"a":{"x":1},"b":{"x":2}})", true},
        // literals
        JsonCase{"[true,false,null]", true}, JsonCase{"[tru]", false}, JsonCase{"[truex]", false},
        JsonCase{"[nul]", false}, JsonCase{"[True]", false},
        // numbers: integers are what the readers take as integers
        JsonCase{"[0,-0,7,-12,9223372036854775807,-9223372036854775808]", true},
        JsonCase{"[9223372036854775808,18446744073709551616,-9223372036854775809]", true},
        JsonCase{"[1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000]",
                 false},
        JsonCase{"[1.0,1.5,-0.25,1e5,1E+5,2e-3,3.0E2,1e300]", true}, JsonCase{"[1e400]", false},
        JsonCase{"[-1e400]", false}, JsonCase{"[1e-400]", false}, JsonCase{"[01]", false},
        JsonCase{"[1.]", false}, JsonCase{"[.5]", false}, JsonCase{"[+1]", false}, JsonCase{"[-]", false},
        JsonCase{"[1e]", false}, JsonCase{"[1e+]", false}, JsonCase{"[-a]", false}, JsonCase{"[0x10]", false},
        // strings
        JsonCase{R"(["", " ", "Sertés", "\u00e9\u0000x", "\"\\\/\b\f\n\r\t"])", true},
        JsonCase{R"(["\ud83d\ude00", "a\uD834\uDD1Eb"])", true}, JsonCase{R"({"k\u00e9y":"v"})", true},
        JsonCase{R"(["\ud83d"])", false}, JsonCase{R"(["\ude00"])", false}, JsonCase{R"(["\ud83d\u0041"])", false},
        JsonCase{R"(["\u12G4"])", false}, JsonCase{R"(["\u12"])", false}, JsonCase{R"(["\x"])", false},
        JsonCase{"[\"a\tb\"]", false}, JsonCase{"[\"a\nb\"]", false}, JsonCase{"[\"abc]", false},
        JsonCase{"[\"\\", false}, JsonCase{R"({"a\"b":1,"a\"b":2})", false},
        // roots other than an object
        JsonCase{"[1, 2]", true}, JsonCase{"\"text\"", true}, JsonCase{"12", true}, JsonCase{"null", true}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// Nesting as deep as the general parser takes, through the fallback (the
// repeated key sends the text there): decoded without running out of stack.
TEST(BundledJsonTest, DeepNestingDecodesThroughTheFallback)
{
    // Produces one object whose "a" holds 300000 nested arrays around a small object.
    constexpr int depth = 300000;
    const QByteArray text = "{\"a\":" + QByteArray(depth, '[') + "{\"k\":1,\"k\":2}" + QByteArray(depth, ']') + "}";
    // Guards the premise of the test: if the quick decoder took this text, the fallback would not
    // be exercised.
    ASSERT_FALSE(JsonDocument::parse(text));

    const JsonDocument decoded = bundled_content::decodeJsonObject(text, QStringLiteral("deep.json"));
    JsonValue value = decoded.root().member("a");
    int arrays = 0;
    // Goes down one level per turn in a loop, because the recursive comparison used elsewhere
    // would need a stack frame for each of the 300000 levels. It stops at the innermost object,
    // which is not an array.
    while (value.isArray() && value.size() == 1) {
        value = *value.begin();
        ++arrays;
    }
    EXPECT_EQ(arrays, depth);
    // Of the two "k" entries one member remains, holding the later value 2.
    EXPECT_EQ(value.size(), 1u);
    EXPECT_EQ(value.member("k").integer(), 2);
}

TEST(BundledJsonTest, AbsentMembersReadAsNullAndMembersKeepFileOrder)
{
    const std::optional<JsonDocument> document = JsonDocument::parse(R"({"b":{"y":[1,2],"x":null},"a":"z"})");
    ASSERT_TRUE(document);
    const JsonValue root = document->root();
    EXPECT_TRUE(root.member("missing").isNull());
    EXPECT_TRUE(root.member("a").member("a").isNull()); // a member of no object
    EXPECT_EQ(root.member("b").member("y").size(), 2u);
    EXPECT_EQ(root.member("a").string(), "z");
    std::string keys;
    for (auto it = root.begin(); it != root.end(); ++it) {
        keys += it.key();
    }
    // Sorted keys would give "ab"; "ba" is the order of the text.
    EXPECT_EQ(keys, "ba");
    // A copy shares the values, which stay valid after the original is gone.
    std::optional<JsonDocument> original = JsonDocument::parse(R"({"a":"z\n"})");
    const JsonDocument copy = *original;
    original.reset();
    // The text holds a backslash and an n, which decoding turns into one newline, so this string
    // is not a plain slice of the input.
    EXPECT_EQ(copy.root().member("a").string(), "z\n");
}

// Lengths around the block and padding edges (55/56 bytes of tail), and the
// shipped catalog; wherever the processor's instructions are used they must
// give Qt's digest.
TEST(BundledDigestTest, EqualsTheGeneralDigestAtEveryBlockEdge)
{
    std::vector<QByteArray> inputs{bundledCatalog()};
    // SHA-256 works on blocks of 64 bytes and appends at least 9: one marker byte and an 8-byte
    // length. 55 + 9 = 64 still fits one block, while 56 needs a second; 119 and 120 are the same
    // edge one block later.
    for (const int size : {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 100001}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i) {
            // The array starts uninitialized, so each byte must be written. The pattern begins 7,
            // 138, 13 and repeats only after 256 bytes, so neighbouring blocks differ and mixing
            // them up would change the digest.
            bytes[i] = char(i * 131 + 7);
        }
        inputs.push_back(bytes);
    }
    for (const QByteArray &bytes : inputs) {
        EXPECT_EQ(bundled_content::sha256Hex(bytes),
                  QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()))
            << bytes.size() << " bytes";
    }
    // The comparison passes with or without the special instructions, so the test report records
    // whether this machine has them.
    RecordProperty("shaInstructions", bundled_content::hasSha256Instructions() ? "yes" : "no");
}

} // namespace
