#include "ui/shopping/widgets/shopping_card_column.h"

#include <QChildEvent>
#include <QEvent>

#include <algorithm>

ShoppingCardColumn::ShoppingCardColumn(int spacing, QWidget *parent)
    : QWidget(parent)
    , _spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ShoppingCardColumn::setCards(const QList<QWidget *> &cards)
{
    if (cards == _cards) {
        return;
    }
    for (QWidget *card : cards) {
        if (!_measures.contains(card)) {
            _measures.insert(card, {});
            card->installEventFilter(this);
            card->setParent(this);
            card->show();
        }
    }
    for (QWidget *old : std::as_const(_cards)) {
        if (!cards.contains(old)) {
            old->removeEventFilter(this);
            _measures.remove(old);
        }
    }
    const bool sameSet = cards.size() == _cards.size();
    _cards = cards;
    if (!sameSet) {
        updateGeometry();
    }
    // A new order alone needs no measuring: the cards only move.
    place();
}

int ShoppingCardColumn::heightOf(QWidget *card, int width) const
{
    // The page asks at more than one width (its own and its minimum), so a
    // card keeps its height for each width asked until it changes.
    QHash<int, int> &heights = _measures[card];
    auto found = heights.constFind(width);
    if (found == heights.cend()) {
        found = heights.insert(width, card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height());
    }
    return *found;
}

int ShoppingCardColumn::heightForWidth(int width) const
{
    int height = 0;
    for (QWidget *card : _cards) {
        if (!card->isHidden()) {
            height += heightOf(card, width) + _spacing;
        }
    }
    return std::max(0, height - _spacing);
}

QSize ShoppingCardColumn::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize ShoppingCardColumn::minimumSizeHint() const
{
    // The narrowest a card can go; the height follows the width given.
    int width = 0;
    for (QWidget *card : _cards) {
        width = std::max(width, card->minimumSizeHint().width());
    }
    return {width, 0};
}

bool ShoppingCardColumn::eventFilter(QObject *watched, QEvent *event)
{
    // A card whose own layout is redone (new text, shown or hidden parts, a
    // new font) is measured again; the others keep their heights.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange) {
        const auto found = _measures.find(static_cast<QWidget *>(watched));
        if (found != _measures.end()) {
            found->clear();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ShoppingCardColumn::event(QEvent *event)
{
    if (event->type() == QEvent::ChildRemoved) {
        // A card deleted while still placed leaves the column.
        // Only the address is compared: the card may be half destroyed, so it
        // is never cast to what it was (QObject is QWidget's first base).
        const void *child = static_cast<QChildEvent *>(event)->child();
        const auto card = std::find_if(_cards.begin(), _cards.end(),
                                       [child](QWidget *placed) { return static_cast<const void *>(placed) == child; });
        if (card != _cards.end()) {
            _measures.remove(*card);
            _cards.erase(card);
        }
    } else if (event->type() == QEvent::LayoutRequest) {
        // A card asked for another size: tell the page when the column's own
        // height changes, and put the cards where they now belong.
        const int before = height();
        if (heightForWidth(width()) != before) {
            updateGeometry();
        }
        place();
        return true;
    }
    return QWidget::event(event);
}

void ShoppingCardColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ShoppingCardColumn::place()
{
    const int width = this->width();
    int y = 0;
    for (QWidget *card : _cards) {
        if (card->isHidden()) {
            continue;
        }
        const QRect geometry(0, y, width, heightOf(card, width));
        if (card->geometry() != geometry) {
            card->setGeometry(geometry);
        }
        y += geometry.height() + _spacing;
    }
}
