#pragma once

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>

#include <utility>

// The height `layout` asks for at the width of `rect`.
inline int wantedHeight(const QLayout &layout, const QRect &rect)
{
    return layout.hasHeightForWidth() ? layout.heightForWidth(rect.width()) : layout.sizeHint().height();
}

// The rectangle a page's layout places its items in when given `rect`: the
// same, or taller when its items ask for more height (see PageLayout).
inline QRect unsqueezedRect(const QLayout &layout, const QRect &rect)
{
    const int wanted = wantedHeight(layout, rect);
    return rect.height() >= wanted ? rect : QRect(rect.topLeft(), QSize(rect.width(), wanted));
}

// A box layout for what a scrolling page holds. When the content grows, Qt
// lays it out one widget level at a time, each level in the height its
// widget still has until the level above has grown it: a layout given less
// height than its items ask for squeezes them, and every control below the
// growth moves up for a moment and back. This layout places its items at
// their full heights from the top instead; what does not fit yet is clipped
// until its widget has grown, and nothing moves.
template<typename Box>
class PageLayout final : public Box
{
public:
    template<typename... Arguments>
    explicit PageLayout(Arguments &&...arguments)
        : Box(std::forward<Arguments>(arguments)...)
    {
    }

    void setGeometry(const QRect &rect) override { Box::setGeometry(unsqueezedRect(*this, rect)); }
};

using PageBoxLayout = PageLayout<QBoxLayout>;

// Runs now the layout passes Qt has queued (one widget level each, a turn of
// the event loop apart), so that what shows next is placed in full.
inline void layOutNow()
{
    constexpr int deepestPage = 16; // widget levels from a page to its innermost text
    for (int level = 0; level < deepestPage; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}
using PageColumnLayout = PageLayout<QVBoxLayout>;
using PageRowLayout = PageLayout<QHBoxLayout>;
