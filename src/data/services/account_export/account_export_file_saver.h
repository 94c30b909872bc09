#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

enum class AccountExportSaveStatus { saved, dismissed };

struct AccountExportSaveResult
{
    AccountExportSaveStatus status = AccountExportSaveStatus::dismissed;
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

// Lets the user choose where the archive goes and writes it there.
class AccountExportFileSaver
{
public:
    virtual ~AccountExportFileSaver() = default;
    virtual QCoro::Task<AccountExportSaveResult> save(QByteArray bytes, QString suggestedName) = 0;
};

// Writes `bytes` as the whole file at `path`, replacing an existing one only
// once every byte is on disk: a failed write leaves no partial file and the
// earlier file as it was. Throws AccountExportFileSaveException.
void writeAccountExportFile(const QString &path, const QByteArray &bytes);
