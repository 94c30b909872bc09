/*
 * Checks how the settings view model takes on a choice at once while its write to the store is
 * still open. Each test builds a model over a fake store whose writes wait until the test ends
 * them by index, with success or failure, so the test decides how far the save chain has come.
 * What the model did is read from the store's list of started writes, from the model's own state
 * and from a spy on its change signal. The store belongs to the fixture and outlives the models.
 */
#include "ui/settings/view_models/app_settings_view_model.h"

#include "fake_preferences_store.h"
#include "support/task_helpers.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// What a failed write of the fake store and a failed start-up read report.
const Failure writeFailed{FailureKind::State, QStringLiteral("The write failed.")};
const Failure noFile{FailureKind::Storage, QStringLiteral("no file")};

class AppSettingsViewModelTest : public ::testing::Test
{
protected:
    // A test may end with writes still open, as the start-up error test does, so the saves waiting
    // on them are run to their end here.
    void TearDown() override { _store->finishPending(); }

    std::unique_ptr<AppSettingsViewModel> make(const AppPreferences &loaded = {},
                                               std::optional<Failure> loadFailure = std::nullopt)
    {
        return std::make_unique<AppSettingsViewModel>(_store, loaded, loadFailure);
    }

    // Lets a finished write resume the save chain; each link of the chain
    // resumes from a queued signal.
    void finish(std::size_t index, bool fail = false)
    {
        _store->finish(index, fail);
        // A link that resumes may queue the signal that wakes the next one, so the events are
        // processed several times rather than once.
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::processEvents();
        }
    }

    std::shared_ptr<FakePreferencesStore> _store = std::make_shared<FakePreferencesStore>();
};

TEST_F(AppSettingsViewModelTest, StartsFromTheLoadedPreferencesAndKnowsOnlyHuAndEn)
{
    const struct
    {
        std::optional<QString> code;
        std::optional<AppLocale> locale;
    } cases[] = {
        {QStringLiteral("hu"), AppLocale(QStringLiteral("hu"))},
        {QStringLiteral("en"), AppLocale(QStringLiteral("en"))},
        {QStringLiteral("de"), std::nullopt},
        {QStringLiteral("HU"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // The match is exact: "HU" is as unknown as "de", and both read as no locale, while the theme
    // loaded beside them is still taken.
    for (const auto &c : cases) {
        auto model = make({c.code, AppThemePreference::Dark});

        EXPECT_EQ(model->locale(), c.locale) << c.code.value_or(QStringLiteral("-")).toStdString();
        EXPECT_EQ(model->themeMode(), ThemeMode::Dark);
        EXPECT_FALSE(model->isSaving());
    }
    // Reading an unknown code does not write a correction: the store is left alone until something
    // is chosen or retried.
    EXPECT_TRUE(_store->calls.isEmpty());
}

TEST_F(AppSettingsViewModelTest, ChoosingTheCurrentValueNeitherSavesNorNotifies)
{
    auto model = make({QStringLiteral("hu"), AppThemePreference::Light});
    QSignalSpy changed(model.get(), &AppSettingsViewModel::changed);

    model->setThemeMode(ThemeMode::Light);
    model->setLocale(AppLocale(QStringLiteral("hu")));

    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(_store->calls.isEmpty());
    EXPECT_FALSE(model->isSaving());
}

TEST_F(AppSettingsViewModelTest, QuickChangesAreSavedOneAfterAnotherAndOnlyTheLastOutcomeCounts)
{
    auto model = make();
    QSignalSpy changed(model.get(), &AppSettingsViewModel::changed);

    model->setLocale(AppLocale(QStringLiteral("hu")));
    model->setThemeMode(ThemeMode::Dark);
    model->setLocale(AppLocale(QStringLiteral("en")));

    // Each setter notifies at once, so three signals have come although the store has started one
    // write.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(model->locale(), AppLocale(QStringLiteral("en")));
    EXPECT_EQ(_store->calls, QStringList{"locale:hu"}); // one write at a time
    EXPECT_TRUE(model->isSaving());

    finish(0, true); // overtaken: its failure is not shown
    EXPECT_EQ(_store->calls, (QStringList{"locale:hu", "theme:dark"}));
    EXPECT_TRUE(model->isSaving());
    EXPECT_EQ(model->failure(), std::nullopt);
    // This success starts the third write, so the model goes on saving. The ends of overtaken
    // writes give no signal, and the count stays at three.
    finish(1);
    EXPECT_TRUE(model->isSaving());
    EXPECT_EQ(changed.count(), 3);

    finish(2, true);
    EXPECT_EQ(_store->calls, (QStringList{"locale:hu", "theme:dark", "locale:en"}));
    EXPECT_FALSE(model->isSaving());
    EXPECT_EQ(model->failure(), writeFailed);
    // The fourth signal reports the end of the last save, which changes the saving state and the
    // failure together.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(model->locale(), AppLocale(QStringLiteral("en"))); // kept in memory
}

TEST_F(AppSettingsViewModelTest, AFailedEarlierSaveIsForgottenWhenTheLatestSucceeds)
{
    auto model = make();
    model->setThemeMode(ThemeMode::Dark);
    model->setThemeMode(ThemeMode::Light);

    // The failed write was already overtaken by the change to Light, so the second write alone
    // decides the outcome.
    finish(0, true);
    finish(1);

    EXPECT_FALSE(model->isSaving());
    EXPECT_EQ(model->failure(), std::nullopt);
}

TEST_F(AppSettingsViewModelTest, RetrySavesLanguageThenThemeAndStopsWhenTheLanguageFails)
{
    auto model = make({QStringLiteral("de"), AppThemePreference::Dark});
    model->setThemeMode(ThemeMode::Light);
    finish(0, true);
    ASSERT_EQ(model->failure(), writeFailed);
    QSignalSpy changed(model.get(), &AppSettingsViewModel::changed);

    // A retry notifies once for the whole round and clears the old failure before its first write
    // has ended.
    model->retryPersistence();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model->isSaving());
    EXPECT_EQ(model->failure(), std::nullopt);
    finish(1);
    finish(2);
    // The loaded "de" was read as no locale, so the retry writes "locale:-" and not the unknown
    // code.
    EXPECT_EQ(_store->calls, (QStringList{"theme:light", "locale:-", "theme:light"}));
    EXPECT_EQ(model->failure(), std::nullopt);

    model->retryPersistence();
    // Writes 0 to 2 are over, so index 3 is the language write of this second retry.
    finish(3, true);
    EXPECT_EQ(_store->calls.size(), 4); // no theme write after the failed language write
    EXPECT_EQ(model->failure(), writeFailed);
    EXPECT_FALSE(model->isSaving());
}

TEST_F(AppSettingsViewModelTest, AStartUpLoadErrorShowsUntilTheNextSaveIsRequested)
{
    auto model = make({}, noFile);

    EXPECT_EQ(model->failure(), noFile);
    EXPECT_FALSE(model->isSaving());
    EXPECT_EQ(model->themeMode(), ThemeMode::System);

    model->setThemeMode(ThemeMode::Dark);
    EXPECT_EQ(model->failure(), std::nullopt);
}

TEST_F(AppSettingsViewModelTest, ALoadFailureKnownLaterShowsUnlessASaveCameSince)
{
    auto model = make();
    QSignalSpy changed(model.get(), &AppSettingsViewModel::changed);
    model->showLoadFailure(noFile);
    EXPECT_EQ(model->failure(), noFile);
    EXPECT_EQ(changed.count(), 1);

    auto saved = make();
    saved->setThemeMode(ThemeMode::Dark);
    saved->showLoadFailure(noFile);
    EXPECT_EQ(saved->failure(), std::nullopt); // the save's outcome is the newer word
}

TEST_F(AppSettingsViewModelTest, SavesQueuedBeforeDisposalStillWriteButNotifyNobody)
{
    auto model = make();
    model->setThemeMode(ThemeMode::Dark);
    model->setLocale(AppLocale(QStringLiteral("en")));
    QSignalSpy changed(model.get(), &AppSettingsViewModel::changed);

    model->dispose();
    // The first write is open and the second queued, so this change becomes the third link of the
    // chain.
    model->setThemeMode(ThemeMode::Light); // still applied, but silent
    finish(0);
    model.reset(); // the queue outlives the view model
    finish(1);
    finish(2);

    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(_store->calls, (QStringList{"theme:dark", "locale:en", "theme:light"}));
}

} // namespace
