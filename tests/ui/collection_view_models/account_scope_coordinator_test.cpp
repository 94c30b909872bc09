/*
 * Checks that a change of the signed-in session moves account-scoped stores and the participants
 * that joined from one scope to the next, one switch at a time. A session set on the fake gateway
 * starts a switch: participants drain, the stores activate in list order, participants enter, and
 * the result is reported to them. Most tests read that sequence from one shared log, which the
 * recording stores and the hooks both write to. They clear it once start-up has settled, so exact
 * comparisons cover just the switch under test. The last test runs real stores and view models
 * instead and checks the database rows.
 */
#include "data/services/account_scope/account_scope_coordinator.h"

#include "core/errors.h"
#include "data/repositories/account_scoped_store.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "ui/collection/view_models/recipe_collections_view_model.h"
#include "view_model_test_support.h"

#include <QSignalSpy>

namespace {

// Logs "<name>:<scope>" for each switch it completes; the gate holds switches,
// a queued failure fails the next one.
class RecordingStore final : public AccountScopedStore
{
public:
    RecordingStore(QString name, QStringList &log)
        : _name(std::move(name))
        , _log(log)
    {
    }

    Gate gate;
    bool failNext = false;

    QCoro::Task<> activateAccountScope(std::optional<QString> accountScope) override
    {
        // The gate comes before the failure check and the log line, so a held switch leaves no
        // trace in the log, and a failure queued while it is held still hits it.
        co_await gate.passed();
        // The exchange clears the flag as it reads it, so one queued failure fails one switch and
        // the following one succeeds without any reset by the test.
        if (std::exchange(failNext, false)) {
            throw StateError(QStringLiteral("The store is gone."));
        }
        _log << _name + QLatin1Char(':') + accountScope.value_or(QStringLiteral("anonymous"));
    }

private:
    QString _name;
    // Refers to the fixture's list, which has to outlive the store. The fixture declares its log
    // ahead of its store pointers, so the list is destroyed after them.
    QStringList &_log;
};

class AccountScopeCoordinatorTest : public ViewModelTest
{
protected:
    void SetUp() override
    {
        first = std::make_shared<RecordingStore>(QStringLiteral("first"), log);
        second = std::make_shared<RecordingStore>(QStringLiteral("second"), log);
        // The order of this list is the order in which the tests expect the stores to switch,
        // first before second.
        coordinator = std::make_shared<AccountScopeCoordinator>(
            _auth, std::vector<std::shared_ptr<AccountScopedStore>>{first, second});
    }

    // A participant that logs each hook as "<hook>:<scope>".
    Subscription joinLogging(QObject *context, Gate *drainGate = nullptr)
    {
        AccountScopeParticipant participant;
        participant.context = context;
        // The hook logs before it waits, so a closed gate shows "drain" in the log while the
        // switch is still held. The gate is captured as a pointer and must stay alive as long as
        // the hook can run.
        participant.drain = [this, drainGate]() -> QCoro::Task<> {
            log << QStringLiteral("drain");
            if (drainGate) {
                co_await drainGate->passed();
            }
        };
        // The change is taken by value because this is a coroutine: its frame then owns a copy and
        // does not depend on the caller's object.
        participant.enter = [this](AccountScopeChange change) -> QCoro::Task<> {
            log << QStringLiteral("enter:") + change.scope.value_or(QStringLiteral("anonymous"));
            co_return;
        };
        // Runs at the end of successful and failed switches alike. A null exception pointer means
        // success, so ada's switch logs either "settled:" or "failed:" followed by her scope key.
        participant.settled = [this](const AccountScopeChange &change, std::exception_ptr failure) {
            log << (failure ? QStringLiteral("failed:") : QStringLiteral("settled:"))
                       + change.scope.value_or(QStringLiteral("anonymous"));
        };
        return coordinator->join(std::move(participant));
    }

    QString scopeOf(const QString &subject) { return sessionOf(subject).accountScopeKey(); }

    QStringList log;
    std::shared_ptr<RecordingStore> first;
    std::shared_ptr<RecordingStore> second;
    std::shared_ptr<AccountScopeCoordinator> coordinator;
};

TEST_F(AccountScopeCoordinatorTest, SwitchesTheStoresInOrderAfterTheDrainAndAnnouncesOnce)
{
    QObject context;
    Gate drained;
    coordinator->start();
    Subscription participation = joinLogging(&context, &drained);
    runTask(coordinator->settled());
    log.clear();
    // Attached after the start-up switch has settled, so that the expected count of one covers the
    // sign-in alone.
    QSignalSpy announced(coordinator.get(), &AccountScopeCoordinator::scopeChanged);

    drained.close();
    _auth->setSession(sessionOf(QStringLiteral("ada")));
    settle();
    EXPECT_EQ(log, QStringList{"drain"}); // the stores wait for the running work
    EXPECT_TRUE(coordinator->isSwitching());
    drained.open();
    runTask(coordinator->settled());

    const QString ada = scopeOf(QStringLiteral("ada"));
    EXPECT_EQ(log, (QStringList{"drain", "first:" + ada, "second:" + ada, "enter:" + ada, "settled:" + ada}));
    EXPECT_EQ(coordinator->currentScope(), ada);
    // Has to be an ASSERT, because front() on an empty spy would be undefined behaviour.
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.front().front().value<std::optional<QString>>(), ada);
}

TEST_F(AccountScopeCoordinatorTest, ANewerRequestMakesTheWaitingOnesStale)
{
    coordinator->start();
    runTask(coordinator->settled());
    log.clear();
    // Holding the first store keeps ada's switch unfinished while two more requests arrive.
    // Without the hold it could finish early and nothing would be overtaken. No participant has
    // joined here, so the log holds store lines only.
    first->gate.close();

    _auth->setSession(sessionOf(QStringLiteral("ada"))); // runs, held in the first store
    _auth->setSession(std::nullopt);                     // overtaken while it waits
    _auth->setSession(sessionOf(QStringLiteral("bob")));
    first->gate.open();
    runTask(coordinator->settled());

    const QString ada = scopeOf(QStringLiteral("ada"));
    const QString bob = scopeOf(QStringLiteral("bob"));
    // The running switch completes its stores; the stale one never starts.
    EXPECT_EQ(log, (QStringList{"first:" + ada, "second:" + ada, "first:" + bob, "second:" + bob}));
    EXPECT_EQ(coordinator->currentScope(), bob);
}

TEST_F(AccountScopeCoordinatorTest, AFailedSwitchIsRecordedAndTheNextOneRuns)
{
    QObject context;
    coordinator->start();
    Subscription participation = joinLogging(&context);
    runTask(coordinator->settled());
    log.clear();

    // The second store throws before it logs, so by then the first store has already moved to
    // ada's scope. The expected log therefore has "first:" but neither "second:" nor "enter:".
    second->failNext = true;
    _auth->setSession(sessionOf(QStringLiteral("ada")));
    runTask(coordinator->settled());
    const QString ada = scopeOf(QStringLiteral("ada"));
    EXPECT_EQ(log, (QStringList{"drain", "first:" + ada, "failed:" + ada}));
    EXPECT_NE(coordinator->lastFailure(), nullptr);
    EXPECT_EQ(coordinator->currentScope(), std::nullopt); // the announced scope stays

    log.clear();
    // This asks for the scope that is still announced, yet both stores must switch again, since
    // the failed attempt left the first one in ada's scope. Skipping the switch because the scope
    // looks unchanged would leave the stores apart.
    _auth->setSession(std::nullopt);
    runTask(coordinator->settled());
    EXPECT_EQ(log, (QStringList{"drain", "first:anonymous", "second:anonymous", "enter:anonymous",
                                "settled:anonymous"}));
    EXPECT_EQ(coordinator->lastFailure(), nullptr);
}

TEST_F(AccountScopeCoordinatorTest, ALateParticipantEntersTheCurrentScopeAndALeavingOneIsSkipped)
{
    _auth->setSession(sessionOf(QStringLiteral("ada")));
    coordinator->start();
    runTask(coordinator->settled());
    log.clear();

    auto context = std::make_unique<QObject>();
    // Joining after the switch gives the newcomer its own enter and settled calls for the scope in
    // force. It is not asked to drain, as nothing is being left.
    Subscription participation = joinLogging(context.get());
    runTask(coordinator->settled());
    const QString ada = scopeOf(QStringLiteral("ada"));
    EXPECT_EQ(log, (QStringList{"enter:" + ada, "settled:" + ada})); // no store switches again

    log.clear();
    // The subscription is still held at this point, so it is the end of the context object alone
    // that silences the hooks.
    context.reset(); // its hooks no longer run
    _auth->setSession(std::nullopt);
    runTask(coordinator->settled());
    EXPECT_EQ(log, (QStringList{"first:anonymous", "second:anonymous"}));
}

// Both view models over real stores, as the application has them: the user
// signs in and out five times in quick succession while favorites and folders
// are being changed.
TEST_F(AccountScopeCoordinatorTest, FiveQuickSignInsAndOutsLoseNothingAndEndInTheLastScope)
{
    // Fills the store pointers that both view models take, so it must come first. The fixture's
    // own coordinator is not started in this test; the switches here go through accountScope().
    makeStores();
    FavoritesViewModel favorites(_favorites, _favoriteSync, accountScope(), _favorites, _collections);
    RecipeCollectionsViewModel collections(_collections, accountScope(), _collectionSync);
    _auth->setSession(sessionOf(QStringLiteral("ada")));
    runTask(favorites.initialize());
    runTask(collections.initialize());
    settle();

    // Changes made in ada's scope, still being written when she signs out.
    std::vector<QCoro::Task<>> pending;
    // The lambda captures nothing and takes the view model as a parameter. The closure is a
    // temporary that is gone after this statement, while the coroutine lives on in the vector, so
    // captures would dangle.
    pending.push_back([](FavoritesViewModel &vm) -> QCoro::Task<> { co_await vm.toggle(QStringLiteral("ada-r")); }(
        favorites));
    pending.push_back([](RecipeCollectionsViewModel &vm) -> QCoro::Task<> {
        co_await vm.createCollection(QStringLiteral("Ada folder"), RecipeCollectionIcon::Family);
    }(collections));

    // Five sign-outs and sign-ins back to back; each change made meanwhile
    // waits for the switches and is written in the scope finally shown.
    for (int i = 0; i < 5; ++i) {
        _auth->setSession(std::nullopt);
        const QString recipe = QStringLiteral("r-%1").arg(i);
        // The id is passed by value for the same reason: the loop's string ends with each round,
        // and the coroutine frame keeps its own copy.
        pending.push_back([](FavoritesViewModel &vm, QString id) -> QCoro::Task<> { co_await vm.toggle(id); }(
            favorites, recipe));
        pending.push_back([](RecipeCollectionsViewModel &vm, QString name) -> QCoro::Task<> {
            co_await vm.createCollection(name, RecipeCollectionIcon::Summer);
        }(collections, QStringLiteral("Folder %1").arg(i)));
        // The first four rounds end in user-0 to user-3, which are left again at once. The fifth
        // ends in zed, the scope where all five rounds' changes are expected.
        _auth->setSession(sessionOf(i < 4 ? QStringLiteral("user-%1").arg(i) : QStringLiteral("zed")));
    }
    for (QCoro::Task<> &task : pending) {
        runTask(std::move(task));
    }
    runTask(accountScope()->settled());
    settle();

    const QString ada = scopeOf(QStringLiteral("ada"));
    const QString zed = scopeOf(QStringLiteral("zed"));
    EXPECT_EQ(_favorites->activeAccountScope(), zed);
    EXPECT_EQ(_collections->activeAccountScope(), zed);
    EXPECT_EQ(accountScope()->currentScope(), zed);
    EXPECT_EQ(accountScope()->lastFailure(), nullptr);

    auto favoritesIn = [&](const QString &scope) {
        QSet<QString> ids;
        for (const SqlRow &row :
             rows("SELECT recipe_id FROM favorite_states WHERE account_scope = ? AND is_favorite = 1", {scope})) {
            ids.insert(row.text(u"recipe_id"));
        }
        return ids;
    };
    auto foldersIn = [&](const QString &scope) {
        QSet<QString> names;
        for (const SqlRow &row : rows("SELECT name FROM recipe_collections WHERE account_scope = ? AND is_default = 0",
                                      {scope})) {
            names.insert(row.text(u"name"));
        }
        return names;
    };
    // The ids r-0 to r-4 come from the five rounds. The recipe ada-r is missing on purpose, as it
    // was changed before the first sign-out and belongs to ada.
    const QSet<QString> storm{"r-0", "r-1", "r-2", "r-3", "r-4"};
    EXPECT_EQ(favoritesIn(ada), QSet<QString>{"ada-r"});
    EXPECT_EQ(foldersIn(ada), QSet<QString>{"Ada folder"});
    EXPECT_EQ(favoritesIn(zed), storm);
    EXPECT_EQ(foldersIn(zed), (QSet<QString>{"Folder 0", "Folder 1", "Folder 2", "Folder 3", "Folder 4"}));
    // Catches changes written under the anonymous scope or under one of the accounts passed
    // through on the way.
    EXPECT_EQ(count("SELECT COUNT(*) FROM favorite_states WHERE account_scope NOT IN (?, ?)", {ada, zed}), 0);
    // Default collections are left out, so one that exists in a scope passed through does not
    // count as a stray folder.
    EXPECT_EQ(count("SELECT COUNT(*) FROM recipe_collections WHERE account_scope NOT IN (?, ?) AND is_default = 0",
                    {ada, zed}),
              0);
    // Every change is queued for the server in its own account.
    EXPECT_EQ(favoriteQueue(ada), QStringList{"ada-r:1"});
    EXPECT_EQ(favoriteQueue(zed).size(), 5);

    // The view models show the last scope.
    ASSERT_TRUE(settleUntil([&] { return collections.collections().size() == 6 && !collections.isLoading(); }));
    EXPECT_EQ(favorites.favoriteIds(), storm);
    EXPECT_EQ(runTask(_collections->getRecipeIds(kDefaultRecipeCollectionId)), storm);
    favorites.dispose();
    collections.dispose();
}

} // namespace
