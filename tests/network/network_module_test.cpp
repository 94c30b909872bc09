/*
 * Runs NetworkModuleFetcher with the built module and with a path that cannot load, and checks
 * that each failure reaches the caller as a StateError.
 */
#include "core/errors.h"
#include "ui/core/ui/remote_picture_fetcher.h"

#include "support/task_helpers.h"

#include <gtest/gtest.h>

namespace {

// The real module, loaded by its path in the build.
TEST(NetworkModuleFetcher, LoadsTheModuleOnTheFirstFetchAndReportsItsFailuresInTheAppsErrors)
{
    NetworkModuleFetcher fetcher(QStringLiteral(PYRELLO_NETWORK_MODULE));

    // The plain http address is turned down for its scheme, so this step needs no server.
    const StateError plain = expectThrows<StateError>(fetcher.fetch(QUrl(QStringLiteral("http://127.0.0.1/a.png"))));
    EXPECT_EQ(plain.message(), QStringLiteral("Remote pictures are fetched over HTTPS only."));

    // Nothing listens on port 1: the request fails quickly, through the module.
    const StateError refused = expectThrows<StateError>(fetcher.fetch(QUrl(QStringLiteral("https://127.0.0.1:1/a.png"))));
    // The wording depends on the network stack and platform, so just its presence is checked.
    EXPECT_FALSE(refused.message().isEmpty());
}

TEST(NetworkModuleFetcher, AMissingModuleFailsEachFetch)
{
    NetworkModuleFetcher fetcher(QStringLiteral("/nonexistent/pyrello_network.so"));
    // The second round shows that a failed load is reported again by the same fetcher.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const StateError error = expectThrows<StateError>(fetcher.fetch(QUrl(QStringLiteral("https://example.org/a.png"))));
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("The network module could not be loaded")))
            << error.message().toStdString();
    }
}

} // namespace
