/*
 * Resolves locations to routes and keeps the matching pages in two levels of stacks. The root
 * stack holds the shell widget with detail pages above it, while the shell's container holds one
 * stack per branch, whose first page is built on the first visit. go() replaces what is shown,
 * push() adds a page and pop() removes one; the page lists and the widget stacks must change
 * together, and notifyLocation() then reports the result. Routes, branches and factories are
 * registered before start(), which has to run before any navigation.
 */
#include "routing/router.h"

#include "routing/uri_component.h"

#include <QStackedWidget>
#include <QUrl>
#include <QVariant>

#include <utility>

namespace {

// The root widget carries its Router under this property, where Router::of() finds it.
const char *const routerProperty = "pyrelloRouter";

// Empty parts are kept, so a trailing slash counts: "/planner/" gives ["planner", ""] and does not
// match "/planner".
QStringList segmentsOf(const QString &path)
{
    // "/recipes/a%2Fb" → ["recipes", "a%2Fb"]: split before decoding, so an
    // encoded slash stays inside its parameter.
    QString trimmed = path;
    if (trimmed.startsWith(u'/')) {
        trimmed.remove(0, 1);
    }
    return trimmed.split(u'/');
}

// Cuts at whichever of '?' and '#' comes first: "/recipes/7?x=1#top" becomes "/recipes/7".
QString pathOf(const QString &location)
{
    qsizetype end = location.size();
    for (const QChar stop : {u'?', u'#'}) {
        const qsizetype at = location.indexOf(stop);
        if (at >= 0 && at < end) {
            end = at;
        }
    }
    return location.left(end);
}

} // namespace

NavigationShell::NavigationShell(Router *router)
    : QObject(router)
    , _router(router)
{
}

int NavigationShell::branchCount() const
{
    return static_cast<int>(_router->_branches.size());
}

void NavigationShell::goBranch(int index, bool initialLocation)
{
    _router->showBranch(index, initialLocation);
}

// A branch not yet visited has depth 0 and one showing just its root page has 1, hence the "> 1"
// in canPop().
int NavigationShell::branchDepth(int index) const
{
    if (index < 0 || index >= branchCount()) {
        return 0;
    }
    return static_cast<int>(_router->_branches[index].pages.size());
}

Router::Router(QObject *parent)
    : QObject(parent)
    , _shell(new NavigationShell(this))
{
}

Router::~Router()
{
    // Once the root widget has been placed in a parent, that parent owns it and it must not be
    // deleted here.
    if (_root && !_root->parent()) {
        delete _root;
    }
}

void Router::addBranch(const QString &path, ScreenFactory factory)
{
    auto route = std::make_unique<Route>();
    route->pattern = path;
    route->segments = segmentsOf(path);
    route->factory = std::move(factory);
    // The index is taken before the append, so _branchRoutes and _branches grow in step and one
    // index serves both.
    route->branch = static_cast<int>(_branchRoutes.size());
    route->branchRoot = true;
    // The raw pointer stays valid as _routes grows, because the vector moves the unique_ptrs and
    // not the routes.
    _branchRoutes.push_back(route.get());
    _branches.append(Branch{});
    _routes.push_back(std::move(route));
}

void Router::addRoute(const QString &pattern, const PageTransition &transition, ScreenFactory factory,
                      QString upLocation)
{
    // Branch -1 marks a page above the shell; go() and push() tell the two levels apart by branch
    // >= 0.
    addBranchRoute(-1, pattern, transition, std::move(factory));
    _routes.back()->upLocation = std::move(upLocation);
}

void Router::addBranchRoute(int branch, const QString &pattern, const PageTransition &transition,
                            ScreenFactory factory)
{
    auto route = std::make_unique<Route>();
    route->pattern = pattern;
    route->segments = segmentsOf(pattern);
    route->transition = transition;
    route->factory = std::move(factory);
    route->branch = branch;
    _routes.push_back(std::move(route));
}

void Router::setShellFactory(std::function<QWidget *(NavigationShell &)> factory)
{
    _shellFactory = std::move(factory);
}

void Router::setNotFoundFactory(ScreenFactory factory)
{
    // Kept outside _routes, so findRoute() still reports a miss as null and go() and push()
    // substitute this route themselves.
    _notFound = std::make_unique<Route>();
    _notFound->factory = std::move(factory);
}

const Router::Route *Router::findRoute(const QString &location, RouteMatch *match) const
{
    const QStringList segments = segmentsOf(pathOf(location));
    // The first match in registration order wins, so a literal pattern has to be added before a
    // parameter pattern of the same length that would also match.
    for (const auto &route : _routes) {
        if (route->segments.size() != segments.size()) {
            continue;
        }
        QHash<QString, QString> parameters;
        bool matches = true;
        for (qsizetype i = 0; i < segments.size() && matches; ++i) {
            const QString &expected = route->segments[i];
            if (expected.startsWith(u':')) {
                parameters.insert(expected.mid(1), decodeUriComponent(segments[i]));
            } else {
                // Literal segments are compared as written, case-sensitively and without decoding.
                matches = expected == segments[i];
            }
        }
        if (matches) {
            if (match) {
                *match = RouteMatch{route->pattern, location, parameters};
            }
            return route.get();
        }
    }
    // A miss still passes on the location, with an empty pattern, for the not-found screen to use.
    if (match) {
        *match = RouteMatch{QString(), location, {}};
    }
    return nullptr;
}

std::optional<RouteMatch> Router::match(const QString &location) const
{
    RouteMatch result;
    if (!findRoute(location, &result)) {
        return std::nullopt;
    }
    return result;
}

// Never returns null: a missing route, a missing factory or a factory that returns null gives a
// blank widget, so callers use the result unchecked.
QWidget *Router::build(const Route *route, const RouteMatch &match, QStackedWidget *stack) const
{
    QWidget *page = route && route->factory ? route->factory(match, stack) : nullptr;
    return page ? page : new QWidget(stack);
}

void Router::start(const QString &initialLocation, InitialPage initialPage)
{
    Q_ASSERT(!_root);
    _root = new QStackedWidget;
    _root->setObjectName(QStringLiteral("router-root"));
    _root->setProperty(routerProperty, QVariant::fromValue<QObject *>(this));

    _shell->_container = new QStackedWidget;
    _shell->_container->setObjectName(QStringLiteral("shell-branches"));
    // The container and its stacks exist before the shell factory runs, so the factory can put
    // them into its own layout.
    for (auto &branch : _branches) {
        branch.stack = new QStackedWidget;
        _shell->_container->addWidget(branch.stack);
    }
    _shellWidget = _shellFactory ? _shellFactory(*_shell) : _shell->_container;
    _root->addWidget(_shellWidget);

    RouteMatch match;
    const Route *route = findRoute(initialLocation, &match);
    // Only branch locations can be deferred; a detail or unknown location is built at once. The
    // index is set here directly, without currentIndexChanged.
    if (initialPage == InitialPage::Defer && route && route->branch >= 0) {
        // The destination shows as selected; its page comes with buildInitialPage().
        _pendingLocation = initialLocation;
        _shell->_current = route->branch;
        _shell->_container->setCurrentIndex(route->branch);
        notifyLocation();
        return;
    }
    go(initialLocation);
}

void Router::buildInitialPage()
{
    // The pending location is cleared before go() runs, because go() calls this method first and
    // would otherwise recurse without end.
    if (const std::optional<QString> location = std::exchange(_pendingLocation, std::nullopt)) {
        go(*location);
    }
}

QWidget *Router::rootWidget() const
{
    return _root;
}

Router *Router::of(const QWidget *widget)
{
    // Finds a router only for widgets already inside its root widget's tree; the nearest root
    // upwards wins.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(routerProperty);
        if (value.isValid()) {
            return qobject_cast<Router *>(value.value<QObject *>());
        }
    }
    return nullptr;
}

QString Router::location() const
{
    // A deferred page counts as shown already; after that, the top root page hides whatever the
    // branch holds.
    if (_pendingLocation) {
        return *_pendingLocation;
    }
    if (!_rootPages.isEmpty()) {
        return _rootPages.last().location;
    }
    const int current = _shell->currentIndex();
    if (current < 0 || current >= _branches.size() || _branches[current].pages.isEmpty()) {
        return {};
    }
    return _branches[current].pages.last().location;
}

QWidget *Router::currentPage() const
{
    if (!_rootPages.isEmpty()) {
        return _rootPages.last().widget;
    }
    const int current = _shell->currentIndex();
    if (current < 0 || current >= _branches.size() || _branches[current].pages.isEmpty()) {
        return nullptr;
    }
    return _branches[current].pages.last().widget;
}

void Router::ensureBranchBuilt(int index)
{
    Branch &branch = _branches[index];
    if (!branch.pages.isEmpty()) {
        return;
    }
    // Each branch builds its screen on its first visit and keeps it.
    const Route *route = _branchRoutes[index];
    // The root page is recorded under its pattern, so going to "/planner?x=1" makes location()
    // return "/planner".
    const RouteMatch match{route->pattern, route->pattern, {}};
    QWidget *page = build(route, match, branch.stack);
    branch.stack->addWidget(page);
    branch.pages.append(Page{route->pattern, route, page});
}

// Leaves root pages in place; go() and push() clear them before they come here. The caller must
// ensure that a page it wants in the branch is pushed afterwards.
void Router::showBranch(int index, bool reset)
{
    if (index < 0 || index >= _branches.size()) {
        return;
    }
    // A deferred start is completed first, so it cannot run later and undo this switch.
    buildInitialPage();
    ensureBranchBuilt(index);
    Branch &branch = _branches[index];
    if (reset) {
        while (branch.pages.size() > 1) {
            const Page page = branch.pages.takeLast();
            if (page.widget) {
                branch.stack->removeWidget(page.widget);
                // removeWidget() does not delete the page. Deferring the deletion lets a page
                // trigger its own removal from one of its event handlers.
                page.widget->deleteLater();
            }
        }
        branch.stack->setCurrentWidget(branch.pages.first().widget);
    }
    const bool changed = index != _shell->_current;
    _shell->_current = index;
    _shell->_container->setCurrentIndex(index);
    if (changed) {
        Q_EMIT _shell->currentIndexChanged(index);
    }
    // Sent on each reset, even when the branch was already at its root page.
    if (reset) {
        Q_EMIT _shell->branchReset(index);
    }
    notifyLocation();
}

void Router::resetBranchTo(int index, const Route *route, const RouteMatch &match)
{
    showBranch(index, true);
    // showBranch() has already left just the root page, so a branch's inner route ends up as
    // exactly two pages: root and target.
    if (route && !route->branchRoot) {
        pushBranchPage(route, match);
    }
}

void Router::clearRootPages(bool animate)
{
    if (_rootPages.isEmpty()) {
        return;
    }
    const Page top = _rootPages.last();
    if (animate && top.route) {
        // Only the top page is seen leaving; those below it vanish with it, since the transition
        // goes straight to the shell.
        runPageTransition(_root, _shellWidget, top.route->transition, false);
    } else {
        _root->setCurrentWidget(_shellWidget);
    }
    for (const Page &page : std::as_const(_rootPages)) {
        if (page.widget) {
            _root->removeWidget(page.widget);
            page.widget->deleteLater();
        }
    }
    _rootPages.clear();
}

void Router::pushRootPage(const Route *route, const RouteMatch &match)
{
    QWidget *page = build(route, match, _root);
    page->setAutoFillBackground(true); // opaque: nothing of the shell shows through
    _root->addWidget(page);
    _rootPages.append(Page{match.location, route, page});
    runPageTransition(_root, page, route ? route->transition : PageTransition::none(), true);
}

// Expects the branch's root page to be built, which both callers ensure through showBranch();
// otherwise this page would become the first one, which pop() never removes.
void Router::pushBranchPage(const Route *route, const RouteMatch &match)
{
    Branch &branch = _branches[route->branch];
    QWidget *page = build(route, match, branch.stack);
    branch.stack->addWidget(page);
    branch.pages.append(Page{match.location, route, page});
    runPageTransition(branch.stack, page, route->transition, true);
}

void Router::go(const QString &location)
{
    buildInitialPage();
    RouteMatch match;
    const Route *route = findRoute(location, &match);
    if (route && route->branch >= 0) {
        clearRootPages(true);
        resetBranchTo(route->branch, route, match);
        notifyLocation();
        return;
    }
    // A detail page (or the not-found page) alone above the shell.
    const QVector<Page> previous = _rootPages;
    _rootPages.clear();
    // Fills the shell underneath, so that popping the lone page uncovers a real screen.
    ensureBranchBuilt(_shell->currentIndex());
    pushRootPage(route ? route : _notFound.get(), match);
    // Lets pop() lead to the route's upLocation, as no earlier page lies beneath; a page added by
    // push() does not get this mark.
    _rootPages.last().openedAlone = true;
    for (const Page &page : previous) {
        if (page.widget) {
            _root->removeWidget(page.widget);
            page.widget->deleteLater();
        }
    }
    notifyLocation();
}

void Router::push(const QString &location)
{
    buildInitialPage();
    RouteMatch match;
    const Route *route = findRoute(location, &match);
    if (route && route->branchRoot) {
        go(location); // a destination is shown, not stacked
        return;
    }
    if (route && route->branch >= 0) {
        // Not animated, because the pushed page runs its own transition.
        clearRootPages(false);
        showBranch(route->branch, false);
        pushBranchPage(route, match);
    } else {
        pushRootPage(route ? route : _notFound.get(), match);
    }
    notifyLocation();
}

bool Router::canPop() const
{
    if (!_rootPages.isEmpty()) {
        // True even for a lone root page: pop() then goes to its upLocation or uncovers the shell.
        return true;
    }
    return _shell->branchDepth(_shell->currentIndex()) > 1;
}

void Router::pop()
{
    if (_rootPages.size() == 1 && _rootPages.last().openedAlone && _rootPages.last().route
        && !_rootPages.last().route->upLocation.isEmpty()) {
        // The reference passed stays valid while go() empties _rootPages, because the string
        // belongs to the route and not to the page.
        go(_rootPages.last().route->upLocation);
        return;
    }
    if (!_rootPages.isEmpty()) {
        // Taken off the list first, so that last() below is the page to uncover; the widget stays
        // in the stack until its snapshot is taken.
        const Page top = _rootPages.takeLast();
        QWidget *beneath = _rootPages.isEmpty() ? _shellWidget : _rootPages.last().widget.data();
        runPageTransition(_root, beneath, top.route ? top.route->transition : PageTransition::none(), false);
        if (top.widget) {
            _root->removeWidget(top.widget);
            top.widget->deleteLater();
        }
        notifyLocation();
        return;
    }
    Branch &branch = _branches[_shell->currentIndex()];
    // The branch's root page is never popped.
    if (branch.pages.size() <= 1) {
        return;
    }
    const Page top = branch.pages.takeLast();
    runPageTransition(branch.stack, branch.pages.last().widget, top.route->transition, false);
    if (top.widget) {
        branch.stack->removeWidget(top.widget);
        top.widget->deleteLater();
    }
    notifyLocation();
}

void Router::notifyLocation()
{
    const QString current = location();
    // Pushing "/recipes/7" on top of "/recipes/7" adds a page but emits nothing, as the location
    // text is unchanged.
    if (current != _lastLocation) {
        _lastLocation = current;
        Q_EMIT locationChanged(current);
    }
}
