// A keyboard-only pass over whole pages: every stop of the Tab chain is a
// control a person can see.

#include "whole_application.h"

#include "routing/route_paths.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

QString describe(const QWidget *widget)
{
    if (!widget) {
        return QStringLiteral("(none)");
    }
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName()
           + QStringLiteral(" '") + widget->accessibleName() + QLatin1Char('\'');
}

// Presses Tab until focus comes round again (or a bound is reached) and lists
// the widgets it stopped on.
QList<QWidget *> tabStops(QMainWindow *window)
{
    QList<QWidget *> stops;
    for (int press = 0; press < 200; ++press) {
        QWidget *before = QApplication::focusWidget();
        QTest::keyClick(before ? before : window, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QWidget *now = QApplication::focusWidget();
        if (!now || (!stops.isEmpty() && now == stops.first())) {
            break;
        }
        stops.append(now);
    }
    return stops;
}

// The whole application in a window of `size` that has the keyboard.
class KeyboardWalk : public ::testing::Test
{
protected:
    QMainWindow *start(QSize size)
    {
        if (!app.start()) {
            return nullptr;
        }
        app.resize(size);
        QMainWindow *window = app.window();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window) ? window : nullptr;
    }

    void TearDown() override { app.shutDown(); }

    WholeApplication app;
};

TEST_F(KeyboardWalk, EveryTabStopOnDiscoverAndARecipePageIsAVisibleControl)
{
    QMainWindow *window = start(QSize(1280, 860));
    ASSERT_TRUE(window);

    for (const QString &location : {QString(routes::discover), app.locations().last()}) {
        SCOPED_TRACE(location.toStdString());
        ASSERT_TRUE(app.open(location));
        const QList<QWidget *> stops = tabStops(window);
        EXPECT_GT(stops.size(), 5);
        for (QWidget *stop : stops) {
            // A frame that only scrolls shows nothing when it holds focus.
            const bool frame = qobject_cast<QAbstractScrollArea *>(stop) && !qobject_cast<QPlainTextEdit *>(stop)
                               && !qobject_cast<QTextEdit *>(stop);
            EXPECT_FALSE(frame) << describe(stop).toStdString();
        }
    }
}

TEST_F(KeyboardWalk, SavingTheFirstGrillKeepsThePageWhereThePersonIs)
{
    QMainWindow *window = start(QSize(1280, 700));
    ASSERT_TRUE(window);
    ASSERT_TRUE(app.open(routes::settings));
    auto *name = window->findChild<QLineEdit *>(QStringLiteral("grill-profile-name"));
    auto *save = window->findChild<QPushButton *>(QStringLiteral("grill-profile-save"));
    ASSERT_TRUE(name && save);
    QScrollArea *page = nullptr;
    for (QWidget *parent = save->parentWidget(); parent && !page; parent = parent->parentWidget()) {
        page = qobject_cast<QScrollArea *>(parent);
    }
    ASSERT_TRUE(page);
    const auto shownTop = [&] { return save->mapTo(page->viewport(), QPoint(0, 0)).y(); };

    // Down the page to the grill form (open once the saved grills are read),
    // then name the grill and save it from the keyboard.
    ASSERT_TRUE(WholeApplication::settleUntil([&] { return name->isEnabled(); }));
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("Patio kamado"));
    for (int turn = 0; turn < 12 && QApplication::focusWidget() != save; ++turn) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), save);
    const int before = shownTop();
    ASSERT_GE(before, 0);
    QTest::keyClick(save, Qt::Key_Space);
    ASSERT_TRUE(WholeApplication::settleUntil([&] {
        return window->findChild<QWidget *>(QStringLiteral("grill-profile-remove"))->isVisible() && save->isEnabled();
    }));
    for (int turn = 0; turn < 50; ++turn) {
        QCoreApplication::processEvents(); // the layouts settle
    }

    EXPECT_EQ(shownTop(), before);
    EXPECT_EQ(QApplication::focusWidget(), save);
}

} // namespace
