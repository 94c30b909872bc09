/*
 * Checks SHA-256 helpers against known digests and against QCryptographicHash. One list of
 * awkwardly cut inputs goes through the in-process stream and, when PYRELLO_SIGNATURES_MODULE is
 * defined, through functions looked up by name in that module; inPieces does the cutting and
 * supplies the expected digest for both. The UUID source is random, so it is judged by the form of
 * its output and by the absence of repeats.
 */
#include "core/clock.h"
#include "core/keyed_hash.h"
#include "core/module_function.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The explicit length of 3 matters: built from a plain C string, the QByteArray would end at the
// NUL and lose the b.
TEST(KeyedHashTest, JoinsOwnerAndKeyWithOneNulCharacter)
{
    // sha256("a\0b")
    EXPECT_EQ(keyedSha256(QStringLiteral("a"), QStringLiteral("b")),
              sha256Hex(QByteArray("a\0b", 3)));
    // Without the separator both sides would hash the same text, "ab"; with it they hash "ab\0"
    // and "a\0b".
    EXPECT_NE(keyedSha256(QStringLiteral("ab"), QString()), keyedSha256(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(sha256Hex(QByteArray()), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

// The digest bytes are read most significant first. Clearing the top bit turns ba into 3a and e3
// into 63, which keeps the id non-negative as a signed 32-bit number.
TEST(KeyedHashTest, NotificationIdsAreTheFirstFourDigestBytesWithoutTheTopBit)
{
    // sha256("abc") begins ba 78 16 bf: 0xba7816bf with the top bit cleared.
    EXPECT_EQ(notificationIdFor(QStringLiteral("abc")), 0x3a7816bf);
    // sha256("") begins e3 b0 c4 42.
    EXPECT_EQ(notificationIdFor(QString()), 0x63b0c442);
}

// Inputs split into pieces at awkward places: empty pieces, pieces that end
// inside a 64-byte block, and pieces larger than several blocks.
struct PiecedInput
{
    const char *name;
    QByteArray bytes;
    // The lengths may not add up to more than the input, since sliced() requires a range inside
    // it. For 65 bytes, {63, 1} stops one short of a block, then exactly on its end, and leaves 1
    // byte for the rest.
    std::vector<qsizetype> pieces; // lengths, the last piece takes the rest
};

std::vector<PiecedInput> piecedInputs()
{
    QByteArray large(3 * 1024 * 1024 + 16, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run. The size is still a multiple of 4 here, so
    // the 32-bit fill leaves no byte uninitialized; the odd byte is appended only afterwards.
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(large.data()), large.size() / 4);
    large.append('\x7f');
    return {
        {"nothing", QByteArray(), {0, 0}},
        {"abc in three", QByteArray("abc"), {1, 0, 1}},
        {"a block and a bit", QByteArray(65, 'x'), {63, 1}},
        {"megabytes in uneven pieces", large, {1, 1 << 20, 0, 55, 64, 1 << 20}},
    };
}

QByteArray inPieces(const PiecedInput &input, const std::function<void(QByteArrayView)> &add)
{
    qsizetype at = 0;
    for (const qsizetype length : input.pieces) {
        add(QByteArrayView(input.bytes).sliced(at, length));
        at += length;
    }
    add(QByteArrayView(input.bytes).sliced(at));
    // Hashed by Qt from the uncut input, so the expected value does not depend on the pieces or on
    // the code that receives them.
    return QCryptographicHash::hash(input.bytes, QCryptographicHash::Sha256);
}

TEST(KeyedHashTest, AStreamedDigestEqualsTheDigestOfTheWholeInput)
{
    for (const PiecedInput &input : piecedInputs()) {
        Sha256Stream stream;
        // The stream has received the rest of the input too by the time inPieces returns; only
        // then is its digest read.
        const QByteArray expected = inPieces(input, [&](QByteArrayView piece) { stream.add(piece); });
        EXPECT_EQ(stream.hex(), QString::fromLatin1(expected.toHex())) << input.name;
        EXPECT_EQ(sha256Digest(input.bytes), expected) << input.name;
    }
}

#ifdef PYRELLO_SIGNATURES_MODULE
// The signatures module's own digest, piece by piece, as the app loads it.
TEST(KeyedHashTest, TheSignaturesModuleStreamsTheSameDigest)
{
    const QString module = QStringLiteral(PYRELLO_SIGNATURES_MODULE);
    // A lookup by name cannot check types, so the signatures written here have to match the
    // module's functions exactly.
    const auto begin = moduleFunction<void *(*)()>(module, "pyrelloSha256Begin");
    const auto add = moduleFunction<void (*)(void *, const char *, qsizetype)>(module, "pyrelloSha256Add");
    const auto end = moduleFunction<void (*)(void *, unsigned char *)>(module, "pyrelloSha256End");
    const auto whole = moduleFunction<void (*)(const char *, qsizetype, unsigned char *)>(module, "pyrelloSha256");
    for (const PiecedInput &input : piecedInputs()) {
        void *state = begin();
        ASSERT_NE(state, nullptr);
        const QByteArray expected = inPieces(input, [&](QByteArrayView piece) { add(state, piece.data(), piece.size()); });
        // A SHA-256 digest is 32 bytes, and the caller provides the room for it.
        QByteArray streamed(32, '\0');
        end(state, reinterpret_cast<unsigned char *>(streamed.data()));
        EXPECT_EQ(streamed.toHex(), expected.toHex()) << input.name;
        QByteArray oneShot(32, '\0');
        whole(input.bytes.constData(), input.bytes.size(), reinterpret_cast<unsigned char *>(oneShot.data()));
        EXPECT_EQ(oneShot.toHex(), expected.toHex()) << input.name;
    }
    end(begin(), nullptr); // a digest given up frees its state (the leak checker sees it)
}
#endif

TEST(UuidSourceTest, MakesLowerCaseVersionFourUuids)
{
    RandomUuidSource source;
    // The fixed 4 is the version digit and [89ab] holds the variant bits; anchoring rejects extra
    // characters around the id.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString id = source.next();
        EXPECT_TRUE(pattern.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // The set drops duplicates, so a single repeated id would leave fewer than 50.
    EXPECT_EQ(seen.size(), 50);
}

} // namespace
