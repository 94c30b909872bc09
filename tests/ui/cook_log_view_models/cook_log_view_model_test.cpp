/*
 * Runs the cook-log view model over the fixture's log store and checks its filters, load states
 * and recovery. A test inserts its rows, builds the view model on `log`, calls load() and then
 * lets qWaitFor spin the event loop until the expected state appears, because results arrive
 * asynchronously. The filter is a view over the loaded entries: entries() narrows while
 * allEntries() keeps the full list.
 */
#include "data/cook_log/cook_log_store_fixture.h"

#include "ui/cook_log/view_models/cook_log_view_model.h"

#include <QSignalSpy>

namespace {

class CookLogViewModelTest : public CookLogStoreTest
{
protected:
    void addRated(const QString &logId, qint64 completedAt, std::optional<QString> notes, std::optional<qint64> rating)
    {
        CookLogEntryRow entry = row(logId, completedAt);
        entry.notes = std::move(notes);
        entry.rating = rating;
        addEntry(entry);
    }

    static QStringList ids(const std::vector<CookLogEntry> &entries)
    {
        QStringList result;
        for (const CookLogEntry &entry : entries) {
            result.append(entry.logId());
        }
        return result;
    }
};

TEST_F(CookLogViewModelTest, TheFiltersNarrowTheDeliveredEntries)
{
    addRated(QStringLiteral("five"), t0 + 5, QStringLiteral("great"), 5);
    addRated(QStringLiteral("four"), t0 + 4, std::nullopt, 4);
    addRated(QStringLiteral("three"), t0 + 3, QStringLiteral("  too salty "), 3);
    // A note made only of whitespace counts as no note, so this row is left out of WithNotes
    // below, while "  too salty " stays in.
    addRated(QStringLiteral("blank-note"), t0 + 2, QStringLiteral(" \n "), std::nullopt);
    addRated(QStringLiteral("plain"), t0 + 1, std::nullopt, std::nullopt);
    CookLogViewModel viewModel(log);

    viewModel.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel.state() == LoadState::Ready; }, 5000));

    EXPECT_EQ(ids(viewModel.entries()).size(), 5);
    viewModel.setFilter(CookLogFilter::WithNotes);
    EXPECT_EQ(ids(viewModel.entries()), (QStringList{QStringLiteral("five"), QStringLiteral("three")}));
    viewModel.setFilter(CookLogFilter::FourPlus);
    EXPECT_EQ(ids(viewModel.entries()), (QStringList{QStringLiteral("five"), QStringLiteral("four")}));
    EXPECT_EQ(viewModel.allEntries().size(), 5u);

    // The spy is created after FourPlus is already set, so it sees just the repeated call, which
    // must not emit changed.
    QSignalSpy changed(&viewModel, &CookLogViewModel::changed);
    viewModel.setFilter(CookLogFilter::FourPlus);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(CookLogViewModelTest, AnUnreadableRowEmptiesTheListAndRetryRecovers)
{
    addRated(QStringLiteral("good"), t0, std::nullopt, 4);
    CookLogViewModel viewModel(log);
    viewModel.setFilter(CookLogFilter::FourPlus);
    viewModel.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel.state() == LoadState::Ready; }, 5000));

    // No load() follows this insert: the store's change alone must take the view model from Ready
    // to Failed. One unreadable row, here with an empty step list, empties the whole list, the
    // good entry included.
    CookLogEntryRow bad = row(QStringLiteral("bad"), t0 + 1);
    bad.stepsJson = QStringLiteral("[]");
    addEntry(bad);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel.state() == LoadState::Failed; }, 5000));
    EXPECT_TRUE(viewModel.allEntries().empty());
    ASSERT_TRUE(viewModel.failure());
    EXPECT_EQ(viewModel.failure()->kind, FailureKind::Content);

    runTask(database->deleteWhere<CookLogEntriesTable>("WHERE log_id = 'bad'"));
    viewModel.load();
    // Checked before the event loop runs again, so load() has to leave Failed for Loading before
    // it returns.
    EXPECT_EQ(viewModel.state(), LoadState::Loading);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel.state() == LoadState::Ready; }, 5000));
    EXPECT_EQ(viewModel.entries().size(), 1u);
    EXPECT_EQ(viewModel.failure(), std::nullopt);
    EXPECT_EQ(viewModel.filter(), CookLogFilter::FourPlus); // the filter survives the reload
}

} // namespace
