#pragma once

#include "data/services/http/sync_http_transport.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <exception>

#include <memory>
#include <utility>

class AuthGateway;

// Answers every request at once with the same status and body, as a server
// would that sent those bytes; reaches no network.
class CannedSyncTransport final : public SyncHttpTransport
{
public:
    CannedSyncTransport(int status, QByteArray body)
        : _status(status)
        , _body(std::move(body))
    {
    }

    QCoro::Task<SyncHttpResponse> send(SyncHttpRequest request) override;
    void close() override {}

private:
    int _status;
    QByteArray _body;
};

// A configured gateway that hands out a fixed access token at once.
std::unique_ptr<AuthGateway> signedInGateway();

// The identifiers the harnesses send (UUIDs, as the clients check).
inline const QString fuzzDeviceId = QStringLiteral("6f1c1f0e-3b7a-4c2d-9f4e-2a1b0c9d8e7f");
inline const QString fuzzBatchId = QStringLiteral("9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");
inline const QString fuzzOperationId = QStringLiteral("0d6e2c1a-5b4f-4e3d-8c2b-1a0f9e8d7c6b");

// The first byte of an input picks among the harness's cases; the rest is
// what the parser reads. An empty input picks case 0 over no bytes.
struct FuzzCase
{
    int selector = 0;
    QByteArray rest;
};
FuzzCase splitCase(const QByteArray &input, int caseCount);

// The status a sync client gets with a body: 200 for half the selectors,
// otherwise one of the error statuses whose bodies are read too.
int syncStatusFor(int selector);

// A sync API client over `gateway` whose every request gets the case's
// status and body.
template<typename Client>
std::unique_ptr<Client> cannedClient(AuthGateway &gateway, const FuzzCase &fuzzCase)
{
    return std::make_unique<Client>(QUrl(QStringLiteral("https://api.example.test")), gateway,
                                    std::make_unique<CannedSyncTransport>(syncStatusFor(fuzzCase.selector),
                                                                          fuzzCase.rest));
}

// Fails the run with a message, for a property a harness checks.
[[noreturn]] void fuzzFailure(const char *what);

namespace fuzz_detail {

template<typename T>
QCoro::Task<> awaitInto(QCoro::Task<T> task, std::exception_ptr *failure, bool *done)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
}

} // namespace fuzz_detail

// Runs a client call that the canned transport lets finish at once and
// rethrows its exception (QCoro::waitFor never returns from a task that
// throws). A call that waits for anything else is a fault of the harness.
template<typename T>
void finishAtOnce(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    bool done = false;
    const QCoro::Task<> runner = fuzz_detail::awaitInto(std::move(task), &failure, &done);
    if (!done) {
        fuzzFailure("a client call waited although its answer was ready");
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
