#include "ui/settings/widgets/native_account_export_file_saver.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace {

QCoro::Task<std::optional<QString>> chooseWithDialog(QString suggestedName)
{
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("ZIP archive (*.zip)"));
    dialog->setDefaultSuffix(QStringLiteral("zip"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog->selectFile(QDir(documents).filePath(suggestedName));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog || result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) {
        co_return std::nullopt;
    }
    co_return chosen.first();
}

} // namespace

NativeAccountExportFileSaver::NativeAccountExportFileSaver(ChoosePath choosePath)
    : _choosePath(choosePath ? std::move(choosePath) : ChoosePath(chooseWithDialog))
{
}

QCoro::Task<AccountExportSaveResult> NativeAccountExportFileSaver::save(QByteArray bytes, QString suggestedName)
{
    std::optional<QString> path;
    try {
        auto choosing = _choosePath(std::move(suggestedName));
        path = co_await std::move(choosing);
    } catch (...) {
        throw AccountExportFileSaveException();
    }
    if (!path) {
        co_return AccountExportSaveResult{AccountExportSaveStatus::dismissed, QString()};
    }
    writeAccountExportFile(*path, bytes);
    co_return AccountExportSaveResult{AccountExportSaveStatus::saved, *path};
}
