#include "support/x11_input_driver.h"

#include <QAbstractNativeEventFilter>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The X11 headers name their event types with macros that hide Qt's names.
namespace {
constexpr QEvent::Type qtKeyRelease = QEvent::KeyRelease;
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
// How long a control must keep its place on the screen before it is clicked.
constexpr int standingStillMs = 120;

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
        auto *area = qobject_cast<QAbstractScrollArea *>(up);
        if (!area || !area->viewport()->isAncestorOf(target)) {
            continue;
        }
        for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
            QScrollBar *bar = orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
            for (int turn = 0; turn < 400 && guard; ++turn) {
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
                pressAndRelease(button);
                runUntil([&] { return bar->value() != before; }, 2'000);
                if (bar->value() == before) {
                    break; // at the end of its range
                }
            }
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

bool runUntil(const std::function<bool()> &condition, int ms)
{
    if (condition()) {
        return true;
    }
    const QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QTimer poll;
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

// Watches whether a widget itself received the release of a click; it
// outlives the widget, which the click may close.
class ReleaseWatch final : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        released = released || event->type() == QEvent::MouseButtonRelease;
        return false;
    }
    bool released = false;
};

// Clicks `target` at `local`; whether it received the click (false when it
// went before the button was released on it).
bool clickOn(QWidget *target, const QPoint &local)
{
    if (!ready()) {
        return true;
    }
    const QPointer<QWidget> guard(target);
    scrollIntoView(target);
    if (!guard) {
        return false; // it went while it was scrolled to
    }
    QPoint point = local;
    Server &x = server();
    // A press soon after another one near it would make a double click.
    const int near = QGuiApplication::styleHints()->mouseDoubleClickDistance() + 2;
    if (x.sinceLastPress.isValid() &&
        x.sinceLastPress.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100 &&
        (onServer(target, point) - x.lastPress).manhattanLength() <= near) {
        const QPoint aside = point + QPoint(near, near / 2);
        point = target->rect().contains(aside) ? aside : point - QPoint(near, near / 2);
    }
    // What covers it now (a surface closing) may go first, as a person waits
    // for it; what stays over the page (a bar along its edge) is scrolled
    // away from it, a notch at a time towards the middle of the page.
    QWidget *hit = nullptr;
    QPointer<QWidget> aimed(target);
    const QString name = target->objectName();
    const auto uncovered = [&] {
        // A page that builds its controls again hides the old ones until they
        // are deleted: a person aims at the one shown under that name.
        if (aimed && !aimed->isVisible() && !name.isEmpty()) {
            if (QWidget *shown = visible(name, false)) {
                aimed = shown;
            }
        }
        hit = aimed ? QApplication::widgetAt(aimed->mapToGlobal(point)) : nullptr;
        return hit && (hit == aimed || aimed->isAncestorOf(hit));
    };
    // A person aims at a control that stands still: a page that is still
    // laying itself out after the last action (a saved item appearing above
    // the form) would move another control under the pointer. When it comes
    // to rest out of view or under a bar, the person brings it back and aims
    // again.
    const QDeadlineTimer deadline(2 * inputArrivalMs);
    for (bool first = true; aimed && (first || !uncovered()) && !deadline.hasExpired(); first = false) {
        if (!first) {
            scrollIntoView(aimed);
        }
        runUntil(uncovered, 2'000);
        // The scroll area around it, looked up again at each notch: a control
        // held at an edge of the view may leave the page between two turns.
        const auto pageAround = [&]() -> QAbstractScrollArea * {
            for (QWidget *up = aimed ? aimed->parentWidget() : nullptr; up; up = up->parentWidget()) {
                auto *area = qobject_cast<QAbstractScrollArea *>(up);
                if (area && area->viewport()->isAncestorOf(aimed)) {
                    return area;
                }
            }
            return nullptr;
        };
        for (int notch = 0; aimed && !uncovered() && notch < 10; ++notch) {
            QAbstractScrollArea *page = pageAround();
            if (!page) {
                break;
            }
            const int middle = page->viewport()->height() / 2;
            const bool below = aimed->mapTo(page->viewport(), point).y() > middle;
            QScrollBar *bar = page->verticalScrollBar();
            QWidget *over = bar->isVisible() ? static_cast<QWidget *>(bar) : page->viewport();
            moveTo(onServer(over, bar->isVisible() ? bar->rect().center() : QPoint(over->width() - 2, middle)));
            pressAndRelease(below ? 5 : 4);
            runUntil(uncovered, 500);
        }
        QRect place;
        QElapsedTimer still;
        runUntil(
            [&] {
                // What covers it may still go (a surface closing).
                const bool clear = uncovered();
                const QRect now = aimed ? QRect(aimed->mapToGlobal(QPoint()), aimed->size()) : QRect();
                if (now != place || !still.isValid()) {
                    place = now;
                    still.start();
                }
                return !aimed || (clear && still.elapsed() >= standingStillMs)
                       || (!clear && still.elapsed() >= 2'000);
            },
            int(std::max<qint64>(0, deadline.remainingTime())));
    }
    if (!aimed) {
        return false;
    }
    target = aimed;
    // Where it is now: scrolling may have moved it.
    const QPoint at = onServer(target, point);
    EXPECT_TRUE(hit && (hit == target || target->isAncestorOf(hit)))
        << target->objectName().toStdString() << " is covered at the click by "
        << (hit ? (hit->metaObject()->className() + QStringLiteral(" ") + hit->objectName()).toStdString()
                : std::string("nothing of this application"));
    ReleaseWatch watch;
    target->installEventFilter(&watch);
    moveTo(at);
    x.lastPress = at;
    x.sinceLastPress.start();
    pressAndRelease(Button1);
    if (aimed) {
        aimed->removeEventFilter(&watch);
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
    if (!ready()) {
        return;
    }
    scrollIntoView(target);
    moveTo(onServer(target, target->rect().center()));
    pressAndRelease(button == Qt::RightButton ? Button3 : Button2);
}

void click(const QString &key, bool prefix)
{
    // A screen that rebuilds its content replaces its widgets: the one named
    // is looked up again until it stays for the click, and clicked again
    // when the one clicked went before the click was done, as a person
    // clicks the button that came back in its place.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QPointer<QWidget> target;
        const bool ready = runUntil([&] {
            target = visible(key, prefix);
            return target && target->isEnabled();
        });
        ASSERT_TRUE(ready && target) << key.toStdString() << " never showed enabled";
        if (clickOn(target, target->rect().center()) || target || ::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    ADD_FAILURE() << key.toStdString() << " kept going at each click";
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

// A control disabled while its last action is saved takes no key: a person
// waits until it shows enabled again before pressing one on it.
void awaitEnabledFocus(const char *what)
{
    QPointer<QWidget> focused;
    EXPECT_TRUE(runUntil(
        [&focused] {
            focused = QApplication::focusWidget();
            return !focused || focused->isEnabled();
        },
        inputArrivalMs))
        << what << " on " << (focused ? focused->objectName().toStdString() : std::string()) << ", which stayed disabled";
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
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab) {
        awaitEnabledFocus("a key");
    }
    sendKey(code, held);
    awaitDelivery("a key");
}

void type(const QString &text)
{
    if (!ready()) {
        return;
    }
    awaitEnabledFocus("typing");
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
