#pragma once

// What an account erasure does with this device's cooking history.
enum class DeviceLocalDataDisposition {
    Keep,  // only the downloaded recipe media cache goes
    Erase, // cook logs, photos, active cook, timers, plans, shopping list and grill profiles go too
};
