#pragma once

#include <QChildEvent>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <optional>

// A long column of cards, one under the other, `spacing` apart. Unlike a box
// layout it keeps each card's height for each width asked and measures a card
// again only when that card's own layout changed: a change to one card, or a
// card that moves, costs that card's measuring and moving the others, never
// laying out every card's text again. (Defined here in full: the pages
// that show one include it.)
class CardColumn : public QWidget
{
public:
    explicit CardColumn(int spacing, QWidget *parent = nullptr);

    // The cards in their order, each made a child of this column; a card left
    // out is no longer placed (delete it or hand it back).
    void setCards(const QList<QWidget *> &cards);
    const QList<QWidget *> &cards() const { return _cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int heightOf(QWidget *card, int width) const;
    void forget(QWidget *card);
    void changed() const;
    void remeasure(QWidget *card);
    void place();

    int _spacing;
    QList<QWidget *> _cards;
    // Per card: its height at each width asked.
    mutable QHash<QWidget *, QHash<int, int>> _measures;
    // The widest of the cards' narrowest widths, until a card changes.
    mutable std::optional<int> _minimumWidth;
    // The column's height at each width asked: the page asks several times a
    // frame, and a sum over every card each time costs more than the one card
    // that changed. A changed card's old height is taken out of each sum and
    // its new one added when that width is asked again; cards that come,
    // go or show or hide start the sums over.
    struct Total
    {
        int sum = 0;
        QList<QWidget *> unmeasured;
    };
    mutable QHash<int, Total> _totals;
};

inline CardColumn::CardColumn(int spacing, QWidget *parent)
    : QWidget(parent)
    , _spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

inline void CardColumn::setCards(const QList<QWidget *> &cards)
{
    if (cards == _cards) {
        return;
    }
    bool arrived = false;
    for (QWidget *card : cards) {
        if (!_measures.contains(card)) {
            arrived = true;
            _measures.insert(card, {});
            card->installEventFilter(this);
            if (card->parentWidget() != this) {
                card->setParent(this);
            }
            card->show();
        }
    }
    const QSet<QWidget *> staying(cards.cbegin(), cards.cend());
    for (QWidget *old : std::as_const(_cards)) {
        if (!staying.contains(old)) {
            forget(old);
        }
    }
    const bool sameSet = !arrived && cards.size() == _cards.size();
    _cards = cards;
    if (!sameSet) {
        changed();
        updateGeometry();
    }
    // A new order alone needs no measuring: the cards only move.
    place();
}

inline void CardColumn::forget(QWidget *card)
{
    card->removeEventFilter(this);
    _measures.remove(card);
}

inline void CardColumn::changed() const
{
    _minimumWidth.reset();
    _totals.clear();
}

inline int CardColumn::heightOf(QWidget *card, int width) const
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

inline int CardColumn::heightForWidth(int width) const
{
    auto total = _totals.find(width);
    if (total == _totals.end()) {
        int height = 0;
        for (QWidget *card : _cards) {
            if (!card->isHidden()) {
                height += heightOf(card, width) + _spacing;
            }
        }
        total = _totals.insert(width, {height, {}});
    }
    for (QWidget *card : std::as_const(total->unmeasured)) {
        total->sum += heightOf(card, width) + _spacing;
    }
    total->unmeasured.clear();
    return std::max(0, total->sum - _spacing);
}

inline void CardColumn::remeasure(QWidget *card)
{
    const auto found = _measures.find(card);
    if (found == _measures.end()) {
        return;
    }
    if (!card->isHidden()) {
        // A hidden card is in no sum; showing it starts them over.
        for (auto total = _totals.begin(); total != _totals.end();) {
            const auto height = found->constFind(total.key());
            if (height != found->cend()) {
                total->sum -= *height + _spacing;
                total->unmeasured.append(card);
            } else if (!total->unmeasured.contains(card)) {
                total = _totals.erase(total);
                continue;
            }
            ++total;
        }
    }
    found->clear();
    _minimumWidth.reset();
}

inline QSize CardColumn::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

inline QSize CardColumn::minimumSizeHint() const
{
    // The narrowest a card can go; the height follows the width given.
    if (!_minimumWidth) {
        int width = 0;
        for (QWidget *card : _cards) {
            width = std::max(width, card->minimumSizeHint().width());
        }
        _minimumWidth = width;
    }
    return {*_minimumWidth, 0};
}

inline bool CardColumn::eventFilter(QObject *watched, QEvent *event)
{
    // A card whose own layout is redone (new text, shown or hidden parts, a
    // new font) is measured again; the others keep their heights. A card
    // shown or hidden changes only the column's height.
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        remeasure(static_cast<QWidget *>(watched));
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        changed();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

inline bool CardColumn::event(QEvent *event)
{
    if (event->type() == QEvent::ChildRemoved) {
        // A card deleted or taken away while still placed leaves the column.
        // Only the address is compared: the card may be half destroyed, so it
        // is never cast to what it was (QObject is QWidget's first base).
        const void *child = static_cast<QChildEvent *>(event)->child();
        const auto card = std::find_if(_cards.begin(), _cards.end(),
                                       [child](QWidget *placed) { return static_cast<const void *>(placed) == child; });
        if (card != _cards.end()) {
            _measures.remove(*card);
            _cards.erase(card);
            changed();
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

inline void CardColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

inline void CardColumn::place()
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
