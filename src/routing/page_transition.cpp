/*
 * Animates a page change in a QStackedWidget by switching the live page at once and hiding the
 * switch under an overlay that blends two snapshots. The page that enters or leaves is always the
 * moving picture, so a reverse run swaps the two snapshots and plays the presence from 1 down to
 * 0. Since only pictures are animated, the caller may remove and delete the old page as soon as
 * runPageTransition() returns.
 */
#include "routing/page_transition.h"

#include "ui/motion/motion.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVariantAnimation>

namespace {

// Draws the page beneath, then the moving page over it.
class TransitionOverlay final : public QWidget
{
public:
    TransitionOverlay(QWidget *parent, QPixmap beneath, QPixmap moving, const PageTransition &transition,
                      bool forward)
        : QWidget(parent)
        , _beneath(std::move(beneath))
        , _moving(std::move(moving))
        , _transition(transition)
        , _forward(forward)
    {
        // Qt then skips clearing the background, which works because the picture beneath is
        // painted over the whole overlay first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setValue(qreal value)
    {
        _value = value;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, _beneath);
        // The moving page's presence: 0 hidden … 1 in place.
        qreal t = _forward ? _value : 1 - _value;
        // Forward at value 0.5, OutCubic gives 0.875: the page is 87.5% opaque and, with
        // slideOffset 0.035 and a height of 800, still 0.125 * 28 = 3.5 pixels low.
        if (_transition.kind == PageTransition::Kind::FadeAndSlide) {
            const QEasingCurve curve(_forward ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
            t = _forward ? curve.valueForProgress(_value) : 1 - curve.valueForProgress(_value);
        }
        painter.setOpacity(t);
        const qreal offset = _transition.kind == PageTransition::Kind::FadeAndSlide
                                 ? (1 - t) * _transition.slideOffset * height()
                                 : 0;
        painter.drawPixmap(QPointF(0, offset), _moving);
    }

private:
    QPixmap _beneath;
    QPixmap _moving;
    PageTransition _transition;
    bool _forward;
    qreal _value = 0;
};

} // namespace

void runPageTransition(QStackedWidget *stack, QWidget *to, const PageTransition &transition, bool forward)
{
    QWidget *from = stack->currentWidget();
    const int duration = motion::duration(forward ? transition.forwardMs : transition.reverseMs);
    if (transition.kind == PageTransition::Kind::None || duration == 0 || !from || from == to
        || !stack->isVisible()) {
        stack->setCurrentWidget(to);
        return;
    }

    const QPixmap fromShot = from->grab();
    // A page that was never shown has no useful size yet; without this its snapshot might not fill
    // the stack.
    to->setGeometry(stack->rect());
    stack->setCurrentWidget(to);
    const QPixmap toShot = to->grab();

    // The overlay is a child of the stack but not one of its pages, so it neither changes the
    // current index nor appears in later page snapshots.
    auto *overlay = forward ? new TransitionOverlay(stack, fromShot, toShot, transition, true)
                            : new TransitionOverlay(stack, toShot, fromShot, transition, false);
    overlay->setGeometry(stack->rect());
    overlay->show();
    overlay->raise();

    // Owned by the overlay, so deleting the overlay at the end, or together with the stack, also
    // ends the animation.
    auto *animation = new QVariantAnimation(overlay);
    animation->setDuration(duration);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, overlay,
                     [overlay](const QVariant &value) { overlay->setValue(value.toReal()); });
    QObject::connect(animation, &QVariantAnimation::finished, overlay, [overlay] { overlay->deleteLater(); });
    animation->start();
}
