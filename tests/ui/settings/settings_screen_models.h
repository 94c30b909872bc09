#pragma once

#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/devices/device_management_service.h"
#include "ui/settings/settings_registration.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/view_models/account_erasure_view_model.h"
#include "ui/settings/view_models/account_export_view_model.h"
#include "ui/settings/view_models/auth_view_model.h"
#include "ui/settings/view_models/content_package_view_model.h"
#include "ui/settings/view_models/grill_profile_view_model.h"
#include "ui/settings/view_models/profile_view_model.h"
#include "ui/settings/view_models/sync_devices_view_model.h"

#include <QWidget>

#include <memory>

// What a settings screen under test shows at least: `settings`, the account
// card over `auth` (one over the disabled gateway when null) and the devices
// card over the disabled device list and `gateway`. A test adds the other
// cards' view models it needs.
inline SettingsViewModels settingsScreenModels(std::shared_ptr<AppSettingsViewModel> settings,
                                               std::shared_ptr<AuthViewModel> auth = nullptr,
                                               std::shared_ptr<AuthGateway> gateway = nullptr)
{
    if (!gateway) {
        gateway = std::make_shared<DisabledAuthGateway>();
    }
    if (!auth) {
        auth = std::make_shared<AuthViewModel>(std::make_shared<DisabledAuthGateway>());
    }
    SettingsViewModels models;
    models.settings = std::move(settings);
    models.syncDevices = makeSyncDevicesViewModel(std::make_shared<DisabledDeviceManagementService>(),
                                                  std::move(gateway), auth, nullptr);
    models.auth = std::move(auth);
    return models;
}

// Whether `control` stands above `card` in the page's column of cards.
inline bool standsAbove(const QWidget *control, const QWidget *card)
{
    const QWidget *column = card->parentWidget();
    return column->isAncestorOf(control) && control->mapTo(column, QPoint()).y() < card->y();
}
