/*
 * Saves an account export archive to a path the user picks. save() first awaits _choosePath, by
 * default the file dialog of chooseWithDialog(), and then has the archive written on a pool
 * thread. A choice without a path ends as Dismissed and writes nothing.
 */
#include "ui/settings/widgets/native_account_export_file_saver.h"

#include "core/pool_task.h"
#include "ui/core/widgets/file_dialog.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/settings/texts/account_export_texts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

// The name is taken by value, so the coroutine still owns it after it suspends.
QCoro::Task<std::optional<QString>> chooseWithDialog(QString suggestedName)
{
    AwaitedDialog dialog(makeFileDialog(QApplication::activeWindow()));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(localized(texts::account_export::zipFilter));
    // Added by the dialog when the typed name has no suffix: "export" becomes "export.zip".
    dialog->setDefaultSuffix(QStringLiteral("zip"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog->selectFile(QDir(documents).filePath(suggestedName));
    const int result = co_await dialog.open();
    // The dialog can be destroyed while it is open, so it is tested before its result and its
    // files are read.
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

// An empty function selects the dialog; passing another one replaces how the path is chosen.
NativeAccountExportFileSaver::NativeAccountExportFileSaver(ChoosePath choosePath)
    : _choosePath(choosePath ? std::move(choosePath) : ChoosePath(chooseWithDialog))
{
}

QCoro::Task<AccountExportSaveResult> NativeAccountExportFileSaver::save(AccountExportArchiveWriter write,
                                                                        QString suggestedName)
{
    std::optional<QString> path;
    try {
        path = co_await _choosePath(std::move(suggestedName));
    } catch (...) {
        // Whatever goes wrong while choosing reaches the caller as this one exception type. The
        // writing below lies outside this try block.
        throw AccountExportFileSaveException();
    }
    if (!path) {
        co_return AccountExportSaveResult{AccountExportSaveStatus::Dismissed, QString()};
    }
    // Reading the photos again and flushing the file to disk take a while:
    // off the interface thread.
    auto writing = onPool([path = *path, write = std::move(write)] {
        // The task holds its own path and writer and uses nothing of the saver. The path is copied
        // because the result below still needs it.
        writeAccountExportFile(path, write);
        return true;
    });
    co_await std::move(writing);
    co_return AccountExportSaveResult{AccountExportSaveStatus::Saved, *path};
}
