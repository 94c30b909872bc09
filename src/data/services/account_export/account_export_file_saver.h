#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QIODevice;

enum class AccountExportSaveStatus { Saved, Dismissed };

struct AccountExportSaveResult
{
    AccountExportSaveStatus status = AccountExportSaveStatus::Dismissed;
    QString path; // the chosen file, only when saved
};

// The save dialog or the writing of the file failed; carries no message.
class AccountExportFileSaveException : public PyrelloError
{
public:
    AccountExportFileSaveException()
        : PyrelloError(QStringLiteral("AccountExportFileSaveException"))
    {
    }
};

// Writes the whole archive to a device, in pieces; throws when it cannot.
// May run on a pooled thread.
using AccountExportArchiveWriter = std::function<void(QIODevice &out)>;

// Lets the user choose where the archive goes and writes it there.
class AccountExportFileSaver
{
public:
    virtual ~AccountExportFileSaver() = default;
    virtual QCoro::Task<AccountExportSaveResult> save(AccountExportArchiveWriter write, QString suggestedName) = 0;
};

// Writes the archive `write` gives as the whole file at `path`, replacing an
// existing one only once every byte is on disk: a failed write leaves no
// partial file and the earlier file as it was. A DeviceAccountExportException
// of `write` (a photo changed meanwhile) passes through; every other failure
// throws AccountExportFileSaveException.
void writeAccountExportFile(const QString &path, const AccountExportArchiveWriter &write);
