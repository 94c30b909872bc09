#include "ui/core/widgets/modal_overlay.h"

#include "support/ui_test_setup.h"
#include "ui/core/widgets/message_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A page with two buttons of its own under a surface with two buttons.
struct Page
{
    Page()
    {
        window.resize(800, 600);
        auto *layout = new QVBoxLayout(&window);
        for (QPushButton *button : {&before, &after}) {
            button->setParent(&window);
            layout->addWidget(button);
        }
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    ModalOverlay *open(ModalOverlay::Placement placement = ModalOverlay::Placement::BottomSheet)
    {
        auto *overlay = new ModalOverlay(&before, placement, 400);
        auto *first = new QPushButton(QStringLiteral("first"), overlay->body());
        auto *second = new QPushButton(QStringLiteral("second"), overlay->body());
        first->setObjectName(QStringLiteral("first"));
        second->setObjectName(QStringLiteral("second"));
        overlay->bodyLayout()->addWidget(first);
        overlay->bodyLayout()->addWidget(second);
        overlay->setInitialFocus(first);
        overlay->open();
        QCoreApplication::processEvents();
        return overlay;
    }

    static QString focused()
    {
        QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QString();
    }

    QWidget window;
    QPushButton before{QStringLiteral("before")};
    QPushButton after{QStringLiteral("after")};
};

TEST(ModalOverlayTest, TabAndBacktabWrapAroundTheTopmostSurface)
{
    Page page;
    page.before.setObjectName(QStringLiteral("page-before"));
    page.after.setObjectName(QStringLiteral("page-after"));
    ModalOverlay *sheet = page.open();
    ASSERT_EQ(Page::focused(), QStringLiteral("first"));

    QStringList forward;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward.append(Page::focused());
    }
    EXPECT_EQ(forward, (QStringList{"second", "first", "second", "first"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(Page::focused(), QStringLiteral("second"));

    // A dialog over the sheet holds the focus; closing it hands it back.
    ModalOverlay *dialog = page.open(ModalOverlay::Placement::Centered);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
    delete dialog;
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &page.window, Qt::Key_Tab);
    EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));

    // Once the sheet is closed the page takes the focus again.
    sheet->reject();
    page.after.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Page::focused(), QStringLiteral("page-after"));
}

// Closing a surface hands the focus back to the control that opened it,
// rather than leaving it wherever hiding put it (the window's first
// control); a control that cannot take it any more is left alone.
TEST(ModalOverlayTest, ClosingASurfaceReturnsTheFocusToTheControlThatHadIt)
{
    struct Case
    {
        const char *label;
        bool openerDisabledMeanwhile;
        bool accepted;
        QString focusedAfter;
    };
    for (const Case &c : {Case{"rejected", false, false, QStringLiteral("page-after")},
                          Case{"accepted", false, true, QStringLiteral("page-after")},
                          Case{"opener disabled", true, false, QString()}}) {
        Page page;
        page.before.setObjectName(QStringLiteral("page-before"));
        page.after.setObjectName(QStringLiteral("page-after"));
        page.after.setFocus(Qt::TabFocusReason);
        ModalOverlay *sheet = page.open();
        ASSERT_EQ(Page::focused(), QStringLiteral("first")) << c.label;

        page.after.setEnabled(!c.openerDisabledMeanwhile);
        c.accepted ? sheet->accept() : sheet->reject();

        if (c.focusedAfter.isEmpty()) {
            EXPECT_NE(Page::focused().toStdString(), "page-after") << c.label;
        } else {
            EXPECT_EQ(Page::focused().toStdString(), c.focusedAfter.toStdString()) << c.label;
        }
        delete sheet;
    }
}

// A message shown while a surface is open stands clear of it: the sheet's
// and the dialog's buttons stay where the pointer reaches them, and the
// surface takes its place back once the message goes.
TEST(ModalOverlayTest, ASurfaceStandsClearOfAMessageShownOverIt)
{
    prepareUiForTest(); // the message at rest at once
    Page page;
    for (const auto placement : {ModalOverlay::Placement::BottomSheet, ModalOverlay::Placement::Centered}) {
        ModalOverlay *surface = page.open(placement);
        const auto panelBottom = [&] { return surface->panel()->mapTo(&page.window, QPoint(0, surface->panel()->height())).y(); };
        const int alone = panelBottom();
        MessageBar *message = MessageBar::showMessage(&page.window, QStringLiteral("The folder could not be changed."),
                                                      QString(), 0);
        QCoreApplication::processEvents();
        const QLabel *text = message->findChild<QLabel *>();
        EXPECT_LT(panelBottom(), text->mapTo(&page.window, QPoint(0, 0)).y()) << int(placement);
        if (placement == ModalOverlay::Placement::Centered) {
            // Small enough to stand clear of the message where it was: it stays under the pointer.
            EXPECT_EQ(panelBottom(), alone);
        }
        for (const char *name : {"first", "second"}) {
            const QWidget *button = surface->findChild<QWidget *>(QLatin1String(name));
            EXPECT_EQ(QApplication::widgetAt(button->mapToGlobal(button->rect().center())), button) << name;
        }
        message->dismiss();
        QCoreApplication::processEvents();
        EXPECT_EQ(panelBottom(), alone) << int(placement);
        delete message;
        delete surface;
    }
}

// A surface whose content a control changes, as a form does around a choice.
class ChangingSurface : public ModalOverlay
{
public:
    using ModalOverlay::ModalOverlay;
    using ModalOverlay::keepInPlace;
};

// A change made from a control of a centred dialog leaves that control
// where it stood, under the pointer, whether the content grows or shrinks
// below it or above it, within the window's room or past it; the room the
// view keeps for that goes as the person scrolls away from it and what the
// view shows does not jump.
TEST(ModalOverlayTest, AChangeLeavesTheControlThatMadeItWhereItStood)
{
    prepareUiForTest();
    struct Case
    {
        const char *what;
        bool partAbove;  // the changing part stands above the control
        int shortOfRoom; // how far the content starts short of the window's room
        int growth;
    };
    for (const Case &c : {Case{"grown below, past the window's room", false, 8, 16},
                          Case{"grown below, within the window's room", false, 200, 60},
                          Case{"shrunk below, back within the window's room", false, -30, -90},
                          Case{"grown above, within the window's room", true, 200, 60},
                          Case{"grown above, past the window's room", true, 8, 60},
                          Case{"shrunk above", true, -30, -90}}) {
        SCOPED_TRACE(c.what);
        Page page;
        auto *surface = new ChangingSurface(&page.before, ModalOverlay::Placement::Centered, 400);
        auto *control = new QPushButton(QStringLiteral("control"), surface->body());
        auto *part = new QWidget(surface->body());
        part->setFixedHeight(1000); // the view's room shows once the content passes it
        surface->bodyLayout()->addWidget(c.partAbove ? part : control);
        surface->bodyLayout()->addWidget(c.partAbove ? control : part);
        surface->open();
        QCoreApplication::processEvents();
        auto *view = surface->panel()->findChild<QScrollArea *>();
        ASSERT_NE(view, nullptr);
        const int room = view->viewport()->height();
        const int others = surface->bodyLayout()->totalSizeHint().height() - part->height();
        part->setFixedHeight(room - c.shortOfRoom - others);
        QCoreApplication::processEvents();
        view->ensureWidgetVisible(control, 0, 0); // a control the pointer reaches
        QCoreApplication::processEvents();
        const QPoint stood = control->mapToGlobal(QPoint(0, 0));

        surface->keepInPlace(control, [&] { part->setFixedHeight(part->height() + c.growth); });
        QCoreApplication::processEvents();
        EXPECT_EQ(control->mapToGlobal(QPoint(0, 0)).y(), stood.y());
        EXPECT_EQ(QApplication::widgetAt(control->mapToGlobal(control->rect().center())), control);
        EXPECT_TRUE(page.window.rect().contains(surface->panel()->geometry()));

        // Scrolled down and back up, by the wheel's steps: what the view
        // shows moves with the scroll bar and nothing else.
        QScrollBar *bar = view->verticalScrollBar();
        for (const int step : {1, -1}) {
            const int value = bar->value();
            const int top = control->mapToGlobal(QPoint(0, 0)).y();
            const int scrolled = std::clamp(value + step * 20, bar->minimum(), bar->maximum()) - value;
            bar->setValue(value + scrolled);
            QCoreApplication::processEvents();
            EXPECT_EQ(control->mapToGlobal(QPoint(0, 0)).y(), top - scrolled) << "scrolled by " << scrolled;
        }
        delete surface;
    }
}

} // namespace
