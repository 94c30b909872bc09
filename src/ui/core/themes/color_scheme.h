#pragma once

#include <QColor>

// Every colour role of a Material 3 scheme. AppTheme fills one for each
// brightness; widgets paint only with these roles.
struct ColorScheme
{
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor primaryFixed;
    QColor primaryFixedDim;
    QColor onPrimaryFixed;
    QColor onPrimaryFixedVariant;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor secondaryFixed;
    QColor secondaryFixedDim;
    QColor onSecondaryFixed;
    QColor onSecondaryFixedVariant;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor tertiaryFixed;
    QColor tertiaryFixedDim;
    QColor onTertiaryFixed;
    QColor onTertiaryFixedVariant;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor surfaceDim;
    QColor surfaceBright;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor surfaceTint;
};

// The tonal-spot schemes derived from the brand seed, before the brand
// overrides (seed_scheme.cpp, written by tools/theme).
ColorScheme seedSchemeLight();
ColorScheme seedSchemeDark();

// `color` with its alpha multiplied by `opacity` (0..1).
QColor withOpacity(QColor color, qreal opacity);

// `base` with `layer` painted over it at `opacity`: a Material state layer
// (hover, pressed) folded into one opaque colour.
QColor overlaid(const QColor &base, const QColor &layer, qreal opacity);
