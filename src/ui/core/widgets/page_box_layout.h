#pragma once

#include <QBoxLayout>

#include <utility>

// The rectangle a page's layout places its items in when given `rect`: the
// same, or taller when its items ask for more height (see PageLayout).
inline QRect unsqueezedRect(const QLayout &layout, const QRect &rect)
{
    const int wanted = layout.hasHeightForWidth() ? layout.heightForWidth(rect.width()) : layout.sizeHint().height();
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
using PageColumnLayout = PageLayout<QVBoxLayout>;
using PageRowLayout = PageLayout<QHBoxLayout>;
