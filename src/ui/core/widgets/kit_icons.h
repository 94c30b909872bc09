#pragma once

#include <QColor>
#include <QRectF>

#include <functional>

class QPainter;

// Small line icons the kit draws itself (no icon theme is needed), on a
// 24-unit grid scaled into the target rectangle.
enum class KitIcon {
    Check,
    Refresh,
    ArrowBack,
    Close,
    ErrorOutline,
    Info,
    LightMode,
    DarkMode,
    BrightnessAuto,
    SearchOff, // a magnifier, struck through
    FilterOff, // a funnel, struck through
    Inventory, // a storage box with its lid
    CloudOff,  // a cloud, struck through
    Translate, // two letters with an arrow between them
    FactCheck, // a sheet with a list and a tick
    Sync,         // two arrows chasing each other round a circle
    Person,       // a head and shoulders in outline
    VerifiedUser, // a shield with a tick
    Login,        // an arrow entering a door
    Logout,       // an arrow leaving a door
};

void paintKitIcon(QPainter &painter, KitIcon icon, const QRectF &rect, const QColor &color);

// The icon as a QIcon for buttons, drawn at `devicePixelRatio` (logical size
// `size`). Rebuild it on a palette change: the colour is baked in.
class QIcon kitIcon(KitIcon icon, int size, const QColor &color, qreal devicePixelRatio);

// An icon of `size` logical pixels on a transparent ground, drawn by `paint`
// into a square of side `size` (antialiasing is the caller's to set).
class QIcon paintedIcon(int size, qreal devicePixelRatio, const std::function<void(QPainter &painter, qreal side)> &paint);
