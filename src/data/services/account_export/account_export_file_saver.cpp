#include "data/services/account_export/account_export_file_saver.h"

#include "data/services/account_export/device_account_export_exception.h"

#include <QSaveFile>

void writeAccountExportFile(const QString &path, const AccountExportArchiveWriter &write)
{
    // QSaveFile writes beside the chosen path and renames its file into place
    // on commit, once flushed to disk; cancelWriting() drops it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw AccountExportFileSaveException();
    }
    try {
        write(file);
    } catch (const DeviceAccountExportException &) {
        file.cancelWriting();
        throw;
    } catch (...) {
        file.cancelWriting();
        throw AccountExportFileSaveException();
    }
    if (!file.commit()) {
        throw AccountExportFileSaveException();
    }
}
