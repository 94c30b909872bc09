/*
 * Checks how photo records are stored per log entry: a limit of six, watching in order of addition
 * time, removal, and the validation in the CookLogPhoto constructor. Two entries are added before
 * each repository test, so that limits and lists can be shown to be separate. Only records are
 * handled here; the storage keys name files that the tests do not create.
 */
#include "cook_log_store_fixture.h"

#include "core/errors.h"
#include "data/repositories/sqlite_cook_log_photo_repository.h"

namespace {

class CookLogPhotoRepositoryTest : public CookLogStoreTest
{
protected:
    void SetUp() override
    {
        CookLogStoreTest::SetUp();
        photos = std::make_shared<SqliteCookLogPhotoRepository>(database);
        // The entries must be there first: a photo for an unknown entry is refused, as the first
        // test shows.
        addEntry(QStringLiteral("log-1"));
        addEntry(QStringLiteral("log-2"));
    }

    // The id and key depend on the entry and n alone, so repeated calls agree on them whatever
    // addedAt is: ("log-1", 2) gives the id "log-1-p2".
    static CookLogPhoto photo(const QString &logId, int n, qint64 addedAt = t0)
    {
        const QString id = logId + QStringLiteral("-p%1").arg(n);
        return CookLogPhoto(id, logId, QStringLiteral("cook_log_photos/x/") + id + QStringLiteral(".jpg"), 100, 20, 10,
                            at(addedAt));
    }

    std::shared_ptr<SqliteCookLogPhotoRepository> photos;
};

TEST_F(CookLogPhotoRepositoryTest, AnEntryTakesSixPhotosAndRefusesTheSeventh)
{
    for (int n = 1; n <= 6; ++n) {
        runTask(photos->add(photo(QStringLiteral("log-1"), n)));
    }

    const StateError error = expectThrows<StateError>(photos->add(photo(QStringLiteral("log-1"), 7)));

    EXPECT_EQ(error.message(), QStringLiteral("A cook log cannot contain more local photos."));
    EXPECT_EQ(runTask(photos->loadForLog(QStringLiteral("log-1"))).size(), 6u);
    runTask(photos->add(photo(QStringLiteral("log-2"), 1))); // another entry has its own six
    EXPECT_THROW(runTask(photos->add(photo(QStringLiteral("unknown"), 1))), std::exception);
}

TEST_F(CookLogPhotoRepositoryTest, TheWatchListsAnEntrysPhotosInOrderOfAdditionAndFollowsDeletes)
{
    runTask(photos->add(photo(QStringLiteral("log-1"), 1, t0 + 20)));
    // Added second but dated ten seconds earlier, so the order of insertion and the order by
    // addedAt differ.
    runTask(photos->add(photo(QStringLiteral("log-1"), 2, t0 + 10)));
    runTask(photos->add(photo(QStringLiteral("log-2"), 1, t0)));
    QObject context;
    std::vector<std::vector<CookLogPhoto>> delivered;
    Subscription watch = photos->watchForLog(
        &context, QStringLiteral(" log-1 "), [&](std::vector<CookLogPhoto> list) { delivered.push_back(std::move(list)); },
        [](std::exception_ptr) { ADD_FAILURE() << "the watch failed"; });
    // qWaitFor runs the event loop, which lets the lists arrive; the first one comes without a
    // change being made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 1; }, 5000));
    ASSERT_EQ(delivered[0].size(), 2u);
    EXPECT_EQ(delivered[0][0].photoId(), QStringLiteral("log-1-p2"));

    // Returns the deleted record; a second removal or a blank id gives an empty result instead of
    // an error.
    const std::optional<CookLogPhoto> removed = runTask(photos->remove(QStringLiteral(" log-1-p2")));

    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, photo(QStringLiteral("log-1"), 2, t0 + 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 2; }, 5000));
    ASSERT_EQ(delivered[1].size(), 1u);
    EXPECT_EQ(delivered[1][0].photoId(), QStringLiteral("log-1-p1"));
    EXPECT_FALSE(runTask(photos->remove(QStringLiteral("log-1-p2"))));
    EXPECT_FALSE(runTask(photos->remove(QStringLiteral("  "))));
    // The keys the rows refer to, of every entry.
    EXPECT_EQ(runTask(photos->storageKeys()),
              (QSet<QString>{photo(QStringLiteral("log-1"), 1).storageKey(), photo(QStringLiteral("log-2"), 1).storageKey()}));
}

TEST(CookLogPhotoTest, MetadataMustBeComplete)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1, Qt::UTC);
    const QString k = QStringLiteral("k");
    EXPECT_NO_THROW(CookLogPhoto(k, k, k, 1, 1, 1, now));
    // True only for the expected message: an accepted photo gives false, and another exception
    // type escapes.
    const auto refused = [&](QString id, QString log, QString key, qint64 bytes, int w, int h) {
        try {
            CookLogPhoto(id, log, key, bytes, w, h, now);
        } catch (const ArgumentError &error) {
            return error.message() == QStringLiteral("A cook-log photo requires valid local metadata.");
        }
        return false;
    };
    // Each line spoils one argument: blank, empty or tab-only text, or a zero where 1 is accepted.
    EXPECT_TRUE(refused(QStringLiteral(" "), k, k, 1, 1, 1));
    EXPECT_TRUE(refused(k, QString(), k, 1, 1, 1));
    EXPECT_TRUE(refused(k, k, QStringLiteral("\t"), 1, 1, 1));
    EXPECT_TRUE(refused(k, k, k, 0, 1, 1));
    EXPECT_TRUE(refused(k, k, k, 1, 0, 1));
    EXPECT_TRUE(refused(k, k, k, 1, 1, 0));
}

} // namespace
