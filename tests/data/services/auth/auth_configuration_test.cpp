/*
 * Checks how the account settings are taken in, when they count as configured and which URLs they
 * may hold. fromSettings() accepts the texts as they come; validate() is a separate step that
 * throws a FormatError unless the issuer and the API use HTTPS, or HTTP to a loopback host.
 * Without an issuer there are no accounts and validate() accepts whatever the API setting holds.
 * The environment test reads the same three settings from variables instead.
 */
#include "data/services/auth/auth_configuration.h"

#include "core/errors.h"

#include <gtest/gtest.h>

namespace {

const QString kIssuerMessage = QStringLiteral(
    "PYRELLO_OIDC_ISSUER must use HTTPS; HTTP is accepted only for a loopback development issuer.");
const QString kApiMessage = QStringLiteral(
    "PYRELLO_API_BASE_URL must use HTTPS; HTTP is accepted only for a loopback development API.");

struct UrlCase
{
    const char *issuer;
    const char *api;
    const char *expectedMessage; // null: accepted; "issuer" or "api": refused with that setting's message
};

class AuthConfigurationValidateTest : public ::testing::TestWithParam<UrlCase>
{
};

// Construction stands outside the try block: an unacceptable URL is no error until validate() is
// called.
TEST_P(AuthConfigurationValidateTest, AcceptsHttpsAndLoopbackHttpOnly)
{
    const UrlCase &c = GetParam();
    const auto configuration = AuthConfiguration::fromSettings(QString::fromUtf8(c.issuer), QStringLiteral("pyrello"),
                                                               QString::fromUtf8(c.api));
    if (!c.expectedMessage) {
        EXPECT_NO_THROW(configuration.validate());
        return;
    }
    try {
        configuration.validate();
        // Reached only if validate() returned. An exception of another type is not caught below
        // and fails the test too.
        FAIL() << "accepted " << c.issuer << " / " << c.api;
    } catch (const FormatError &error) {
        // The std::string makes this a comparison of text; two char pointers would be compared by
        // address.
        EXPECT_EQ(error.message(), c.expectedMessage == std::string("issuer") ? kIssuerMessage : kApiMessage);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AuthConfigurationValidateTest,
    ::testing::Values(UrlCase{"https://id.example.com", "https://api.example.com", nullptr},
                      UrlCase{"http://localhost:8080/realm", "http://127.0.0.1:9000", nullptr},
                      UrlCase{"http://[::1]:8080", "HTTPS://api.example.com", nullptr},
                      UrlCase{"HTTP://LocalHost:1", "http://LOCALHOST:65535/v1", nullptr},
                      UrlCase{"   ", "http://api.example.com", nullptr}, // no accounts: the API is not examined
                      UrlCase{"", "", nullptr},
                      UrlCase{"http://192.168.1.20:8080", "https://api.example.com", "issuer"},
                      UrlCase{"http://10.0.0.1", "http://127.0.0.1", "issuer"},
                      UrlCase{"https://id.example.com", "http://192.168.1.20", "api"},
                      UrlCase{"http://localhost.evil.com", "https://api.example.com", "issuer"},
                      UrlCase{"http://127.0.0.1.nip.io", "https://api.example.com", "issuer"},
                      UrlCase{"ftp://localhost", "https://api.example.com", "issuer"},
                      UrlCase{"https://id.example.com", "http://api.example.com", "api"},
                      UrlCase{"https://id.example.com", "http://localhost@evil.com", "api"},
                      UrlCase{"https://id.example.com", "", "api"}));

// A client id of blanks counts as none. The API URL is empty throughout and has no part in
// isConfigured(); it is validate() that examines it.
TEST(AuthConfigurationTest, ConfiguredNeedsIssuerAndNonBlankClientId)
{
    EXPECT_TRUE(AuthConfiguration(QUrl(QStringLiteral("https://id")), QStringLiteral("c"), QUrl()).isConfigured());
    EXPECT_FALSE(AuthConfiguration(QUrl(QStringLiteral("https://id")), QStringLiteral("  "), QUrl()).isConfigured());
    EXPECT_FALSE(AuthConfiguration(std::nullopt, QStringLiteral("c"), QUrl()).isConfigured());
}

TEST(AuthConfigurationTest, EnvironmentTakesThePlaceOfTheCompiledSettings)
{
    qputenv("PYRELLO_OIDC_ISSUER", " https://Id.Example.com/realms/pyrello/ ");
    qputenv("PYRELLO_OIDC_CLIENT_ID", "pyrello-desktop");
    qputenv("PYRELLO_API_BASE_URL", "https://api.example.com/v1/");

    const AuthConfiguration configuration = AuthConfiguration::fromEnvironment();
    // Unset before the checks, because the environment belongs to the whole process and would
    // otherwise reach the tests that run after this one.
    qunsetenv("PYRELLO_OIDC_ISSUER");
    qunsetenv("PYRELLO_OIDC_CLIENT_ID");
    qunsetenv("PYRELLO_API_BASE_URL");

    EXPECT_TRUE(configuration.isConfigured());
    // The outer blanks are gone, but the capitals and the closing slash remain. A QUrl would
    // lower-case the host, so the text has to be kept beside it.
    EXPECT_EQ(configuration.issuerText(), QStringLiteral("https://Id.Example.com/realms/pyrello/"));
    EXPECT_EQ(configuration.clientId(), QStringLiteral("pyrello-desktop"));
    EXPECT_EQ(configuration.apiBaseUrl(), QUrl(QStringLiteral("https://api.example.com/v1/")));
}

} // namespace
