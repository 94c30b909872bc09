#pragma once

class Registry;

// Registers the cook log over the registered PyrelloDatabase, each built on
// first lookup: SqliteCookLogRepository as CookLogRepository and
// SqliteCookLogPhotoRepository as CookLogPhotoRepository.
void registerCookLogStores(Registry &registry);
