#pragma once

// What an account erasure does with this device's cooking history.
enum class DeviceLocalDataDisposition {
    keep,  // only the downloaded recipe media cache goes
    erase, // cook logs, photos, active cook, timers, plans, shopping list and grill profiles go too
};
