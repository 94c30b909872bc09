#pragma once

#include "data/services/account_export/account_export_file_saver.h"

#include <functional>
#include <optional>

// Saves the archive where the user chooses in the platform's save dialog
// (one filter, "ZIP archive", *.zip), written through writeAccountExportFile
// so a failed write leaves no partial archive and any earlier file intact.
class NativeAccountExportFileSaver final : public AccountExportFileSaver
{
public:
    // The chosen path for a suggested file name; none when dismissed.
    using ChoosePath = std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)>;

    // Without `choosePath`, the platform's save dialog over the active window.
    explicit NativeAccountExportFileSaver(ChoosePath choosePath = {});

    QCoro::Task<AccountExportSaveResult> save(AccountExportArchiveWriter write, QString suggestedName) override;

private:
    ChoosePath _choosePath;
};
