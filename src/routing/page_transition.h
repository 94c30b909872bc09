#pragma once

#include <QtGlobal>

class QStackedWidget;
class QWidget;

// How a page enters and leaves.
struct PageTransition
{
    enum class Kind {
        None,         // shown at once
        Fade,         // opacity, linear
        FadeAndSlide, // opacity plus a rise from below, ease-out cubic in, ease-in cubic out
    };

    Kind kind = Kind::None;
    int forwardMs = 0;
    int reverseMs = 0;
    // FadeAndSlide: the starting offset below the page's place, as a fraction
    // of its height.
    qreal slideOffset = 0;

    static PageTransition none() { return {}; }
    static PageTransition fade(int forwardMs, int reverseMs) { return {Kind::Fade, forwardMs, reverseMs, 0}; }
    static PageTransition fadeAndSlide(int forwardMs, int reverseMs, qreal slideOffset)
    {
        return {Kind::FadeAndSlide, forwardMs, reverseMs, slideOffset};
    }
};

// Switches `stack` from its current page to `to` with the transition: forward
// when a page is pushed (`to` enters), reverse when one is popped (the
// current page leaves, uncovering `to`). Painted from snapshots on an overlay,
// so live pages are never re-rendered per frame. Instant when motion is off.
void runPageTransition(QStackedWidget *stack, QWidget *to, const PageTransition &transition, bool forward);
