/*
 * Implements a row of segments of which one is selected, each segment painting its own part of the
 * shared pill. The button holds the selection as an index and mirrors it into the segments'
 * checked flags; setSelectedIndex() is where both are brought into line. A click on a segment goes
 * through that method too and is announced only if the index changed. Adding a segment recomputes
 * the positions, which decide the rounded ends and who draws the border between two neighbours.
 */
#include "ui/core/widgets/segmented_button.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/kit_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int segmentHeight = 40;
constexpr int iconSize = 18;
constexpr int iconGap = 8;
constexpr int sidePadding = 12;

} // namespace

SegmentedButtonSegment::SegmentedButtonSegment(const QString &label, std::optional<KitIcon> icon, QWidget *parent)
    : ClickableWidget(parent)
    , _icon(icon)
{
    setCheckable(true);
    setAccessibleRole(QAccessible::RadioButton);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setLabel(label);
}

void SegmentedButtonSegment::setLabel(const QString &label)
{
    _label = label;
    setAccessibleName(label);
    // The size hint depends on the text, so the layout has to ask again; the repaint covers a
    // label that leaves the size as it was.
    updateGeometry();
    update();
}

void SegmentedButtonSegment::setPosition(Position position)
{
    _position = position;
    update();
}

// Checks rather than toggles, so clicking the selected segment again leaves it selected.
void SegmentedButtonSegment::activate()
{
    // A segment is only ever checked by a click; the button unchecks the others.
    setChecked(true);
}

// The icon's room is counted even when none shows, so a segment keeps its width when the check
// mark comes and goes. A label 60 wide gives 24 + 18 + 8 + 60 = 110.
QSize SegmentedButtonSegment::sizeHint() const
{
    const QFontMetrics fm(appTheme().font(TextStyle::LabelLarge));
    // Room for the icon or the check mark, whichever shows.
    return {2 * sidePadding + iconSize + iconGap + fm.horizontalAdvance(_label), segmentHeight};
}

QSize SegmentedButtonSegment::minimumSizeHint() const
{
    return sizeHint();
}

void SegmentedButtonSegment::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    const ColorScheme &c = theme.colors;
    const ThemeMetrics &m = theme.metrics;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool roundLeft = _position == Position::Only || _position == Position::First;
    const bool roundRight = _position == Position::Only || _position == Position::Last;
    // The half-pixel inset centres the 1-pixel pen on a pixel row. An inner segment reaches half a
    // pixel past its right side instead: 100 wide, it ends at 100.5, exactly where the next
    // segment's left edge at 0.5 lies.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, roundRight ? -0.5 : 0.5, -0.5);
    const qreal r = box.height() / 2;

    // The segment's outline: rounded ends only on the outer sides; the right
    // edge of an inner segment is the next segment's left edge.
    QPainterPath shape;
    shape.moveTo(box.left() + (roundLeft ? r : 0), box.top());
    if (roundRight) {
        shape.lineTo(box.right() - r, box.top());
        // Angles count counter-clockwise from three o'clock, so starting at 90 and sweeping -180
        // runs from the top over the right side to the bottom. The left end goes on from 270 back
        // up to the top.
        shape.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -180);
    } else {
        shape.lineTo(box.right(), box.top());
        shape.lineTo(box.right(), box.bottom());
    }
    if (roundLeft) {
        shape.lineTo(box.left() + r, box.bottom());
        shape.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 270, -180);
    } else {
        shape.lineTo(box.left(), box.bottom());
        shape.lineTo(box.left(), box.top());
    }
    shape.closeSubpath();

    const bool checked = isChecked();
    // Disabled is tested first, so a checked segment that is disabled still gets the faded content
    // colour, though it keeps its selected fill.
    const QColor content = !isEnabled() ? withOpacity(c.onSurface, m.disabledContentOpacity)
                           : checked    ? c.onSecondaryContainer
                                        : c.onSurface;
    if (checked) {
        painter.fillPath(shape, c.secondaryContainer);
    }
    // The state layer goes over the selection fill and under the outline and content, tinted with
    // the content colour so that it shows on either background.
    if (const qreal layer = stateLayerOpacity(); layer > 0) {
        painter.fillPath(shape, withOpacity(content, layer));
    }
    painter.setPen(QPen(isEnabled() ? c.outline : withOpacity(c.onSurface, m.disabledContainerOpacity), 1));
    painter.setBrush(Qt::NoBrush);
    if (roundRight) {
        painter.drawPath(shape);
    } else {
        // Leave out the right edge: the next segment draws it.
        QPainterPath open;
        open.moveTo(box.right(), box.top());
        open.lineTo(box.left() + (roundLeft ? r : 0), box.top());
        if (roundLeft) {
            // This path runs right to left along the top, so the left arc sweeps +180 here, the
            // opposite way to the one in the filled shape.
            open.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 90, 180);
        } else {
            open.lineTo(box.left(), box.bottom());
        }
        open.lineTo(box.right(), box.bottom());
        painter.drawPath(open);
    }

    const QFont font = theme.font(TextStyle::LabelLarge);
    const QFontMetrics fm(font);
    const bool showIcon = checked || _icon.has_value();
    const qreal textWidth = std::min<qreal>(fm.horizontalAdvance(_label), width() - 2 * sidePadding);
    const qreal contentWidth = textWidth + (showIcon ? iconSize + iconGap : 0);
    // Icon and text are centred as one group. In a checked segment 120 wide with a label of 60,
    // the group is 86 wide: the check starts at 17 and the text at 43.
    qreal x = (width() - contentWidth) / 2;
    if (showIcon) {
        // An unchecked segment gets here only if it has an icon, so the optional holds a value
        // when it is read.
        paintKitIcon(painter, checked ? KitIcon::Check : *_icon,
                     QRectF(x, (height() - iconSize) / 2.0, iconSize, iconSize), content);
        x += iconSize + iconGap;
    }
    painter.setFont(font);
    painter.setPen(content);
    // The extra pixel keeps a label that just fits from being elided through rounding.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     fm.elidedText(_label, Qt::ElideRight, static_cast<int>(textWidth + 1)));
    paintFocusRing(painter, shape);
}

SegmentedButton::SegmentedButton(QWidget *parent)
    : QWidget(parent)
{
    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _keys = new ArrowKeyGroup(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int SegmentedButton::addSegment(const QString &label, std::optional<KitIcon> icon)
{
    auto *segment = new SegmentedButtonSegment(label, icon, this);
    const int index = static_cast<int>(_segments.size());
    _segments.append(segment);
    _layout->addWidget(segment, 1);
    _keys->addMember(segment);
    // The index captured here stays right because segments are only ever appended. The comparison
    // has to come before setSelectedIndex(), which overwrites the old selection.
    connect(segment, &ClickableWidget::clicked, this, [this, index] {
        const bool changed = index != _selected;
        setSelectedIndex(index);
        if (changed) {
            Q_EMIT selectionChanged(index);
        }
    });
    // All positions are set again, since the segment that was last so far becomes a middle one, or
    // the first if it stood alone.
    updatePositions();
    // The first segment is selected without a signal, and only after it was appended, because
    // setSelectedIndex() checks the index against the count.
    if (_selected < 0) {
        setSelectedIndex(0);
    }
    return index;
}

// An index out of range yields a null segment and is ignored.
void SegmentedButton::setSegmentLabel(int index, const QString &label)
{
    if (auto *s = segment(index)) {
        s->setLabel(label);
    }
}

void SegmentedButton::setSelectedIndex(int index)
{
    // An index out of range keeps the current selection, so it cannot be cleared with -1.
    if (index < 0 || index >= count()) {
        return;
    }
    _selected = index;
    // Every flag is written even if the index is unchanged, which also restores a segment whose
    // checked state has drifted from the selection.
    for (int i = 0; i < count(); ++i) {
        _segments[i]->setChecked(i == index);
    }
}

void SegmentedButton::updatePositions()
{
    for (int i = 0; i < count(); ++i) {
        using P = SegmentedButtonSegment::Position;
        const P position = count() == 1 ? P::Only : i == 0 ? P::First : i == count() - 1 ? P::Last : P::Middle;
        _segments[i]->setPosition(position);
    }
}
