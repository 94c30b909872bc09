#pragma once

#include "data/services/http/sync_http_transport.h"
#include "data/services/sync/http/grill_event_sync_errors.h"
#include "domain/models/grill_event_sync.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class AuthGateway;
class SyncRequestDiscipline;

// The grill event endpoints of the account sync API. An event travels whole,
// as its canonical snapshot (the grill event store's bytes, embedded as a JSON
// object); a pulled snapshot is read strictly and becomes a validated
// GrillEvent. Every identifier that goes into a request is checked to be a
// UUID first. Fails with the GrillEventSyncException family, or a RangeError
// for a batch of the wrong size. Holds nothing between calls.
class HttpGrillEventSyncApi
{
public:
    static constexpr std::chrono::seconds defaultTimeout{15};

    HttpGrillEventSyncApi(QUrl apiBaseUrl, AuthGateway &gateway, std::unique_ptr<SyncHttpTransport> transport,
                          std::chrono::milliseconds timeout = defaultTimeout,
                          std::chrono::milliseconds deadline = defaultSyncRequestDeadline);
    ~HttpGrillEventSyncApi();

    QCoro::Task<GrillEventChangePage> pull(std::optional<QString> cursor, QString deviceId);
    // 409: another version of one of the events came first; nothing was applied.
    QCoro::Task<QList<GrillEventPushResult>> push(QString batchId, QString deviceId,
                                                 QList<PendingGrillEventOperation> operations);
    QCoro::Task<> registerDevice(QString deviceId, QString platform);

    void close();

private:
    std::unique_ptr<SyncRequestDiscipline> _http;
};
