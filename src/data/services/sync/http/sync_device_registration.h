#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class SyncRequestDiscipline;

// The device registration of the collections and grill event clients: the
// identifier must be a UUID before anything is sent, and the answer must echo
// it as the same text. PUT "/api/v1/sync/devices/<id>" with the platform and a
// null display name.
QCoro::Task<> registerCheckedDevice(SyncRequestDiscipline &http, QString deviceId, QString platform);
