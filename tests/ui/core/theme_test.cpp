/*
 * Pins down the light and dark themes value by value and checks that switching between them
 * reaches the running application. The theme tests build both themes directly and compare them
 * with fixed numbers, while the manager tests go through the process-wide ThemeManager and read
 * the result back from qApp or a rendered widget. Because that manager outlives each test, the
 * fixture gives it a new fake desktop setting and the light preference before a test runs.
 */
#include "ui/core/themes/theme_manager.h"
#include "support/fake_system_color_scheme.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// One colour role and its expected value in each theme. The getter is a plain function pointer, so
// the lambdas in the table must capture nothing.
struct RoleCase
{
    const char *role;
    QColor (*pick)(const ColorScheme &);
    QRgb light;
    QRgb dark;
};

// The brand's overrides, and a few roles the tonal-spot derivation gives.
const RoleCase roleCases[] = {
    {"primary", [](const ColorScheme &c) { return c.primary; }, 0xFF8F251C, 0xFFFF9A76},
    {"secondary", [](const ColorScheme &c) { return c.secondary; }, 0xFFD95B2B, 0xFFFFB08C},
    {"tertiary", [](const ColorScheme &c) { return c.tertiary; }, 0xFFB97923, 0xFFE7B66B},
    {"surface", [](const ColorScheme &c) { return c.surface; }, 0xFFFFF8ED, 0xFF191512},
    {"surfaceContainerLow", [](const ColorScheme &c) { return c.surfaceContainerLow; }, 0xFFF8EBD8, 0xFF241E1A},
    {"surfaceContainerHighest", [](const ColorScheme &c) { return c.surfaceContainerHighest; }, 0xFFF0DFC7,
     0xFF332A24},
    {"outlineVariant", [](const ColorScheme &c) { return c.outlineVariant; }, 0xFFD8BE9F, 0xFF5B4940},
    // derived
    {"primaryContainer", [](const ColorScheme &c) { return c.primaryContainer; }, 0xFFFFDAD5, 0xFF73342C},
    {"onPrimaryContainer", [](const ColorScheme &c) { return c.onPrimaryContainer; }, 0xFF73342C, 0xFFFFDAD5},
    {"secondaryContainer", [](const ColorScheme &c) { return c.secondaryContainer; }, 0xFFFFDAD5, 0xFF5D3F3B},
    {"errorContainer", [](const ColorScheme &c) { return c.errorContainer; }, 0xFFFFDAD6, 0xFF93000A},
    {"onSurface", [](const ColorScheme &c) { return c.onSurface; }, 0xFF231918, 0xFFF1DEDC},
    {"inverseSurface", [](const ColorScheme &c) { return c.inverseSurface; }, 0xFF392E2C, 0xFFF1DEDC},
};

QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so anything the widget leaves unpainted, such as
    // the area outside rounded corners, would otherwise read as noise.
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeSystemColorScheme>();
        // Kept before the move, which leaves fake null; the tests steer the desktop setting
        // through this pointer but do not own it.
        system = fake.get();
        ThemeManager::instance().setSystemColorScheme(std::move(fake));
        // An earlier test may have left the shared manager in Dark or System mode.
        ThemeManager::instance().setPreference(AppThemePreference::Light);
        ThemeManager::instance().applyToApplication();
    }

    FakeSystemColorScheme *system = nullptr;
};

} // namespace

TEST(AppTheme, ColourRolesOfBothBrightnesses)
{
    const AppTheme light = AppTheme::light();
    const AppTheme dark = AppTheme::dark();
    for (const auto &role : roleCases) {
        SCOPED_TRACE(role.role);
        EXPECT_EQ(role.pick(light.colors).rgba(), role.light);
        EXPECT_EQ(role.pick(dark.colors).rgba(), role.dark);
    }
}

TEST(AppTheme, ComponentMetricsAreSharedByBothBrightnesses)
{
    for (const AppTheme &theme : {AppTheme::light(), AppTheme::dark()}) {
        const ThemeMetrics &m = theme.metrics;
        EXPECT_EQ(m.cardRadius, 24);
        EXPECT_EQ(m.chipRadius, 14);
        EXPECT_EQ(m.chipPaddingHorizontal, 8);
        EXPECT_EQ(m.chipPaddingVertical, 6);
        EXPECT_EQ(m.inputRadius, 18);
        EXPECT_EQ(m.navigationBarHeight, 82);
        EXPECT_DOUBLE_EQ(m.indicatorAlpha, 0.65);
        // rgb() reports an alpha of 0xFF, which the mask removes: 0xFF3B2118 becomes 0x3B2118. The
        // real alpha is checked on its own.
        EXPECT_EQ(m.shadowColor.rgb() & 0xFFFFFF, 0x3B2118u);
        // The tolerance leaves room for an alpha stored in whole steps: 0.16 * 255 is 40.8, and 41
        // / 255 is about 0.1608.
        EXPECT_NEAR(m.shadowColor.alphaF(), 0.16, 0.005);
    }
}

TEST(AppTheme, PaletteTakesThePageBackgroundFromSurface)
{
    for (const AppTheme &theme : {AppTheme::light(), AppTheme::dark()}) {
        const QPalette palette = theme.palette();
        EXPECT_EQ(palette.color(QPalette::Window), theme.colors.surface);
        EXPECT_EQ(palette.color(QPalette::WindowText), theme.colors.onSurface);
        EXPECT_EQ(palette.color(QPalette::Base), theme.colors.surfaceContainerHighest);
    }
}

TEST(PortalSystemColorScheme, ReadsThePortalValues)
{
    EXPECT_EQ(PortalSystemColorScheme::brightnessFromPortalValue(1), ThemeBrightness::Dark);
    EXPECT_EQ(PortalSystemColorScheme::brightnessFromPortalValue(2), ThemeBrightness::Light);
    // No preference and an unknown number both give an empty result instead of a guessed
    // brightness.
    EXPECT_EQ(PortalSystemColorScheme::brightnessFromPortalValue(0), std::nullopt);
    EXPECT_EQ(PortalSystemColorScheme::brightnessFromPortalValue(7), std::nullopt);
}

TEST(PortalSystemColorScheme, FallsBackToThePlatformPaletteLightness)
{
    // Offscreen tests have no session bus: the palette decides.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    EXPECT_EQ(PortalSystemColorScheme(dark).brightness(), ThemeBrightness::Dark);
    QPalette light;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    EXPECT_EQ(PortalSystemColorScheme(light).brightness(), ThemeBrightness::Light);
}

TEST_F(ThemeTest, SystemModeFollowsTheDesktopPreference)
{
    ThemeManager &manager = ThemeManager::instance();
    int changes = 0;
    // Declared after changes and so destroyed before it: its end cuts the connection, and the
    // long-lived manager cannot call a lambda whose counter is gone.
    QObject context;
    QObject::connect(&manager, &ThemeManager::themeChanged, &context, [&changes] { ++changes; });

    // Assigned before System mode is chosen, so the manager has to read the setting during the
    // switch.
    system->value = ThemeBrightness::Dark;
    manager.setPreference(AppThemePreference::System);
    EXPECT_TRUE(manager.theme().isDark());
    EXPECT_EQ(qApp->palette().color(QPalette::Window), AppTheme::dark().colors.surface);

    system->set(ThemeBrightness::Light);
    EXPECT_FALSE(manager.theme().isDark());
    EXPECT_EQ(qApp->palette().color(QPalette::Window), AppTheme::light().colors.surface);
    // One change from Light to Dark on entering System mode, and one back when the desktop
    // changed. The connection was made after SetUp, so the fixture's own switch is not counted.
    EXPECT_EQ(changes, 2);

    // An explicit mode ignores the desktop.
    manager.setPreference(AppThemePreference::Dark);
    system->set(ThemeBrightness::Light);
    EXPECT_TRUE(manager.theme().isDark());
}

TEST_F(ThemeTest, StyleSheetFillsInputsAndSizesStyledText)
{
    for (const auto preference : {AppThemePreference::Light, AppThemePreference::Dark}) {
        ThemeManager::instance().setPreference(preference);
        const AppTheme &theme = appTheme();

        QLineEdit input;
        // With this size (100, 22) is the centre, and (30, 1) lies in the second row from the top,
        // clear of the 18-pixel corner.
        input.resize(200, 44);
        // Style sheet rules are applied when a widget is polished, normally at its first show;
        // these widgets are never shown.
        input.ensurePolished();
        const QImage image = render(input);
        // Inside the rounded corners, the fill is surface container highest.
        EXPECT_EQ(QColor(image.pixel(100, 22)).rgb(), theme.colors.surfaceContainerHighest.rgb());
        // No border: the edge at mid-height has the same fill.
        EXPECT_EQ(QColor(image.pixel(30, 1)).rgb(), theme.colors.surfaceContainerHighest.rgb());

        QLabel headline(QStringLiteral("Grill"));
        setTextStyle(&headline, TextStyle::HeadlineMedium);
        headline.ensurePolished();
        EXPECT_EQ(headline.font().pixelSize(), 28);
    }
}

TEST(AppTheme, ChevronPicturesUseTheVariantTextColourOfTheirBrightness)
{
    // The style sheet's arrows are pictures, with a copy at twice the density;
    // their strokes must stay the theme's colour.
    for (const AppTheme &theme : {AppTheme::light(), AppTheme::dark()}) {
        const QString tone = theme.isDark() ? QStringLiteral("dark") : QStringLiteral("light");
        for (const char *direction : {"down", "up"}) {
            for (const int scale : {1, 2}) {
                const QString path = QStringLiteral(":/assets/ui/chevron-%1-%2%3.webp")
                                         .arg(QLatin1String(direction), tone, scale == 2 ? "@2x" : "");
                const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
                // A picture that cannot be loaded is a null image of size 0 x 0, so it stops here
                // with its path.
                ASSERT_EQ(image.size(), QSize(14, 14) * scale) << path.toStdString();
                QRgb strongest = 0;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        // Finds the most opaque pixel, since the smoothed edges of a stroke are
                        // partly transparent. The comparison is strict, so the first of several
                        // equals is kept.
                        if (qAlpha(image.pixel(x, y)) > qAlpha(strongest)) {
                            strongest = image.pixel(x, y);
                        }
                    }
                }
                EXPECT_EQ(qAlpha(strongest), 255) << path.toStdString();
                EXPECT_EQ(QColor(strongest).name(), theme.colors.onSurfaceVariant.name()) << path.toStdString();
            }
        }
    }
}

TEST_F(ThemeTest, TheApplicationsStyleSheetFollowsTheTheme)
{
    ThemeManager &theme = ThemeManager::instance();
    ASSERT_EQ(qApp->styleSheet(), AppTheme::light().styleSheet());
    theme.setPreference(AppThemePreference::Dark);
    EXPECT_EQ(qApp->styleSheet(), AppTheme::dark().styleSheet());
    EXPECT_EQ(qApp->palette().color(QPalette::Window), AppTheme::dark().palette().color(QPalette::Window));
    // Going back must give exactly the light sheet again, with nothing left over from the dark
    // one.
    theme.setPreference(AppThemePreference::Light);
    EXPECT_EQ(qApp->styleSheet(), AppTheme::light().styleSheet());
}
