/*
 * Flame and photo marks are drawn from proportions of their size, and five flames make up a rating
 * row. One outline serves for the flame's body, its inner flame and the drop on the photo mark. In
 * the row, a click or an arrow key passes the flame's number to the owner's callback; the fills
 * change only in setRating(), which the row itself calls once, while it is built. The owner
 * therefore calls setRating() to show a new choice.
 */
#include "ui/core/widgets/cook_log_marks.h"

#include "ui/core/themes/theme_manager.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

// A flame in a unit box scaled to `box`.
QPainterPath flamePath(const QRectF &box)
{
    const auto p = [&box](qreal x, qreal y) { return QPointF(box.left() + x * box.width(), box.top() + y * box.height()); };
    QPainterPath path;
    // The outline starts at the tip, runs down the right side, round the bottom and up the left to
    // a second, lower tip at (0.32, 0.28), then dips to a notch at (0.46, 0.46) before it returns
    // to the start.
    path.moveTo(p(0.5, 0.04));
    path.cubicTo(p(0.62, 0.26), p(0.88, 0.40), p(0.86, 0.64));
    path.cubicTo(p(0.84, 0.86), p(0.68, 0.96), p(0.5, 0.96));
    path.cubicTo(p(0.30, 0.96), p(0.14, 0.84), p(0.14, 0.64));
    path.cubicTo(p(0.14, 0.48), p(0.26, 0.38), p(0.32, 0.28));
    path.cubicTo(p(0.36, 0.42), p(0.42, 0.46), p(0.46, 0.46));
    path.cubicTo(p(0.44, 0.30), p(0.46, 0.16), p(0.5, 0.04));
    path.closeSubpath();
    return path;
}

// A flame-shaped tap target around one flame mark.
class FlameButton : public ClickableWidget
{
public:
    // The target stays 48 pixels square whatever the size of the flame inside it.
    explicit FlameButton(QWidget *parent) : ClickableWidget(parent) { setFixedSize(48, 48); }

protected:
    // Only the state layer and the focus ring are painted here, on a circle. The flame is a child
    // widget, so it is drawn afterwards, on top of them.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        if (const qreal opacity = stateLayerOpacity(); opacity > 0 && isEnabled()) {
            painter.fillPath(shape, withOpacity(appTheme().colors.onSurface, opacity));
        }
        paintFocusRing(painter, shape);
    }
};

} // namespace

CookFlameMark::CookFlameMark(int size, bool filled, QWidget *parent)
    : Pictogram(parent)
    , _filled(filled)
    , _colors(themeColors())
{
    setFixedSize(size, size);
    // Presses on the flame go through to the button that holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CookFlameMark::Colors CookFlameMark::themeColors()
{
    const ColorScheme &c = appTheme().colors;
    return Colors{c.primary, c.tertiary, c.surfaceContainer, c.outline};
}

// True means that one of the four colours used here differs from the kept set, which is then
// replaced.
bool CookFlameMark::refreshColors()
{
    const Colors fresh = themeColors();
    if (fresh == _colors) {
        return false;
    }
    _colors = fresh;
    return true;
}

void CookFlameMark::setFilled(bool filled)
{
    if (filled != _filled) {
        _filled = filled;
        invalidate();
    }
}

void CookFlameMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const qreal side = std::min(size.width(), size.height());
    // The margins leave room for the outline: at a side of 100 the heavier pen is 7 wide and
    // reaches 3.5 beyond the path, within the top margin of 4.
    const QRectF box(side * 0.08, side * 0.04, side * 0.84, side * 0.92);
    const QPainterPath body = flamePath(box);
    if (_filled) {
        painter.setPen(QPen(_colors.primary, side * 0.04, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(_colors.primary);
        painter.drawPath(body);
        // The inner flame is centred across the box (0.3 + 0.4 + 0.3) and sits low, ending at 0.95
        // of its height.
        const QRectF inner(box.left() + box.width() * 0.3, box.top() + box.height() * 0.45, box.width() * 0.4,
                           box.height() * 0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_colors.tertiary);
        painter.drawPath(flamePath(inner));
    } else {
        painter.setPen(QPen(_colors.outline, side * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(_colors.surface);
        painter.drawPath(body);
    }
}

CookPhotoMark::CookPhotoMark(int size, bool muted, QWidget *parent)
    : AccentPictogram(size, muted, parent)
{
}

void CookPhotoMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const qreal s = std::min(size.width(), size.height());
    const QRectF frame(s * 0.08, s * 0.16, s * 0.84, s * 0.68);
    painter.setPen(QPen(colors().line, s * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(appTheme().colors.surfaceContainer);
    painter.drawRoundedRect(frame, s * 0.1, s * 0.1);
    QPainterPath mountains;
    // At a side of 100 the frame spans 8 to 92 across and 16 to 84 down, and the line runs through
    // (16, 72), (38, 46), (53, 60), (66, 38) and (84, 72).
    mountains.moveTo(frame.left() + s * 0.08, frame.bottom() - s * 0.12);
    mountains.lineTo(frame.left() + s * 0.3, frame.top() + s * 0.3);
    mountains.lineTo(frame.left() + s * 0.45, frame.top() + s * 0.44);
    mountains.lineTo(frame.left() + s * 0.58, frame.top() + s * 0.22);
    mountains.lineTo(frame.right() - s * 0.08, frame.bottom() - s * 0.12);
    // Without this the open line would be filled as if its ends were joined.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mountains);
    // Drawn last, so it covers the right end of the mountain line.
    const QRectF drop(frame.right() - s * 0.2, frame.bottom() - s * 0.24, s * 0.16, s * 0.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors().accent);
    painter.drawPath(flamePath(drop));
}

// The callback is moved into _onChanged, so the body must test the member and not the emptied
// parameter. ratingLabel is called here for each flame and not kept; it must not be empty, since
// calling an empty std::function throws.
CookRatingFlames::CookRatingFlames(std::optional<int> rating, std::function<QString(int)> ratingLabel,
                                   std::function<void(int)> onChanged, int flameSize, QWidget *parent)
    : QWidget(parent)
    , _rating(rating)
    , _onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("cook-rating-flames"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // An editable rating is one Tab stop; the arrow keys choose along it.
    auto *keys = _onChanged ? new ArrowKeyGroup(this) : nullptr;
    for (int n = 1; n <= 5; ++n) {
        auto *button = new FlameButton(this);
        button->setObjectName(QStringLiteral("cook-rating-flame-%1").arg(n));
        button->setAccessibleName(ratingLabel(n));
        button->setEnabled(bool(_onChanged));
        // For an editable row this is only a first setting: addMember() then leaves one flame as
        // the Tab stop and gives the others ClickFocus.
        button->setFocusPolicy(_onChanged ? Qt::StrongFocus : Qt::NoFocus);
        auto *layout = new QHBoxLayout(button);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *mark = new CookFlameMark(flameSize, false, button);
        layout->addWidget(mark, 0, Qt::AlignCenter);
        connect(button, &ClickableWidget::clicked, this, [this, n] {
            if (_onChanged) {
                // The arrow keys click the flame they reach, so walking along the row calls this
                // at each step.
                _onChanged(n);
            }
        });
        row->addWidget(button);
        if (keys) {
            keys->addMember(button);
        }
        _flames.push_back(button);
        _marks.push_back(mark);
    }
    row->addStretch(1);
    // The flames are built empty; the first rating goes in once both vectors are full, by the same
    // route as later ones.
    setRating(rating);
}

void CookRatingFlames::setRating(std::optional<int> rating)
{
    _rating = rating;
    for (int n = 1; n <= int(_marks.size()); ++n) {
        // No rating counts as 0 and fills none; a rating of 3 fills flames 1 to 3.
        _marks[std::size_t(n - 1)]->setFilled(rating.value_or(0) >= n);
        // This must come before setChecked(), which ignores a control that is not checkable.
        _flames[std::size_t(n - 1)]->setCheckable(true);
        // An absent rating equals no number, so no flame is checked. With 3, flame 3 alone is
        // checked, and its toggled() makes it the Tab stop of an editable row.
        _flames[std::size_t(n - 1)]->setChecked(rating == n); // the current choice
    }
}
