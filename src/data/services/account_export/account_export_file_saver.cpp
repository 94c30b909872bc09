#include "data/services/account_export/account_export_file_saver.h"

#include <QSaveFile>

void writeAccountExportFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw AccountExportFileSaveException();
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw AccountExportFileSaveException();
    }
    if (!file.commit()) {
        throw AccountExportFileSaveException();
    }
}
