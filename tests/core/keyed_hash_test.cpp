#include "core/clock.h"
#include "core/keyed_hash.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(KeyedHashTest, JoinsOwnerAndKeyWithOneNulCharacter)
{
    // sha256("a\0b")
    EXPECT_EQ(keyedSha256(QStringLiteral("a"), QStringLiteral("b")),
              sha256Hex(QByteArray("a\0b", 3)));
    EXPECT_NE(keyedSha256(QStringLiteral("ab"), QString()), keyedSha256(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(sha256Hex(QByteArray()), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

TEST(KeyedHashTest, NotificationIdsAreTheFirstFourDigestBytesWithoutTheTopBit)
{
    // sha256("abc") begins ba 78 16 bf: 0xba7816bf with the top bit cleared.
    EXPECT_EQ(notificationIdFor(QStringLiteral("abc")), 0x3a7816bf);
    // sha256("") begins e3 b0 c4 42.
    EXPECT_EQ(notificationIdFor(QString()), 0x63b0c442);
}

TEST(UuidSourceTest, MakesLowerCaseVersionFourUuids)
{
    RandomUuidSource source;
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString id = source.next();
        EXPECT_TRUE(pattern.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 50);
}

} // namespace
