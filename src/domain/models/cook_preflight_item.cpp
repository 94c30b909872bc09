#include "domain/models/cook_preflight_item.h"

QString storageKey(CookPreflightItem item)
{
    switch (item) {
    case CookPreflightItem::safeGrillArea:
        return QStringLiteral("safe-grill-area");
    case CookPreflightItem::extinguishingReady:
        return QStringLiteral("extinguishing-ready");
    case CookPreflightItem::ingredientsAndToolsReady:
        return QStringLiteral("ingredients-and-tools-ready");
    case CookPreflightItem::cleanHandsAndSurfaces:
        return QStringLiteral("clean-hands-and-surfaces");
    case CookPreflightItem::rawAndReadySeparated:
        return QStringLiteral("raw-and-ready-separated");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<CookPreflightItem> cookPreflightItemFromStorageKey(const QString &key)
{
    for (const CookPreflightItem item : allCookPreflightItems) {
        if (storageKey(item) == key) {
            return item;
        }
    }
    return std::nullopt;
}
