// Every HTTP client of the app against a server that breaks its answer: the
// connection dropped inside the body (with a declared length, chunked, or with
// the close as the only end), an answer slower than the client's time-out, a
// body that stops arriving, a body dripped a byte at a time past the client's
// deadline, and a redirect to another origin. Each must end in
// the client's own failure, never in a success, and a redirect must never
// carry the request (with its token) to the other origin.
#include "core/async.h"
#include "data/services/account_erasure/account_erasure_errors.h"
#include "data/services/account_erasure/http_account_erasure_server_api.h"
#include "data/services/account_export/account_export_server_api.h"
#include "data/services/account_export/http_account_export_server_api.h"
#include "data/services/auth/oidc/oidc_client_credential_manager.h"
#include "data/services/auth/oidc/oidc_error.h"
#include "data/services/profile/http_profile_api.h"
#include "data/services/profile/profile_errors.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/services/sync/favorite_sync_coordinator.h"
#include "data/services/sync/http/favorite_sync_errors.h"
#include "data/services/sync/http/grill_event_sync_errors.h"
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/sync/http/http_grill_event_sync_api.h"
#include "data/services/sync/http/http_recipe_collection_sync_api.h"
#include "data/services/http/network_module_sync_transport.h"
#include "data/services/http/sync_request_discipline.h"
#include "ui/core/ui/remote_picture_fetcher.h"

#include "support/fake_auth_gateway.h"
#include "support/in_memory_credential_store.h"
#include "support/loopback_fault_server.h"
#include "support/qt_messages.h"
#include "support/task_helpers.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <functional>
#include <map>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Small, so a fault about time costs the test this long and no more.
constexpr auto shortTimeout = 150ms;
// Far beyond what a loaded machine takes to answer.
constexpr std::chrono::milliseconds usualTimeout = 30s;
// The time-out of the calls under way: short only while a fault about time is
// tried, so a slow machine cannot turn any other answer into a time-out.
std::chrono::milliseconds clientTimeout = usualTimeout;
// The deadline of the calls under way, short only while a dripped body is tried.
constexpr auto shortDeadline = 1000ms;
constexpr std::chrono::milliseconds usualDeadline = 60s;
std::chrono::milliseconds clientDeadline = usualDeadline;
// A byte this often: never near an idle time-out, far slower in all than the
// short deadline.
constexpr auto dripInterval = 100ms;
// Far beyond the time-out: the server never answers within the test.
constexpr auto slowDelay = 5000ms;

enum class Fault {
    DropWithLength,    // "content-length" declared; the connection closes halfway
    DropChunked,       // chunked; the connection closes inside a chunk
    CutWithoutLength,  // no length: the close ends the body halfway
    SlowHead,          // no head within the time-out
    StalledBody,       // half the body, then silence
    RedirectElsewhere, // 307 to the same path on another origin
    DrippedBody,       // the body a byte at a time, past the deadline in all
};

const char *faultName(Fault fault)
{
    static constexpr const char *names[] = {"DropWithLength", "DropChunked", "CutWithoutLength",
                                            "SlowHead",       "StalledBody", "RedirectElsewhere",
                                            "DrippedBody"};
    return names[int(fault)];
}

FaultAnswer broken(Fault fault, FaultAnswer whole, const QUrl &elsewhere)
{
    const qsizetype half = whole.body.size() / 2;
    switch (fault) {
    case Fault::DropWithLength:
        whole.dropAfterBodyBytes = half;
        break;
    case Fault::DropChunked:
        whole.framing = FaultAnswer::Framing::Chunked;
        whole.dropAfterBodyBytes = half;
        break;
    case Fault::CutWithoutLength:
        whole.framing = FaultAnswer::Framing::Close;
        whole.dropAfterBodyBytes = half;
        break;
    case Fault::SlowHead:
        whole.headDelay = slowDelay;
        break;
    case Fault::StalledBody:
        whole.stallAfterBodyBytes = half;
        break;
    case Fault::RedirectElsewhere:
        return FaultAnswer::redirect(elsewhere, 307);
    case Fault::DrippedBody:
        whole.dripInterval = dripInterval;
        break;
    }
    return whole;
}

// How a call ended: the failure's kind ("" for a success) and message.
struct Outcome
{
    QString kind;
    QString message;
};

QString typeName(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                 std::free);
    return QString::fromLatin1(status == 0 ? name.get() : type.name());
}

template<typename T>
Outcome outcomeOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const AccountExportServerException &error) {
        const bool unavailable = error.reason() == AccountExportServerFailureReason::Unavailable;
        return {unavailable ? QStringLiteral("export unavailable") : QStringLiteral("export other"), error.message()};
    } catch (const AccountErasureServerException &error) {
        const bool unavailable = error.reason() == AccountErasureServerFailureReason::Unavailable;
        return {unavailable ? QStringLiteral("erasure unavailable") : QStringLiteral("erasure other"), error.message()};
    } catch (const OidcError &error) {
        return {QStringLiteral("oidc ") + error.code(), error.message()};
    } catch (const PyrelloError &error) {
        return {typeName(typeid(error)), error.message()};
    }
    return {};
}

struct Expected
{
    QString kind;
    QString messagePrefix;
    // Another ending just as right, where the network stack may report a
    // fault either way.
    QString orKind{};
    QString orMessagePrefix{};

    bool matches(const Outcome &outcome) const
    {
        return (outcome.kind == kind && outcome.message.startsWith(messagePrefix))
               || (!orKind.isEmpty() && outcome.kind == orKind && outcome.message.startsWith(orMessagePrefix));
    }
};

// Qt 6.4 takes a chunked body that the connection's close cuts short as whole
// when the close is read together with the last bytes (and as a broken read
// otherwise), so a client sees either the broken read or a body that is not
// the JSON it expects: both are its failure, neither a success.
Expected brokenChunks(const Expected &brokenRead, const Expected &unreadable)
{
    return {brokenRead.kind, brokenRead.messagePrefix, unreadable.kind, unreadable.messagePrefix};
}

// One client: the request the faults break, the answers to its other
// requests, the call, and what each fault must end in.
struct ClientUnderFault
{
    QString brokenPath;
    FaultAnswer whole; // the answer the client would accept
    std::function<FaultAnswer(const FaultServerRequest &)> otherAnswers{};
    std::function<Outcome(const QUrl &base)> call;
    std::map<Fault, Expected> expected;
    // Checked after each fault: nothing of a broken answer was kept.
    std::function<void()> nothingKept{};
    LoopbackFaultServer::Security security = LoopbackFaultServer::Security::Plain;
};

void expectFailures(const ClientUnderFault &client)
{
    for (const auto &entry : client.expected) {
        // Named: the handler below captures the fault (clang 14 captures no structured binding).
        const Fault fault = entry.first;
        const Expected &expected = entry.second;
        SCOPED_TRACE(faultName(fault));
        clientTimeout = fault == Fault::SlowHead || fault == Fault::StalledBody ? shortTimeout : usualTimeout;
        clientDeadline = fault == Fault::DrippedBody ? shortDeadline : usualDeadline;
        LoopbackFaultServer server(client.security);
        LoopbackFaultServer elsewhere(client.security);
        const QUrl target = elsewhere.url(client.brokenPath);
        server.setHandler([&](const FaultServerRequest &request) {
            if (request.path() == client.brokenPath) {
                return broken(fault, client.whole, target);
            }
            return client.otherAnswers ? client.otherAnswers(request) : FaultAnswer::json("{}", 404);
        });

        const QtMessageLog messages;
        const Outcome outcome = client.call(server.baseUrl());

        EXPECT_TRUE(expected.matches(outcome)) << outcome.kind.toStdString() << ": " << outcome.message.toStdString();
        bool reached = false;
        for (const FaultServerRequest &request : server.requests()) {
            reached = reached || request.path() == client.brokenPath;
        }
        EXPECT_TRUE(reached);
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the redirect was followed";
        const QStringList reportedTwice = messages.containing(QStringLiteral("must only be called once"));
        EXPECT_TRUE(reportedTwice.isEmpty()) << reportedTwice.join(u'\n').toStdString(); // one failure, reported once
        if (client.nothingKept) {
            client.nothingKept();
        }
    }
    clientTimeout = usualTimeout;
    clientDeadline = usualDeadline;
}

// A body dripped past the deadline: the client's time-out of the body, or of
// the head where a loaded machine let the deadline pass before the head came.
Expected dripped(const QString &kind, const QString &bodyPrefix, const QString &headPrefix)
{
    const QString past = QStringLiteral("the exchange took longer than 1000 ms");
    return {kind, bodyPrefix + past, kind, headPrefix + past};
}

// The failures every sync client reports through its error family
// ("<family>Unavailable", "<family>ProtocolException") and texts: a broken
// read, a missing head, a stalled body, an answer cut short that is no JSON,
// and a redirect refused as the status it is.
std::map<Fault, Expected> syncFailures(const QString &family, const QString &texts, const QString &stalledText)
{
    const QString unavailable = family + QStringLiteral("Unavailable");
    const QString protocol = family + QStringLiteral("ProtocolException");
    const Expected brokenRead{unavailable, texts + QStringLiteral(" response failed: ")};
    const Expected unreadable{protocol, QStringLiteral("Invalid JSON response: ")};
    return {{Fault::DropWithLength, brokenRead},
            {Fault::DropChunked, brokenChunks(brokenRead, unreadable)},
            {Fault::CutWithoutLength, unreadable},
            {Fault::SlowHead, {unavailable, texts + QStringLiteral(" timed out: no response within 150 ms")}},
            {Fault::StalledBody, {unavailable, texts + QLatin1Char(' ') + stalledText}},
            {Fault::RedirectElsewhere, {protocol, texts + QStringLiteral(" failed with HTTP 307.")}},
            {Fault::DrippedBody, dripped(unavailable, texts + QLatin1Char(' ') + stalledText.section(u':', 0, 0) + ": ",
                                         texts + QStringLiteral(" timed out: "))}};
}

std::unique_ptr<SyncHttpTransport> transport()
{
    return std::make_unique<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE));
}

// A JSON object long enough to be cut in half.
FaultAnswer paddedJson(QByteArray members)
{
    return FaultAnswer::json("{" + members + R"(,"padding":")" + QByteArray(200, 'x') + "\"}");
}

// An answer with the security headers the account endpoints require (and the
// digest of the body, which the export checks).
FaultAnswer secureJson(QByteArray body)
{
    FaultAnswer answer = FaultAnswer::json(body);
    answer.headers.append({QByteArrayLiteral("cache-control"), QByteArrayLiteral("no-store")});
    answer.headers.append({QByteArrayLiteral("x-content-type-options"), QByteArrayLiteral("nosniff")});
    answer.headers.append(
        {QByteArrayLiteral("x-content-sha256"), QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()});
    return answer;
}

const QString deviceId = QStringLiteral("6f1c2a4e-8b5d-4c3e-9f7a-2d1b0c9e8a7f");

class HttpFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gateway.setSession(sessionOf(QStringLiteral("alice")));
        gateway.setAccessToken(QStringLiteral("alice-token"));
    }

    FakeAuthGateway gateway;
};

TEST_F(HttpFaultTest, SyncClients)
{
    struct SyncClient
    {
        const char *path;
        const char *family;
        const char *texts;
        const char *stalledText;
        std::function<Outcome(const QUrl &)> call;
    };
    const SyncClient clients[] = {
        {"/api/v1/sync/favorites/changes", "FavoriteSync", "Favorite sync",
         "response timed out: response body exceeded 150 ms",
         [this](const QUrl &base) {
             HttpFavoriteSyncApi api(base, gateway, transport(), clientTimeout, clientDeadline);
             return outcomeOf(api.getFavoriteChanges(std::nullopt, deviceId));
         }},
        {"/api/v1/sync/devices", "FavoriteSync", "Favorite sync", "response timed out: response body exceeded 150 ms",
         [this](const QUrl &base) {
             HttpFavoriteSyncApi api(base, gateway, transport(), clientTimeout, clientDeadline);
             return outcomeOf(api.listDevices());
         }},
        {"/api/v1/sync/recipe-collections/changes", "FavoriteSync", "Recipe collection sync",
         "response timed out: response body exceeded 150 ms",
         [this](const QUrl &base) {
             HttpRecipeCollectionSyncApi api(base, gateway, transport(), clientTimeout, clientDeadline);
             return outcomeOf(api.pull(std::nullopt, deviceId));
         }},
        {"/api/v1/sync/grill-events/changes", "GrillEventSync", "Grill event sync",
         "response failed: response body exceeded 150 ms",
         [this](const QUrl &base) {
             HttpGrillEventSyncApi api(base, gateway, transport(), clientTimeout, clientDeadline);
             return outcomeOf(api.pull(std::nullopt, deviceId));
         }},
    };
    for (const SyncClient &client : clients) {
        SCOPED_TRACE(client.path);
        expectFailures({.brokenPath = QString::fromLatin1(client.path),
                        .whole = paddedJson(R"("changes":[],"devices":[],"nextCursor":"c1","hasMore":false)"),
                        .call = client.call,
                        .expected = syncFailures(QString::fromLatin1(client.family), QString::fromLatin1(client.texts),
                                                 QString::fromLatin1(client.stalledText))});
    }
}

TEST_F(HttpFaultTest, ProfileExportAndErasure)
{
    const auto profile = [this](const QUrl &base) {
        HttpProfileApi api(base, gateway, transport(), clientTimeout, clientDeadline);
        return outcomeOf(api.getProfile());
    };
    expectFailures({.brokenPath = QStringLiteral("/api/v1/profile"),
                    .whole = paddedJson(R"("version":1)"),
                    .call = profile,
                    .expected = {
                        {Fault::DropWithLength, {"ProfileUnavailable", "Profile response failed: "}},
                        {Fault::DropChunked, brokenChunks({"ProfileUnavailable", "Profile response failed: "},
                                                          {"ProfileProtocolException", "Invalid profile JSON: "})},
                        {Fault::CutWithoutLength, {"ProfileProtocolException", "Invalid profile JSON: "}},
                        {Fault::SlowHead,
                         {"ProfileUnavailable", "Profile request timed out: no response within 150 ms"}},
                        {Fault::StalledBody,
                         {"ProfileUnavailable", "Profile response timed out: no response data within 150 ms"}},
                        {Fault::RedirectElsewhere,
                         {"ProfileProtocolException", "Profile request failed with HTTP 307."}},
                        {Fault::DrippedBody,
                         dripped("ProfileUnavailable", "Profile response timed out: ", "Profile request timed out: ")},
                    }});

    const QString scope = sessionOf(QStringLiteral("alice")).accountScopeKey();
    const auto exportCall = [this, scope](const QUrl &base) {
        HttpAccountExportServerApi api(base, gateway, transport(), true, clientTimeout, clientDeadline);
        return outcomeOf(api.download(scope, QStringLiteral("en")));
    };
    expectFailures({.brokenPath = QStringLiteral("/api/v1/account/export/server-component"),
                    .whole = secureJson(R"({"formatId":"pyrello-account-export-server-v1","account":"alice"})"),
                    .call = exportCall,
                    .expected = {
                        {Fault::DropWithLength, {"export unavailable", "Account export response failed: "}},
                        {Fault::DropChunked,
                         brokenChunks({"export unavailable", "Account export response failed: "},
                                      {"export other", "Account export response digest does not match its content."})},
                        {Fault::CutWithoutLength,
                         {"export other", "Account export response digest does not match its content."}},
                        {Fault::SlowHead, {"export unavailable", "Account export request timed out: "}},
                        {Fault::StalledBody, {"export unavailable", "Account export response timed out: "}},
                        {Fault::RedirectElsewhere, {"export other", "Account export request failed with HTTP 307."}},
                        {Fault::DrippedBody, dripped("export unavailable", "Account export response timed out: ",
                                                     "Account export request timed out: ")},
                    }});

    const auto erasure = [this, scope](const QUrl &base) {
        HttpAccountErasureServerApi api(base, gateway, transport(), clientTimeout, clientDeadline);
        return outcomeOf(api.erasePrimary(scope, QStringLiteral("en")));
    };
    expectFailures({.brokenPath = QStringLiteral("/api/v1/account"),
                    .whole = secureJson(R"({"status":"primary-erased-backup-pending"})"),
                    .call = erasure,
                    .expected = {
                        {Fault::DropWithLength, {"erasure unavailable", "Account deletion response failed: "}},
                        {Fault::DropChunked,
                         brokenChunks({"erasure unavailable", "Account deletion response failed: "},
                                      {"erasure other", "Account deletion response is not valid JSON."})},
                        {Fault::CutWithoutLength, {"erasure other", "Account deletion response is not valid JSON."}},
                        {Fault::SlowHead, {"erasure unavailable", "Account deletion request timed out: "}},
                        {Fault::StalledBody, {"erasure unavailable", "Account deletion response timed out: "}},
                        {Fault::RedirectElsewhere, {"erasure other", "Account deletion request failed with HTTP 307."}},
                        {Fault::DrippedBody, dripped("erasure unavailable", "Account deletion response timed out: ",
                                                     "Account deletion request timed out: ")},
                    }});
}

// The identity provider's discovery, token and key endpoints, reached through
// a renewal: a stored user whose access token is too short-lived for the call.
// A body that is no JSON is a protocol failure whose message says what is
// wrong and where, and quotes none of the body: neither the message nor what
// a detached task's failure prints holds a character the server sent.
TEST_F(HttpFaultTest, NoClientQuotesABodyThatIsNoJson)
{
    const QByteArray marker = "SECRET-7a1e";
    struct Client
    {
        const char *path;
        std::function<QCoro::Task<>(const QUrl &)> call;
    };
    const Client clients[] = {
        {"/api/v1/sync/favorites/changes",
         [this](QUrl base) -> QCoro::Task<> {
             HttpFavoriteSyncApi api(base, gateway, transport(), clientTimeout, clientDeadline);
             co_await api.getFavoriteChanges(std::nullopt, deviceId);
         }},
        {"/api/v1/sync/devices",
         [this](QUrl base) -> QCoro::Task<> {
             HttpFavoriteSyncApi api(base, gateway, transport(), clientTimeout, clientDeadline);
             co_await api.listDevices();
         }},
        {"/api/v1/sync/recipe-collections/changes",
         [this](QUrl base) -> QCoro::Task<> {
             HttpRecipeCollectionSyncApi api(base, gateway, transport(), clientTimeout, clientDeadline);
             co_await api.pull(std::nullopt, deviceId);
         }},
        {"/api/v1/sync/grill-events/changes",
         [this](QUrl base) -> QCoro::Task<> {
             HttpGrillEventSyncApi api(base, gateway, transport(), clientTimeout, clientDeadline);
             co_await api.pull(std::nullopt, deviceId);
         }},
        {"/api/v1/profile",
         [this](QUrl base) -> QCoro::Task<> {
             HttpProfileApi api(base, gateway, transport(), clientTimeout, clientDeadline);
             co_await api.getProfile();
         }},
    };
    const QByteArray bodies[] = {
        R"({"changes":[],"note":")" + marker,             // cut off inside a text
        R"({"changes":[],"note":")" + marker + "\xff\"}", // not UTF-8
        R"({"changes":[],)" + marker + "}",               // not a token
    };
    for (const Client &client : clients) {
        for (const QByteArray &body : bodies) {
            SCOPED_TRACE(std::string(client.path) + " answering " + body.toStdString());
            LoopbackFaultServer server;
            server.setHandler([&body](const FaultServerRequest &) { return FaultAnswer::json(body); });

            std::exception_ptr failure;
            try {
                runTask(client.call(server.baseUrl()));
            } catch (...) {
                failure = std::current_exception();
            }
            ASSERT_TRUE(failure);
            const QtMessageLog messages;
            reportUnhandledTaskError(failure);

            const QString printed = describeTaskError(failure);
            EXPECT_TRUE(printed.contains(QStringLiteral("ProtocolException: "))) << printed.toStdString();
            EXPECT_TRUE(printed.contains(QStringLiteral("the response body is malformed at byte ")))
                        << printed.toStdString();
            EXPECT_FALSE(printed.contains(QLatin1String("SECRET"))) << printed.toStdString();
            EXPECT_TRUE(messages.containing(QStringLiteral("SECRET")).isEmpty());
        }
    }
}

TEST_F(HttpFaultTest, IdentityProvider)
{
    const auto base64 = [](const char *json) {
        return QByteArray(json).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QByteArray idToken =
        base64(R"({"alg":"RS256","kid":"rotated"})") + '.' + base64(R"({"sub":"alice"})") + ".c2ln";
    const auto clock = std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    const QByteArray stored = QJsonDocument(QJsonObject{
                                                {"version", 1},
                                                {"accessToken", "old-token"},
                                                {"refreshToken", "refresh-secret"},
                                                {"idToken", QString::fromLatin1(idToken)},
                                                {"claims", QJsonObject{{"sub", "alice"}}},
                                                {"scopes", QJsonArray{"openid"}},
                                                {"accessTokenExpiresAt", 1'700'000'030.0},
                                            })
                                  .toJson(QJsonDocument::Compact);
    std::shared_ptr<InMemoryCredentialStore> store;
    const auto renew = [&](const QUrl &base) {
        const QString issuer = base.toString().chopped(1);
        store = std::make_shared<InMemoryCredentialStore>(stored);
        OidcClientSettings settings;
        settings.issuer = issuer;
        settings.clientId = QStringLiteral("pyrello");
        settings.requestTimeout = clientTimeout;
        settings.requestDeadline = clientDeadline;
        OidcClientCredentialManager manager(settings,
                                            OidcClientDependencies{store, transport(), nullptr, {}, clock, {}});
        runTask(manager.initialize());
        return outcomeOf(manager.accessToken(60s));
    };
    const auto answers = [&](const FaultServerRequest &request) {
        const QString issuer = QStringLiteral("http://") + QString::fromLatin1(request.headers.value("host"));
        if (request.path() == u"/.well-known/openid-configuration") {
            return FaultAnswer::json(QJsonDocument(QJsonObject{{"issuer", issuer},
                                                               {"authorization_endpoint", issuer + "/auth"},
                                                               {"token_endpoint", issuer + "/token"},
                                                               {"jwks_uri", issuer + "/jwks"}})
                                         .toJson(QJsonDocument::Compact));
        }
        if (request.path() == u"/token") {
            return paddedJson(R"("access_token":"new-token","token_type":"Bearer","expires_in":3600,"id_token":")"
                              + idToken + '"');
        }
        return FaultAnswer::json("{}", 404);
    };
    // Whatever broke, the stored user stays as it was.
    const auto nothingKept = [&] { EXPECT_EQ(store->contents(), std::optional(stored)); };
    // Each endpoint: a network fault ends in `code`, an answer it cannot read
    // or a redirect in `refusedCode` (discovery reports both as its own).
    struct Endpoint
    {
        const char *path;
        FaultAnswer whole;
        const char *code;
        const char *refusedCode;
        const char *what;
    };
    const Endpoint endpoints[] = {
        {"/.well-known/openid-configuration", paddedJson(R"("issuer":"x")"), "discovery_failed", "discovery_failed",
         "discovery"},
        {"/token", answers(FaultServerRequest{.method = "POST", .target = QStringLiteral("/token")}), "network_error",
         "invalid_response", "token renewal"},
        {"/jwks", paddedJson(R"("keys":[])"), "network_error", "invalid_response", "key request"},
    };
    for (const Endpoint &endpoint : endpoints) {
        SCOPED_TRACE(endpoint.path);
        const QString what = QString::fromLatin1(endpoint.what);
        const QString kind = QStringLiteral("oidc ") + QString::fromLatin1(endpoint.code);
        const QString refused = QStringLiteral("oidc ") + QString::fromLatin1(endpoint.refusedCode);
        const QString unreachable = QStringLiteral("The identity provider could not be reached (%1): ").arg(what);
        const Expected unreadable{
            refused, QStringLiteral("The identity provider's answer to the %1 is not a JSON object.").arg(what)};
        expectFailures(
            {.brokenPath = QString::fromLatin1(endpoint.path),
             .whole = endpoint.whole,
             .otherAnswers = answers,
             .call = renew,
             .expected = {
                 {Fault::DropWithLength, {kind, unreachable}},
                 {Fault::DropChunked, brokenChunks({kind, unreachable}, unreadable)},
                 {Fault::CutWithoutLength, unreadable},
                 {Fault::SlowHead, {kind, unreachable + QStringLiteral("no response within 150 ms")}},
                 {Fault::StalledBody, {kind, unreachable + QStringLiteral("response body exceeded 150 ms")}},
                 {Fault::RedirectElsewhere,
                  {refused, QStringLiteral("The identity provider answered the %1 with HTTP 307.").arg(what)}},
                 {Fault::DrippedBody, dripped(kind, unreachable, unreachable)},
             },
             .nothingKept = nothingKept});
    }
}

// Remote pictures come over https only and carry no credentials: a redirect
// to another https origin is followed, one to plain http is refused before
// anything reaches it. Only the faults about time meet the short time-out (a
// second, for the TLS handshake of a loaded machine); every other fetch has the
// usual one, so a slow machine cannot turn its failure into a time-out.
TEST_F(HttpFaultTest, RemotePictures)
{
    LoopbackFaultServer::trustTestCertificate();
    FaultAnswer picture;
    picture.headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("image/png")});
    picture.body = QByteArray(4096, 'p');
    const auto fetchWithin = [](std::chrono::milliseconds timeout) {
        return [timeout](const QUrl &base) {
            NetworkModuleFetcher fetcher(QStringLiteral(PYRELLO_NETWORK_MODULE), timeout);
            return outcomeOf(fetcher.fetch(base.resolved(QUrl(QStringLiteral("/picture.png")))));
        };
    };
    expectFailures({.brokenPath = QStringLiteral("/picture.png"),
                    .whole = picture,
                    .call = fetchWithin(NetworkModuleFetcher::defaultTransferTimeout),
                    .expected = {
                        {Fault::DropWithLength, {"StateError", "The picture download failed: "}},
                        {Fault::DropChunked, {"StateError", "The picture download failed: "}},
                    },
                    .security = LoopbackFaultServer::Security::Tls});
    expectFailures({.brokenPath = QStringLiteral("/picture.png"),
                    .whole = picture,
                    .call = fetchWithin(1000ms),
                    .expected = {
                        {Fault::SlowHead, {"StateError", "The picture download timed out."}},
                        {Fault::StalledBody, {"StateError", "The picture download timed out."}},
                    },
                    .security = LoopbackFaultServer::Security::Tls});

    LoopbackFaultServer server(LoopbackFaultServer::Security::Tls);
    LoopbackFaultServer plain;
    LoopbackFaultServer otherHttps(LoopbackFaultServer::Security::Tls);
    otherHttps.answerAll(picture);
    server.setHandler([&](const FaultServerRequest &request) {
        return FaultAnswer::redirect(request.path() == u"/to-http.png" ? plain.url(QStringLiteral("/p.png"))
                                                                        : otherHttps.url(QStringLiteral("/p.png")));
    });
    NetworkModuleFetcher fetcher(QStringLiteral(PYRELLO_NETWORK_MODULE));
    const Outcome downgraded = outcomeOf(fetcher.fetch(server.url(QStringLiteral("/to-http.png"))));
    const QByteArray followed = runTask(fetcher.fetch(server.url(QStringLiteral("/elsewhere.png"))));

    LoopbackFaultServer huge(LoopbackFaultServer::Security::Tls);
    FaultAnswer oversized = picture;
    oversized.body = QByteArray(16 * 1024 * 1024 + 1, 'p');
    huge.answerAll(oversized);
    // Refused at its declared length, before it arrives.
    const Outcome refused = outcomeOf(fetcher.fetch(huge.url(QStringLiteral("/big.png"))));

    EXPECT_EQ(downgraded.kind, u"StateError");
    EXPECT_TRUE(downgraded.message.startsWith(u"The picture download failed: ")) << downgraded.message.toStdString();
    // What the plain server heard, if anything: "/p.png" only by following the redirect.
    QStringList reachedPlain;
    for (const FaultServerRequest &request : plain.requests()) {
        reachedPlain.append(QString::fromLatin1(request.method) + u' ' + request.target);
    }
    EXPECT_EQ(reachedPlain, QStringList());
    EXPECT_EQ(followed, picture.body);
    EXPECT_EQ(refused.message.toStdString(), "The picture is too large.");
}

// A sync run whose push answer or second page breaks off: what the broken
// answer carried is not applied, the first page stays applied with its
// cursor, the queue keeps what was not acknowledged, and the next run goes on
// from there.
TEST_F(HttpFaultTest, AnAnswerCutShortAppliesNothingOfItself)
{
    QTemporaryDir dir;
    auto database = std::make_shared<PyrelloDatabase>(dir.filePath(QStringLiteral("device.sqlite")));
    auto store = std::make_shared<SqliteFavoriteRepository>(database, std::make_shared<SystemClock>(),
                                                            std::make_shared<RandomUuidSource>());
    runTask(store->setFavorite(QStringLiteral("tarja"), true));
    const auto change = [](const char *recipe) {
        return QByteArray(R"({"recipeId":")") + recipe
               + R"(","favorite":true,"version":3,"changedAt":"2026-01-02T03:04:05Z"})";
    };
    const FaultAnswer firstPage =
        FaultAnswer::json(R"({"changes":[)" + change("csirke") + ',' + change("lazac")
                          + R"(],"nextCursor":"c1","hasMore":true})");
    const FaultAnswer secondPage =
        paddedJson(R"("changes":[)" + change("pisztrang") + R"(],"nextCursor":"c2","hasMore":false)");
    bool breakPush = true;
    bool breakSecondPage = true;
    LoopbackFaultServer server;
    server.setHandler([&](const FaultServerRequest &request) {
        const QString path = request.path();
        if (request.method == "PUT") {
            const QString id = path.section(QLatin1Char('/'), -1);
            return FaultAnswer::json(R"({"deviceId":")" + id.toUtf8() + R"("})");
        }
        if (path.endsWith(u"/push")) {
            const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
            const QJsonObject operation = sent.value("operations").toArray().at(0).toObject();
            FaultAnswer answer = paddedJson(R"("results":[{"operationId":")"
                                            + operation.value("operationId").toString().toUtf8()
                                            + R"(","recipeId":"tarja","favorite":true,"version":1}])");
            answer.dropAfterBodyBytes = breakPush ? std::optional<qsizetype>(answer.body.size() / 2) : std::nullopt;
            return answer;
        }
        const QString cursor = QUrlQuery(QUrl(request.target)).queryItemValue(QStringLiteral("cursor"));
        if (cursor.isEmpty()) {
            return firstPage;
        }
        FaultAnswer answer = secondPage;
        answer.dropAfterBodyBytes = breakSecondPage ? std::optional<qsizetype>(answer.body.size() / 2) : std::nullopt;
        return answer;
    });
    const auto synchronize = [&] {
        FavoriteSyncCoordinator coordinator(
            store, std::make_unique<HttpFavoriteSyncApi>(server.baseUrl(), gateway, transport(), clientTimeout),
            std::make_shared<RandomUuidSource>(), currentSyncPlatform());
        const Outcome outcome = outcomeOf(coordinator.synchronize());
        runTask(coordinator.dispose());
        return outcome;
    };
    const auto favorites = [&] {
        QStringList found;
        for (const SqlRow &row : runTask(database->customSelect(
                 "SELECT recipe_id FROM favorite_states WHERE is_favorite ORDER BY recipe_id"))) {
            found << row.text(u"recipe_id");
        }
        return found;
    };
    const auto queued = [&] { return runTask(store->getPendingOperations(10)).size(); };

    const Outcome pushBroken = synchronize();
    EXPECT_EQ(pushBroken.kind, u"FavoriteSyncUnavailable");
    EXPECT_EQ(queued(), 1); // not acknowledged: sent again next time
    EXPECT_EQ(runTask(store->getSyncCursor()), std::nullopt);

    breakPush = false;
    const Outcome pageBroken = synchronize();
    EXPECT_EQ(pageBroken.kind, u"FavoriteSyncUnavailable");
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(favorites(), (QStringList{"csirke", "lazac", "tarja"}));
    EXPECT_EQ(runTask(store->getSyncCursor()), std::optional(QStringLiteral("c1")));

    breakSecondPage = false;
    const Outcome whole = synchronize();
    EXPECT_EQ(whole.kind, QString());
    EXPECT_EQ(favorites(), (QStringList{"csirke", "lazac", "pisztrang", "tarja"}));
    EXPECT_EQ(runTask(store->getSyncCursor()), std::optional(QStringLiteral("c2")));
    const QList<FaultServerRequest> &requests = server.requests();
    EXPECT_EQ(QUrlQuery(QUrl(requests.last().target)).queryItemValue(QStringLiteral("cursor")), u"c1");
    runTask(database->close());
}

} // namespace
