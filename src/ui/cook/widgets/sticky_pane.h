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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    int contentHeight(int width) const;

    Edge _edge;
    QScrollArea *_scroll;
    QWidget *_placeholder;
    QPointer<QWidget> _content;
    bool _pinnable = true;
    bool _pinned = false;
    bool _placing = false;
    bool _gone = false;
    QList<QMetaObject::Connection> _followers;
};
