/*
 * Checks that language and theme choices reach the whole application and survive a restart. Each
 * AppRun opens the database file, loads the stored preferences and binds the settings view model
 * to the application-wide localization and theme. The first test makes its choices through the
 * settings screen, ends that run and opens the same file in a second one. The other test starts
 * with nothing stored and counts language events while the theme changes.
 */
#include "ui/settings/app_settings_binding.h"

#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_app_preferences_repository.h"
#include "l10n/app_localizations.h"
#include "settings_screen_models.h"
#include "settle.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/segmented_button.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/view_models/app_settings_view_model.h"

#include "support/task_helpers.h"
#include "support/ui_test_setup.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One run of the app, as far as language and theme go: the database, the
// stored preferences, the settings view model bound to the application.
struct AppRun
{
    // The members are built in the order of their declaration, each from the one before. The
    // stored preferences are loaded to the end here, so the view model already holds them when it
    // is bound.
    explicit AppRun(const QString &file)
        : database(std::make_shared<PyrelloDatabase>(file))
        , store(std::make_shared<SqliteAppPreferencesRepository>(database))
        , settings(std::make_shared<AppSettingsViewModel>(store, runTask(store->load())))
    {
        bindAppSettings(settings, &context);
    }

    ~AppRun()
    {
        // The settings finish their work before the database closes; a change still being stored
        // at that point could be missing from the next run.
        runTask(settings->idle());
        runTask(database->close());
    }

    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteAppPreferencesRepository> store;
    std::shared_ptr<AppSettingsViewModel> settings;
    QObject context;
};

class AppSettingsBindingTest : public ::testing::Test
{
protected:
    // Language and theme belong to the process, so each test starts from Hungarian and TearDown
    // sets the defaults again.
    void SetUp() override { prepareUiForTest(QStringLiteral("hu")); }
    void TearDown() override { prepareUiForTest(); }

    QTemporaryDir _dir;
};

TEST_F(AppSettingsBindingTest, EnglishAndDarkApplyToTheWholeAppAtOnceAndComeBackAfterARestart)
{
    const QString file = _dir.filePath(QStringLiteral("local.sqlite"));
    {
        // The enclosing block is the first run: at its end the screen goes first, then AppRun
        // closes the database, before the second run opens the same file.
        AppRun first(file);
        SettingsScreen screen(settingsScreenModels(first.settings));
        screen.resize(1000, 900);
        screen.show();
        settle();
        auto *title = screen.findChild<QLabel *>(QStringLiteral("settings-title"));
        ASSERT_EQ(title->text(), QStringLiteral("Profil és beállítások"));

        // Index 2 is the third segment: English here and Dark in the theme control, as the checks
        // after settle show.
        QTest::mouseClick(
            screen.findChild<SegmentedButton *>(QStringLiteral("settings-language-segmented"))->segment(2),
            Qt::LeftButton);
        QTest::mouseClick(screen.findChild<SegmentedButton *>(QStringLiteral("settings-theme-segmented"))->segment(2),
                          Qt::LeftButton);
        settle();

        EXPECT_EQ(Localization::instance().locale().languageCode(), QStringLiteral("en"));
        // The label was found before the switch, so the title must change in the existing widget.
        EXPECT_EQ(title->text(), QStringLiteral("Profile and settings"));
        EXPECT_TRUE(ThemeManager::instance().theme().isDark());
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppTheme::dark().colors.surface);
        EXPECT_EQ(screen.palette().color(QPalette::Window), AppTheme::dark().colors.surface);
    }

    prepareUiForTest(QStringLiteral("hu")); // a new process starts in its defaults
    // No screen is made this time; building the run must be enough to apply what was stored.
    AppRun second(file);

    EXPECT_EQ(second.settings->locale(), AppLocale(QStringLiteral("en")));
    EXPECT_EQ(second.settings->themeMode(), ThemeMode::Dark);
    EXPECT_EQ(Localization::instance().locale().languageCode(), QStringLiteral("en"));
    EXPECT_TRUE(ThemeManager::instance().theme().isDark());
}

TEST_F(AppSettingsBindingTest, SystemLanguageFollowsThePlatformAndAThemeChangeRelabelsNothing)
{
    const QString file = _dir.filePath(QStringLiteral("local.sqlite"));
    AppRun run(file);
    // Nothing is stored in this new file, so no language is chosen. The expected one is worked out
    // from the system's locale, which lets the test pass on a machine in any language.
    const AppLocale platform = resolveInterfaceLocale(std::nullopt, AppLocale::system());
    EXPECT_EQ(Localization::instance().locale(), platform);

    // Qt sends LanguageChange to top-level widgets, so a bare label with an event filter is enough
    // to notice one.
    QLabel probe;
    int languageChanges = 0;
    struct Counter : QObject
    {
        int *count;
        explicit Counter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::LanguageChange) {
                ++*count;
            }
            // Returning false lets the event go on to the label; the filter only counts.
            return false;
        }
    } counter(&languageChanges);
    // Installed after the run was bound, so the language set at its start is not counted.
    probe.installEventFilter(&counter);

    // Going from Light to Dark is a real change whatever theme the run began with.
    run.settings->setThemeMode(ThemeMode::Light);
    run.settings->setThemeMode(ThemeMode::Dark);
    // Lets posted events arrive, so a language change that was merely queued would be counted too.
    settle();

    EXPECT_EQ(languageChanges, 0);
    EXPECT_TRUE(ThemeManager::instance().theme().isDark());
}

} // namespace
