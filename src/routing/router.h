#pragma once

#include "routing/page_transition.h"

#include <QHash>
#include <QObject>
#include <QStackedWidget>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;
class QWidget;
class Router;

// A location matched against a route: the route's pattern, the location as
// given, and the decoded path parameters (a missing one reads as "").
struct RouteMatch
{
    QString pattern;
    QString location;
    QHash<QString, QString> parameters;

    QString parameter(const QString &name) const { return parameters.value(name); }
};

// Builds the screen of a route for one matched location, as a child of
// `parent` (the page stack it shows in): made in its place, its widgets are
// styled once, not again when moved into the stack. The router owns the
// widget it returns (a page per location: another location, another page).
using ScreenFactory = std::function<QWidget *(const RouteMatch &match, QWidget *parent)>;

// The stateful navigation shell: one branch per top-level destination, each
// with its own page stack, all kept alive; one is current. The shell frame
// (AdaptiveHomeShell) places branchContainer() and drives goBranch().
class NavigationShell : public QObject
{
    Q_OBJECT
public:
    int branchCount() const;
    int currentIndex() const { return _current; }

    // Shows branch `index` as it was left; with `initialLocation` also pops
    // its stack back to the branch's own page.
    void goBranch(int index, bool initialLocation = false);

    QStackedWidget *branchContainer() const { return _container; }
    int branchDepth(int index) const;

Q_SIGNALS:
    void currentIndexChanged(int index);
    // The branch went back to its initial location.
    void branchReset(int index);

private:
    friend class Router;
    explicit NavigationShell(Router *router);

    Router *_router;
    QPointer<QStackedWidget> _container;
    int _current = 0;
};

// The application's router over Qt Widgets: the navigation shell with its
// branches on the bottom of a root page stack, detail pages pushed above it
// (covering the shell), and go / push / pop by location text.
//
// Set the table up first (addBranch in destination order, addRoute for
// detail routes, setShellFactory), then start() at the initial location and
// place rootWidget() in the window. Screens reach their router through
// Router::of(widget).
//
// A window that wants its frame on screen before the first screen is built
// starts with InitialPage::Defer and calls buildInitialPage() after its first
// paint: the shell shows the initial destination selected over an empty page
// until then. Any navigation builds a deferred page first.
class Router : public QObject
{
    Q_OBJECT
public:
    explicit Router(QObject *parent = nullptr);
    ~Router() override;

    // A top-level destination: its location and its screen.
    void addBranch(const QString &path, ScreenFactory factory);
    // A route above the shell ("/recipes/:recipeId"); ":name" segments are
    // parameters. Going back from a page of it opened alone, with nothing of
    // the person's own below it (by go(), as a start or a notification opens
    // it), goes to `upLocation` when one is given; otherwise, as from a page
    // pushed over another, it shows what lies below.
    void addRoute(const QString &pattern, const PageTransition &transition, ScreenFactory factory,
                  QString upLocation = {});
    // A route inside a branch: pushed onto that branch's own stack, so the
    // shell's navigation stays visible.
    void addBranchRoute(int branch, const QString &pattern, const PageTransition &transition,
                        ScreenFactory factory);
    // The frame around the branches.
    void setShellFactory(std::function<QWidget *(NavigationShell &shell)> factory);
    // The page for a location no route matches (a plain one by default).
    void setNotFoundFactory(ScreenFactory factory);

    enum class InitialPage { Build, Defer };
    // Deferring applies to destinations and their inner pages; a detail
    // location is built at once (it covers the shell).
    void start(const QString &initialLocation, InitialPage initialPage = InitialPage::Build);
    // Builds the deferred initial page; nothing when none is pending.
    void buildInitialPage();
    bool hasPendingInitialPage() const { return _pendingLocation.has_value(); }

    QWidget *rootWidget() const;
    NavigationShell &shell() const { return *_shell; }
    QWidget *shellWidget() const { return _shellWidget; }

    // The location of the page on top.
    QString location() const;
    // The page on top (a detail page, or the current branch's top page);
    // null while the initial page is deferred.
    QWidget *currentPage() const;
    // Pages above the shell.
    int rootDepth() const { return static_cast<int>(_rootPages.size()); }

    // Replaces the navigation with `location`: a branch location shows that
    // branch at its initial page; a detail location shows its page alone
    // above the shell.
    void go(const QString &location);
    // Opens `location` above the current page (the back action returns).
    void push(const QString &location);
    bool canPop() const;
    // Goes back from the page on top (see addRoute() for a page opened alone).
    void pop();

    // Matches a location against the table (exposed for tests and tools).
    std::optional<RouteMatch> match(const QString &location) const;

    // The router of the view tree `widget` belongs to (null outside one).
    static Router *of(const QWidget *widget);

Q_SIGNALS:
    void locationChanged(const QString &location);

private:
    friend class NavigationShell;

    struct Route
    {
        QString pattern;
        QStringList segments;
        PageTransition transition;
        ScreenFactory factory;
        int branch = -1; // -1: above the shell
        bool branchRoot = false;
        QString upLocation; // going back from a page of it opened alone
    };

    struct Page
    {
        QString location;
        const Route *route = nullptr;
        QPointer<QWidget> widget;
        bool openedAlone = false; // by go(): nothing of the person's own lies below it
    };

    struct Branch
    {
        QStackedWidget *stack = nullptr;
        QVector<Page> pages;
    };

    const Route *findRoute(const QString &location, RouteMatch *match) const;
    QWidget *build(const Route *route, const RouteMatch &match, QStackedWidget *stack) const;
    void ensureBranchBuilt(int index);
    void showBranch(int index, bool reset);
    void resetBranchTo(int index, const Route *route, const RouteMatch &match);
    void clearRootPages(bool animate);
    void pushRootPage(const Route *route, const RouteMatch &match);
    void pushBranchPage(const Route *route, const RouteMatch &match);
    void notifyLocation();

    std::vector<std::unique_ptr<Route>> _routes;
    std::vector<Route *> _branchRoutes;
    std::unique_ptr<Route> _notFound;
    std::function<QWidget *(NavigationShell &)> _shellFactory;

    NavigationShell *_shell = nullptr;
    QPointer<QStackedWidget> _root; // placed in (and usually owned by) a window
    QWidget *_shellWidget = nullptr;
    QVector<Branch> _branches;
    QVector<Page> _rootPages;
    std::optional<QString> _pendingLocation;
    QString _lastLocation;
};
