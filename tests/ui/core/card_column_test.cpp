#include "ui/core/widgets/card_column.h"

#include "support/ui_test_setup.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int columnGap = 6;
const QList<int> askedWidths{400, 260};

// A card of one wrapped text, measured through its own layout.
QWidget *textCard(const QString &text)
{
    auto *card = new QWidget;
    auto *layout = new QVBoxLayout(card);
    auto *label = new QLabel(text, card);
    label->setWordWrap(true);
    layout->addWidget(label);
    return card;
}

void setCardText(QWidget *card, const QString &text)
{
    card->findChild<QLabel *>()->setText(text);
}

QString longText(int words)
{
    QStringList list;
    for (int i = 0; i < words; ++i) {
        list << QStringLiteral("parázs");
    }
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
    return height + columnGap * std::max(0, shown - 1);
}

struct ColumnChange
{
    const char *name;
    std::function<void(CardColumn &)> change;
};

void PrintTo(const ColumnChange &c, std::ostream *out)
{
    *out << c.name;
}

class CardColumnTest : public ::testing::TestWithParam<ColumnChange>
{
protected:
    static void SetUpTestSuite() { prepareUiForTest(); }
};

TEST_P(CardColumnTest, HeightAndPlacesFollowTheChangedCards)
{
    CardColumn column(columnGap);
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
        ASSERT_EQ(column.heightForWidth(width), plainHeight(column, width));
    }

    GetParam().change(column);
    QCoreApplication::sendPostedEvents();

    for (int width : askedWidths) {
        EXPECT_EQ(column.heightForWidth(width), plainHeight(column, width)) << "at width " << width;
    }
    column.resize(askedWidths.front(), column.heightForWidth(askedWidths.front()));
    QCoreApplication::sendPostedEvents();
    int y = 0;
    for (QWidget *card : column.cards()) {
        if (card->isHidden()) {
            continue;
        }
        EXPECT_EQ(card->geometry(), QRect(0, y, askedWidths.front(), card->heightForWidth(askedWidths.front())));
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
                         QCoreApplication::sendPostedEvents();
                         setCardText(c.cards()[2], longText(9));
                     }},
        ColumnChange{"OneCardChangesAfterTheOtherWasAsked",
                     [](CardColumn &c) {
                         setCardText(c.cards()[1], longText(30));
                         QCoreApplication::sendPostedEvents();
                         c.heightForWidth(askedWidths.front());
                         setCardText(c.cards()[1], longText(2));
                     }},
        ColumnChange{"TwoCardsChange",
                     [](CardColumn &c) {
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
                         delete gone;
                     }},
        ColumnChange{"TheOrderChangesAndACardChanges",
                     [](CardColumn &c) {
                         QList<QWidget *> cards = c.cards();
                         cards.move(0, cards.size() - 1);
                         c.setCards(cards);
                         setCardText(cards.back(), longText(22));
                     }},
        ColumnChange{"ACardArrives",
                     [](CardColumn &c) {
                         QList<QWidget *> cards = c.cards();
                         cards.insert(3, textCard(longText(14)));
                         c.setCards(cards);
                     }}),
    [](const ::testing::TestParamInfo<ColumnChange> &info) { return std::string(info.param.name); });

} // namespace
