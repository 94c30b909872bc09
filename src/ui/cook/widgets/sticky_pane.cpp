#include "ui/cook/widgets/sticky_pane.h"

#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/page_box_layout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

StickyPane::StickyPane(Edge edge, QScrollArea *scroll, QWidget *content)
    : QWidget(scroll)
    , _edge(edge)
    , _scroll(scroll)
    , _placeholder(new QWidget)
    , _content(content)
{
    _placeholder->setObjectName(content->objectName() + QStringLiteral("-place"));
    keyboard_focus::setReadingPlace(this, _placeholder);
    _placeholder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    content->setParent(this);
    content->installEventFilter(this);
    _placeholder->installEventFilter(this);
    scroll->viewport()->installEventFilter(this);
    // A pane at the bottom keeps its place while a message shows: the
    // message stands above it, the view above ends above the message.
    if (edge == Edge::Bottom) {
        setProperty(standsAtBottomProperty, true);
    }
    _followers << connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &StickyPane::place)
               << connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &StickyPane::place)
               << connect(scroll->verticalScrollBar(), &QScrollBar::sliderReleased, this, &StickyPane::place);
}

StickyPane::~StickyPane()
{
    // The scroll area may still move while the rest of the page goes.
    for (const QMetaObject::Connection &follower : std::as_const(_followers)) {
        disconnect(follower);
    }
    _gone = true;
}

void StickyPane::setPinnable(bool pinnable)
{
    if (pinnable != _pinnable) {
        _pinnable = pinnable;
        place();
    }
}

int StickyPane::pinnedExtent() const
{
    if (!_pinned || !isVisible()) {
        return 0;
    }
    const QRect view = _scroll->viewport()->geometry();
    return _edge == Edge::Bottom ? std::max(0, view.bottom() + 1 - y()) : std::max(0, y() + height() - view.top());
}

int StickyPane::contentHeight(int width) const
{
    return _content->hasHeightForWidth() ? _content->heightForWidth(width) : _content->sizeHint().height();
}

void StickyPane::place()
{
    if (_placing || _gone || !_content) {
        return;
    }
    _placing = true;
    const bool shown = !_content->isHidden();
    const int width = _placeholder->width();
    const int height = shown ? contentHeight(width) : 0;
    if (_edge == Edge::Top) {
        placeAtTop(shown, width, height);
    } else {
        placeAtBottom(shown, width, height);
    }
    raise();
    _placing = false;
}

void StickyPane::placeAtTop(bool shown, int width, int height)
{
    QWidget *page = _scroll->widget();
    QScrollBar *bar = _scroll->verticalScrollBar();
    const bool inPage = page && page->isAncestorOf(_placeholder);
    const bool onScreen = inPage && _scroll->isVisible();
    const int kept = _placeholder->isHidden() ? 0 : _placeholder->height();
    const int top = inPage ? placeTop() : 0;
    const int scrolled = bar->value();

    // A content that goes leaves its room while the part of it left blank
    // shows in the view (what comes there meanwhile fills it).
    int room = height;
    if (onScreen && height < kept && (!shown || _holding) && width == _placedWidth) {
        const bool blankShows = top + kept > scrolled && top + height < scrolled + _scroll->viewport()->height();
        room = blankShows ? kept : height;
    }
    // Held through the change until the content grows again: it may take a
    // few layout passes to reach its new height.
    if (room > height) {
        _holding = true;
    } else if (height > kept) {
        _holding = false;
    }
    _placedWidth = width;
    const int spacing = placeSpacing();
    const int moved = (room > 0 ? room + spacing : 0) - (kept > 0 ? kept + spacing : 0);
    _placeholder->setVisible(room > 0);
    if (_placeholder->height() != room) {
        _placeholder->setFixedHeight(room);
    }
    // A change of room above the view scrolls the page along with it; a
    // page held taller than its parts (see setPageBottomRoom()) keeps the
    // same blank room below them.
    const int along = inPage && top < scrolled ? moved : 0;
    int wanted = scrolled + along;
    if (along != 0 && page->minimumHeight() > 0) {
        page->setMinimumHeight(std::max(0, page->minimumHeight() + along));
    }

    // Pinned while the place is above the view (as it would stand without
    // the band); the view then begins below the band. While the scroll bar
    // is dragged the band stays as it is.
    const bool dragged = bar->isSliderDown();
    const bool above = inPage && top < wanted - _band;
    const bool pinned = shown && _pinnable && (dragged ? _band > 0 || above : above);
    const int band = dragged ? _band : (pinned ? height : 0);
    wanted += band - _band;
    if (band != _band) {
        _band = band;
        setPageHeldRoom(_scroll, Qt::TopEdge, band);
    }
    if (wanted != scrolled) {
        // Laid out with the new room and band before it scrolls; once more
        // when the page's new length has not reached the scroll bar yet.
        layOutNow();
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(_scroll, &request);
        bar->setValue(wanted);
        if (bar->value() != wanted) {
            QMetaObject::invokeMethod(
                this,
                [bar = QPointer<QScrollBar>(bar), wanted] {
                    if (bar) {
                        bar->setValue(wanted);
                    }
                },
                Qt::QueuedConnection);
        }
    }

    const QRect view = _scroll->viewport()->geometry();
    const QRect spot(_placeholder->mapTo(_scroll, QPoint(0, 0)), QSize(width, height));
    const int y = pinned ? std::max(spot.y(), view.top() - _band) : spot.y();
    setVisible(shown && _placeholder->isVisibleTo(page));
    setGeometry(view.left(), y, view.width(), height);
    _content->setGeometry(spot.x() - view.left(), 0, width, height);
    setPinned(pinned);
}

void StickyPane::placeAtBottom(bool shown, int width, int height)
{
    const QRect view = _scroll->viewport()->geometry();
    _placeholder->setVisible(shown);
    if (_placeholder->height() != height) {
        _placeholder->setFixedHeight(height);
    }
    const QRect spot(_placeholder->mapTo(_scroll, QPoint(0, 0)), QSize(width, height));
    int y = spot.y();
    if (_pinnable) {
        // The bottom of the area, not of the view: the view ends higher
        // while a message shows, the pane stays.
        y = std::min(y, _scroll->contentsRect().bottom() + 1 - height);
    }
    // Pinned, the view ends above the band: the view's top stays, so what
    // it shows stays where it is.
    const bool pinned = shown && y != spot.y();
    const int band = pinned ? height : 0;
    if (band != _band) {
        _band = band;
        setPageHeldRoom(_scroll, Qt::BottomEdge, band);
    }
    setVisible(shown && _placeholder->isVisibleTo(_scroll->widget()));
    setGeometry(view.left(), y, view.width(), height);
    _content->setGeometry(spot.x() - view.left(), 0, width, height);
    setPinned(pinned);
}

void StickyPane::setPinned(bool pinned)
{
    if (pinned != _pinned) {
        _pinned = pinned;
        update();
    }
}

int StickyPane::placeSpacing() const
{
    const QLayout *layout = _placeholder->parentWidget() ? _placeholder->parentWidget()->layout() : nullptr;
    return layout ? std::max(0, layout->spacing()) : 0;
}

int StickyPane::placeTop() const
{
    QWidget *page = _scroll->widget();
    if (_placeholder->isHidden()) {
        // Where the next part of the column begins: the place comes there.
        QLayout *layout = _placeholder->parentWidget() ? _placeholder->parentWidget()->layout() : nullptr;
        for (int i = layout ? layout->indexOf(_placeholder) + 1 : 0; layout && i < layout->count(); ++i) {
            QWidget *next = layout->itemAt(i)->widget();
            if (next && !next->isHidden()) {
                return next->mapTo(page, QPoint(0, 0)).y();
            }
        }
    }
    return _placeholder->mapTo(page, QPoint(0, 0)).y();
}

bool StickyPane::eventFilter(QObject *watched, QEvent *event)
{
    if (_gone) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        if (watched != _content || event->type() != QEvent::Move) {
            // After the layouts have settled: the content's height follows
            // its texts, the placeholder's place follows the page.
            QMetaObject::invokeMethod(this, &StickyPane::place, Qt::QueuedConnection);
            if (event->type() != QEvent::LayoutRequest) {
                place();
            }
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void StickyPane::wheelEvent(QWheelEvent *event)
{
    // The wheel turned over the content scrolls the page, as over the rest.
    QWidget *viewport = _scroll->viewport();
    QWheelEvent passed(viewport->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
                       event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                       event->source());
    QCoreApplication::sendEvent(viewport, &passed);
    event->setAccepted(passed.isAccepted());
}

void StickyPane::paintEvent(QPaintEvent *)
{
    if (!_pinned) {
        return;
    }
    const ColorScheme &colors = appTheme().colors;
    QPainter painter(this);
    painter.fillRect(rect(), colors.surface);
    painter.setPen(colors.outlineVariant);
    const int edgeY = _edge == Edge::Bottom ? 0 : height() - 1;
    painter.drawLine(0, edgeY, width(), edgeY);
}
