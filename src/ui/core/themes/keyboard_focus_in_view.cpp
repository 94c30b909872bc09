#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/keyboard_focus_parts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using keyboard_focus::detail::controlOf;

namespace {

// Room kept between a control scrolled into view and the view's edge.
constexpr int inViewMargin = 8;

// Scrolls `bar` so the span [start, end) of a view `size` long shows with a
// margin, its start first when it is longer than the view.
void bringIntoView(QScrollBar *bar, int start, int end, int size)
{
    int delta = 0;
    if (end - start + 2 * inViewMargin > size || start < inViewMargin) {
        delta = start - inViewMargin;
    } else if (end + inViewMargin > size) {
        delta = end + inViewMargin - size;
    }
    if (delta != 0) {
        bar->setValue(bar->value() + delta);
    }
}

// The layout among `layout` and those nested in it that holds `widget`.
QLayout *layoutHolding(QLayout *layout, QWidget *widget)
{
    if (!layout) {
        return nullptr;
    }
    if (layout->indexOf(widget) >= 0) {
        return layout;
    }
    for (int index = 0; index < layout->count(); ++index) {
        if (QLayout *found = layoutHolding(layout->itemAt(index)->layout(), widget)) {
            return found;
        }
    }
    return nullptr;
}

// The label that names `control` from above it: its buddy, its form's label,
// or the label laid out right before it in a column.
QWidget *labelAbove(QWidget *control)
{
    QWidget *parent = control->parentWidget();
    if (!parent) {
        return nullptr;
    }
    QWidget *label = nullptr;
    for (QLabel *candidate : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (candidate->buddy() && controlOf(candidate->buddy()) == control) {
            label = candidate;
        }
    }
    QLayout *layout = label ? nullptr : layoutHolding(parent->layout(), control);
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        label = form->labelForField(control);
    } else if (auto *column = qobject_cast<QBoxLayout *>(layout);
               column && column->direction() == QBoxLayout::TopToBottom) {
        const int index = column->indexOf(control);
        label = index > 0 ? qobject_cast<QLabel *>(column->itemAt(index - 1)->widget()) : nullptr;
    }
    if (!label || !label->isVisible()) {
        return nullptr;
    }
    const QRect labelRect = label->geometry();
    return labelRect.bottom() < control->geometry().top() ? label : nullptr;
}

void scrollIntoView(QWidget *control)
{
    QWidget *label = labelAbove(control);
    for (QWidget *parent = control->parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(parent);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(control)) {
            continue;
        }
        QWidget *view = area->viewport();
        const QRect shown(control->mapTo(view, QPoint(0, 0)), control->size());
        // A part of the page that took the focus in place of a control that
        // went (no Tab stop itself) moves the page only when none of it shows.
        if (!(control->focusPolicy() & Qt::TabFocus) && shown.intersects(view->rect())) {
            continue;
        }
        // A field that has to scroll into view brings the label above it
        // along where both fit; one in view already stays where it is.
        int top = shown.top();
        const bool outOfView = shown.top() < inViewMargin || shown.bottom() + 1 + inViewMargin > view->height();
        if (label && outOfView) {
            const int labelTop = label->mapTo(view, QPoint(0, 0)).y();
            if (shown.bottom() + 1 - labelTop + 2 * inViewMargin <= view->height()) {
                top = labelTop;
            }
        }
        bringIntoView(area->verticalScrollBar(), top, shown.bottom() + 1, view->height());
        bringIntoView(area->horizontalScrollBar(), shown.left(), shown.right() + 1, view->width());
    }
}

} // namespace

namespace keyboard_focus::detail {

void keepInView(QWidget *focused)
{
    scrollIntoView(controlOf(focused));
    QTimer::singleShot(0, focused, [focused] {
        if (focused->hasFocus()) {
            scrollIntoView(controlOf(focused));
        }
    });
}

} // namespace keyboard_focus::detail

namespace keyboard_focus {

void keepFocusInView()
{
    QWidget *focused = QApplication::focusWidget();
    if (focused && showsKeyboardFocus(focused)) {
        scrollIntoView(controlOf(focused));
    }
}

} // namespace keyboard_focus
