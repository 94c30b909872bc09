/*
 * Runs a second X client inside the test process, with its own connection and window. A click is
 * injected through the server and comes back as an ordinary ButtonPress, which the event handler
 * answers by taking the keyboard focus. Events are read only while one of the waits here polls, so
 * between calls the window reacts to nothing.
 */
#include "other_program.h"

#include "support/x11_input_driver.h"

// Xlib's macros (None, Bool, KeyPress, ...) stay inside this file.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

struct OtherProgram::Connection
{
    Display *display = nullptr;
    Window window = 0;
};

OtherProgram::OtherProgram(QPoint place, QSize size)
    : _x(new Connection)
    , _place(place)
    , _size(size)
{
    _x->display = XOpenDisplay(nullptr);
    if (!_x->display) {
        return;
    }
    const int screen = DefaultScreen(_x->display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(_x->display, screen);
    attributes.event_mask = ButtonPressMask | ExposureMask;
    // Where it asks to be: there is no window manager to place it.
    _x->window = XCreateWindow(_x->display, RootWindow(_x->display, screen), place.x(), place.y(),
                               static_cast<unsigned int>(size.width()), static_cast<unsigned int>(size.height()), 0,
                               CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(_x->display, _x->window, "Another program");
    XMapRaised(_x->display, _x->window);
    XSync(_x->display, False);
    // Mapping is only a request; the first Expose shows that the window is viewable, which
    // XSetInputFocus requires.
    _shown = x11_input::runUntil([this] { return handleEvents(Expose); }, 10'000);
}

OtherProgram::~OtherProgram()
{
    if (_x->display) {
        if (_x->window) {
            XDestroyWindow(_x->display, _x->window);
        }
        XCloseDisplay(_x->display);
    }
    delete _x;
}

bool OtherProgram::handleEvents(int wanted)
{
    bool seen = false;
    // XPending doesn't block, so XNextEvent is called only when an event is queued.
    while (XPending(_x->display) > 0) {
        XEvent event;
        XNextEvent(_x->display, &event);
        // Finding `wanted` doesn't end the loop: the queue is drained, and a press is answered
        // whichever type was asked for.
        seen = seen || event.type == wanted;
        if (event.type == ButtonPress) {
            // The program's toolkit takes the keyboard when it is clicked.
            XSetInputFocus(_x->display, _x->window, RevertToParent, CurrentTime);
            XSync(_x->display, False);
        }
    }
    return seen;
}

bool OtherProgram::clickInto()
{
    // Also covers a failed XOpenDisplay, where the display is null.
    if (!_shown) {
        return false;
    }
    // Root coordinates: a 200x60 window at (10, 20) is clicked at (110, 50).
    const QPoint middle = _place + QPoint(_size.width() / 2, _size.height() / 2);
    XTestFakeMotionEvent(_x->display, -1, middle.x(), middle.y(), CurrentTime);
    XTestFakeButtonEvent(_x->display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(_x->display, Button1, False, CurrentTime);
    XSync(_x->display, False);
    const auto focused = [this] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(_x->display, &focus, &revert);
        return focus == _x->window;
    };
    return x11_input::runUntil(
        [&] {
            // The result is ignored, since only the focus the server reports counts.
            handleEvents(ButtonPress);
            return focused();
        },
        10'000);
}
