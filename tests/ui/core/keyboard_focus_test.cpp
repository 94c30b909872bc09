// The kit's keyboard rules, used as a person at the keyboard would: focus
// rings on every button style, Tab out of multi-line fields, arrow keys in
// a single-choice group, and a page that stays put while a control works.

#include "support/ui_test_setup.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/focus_landing.h"
#include "ui/core/widgets/segmented_button.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Holds one window with a vertical layout. GoogleTest builds a new fixture for each test, and the
// window is a member made before SetUp runs, so a QApplication must exist by then.
class KeyboardFocusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        layout = new QVBoxLayout(&window);
    }

    // Call it after adding the widgets and before any key or click: keyboard focus counts only in
    // the active window.
    void show(QSize size = QSize(480, 400))
    {
        window.resize(size);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A key pressed where focus is, then the event loop turns.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Some widget must have the focus, since the key is sent straight to it. Processing events
        // afterwards lets delayed focus and layout work finish before the test looks.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QCoreApplication::processEvents();
    }

    static void clickOn(QWidget *widget)
    {
        // The middle of the widget: (50, 20) for one of 100 by 40.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(widget->width() / 2, widget->height() / 2));
        QCoreApplication::processEvents();
    }

    QWidget window;
    QVBoxLayout *layout = nullptr;
};

// Pixels of `widget` as drawn that are close to `color`.
int pixelsNear(QWidget *widget, const QColor &color)
{
    // RGB32 drops the alpha channel, leaving three colour channels to compare.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The three differences are added up, which leaves room for smoothed edges: 10 off in
            // each channel makes 30 and counts, while 20, 10 and 10 make 40 and do not.
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green())
                    + std::abs(pixel.blue() - color.blue())
                < 40) {
                ++count;
            }
        }
    }
    return count;
}

TEST_F(KeyboardFocusTest, EveryButtonStyleShowsAFocusRingFromTheKeyboardAndNoneFromAClick)
{
    const ColorScheme &colors = appTheme().colors;
    struct Case
    {
        const char *style;
        QColor ring;
    };
    // Stands first in the Tab order, so that one Tab from it reaches the first button.
    auto *field = new QLineEdit(&window);
    layout->addWidget(field);
    QList<std::pair<QPushButton *, QColor>> buttons;
    // The filled style expects its ring in onPrimary, the other three in primary.
    for (const Case &c : {Case{"filled", colors.onPrimary}, Case{"tonal", colors.primary},
                          Case{"outlined", colors.primary}, Case{"text", colors.primary}}) {
        auto *button = new QPushButton(QStringLiteral("Create"), &window);
        button->setProperty("buttonStyle", QString::fromLatin1(c.style));
        button->setObjectName(QString::fromLatin1(c.style));
        layout->addWidget(button);
        buttons.append({button, c.ring});
    }
    show();

    clickOn(field);
    for (const auto &[button, ring] : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        // The round before ended with focus on its own button, so one Tab leads to this one.
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button);
        const int fromKeyboard = pixelsNear(button, ring);
        const QSize size = button->size();
        clickOn(button);
        ASSERT_EQ(QApplication::focusWidget(), button);
        // The label or border may share the ring's colour. Counting the same button again after a
        // click, with focus still on it, lets the subtraction cancel those pixels. For a button of
        // 100 by 40 the ring must add at least 140, half the length of its outline.
        const int fromClick = pixelsNear(button, ring);
        // A ring runs all round the button.
        EXPECT_GE(fromKeyboard - fromClick, size.width() + size.height());
    }
}

TEST_F(KeyboardFocusTest, TabAndShiftTabLeaveEveryMultiLineField)
{
    auto *plain = new QPlainTextEdit(&window);
    auto *rich = new QTextEdit(&window);
    auto *after = new QPushButton(QStringLiteral("Save"), &window);
    layout->addWidget(plain);
    layout->addWidget(rich);
    layout->addWidget(after);
    show();

    // The two editors share this base class but not toPlainText, hence the casts here and the
    // choice by pointer when the text is read.
    for (QAbstractScrollArea *field : {static_cast<QAbstractScrollArea *>(plain), static_cast<QAbstractScrollArea *>(rich)}) {
        SCOPED_TRACE(field->metaObject()->className());
        clickOn(field);
        // Typing first gives the field some content, so a tab character put in by the next key
        // would show in the comparison with "salt".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("salt"));
        press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), field);
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so both are sent.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), field);
        const QString text = field == plain ? plain->toPlainText() : rich->toPlainText();
        EXPECT_EQ(text, QStringLiteral("salt"));
    }
}

TEST_F(KeyboardFocusTest, ASegmentedChoiceIsOneTabStopAndTheArrowKeysChoose)
{
    auto *before = new QLineEdit(&window);
    auto *choice = new SegmentedButton(&window);
    for (const char *label : {"1 zone", "2 zones", "3 zones"}) {
        choice->addSegment(QString::fromLatin1(label));
    }
    auto *after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(choice);
    layout->addWidget(after);
    // Created after the segments, so whatever adding them may emit is not counted.
    QSignalSpy picked(choice, &SegmentedButton::selectionChanged);
    show();

    clickOn(before);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), choice->segment(0));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);

    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), choice->segment(0));
    // The choice starts at 0 and wraps at both ends: Right gives 1, Down 2, Right goes past the
    // end to 0, and Left goes back past the start to 2. Focus moves with the choice.
    for (const auto &[key, selected] : {std::pair{Qt::Key_Right, 1}, std::pair{Qt::Key_Down, 2},
                                        std::pair{Qt::Key_Right, 0}, std::pair{Qt::Key_Left, 2}}) {
        press(key);
        EXPECT_EQ(choice->selectedIndex(), selected) << key;
        EXPECT_EQ(QApplication::focusWidget(), choice->segment(selected)) << key;
    }
    // One signal for each of the four arrow keys; the Tab presses before them chose nothing.
    EXPECT_EQ(picked.count(), 4);

    // Tab comes back to the chosen segment.
    clickOn(before);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), choice->segment(2));
}

// Where the focus lands after a removal, a card that holds it itself: Tab
// goes on to the card's first control in reading order ("Edit", at the end
// of its first line, not "Delete" below it at the left), and Shift+Tab to the
// control above the card.
TEST_F(KeyboardFocusTest, TabFromACardThatHoldsTheFocusGoesToItsFirstControl)
{
    auto *above = new QPushButton(QStringLiteral("Above"), &window);
    layout->addWidget(above);
    auto *card = new QWidget(&window);
    auto *lines = new QGridLayout(card);
    auto *edit = new QPushButton(QStringLiteral("Edit"), card);
    lines->addWidget(edit, 0, 1);
    auto *remove = new QPushButton(QStringLiteral("Delete"), card);
    lines->addWidget(remove, 1, 0);
    layout->addWidget(card);
    show();

    for (const auto &[key, expected] : {std::pair<Qt::Key, QWidget *>{Qt::Key_Tab, edit}, {Qt::Key_Backtab, above}}) {
        // Landed again for each key, since the first press moves focus off the card.
        focus_landing::landOn(card);
        ASSERT_EQ(QApplication::focusWidget(), card);
        press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), expected) << key;
    }
}

// A page of two cards, a long gap and a third: "Sign in" in the first card
// with a second control beside it, a name field in the second, "Save" in
// the third.
class PageFocusTest : public KeyboardFocusTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it creates the layout used on the next line.
        KeyboardFocusTest::SetUp();
        layout->setContentsMargins(0, 0, 0, 0);
        auto *screen = new QWidget(&window);
        layout->addWidget(screen);
        const PageScaffold page = makeFramedPageScaffold(screen, QStringLiteral("page-scroll"), 600);
        scroll = page.scroll;
        firstCard = new QWidget(page.column);
        auto *first = new QVBoxLayout(firstCard);
        inserted = new QWidget(firstCard);
        // While hidden it takes no room in the card. Shown, it pushes the controls below it down
        // by its 135 pixels and any spacing.
        inserted->setFixedHeight(135);
        inserted->hide();
        first->addWidget(inserted);
        signIn = new QPushButton(QStringLiteral("Sign in"), firstCard);
        first->addWidget(signIn);
        help = new QPushButton(QStringLiteral("Help"), firstCard);
        first->addWidget(help);
        page.layout->addWidget(firstCard);
        name = new QLineEdit(page.column);
        page.layout->addWidget(name);
        // Makes the page taller than the 500-pixel window, so that it has room to scroll.
        page.layout->addSpacing(900);
        save = new QPushButton(QStringLiteral("Save"), page.column);
        page.layout->addWidget(save);
        show(QSize(600, 500));
    }

    // Measured against the viewport, not the page, so it changes when either the content or the
    // scroll position moves.
    int shownTop(QWidget *widget) const { return widget->mapTo(scroll->viewport(), QPoint(0, 0)).y(); }

    QScrollArea *scroll = nullptr;
    QWidget *firstCard = nullptr;
    QWidget *inserted = nullptr;
    QPushButton *signIn = nullptr;
    QPushButton *help = nullptr;
    QLineEdit *name = nullptr;
    QPushButton *save = nullptr;
};

TEST_F(PageFocusTest, AControlBusyWithItsActionKeepsFocusAndThePageStaysPut)
{
    QSignalSpy saved(signIn, &QPushButton::clicked);
    clickOn(name);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    // The first Shift+Tab goes from the name field to "Help", the second to "Sign in".
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), signIn);
    const int before = scroll->verticalScrollBar()->value();

    // Its action disables it, then shows what it brought above it.
    press(Qt::Key_Space);
    // Qt by default moves focus on when the focused widget is disabled, which could also scroll
    // the page to the next control.
    signIn->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), signIn);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), before);
    // Taken before the hidden part appears. To keep this value, the page must scroll by as much as
    // the button is pushed down.
    const int top = shownTop(signIn);
    inserted->show();
    signIn->setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownTop(signIn) == top; }));
    // The key goes to the focused widget, so a second click also shows that the button kept focus
    // and works again.
    press(Qt::Key_Space);
    EXPECT_EQ(saved.count(), 2);
    EXPECT_FALSE(scroll->hasFocus());
}

TEST_F(PageFocusTest, AControlThatGoesAwayLeavesFocusInItsOwnPart)
{
    for (const bool withNeighbour : {true, false}) {
        SCOPED_TRACE(withNeighbour);
        // With "Help" hidden too, the first card has no visible control left, and the name field
        // is the next one outside it.
        help->setVisible(withNeighbour);
        // The round before left the button hidden.
        signIn->show();
        clickOn(signIn);
        signIn->hide();
        QCoreApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), name);
        // isAncestorOf does not count the card itself, so that is tested apart. Having no focus at
        // all passes the check above but fails this one.
        EXPECT_TRUE(QApplication::focusWidget() == firstCard || firstCard->isAncestorOf(QApplication::focusWidget()));
        // Compares two truths: "Help" must take the focus when it is shown and must not when it is
        // hidden.
        EXPECT_EQ(QApplication::focusWidget() == help, withNeighbour);
    }
}

} // namespace
