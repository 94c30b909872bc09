#include "app/pyrello_app.h"
#include "core/registry.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "routing/screen_registration.h"
#include "ui/core/themes/app_theme.h"

#include "support/task_helpers.h"
#include "support/ui_test_setup.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMainWindow>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Records the widgets of `window` painted before `firstFrameOver` is set, and
// every one of them that later takes another style, font or palette.
class RestyleWatch final : public QObject
{
public:
    explicit RestyleWatch(QWidget *window) : _window(window) { qApp->installEventFilter(this); }
    ~RestyleWatch() override { qApp->removeEventFilter(this); }

    bool firstFrameOver = false;
    QSet<QWidget *> firstFrame;
    QStringList restyled;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType()) {
            return false;
        }
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() != _window) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Paint:
            if (!firstFrameOver) {
                firstFrame.insert(widget);
            }
            break;
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::PaletteChange:
            if (firstFrameOver && firstFrame.contains(widget)) {
                restyled << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                           widget->objectName());
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *_window;
};

bool settleUntilShown(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return condition();
}

} // namespace

// A start paints the navigation over an empty page first and builds the
// page after it: that first frame is what the window keeps. Nothing painted
// in it takes another style, font or palette once the page is built, styled
// and painted beside it.
TEST(FirstFrameTest, NothingPaintedInTheFirstFrameIsRestyledOnceThePageIsBuilt)
{
    prepareUiForTest();
    Registry registry;
    auto screens = std::make_shared<ScreenRoutes>();
    QLabel *page = nullptr;
    const QStringList details{routes::recipeDetail, routes::grillEventTimeline, routes::shoppingList,
                              routes::cookLogDetail};
    for (const QString &pattern : routes::branches() + details) {
        screens->add(
            pattern,
            [&page](const RouteMatch &, QWidget *parent) -> QWidget * {
                page = new QLabel(QStringLiteral("Page"), parent);
                setTextStyle(page, TextStyle::TitleLarge);
                return page;
            });
    }
    registry.value(screens);
    {
        AppPreferences preferences;
        preferences.themePreference = AppThemePreference::Light;
        PyrelloApp app(registry, preferences, routes::discover, QSize(1280, 800));
        RestyleWatch watch(app.window());
        QObject::connect(&app, &PyrelloApp::firstFrameShown, [&watch] { watch.firstFrameOver = true; });
        app.show();
        ASSERT_TRUE(settleUntilShown([&] { return watch.firstFrameOver; }));
        ASSERT_FALSE(watch.firstFrame.isEmpty());
        ASSERT_TRUE(settleUntilShown([&] { return page && page->isVisible(); }));
        // The page's own first paint: everything it set off has run by then.
        bool pagePainted = false;
        class PaintSeen : public QObject
        {
        public:
            explicit PaintSeen(bool *seen) : _seen(seen) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                *_seen = *_seen || event->type() == QEvent::Paint;
                return false;
            }
            bool *_seen;
        } paintSeen(&pagePainted);
        page->installEventFilter(&paintSeen);
        page->update();
        ASSERT_TRUE(settleUntilShown([&] { return pagePainted; }));
        EXPECT_TRUE(watch.restyled.isEmpty()) << watch.restyled.join(QStringLiteral(", ")).toStdString();
    }
    runTask(registry.dispose());
}
