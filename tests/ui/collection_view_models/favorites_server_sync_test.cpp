// The favorites view model over the real favorites sync engine, its client and
// the loopback sync server, signed in through the fake gateway.
#include "data/services/http/network_module_sync_transport.h"
#include "data/services/sync/favorite_sync_coordinator.h"
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/http/sync_request_discipline.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "view_model_test_support.h"

#include "support/sync_test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using FavoritesServerSyncTest = ViewModelTest;

// The operations of every push the server received, as "recipe:favorite".
QStringList pushedOperations(SyncTestServer &server)
{
    // Flattens the pushes in the order received: an operation with recipeId "brisket" and favorite
    // true becomes "brisket:true". A body that is not a JSON object, or has no operations array,
    // adds nothing, because Qt's JSON accessors return empty values instead of failing.
    QStringList pushed;
    for (const LoggedSyncRequest &request : server.requests()) {
        if (request.method != u"POST" || !request.path.endsWith(u"/push")) {
            continue;
        }
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        for (const QJsonValue &operation : body.value(u"operations").toArray()) {
            pushed << operation[u"recipeId"].toString() + QLatin1Char(':')
                    + (operation[u"favorite"].toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        }
    }
    return pushed;
}

TEST_F(FavoritesServerSyncTest, AToggleWhileSignedInReachesTheServerAndLeavesNothingQueued)
{
    SyncTestServer server;
    // The token, the account name and the scope must fit the access token and the session set on
    // the gateway below, since the real client signs its requests through that gateway.
    server.addToken(QStringLiteral("alice-token"), QStringLiteral("alice"), {QStringLiteral("favorites:sync")});
    _auth->setAccessToken(QStringLiteral("alice-token"));
    _auth->setSession(sessionOf(QStringLiteral("alice")));
    makeStores();
    auto engine = std::make_shared<FavoriteSyncCoordinator>(
        _favorites,
        std::make_unique<HttpFavoriteSyncApi>(
            server.baseUrl(), *_auth, std::make_unique<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE))),
        std::make_shared<RandomUuidSource>(), currentSyncPlatform());
    FavoritesViewModel viewModel(_favorites, engine, accountScope(), _favorites, _collections);
    runTask(viewModel.initialize());
    // The session reaches the view model asynchronously. Waiting until it has left the signed-out
    // status makes sure that the sync requested next runs for alice.
    ASSERT_TRUE(settleUntil([&] { return viewModel.status() != FavoriteSyncStatus::SignInRequired; }));
    runTask(viewModel.syncNow()); // the sign-in's own sync, so the toggle's is the one looked at
    server.reset();

    // Saved reports the local write and does not show that the server has the change, so the test
    // waits for the sync before it looks at the requests.
    EXPECT_EQ(runTask(viewModel.toggle(QStringLiteral("brisket"))), FavoriteToggleResult::Saved);
    runTask(viewModel.syncNow()); // joins the sync the toggle started

    EXPECT_EQ(pushedOperations(server), QStringList{QStringLiteral("brisket:true")});
    EXPECT_EQ(viewModel.status(), FavoriteSyncStatus::Synchronized);
    // An empty queue shows that the pushed operation was also taken off the local store, so a
    // later sync would not send it again.
    EXPECT_EQ(favoriteQueue(sessionOf(QStringLiteral("alice")).accountScopeKey()), QStringList{});
    EXPECT_TRUE(viewModel.isFavorite(QStringLiteral("brisket")));

    // The view model uses the engine, so it is shut down first. The engine's own dispose is a task
    // and has to be run to its end.
    viewModel.dispose();
    runTask(engine->dispose());
}

} // namespace
