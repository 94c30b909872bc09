/*
 * Lets the user choose one image file and returns its path, or nothing when the dialog is
 * dismissed. The folder of an accepted choice is kept in the object, so the next call starts
 * there.
 */
#include "ui/cook_log/widgets/dialog_image_picker.h"

#include "l10n/app_localizations.h"
#include "ui/cook_log/texts/cook_log_texts.h"
#include "ui/core/widgets/file_dialog.h"
#include "ui/core/widgets/modal_overlay.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

QString DialogImagePicker::startFolder() const
{
    // The remembered folder may have been removed or unmounted since the last choice, so it is
    // checked again each time.
    if (!_lastFolder.isEmpty() && QFileInfo(_lastFolder).isDir()) {
        return _lastFolder;
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) {
        return pictures;
    }
    return QDir::homePath();
}

QCoro::Task<std::optional<QString>> DialogImagePicker::pickImage()
{
    AwaitedDialog dialog(makeFileDialog(QApplication::activeWindow()));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setMimeTypeFilters({QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/webp")});
    // Set after the MIME types, because setting those replaces the name filters.
    dialog->setNameFilter(localized(texts::cook_log::imagesFilter));
    dialog->setDirectory(startFolder());
    const int result = co_await dialog.open();
    if (!dialog || result != QDialog::Accepted) {
        co_return std::nullopt; // dismissed, or closed with its window
    }
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) {
        co_return std::nullopt;
    }
    // Reached only with a chosen file, so a dismissed dialog leaves the remembered folder as it
    // was.
    _lastFolder = QFileInfo(chosen.constFirst()).absolutePath();
    co_return chosen.constFirst();
}
