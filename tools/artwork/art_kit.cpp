/*
 * Provides the building blocks for drawing: seeded random numbers, colour changes, blurred
 * shadows, tiling noise, smooth curves and encoded files. Repeatable pictures rest on Rng, whose
 * whole state is one 64-bit number, so adding, dropping or reordering a draw changes whatever is
 * later drawn from the same Rng. Shadows are painted on a separate transparent layer, softened
 * there by blur through boxPass, then drawn back with the painter's transform reset, because the
 * layer is already in device pixels. Curves are built segment by segment in catmullRom, while
 * smoothClosed and smoothOpen choose the neighbouring points.
 */
#include "art_kit.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <algorithm>
#include <cmath>

namespace art {

std::uint64_t fnv1a(const QByteArray &bytes)
{
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Different salts give one key different seeds, because multiplying by an odd constant modulo 2^64
// never maps two salts to the same value; salt 0 leaves the hash as it is. The discarded first
// draw is part of the sequence, so removing it would change what a key produces.
Rng Rng::fromKey(const QString &key, std::uint64_t salt)
{
    Rng rng(fnv1a(key.toUtf8()) ^ (salt * 0x9E3779B97F4A7C15ULL));
    rng.next();
    return rng;
}

std::uint64_t Rng::next()
{
    std::uint64_t z = (_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double Rng::uniform()
{
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so 1.0
    // is never reached.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::range(double low, double high)
{
    return low + (high - low) * uniform();
}

int Rng::index(int count)
{
    // A count of 1 or less returns 0 without taking a draw, which leaves the sequence where it
    // was.
    return count <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(count));
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    const double u = 1.0 - t;
    return QColor::fromRgbF(static_cast<float>(a.redF() * u + b.redF() * t),
                            static_cast<float>(a.greenF() * u + b.greenF() * t),
                            static_cast<float>(a.blueF() * u + b.blueF() * t),
                            static_cast<float>(a.alphaF() * u + b.alphaF() * t));
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QColor shade(const QColor &c, double factor)
{
    float h = 0, s = 0, l = 0, a = 0;
    c.getHslF(&h, &s, &l, &a);
    // Below 1 the factor scales lightness towards black; above 1 its excess is the share of the
    // way to white. Lightness 0.4 becomes 0.2 at factor 0.5, and 0.4 + 0.6 * 0.5 = 0.7 at factor
    // 1.5.
    const double target = factor < 1.0 ? l * factor : l + (1.0 - l) * (factor - 1.0);
    QColor out;
    // Qt reports a hue of -1 for greys; 0 can stand in because their saturation is 0.
    out.setHslF(h < 0 ? 0 : h, s, static_cast<float>(std::clamp(target, 0.0, 1.0)), a);
    return out;
}

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

namespace {

// One horizontal box-blur pass over premultiplied ARGB rows.
void boxPass(const QImage &src, QImage &dst, int radius, bool horizontal)
{
    const int w = src.width();
    const int h = src.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i) {
            line[static_cast<size_t>(i)] = horizontal
                ? reinterpret_cast<const QRgb *>(src.constScanLine(l))[i]
                : reinterpret_cast<const QRgb *>(src.constScanLine(i))[l];
        }
        // Running totals of alpha, red, green and blue. Each step adds the pixel entering the
        // window and subtracts the one leaving, so the cost per pixel does not grow with the
        // radius. Positions past either end reuse the edge pixel, which keeps the divisor
        // constant.
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            const QRgb c = line[static_cast<size_t>(std::clamp(i, 0, length - 1))];
            sum[0] += sign * qAlpha(c);
            sum[1] += sign * qRed(c);
            sum[2] += sign * qGreen(c);
            sum[3] += sign * qBlue(c);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            // All four channels are divided by the same window and rounded down, so no colour can
            // exceed its alpha and the pixel stays valid premultiplied data.
            const QRgb out = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            if (horizontal)
                reinterpret_cast<QRgb *>(dst.scanLine(l))[i] = out;
            else
                reinterpret_cast<QRgb *>(dst.scanLine(i))[l] = out;
            add(i + radius + 1, 1);
            add(i - radius, -1);
        }
    }
}

} // namespace

void blur(QImage &image, int radius)
{
    if (radius < 1 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Large radii blur a reduced copy: the result is smooth anyway.
    if (radius > 12) {
        // Radius 30 gives factor 5: a copy one fifth the size is blurred with radius 6 and scaled
        // back up. The reduced radius never exceeds 8, so the call recurses only once.
        const int factor = radius / 6;
        const QSize full = image.size();
        QImage small = image.scaled(std::max(1, full.width() / factor), std::max(1, full.height() / factor),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        blur(small, std::max(1, radius / factor));
        image = small.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return;
    }
    QImage tmp(image.size(), image.format());
    // Three passes spread a pixel by 3 * r: radius 10 gives r = 5 and a reach of 15, inside the
    // margin of 22 that dropShadow leaves.
    const int r = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, tmp, r, true);
        boxPass(tmp, image, r, false);
    }
}

void dropShadow(QPainter &p, const QPainterPath &path, const QPointF &offset, int radius,
                const QColor &color)
{
    const QTransform t = p.transform();
    // The path is mapped to device pixels before blurring, so the blur radius does not scale with
    // the painter.
    const QPainterPath mapped = t.map(path);
    const int margin = radius * 2 + 2;
    const QRect bounds = mapped.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
    if (bounds.isEmpty())
        return;
    QImage layer = canvas(bounds.width(), bounds.height());
    {
        QPainter lp(&layer);
        prepare(lp);
        lp.translate(-bounds.topLeft());
        lp.fillPath(mapped, color);
    }
    blur(layer, radius);
    p.save();
    p.resetTransform();
    // Subtracting the mapped origin removes the translation from the offset but keeps scale and
    // rotation. With a translation of (100, 50) and a scale of 2, offset (0, 4) becomes (100, 58)
    // - (100, 50) = (0, 8).
    p.drawImage(QPointF(bounds.topLeft()) + t.map(offset) - t.map(QPointF(0, 0)), layer);
    p.restore();
}

void shadowedLayer(QPainter &p, const QSize &size, const QPointF &offset, int radius,
                   const QColor &shadow, const std::function<void(QPainter &)> &draw)
{
    QImage layer = canvas(size.width(), size.height());
    {
        QPainter lp(&layer);
        prepare(lp);
        // Only the transform is carried over; draw must set its own pen, brush, font and clip.
        lp.setTransform(p.transform());
        draw(lp);
    }
    QImage shade = layer.copy();
    {
        QPainter sp(&shade);
        // SourceIn replaces the colour with the shadow's and multiplies the two alphas, so
        // half-transparent shapes cast a fainter shadow.
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(shade.rect(), shadow);
    }
    blur(shade, radius);
    p.save();
    p.resetTransform();
    // Drawn after the transform reset, so this offset is in device pixels, unlike the one in
    // dropShadow. The shadow goes first to lie under the layer.
    p.drawImage(offset, shade);
    p.drawImage(QPointF(0, 0), layer);
    p.restore();
}

// _period must stay declared before _values, since members are initialised in declaration order
// and the table size is computed from it.
PeriodicNoise::PeriodicNoise(std::uint64_t seed, int period)
    : _period(std::max(1, period)), _values(static_cast<size_t>(_period * _period))
{
    Rng rng(seed);
    for (double &v : _values)
        v = rng.uniform();
}

double PeriodicNoise::lattice(int x, int y) const
{
    // The remainder of a negative number is negative in C++, hence the second step: with period 8,
    // x = -1 gives -1, then 7.
    const int px = ((x % _period) + _period) % _period;
    const int py = ((y % _period) + _period) % _period;
    return _values[static_cast<size_t>(py * _period + px)];
}

double PeriodicNoise::at(double x, double y) const
{
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    double fx = x - x0;
    double fy = y - y0;
    // Smoothstep easing flattens the slope at lattice points, hiding the grid; 0.25 becomes 0.0625
    // * 2.5 = 0.15625.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const double a = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * fx;
    const double b = lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

double PeriodicNoise::fractal(double x, double y, int octaves) const
{
    double sum = 0;
    double amplitude = 0.5;
    double total = 0;
    double frequency = 1;
    for (int o = 0; o < octaves; ++o) {
        // Whole-number frequencies and shifts keep each octave repeating over the same period, so
        // the sum still tiles. The shifts stop octaves from lining up at the origin.
        sum += amplitude * at(x * frequency + o * 17, y * frequency + o * 31);
        total += amplitude;
        amplitude *= 0.5;
        frequency *= 2;
    }
    // Dividing by the summed amplitudes, 0.875 for three octaves, keeps the result in [0, 1]. At
    // least one octave is required, or the total is zero.
    return sum / total;
}

bool savePng(const QImage &image, const QString &path)
{
    QImageWriter writer(path, "png");
    writer.setQuality(0);   // smallest file: PNG is lossless anyway
    return writer.write(image);
}

bool saveLosslessWebp(const QImage &image, const QString &path)
{
    QImageWriter writer(path, "webp");
    writer.setQuality(100); // the WebP writer is lossless at 100
    return writer.write(image);
}

bool saveWebp(const QImage &image, const QString &path, int maxBytes, int startQuality,
              int *usedQuality, qint64 *bytes)
{
    const QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    QByteArray data;
    int quality = startQuality;
    // Encodes in memory, so a failed encoding leaves an existing file untouched. From 86 the
    // quality falls by 4 down to 38, the first value at or below 40, and that last attempt is
    // written even when it exceeds maxBytes; the bytes output tells the caller the real size.
    for (;; quality -= 4) {
        data.clear();
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "webp");
        writer.setQuality(quality);
        if (!writer.write(opaque))
            return false;
        if (data.size() <= maxBytes || quality <= 40)
            break;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(data) != data.size())
        return false;
    if (usedQuality)
        *usedQuality = quality;
    if (bytes)
        *bytes = data.size();
    return true;
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(const QRectF &r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath ellipse(const QPointF &c, double rx, double ry)
{
    QPainterPath path;
    path.addEllipse(c, rx, ry);
    return path;
}

namespace {

void catmullRom(QPainterPath &path, const QPointF &p0, const QPointF &p1, const QPointF &p2,
                const QPointF &p3)
{
    // The tangent at a point is half the vector between its neighbours, and a cubic's handle is a
    // third of the tangent, hence the division by 6. The path must already stand at p1.
    const QPointF c1 = p1 + (p2 - p0) / 6.0;
    const QPointF c2 = p2 - (p3 - p1) / 6.0;
    path.cubicTo(c1, c2, p2);
}

} // namespace

QPainterPath smoothClosed(const QVector<QPointF> &pts)
{
    QPainterPath path;
    const int n = static_cast<int>(pts.size());
    if (n < 3)
        return path;
    path.moveTo(pts[0]);
    // Indices wrap around: with five points, the last segment uses points 3, 4, 0 and 1 and ends
    // at the start.
    for (int i = 0; i < n; ++i)
        catmullRom(path, pts[(i - 1 + n) % n], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]);
    path.closeSubpath();
    return path;
}

QPainterPath smoothOpen(const QVector<QPointF> &pts)
{
    QPainterPath path;
    const int n = static_cast<int>(pts.size());
    if (n < 2)
        return path;
    path.moveTo(pts[0]);
    // The end points stand in for their missing neighbours, so two points give a straight line.
    for (int i = 0; i + 1 < n; ++i)
        catmullRom(path, pts[std::max(0, i - 1)], pts[i], pts[i + 1], pts[std::min(n - 1, i + 2)]);
    return path;
}

QPainterPath blob(const QPointF &c, double rx, double ry, Rng &rng, double wobble, int lobes,
                  double rotation)
{
    QVector<QPointF> pts;
    // Takes one draw here and one per lobe, so changing lobes also shifts later draws from the
    // caller's rng.
    const double phase = rng.uniform() * 6.2831853;
    for (int i = 0; i < lobes; ++i) {
        const double a = 6.2831853 * i / lobes + rotation;
        // The wave and the jitter each contribute at most half of wobble, so 0.1 keeps the factor
        // between 0.9 and 1.1.
        const double r = 1.0 + wobble * (std::sin(a * 2 + phase) * 0.5 + rng.jitter(0.5));
        pts.append(c + QPointF(std::cos(a) * rx * r, std::sin(a) * ry * r));
    }
    return smoothClosed(pts);
}

} // namespace art
