/*
 * Arranges the app's main destinations around the branch container: a bar below it in narrow
 * windows, a compact or extended rail beside it in wider ones. A resize picks the layout, and the
 * navigation widget is replaced only when that layout changes. The NavigationShell holds the
 * current index: picks go to it through goBranch(), and its signal moves the selection. Children
 * are placed by hand, without a Qt layout.
 */
#include "ui/core/shell/adaptive_home_shell.h"

#include "routing/router.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_mark.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/shell/shell_texts.h"
#include "ui/core/widgets/divider.h"
#include "ui/core/widgets/recipe_summary_card.h"
#include "ui/core/widgets/navigation_rail.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>

#include <array>
#include <cmath>

namespace {

struct Destination
{
    const char *iconName;
    // A reference to the translatable text and not a finished string, so that retranslate() can
    // look it up again after a language change.
    const Tr &label;
    const char *id;
};

// The position in this array is the index used throughout: for the navigation items, for
// goBranch() and for relabelling. Reordering it means reordering the shell's branches as well.
const std::array<Destination, 5> destinations{{
    {"discover", texts::shell::discover, "discover"},
    {"planner", texts::shell::planner, "planner"},
    {"cook", texts::shell::cook, "cook"},
    {"collection", texts::shell::collection, "collection"},
    {"settings", texts::shell::settings, "settings"},
}};

constexpr qreal extendedFrom = 1180;
constexpr qreal compactFrom = 760;
constexpr qreal railBrandSize = 38;

// The rail's leading item: the cook tile, selected; beside it the app's name
// when the rail is extended.
QWidget *createBrand(bool withName, QWidget *parent)
{
    auto *brand = new QWidget(parent);
    brand->setObjectName(QStringLiteral("home-brand"));
    auto *layout = new QHBoxLayout(brand);
    layout->setContentsMargins(withName ? 9 : 0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new BrandNavigationIcon(QStringLiteral("cook"), true, railBrandSize, brand));
    if (withName) {
        auto *name = new QLabel(QStringLiteral("Pyrello"), brand);
        name->setTextFormat(Qt::PlainText);
        setTextStyle(name, TextStyle::TitleLarge);
        setTextTone(name, TextTone::Primary);
        layout->addWidget(name);
    }
    return brand;
}

} // namespace

AdaptiveHomeShell::AdaptiveHomeShell(NavigationShell &shell, QWidget *parent)
    : QWidget(parent)
    , _shell(shell)
    , _branches(shell.branchContainer())
{
    setObjectName(QStringLiteral("home-shell"));
    // As a child, the container is now deleted together with this widget under Qt's parent rule.
    _branches->setParent(this);
    _divider = new Divider(Qt::Vertical, this);
    connect(&_shell, &NavigationShell::currentIndexChanged, this, [this](int index) {
        // The index can change before the first resize, when there is no navigation yet;
        // rebuildNavigation() then reads the current index itself.
        if (_navigation) {
            _navigation->setSelectedIndex(index);
        }
    });
    // The navigation is built at the first resize, for the width the shell
    // really gets (building a bar only to replace it by a rail costs start-up).
}

AdaptiveHomeShell::~AdaptiveHomeShell() = default;

// Both limits belong to the wider layout: 1180 gives the extended rail, 1179 and 760 the compact
// one, and 759 the bottom bar.
AdaptiveHomeShell::Layout AdaptiveHomeShell::layoutForWidth(qreal width)
{
    // NaN compares false with both limits and would end at the bottom bar anyway; the test makes
    // that case plain.
    if (std::isnan(width)) {
        return Layout::BottomBar;
    }
    if (width >= extendedFrom) {
        return Layout::ExtendedRail;
    }
    if (width >= compactFrom) {
        return Layout::CompactRail;
    }
    return Layout::BottomBar;
}

void AdaptiveHomeShell::decodePictures()
{
    // The paths are gathered first so that all the pictures go to the decoder in a single call.
    QStringList paths;
    for (const auto &d : destinations) {
        paths << BrandNavigationIcon::picturePath(QString::fromLatin1(d.iconName));
    }
    paths << BrandMark::picturePath(); // the library's header shows it on the first screen
    paths << RecipeSummaryCard::organizePicturePath(); // and every card below it
    decodeSmallPictures(paths); // the rail's brand tile is the cook one, among them
}

void AdaptiveHomeShell::rebuildNavigation(Layout layout)
{
    // The layout alone cannot tell whether a navigation exists, so the first call must get past
    // this test whatever layout it asks for.
    if (_built && layout == _layout) {
        return;
    }
    const bool first = !_built;
    _built = true;
    _layout = layout;
    // Has to be asked before the old navigation is deleted, as its focused item goes with it.
    const bool hadFocus = _navigation && _navigation->isAncestorOf(focusWidget());
    delete _navigation;
    _navigation = nullptr;

    if (layout == Layout::BottomBar) {
        auto *bar = new NavigationBar(this);
        bar->setObjectName(QStringLiteral("home-navigation-bar"));
        for (const auto &d : destinations) {
            auto *item = bar->addDestination(
                {QString::fromLatin1(d.id), QString::fromLatin1(d.iconName), localized(d.label)});
            item->setObjectName(QStringLiteral("home-destination-") + QString::fromLatin1(d.id));
        }
        _navigation = bar;
    } else {
        const bool extended = layout == Layout::ExtendedRail;
        auto *rail = new NavigationRail(extended ? NavigationRail::Mode::Extended : NavigationRail::Mode::Compact, this);
        rail->setObjectName(QStringLiteral("home-navigation-rail"));
        rail->setLeading(createBrand(extended, rail));
        for (const auto &d : destinations) {
            rail->addDestination({QString::fromLatin1(d.id), QString::fromLatin1(d.iconName), localized(d.label)});
        }
        _navigation = rail;
    }
    _navigation->setAccessibleName(localized(texts::shell::navigation));
    // Picks up the branch that is current now, since a new navigation has not seen earlier changes
    // of the index.
    _navigation->setSelectedIndex(_shell.currentIndex());
    connect(_navigation, &NavigationDestinations::destinationPicked, this, [this](int index) {
        // Picking the current destination again resets its branch.
        _shell.goBranch(index, index == _shell.currentIndex());
    });
    _divider->setVisible(layout != Layout::BottomBar);
    // A child added to a parent that is already visible stays hidden until it is shown.
    _navigation->show();
    placeChildren();
    // The focused item was deleted with the old navigation, so the focus moves to the current
    // destination in the new one, and a keyboard user keeps their place across a resize.
    if (hadFocus) {
        if (auto *item = _navigation->item(_shell.currentIndex())) {
            item->setFocus();
        }
    } else if (first) {
        // The window starts with the focus on the navigation itself, which
        // shows none: the first Tab reaches its first destination.
        _navigation->setFocus(Qt::OtherFocusReason);
    }
}

// Needs an existing navigation, as it reads its size without a check; both callers make sure of
// that.
void AdaptiveHomeShell::placeChildren()
{
    const QRect area = rect();
    if (_layout == Layout::BottomBar) {
        const int barHeight = _navigation->height();
        _branches->setGeometry(area.adjusted(0, 0, 0, -barHeight));
        _navigation->setGeometry(0, area.height() - barHeight, area.width(), barHeight);
        return;
    }
    const int railWidth = _navigation->width();
    _navigation->setGeometry(0, 0, railWidth, area.height());
    _divider->setGeometry(railWidth, 0, 1, area.height());
    // The extra 1 is the divider's width. With a rail 80 wide in a shell of 800, the divider
    // stands at 80 and the branches start at 81 with a width of 719.
    _branches->setGeometry(railWidth + 1, 0, area.width() - railWidth - 1, area.height());
}

void AdaptiveHomeShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Layout layout = layoutForWidth(width());
    // A rebuild places the children itself, so placeChildren() is called here only when the layout
    // stays the same.
    if (!_built || layout != _layout) {
        rebuildNavigation(layout);
    } else {
        placeChildren();
    }
}

void AdaptiveHomeShell::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void AdaptiveHomeShell::retranslate()
{
    // Before the first resize there is nothing to relabel; the navigation takes its texts in the
    // current language when it is built.
    if (!_navigation) {
        return;
    }
    for (int i = 0; i < static_cast<int>(destinations.size()); ++i) {
        _navigation->setLabel(i, localized(destinations[i].label));
    }
    _navigation->setAccessibleName(localized(texts::shell::navigation));
}
