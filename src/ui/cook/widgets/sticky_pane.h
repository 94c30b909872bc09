#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;

// Keeps a part of a scrolling page in view while the page scrolls past its
// place. The part (the content) lies over the scroll area's viewport, and an
// empty placeholder of its height holds its place in the page's column, so
// the page reads in the same order. While its place is in view the content
// sits on it; once the place has scrolled beyond the pane's edge of the
// viewport, the content stays at that edge, on a band of the surface colour
// as wide as the viewport, until its place comes back. Pinning can be turned
// off: then the content scrolls with its place like any other part.
//
// The band is room the view gives up (the view begins below it or ends above
// it), so nothing of the page lies under it. At the top the page does not
// move as the content changes: a content that goes or shows less (see
// keepRoomThroughChange()) leaves its room while that room shows in the view
// and gives it back once it is out of view, and
// a content that grows, shrinks or comes while its place is above the view
// scrolls the page along, so what the view shows stays where it is.
class StickyPane : public QWidget
{
    Q_OBJECT
public:
    enum class Edge { Top, Bottom };

    // `content` is taken as a child; add placeholder() to the page's column.
    StickyPane(Edge edge, QScrollArea *scroll, QWidget *content);
    ~StickyPane() override;

    QWidget *placeholder() const { return _placeholder; }
    QWidget *content() const { return _content; }

    bool isPinnable() const { return _pinnable; }
    void setPinnable(bool pinnable);
    // Whether the content stands pinned at its edge, away from its place.
    bool isPinned() const { return _pinned; }
    // How far the pane reaches into the viewport from its edge while pinned
    // (0 when it is not pinned).
    int pinnedExtent() const;
    // Places the content (and the band) for the page as it stands now.
    void place();
    // The content is about to change what it shows: while the room it then
    // no longer fills shows in the view, its place keeps that room.
    void keepRoomThroughChange() { _holding = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void placeAtTop(bool shown, int width, int height);
    void placeAtBottom(bool shown, int width, int height);
    void setPinned(bool pinned);
    int contentHeight(int width) const;
    // Where the placeholder begins in the page, hidden or not.
    int placeTop() const;
    // The spacing the page's column keeps around the placeholder.
    int placeSpacing() const;

    Edge _edge;
    QScrollArea *_scroll;
    QWidget *_placeholder;
    QPointer<QWidget> _content;
    bool _pinnable = true;
    bool _pinned = false;
    int _band = 0;         // the room at the view's edge the pinned content takes
    int _placedWidth = -1; // the width the content was last placed at
    bool _holding = false; // the placeholder keeps room the content no longer fills
    bool _placing = false;
    bool _gone = false;
    QList<QMetaObject::Connection> _followers;
};
