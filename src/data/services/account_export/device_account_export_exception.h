#pragma once

#include "core/errors.h"

// The one failure of the device supplement and of the archive assembly; the
// message is one of the fixed texts of the checks. Its text form is
// "DeviceAccountExportException: " followed by the message.
class DeviceAccountExportException : public PyrelloError
{
public:
    explicit DeviceAccountExportException(QString message)
        : PyrelloError(std::move(message))
    {
    }

    QString toString() const { return QStringLiteral("DeviceAccountExportException: ") + message(); }
};

// Ends the device supplement or the archive assembly with `message`.
[[noreturn]] inline void failDeviceExport(const QString &message)
{
    throw DeviceAccountExportException(message);
}
