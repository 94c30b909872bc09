#pragma once

#include "data/services/account_export/account_export_archive_builder.h"
#include "data/services/account_export/account_export_file_saver.h"
#include "domain/models/auth_session.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class AccountExportServerApi;
class AccountExportSyncPreflight;
class AuthGateway;
class DeviceAccountExportService;

// How an export ended: saved or dismissed, and what the archive says of itself.
struct AccountExportResult
{
    AccountExportSaveStatus saveStatus = AccountExportSaveStatus::Dismissed;
    QString completeness; // "complete" or "incomplete"
};

// Runs one account export from the settings card to a saved ZIP file.
class AccountExportCoordinator
{
public:
    virtual ~AccountExportCoordinator() = default;

    // A complete export (`includeServerComponent`) synchronises and downloads
    // the server copy first; an offline one uses this device's data only.
    // `uiLocale` serves only the re-authorisation page.
    virtual QCoro::Task<AccountExportResult> create(AuthSession session, bool includeServerComponent,
                                                    QString uiLocale) = 0;
};

struct AccountExportCoordinatorDependencies
{
    std::shared_ptr<AuthGateway> gateway;
    std::shared_ptr<AccountExportSyncPreflight> preflight;
    std::shared_ptr<DeviceAccountExportService> device;
    std::shared_ptr<AccountExportServerApi> server;
    std::shared_ptr<const AccountExportArchiveBuilder> archive;
    std::shared_ptr<AccountExportFileSaver> saver;
};

// Checks before every step that the signed-in account is still the export's
// (AccountExportAccountChanged otherwise); a failed synchronisation only marks
// the archive, a failed download ends the export. The archive is assembled and
// checked on a pooled thread before the save dialog opens, and written only
// once the user picks a file.
class DefaultAccountExportCoordinator final : public AccountExportCoordinator
{
public:
    explicit DefaultAccountExportCoordinator(AccountExportCoordinatorDependencies dependencies);

    QCoro::Task<AccountExportResult> create(AuthSession session, bool includeServerComponent,
                                            QString uiLocale) override;

    // "pyrello-account-export-YYYY-MM-DD.zip" after the UTC date of `generatedAtUtc`.
    static QString suggestedFileName(const QDateTime &generatedAtUtc);

private:
    AccountExportCoordinatorDependencies _d;
};
