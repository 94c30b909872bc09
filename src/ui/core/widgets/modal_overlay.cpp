#include "ui/core/widgets/modal_overlay.h"

#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/focus_place.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/soft_shadow.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFocusEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr qreal panelRadius = 28;
constexpr qreal scrimOpacity = 0.32;
// Around a bottom sheet: the sides, the top and the bottom.
constexpr int sheetSideMargin = 20;
constexpr int sheetTopMargin = 4;
constexpr int sheetBottomMargin = 20;
// Around a centred dialog.
constexpr int dialogMargin = 24;
constexpr int handleWidth = 32;
constexpr int handleHeight = 4;
constexpr int handleRoom = 22;
constexpr int panelPadding = 24;

// The panel: the surface of the sheet or dialog, with its handle.
class OverlayPanel : public QWidget
{
public:
    OverlayPanel(bool withHandle, QWidget *parent)
        : QWidget(parent)
        , _withHandle(withHandle)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = appTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), panelRadius, panelRadius);
        painter.fillPath(shape, theme.colors.surfaceContainerLow);
        if (_withHandle) {
            const QRectF handle((width() - handleWidth) / 2.0, 10, handleWidth, handleHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(theme.colors.onSurfaceVariant, 0.4));
            painter.drawRoundedRect(handle, handleHeight / 2.0, handleHeight / 2.0);
        }
    }

private:
    bool _withHandle;
};

// The surfaces shown now, the topmost last.
QList<ModalOverlay *> &openOverlays()
{
    static QList<ModalOverlay *> overlays;
    return overlays;
}

} // namespace

ModalOverlay::ModalOverlay(QWidget *context, Placement placement, int maxWidth)
    : QDialog(context ? context->window() : nullptr, Qt::Widget)
    , _placement(placement)
    , _maxWidth(maxWidth)
    , _host(parentWidget())
{
    // QDialog makes itself a window; this one lives inside its host's window.
    setWindowFlags(Qt::Widget);
    hide();
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);

    _panel = new OverlayPanel(placement == Placement::BottomSheet, this);
    _panel->setObjectName(QStringLiteral("modal-panel"));
    keyboard_focus::setFocusRegion(_panel, true);
    auto *panelLayout = new QVBoxLayout(_panel);
    const int top = placement == Placement::BottomSheet ? handleRoom : panelPadding;
    panelLayout->setContentsMargins(0, top, 0, panelPadding);
    _scroll = new QScrollArea(_panel);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setFocusPolicy(Qt::NoFocus); // Tab moves between the controls, not onto their frame
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ModalOverlay::releaseRoom);
    panelLayout->addWidget(_scroll);

    _body = new QWidget;
    _body->setAutoFillBackground(false);
    _bodyLayout = new QVBoxLayout(_body);
    _bodyLayout->setContentsMargins(panelPadding, 0, panelPadding, 0);
    _bodyLayout->setSpacing(appTheme().metrics.spaceS);
    _scroll->setWidget(_body);
    _body->installEventFilter(this);

    if (_host) {
        _host->installEventFilter(this);
    }
}

ModalOverlay::~ModalOverlay()
{
    leaveStack();
}

void ModalOverlay::leaveStack()
{
    openOverlays().removeAll(this);
    if (QCoreApplication *app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

void ModalOverlay::keepFocusInside(QWidget *focused, Qt::FocusReason reason)
{
    if (focused == this || isAncestorOf(focused) || focused->window() != window()) {
        return;
    }
    // The controls of the panel that Tab can reach, in the order it walks them.
    const QList<QWidget *> reachable = keyboard_focus::inReadingOrder(_panel);
    QWidget *target = reachable.isEmpty() ? _panel
                      : reason == Qt::BacktabFocusReason ? reachable.last()
                                                         : reachable.first();
    target->setFocus(reason);
}

void ModalOverlay::place()
{
    if (!_host) {
        return;
    }
    setGeometry(_host->rect());
    const bool sheet = _placement == Placement::BottomSheet;
    const int sideMargin = sheet ? sheetSideMargin : dialogMargin;
    const int topMargin = sheet ? sheetTopMargin : dialogMargin;
    const int restingBottom = sheet ? sheetBottomMargin : dialogMargin;
    // Clear of a message at the host's bottom, which stays readable and usable.
    const int clearBottom = std::max(restingBottom, _host->property(messageBarHeightProperty).toInt());
    const int panelWidth = std::max(0, std::min(_maxWidth, width() - 2 * sideMargin));

    const QMargins outer = _panel->layout()->contentsMargins();
    const int bodyWidth = std::max(0, panelWidth - outer.left() - outer.right());
    QLayout *content = _bodyLayout;
    const int bodyHeight = content->hasHeightForWidth() ? content->totalHeightForWidth(bodyWidth)
                                                        : content->totalSizeHint().height();
    const int wanted = bodyHeight + outer.top() + outer.bottom();
    const auto heightAbove = [&](int bottomMargin) {
        return std::max(0, std::min(wanted, height() - topMargin - bottomMargin));
    };

    const int x = (width() - panelWidth) / 2;
    int panelHeight = heightAbove(restingBottom);
    const int lowest = height() - restingBottom - panelHeight;
    int y = topMargin + (lowest - topMargin) / 2;
    if (sheet) {
        y = lowest;
    } else if (_heldTop) {
        y = std::clamp(*_heldTop, topMargin, std::max(topMargin, lowest));
    }
    if (y + panelHeight > height() - clearBottom) {
        // Only a surface that reaches down to the message moves, and only as
        // far as it must: one that stands clear of it stays under the pointer.
        panelHeight = heightAbove(clearBottom);
        y = std::max(topMargin, std::min(y, height() - clearBottom - panelHeight));
    }
    const QRect placed(x, y, panelWidth, panelHeight);
    if (placed != _panel->geometry()) {
        _panel->setGeometry(placed);
        // The shadow around the old panel lies outside what the move
        // repaints: the whole scrim is drawn again, so no trace of the
        // panel's earlier size stays behind.
        update();
    }
}

void ModalOverlay::keepInPlace(QWidget *anchor, const std::function<void()> &change)
{
    const QPointer<QWidget> kept(anchor);
    QWidget *view = _scroll->viewport();
    const bool placed = anchor && anchor->isVisible()
                        && view->rect().intersects(QRect(anchor->mapTo(view, QPoint()), anchor->size()));
    const int before = placed ? anchor->mapTo(this, QPoint()).y() : 0;
    if (placed && _placement == Placement::Centered) {
        // The panel grows and shrinks from where it stands, not from its middle.
        _heldTop = _panel->y();
    }
    change();
    // The body's new size, the panel's place and the scroll range, now
    // rather than on the next turn of the event loop: no frame shows the
    // content moved.
    layOutSurface();
    if (!placed || !kept || !kept->isVisible()) {
        releaseRoom();
        return;
    }
    QScrollBar *bar = _scroll->verticalScrollBar();
    // Each way of giving the anchor its place back lays the surface out
    // again; a few rounds take what is left after the one before.
    for (int round = 0; round < 4 && kept; ++round) {
        const int moved = kept->mapTo(this, QPoint()).y() - before;
        if (moved == 0) {
            break;
        }
        if (_heldTop) {
            // The panel moves first, as far as the window leaves room for it.
            const int top = _panel->y();
            _heldTop = top - moved;
            place();
            _heldTop = _panel->y();
            if (_panel->y() != top) {
                continue;
            }
        }
        // Then the view scrolls, with room kept free at the start or the end
        // of the body where it has no more to scroll.
        const int wanted = bar->value() + moved;
        setRoom(_roomAbove + std::max(0, -wanted), std::max(0, wanted - (bar->maximum() - _roomBelow)));
        bar->setValue(std::max(0, wanted));
    }
}

void ModalOverlay::layOutSurface()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
        for (QWidget *widget : findChildren<QWidget *>()) {
            QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
        }
    }
}

void ModalOverlay::setRoom(int above, int below)
{
    if (above == _roomAbove && below == _roomBelow) {
        return;
    }
    QMargins margins = _bodyLayout->contentsMargins();
    margins.setTop(margins.top() - _roomAbove + above);
    margins.setBottom(margins.bottom() - _roomBelow + below);
    _roomAbove = above;
    _roomBelow = below;
    const QScopedValueRollback settingRoom(_settingRoom, true);
    _bodyLayout->setContentsMargins(margins);
    layOutSurface();
}

void ModalOverlay::releaseRoom()
{
    if (_settingRoom || (_roomAbove == 0 && _roomBelow == 0)) {
        return;
    }
    QScrollBar *bar = _scroll->verticalScrollBar();
    const int value = bar->value();
    // The room above scrolled out of view goes and the view moves up by as
    // much, so it shows the same; the room below goes where it is out of view.
    const int goneAbove = std::min(_roomAbove, value);
    const int below = std::clamp(value - (bar->maximum() - _roomBelow), 0, _roomBelow);
    if (goneAbove == 0 && below == _roomBelow) {
        return;
    }
    setRoom(_roomAbove - goneAbove, below);
    bar->setValue(value - goneAbove);
}

bool ModalOverlay::pressDefaultButton(QWidget *focused, const QKeyEvent *key)
{
    const bool plain = key->modifiers() == Qt::NoModifier
                       || (key->modifiers() == Qt::KeypadModifier && key->key() == Qt::Key_Enter);
    if (!plain || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || !qobject_cast<ClickableWidget *>(focused) || !_panel->isAncestorOf(focused)) {
        return false;
    }
    QPushButton *button = defaultButton();
    if (!button || !button->isVisible()) {
        return false;
    }
    if (button->isEnabled()) {
        button->click();
    }
    return true;
}

QPushButton *ModalOverlay::defaultButton()
{
    if (!_defaultButton || !_panel->isAncestorOf(_defaultButton)) {
        for (QPushButton *button : _panel->findChildren<QPushButton *>()) {
            if (button->isDefault()) {
                _defaultButton = button;
                break;
            }
        }
    }
    return _defaultButton.data();
}

void ModalOverlay::keyPressEvent(QKeyEvent *event)
{
    const bool plain = event->modifiers() == Qt::NoModifier
                       || (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    QPushButton *button = defaultButton();
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && button && button->isVisible()) {
        if (button->isEnabled()) {
            button->click();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    const bool topmost = !openOverlays().isEmpty() && openOverlays().last() == this;
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() && topmost) {
        keepFocusInside(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event)->reason());
        return QDialog::eventFilter(watched, event);
    }
    // Return on a chip, a check row or a switch presses the default button
    // (Space still toggles it), as Return does everywhere else in a dialog.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && topmost
        && pressDefaultButton(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event))) {
        return true;
    }
    const bool messageChanged = event->type() == QEvent::DynamicPropertyChange
                                && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName()
                                       == messageBarHeightProperty;
    if (watched == _host && (event->type() == QEvent::Resize || messageChanged)) {
        if (event->type() == QEvent::Resize) {
            _heldTop.reset(); // a window of another size centres the panel again
        }
        place();
    } else if (watched == _body && event->type() == QEvent::LayoutRequest) {
        place();
        startOnFirstControl();
    }
    return QDialog::eventFilter(watched, event);
}

void ModalOverlay::showEvent(QShowEvent *event)
{
    place();
    raise();
    if (!openOverlays().contains(this)) {
        openOverlays().append(this);
        qApp->installEventFilter(this);
    }
    // Before any control inside takes the focus (and with it Qt's mark).
    defaultButton();
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused != this && !isAncestorOf(focused) && window()) {
        _returnPlace = std::make_shared<FocusPlace>(focused, window());
    }
    QDialog::showEvent(event);
}

void ModalOverlay::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    if (!visible || !isVisible()) {
        return;
    }
    if (_initialFocus) {
        _initialFocus->setFocus(Qt::OtherFocusReason);
        keyboard_focus::showFocus(QApplication::focusWidget());
    } else {
        _panel->setFocus(Qt::OtherFocusReason);
        startOnFirstControl();
    }
}

void ModalOverlay::startOnFirstControl()
{
    // The surface starts on its first control (once its content has come),
    // where the person sees the focus before pointing at anything.
    if (!isVisible() || QApplication::focusWidget() != _panel) {
        return;
    }
    if (QWidget *first = keyboard_focus::firstInReadingOrder(_panel)) {
        first->setFocus(Qt::OtherFocusReason);
        keyboard_focus::showFocus(first);
    }
}

void ModalOverlay::hideEvent(QHideEvent *event)
{
    leaveStack();
    QDialog::hideEvent(event);
    // Hiding moved the focus to the window's first control (the navigation);
    // it belongs to the control that opened the surface or, when that went
    // away meanwhile (built again under its name, or gone with what it acted
    // on), to the control near its place.
    const std::shared_ptr<FocusPlace> place = std::exchange(_returnPlace, nullptr);
    if (!place || !window()) {
        return;
    }
    if (place->holds()) {
        place->restore();
        return;
    }
    // The new control may show only once the events posted with it are
    // delivered.
    QMetaObject::invokeMethod(
        window(),
        [place] {
            // Unless another surface opened meanwhile and holds it.
            if (openOverlays().isEmpty() || !openOverlays().last()->isAncestorOf(QApplication::focusWidget())) {
                place->restore();
            }
        },
        Qt::QueuedConnection);
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), withOpacity(theme.colors.scrim, scrimOpacity));
    paintSoftShadow(painter, QRectF(_panel->geometry()), panelRadius, withOpacity(theme.colors.shadow, 0.25), 12,
                    QPointF(0, 4));
    if (theme.isDark()) {
        // A shadow does not show on the dark theme's dimmed surfaces, nor
        // does the panel's own tone against a dimmed dialog of the same
        // tone (a picker over a sheet): the panel shows its edge instead,
        // a line just outside it that its content never covers.
        painter.setPen(QPen(theme.colors.outline, 1));
        painter.setBrush(Qt::NoBrush);
        const QRectF edge = QRectF(_panel->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5);
        painter.drawRoundedRect(edge, panelRadius + 0.5, panelRadius + 0.5);
    }
}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    if (!_panel->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

DialogEndWatch::DialogEndWatch(QDialog *dialog)
{
    connect(dialog, &QDialog::finished, this, &DialogEndWatch::ended);
    connect(dialog, &QObject::destroyed, this, [this] { Q_EMIT ended(QDialog::Rejected); });
}

QCoro::Task<int> dialog_detail::openUntilEnded(QDialog *dialog)
{
    if (!dialog) {
        co_return QDialog::Rejected;
    }
    auto watch = std::make_unique<DialogEndWatch>(dialog);
    dialog->open();
    const int result = co_await qCoro(watch.get(), &DialogEndWatch::ended);
    co_return result;
}

QCoro::Task<bool> confirmInOverlay(QWidget *parent, ConfirmationTexts texts, int width)
{
    AwaitedDialog dialog(new ModalOverlay(parent, ModalOverlay::Placement::Centered, width));
    dialog->setObjectName(texts.dialogName);
    const ThemeMetrics &m = appTheme().metrics;
    auto *title = new QLabel(texts.title, dialog->body());
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    setTextStyle(title, TextStyle::HeadlineSmall);
    dialog->bodyLayout()->addWidget(title);
    dialog->bodyLayout()->addSpacing(m.spaceS);
    auto *text = new QLabel(texts.text, dialog->body());
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    setTextStyle(text, TextStyle::BodyMedium);
    setTextTone(text, TextTone::Variant);
    dialog->bodyLayout()->addWidget(text);
    dialog->bodyLayout()->addSpacing(m.spaceXl);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(texts.cancel, dialog->body());
    cancel->setObjectName(texts.cancelName);
    cancel->setProperty("buttonStyle", QStringLiteral("text"));
    QObject::connect(cancel, &QPushButton::clicked, dialog.get(), &QDialog::reject);
    actions->addWidget(cancel);
    auto *confirm = new QPushButton(texts.confirm, dialog->body());
    confirm->setObjectName(texts.confirmName);
    QPushButton *byDefault = texts.action == ConfirmedAction::Removes ? cancel : confirm;
    byDefault->setDefault(true);
    dialog->setInitialFocus(byDefault);
    QObject::connect(confirm, &QPushButton::clicked, dialog.get(), &QDialog::accept);
    actions->addWidget(confirm);
    dialog->bodyLayout()->addLayout(actions);

    const int result = co_await dialog.open();
    co_return result == QDialog::Accepted;
}
