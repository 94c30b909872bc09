#pragma once

class Registry;

// Registers the app-wide FavoritesViewModel and RecipeCollectionsViewModel,
// built at first display over the registered stores, AuthGateway and sync
// services (register those first), each with its initialize() started and not
// awaited; the registry disposes them. The favorites view model is also the
// FavoritesDeviceRevocation of the device list.
void registerCollectionViewModels(Registry &registry);
