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
    const char *expectedMessage; // null: accepted
};

class AuthConfigurationValidateTest : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(AuthConfigurationValidateTest, AcceptsHttpsAndLoopbackHttpOnly)
{
    const UrlCase &c = GetParam();
    const AuthConfiguration configuration(QUrl(QString::fromUtf8(c.issuer)), QStringLiteral("pyrello"),
                                          QUrl(QString::fromUtf8(c.api)));
    if (!c.expectedMessage) {
        EXPECT_NO_THROW(configuration.validate());
        return;
    }
    try {
        configuration.validate();
        FAIL() << "accepted " << c.issuer << " / " << c.api;
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(), c.expectedMessage == std::string("issuer") ? kIssuerMessage : kApiMessage);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AuthConfigurationValidateTest,
    ::testing::Values(UrlCase{"https://id.example.com", "https://api.example.com", nullptr},
                      UrlCase{"http://localhost:8080/realm", "http://127.0.0.1:9000", nullptr},
                      UrlCase{"http://[::1]:8080", "HTTPS://api.example.com", nullptr},
                      UrlCase{"http://localhost.evil.com", "https://api.example.com", "issuer"},
                      UrlCase{"http://127.0.0.1.nip.io", "https://api.example.com", "issuer"},
                      UrlCase{"ftp://localhost", "https://api.example.com", "issuer"},
                      UrlCase{"https://id.example.com", "http://api.example.com", "api"},
                      UrlCase{"https://id.example.com", "http://localhost@evil.com", "api"},
                      UrlCase{"https://id.example.com", "", "api"}));

TEST(AuthConfigurationTest, ConfiguredNeedsIssuerAndNonBlankClientId)
{
    EXPECT_TRUE(AuthConfiguration(QUrl(QStringLiteral("https://id")), QStringLiteral("c"), QUrl()).isConfigured());
    EXPECT_FALSE(AuthConfiguration(QUrl(QStringLiteral("https://id")), QStringLiteral("  "), QUrl()).isConfigured());
    EXPECT_FALSE(AuthConfiguration(std::nullopt, QStringLiteral("c"), QUrl()).isConfigured());
}

} // namespace
