#pragma once

#include "data/services/account_export/device_account_export_models.h"

#include <memory>

class AuthConfiguration;
class CookLogPhotoService;
class Registry;

// Opens the file of a photo's storage key, as the photo service resolves it;
// null when the key resolves to no path or the file is not there.
PhotoFileOpener cookLogPhotoFileOpener(std::shared_ptr<const CookLogPhotoService> photos);

// The device part of the account export and the archive builder: the capture
// over the database and the clock, the service reading photo files through
// the cook-log photo service, and the one stateless archive builder.
void registerAccountExport(Registry &registry);

// The device part and the archive builder as above, and the server part
// (over HTTP with an account configuration, else the disabled one, released
// when the registry is disposed).
void registerAccountExport(Registry &registry, const AuthConfiguration &configuration);

// The sync preflight over the gateway and the favorites, collections, profile
// and grill event sync services, and the coordinator over the export's parts
// and the AccountExportFileSaver the interface registers. Stands after all of
// them.
void registerAccountExportCoordinator(Registry &registry);
