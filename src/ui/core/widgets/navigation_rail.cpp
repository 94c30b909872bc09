/*
 * Arranges the shared destination items in a column for the rail and in a row for the bar. Each
 * constructor fixes the size across the layout from the theme and builds the layout that
 * addDestination later fills. The rail's layout keeps a spacer at the front and a stretch at the
 * end, and its insertions count on both.
 */
#include "ui/core/widgets/navigation_rail.h"

#include "ui/core/themes/theme_manager.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

NavigationDestinationItem::Form formOf(NavigationRail::Mode mode)
{
    return mode == NavigationRail::Mode::Extended ? NavigationDestinationItem::Form::RailExtended
                                                  : NavigationDestinationItem::Form::RailCompact;
}

} // namespace

NavigationRail::NavigationRail(Mode mode, QWidget *parent)
    : NavigationDestinations(formOf(mode), parent)
    , _mode(mode)
{
    const ThemeMetrics &m = appTheme().metrics;
    // The width comes from the theme, not from the labels, so a long label is elided rather than
    // widening the rail.
    setFixedWidth(mode == Mode::Extended ? m.extendedRailWidth : m.compactRailWidth);
    _layout = new QVBoxLayout(this);
    const int side = mode == Mode::Extended ? m.spaceM : m.spaceS;
    _layout->setContentsMargins(side, 12, side, m.spaceL);
    _layout->setSpacing(m.spaceXs);
    _layout->addSpacing(24); // below the leading item
    _layout->addStretch(1);
}

void NavigationRail::setLeading(QWidget *leading)
{
    if (_leading) {
        // Deletion waits for the event loop, so the old item leaves the layout now and stops
        // taking room beside its replacement. Passing null just removes it.
        _layout->removeWidget(_leading);
        _leading->deleteLater();
    }
    _leading = leading;
    if (leading) {
        leading->setParent(this);
        const Qt::Alignment align = _mode == Mode::Extended ? Qt::AlignLeft : Qt::AlignHCenter;
        // Index 0 is ahead of the 24 spacer, so the leading item can be set before or after the
        // destinations.
        _layout->insertWidget(0, leading, 0, align);
    }
}

NavigationDestinationItem *NavigationRail::addDestination(const NavigationDestination &destination)
{
    auto *item = createItem(destination);
    // Before the closing stretch.
    _layout->insertWidget(_layout->count() - 1, item);
    return item;
}

NavigationBar::NavigationBar(QWidget *parent)
    : NavigationDestinations(NavigationDestinationItem::Form::Bar, parent)
{
    setFixedHeight(appTheme().metrics.navigationBarHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(4);
}

NavigationDestinationItem *NavigationBar::addDestination(const NavigationDestination &destination)
{
    auto *item = createItem(destination);
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The cast relies on the constructor's layout staying in place. Equal stretch shares the
    // width: 376 less margins of 16 and three gaps of 4 leaves four items 87 each, if none needs
    // more.
    static_cast<QHBoxLayout *>(layout())->addWidget(item, 1);
    return item;
}
