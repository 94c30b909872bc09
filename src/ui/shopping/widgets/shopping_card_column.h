#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

// The shopping list's cards, one under the other, `spacing` apart. Unlike a
// box layout it keeps each card's height for the column's width and measures
// a card again only when that card's own layout changed: a check that moves
// one line to the end re-measures that one card and only moves the others.
class ShoppingCardColumn : public QWidget
{
    Q_OBJECT
public:
    explicit ShoppingCardColumn(int spacing, QWidget *parent = nullptr);

    // The cards in their order, each a child of this column; a card left out
    // is no longer placed (delete it or hand it back).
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
    void place();

    int _spacing;
    QList<QWidget *> _cards;
    // Per card: its height at each width asked.
    mutable QHash<QWidget *, QHash<int, int>> _measures;
};
