/*
 * Measures and paints the destination buttons a navigation rail or bar is built from, and keeps
 * their selection. The size hint, the pill, the label and the icon position all start from one
 * geometry table per form, so they agree with each other. A click travels from an item to
 * destinationPicked with its index and changes no selection here. The owner answers with
 * setSelectedIndex, which tells each item its state, and the item's animation then repaints the
 * pill step by step. Create the items before selecting, since a new item starts unselected
 * whatever index is stored.
 */
#include "ui/core/widgets/navigation_destinations.h"

#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/motion/motion.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The fixed measures of one form. The extended form leaves the indicator empty, because there the
// whole row is the pill.
struct FormGeometry
{
    qreal iconSize;
    QSizeF indicator;   // compact forms: the pill behind the tile
    qreal indicatorTop; // compact forms
    qreal labelGap;
    TextStyle labelStyle;
};

constexpr qreal extendedRowHeight = 56;
constexpr qreal extendedInset = 12;

// What the destinations are painted on (the items are their children).
QColor destinationsBackground(const ColorScheme &c)
{
    // The items fold their pill colour over this same colour, so it has to stay what the container
    // really fills behind them, and it has to stay opaque.
    return c.surfaceContainerLow;
}

FormGeometry geometryOf(NavigationDestinationItem::Form form)
{
    switch (form) {
    case NavigationDestinationItem::Form::RailExtended:
        return {34, {}, 0, 14, TextStyle::LabelLarge};
    case NavigationDestinationItem::Form::RailCompact:
        return {34, {64, 52}, 6, 4, TextStyle::LabelMedium};
    case NavigationDestinationItem::Form::Bar:
        return {28, {64, 44}, 10, 4, TextStyle::LabelMedium};
    }
    // Reached only for a value outside the enum; a new form needs its own case above, or it gets
    // zero sizes.
    return {};
}

} // namespace

NavigationDestinationItem::NavigationDestinationItem(const NavigationDestination &destination, Form form,
                                                     QWidget *parent)
    : ClickableWidget(parent)
    , _id(destination.id)
    , _form(form)
{
    setAccessibleRole(QAccessible::PageTab);
    setCheckable(false);
    // As a child widget, the icon is drawn after its parent and so lies on top of the pill.
    _icon = new BrandNavigationIcon(destination.iconName, false, geometryOf(form).iconSize, this);
    _indicator = new ProgressAnimation(0, appTheme().metrics.brandTileAnimationMs, [this](qreal) { update(); }, this);
    setLabel(destination.label);
}

void NavigationDestinationItem::setLabel(const QString &label)
{
    if (label == _label) {
        return;
    }
    _label = label;
    setAccessibleName(label);
    // The size hint depends on the label, so the layout has to ask again; the repaint alone would
    // keep the old size.
    updateGeometry();
    update();
}

void NavigationDestinationItem::setSelected(bool selected)
{
    if (selected == _selected) {
        return;
    }
    _selected = selected;
    _icon->setSelected(selected);
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // The event carries which state bit changed, not its new value, so this is true on
        // deselection too.
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    _indicator->animateTo(selected ? 1.0 : 0.0);
}

QSize NavigationDestinationItem::sizeHint() const
{
    const FormGeometry g = geometryOf(_form);
    const QFontMetrics fm(appTheme().font(g.labelStyle));
    const int tile = _icon->width();
    if (_form == Form::RailExtended) {
        return {static_cast<int>(2 * extendedInset + tile + g.labelGap + fm.horizontalAdvance(_label)),
                static_cast<int>(extendedRowHeight)};
    }
    const int width = std::max(static_cast<int>(g.indicator.width()), fm.horizontalAdvance(_label) + 8);
    // Stacks the parts from the top: the compact rail gives 6 + 52 + 4 = 62 before the text line
    // and 6 below it, the bar 10 + 44 + 4 = 58.
    const int height = static_cast<int>(g.indicatorTop + g.indicator.height() + g.labelGap) + fm.height() + 6;
    return {width, height};
}

QRectF NavigationDestinationItem::indicatorRect() const
{
    const FormGeometry g = geometryOf(_form);
    if (_form == Form::RailExtended) {
        return QRectF(rect());
    }
    // Centred across the width but at a fixed distance from the top: in a compact item 80 wide the
    // pill starts at x = 8. Extra height goes below it, to the label.
    return QRectF((width() - g.indicator.width()) / 2, g.indicatorTop, g.indicator.width(), g.indicator.height());
}

QRectF NavigationDestinationItem::labelRect() const
{
    const FormGeometry g = geometryOf(_form);
    if (_form == Form::RailExtended) {
        const qreal x = extendedInset + _icon->width() + g.labelGap;
        return QRectF(x, 0, width() - x - extendedInset, height());
    }
    const QRectF indicator = indicatorRect();
    const qreal top = indicator.bottom() + g.labelGap;
    return QRectF(0, top, width(), height() - top);
}

void NavigationDestinationItem::resizeEvent(QResizeEvent *event)
{
    // The icon is placed by hand, as no layout manages it. Its place follows from the item's size,
    // so a resize is the moment to set it.
    const QRectF indicator = indicatorRect();
    if (_form == Form::RailExtended) {
        _icon->move(static_cast<int>(extendedInset), (height() - _icon->height()) / 2);
    } else {
        _icon->move(static_cast<int>(indicator.center().x() - _icon->width() / 2.0),
                    static_cast<int>(indicator.center().y() - _icon->height() / 2.0));
    }
    ClickableWidget::resizeEvent(event);
}

void NavigationDestinationItem::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    const ColorScheme &c = theme.colors;
    const FormGeometry g = geometryOf(_form);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF indicator = indicatorRect();
    // Half the height gives full round ends: 26 for the compact pill and 22 for the bar. A row
    // taller than 56 keeps corners of 28.
    const qreal radius = std::min(indicator.height() / 2, 28.0);
    QPainterPath shape;
    shape.addRoundedRect(indicator, radius, radius);
    // The pill lies on the destinations' own opaque background, so its
    // indicator and state layer fold into one opaque colour painted without
    // blending: Qt's raster engine spreads a blended fill of this many spans
    // over its thread pool, which costs more than the fill itself (and the
    // selected pill is on the window's first frame).
    const qreal indicatorOpacity = theme.metrics.indicatorAlpha * _indicator->value();
    const qreal layer = stateLayerOpacity();
    if (indicatorOpacity > 0 || layer > 0) {
        // The selection colour goes down first and the state layer over it, so hovering or
        // pressing shows on a selected item as well.
        const QColor pill = overlaid(overlaid(destinationsBackground(c), c.primaryContainer, indicatorOpacity),
                                     c.onSurface, layer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(shape, pill);
        // The label and the focus ring need normal blending again.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    QFont font = theme.font(g.labelStyle);
    if (_selected) {
        font.setWeight(QFont::Bold);
    }
    painter.setFont(font);
    painter.setPen(_selected ? c.onSurface : c.onSurfaceVariant);
    const QRectF labelBox = labelRect();
    const Qt::Alignment align = _form == Form::RailExtended ? (Qt::AlignLeft | Qt::AlignVCenter)
                                                           : (Qt::AlignHCenter | Qt::AlignTop);
    // Measured after the font is set, so a selected label is cut to fit at its bold width.
    const QString text = painter.fontMetrics().elidedText(_label, Qt::ElideRight, static_cast<int>(labelBox.width()));
    painter.drawText(labelBox, align, text);
    paintFocusRing(painter, shape);
}

NavigationDestinations::NavigationDestinations(NavigationDestinationItem::Form form, QWidget *parent)
    : QWidget(parent)
    , _form(form)
{
    // Qt skips erasing the background under this attribute, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tab walks the destinations apart from the page beside them.
    keyboard_focus::setFocusRegion(this, false);
}

NavigationDestinationItem *NavigationDestinations::createItem(const NavigationDestination &destination)
{
    auto *item = new NavigationDestinationItem(destination, _form, this);
    // Taken before the append, so the first item gets 0. The captured index stays right because
    // items are only ever appended.
    const int index = static_cast<int>(_items.size());
    _items.append(item);
    connect(item, &ClickableWidget::clicked, this, [this, index] { Q_EMIT destinationPicked(index); });
    return item;
}

void NavigationDestinations::setSelectedIndex(int index)
{
    // Stored without a range check: -1, or an index past the end, deselects every item.
    _selected = index;
    for (int i = 0; i < _items.size(); ++i) {
        _items[i]->setSelected(i == index);
    }
}

void NavigationDestinations::setLabel(int index, const QString &label)
{
    // item() gives null for an index out of range, and the call then does nothing.
    if (auto *destination = item(index)) {
        destination->setLabel(label);
    }
}

void NavigationDestinations::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), destinationsBackground(appTheme().colors));
}
