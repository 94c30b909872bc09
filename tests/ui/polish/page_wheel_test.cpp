// A wheel turned over a control that is not being edited from the keyboard
// (a combo box never is) scrolls the page under the pointer and leaves the
// control as it was, on the app's own screens: also right after a choice from
// a combo box's list, which leaves the focus on the box.

#include "whole_application.h"

#include "routing/route_paths.h"

#include "support/wheel_turn.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct PageWheelCase
{
    const char *name;
    QString location;
    int width;
    QString key; // the control, or the first visible one whose name starts so
    std::function<int(QWidget *)> value;
    // It can hold the focus (as a combo box does after a choice).
    bool holdsFocus = false;
};

void PrintTo(const PageWheelCase &c, std::ostream *out)
{
    *out << c.name;
}

QWidget *visibleNamed(const QWidget *window, const QString &prefix)
{
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->objectName().startsWith(prefix) && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// The page that scrolls under `widget`: its nearest scrolling ancestor.
QScrollArea *pageOf(QWidget *widget)
{
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent); area && area->verticalScrollBar()->maximum() > 0) {
            return area;
        }
    }
    return nullptr;
}

class PageWheelTest : public ::testing::TestWithParam<PageWheelCase>
{
};

TEST_P(PageWheelTest, TheWheelOverAControlNotBeingEditedScrollsThePageAndChangesNothing)
{
    const PageWheelCase &c = GetParam();
    WholeApplication app;
    ASSERT_TRUE(app.start());
    app.resize(QSize(c.width, 860));
    ASSERT_TRUE(app.open(c.location));
    QWidget *control = visibleNamed(app.window(), c.key);
    ASSERT_TRUE(control) << c.key.toStdString();
    // A control waits while what it edits is read.
    ASSERT_TRUE(WholeApplication::settleUntil([&] { return control->isEnabled(); }));
    QScrollArea *page = pageOf(control);
    ASSERT_TRUE(page);
    const QList<bool> focusStates = c.holdsFocus ? QList<bool>{false, true} : QList<bool>{false};
    for (const bool focused : focusStates) {
        SCOPED_TRACE(focused ? "with the focus" : "without the focus");
        page->ensureWidgetVisible(control, 0, page->viewport()->height() / 3);
        if (QWidget *current = QApplication::focusWidget()) {
            current->clearFocus();
        }
        if (focused) {
            control->setFocus(Qt::PopupFocusReason);
        }
        const int before = c.value(control);
        const int pageBefore = page->verticalScrollBar()->value();
        const bool down = pageBefore < page->verticalScrollBar()->maximum();

        turnWheelOver(control, QPoint(0, down ? -120 : 120));

        EXPECT_EQ(c.value(control), before);
        EXPECT_NE(page->verticalScrollBar()->value(), pageBefore);
        EXPECT_EQ(control->hasFocus(), focused);
    }
    app.shutDown();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PageWheelTest,
    ::testing::Values(
        PageWheelCase{"GrillTypeInSettings", routes::settings, 1280, QStringLiteral("grill-profile-type-"),
                      [](QWidget *box) { return static_cast<QComboBox *>(box)->currentIndex(); }, true},
        PageWheelCase{"CategoryChipsAt700", routes::discover, 700, QStringLiteral("library-category-chips"),
                      [](QWidget *row) { return static_cast<QScrollArea *>(row)->horizontalScrollBar()->value(); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
