#include "app/composition_root.h"
#include "app/pyrello_app.h"
#include "ui/core/themes/theme_manager.h"
#include "support/fake_system_color_scheme.h"
#include "ui/motion/motion.h"
#include "ui/settings/view_models/app_settings_view_model.h"

#include "support/task_helpers.h"
#include "support/temporary_home.h"
#include "support/ui_test_setup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMainWindow>
#include <QPropertyAnimation>

#include <gtest/gtest.h>

namespace {

bool settleUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return condition();
}

// A few points along the window's edges and middle, where the theme's
// backgrounds show.
QList<QRgb> samplesOf(QWidget *content)
{
    const QImage image = content->grab().toImage();
    const int w = image.width();
    const int h = image.height();
    QList<QRgb> samples;
    for (const QPoint &point : {QPoint(4, 4), QPoint(w / 2, 4), QPoint(w - 5, h - 5), QPoint(4, h / 2),
                                QPoint(w / 2, h - 5)}) {
        samples.append(image.pixel(point));
    }
    return samples;
}

LaunchOptions lightThemeOptions()
{
    LaunchOptions options;
    options.theme = QStringLiteral("light");
    return options;
}

class ThemeCrossfadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_home.isValid());
        prepareUiForTest(QStringLiteral("en"));
        runTask(_root.start(lightThemeOptions()));
        ASSERT_NE(_root.app(), nullptr);
        _content = _root.app()->window()->centralWidget();
        _settings = _root.registry().get<AppSettingsViewModel>();
        ASSERT_TRUE(settleUntil([&] { return _content->findChildren<QWidget *>().size() > 20; }));
    }

    void TearDown() override
    {
        motion::setEnabled(false);
        runTask(_root.shutDown());
        prepareUiForTest();
        ThemeManager::instance().setSystemColorScheme(nullptr);
    }

    QWidget *cover() const
    {
        return _content->findChild<QWidget *>(QString::fromLatin1(themeCrossfadeKey), Qt::FindDirectChildrenOnly);
    }

    TemporaryHome _home;
    CompositionRoot _root;
    QWidget *_content = nullptr;
    std::shared_ptr<AppSettingsViewModel> _settings;
};

} // namespace

// Choosing another theme does not flip the window at once: the old look
// covers it and fades out linearly over 200 ms, leaving the new theme.
TEST_F(ThemeCrossfadeTest, AnotherThemeFadesInUnderThePictureOfTheOldOne)
{
    motion::setEnabled(true);
    const QList<QRgb> before = samplesOf(_content);

    _settings->setThemeMode(ThemeMode::Dark);

    ASSERT_NE(cover(), nullptr);
    EXPECT_EQ(samplesOf(_content), before); // the old picture, fully opaque
    auto *fade = cover()->findChild<QPropertyAnimation *>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 200);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::Linear);

    ASSERT_TRUE(settleUntil([&] { return cover() == nullptr; }));
    EXPECT_NE(samplesOf(_content), before);

    // Choosing the same theme again changes nothing to fade.
    _settings->setThemeMode(ThemeMode::Dark);
    EXPECT_EQ(cover(), nullptr);
}

// In "system" mode the desktop's own light/dark switch fades in the same way.
TEST_F(ThemeCrossfadeTest, TheDesktopsDarkSwitchFadesInWhileTheThemeFollowsTheSystem)
{
    auto desktop = std::make_unique<FakeSystemColorScheme>();
    FakeSystemColorScheme *scheme = desktop.get();
    ThemeManager::instance().setSystemColorScheme(std::move(desktop));
    motion::setEnabled(true);
    _settings->setThemeMode(ThemeMode::System);
    EXPECT_EQ(cover(), nullptr); // light either way: nothing to fade
    ASSERT_TRUE(settleUntil([&] { return cover() == nullptr; }));
    const QList<QRgb> before = samplesOf(_content);

    scheme->set(ThemeBrightness::Dark);

    ASSERT_NE(cover(), nullptr);
    EXPECT_EQ(samplesOf(_content), before);
    auto *fade = cover()->findChild<QPropertyAnimation *>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 200);
    ASSERT_TRUE(settleUntil([&] { return cover() == nullptr; }));
    EXPECT_NE(samplesOf(_content), before);
}

// Without motion (reduced motion, tests) the new theme lands at once.
TEST_F(ThemeCrossfadeTest, WithoutMotionTheNewThemeLandsAtOnce)
{
    const QList<QRgb> before = samplesOf(_content);

    _settings->setThemeMode(ThemeMode::Dark);
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(cover(), nullptr);
    EXPECT_NE(samplesOf(_content), before);
}
