#pragma once

// Finishing touches shared by the food illustrations: grill marks, crust
// speckles, seasoning, glossy highlights and soft edge shading. Each works
// inside a clip path, in the painter's current coordinates.

#include "art_kit.h"

#include <QBrush>
#include <QPainterPath>

#include <vector>

namespace art {

// Parallel charred stripes across `clip` at `angle` degrees.
void grillMarks(QPainter &p, const QPainterPath &clip, double angle, double spacing, double width,
                Rng &rng, double strength = 1.0);
// Random dots inside `clip`.
void speckle(QPainter &p, const QPainterPath &clip, Rng &rng, int count, double minRadius,
             double maxRadius, const QColor &color, double minAlpha, double maxAlpha);
// Cracked black pepper, flaky salt and (optionally) green herb flecks.
void seasoning(QPainter &p, const QPainterPath &clip, Rng &rng, double density, bool herbs);
// Fills `path` with colours from `ramp` (dark to light) mixed by smooth noise
// with blobs about `feature` units wide: browned, mottled surfaces.
void mottled(QPainter &p, const QPainterPath &path, const std::vector<QColor> &ramp, double feature, Rng &rng,
             double contrast = 1.0);
// Soft, blurred highlights along the lit (upper left) side, plus a few sharp glints.
void gloss(QPainter &p, const QPainterPath &clip, Rng &rng, double strength, int streaks = 5);
// Gives a flat shape thickness: its side wall, `depth` screen pixels deep, below it.
void extrude(QPainter &p, const QPainterPath &path, double depth, const QColor &top, const QColor &bottom);
// Darkens the rim of `path` softly, giving the shape volume.
void edgeShade(QPainter &p, const QPainterPath &path, const QColor &color, double width);
// A soft, blurred stroke along `line` (folds, ridges, valleys).
void softShade(QPainter &p, const QPainterPath &line, const QColor &color, double width, double alpha);
// Lightens the inside towards the upper left.
void topLight(QPainter &p, const QPainterPath &path, double strength);
// Five steps from deep char to the lightest browning, for `mottled`.
std::vector<QColor> browningRamp(const QColor &dark, const QColor &base);
QBrush radialBrush(const QPointF &center, double radius, const QColor &inner, const QColor &outer);
QBrush linearBrush(const QPointF &from, const QPointF &to, const QColor &a, const QColor &b);

// A random point inside `path` (rejection sampling on its bounds).
QPointF pointInside(const QPainterPath &path, Rng &rng);

} // namespace art
