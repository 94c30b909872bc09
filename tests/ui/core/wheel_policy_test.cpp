/*
 * Checks that turning the wheel over a value control scrolls the page around it instead of
 * changing the value, unless the control is being edited from the keyboard. Each test runs once
 * per control kind listed at the end; that list supplies functions which create the control and
 * read its value as text. The fixture places the control in a long scrolled page and activates the
 * window, and the tests then compare value and scroll position before and after a turn.
 */
#include "ui/core/ui/wheel_policy.h"

#include "support/ui_test_setup.h"
#include "support/wheel_turn.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One kind of value control: how to make it and how to read its value.
struct ValueControlCase
{
    const char *name;
    std::function<QWidget *()> make;
    std::function<QString(QWidget *)> value;
    // Whether it takes the wheel while being edited from the keyboard (a
    // combo box never does).
    bool takesWheelWhileEdited = true;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; otherwise failures would show the parameter as raw bytes.
void PrintTo(const ValueControlCase &c, std::ostream *out)
{
    *out << c.name;
}

// Hides the concrete control type behind two std::function members. Control has to be named by the
// caller, as it cannot be deduced from the lambdas.
template<typename Control, typename SetUp, typename Read>
ValueControlCase valueControl(const char *name, SetUp setUp, Read read, bool takesWheelWhileEdited = true)
{
    return ValueControlCase{name,
                            [setUp] {
                                auto *control = new Control;
                                setUp(control);
                                return control;
                            },
                            [read](QWidget *widget) {
                                return QVariant::fromValue(read(static_cast<Control *>(widget))).toString();
                            },
                            takesWheelWhileEdited};
}

class WheelPolicyTest : public ::testing::TestWithParam<ValueControlCase>
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        installWheelPolicy();
        // A page taller than its window with the control in the middle of it,
        // scrolled to show the control.
        window.resize(400, 300);
        auto *outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        page = new QScrollArea(&window);
        page->setWidgetResizable(true);
        outer->addWidget(page);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // The two gaps alone make the page 1200 pixels tall in a 300-pixel window, leaving room to
        // scroll on both sides of the control.
        column->addSpacing(600);
        control = GetParam().make();
        column->addWidget(control);
        column->addSpacing(600);
        // The scroll area takes ownership of the content, and with it the control; the raw
        // pointers in the fixture only refer to them.
        page->setWidget(content);
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus needs an active window. A fatal failure here also keeps the test body
        // from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        page->ensureWidgetVisible(control, 0, 120);
        pageBar = page->verticalScrollBar();
    }

    QWidget window;
    QScrollArea *page = nullptr;
    QScrollBar *pageBar = nullptr;
    QWidget *control = nullptr;
};

// Not edited: without the focus, or with the focus given by a click or the
// keyboard (as a choice from a combo box's list leaves it) and no key pressed
// in it since.
TEST_P(WheelPolicyTest, AControlNotBeingEditedKeepsItsValueAndThePageScrolls)
{
    for (const Qt::FocusReason focus : {Qt::NoFocusReason, Qt::MouseFocusReason, Qt::TabFocusReason}) {
        SCOPED_TRACE(int(focus));
        if (focus == Qt::NoFocusReason) {
            control->clearFocus(); // the window may have given it to its only control
        } else {
            control->setFocus(focus);
        }
        ASSERT_EQ(control->hasFocus(), focus != Qt::NoFocusReason);
        // The turn in the round before has moved the page, so the control is brought back into
        // view.
        page->ensureWidgetVisible(control, 0, 120);
        const QString before = GetParam().value(control);
        const int pageBefore = pageBar->value();
        ASSERT_LT(pageBefore, pageBar->maximum());

        // One notch towards the user: Qt counts in eighths of a degree, and 120 / 8 is 15 degrees.
        turnWheelOver(control, QPoint(0, -120));

        EXPECT_EQ(GetParam().value(control), before);
        EXPECT_GT(pageBar->value(), pageBefore);
        EXPECT_EQ(control->hasFocus(), focus != Qt::NoFocusReason);
    }
}

TEST_P(WheelPolicyTest, AControlEditedFromTheKeyboardTakesTheWheelUntilItLosesTheFocus)
{
    auto *other = new QLineEdit(page->widget());
    page->widget()->layout()->addWidget(other);
    // A child added to a visible parent starts hidden, and a hidden widget cannot take the focus.
    other->show();
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, Qt::Key_End);
    // Read after the key, because End may itself move the value: the slider goes from 5 to its
    // maximum of 10, which leaves the downward turn room to lower it.
    const QString before = GetParam().value(control);
    const int pageBefore = pageBar->value();

    turnWheelOver(control, QPoint(0, -120));

    if (GetParam().takesWheelWhileEdited) {
        EXPECT_NE(GetParam().value(control), before);
        EXPECT_EQ(pageBar->value(), pageBefore);
    } else {
        EXPECT_EQ(GetParam().value(control), before);
        EXPECT_GT(pageBar->value(), pageBefore);
    }

    // Away and back without a key: not being edited any more.
    other->setFocus(Qt::TabFocusReason);
    control->setFocus(Qt::BacktabFocusReason);
    page->ensureWidgetVisible(control, 0, 120);
    // Both readings are taken anew, since the first turn changed either the value or the page.
    const QString after = GetParam().value(control);
    const int pageAfter = pageBar->value();
    turnWheelOver(control, QPoint(0, -120));
    EXPECT_EQ(GetParam().value(control), after);
    EXPECT_GT(pageBar->value(), pageAfter);
}

// The last argument names each instance after its control, giving suffixes such as /SpinBox; these
// names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Controls, WheelPolicyTest,
    ::testing::Values(
        valueControl<QComboBox>("ComboBox",
                                [](QComboBox *box) {
                                    box->addItems({QStringLiteral("Kamado"), QStringLiteral("Open fire"),
                                                   QStringLiteral("Other cooker")});
                                },
                                [](QComboBox *box) { return box->currentIndex(); }, false),
        valueControl<QSpinBox>("SpinBox", [](QSpinBox *box) { box->setValue(5); }, [](QSpinBox *box) { return box->value(); }),
        valueControl<QDoubleSpinBox>("DoubleSpinBox", [](QDoubleSpinBox *box) { box->setValue(5); },
                                     [](QDoubleSpinBox *box) { return box->value(); }),
        valueControl<QTimeEdit>("TimeEdit", [](QTimeEdit *edit) { edit->setTime(QTime(18, 30)); }, [](QTimeEdit *edit) { return edit->time(); }),
        valueControl<QDateEdit>("DateEdit", [](QDateEdit *edit) { edit->setDate(QDate(2026, 6, 15)); },
                                [](QDateEdit *edit) { return edit->date(); }),
        valueControl<QSlider>("Slider",
                              [](QSlider *slider) {
                                  slider->setOrientation(Qt::Horizontal);
                                  slider->setRange(0, 10);
                                  slider->setValue(5);
                              },
                              [](QSlider *slider) { return slider->value(); })),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
