/*
 * Holds the harness registry and the helpers that turn fuzz input into cases and canned server
 * answers. Static registration objects fill the registry before main runs, and the drivers then
 * read it through fuzzHarnesses().
 */
#include "fuzz_support.h"

#include "fuzz_target.h"
#include "support/fake_auth_gateway.h"

#include <QCoro/QCoroTask>

#include <cstdio>
#include <cstdlib>

namespace {

std::map<std::string, FuzzHarness> &registeredHarnesses()
{
    // A function-local static is built on first use, so registrations in other source files can
    // run in whatever order static initialisation takes.
    static std::map<std::string, FuzzHarness> harnesses;
    return harnesses;
}

} // namespace

const std::map<std::string, FuzzHarness> &fuzzHarnesses()
{
    return registeredHarnesses();
}

FuzzHarnessRegistration::FuzzHarnessRegistration(const char *name, FuzzHarness harness)
{
    // emplace keeps the first entry, so a second harness under the same name would be dropped
    // silently.
    registeredHarnesses().emplace(name, harness);
}

QCoro::Task<SyncHttpResponse> CannedSyncTransport::send(SyncHttpRequest request)
{
    Q_UNUSED(request);
    SyncHttpResponse response;
    response.outcome = SyncHttpOutcome::Completed;
    response.status = _status;
    response.headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")});
    response.body = _body;
    co_return response;
}

std::unique_ptr<AuthGateway> signedInGateway()
{
    auto gateway = std::make_unique<FakeAuthGateway>();
    gateway->setAccessToken(QStringLiteral("fuzz-access-token"));
    return gateway;
}

FuzzCase splitCase(const QByteArray &input, int caseCount)
{
    if (input.isEmpty()) {
        return {};
    }
    // The cast keeps the remainder from going negative for bytes above 127. With two cases, a
    // first byte of 3 gives selector 1.
    return {static_cast<unsigned char>(input.front()) % caseCount, input.mid(1)};
}

int syncStatusFor(int selector)
{
    static constexpr int errorStatuses[] = {400, 401, 403, 404, 409, 410, 412, 422, 429, 500, 503, 302};
    if (selector % 2 == 0) {
        return 200;
    }
    // Odd selectors walk the table: 1 gives 400, 3 gives 401, 23 gives 302, and 25 wraps round to
    // 400.
    return errorStatuses[(selector / 2) % std::size(errorStatuses)];
}

void fuzzFailure(const char *what)
{
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}
