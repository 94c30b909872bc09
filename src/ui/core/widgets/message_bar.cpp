#include "ui/core/widgets/message_bar.h"

#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/kit_texts.h"
#include "ui/core/widgets/navigation_rail.h"
#include "ui/core/widgets/page_box_layout.h"
#include "ui/core/widgets/soft_shadow.h"
#include "ui/motion/motion.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

const char *const barObjectName = "message-bar";
constexpr int shadowRoom = 6;

// How far up from the host's bottom its bottom navigation bar reaches, when
// one shows: a message stands above it, never over the destinations.
int navigationBarInset(const QWidget *host)
{
    int inset = 0;
    for (const NavigationBar *bar : host->findChildren<NavigationBar *>()) {
        if (bar->isVisible()) {
            inset = std::max(inset, host->height() - bar->mapTo(host, QPoint(0, 0)).y());
        }
    }
    return inset;
}

// The parts of `host`'s page that stand at the bottom of the view and show.
QList<QWidget *> standingParts(const QWidget *host)
{
    QList<QWidget *> parts;
    for (QWidget *widget : host->findChildren<QWidget *>()) {
        if (widget->property(standsAtBottomProperty).toBool()) {
            parts.append(widget);
        }
    }
    return parts;
}

// Makes every scrolling page of `host` end above `taken` (host coordinates),
// the part of the host the message and its margin take; an empty `taken`
// gives the pages their room back.
void givePageRoom(const QWidget *host, const QRect &taken)
{
    for (QScrollArea *area : host->findChildren<QScrollArea *>()) {
        int room = 0;
        if (!taken.isEmpty() && area->isVisible()) {
            const QRect place(area->mapTo(host, QPoint(0, 0)), area->size());
            if (place.left() <= taken.right() && place.right() >= taken.left()) {
                room = std::clamp(place.bottom() + 1 - taken.top(), 0, place.height());
            }
        }
        setPageBottomRoom(area, room);
    }
}

// Tells what is drawn over the whole host how much of its bottom the message
// takes (see messageBarHeightProperty).
void setHostHeight(QWidget *host, int height)
{
    if (host->property(messageBarHeightProperty).toInt() != height) {
        host->setProperty(messageBarHeightProperty, height);
    }
}

// Whether `widget` can take the keyboard focus where a person sees it.
bool canTakeFocus(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

MessageBar *MessageBar::showMessage(QWidget *host, const QString &text, const QString &actionText, int durationMs,
                                    int bottomInset)
{
    if (auto *shown = current(host)) {
        shown->_dismissing = true;
        shown->deleteLater();
        shown->hide();
    }
    auto *bar = new MessageBar(host, text, actionText, bottomInset);
    const int duration = durationMs < 0 ? appTheme().metrics.messageBarDurationMs : durationMs;
    if (duration > 0) {
        bar->_timer->start(duration);
    }
    // One that stays until dismissed says how.
    bar->_close->setVisible(duration == 0);
    bar->place();
    bar->show();
    bar->raise();

    const int slide = motion::duration(appTheme().metrics.messageBarAnimationMs);
    if (slide > 0) {
        bar->_animation->setDuration(slide);
        bar->_animation->setEasingCurve(QEasingCurve::OutCubic);
        bar->_animation->setStartValue(QPoint(bar->x(), host->height()));
        bar->_animation->setEndValue(bar->pos());
        bar->move(bar->x(), host->height());
        bar->_animation->start();
    }
    return bar;
}

MessageBar *MessageBar::current(QWidget *host)
{
    for (auto *bar : host->findChildren<MessageBar *>(QLatin1String(barObjectName), Qt::FindDirectChildrenOnly)) {
        if (!bar->_dismissing) {
            return bar;
        }
    }
    return nullptr;
}

MessageBar::MessageBar(QWidget *host, const QString &text, const QString &actionText, int bottomInset)
    : QWidget(host)
    , _host(host)
    , _bottomInset(bottomInset)
{
    setObjectName(QLatin1String(barObjectName));
    setAttribute(Qt::WA_TranslucentBackground);
    // A region of its own in Tab's walk, after the page it floats over: its
    // buttons are not read into the page's rows where it happens to stand.
    keyboard_focus::setFocusRegion(this, false);
    const AppTheme &theme = appTheme();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(shadowRoom + 16, shadowRoom + 6, shadowRoom + 8, shadowRoom + 6);
    layout->setSpacing(8);

    _label = new QLabel(text, this);
    _label->setTextFormat(Qt::PlainText);
    _label->setWordWrap(true);
    _label->setMinimumHeight(36);
    setTextStyle(_label, TextStyle::BodyMedium);
    // The inverse colours are set here rather than by tone: the bar is dark on
    // a light theme and light on a dark one.
    _label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.onInverseSurface.name()));
    layout->addWidget(_label, 1);

    _action = new QPushButton(actionText, this);
    _action->setProperty("buttonStyle", QStringLiteral("text"));
    _action->setProperty(keyboard_focus::onInverseSurfaceProperty, true);
    _action->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.inversePrimary.name()));
    _action->setCursor(Qt::PointingHandCursor);
    _action->setVisible(!actionText.isEmpty());
    layout->addWidget(_action, 0, Qt::AlignVCenter);
    connect(_action, &QPushButton::clicked, this, [this] {
        Q_EMIT actionTriggered();
        dismiss();
    });

    const int closeIcon = 20;
    _close = new QPushButton(this);
    _close->setObjectName(QStringLiteral("message-bar-close"));
    _close->setProperty("buttonStyle", QStringLiteral("text"));
    _close->setProperty(keyboard_focus::onInverseSurfaceProperty, true);
    _close->setIcon(kitIcon(KitIcon::Close, closeIcon, theme.colors.onInverseSurface, devicePixelRatioF()));
    _close->setIconSize(QSize(closeIcon, closeIcon));
    _close->setAccessibleName(localized(texts::kit::dismiss));
    _close->setToolTip(localized(texts::kit::dismiss));
    _close->setCursor(Qt::PointingHandCursor);
    _close->hide();
    layout->addWidget(_close, 0, Qt::AlignVCenter);
    connect(_close, &QPushButton::clicked, this, &MessageBar::dismiss);

    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &MessageBar::dismiss);
    _animation = new QPropertyAnimation(this, "pos", this);

    host->installEventFilter(this);
    setAccessibleName(text);

    // Where the focus was when the action took it, to give it back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (now && isAncestorOf(now) && old && !isAncestorOf(old)) {
            _focusBefore = old;
        }
    });
}

MessageBar::~MessageBar()
{
    if (!_host || _dismissing) {
        return;
    }
    // Deleted while showing: the page gets its room back, unless another
    // message took its place. Queued, as the host may be going too.
    QMetaObject::invokeMethod(
        _host.data(),
        [host = _host] {
            if (host && !current(host)) {
                givePageRoom(host, {});
                setHostHeight(host, 0);
            }
        },
        Qt::QueuedConnection);
}

void MessageBar::keepClear(QWidget *control)
{
    if (!control) {
        return;
    }
    layOutNow();
    QWidget *window = control->window();
    MessageBar *bar = current(window);
    if (!bar || !control->isVisible() || bar->parentWidget() != window) {
        return;
    }
    const QRect body = QRect(bar->restingPosition(), bar->size()).adjusted(shadowRoom, shadowRoom, -shadowRoom, -shadowRoom);
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    if (!place.intersects(body)) {
        return;
    }
    QScrollArea *page = nullptr;
    for (QWidget *up = control->parentWidget(); up && !page; up = up->parentWidget()) {
        page = qobject_cast<QScrollArea *>(up);
    }
    if (page) {
        QScrollBar *scroll = page->verticalScrollBar();
        scroll->setValue(scroll->value() + place.bottom() - body.top() + appTheme().metrics.messageBarMargin);
    }
}

QString MessageBar::text() const
{
    return _label->text();
}

void MessageBar::dismiss()
{
    if (_dismissing) {
        return;
    }
    _dismissing = true;
    _timer->stop();
    if (_host && !current(_host)) {
        givePageRoom(_host, {});
        setHostHeight(_host, 0);
    }
    giveFocusBack();
    Q_EMIT dismissed();
    const int slide = motion::duration(appTheme().metrics.messageBarAnimationMs);
    if (slide == 0 || !_host) {
        hide();
        deleteLater();
        return;
    }
    _animation->stop();
    _animation->setDuration(slide);
    _animation->setEasingCurve(QEasingCurve::InCubic);
    _animation->setStartValue(pos());
    _animation->setEndValue(QPoint(x(), _host->height()));
    connect(_animation, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    _animation->start();
}

void MessageBar::goWith(QWidget *screen)
{
    if (!screen || screen == _host) {
        return;
    }
    _screen = screen;
    screen->installEventFilter(this);
    connect(screen, &QObject::destroyed, this, &MessageBar::dismiss);
}

void MessageBar::followPage(QWidget *host)
{
    if (MessageBar *bar = host ? current(host) : nullptr) {
        bar->place();
    }
}

void MessageBar::giveFocusBack()
{
    if (!isAncestorOf(QApplication::focusWidget())) {
        return;
    }
    if (canTakeFocus(_focusBefore) && !isAncestorOf(_focusBefore)) {
        _focusBefore->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Else the first control of the page, in the order Tab walks.
    const QList<QWidget *> stops = _host ? keyboard_focus::inReadingOrder(_host) : QList<QWidget *>();
    for (QWidget *next : stops) {
        if (!isAncestorOf(next)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

QPoint MessageBar::restingPosition() const
{
    const ThemeMetrics &m = appTheme().metrics;
    const int inset = std::max(_bottomInset, navigationBarInset(_host));
    const int left = (_host->width() - width()) / 2;
    const QRect body(left + shadowRoom, 0, width() - 2 * shadowRoom, height() - 2 * shadowRoom);
    // Where the body ends: above the navigation, and above every part of the
    // page standing at the bottom that it would reach with its margin.
    const int lowest = _host->height() - inset - m.messageBarMargin;
    const int reach = lowest - body.height() - m.messageBarMargin;
    int bottom = lowest;
    for (const QWidget *part : standingParts(_host)) {
        if (!part->isVisible()) {
            continue;
        }
        const QRect place(part->mapTo(_host, QPoint(0, 0)), part->size());
        if (place.left() <= body.right() && place.right() >= body.left() && place.bottom() > reach
            && place.top() < lowest + m.messageBarMargin) {
            bottom = std::min(bottom, place.top() - m.messageBarMargin);
        }
    }
    return {left, bottom - body.height() - shadowRoom};
}

void MessageBar::place()
{
    if (!_host) {
        return;
    }
    if (_placing) {
        // What this placing changed moved a part it stands above: once more
        // after it.
        QMetaObject::invokeMethod(this, &MessageBar::place, Qt::QueuedConnection);
        return;
    }
    _placing = true;
    // It moves when a navigation bar or a part standing at the bottom moves,
    // shows or hides (a page over the shell hides the navigation).
    for (NavigationBar *bar : _host->findChildren<NavigationBar *>()) {
        bar->installEventFilter(this);
    }
    for (QWidget *part : standingParts(_host)) {
        part->installEventFilter(this);
    }
    const ThemeMetrics &m = appTheme().metrics;
    const int available = _host->width() - 2 * m.messageBarMargin + 2 * shadowRoom;
    const int width = std::min(m.messageBarMaxWidth + 2 * shadowRoom, available);
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                      : layout()->totalSizeHint().height();
    resize(width, height);
    const QPoint resting = restingPosition();
    if (_animation->state() != QAbstractAnimation::Running) {
        move(resting);
    }
    // The pages under the bar's body and a margin above it end above it.
    const int top = resting.y() + shadowRoom - m.messageBarMargin;
    givePageRoom(_host, QRect(resting.x() + shadowRoom, top, width - 2 * shadowRoom, _host->height() - top));
    setHostHeight(_host, std::max(0, _host->height() - top));
    _placing = false;
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _screen && event->type() == QEvent::Hide && !event->spontaneous()) {
        dismiss();
        return QWidget::eventFilter(watched, event);
    }
    const QEvent::Type type = event->type();
    const bool shownOrHidden = type == QEvent::Show || type == QEvent::Hide;
    const bool navigationChanged = qobject_cast<NavigationBar *>(watched) && shownOrHidden;
    const bool partChanged = watched != _host && watched->property(standsAtBottomProperty).toBool()
                             && (shownOrHidden || type == QEvent::Move || type == QEvent::Resize);
    if (((watched == _host && type == QEvent::Resize) || navigationChanged || partChanged) && !_dismissing) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void MessageBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MessageBar::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    const qreal radius = theme.metrics.messageBarRadius;
    const QRectF body = QRectF(rect()).adjusted(shadowRoom, shadowRoom, -shadowRoom, -shadowRoom);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSoftShadow(painter, body, radius, withOpacity(theme.colors.shadow, 0.28), 5, QPointF(0, 2));
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    painter.fillPath(path, theme.colors.inverseSurface);
}
