#pragma once

// The surfaces the food lies on: wooden planks, a cutting board, slate, a
// cast-iron grate over embers, parchment paper and a cast-iron skillet.

#include "art_kit.h"

#include <QRectF>
#include <QSize>

namespace art {

enum class Surface { LightWood, DarkWood, CuttingBoard, Slate, Grate, Parchment };

// Fills the whole picture; returns the area where the food should stay.
QRectF drawSurface(QPainter &p, Surface surface, const QSize &size, Rng &rng);
// Wooden planks over `size` (used on its own and under boards).
void drawPlanks(QPainter &p, const QSize &size, Rng &rng, const QColor &base, bool vertical);
// A round cast-iron skillet of `radius` centred at the origin, handle to the right.
void drawSkillet(QPainter &p, Rng &rng, double radius);
// Warm light from the upper left and a vignette, applied after everything else.
void finishLighting(QPainter &p, const QSize &size, double vignette);

} // namespace art
