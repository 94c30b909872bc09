/*
 * Checks what registerAuth puts in the registry for a full, an incomplete and an insecure
 * configuration. A full one gives a single OpenID gateway reachable through four interfaces, an
 * incomplete one gives disabled gateways without calling the manager factory, and an insecure URL
 * throws and registers no gateway. Fake credential managers take the place of real ones, so no
 * identity provider is needed.
 */
#include "data/services/auth/auth_registration.h"
#include "support/utf8.h"

#include "core/registry.h"
#include "data/services/auth/auth_configuration.h"
#include "support/fake_oidc_credential_manager.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

namespace {

// Notes the store namespace of each manager asked for, so a test can tell whether any was made.
// The factory captures this, so a Made has to live as long as its factory is called.
struct Made
{
    QStringList namespaces;
    OidcCredentialManagerFactory factory()
    {
        return [this](const OidcManagerSettings &settings) {
            namespaces << settings.storeNamespace;
            return std::make_shared<FakeOidcCredentialManager>(settings.storeNamespace);
        };
    }
};

TEST(AuthRegistrationTest, AConfiguredBuildPublishesTheOpenIdGatewayUnderEveryInterface)
{
    Registry registry;
    Made made;
    const auto configuration =
        AuthConfiguration::fromSettings(s("https://id.example.com"), s("pyrello"), s("https://api.example.com"));

    registerAuth(registry, configuration, made.factory());

    const std::shared_ptr<AuthGateway> gateway = registry.get<AuthGateway>();
    EXPECT_NE(dynamic_cast<OidcAuthGateway *>(gateway.get()), nullptr);
    // The cast yields the address of that interface's part of the object, which can differ from
    // the gateway's own. Equal addresses mean that the interfaces share one gateway, and with it
    // one session.
    EXPECT_EQ(registry.get<AccountExportAuthorizationGateway>().get(),
              static_cast<AccountExportAuthorizationGateway *>(gateway.get()));
    EXPECT_EQ(registry.get<AccountErasureAuthorizationGateway>().get(),
              static_cast<AccountErasureAuthorizationGateway *>(gateway.get()));
    EXPECT_EQ(registry.get<AccountErasureCredentialGateway>().get(),
              static_cast<AccountErasureCredentialGateway *>(gateway.get()));
    runTask(registry.dispose());
}

TEST(AuthRegistrationTest, WithoutAFullConfigurationTheGatewayIsDisabledAndNoUrlIsExamined)
{
    // Two ways to be incomplete: no issuer, and a client id of blanks. The API URL is plain HTTP
    // to a host that is not loopback, which validate() refuses beside a usable issuer, so the
    // missing exception shows that it was not called.
    for (const auto &[issuer, clientId] : {std::pair{"", "pyrello"}, std::pair{"https://id.example.com", "  "}}) {
        Registry registry;
        Made made;
        const auto configuration = AuthConfiguration::fromSettings(s(issuer), s(clientId), s("http://api.example.com"));

        registerAuth(registry, configuration, made.factory());

        EXPECT_FALSE(registry.get<AuthGateway>()->isConfigured());
        EXPECT_FALSE(registry.get<AccountErasureAuthorizationGateway>()->isConfigured());
        EXPECT_TRUE(made.namespaces.isEmpty());
    }
}

TEST(AuthRegistrationTest, AnInsecureUrlStopsTheRegistration)
{
    Registry registry;
    Made made;
    const auto configuration =
        AuthConfiguration::fromSettings(s("https://id.example.com"), s("pyrello"), s("http://api.example.com"));

    EXPECT_THROW(registerAuth(registry, configuration, made.factory()), FormatError);
    // The URLs are checked before anything is published, so whoever catches the error finds no
    // gateway in the registry.
    EXPECT_FALSE(registry.contains<AuthGateway>());
}

} // namespace
