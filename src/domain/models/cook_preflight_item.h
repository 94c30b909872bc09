#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <optional>

// The five confirmations of the checklist before a cook, in the order of its rows.
enum class CookPreflightItem {
    SafeGrillArea,
    ExtinguishingReady,
    IngredientsAndToolsReady,
    CleanHandsAndSurfaces,
    RawAndReadySeparated,
};

inline constexpr std::array<CookPreflightItem, 5> allCookPreflightItems{
    CookPreflightItem::SafeGrillArea,         CookPreflightItem::ExtinguishingReady,
    CookPreflightItem::IngredientsAndToolsReady, CookPreflightItem::CleanHandsAndSurfaces,
    CookPreflightItem::RawAndReadySeparated,
};

// The stored key: "safe-grill-area", "extinguishing-ready", ...
QString storageKey(CookPreflightItem item);
// The item of a stored key, or none for any other text.
std::optional<CookPreflightItem> cookPreflightItemFromStorageKey(const QString &key);

inline size_t qHash(CookPreflightItem item, size_t seed = 0)
{
    return ::qHash(int(item), seed);
}

using CookPreflightItems = QSet<CookPreflightItem>;
