/*
 * Checks the canonical JSON code of the export by comparing it with independent references. Values
 * are compared with the dump of the nlohmann library, JSON columns with decoding followed by
 * writing, UTF-8 comparisons with QString's own order, instants with the QDateTime text, and the
 * quick format scan with the full parser. Two rules run through the expected results: object keys
 * are sorted by UTF-16 code units, and code that works on bytes has to give what the way through a
 * QString gives. Many inputs therefore gather around surrogates, byte order marks, escapes and
 * word boundaries.
 */
#include "data/services/account_export/canonical_export_json.h"
#include "data/services/account_export/device_account_export_exception.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <cstdint>
#include <limits>

namespace {

QByteArray writtenJson(const QVariant &value)
{
    QByteArray out;
    appendCanonicalJson(out, value);
    return out;
}

QByteArray writtenJsonText(const QByteArray &utf8, const QString &label = QStringLiteral("t.valueJson"))
{
    QByteArray out;
    appendCanonicalJsonText(out, utf8, [&label] { return label; });
    return out;
}

// What the JSON library writes for a text as QString holds it.
std::string dumpedText(const QString &text)
{
    return nlohmann::json(text.toStdString()).dump();
}

QString ofCodeUnits(std::initializer_list<char16_t> units)
{
    // The units go in as they are, which lets a test build lone surrogates; text decoded from
    // UTF-8 cannot contain them. The length is given, so no ending zero is needed.
    return QString(reinterpret_cast<const QChar *>(units.begin()), qsizetype(units.size()));
}

TEST(CanonicalJsonWriterTest, WritesTheBytesTheJsonLibraryDumps)
{
    struct Case
    {
        const char *name;
        QVariant value;
        std::string dumped;
    };
    QString everyControl;
    for (char16_t c = 0; c < 0x20; ++c) {
        everyControl.append(QChar(c));
    }
    everyControl += QStringLiteral("\x7F \"quoted\" back\\slash /");
    const QString nonAscii = QString::fromUtf8("\xC3\xA9 \xEE\x80\x80 \xEF\xBF\xBF \xF0\x9F\x94\xA5 \xF4\x8F\xBF\xBF");
    // Neither half has its partner, so UTF-8 has no form for them. The expected text goes through
    // Qt's conversion, which puts a replacement character in their place, and the writer has to
    // give the same.
    const QString loneSurrogates = ofCodeUnits({u'a', 0xD800, u'b', 0xDC00});
    // Runs of plain text that end at every place of an eight-byte word.
    QString longRuns;
    // Run lengths go from 0 to 19, and each round adds six more bytes of UTF-8: four characters
    // that need escapes and the two bytes of é. The positions where a run starts and ends thus
    // shift from round to round.
    for (int run = 0; run < 20; ++run) {
        longRuns += QString(run, QLatin1Char('a' + run)) + QStringLiteral("\"\\\n\x01") + QString::fromUtf8("\xC3\xA9");
    }
    std::vector<Case> cases{
        {"every control character", everyControl, dumpedText(everyControl)},
        {"long runs between escapes", longRuns, dumpedText(longRuns)},
        {"characters beyond ASCII", nonAscii, dumpedText(nonAscii)},
        {"lone surrogates", loneSurrogates, dumpedText(loneSurrogates)},
        {"empty text", QString(), "\"\""},
        {"null", QVariant::fromValue(nullptr), "null"},
        {"booleans", QVariantList{true, false}, "[true,false]"},
        {"64-bit limits",
         QVariantList{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                      std::numeric_limits<quint64>::max(), 0, -1, 7u},
         nlohmann::json::array({std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                                std::numeric_limits<std::uint64_t>::max(), 0, -1, 7u})
             .dump()},
    };
    // Reals keep the look of reals: 100.0 is dumped as 100.0 and not 100, and -0.0 keeps its sign.
    // 5e-324 and DBL_MAX are the smallest and largest positive doubles.
    for (const double real : {0.1, -2.5, 1e300, 1.5e-7, -0.0, 0.0, 100.0, 1.0 / 3, 5e-324, DBL_MAX, 1e21, 123456789.0}) {
        cases.push_back({"real", real, nlohmann::json(real).dump()});
    }
    // The keys in UTF-16 order: before U+E000 come the surrogate pairs of
    // U+1F525, which UTF-8 puts last.
    const QVariantMap nested{
        {QString::fromUtf8("\xEE\x80\x80"), QVariantList{}},
        {QString::fromUtf8("\xF0\x9F\x94\xA5"), QVariantMap{}},
        {QStringLiteral("b\n"), QVariantMap{{QStringLiteral("z"), 1}, {QStringLiteral("a"), QVariantList{2.5, QString()}}}},
        {QStringLiteral("B"), QVariant::fromValue(nullptr)},
    };
    // ordered_json keeps the order of insertion, so the lines below spell out the expected key
    // order. The plain json type would sort by bytes and put U+E000 (first byte EE) before U+1F525
    // (F0), whereas in UTF-16 the pair begins with D83D, which is below E000.
    nlohmann::ordered_json dumpedNested = nlohmann::ordered_json::object();
    dumpedNested["B"] = nullptr;
    dumpedNested["b\n"] = nlohmann::ordered_json::object();
    dumpedNested["b\n"]["a"] = nlohmann::ordered_json::array({2.5, ""});
    dumpedNested["b\n"]["z"] = 1;
    dumpedNested["\xF0\x9F\x94\xA5"] = nlohmann::ordered_json::object();
    dumpedNested["\xEE\x80\x80"] = nlohmann::ordered_json::array();
    cases.push_back({"nested maps and lists", nested, dumpedNested.dump()});
    // A hash has no defined order, so equal bytes here mean that the writer sorts the keys itself.
    QVariantHash hash;
    for (const QString &key : nested.keys()) {
        hash.insert(key, nested.value(key));
    }
    cases.push_back({"a hash sorts like a map", hash, dumpedNested.dump()});

    for (const Case &c : cases) {
        EXPECT_EQ(writtenJson(c.value).toStdString(), c.dumped) << c.name;
    }
    // The encode function adds one line break at the end; appendCanonicalJson does not.
    EXPECT_EQ(encodeCanonicalJson(nested), QByteArray::fromStdString(dumpedNested.dump() + "\n"));
}

TEST(CanonicalJsonWriterTest, AJsonColumnIsWrittenAsItsDecodedValueWouldBe)
{
    // Several texts sit where a direct writer could part from the decoded value. A repeated key
    // leaves one entry in a decoded map, so the writer has to drop the same ones.
    // 18446744073709551616 is one above the largest unsigned 64-bit integer and
    // -9223372036854775809 one below the smallest signed one, so neither fits a 64-bit integer.
    const std::vector<QByteArray> texts{
        R"({"b":1,"a":{"d":[{"y":1,"x":2}],"c":null}})",
        "{\"\xEF\xBF\xBF\":1,\"\xF0\x9F\x98\x80\":2,\"\xEE\x80\x80\":3,\"Z\":3,\"a\":4,\"\":5}",
        R"({"k":1,"a":0,"k":{"x":2},"k":[3]})",
        R"([18446744073709551616,-9223372036854775809,18446744073709551615,-9223372036854775808,-0,1e2,1E2,-1.5e-7])",
        R"([0.1,100.0,3e0,18446744073709551616e0,123456789012345678901234567890.5])",
        R"("tab\t nl\n nul\u0000 us\u001f del\u007f \"q\" \\ \/ \ud83d\ude00 \u00e9 \uE000")",
        R"({"\u0001":[],"\n":{},"é":"é"})",
        " \n\t[ true , false , null , { } , [ ] , \"\" ] \r\n",
        "42",
        "-0.0",
        // A text read as a QString loses a byte order mark at its start.
        "[\"\xEF\xBB\xBF" "abc\",\"\\ufeffabc\",\"a\xEF\xBB\xBF\",\"\xEF\xBB\xBF\"]",
        "{\"\xEF\xBB\xBF" "a\":1,\"a\":2,\"\\ufeffb\":3,\"c\xEF\xBB\xBF\":4}",
        // Flat objects and arrays, the usual shape of a column.
        R"({"hu":"Tarja","en":"Pork neck"})",
        " { \"b\" : true ,\"a\":null,\"c\":false, \"d\":-12 , \"e\":123456789012345678 } ",
        "{\"\xEF\xBF\xBF\":\"x\",\"\xF0\x9F\x98\x80\":\"y\",\"\xEE\x80\x80\":\"z\",\"\":\"\",\"\x7F\":\"\x7F\"}",
        R"({"k":"1","a":"0","k":"2"})",
        R"(["b","a",0,-0,7,-7,1234567890123456789,12.5,1e3,"é"])",
        "[\"\xEF\xBB\xBF" "a\",\"b\xEF\xBB\xBF\"]",
        "{\"\xEF\xBB\xBF" "b\":\"1\",\"b\":\"2\"}",
        R"({"a":"x\"y","b":"\u00e9"})",
        R"({"a":{},"b":[],"c":[{"z":1,"y":2}]})",
        "[]",
        " {} ",
        R"({"a":"1","b":"2","c":"3","d":"4","e":"5","f":"6","g":"7","h":"8","i":"9","j":"10","k":"11","l":"12","m":"13","n":"14","o":"15","p":"16","q":"17"})",
    };
    for (const QByteArray &text : texts) {
        const QVariant decoded = decodeCanonicalExportJson(QString::fromUtf8(text), QStringLiteral("t.valueJson"));
        EXPECT_EQ(writtenJsonText(text), writtenJson(decoded)) << text.toStdString();
    }

    // Turns the outcome into a text with the kind of exception in front, so one comparison covers
    // type and message. An exception of another kind is not caught here and fails the test.
    const auto failure = [](const std::function<void()> &write) -> std::string {
        try {
            write();
        } catch (const DeviceAccountExportException &error) {
            return "export: " + error.message().toStdString();
        } catch (const nlohmann::json::out_of_range &error) {
            return std::string("range: ") + error.what();
        }
        return "no failure";
    };
    for (const QByteArray &broken :
         {QByteArray("[1,"), QByteArray("{\"a\":1,}"), QByteArray(""), QByteArray("[1] 2"), QByteArray("[1e999]"),
          QByteArray("[01]"), QByteArray("[-]"), QByteArray("[1,]"), QByteArray("{\"a\":\"1\" \"b\":\"2\"}"),
          QByteArray("{\"a\" \"1\"}"), QByteArray("{\"a\"}"), QByteArray("[tru]"), QByteArray("[truex]"),
          QByteArray("[\"a\tb\"]"), QByteArray("{\"a\":\"1\"} x"),
          QByteArray("[\"open]"), QByteArray("{\"a\":\"1\",}"), QByteArray("[1 2]"), QByteArray("{,}")}) {
        const QString label = QStringLiteral("timingPlans.recipeTitleJson");
        const std::string expected =
            failure([&] { decodeCanonicalExportJson(QString::fromUtf8(broken), label); });
        // Without this check a text that both paths accept would count as agreement, since "no
        // failure" equals "no failure".
        EXPECT_NE(expected, "no failure") << broken.toStdString();
        EXPECT_EQ(failure([&] { writtenJsonText(broken, label); }), expected) << broken.toStdString();
    }
}

TEST(CanonicalJsonWriterTest, Utf8TextsCompareInTheOrderOfTheirQStrings)
{
    // The texts lie around the point where UTF-8 and UTF-16 order disagree. U+10000 starts with
    // the unit D800 and so comes before U+E000 in UTF-16, but its first byte F0 puts it after EE
    // in UTF-8. U+1F600 and U+1F601 share their first unit and differ in the second.
    const QStringList texts{
        QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("b"), QStringLiteral("\x7F"),
        QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("\xC3\xAA"), QString::fromUtf8("\xED\x9F\xBF"),
        QString::fromUtf8("\xEE\x80\x80"), QString::fromUtf8("\xEF\xBF\xBD"), QString::fromUtf8("\xEF\xBF\xBF"),
        QString::fromUtf8("\xF0\x90\x80\x80"), QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF4\x8F\xBF\xBF"),
        QString::fromUtf8("a\xEE\x80\x80"), QString::fromUtf8("a\xF0\x9F\x98\x80z"), QString::fromUtf8("\xF0\x9F\x98\x81"),
        QString::fromUtf8("\xEE\x80\x80\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x80\xEE\x80\x80"),
    };
    // Also after a long shared beginning, and with the difference at every
    // place of a word.
    QStringList all = texts;
    // The leads are 26 and 3 bytes long. Between texts with the same lead the difference starts
    // after three full eight-byte words and two bytes in one case, and can fall inside the first
    // word in the other.
    for (const QString &lead : {QStringLiteral("{\"addedAtUtc\":\"2027-01-15T"), QStringLiteral("abc")}) {
        for (const QString &text : texts) {
            all.push_back(lead + text);
        }
    }
    for (const QString &a : all) {
        for (const QString &b : all) {
            EXPECT_EQ(isBeforeInUtf16Order(a.toUtf8(), b.toUtf8()), a < b)
                << a.toStdString() << " / " << b.toStdString();
        }
    }
}

TEST(CanonicalJsonWriterTest, InstantsFromSecondsReadAsTheirDateTimeText)
{
    const qint64 firstOfYear1000 = -30'610'224'000;
    const qint64 lastOfYear9999 = 253'402'300'799;
    // -1 is 1969-12-31T23:59:59: the day has to be rounded down, since plain C++ division of -1 by
    // 86400 gives 0. 951868799 is the last second of 29 February 2000, and 4107542399 is followed
    // directly by 1 March, as 2100 is no leap year. The years 1000 and 9999 bound the range of
    // four digits without leading zeros.
    for (const qint64 seconds :
         {qint64(0), qint64(-1), qint64(1), qint64(86'399), qint64(86'400), qint64(951'782'400) /* 2000-02-29 */,
          qint64(951'868'799), qint64(4'107'542'399) /* 2100-02-28 end */, qint64(1'800'000'000),
          qint64(-2'203'891'200) /* 1900-02-28 */, qint64(-62'135'596'800) /* 0001-01-01 */, firstOfYear1000 - 1,
          firstOfYear1000, lastOfYear9999, lastOfYear9999 + 1, qint64(1) << 40, -(qint64(1) << 40)}) {
        QByteArray written;
        appendExportInstantString(written, seconds);
        // exportInstantText gives the bare text, while the function under test writes a JSON
        // string, so the quotes are added here.
        const QByteArray expected =
            '"' + exportInstantText(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)).toUtf8() + '"';
        EXPECT_EQ(written, expected) << seconds;
    }
}

TEST(CanonicalJsonWriterTest, PlainUtf8ReadsBackAsTheSameBytes)
{
    struct Case
    {
        QByteArray bytes;
        bool plain;
    };
    const std::vector<Case> cases{
        {"abc", true},
        {QByteArray("a\0b", 3), true},
        {"\xEF\xBF\xBE \xEF\xBF\xBF \xEF\xB7\x90 \xF4\x8F\xBF\xBF", true}, // noncharacters and the last one
        {"a\xEF\xBB\xBF", true},                                           // a byte order mark inside
        {"\xEF\xBB\xBF" "abc", false},                                     // ... is dropped at the start
        {"\xED\xA0\x80", false},                                           // an encoded surrogate
        {"\xC0\x80", false},                                               // an overlong form
        {"\xC3", false},                                                   // a cut sequence
        {"\xF5\x80\x80\x80", false},                                       // beyond U+10FFFF
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isPlainUtf8(c.bytes), c.plain) << c.bytes.toHex().toStdString();
        // A plain answer promises that the bytes survive the way through a QString, so that is
        // checked directly. A text that is not plain changes on the way: a lone C3 comes back as
        // the three bytes EF BF BD.
        if (c.plain) {
            EXPECT_EQ(QString::fromUtf8(c.bytes).toUtf8(), c.bytes) << c.bytes.toHex().toStdString();
        }
    }
}

// The quick scan may leave any text to the full parser, but what it answers
// must be what the full parser reads.
TEST(CanonicalJsonWriterTest, TheQuickFormatScanAgreesWithTheFullParser)
{
    struct Case
    {
        QByteArray json;
        bool quick; // the scan answers (the usual components)
    };
    const QByteArray ids = R"("formatId":"f","parentFormatId":"p")";
    const std::vector<Case> cases{
        {"{" + ids + "}", true},
        {" \n\t{" + ids + R"(,"records":{"a":[{"x":-0.5,"y":null,"z":[true,false]}],"b":[]},"n":123})" + "\n", true},
        {R"({"formatId":"x","formatId":"f","parentFormatId":"p","formatId":1})", true},
        {R"({"formatId":{"formatId":"f"},"parentFormatId":"p"})", true},
        {R"({"nested":{"formatId":"f"},"parentFormatId":"p"})", true},
        {"{\"t\":\"\\\" \\\\ \\/ \\b\\f\\n\\r\\t \\u00e9 \\ud83d\\ude00 \xC3\xA9 \xEF\xBF\xBF \xF4\x8F\xBF\xBF\"," + ids + "}", true},
        {R"([1,2])", true},
        {R"("text")", true},
        {R"(12345678901234567890123)", true},
        // Long texts, read several bytes at a time up to what needs a look.
        {"{\"t\":\"abcdefghijklmnop\xC3\xA9qrstuvwxyz\x7F ABCDEFGH\",\"u\":\"abcdefghijklmnopqrstuvw\\\"xyz\"," + ids + "}", true},
        {"{\"abcdefghijklmnopq\":\"0123456789abcdefgh\"," + ids + "}", true},
        {"", false},
        {"{", false},
        {R"({"a":1,})", false},
        {R"({"a" 1})", false},
        {R"([01])", false},
        {R"([1.])", false},
        {R"([-])", false},
        {R"([1e5])", false},
        {R"([tru])", false},
        {R"({} {})", false},
        {"[\"\\ud800\"]", false},
        {"[\"\\udc00\"]", false},
        {"[\"\\ud800\\u0041\"]", false},
        {"[\"\\x\"]", false},
        {"[\"\x01\"]", false},
        {"[\"abcdefghijklmnop\x01qrstuvwxyz\"]", false},
        {"[\"abcdefghijklmnop\x1Fq\"]", false},
        {"[\"abcdefghijklmnop\xC0\x80qrstuvwxyz\"]", false},
        {"[\"abcdefghijklmnop\\xqrstuvwxyz\"]", false},
        {"[\"abcdefghijklmnopqrstuvwxyz", false},
        {"[\"\xC0\x80\"]", false},
        {"[\"\xED\xA0\x80\"]", false},
        {"[\"\xF4\x90\x80\x80\"]", false},
        {"[\"\xE2\x82\"]", false},
        {"\xEF\xBB\xBF{" + ids + "}", false},
        {"{\"format\\u0049d\":\"f\"}", false},
        {"{\"formatId\":\"\\u0066\"}", false},
        {"[" + QByteArray(400, '9') + "]", false},
        {QByteArray("[1]\0", 4), false},
    };
    for (const Case &c : cases) {
        const std::optional<JsonFormatIds> quick = quickJsonFormatIds(c.json);
        EXPECT_EQ(quick.has_value(), c.quick) << c.json.toStdString();
        if (!quick) {
            continue;
        }
        nlohmann::json parsed;
        ASSERT_NO_THROW(parsed = nlohmann::json::parse(c.json.begin(), c.json.end())) << c.json.toStdString();
        // An absent key, a value that is not a text and a root that is not an object give nullopt.
        // The checks come before parsed[key], which would insert a null for an absent key and
        // throw on an array.
        const auto text = [&parsed](const char *key) -> std::optional<std::string> {
            if (!parsed.is_object() || !parsed.contains(key) || !parsed[key].is_string()) {
                return std::nullopt;
            }
            return parsed[key].get<std::string>();
        };
        EXPECT_EQ(quick->isObject, parsed.is_object()) << c.json.toStdString();
        EXPECT_EQ(quick->formatId, text("formatId")) << c.json.toStdString();
        EXPECT_EQ(quick->parentFormatId, text("parentFormatId")) << c.json.toStdString();
    }
}

} // namespace
