#pragma once

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class AuthGateway;
class FavoriteSyncService;
class GrillEventSyncService;
class ProfileSyncService;
class RecipeCollectionSyncService;

// The signed-in account is no longer the one an export started for.
class AccountExportAccountChanged : public PyrelloError
{
public:
    AccountExportAccountChanged()
        : PyrelloError(QStringLiteral("AccountExportAccountChanged"))
    {
    }
};

// Throws AccountExportAccountChanged unless `gateway` is signed in as `accountScopeKey`.
void checkAccountExportAccount(const AuthGateway &gateway, const QString &accountScopeKey);

// Brings the account's synchronised data up to date before a complete export:
// favorites, recipe folders, the profile and grill events, one after another,
// with the account checked before and after each. The first failure ends the
// run; what each synchronisation reports is not looked at.
class AccountExportSyncPreflight
{
public:
    AccountExportSyncPreflight(std::shared_ptr<AuthGateway> gateway, std::shared_ptr<FavoriteSyncService> favorites,
                               std::shared_ptr<RecipeCollectionSyncService> collections,
                               std::shared_ptr<ProfileSyncService> profile,
                               std::shared_ptr<GrillEventSyncService> grillEvents);

    QCoro::Task<> run(QString accountScopeKey);

private:
    std::shared_ptr<AuthGateway> _gateway;
    std::shared_ptr<FavoriteSyncService> _favorites;
    std::shared_ptr<RecipeCollectionSyncService> _collections;
    std::shared_ptr<ProfileSyncService> _profile;
    std::shared_ptr<GrillEventSyncService> _grillEvents;
};
