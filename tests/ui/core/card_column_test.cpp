/*
 * Puts a CardColumn through changes to its cards and compares the outcome with sums worked out
 * apart from it. The parameterized test builds twelve text cards, asks the column's height at two
 * widths, applies one change from the table, and then checks heights and places by plain addition.
 * The cost tests use cards that count how often they are measured and an event filter that counts
 * moves. The keyboard test checks focus and Tab order after a card has moved. Layout work travels
 * as posted events, so those are delivered before results are read.
 */
#include "ui/core/widgets/card_column.h"

#include "support/ui_test_setup.h"

#include <QApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int columnGap = 6;
// Few cards per chunk, so that the table's changes cross chunks.
constexpr int smallChunks = 3;
// The column is laid out at the first width; the second is asked about but never set, so a height
// refreshed for one width and left stale for the other shows as a mismatch.
const QList<int> askedWidths{400, 260};

// A card of one wrapped text, measured through its own layout.
QWidget *textCard(const QString &text)
{
    auto *card = new QWidget;
    auto *layout = new QVBoxLayout(card);
    auto *label = new QLabel(text, card);
    // Word wrap makes the height of the label, and so of the card's layout, depend on the width.
    // Without it QWidget::heightForWidth would answer -1.
    label->setWordWrap(true);
    layout->addWidget(label);
    return card;
}

// Counts the events of one type its watched objects receive.
class EventCounter : public QObject
{
public:
    // The count stays the caller's and must outlive the counter.
    EventCounter(QEvent::Type type, int *count)
        : _type(type)
        , _count(count)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        *_count += event->type() == _type ? 1 : 0;
        // False lets the event go on to its object, so counting does not disturb the layout.
        return false;
    }

private:
    QEvent::Type _type;
    int *_count;
};

void setCardText(QWidget *card, const QString &text)
{
    // findChild gives null when a card has no label, so pass cards that have one, such as those
    // from textCard.
    card->findChild<QLabel *>()->setText(text);
}

QString longText(int words)
{
    QStringList list;
    for (int i = 0; i < words; ++i) {
        list << QStringLiteral("parázs");
    }
    // The spaces are where the label can wrap. A count of 0 gives an empty text.
    return list.join(u' ');
}

// The column's height worked out afresh from every shown card.
int plainHeight(const CardColumn &column, int width)
{
    int height = 0;
    int shown = 0;
    for (QWidget *card : column.cards()) {
        if (!card->isHidden()) {
            height += card->heightForWidth(width);
            ++shown;
        }
    }
    // Gaps lie between shown cards: heights 20, 40 and 20 give 80 + 6 * 2 = 92. With no card
    // shown, max keeps the number of gaps at 0 instead of -1.
    return height + columnGap * std::max(0, shown - 1);
}

// One row of the table. The name becomes part of the test's name, so it has to be unique and fit
// for an identifier.
struct ColumnChange
{
    const char *name;
    std::function<void(CardColumn &)> change;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ColumnChange.
void PrintTo(const ColumnChange &c, std::ostream *out)
{
    *out << c.name;
}

class CardColumnTest : public ::testing::TestWithParam<ColumnChange>
{
protected:
    static void SetUpTestSuite() { prepareUiForTest(); }
};

// Where `card` stands in `column`, whatever chunk holds it.
QRect placeIn(const CardColumn &column, const QWidget *card)
{
    // mapTo adds up the offsets of the parents in between, so `column` must be an ancestor of
    // `card`.
    return QRect(card->mapTo(&column, QPoint(0, 0)), card->size());
}

TEST_P(CardColumnTest, HeightAndPlacesFollowTheChangedCards)
{
    CardColumn column(columnGap, nullptr, smallChunks);
    QList<QWidget *> cards;
    for (int i = 0; i < 12; ++i) {
        cards << textCard(longText(1 + i % 4));
    }
    column.setCards(cards);
    column.resize(askedWidths.front(), column.heightForWidth(askedWidths.front()));
    column.show();
    QCoreApplication::sendPostedEvents();
    // The sums are known at each width before the change.
    for (int width : askedWidths) {
        // A wrong sum at the start would make the comparison after the change worthless, so the
        // test ends here.
        ASSERT_EQ(column.heightForWidth(width), plainHeight(column, width));
    }

    GetParam().change(column);
    // A changed text reaches the column as a posted layout request, which is delivered here.
    QCoreApplication::sendPostedEvents();

    for (int width : askedWidths) {
        EXPECT_EQ(column.heightForWidth(width), plainHeight(column, width)) << "at width " << width;
    }
    // No layout surrounds the column, so the test itself gives it its new height before reading
    // places.
    column.resize(askedWidths.front(), column.heightForWidth(askedWidths.front()));
    QCoreApplication::sendPostedEvents();
    int y = 0;
    for (QWidget *card : column.cards()) {
        if (card->isHidden()) {
            continue;
        }
        // Shown cards 20 and 40 high stand at 0 and 26, and the next at 26 + 40 + 6 = 72. A hidden
        // card is skipped before this point and adds neither height nor gap.
        EXPECT_EQ(placeIn(column, card), QRect(0, y, askedWidths.front(), card->heightForWidth(askedWidths.front())));
        EXPECT_TRUE(card->isVisible());
        y += card->height() + columnGap;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CardColumnTest,
    ::testing::Values(
        ColumnChange{"OneCardGrows", [](CardColumn &c) { setCardText(c.cards()[3], longText(40)); }},
        ColumnChange{"OneCardShrinks", [](CardColumn &c) { setCardText(c.cards()[3], QStringLiteral("hús")); }},
        ColumnChange{"OneCardChangesTwiceBeforeBeingAsked",
                     [](CardColumn &c) {
                         setCardText(c.cards()[2], longText(30));
                         // Delivers the first change by itself, so two separate notices reach the
                         // column with no height asked in between.
                         QCoreApplication::sendPostedEvents();
                         setCardText(c.cards()[2], longText(9));
                     }},
        ColumnChange{"OneCardChangesAfterTheOtherWasAsked",
                     [](CardColumn &c) {
                         setCardText(c.cards()[1], longText(30));
                         QCoreApplication::sendPostedEvents();
                         // The answer is dropped. Asking at 400 alone means that width has met the
                         // 30-word text while 260 has not; both must end with the 2-word one.
                         c.heightForWidth(askedWidths.front());
                         setCardText(c.cards()[1], longText(2));
                     }},
        ColumnChange{"TwoCardsChange",
                     [](CardColumn &c) {
                         // Counted off in threes, cards 0 and 7 fall in the first and the third
                         // group.
                         setCardText(c.cards()[0], longText(25));
                         setCardText(c.cards()[7], longText(17));
                     }},
        ColumnChange{"ACardIsHidden", [](CardColumn &c) { c.cards()[5]->hide(); }},
        ColumnChange{"AHiddenCardChangesAndIsShown",
                     [](CardColumn &c) {
                         QWidget *card = c.cards()[5];
                         card->hide();
                         QCoreApplication::sendPostedEvents();
                         c.heightForWidth(askedWidths.front());
                         // The text changes while the card is hidden and takes no room, so the
                         // height kept from before it was hidden no longer fits once it is shown.
                         setCardText(card, longText(33));
                         QCoreApplication::sendPostedEvents();
                         card->show();
                     }},
        ColumnChange{"ACardIsDeleted", [](CardColumn &c) { delete c.cards()[4]; }},
        ColumnChange{"ACardChangesAndIsLeftOut",
                     [](CardColumn &c) {
                         QList<QWidget *> cards = c.cards();
                         setCardText(cards[6], longText(30));
                         QWidget *gone = cards.takeAt(6);
                         c.setCards(cards);
                         // Deleted after setCards, when the new list no longer holds it. Its
                         // changed text has not been delivered to the column by then.
                         delete gone;
                     }},
        ColumnChange{"TheOrderChangesAndACardChanges",
                     [](CardColumn &c) {
                         QList<QWidget *> cards = c.cards();
                         cards.move(0, cards.size() - 1);
                         c.setCards(cards);
                         // After the move, back() is the card that used to be first, so the card
                         // that changes place is also the one that changes height.
                         setCardText(cards.back(), longText(22));
                     }},
        ColumnChange{"TheLastCardMovesToTheTop",
                     [](CardColumn &c) {
                         QList<QWidget *> cards = c.cards();
                         cards.move(cards.size() - 1, 0);
                         c.setCards(cards);
                     }},
        ColumnChange{"TheOrderIsReversed",
                     [](CardColumn &c) {
                         QList<QWidget *> cards = c.cards();
                         std::reverse(cards.begin(), cards.end());
                         c.setCards(cards);
                     }},
        ColumnChange{"ManyCardsArriveAtTheEnd",
                     [](CardColumn &c) {
                         QList<QWidget *> cards = c.cards();
                         for (int i = 0; i < 20; ++i) {
                             cards.append(textCard(longText(1 + i % 5)));
                         }
                         c.setCards(cards);
                     }},
        ColumnChange{"MostCardsAreLeftOut",
                     [](CardColumn &c) {
                         QList<QWidget *> cards = c.cards();
                         // Copied before the removal, which leaves cards 0, 10 and 11. The nine
                         // are deleted once the column has its shorter list.
                         const QList<QWidget *> gone = cards.mid(1, 9);
                         cards.remove(1, 9);
                         c.setCards(cards);
                         qDeleteAll(gone);
                     }},
        ColumnChange{"ACardArrives",
                     [](CardColumn &c) {
                         QList<QWidget *> cards = c.cards();
                         // Index 3 is where the second group of three begins, so the newcomer
                         // pushes the cards after it along.
                         cards.insert(3, textCard(longText(14)));
                         c.setCards(cards);
                     }}),
    [](const ::testing::TestParamInfo<ColumnChange> &info) { return std::string(info.param.name); });

// A card of a text and a button that counts how often it is measured.
class CountedCard : public QWidget
{
public:
    CountedCard(const QString &text, QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        auto *label = new QLabel(text, this);
        label->setWordWrap(true);
        layout->addWidget(label, 1);
        button = new QPushButton(QStringLiteral("Törlés"), this);
        layout->addWidget(button);
    }

    int heightForWidth(int width) const override
    {
        // A width not seen before starts at 0 in the hash, so its first measuring leaves 1.
        ++measured[width];
        return QWidget::heightForWidth(width);
    }

    QPushButton *button = nullptr;
    mutable QHash<int, int> measured;
};

// A column of `count` counted cards in a page of its own, shown and settled.
struct CountedPage
{
    // The page is shown before any card exists, so the cards arrive in a column already on screen.
    // The page owns the column; the pointers in `cards` own nothing.
    explicit CountedPage(int count)
    {
        auto *layout = new QVBoxLayout(&page);
        column = new CardColumn(columnGap, &page);
        layout->addWidget(column);
        layout->addStretch(1);
        page.resize(420, 300);
        page.show();
        QList<QWidget *> list;
        for (int i = 0; i < count; ++i) {
            auto *card = new CountedCard(longText(1 + i % 6), column);
            card->setObjectName(QStringLiteral("card-%1").arg(i));
            cards << card;
            list << card;
        }
        column->setCards(list);
        settle();
    }

    static void settle()
    {
        // Handling one layout request can post another, so several rounds are run to let the chain
        // die down.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    QWidget page;
    CardColumn *column = nullptr;
    QList<CountedCard *> cards;
};

TEST(CardColumnCost, NewCardsAreMeasuredOncePerWidthAsked)
{
    prepareUiForTest();
    const CountedPage page(40);
    for (const CountedCard *card : page.cards) {
        // A width that was not asked has no entry, so this checks that no card was measured twice
        // at the same width.
        for (auto width = card->measured.cbegin(); width != card->measured.cend(); ++width) {
            EXPECT_EQ(width.value(), 1) << qPrintable(card->objectName()) << " at width " << width.key();
        }
    }
}

TEST(CardColumnCost, ACardSentToTheEndMovesOnlyTheCardsNearIt)
{
    prepareUiForTest();
    const int count = 300;
    CountedPage page(count);
    QList<QWidget *> order = page.column->cards();
    int moves = 0;
    // Installed on settled cards, so their first placing is not counted. Qt sends Move when a
    // widget's position in its parent changes; a card carried along by its parent gets none.
    EventCounter counter(QEvent::Move, &moves);
    for (QWidget *card : order) {
        card->installEventFilter(&counter);
    }
    order.move(0, count - 1);
    page.column->setCards(order);
    page.settle();

    // The column looks as if every card below the first had moved up.
    int y = 0;
    for (QWidget *card : order) {
        EXPECT_EQ(placeIn(*page.column, card).topLeft(), QPoint(0, y)) << qPrintable(card->objectName());
        y += card->height() + columnGap;
    }
    // But only the moved card and the cards of its old chunk did.
    EXPECT_LE(moves, 2 * 32) << "of " << count << " cards";
}

TEST(CardColumnKeyboard, TheKeyboardStaysOnAMovedCardAndTabsInTheOrderTheCardsCameIn)
{
    prepareUiForTest();
    CountedPage page(80);
    // Without an active window setFocus would not give the button the keyboard.
    QApplication::setActiveWindow(&page.page);
    CountedCard *first = page.cards.front();
    first->button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(first->button->hasFocus());

    // Sent to the end, and so into another chunk, the card keeps the keyboard.
    QList<QWidget *> order = page.column->cards();
    order.move(0, order.size() - 1);
    page.column->setCards(order);
    page.settle();
    EXPECT_EQ(QApplication::focusWidget(), first->button);

    // Tab goes through the buttons in the order the cards were made, as in
    // one long column.
    for (int i = 1; i < 6; ++i) {
        // Focus is set afresh each round, so one failure does not shift the next. The first round
        // starts at card 0, now shown last, and still expects card 1.
        page.cards[i - 1]->button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.cards[i - 1]->button, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), page.cards[i]->button) << "after card " << i - 1;
    }
}

} // namespace
