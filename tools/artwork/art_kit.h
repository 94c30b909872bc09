#pragma once

// Small drawing kit shared by every picture of the artwork generator: a
// deterministic random source, colour helpers, soft shadows and blurs, periodic
// noise for textures, and the savers that keep WebP files within their budget.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace art {

// SplitMix64 seeded from a text through FNV-1a, so the same key always gives
// the same picture on every machine and Qt version.
class Rng
{
public:
    explicit Rng(std::uint64_t seed) : _state(seed) {}
    static Rng fromKey(const QString &key, std::uint64_t salt = 0);

    std::uint64_t next();
    double uniform();                           // [0, 1)
    double range(double low, double high);      // [low, high)
    int index(int count);                       // [0, count)
    bool chance(double probability) { return uniform() < probability; }
    double jitter(double amount) { return range(-amount, amount); }

private:
    std::uint64_t _state;
};

std::uint64_t fnv1a(const QByteArray &bytes);

// Colour helpers.
QColor mix(const QColor &a, const QColor &b, double t);
QColor withAlpha(QColor c, double alpha);
QColor shade(const QColor &c, double factor);   // < 1 darker, > 1 lighter (HSL lightness)

// A premultiplied ARGB canvas, cleared to transparent.
QImage canvas(int width, int height);
// Turns on antialiasing and smooth transforms.
void prepare(QPainter &p);

// Box blur (three passes approximate a Gaussian) of a premultiplied image in place.
void blur(QImage &image, int radius);

// Draws `path` as a soft drop shadow: filled with `color`, blurred by `radius`
// and offset by `offset`. Done on a small layer around the path's bounds.
void dropShadow(QPainter &p, const QPainterPath &path, const QPointF &offset, int radius,
                const QColor &color);

// Renders `draw` into a layer the size of the painter's device, then composes
// its blurred alpha as a shadow under it (for groups of shapes).
void shadowedLayer(QPainter &p, const QSize &size, const QPointF &offset, int radius,
                   const QColor &shadow, const std::function<void(QPainter &)> &draw);

// Value noise on a periodic lattice: tiles seamlessly over `period` cells.
class PeriodicNoise
{
public:
    PeriodicNoise(std::uint64_t seed, int period);
    double at(double x, double y) const;        // x, y in lattice cells, result in [0, 1]
    double fractal(double x, double y, int octaves) const;

private:
    int _period;
    std::vector<double> _values;
    double lattice(int x, int y) const;
};

// Saving. WebP quality is lowered step by step until the file fits `maxBytes`.
bool savePng(const QImage &image, const QString &path);
// Lossless WebP, alpha kept: for interface pictures the toolkit reads by name,
// where the WebP reader is the one already loaded for the recipe pictures.
bool saveLosslessWebp(const QImage &image, const QString &path);
bool saveWebp(const QImage &image, const QString &path, int maxBytes, int startQuality = 86,
              int *usedQuality = nullptr, qint64 *bytes = nullptr);

// Path helpers.
// A closed polygon through the points.
QPainterPath polygon(std::initializer_list<QPointF> points);
QPainterPath roundedRect(const QRectF &r, double radius);
QPainterPath ellipse(const QPointF &c, double rx, double ry);
// A closed, wobbly blob through `points` radii around `c` (organic shapes).
QPainterPath blob(const QPointF &c, double rx, double ry, Rng &rng, double wobble, int lobes = 9,
                  double rotation = 0);
// A smooth closed curve through the points (Catmull-Rom converted to cubics).
QPainterPath smoothClosed(const QVector<QPointF> &points);
QPainterPath smoothOpen(const QVector<QPointF> &points);

} // namespace art
