#include "ui/cook/widgets/sticky_pane.h"

#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/message_bar.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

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
               << connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &StickyPane::place);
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
    QWidget *viewport = _scroll->viewport();
    const QRect view = viewport->geometry();
    const bool shown = !_content->isHidden();
    _placeholder->setVisible(shown);
    const int width = _placeholder->width();
    const int height = shown ? contentHeight(width) : 0;
    if (_placeholder->height() != height) {
        _placeholder->setFixedHeight(height);
    }
    const QRect spot(_placeholder->mapTo(_scroll, QPoint(0, 0)), QSize(width, height));
    int y = spot.y();
    if (_pinnable && _edge == Edge::Bottom) {
        // The bottom of the area, not of the view: the view ends higher
        // while a message shows, the pane stays.
        y = std::min(y, _scroll->contentsRect().bottom() + 1 - height);
    } else if (_pinnable && _edge == Edge::Top) {
        y = std::max(y, view.top());
    }
    const bool pinned = shown && y != spot.y();
    setVisible(shown && _placeholder->isVisibleTo(_scroll->widget()));
    setGeometry(view.left(), y, view.width(), height);
    _content->setGeometry(spot.x() - view.left(), 0, width, height);
    if (pinned != _pinned) {
        _pinned = pinned;
        update();
    }
    raise();
    _placing = false;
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
