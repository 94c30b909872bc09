#pragma once

#include <QPoint>
#include <QSize>

// The window of another program on the same X server: a plain window of an
// X client of its own, beside the application's window (never over it),
// which takes the keyboard focus when it is clicked, as a program's toolkit
// does where no window manager gives it. A person who clicks it has left the
// application, whose window is then no longer the active one; clicking the
// application's window again is a return to it.
class OtherProgram
{
public:
    // Shows the window with its top left corner at `place` on the screen.
    explicit OtherProgram(QPoint place, QSize size = QSize(200, 60));
    ~OtherProgram();
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // Whether it shows (no X server, or it could not be made: false).
    bool isShown() const { return _shown; }

    // Clicks into the window with the pointer, through the server's XTest
    // extension; true once it holds the keyboard focus.
    bool clickInto();

private:
    // Handles what the server sent the window so far; true once `wanted`
    // (an X event type) was among it.
    bool handleEvents(int wanted);

    struct Connection;
    Connection *_x = nullptr;
    QPoint _place;
    QSize _size;
    bool _shown = false;
};
