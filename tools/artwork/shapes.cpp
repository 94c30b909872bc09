/*
 * Builds closed vector outlines as painter paths, leaving colour and stroke to the caller. The
 * flame and heart shapes are drawn in fractions of a box, so they stretch with it, while the gear
 * and star are placed by angle around a centre. Angles are in radians, and because y grows
 * downward, increasing angles run clockwise on screen. The functions share no state and can be
 * called in any order.
 */
#include "shapes.h"

#include <cmath>
#include <numbers>

namespace art {

QPainterPath flameTongue(const QRectF &box, double lean)
{
    auto at = [&](double x, double y) {
        return QPointF(box.left() + box.width() * x, box.top() + box.height() * y);
    };
    QPainterPath path;
    // Lean moves the tip but not the base: 0.2 puts it at 70% of the width. The last curve must
    // end on this same point.
    path.moveTo(at(0.5 + lean, 0.0));
    path.cubicTo(at(0.58 + lean * 0.8, 0.22), at(1.0, 0.42), at(0.98, 0.68));
    path.cubicTo(at(0.96, 0.88), at(0.76, 1.0), at(0.5, 1.0));
    path.cubicTo(at(0.24, 1.0), at(0.02, 0.88), at(0.02, 0.66));
    path.cubicTo(at(0.02, 0.44), at(0.3 + lean * 0.5, 0.3), at(0.5 + lean, 0.0));
    path.closeSubpath();
    return path;
}

QPainterPath flame(const QRectF &box)
{
    const double w = box.width();
    const double h = box.height();
    QPainterPath main = flameTongue(QRectF(box.left() + w * 0.16, box.top(), w * 0.68, h), 0.06);
    QPainterPath left = flameTongue(QRectF(box.left(), box.top() + h * 0.34, w * 0.5, h * 0.66), -0.18);
    QPainterPath right = flameTongue(QRectF(box.left() + w * 0.5, box.top() + h * 0.26, w * 0.5, h * 0.74), 0.2);
    // A real union is needed, since merely appending the overlapping tongues would leave holes
    // under the default odd-even fill.
    return main.united(left).united(right).simplified();
}

QPainterPath heart(const QRectF &box)
{
    auto at = [&](double x, double y) {
        return QPointF(box.left() + box.width() * x, box.top() + box.height() * y);
    };
    QPainterPath path;
    path.moveTo(at(0.5, 0.26));
    // The right half runs from notch to point; the left half mirrors it (x becomes 1 - x), so
    // change both together.
    path.cubicTo(at(0.6, 0.02), at(0.98, 0.0), at(1.0, 0.32));
    path.cubicTo(at(1.0, 0.62), at(0.7, 0.78), at(0.5, 1.0));
    path.cubicTo(at(0.3, 0.78), at(0.0, 0.62), at(0.0, 0.32));
    path.cubicTo(at(0.02, 0.0), at(0.4, 0.02), at(0.5, 0.26));
    path.closeSubpath();
    return path;
}

QPainterPath gear(const QPointF &center, double outer, double inner, double hole, int teeth)
{
    QPainterPath path;
    const double step = 2 * std::numbers::pi / teeth;
    for (int i = 0; i < teeth; ++i) {
        const double a = i * step;
        // Teeth taper because the tip is narrower than the base: with 8 teeth, 18 of each 45
        // degrees against 26.1.
        const double half = step * 0.2;
        const double baseHalf = step * 0.29;
        const QPointF p1 = center + QPointF(std::cos(a - baseHalf) * inner, std::sin(a - baseHalf) * inner);
        const QPointF p2 = center + QPointF(std::cos(a - half) * outer, std::sin(a - half) * outer);
        const QPointF p3 = center + QPointF(std::cos(a + half) * outer, std::sin(a + half) * outer);
        const QPointF p4 = center + QPointF(std::cos(a + baseHalf) * inner, std::sin(a + baseHalf) * inner);
        if (i == 0)
            path.moveTo(p1);
        else
            path.lineTo(p1);
        path.lineTo(p2);
        path.lineTo(p3);
        path.lineTo(p4);
        const double next = (i + 1) * step - baseHalf;
        const double sweepDeg = (next - (a + baseHalf)) * 180.0 / std::numbers::pi;
        // Follows the root circle to the next tooth's first corner. Signs are flipped because
        // arcTo takes degrees counter-clockwise.
        path.arcTo(QRectF(center.x() - inner, center.y() - inner, inner * 2, inner * 2),
                   -(a + baseHalf) * 180.0 / std::numbers::pi, -sweepDeg);
    }
    path.closeSubpath();
    QPainterPath cut;
    cut.addEllipse(center, hole, hole);
    return path.subtracted(cut);
}

QPainterPath star(const QPointF &center, double outer, double inner, int points, double rotation)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        // The quarter turn back points the first ray up; five points give ten corners, 36 degrees
        // apart.
        const double a = rotation - std::numbers::pi / 2 + i * std::numbers::pi / points;
        const double r = (i % 2 == 0) ? outer : inner;
        const QPointF p = center + QPointF(std::cos(a) * r, std::sin(a) * r);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

} // namespace art
