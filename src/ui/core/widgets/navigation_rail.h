#pragma once

#include "ui/core/widgets/navigation_destinations.h"

class QVBoxLayout;

// A vertical navigation rail: a leading item (12 above, 24 below), then the
// destinations. Extended: tiles with their labels beside them; compact: labels
// under the tiles.
class NavigationRail : public NavigationDestinations
{
    Q_OBJECT
public:
    enum class Mode { Extended, Compact };

    explicit NavigationRail(Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return _mode; }

    void setLeading(QWidget *leading);
    NavigationDestinationItem *addDestination(const NavigationDestination &destination);

private:
    Mode _mode;
    QVBoxLayout *_layout = nullptr;
    QWidget *_leading = nullptr;
};

// The bottom navigation bar: the theme's bar height, destinations sharing
// the width, labels under the tiles.
class NavigationBar : public NavigationDestinations
{
    Q_OBJECT
public:
    explicit NavigationBar(QWidget *parent = nullptr);

    NavigationDestinationItem *addDestination(const NavigationDestination &destination);
};
