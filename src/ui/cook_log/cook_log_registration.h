#pragma once

class Registry;

// The cook-log detail feature: publishes the photo service under
// CookLogPhotoService (ManagedCookLogPhotoService over the application-data
// folder and the file dialog, or UnavailableCookLogPhotoService when that
// folder cannot be had; after the registered Clock and UuidSource) and adds
// the screen of "/planner/logs/:logId" over CookLogRepository,
// CookLogPhotoRepository, CookLogPhotoService and, when registered,
// TemperatureProbeHistoryRepository.
void registerCookLog(Registry &registry);
