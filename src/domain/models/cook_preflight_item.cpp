/*
 * Turns checklist items into their stored keys and back, with one switch as the source for both
 * directions.
 */
#include "domain/models/cook_preflight_item.h"

QString storageKey(CookPreflightItem item)
{
    switch (item) {
    case CookPreflightItem::SafeGrillArea:
        return QStringLiteral("safe-grill-area");
    case CookPreflightItem::ExtinguishingReady:
        return QStringLiteral("extinguishing-ready");
    case CookPreflightItem::IngredientsAndToolsReady:
        return QStringLiteral("ingredients-and-tools-ready");
    case CookPreflightItem::CleanHandsAndSurfaces:
        return QStringLiteral("clean-hands-and-surfaces");
    case CookPreflightItem::RawAndReadySeparated:
        return QStringLiteral("raw-and-ready-separated");
    }
    // Reached just by a value outside the enumerators, such as a bad cast, which is undefined
    // behaviour here.
    Q_UNREACHABLE();
    return {};
}

std::optional<CookPreflightItem> cookPreflightItemFromStorageKey(const QString &key)
{
    // A new item has to join this array too, or its key could not be read back.
    for (const CookPreflightItem item : allCookPreflightItems) {
        if (storageKey(item) == key) {
            return item;
        }
    }
    return std::nullopt;
}
