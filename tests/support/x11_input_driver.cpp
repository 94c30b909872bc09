#include "support/x11_input_driver.h"

#include "support/window_driver.h"

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMetaEnum>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <cstdlib>
#include <cstring>

// The X11 headers name their event types with macros that hide Qt's names.
namespace {
constexpr QEvent::Type qtKeyRelease = QEvent::KeyRelease;
constexpr QEvent::Type qtExpose = QEvent::Expose;
constexpr QEvent::Type qtNoEvent = QEvent::None;
} // namespace

// Xlib's macros (None, Bool, KeyPress, ...) stay inside this file.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace x11_input {

namespace {

// How long one piece of input may take to reach the application.
constexpr int inputArrivalMs = 10'000;
// A single-shot timer due within this is part of the change under way (a
// deferred layout, a short debounce); one due later (a message's time to
// go) is not waited for.
constexpr int dueSoonMs = 250;
// Idle turns of the event loop in a row that make the windows quiet.
constexpr int quietTurns = 3;
// How long the windows may take to come quiet.
constexpr int settleMs = 20'000;

// Counts the releases of buttons and keys as the X server delivers them to
// this process, so a step knows its input has arrived before it goes on.
class ReleaseCounter final : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType == "xcb_generic_event_t") {
            // The first byte of an xcb event is its type (the top bit marks
            // a sent event): 3 is a key release, 5 a button release, and 35
            // an extension's event, whose own type is the 16 bits at byte 8:
            // the pointer comes through the XInput 2 extension, where 3 and
            // 5 mean the same.
            const auto *bytes = static_cast<const std::uint8_t *>(message);
            std::uint8_t type = bytes[0] & 0x7f;
            if (type == 35) {
                std::uint16_t extensionType = 0;
                std::memcpy(&extensionType, bytes + 8, sizeof extensionType);
                type = extensionType == 3 || extensionType == 5 ? static_cast<std::uint8_t>(extensionType) : 0;
            }
            if (type == 3 || type == 5) {
                ++releases;
            }
        }
        return false;
    }

    quint64 releases = 0;
};

// Counts the key releases Qt hands to this process's windows. The window
// system's events are queued between reading them from the server and
// handing them to a window, so a key whose release the server delivered may
// not have reached the focused control yet.
class KeyDeliveryCounter final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == qtKeyRelease && watched->isWindowType() && event->spontaneous()) {
            ++releases;
        }
        return false;
    }

    quint64 releases = 0;
};

// This process's own connection to the X server, for the XTest input.
struct Server
{
    Display *display = nullptr;
    bool xtest = false;
    ReleaseCounter counter;
    KeyDeliveryCounter keys;
    quint64 sent = 0;
    quint64 keysSent = 0;
    // The last press, so a click soon after at the same spot is not taken
    // for the second half of a double click (a hand never lands twice on
    // the same pixel anyway).
    QPoint lastPress{-1000, -1000};
    QElapsedTimer sinceLastPress;

    Server()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            return;
        }
        display = XOpenDisplay(nullptr);
        if (!display) {
            return;
        }
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        xtest = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
        qApp->installNativeEventFilter(&counter);
        qApp->installEventFilter(&keys);
    }
    ~Server()
    {
        if (display) {
            if (qApp) {
                qApp->removeNativeEventFilter(&counter);
                qApp->removeEventFilter(&keys);
            }
            XCloseDisplay(display);
        }
    }
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;
};

Server &server()
{
    static Server instance;
    return instance;
}

// Turns the event loop once: what the window system delivered so far is handled.
void turnLoop()
{
    bool turned = false;
    QTimer::singleShot(0, qApp, [&turned] { turned = true; });
    runUntil([&] { return turned; }, inputArrivalMs);
}

// Waits until the server delivered every release sent so far.
void awaitDelivery(const char *what)
{
    Server &x = server();
    XSync(x.display, False);
    EXPECT_TRUE(runUntil([&] { return x.counter.releases >= x.sent; }, inputArrivalMs))
        << what << " never reached the application (no window under the pointer or with the keyboard?)";
    EXPECT_TRUE(runUntil([&] { return x.keys.releases >= x.keysSent; }, inputArrivalMs))
        << what << " reached the application but not its window";
    // A release that never came is not waited for again.
    x.counter.releases = std::max(x.counter.releases, x.sent);
    x.keys.releases = std::max(x.keys.releases, x.keysSent);
    turnLoop();
}

bool ready()
{
    QString why;
    const bool ok = available(&why);
    EXPECT_TRUE(ok) << why.toStdString();
    return ok;
}

QPoint onServer(const QWidget *widget, const QPoint &local)
{
    const QPoint global = widget->mapToGlobal(local);
    const qreal ratio = widget->devicePixelRatioF();
    return {qRound(global.x() * ratio), qRound(global.y() * ratio)};
}

void moveTo(const QPoint &serverPoint)
{
    XTestFakeMotionEvent(server().display, -1, serverPoint.x(), serverPoint.y(), CurrentTime);
}

void pressAndRelease(unsigned int button)
{
    Server &x = server();
    XTestFakeButtonEvent(x.display, button, True, CurrentTime);
    XTestFakeButtonEvent(x.display, button, False, CurrentTime);
    ++x.sent;
    awaitDelivery("a click");
}

// The scroll bar a person would turn with the wheel to move `target` along
// `orientation` into `area`'s view: the distance to move it (negative: back).
int distanceOutOfView(const QAbstractScrollArea *area, const QWidget *target, Qt::Orientation orientation)
{
    const QWidget *viewport = area->viewport();
    const QRect inViewport(target->mapTo(viewport, QPoint(0, 0)), target->size());
    const bool vertical = orientation == Qt::Vertical;
    const int start = vertical ? inViewport.top() : inViewport.left();
    const int length = vertical ? inViewport.height() : inViewport.width();
    const int room = vertical ? viewport->height() : viewport->width();
    if (start < 0) {
        return start;
    }
    if (start + std::min(length, room) > room) {
        return start + std::min(length, room) - room;
    }
    return 0;
}

// Brings `target` into view in every scroll area around it, innermost first,
// with the wheel over that area's scroll bar (or its edge when it shows none).
void scrollIntoView(QWidget *target)
{
    const QPointer<QWidget> guard(target);
    for (QWidget *up = target->parentWidget(); up && guard; up = up->parentWidget()) {
        const QPointer<QAbstractScrollArea> area = qobject_cast<QAbstractScrollArea *>(up);
        if (!area || !area->viewport()->isAncestorOf(target)) {
            continue;
        }
        // Whether the control is still on that page at each notch: it may
        // leave it (or the page go) between two turns.
        const auto onPage = [&] { return guard && area && area->viewport()->isAncestorOf(guard); };
        for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
            for (int turn = 0; turn < 400 && onPage(); ++turn) {
                QScrollBar *bar = orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
                const int distance = distanceOutOfView(area, target, orientation);
                if (distance == 0) {
                    break;
                }
                const int before = bar->value();
                QWidget *over = bar->isVisible() ? static_cast<QWidget *>(bar) : area->viewport();
                const QPoint edge = bar->isVisible()
                                        ? bar->rect().center()
                                        : (orientation == Qt::Vertical
                                               ? QPoint(over->width() - 2, over->height() / 2)
                                               : QPoint(over->width() / 2, over->height() - 2));
                moveTo(onServer(over, edge));
                // Buttons 4 and 5 turn the wheel up and down, 6 and 7 sideways.
                const bool back = distance < 0;
                const unsigned int button = orientation == Qt::Vertical ? (back ? 4 : 5) : (back ? 6 : 7);
                const QPointer<QScrollBar> turned(bar);
                pressAndRelease(button);
                runUntil([&] { return !turned || turned->value() != before; }, 2'000);
                if (!turned || turned->value() == before) {
                    break; // at the end of its range
                }
            }
        }
        if (!onPage()) {
            return; // what lay around it is no longer there to walk up
        }
    }
}

struct KeyStroke
{
    KeySym symbol = NoSymbol;
    bool shift = false;
};

KeySym symbolOf(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Space: return XK_space;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_PageDown: return XK_Next;
    default:
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            return XK_a + (key - Qt::Key_A);
        }
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            return XK_0 + (key - Qt::Key_0);
        }
        return NoSymbol;
    }
}

void sendKey(KeyCode code, const QList<KeySym> &held)
{
    Server &x = server();
    QList<KeyCode> modifiers;
    for (const KeySym symbol : held) {
        modifiers.append(XKeysymToKeycode(x.display, symbol));
    }
    for (const KeyCode modifier : modifiers) {
        XTestFakeKeyEvent(x.display, modifier, True, CurrentTime);
    }
    XTestFakeKeyEvent(x.display, code, True, CurrentTime);
    XTestFakeKeyEvent(x.display, code, False, CurrentTime);
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it) {
        XTestFakeKeyEvent(x.display, *it, False, CurrentTime);
    }
    x.sent += 1 + modifiers.size();
    x.keysSent += 1 + modifiers.size();
}

} // namespace

bool available(QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why) {
            *why = reason;
        }
        return false;
    };
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return fail(QStringLiteral("the windows show on the %1 platform, not on an X server (xcb)")
                        .arg(QGuiApplication::platformName()));
    }
    if (!server().display) {
        return fail(QStringLiteral("no connection to the X server of DISPLAY=%1").arg(qEnvironmentVariable("DISPLAY")));
    }
    if (!server().xtest) {
        return fail(QStringLiteral("the X server has no XTest extension"));
    }
    return true;
}

namespace {

// The objects of the hand's own waits under way, whose events are no work
// of the windows.
QList<const QObject *> &ownObjects()
{
    static QList<const QObject *> objects;
    return objects;
}

} // namespace

bool runUntil(const std::function<bool()> &condition, int ms)
{
    if (condition()) {
        return true;
    }
    const QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QTimer poll;
    ownObjects() << &loop << &poll;
    const auto forget = qScopeGuard([&] {
        ownObjects().removeOne(&loop);
        ownObjects().removeOne(&poll);
    });
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired()) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return condition();
}

namespace {

// Counts the events that show the windows at work: a layout, a paint, a
// move or resize, a widget shown or hidden, a deferred call or deletion, a
// timer, and names the last of them. Events for `own` (the quiet wait's own
// objects) are not counted.
class WorkWatch final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!own.contains(watched) && !ownObjects().contains(watched) && isWork(event->type())) {
            ++events;
            last = event->type();
            lastFor =
                QString::fromLatin1(watched->metaObject()->className()) + QLatin1Char(' ') + watched->objectName();
        }
        return false;
    }

    static bool isWork(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MetaCall:
        case QEvent::Timer:
        case QEvent::DeferredDelete:
        case QEvent::LayoutRequest:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Paint:
        case qtExpose:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::PolishRequest:
            return true;
        default:
            return false;
        }
    }

    QList<const QObject *> own;
    quint64 events = 0;
    QEvent::Type last = qtNoEvent;
    QString lastFor;
};

// What of `root` and its children keeps it at work.
QString busyIn(const QObject *root)
{
    for (const QAbstractAnimation *animation : root->findChildren<QAbstractAnimation *>()) {
        if (animation->state() == QAbstractAnimation::Running) {
            return QStringLiteral("an animation of %1 runs").arg(
                QString::fromLatin1(animation->parent() ? animation->parent()->metaObject()->className() : "nothing"));
        }
    }
    for (const QTimer *timer : root->findChildren<QTimer *>()) {
        if (timer->isActive() && timer->isSingleShot() && timer->remainingTime() <= dueSoonMs) {
            return QStringLiteral("a timer of %1 is about to fire").arg(
                QString::fromLatin1(timer->parent() ? timer->parent()->metaObject()->className() : "nothing"));
        }
    }
    return {};
}

} // namespace

QString busyWith(const QWidget *window)
{
    // A timer set with QTimer::singleShot() is a child of the event
    // dispatcher of its thread.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (QObject *shot : dispatcher ? dispatcher->children() : QObjectList()) {
        if (!shot->inherits("QSingleShotTimer")) {
            continue;
        }
        for (const QAbstractEventDispatcher::TimerInfo &info : dispatcher->registeredTimers(shot)) {
            if (dispatcher->remainingTime(info.timerId) <= dueSoonMs) {
                return QStringLiteral("a single-shot timer is about to fire");
            }
        }
    }
    if (QString busy = busyIn(qApp); !busy.isEmpty()) {
        return busy;
    }
    for (QWidget *each : QApplication::topLevelWidgets()) {
        if (!each->isVisible()) {
            continue;
        }
        if (QString busy = busyIn(each); !busy.isEmpty()) {
            return busy;
        }
    }
    // What the window worked in shows at work; another one may show a
    // progress circle all the while (a button busy while the file dialog
    // it opened is open).
    const QWidget *worked = window ? window : QApplication::activeWindow();
    for (QWidget *each : QApplication::topLevelWidgets()) {
        if (each->isVisible() && (!worked || each == worked)) {
            if (QString work = window_driver::screenWork(each); !work.isEmpty()) {
                return work;
            }
        }
    }
    return {};
}

bool settle(int ms, const QWidget *window)
{
    // The window may close meanwhile: the active one is looked at then.
    const QPointer<const QWidget> worked(window);
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) {
        return true;
    }
    // What the server sends from the requests made so far (an exposure, a
    // new size) is on its way to the application before the wait starts.
    if (server().display) {
        XSync(server().display, False);
    }
    QEventLoop loop;
    QObject waker;
    QTimer poll;
    QTimer deadline;
    WorkWatch work;
    work.own = {&loop, &waker, &poll, &deadline};
    qApp->installEventFilter(&work);
    int quiet = 0;
    quint64 seen = 0;
    QString busy;
    // Each time the loop is about to wait for events (nothing posted is left
    // and no timer is due), the windows are looked at: quiet when nothing was
    // handled since the last such turn and nothing of busyWith() is under
    // way. A quiet turn wakes the loop for the next one at once.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &waker, [&] {
        busy = busyWith(worked);
        if (busy.isEmpty() && work.events != seen) {
            const QString type = QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(work.last));
            busy = QStringLiteral("a %1 event for %2 was handled").arg(type, work.lastFor);
        }
        seen = work.events;
        quiet = busy.isEmpty() ? quiet + 1 : 0;
        if (quiet >= quietTurns) {
            loop.quit();
        } else if (quiet > 0) {
            QCoreApplication::postEvent(&waker, new QEvent(QEvent::User));
        }
    });
    // What ends the work (a decode done on another thread) may wake nothing.
    poll.start(5);
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(ms);
    loop.exec();
    qApp->removeEventFilter(&work);
    const bool settled = quiet >= quietTurns;
    EXPECT_TRUE(settled) << "the windows never came quiet: " << busy.toStdString();
    return settled;
}

QWidget *visible(const QString &key, bool prefix)
{
    for (QWidget *topLevel : QApplication::topLevelWidgets()) {
        QList<QWidget *> candidates{topLevel};
        candidates += topLevel->findChildren<QWidget *>();
        for (QWidget *candidate : candidates) {
            const QString name = candidate->objectName();
            if ((prefix ? name.startsWith(key) : name == key) && candidate->isVisible()) {
                return candidate;
            }
        }
    }
    return nullptr;
}

QWidget *waitVisible(const QString &key, bool prefix)
{
    QWidget *found = nullptr;
    runUntil([&] { return (found = visible(key, prefix)) != nullptr; });
    EXPECT_NE(found, nullptr) << key.toStdString() << " never showed";
    return found;
}

bool reachable(const QWidget *target)
{
    if (!target->isVisible()) {
        return false;
    }
    QWidget *hit = QApplication::widgetAt(target->mapToGlobal(target->rect().center()));
    return hit && (hit == target || target->isAncestorOf(hit));
}

namespace {

// Watches what a widget itself received of a click; it outlives the widget,
// which the click may close.
class ClickWatch final : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        pressed = pressed || event->type() == QEvent::MouseButtonPress;
        released = released || event->type() == QEvent::MouseButtonRelease;
        return false;
    }
    bool pressed = false;
    bool released = false;
};

QRect placeOnScreen(const QWidget *widget)
{
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

std::string describe(const QWidget *widget)
{
    if (!widget) {
        return "nothing of this application";
    }
    const QString name = widget->objectName();
    return (QString::fromLatin1(widget->metaObject()->className())
            + (name.isEmpty() ? QString() : QLatin1Char(' ') + name))
        .toStdString();
}

std::string describe(const QRect &place)
{
    return "(" + std::to_string(place.x()) + ", " + std::to_string(place.y()) + ") " + std::to_string(place.width())
           + "x" + std::to_string(place.height());
}

// What stops the pointer at `global` from landing on `target`: empty when
// it lands on it (or on a widget inside it).
std::string obstacleAt(const QWidget *target, const QPoint &global)
{
    if (!target->isVisible()) {
        return "it is hidden";
    }
    QWidget *hit = QApplication::widgetAt(global);
    if (hit && (hit == target || target->isAncestorOf(hit))) {
        return {};
    }
    for (const QWidget *up = target->parentWidget(); up; up = up->parentWidget()) {
        if (!placeOnScreen(up).contains(global)) {
            return "it lies outside the view of " + describe(up) + " there";
        }
    }
    return "it is covered there by " + describe(hit);
}

// Where a hand aims at a control: the point on the server, the control's
// place on the screen then.
struct Aim
{
    QPointer<QWidget> target;
    QPoint local;
    QPoint global;
    QRect place;
};

// Lets the windows come quiet with `target` scrolled into view and aims at
// it at `local`; fails the step, naming what stands in the way, when it
// cannot be reached there.
std::optional<Aim> aimAt(QWidget *target, QPoint local)
{
    if (!ready()) {
        return std::nullopt;
    }
    const QPointer<QWidget> guard(target);
    const std::string name = describe(target);
    settle(settleMs, target->window());
    if (guard) {
        scrollIntoView(guard);
        settle(settleMs, guard->window());
    }
    if (!guard) {
        ADD_FAILURE() << name << " went before it was aimed at";
        return std::nullopt;
    }
    Server &x = server();
    // A press soon after another one near it would make a double click.
    const int near = QGuiApplication::styleHints()->mouseDoubleClickDistance() + 2;
    if (x.sinceLastPress.isValid()
        && x.sinceLastPress.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100
        && (onServer(target, local) - x.lastPress).manhattanLength() <= near) {
        const QPoint aside = local + QPoint(near, near / 2);
        local = target->rect().contains(aside) ? aside : local - QPoint(near, near / 2);
    }
    // What stays over the page (a bar along its edge) is scrolled away from
    // it, a notch at a time towards the middle of the page, as a person
    // brings it out before aiming. The scroll area around it is looked up
    // again at each notch: a control held at an edge of the view may leave
    // the page between two turns.
    const auto pageAround = [&]() -> QAbstractScrollArea * {
        for (QWidget *up = guard ? guard->parentWidget() : nullptr; up; up = up->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(up);
            if (area && area->viewport()->isAncestorOf(guard)) {
                return area;
            }
        }
        return nullptr;
    };
    const auto covered = [&] {
        return guard && guard->isVisible() && !obstacleAt(guard, guard->mapToGlobal(local)).empty();
    };
    for (int notch = 0; covered() && notch < 10; ++notch) {
        QAbstractScrollArea *page = pageAround();
        if (!page) {
            break;
        }
        const int middle = page->viewport()->height() / 2;
        const bool below = guard->mapTo(page->viewport(), local).y() > middle;
        QScrollBar *bar = page->verticalScrollBar();
        QWidget *over = bar->isVisible() ? static_cast<QWidget *>(bar) : page->viewport();
        moveTo(onServer(over, bar->isVisible() ? bar->rect().center() : QPoint(over->width() - 2, middle)));
        pressAndRelease(below ? 5 : 4);
        settle(settleMs, guard ? guard->window() : nullptr);
    }
    if (!guard) {
        ADD_FAILURE() << name << " went before it was aimed at";
        return std::nullopt;
    }
    const Aim aim{guard, local, target->mapToGlobal(local), placeOnScreen(target)};
    if (const std::string obstacle = obstacleAt(target, aim.global); !obstacle.empty()) {
        ADD_FAILURE() << name << " at " << describe(aim.place) << " cannot be reached at (" << aim.global.x() << ", "
                      << aim.global.y() << "): " << obstacle;
        return std::nullopt;
    }
    return aim;
}

// Whether the control aimed at still stands where it stood and under the
// pointer; fails the step, naming what changed `when`, otherwise.
bool stillThere(const Aim &aim, const std::string &name, const char *when, bool reachable = true)
{
    if (!aim.target) {
        ADD_FAILURE() << name << " went " << when;
        return false;
    }
    const QRect now = placeOnScreen(aim.target);
    if (now != aim.place) {
        ADD_FAILURE() << name << " moved " << when << " from " << describe(aim.place) << " to " << describe(now);
        return false;
    }
    if (reachable) {
        if (const std::string obstacle = obstacleAt(aim.target, aim.global); !obstacle.empty()) {
            ADD_FAILURE() << name << " at " << describe(aim.place) << " cannot be reached " << when << " at ("
                          << aim.global.x() << ", " << aim.global.y() << "): " << obstacle;
            return false;
        }
    }
    return true;
}

// Moves the pointer to where `aim` points and lets the windows come quiet
// (a control lit under the pointer); whether the control is still there.
bool pointAt(const Aim &aim, const std::string &name)
{
    moveTo(onServer(aim.target, aim.local));
    XSync(server().display, False);
    settle(settleMs, aim.target->window());
    return stillThere(aim, name, "between the aim and the press");
}

// Clicks `target` at `local`; whether it received the click (false when it
// went before the button was released on it, or the click was not made).
bool clickOn(QWidget *target, const QPoint &local)
{
    const std::string name = describe(target);
    const std::optional<Aim> aim = aimAt(target, local);
    if (!aim || !pointAt(*aim, name)) {
        return false;
    }
    Server &x = server();
    ClickWatch watch;
    aim->target->installEventFilter(&watch);
    const QPoint at = onServer(aim->target, aim->local);
    x.lastPress = at;
    x.sinceLastPress.start();
    XTestFakeButtonEvent(x.display, Button1, True, CurrentTime);
    XSync(x.display, False);
    EXPECT_TRUE(runUntil([] { return QGuiApplication::mouseButtons() & Qt::LeftButton; }, inputArrivalMs))
        << "the press on " << name << " never reached the application";
    // A person's button stays down a moment: what the press started (the
    // focus leaving a field, a line of error under it) comes to rest, and
    // the release lands where the pointer is then.
    settle(settleMs, aim->target ? aim->target->window() : nullptr);
    if (aim->target) {
        stillThere(*aim, name, "while the button was down on it", false);
    }
    XTestFakeButtonEvent(x.display, Button1, False, CurrentTime);
    ++x.sent;
    awaitDelivery("a click");
    if (aim->target) {
        aim->target->removeEventFilter(&watch);
    }
    return watch.released;
}

} // namespace

void clickAt(QWidget *target, const QPoint &local)
{
    clickOn(target, local);
}

void click(QWidget *target, Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        clickAt(target, target->rect().center());
        return;
    }
    const std::string name = describe(target);
    const std::optional<Aim> aim = aimAt(target, target->rect().center());
    if (!aim || !pointAt(*aim, name)) {
        return;
    }
    pressAndRelease(button == Qt::RightButton ? Button3 : Button2);
}

void click(const QString &key, bool prefix)
{
    settle();
    QPointer<QWidget> target;
    const bool shown = runUntil([&] {
        target = visible(key, prefix);
        return target && target->isEnabled();
    });
    ASSERT_TRUE(shown && target) << key.toStdString() << " never showed enabled";
    clickOn(target, target->rect().center());
}

void doubleClick(QWidget *target)
{
    const std::string name = describe(target);
    const std::optional<Aim> aim = aimAt(target, target->rect().center());
    if (!aim || !pointAt(*aim, name)) {
        return;
    }
    Server &x = server();
    x.lastPress = onServer(aim->target, aim->local);
    x.sinceLastPress.start();
    // Both clicks go to the server at once, the second a moment after the
    // first on the server's own clock, as a person's double click comes
    // whatever the application is doing: it is a double click however slow
    // the machine, and the application meets the second click where the
    // pointer still is, after whatever the first did by then.
    constexpr unsigned long secondClickAfterMs = 100;
    XTestFakeButtonEvent(x.display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(x.display, Button1, False, CurrentTime);
    XTestFakeButtonEvent(x.display, Button1, True, secondClickAfterMs);
    XTestFakeButtonEvent(x.display, Button1, False, CurrentTime);
    x.sent += 2;
    awaitDelivery("a double click");
}

void hover(QWidget *target)
{
    const std::string name = describe(target);
    if (const std::optional<Aim> aim = aimAt(target, target->rect().center())) {
        pointAt(*aim, name);
    }
}

void press(QWidget *target, const QPoint &local)
{
    if (!ready()) {
        return;
    }
    Server &x = server();
    const QPoint at = onServer(target, local);
    moveTo(at);
    x.lastPress = at;
    x.sinceLastPress.start();
    XTestFakeButtonEvent(x.display, Button1, True, CurrentTime);
    XSync(x.display, False);
    EXPECT_TRUE(runUntil([] { return QGuiApplication::mouseButtons() & Qt::LeftButton; }, inputArrivalMs))
        << "the press never reached the application";
    turnLoop();
}

void release()
{
    if (!ready()) {
        return;
    }
    Server &x = server();
    XTestFakeButtonEvent(x.display, Button1, False, CurrentTime);
    ++x.sent;
    awaitDelivery("a release");
}

void wheel(QWidget *target, int notches)
{
    if (!ready()) {
        return;
    }
    moveTo(onServer(target, target->rect().center()));
    for (int i = 0; i < std::abs(notches); ++i) {
        pressAndRelease(notches > 0 ? 5 : 4);
    }
}

namespace {

// Lets the windows come quiet before a key; false, failing the step, when
// the control with the keyboard is disabled and so would take no key.
bool focusTakesKeys(const char *what)
{
    settle();
    const QWidget *focused = QApplication::focusWidget();
    if (focused && !focused->isEnabled()) {
        ADD_FAILURE() << what << " for " << describe(focused) << ", which is disabled";
        return false;
    }
    return true;
}

} // namespace

void key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!ready()) {
        return;
    }
    Server &x = server();
    const KeySym symbol = symbolOf(key);
    ASSERT_NE(symbol, static_cast<KeySym>(NoSymbol)) << "no key for " << key;
    const KeyCode code = XKeysymToKeycode(x.display, symbol);
    ASSERT_NE(code, 0) << "the keyboard map has no key for " << key;
    QList<KeySym> held;
    if (modifiers & Qt::ShiftModifier) {
        held << XK_Shift_L;
    }
    if (modifiers & Qt::ControlModifier) {
        held << XK_Control_L;
    }
    if (modifiers & Qt::AltModifier) {
        held << XK_Alt_L;
    }
    // Tab is the window's: it moves on from a disabled control too.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        settle();
    } else if (const std::string what = "the key " + QKeySequence(key | modifiers).toString().toStdString();
               !focusTakesKeys(what.c_str())) {
        return;
    }
    sendKey(code, held);
    awaitDelivery("a key");
}

void type(const QString &text)
{
    if (!ready()) {
        return;
    }
    if (!focusTakesKeys(("typing '" + text.toStdString() + "'").c_str())) {
        return;
    }
    Server &x = server();
    for (const QChar c : text) {
        KeySym symbol = c == u'\n' ? XK_Return : c == u'\t' ? XK_Tab : static_cast<KeySym>(c.unicode());
        if (c.unicode() >= 0x100) {
            symbol = 0x01000000 + c.unicode();
        }
        const KeyCode code = XKeysymToKeycode(x.display, symbol);
        ASSERT_NE(code, 0) << "the keyboard map has no key for U+" << std::hex << int(c.unicode());
        const bool shifted = XkbKeycodeToKeysym(x.display, code, 0, 0) != symbol &&
                             XkbKeycodeToKeysym(x.display, code, 0, 1) == symbol;
        sendKey(code, shifted ? QList<KeySym>{XK_Shift_L} : QList<KeySym>{});
    }
    awaitDelivery("typing");
}

void typeInto(const QString &key, const QString &text)
{
    click(key);
    QWidget *field = visible(key);
    ASSERT_NE(field, nullptr) << key.toStdString();
    ASSERT_TRUE(runUntil([&] { return field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()); }))
        << key.toStdString() << " took no keyboard focus from the click";
    x11_input::key(Qt::Key_A, Qt::ControlModifier);
    type(text);
}

QPoint pointer()
{
    if (!server().display) {
        return {};
    }
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    XQueryPointer(server().display, DefaultRootWindow(server().display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {rootX, rootY};
}

} // namespace x11_input
