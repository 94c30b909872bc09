#include "ui/cook_log/widgets/dialog_image_picker.h"

#include "l10n/app_localizations.h"
#include "ui/cook_log/cook_log_texts.h"
#include "ui/core/widgets/modal_overlay.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

QCoro::Task<std::optional<QString>> DialogImagePicker::pickImage()
{
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setMimeTypeFilters({QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/webp")});
    dialog->setNameFilter(localized(texts::cook_log::imagesFilter));
    const int result = co_await openAndAwait(dialog);
    if (!dialog) {
        co_return std::nullopt; // closed with its window
    }
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty()) {
        co_return std::nullopt;
    }
    co_return chosen.constFirst();
}
