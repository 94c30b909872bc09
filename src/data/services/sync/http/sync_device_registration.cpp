/*
 * Registers a device with one PUT and treats the call as done only when the answer names the same
 * device. The request object is held by reference across the wait, so its owner must outlive the
 * task.
 */
#include "data/services/sync/http/sync_device_registration.h"

#include "data/services/http/sync_request_discipline.h"

QCoro::Task<> registerCheckedDevice(SyncRequestDiscipline &http, QString deviceId, QString platform)
{
    const SyncJsonReader &read = http.reader();
    read.validateUuid(deviceId, QStringLiteral("deviceId"));
    SyncJson request = SyncJson::object();
    request["platform"] = platform.toStdString();
    request["displayName"] = nullptr;
    // The id becomes part of the path, which is why it is validated first.
    const QUrl url = http.endpoint(QStringLiteral("/api/v1/sync/devices/") + deviceId);
    auto sending = http.requestObject(QByteArrayLiteral("PUT"), url, std::move(request));
    const SyncJson response = co_await std::move(sending);
    // Compared as text: the same identifier in another letter case is another answer.
    if (read.uuid(response, "deviceId") != deviceId) {
        read.family().protocolError(QStringLiteral("Device registration returned a different deviceId."));
    }
}
