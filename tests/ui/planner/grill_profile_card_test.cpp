/*
 * Tests the grill settings card together with its real view model, over a repository kept in
 * memory. The fixture builds model and card on the current store, and the model's initialize()
 * then reads the saved grills, so a test has to fill the store first. Writes go from the form or a
 * button through the model to the store, and the tests compare all three afterwards. Two switches
 * on the store create the hard cases: a gate that holds back the read, and a flag that makes
 * writes fail.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "data/repositories/grill_profile_repository.h"
#include "support/gate.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "support/utf8.h"
#include "ui/settings/view_models/grill_profile_view_model.h"
#include "ui/settings/widgets/adaptive_single_choice.h"
#include "ui/settings/widgets/grill_profile_settings_card.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Keeps profiles in memory with the store's primary rule; writes can fail.
class MemoryGrillProfiles final : public GrillProfileRepository
{
public:
    QCoro::Task<std::vector<GrillProfile>> loadAll() override
    {
        // While the gate is closed the read stays suspended here, which lets a test look at the
        // card in the middle of loading.
        co_await reading.passed();
        std::vector<GrillProfile> copy = profiles; // a member given to co_return would be moved from
        co_return copy;
    }
    QCoro::Task<> save(GrillProfile profile) override
    {
        // Thrown before the list is touched, so a refused save leaves the profiles as they were.
        // As this is a coroutine, the exception is kept in the task and reaches whoever awaits it.
        if (failSave) {
            throw StateError(s("disk full"));
        }
        // Worked out before the erase below, so only a save into a store with no profiles makes a
        // grill primary by itself.
        const bool primary = profile.isPrimary() || profiles.empty();
        // An earlier profile with the same id is replaced, and the saved one goes to the end of
        // the list. That is why a test finds its second new grill at profiles[1].
        profiles.erase(std::remove_if(profiles.begin(), profiles.end(),
                                      [&](const GrillProfile &p) { return p.grillId() == profile.grillId(); }),
                       profiles.end());
        profiles.emplace_back(profile.grillId(), profile.name(), profile.type(), profile.cookingZones(), primary,
                              profile.updatedAt());
        co_return;
    }
    // This and remove() exist for their refusals: when they succeed, they leave the list
    // unchanged. The co_return makes each a coroutine, so the failure arrives through the task and
    // not at the call.
    QCoro::Task<> setPrimary(QString, QDateTime) override
    {
        if (failSave) {
            throw StateError(s("disk full"));
        }
        co_return;
    }
    QCoro::Task<> remove(QString) override
    {
        if (failSave) {
            throw StateError(s("disk full"));
        }
        co_return;
    }

    std::vector<GrillProfile> profiles;
    bool failSave = false;
    Gate reading;
};

class CountingUuids final : public UuidSource
{
public:
    // Counts up before use, so the first new grill is "grill-1" and a test can name the id it
    // expects.
    QString next() override { return QStringLiteral("grill-%1").arg(++_count); }

private:
    int _count = 0;
};

class GrillProfileCardTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(); }

    // The card shown over a model that has not read the store yet.
    void build()
    {
        model = new GrillProfileViewModel(store, std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc()),
                                          std::make_shared<CountingUuids>(), &host);
        card = new GrillProfileSettingsCard(model, &host);
        host.resize(700, 900);
        card->resize(680, 880);
        host.show();
    }

    void open()
    {
        build();
        // Runs the read to its end, so the form already shows the loaded state when open()
        // returns.
        runTask(model->initialize());
    }

    void typeName(const QString &name)
    {
        auto *field = card->findChild<QLineEdit *>(s("grill-profile-name"));
        // Replaces the whole text without needing focus. setText emits textChanged but not
        // textEdited.
        field->setText(name);
    }

    std::shared_ptr<MemoryGrillProfiles> store = std::make_shared<MemoryGrillProfiles>();
    QWidget host;
    GrillProfileViewModel *model = nullptr;
    GrillProfileSettingsCard *card = nullptr;
};

// Until the saved grills are read the form takes no input: it then shows
// the primary grill, and a name typed before would go.
TEST_F(GrillProfileCardTest, TheFormWaitsWhileTheSavedGrillsAreRead)
{
    store->profiles.emplace_back(s("grill-9"), s("Patio"), GrillType::Gas, 2, true,
                                 QDateTime::currentDateTimeUtc());
    // Must be closed before initialize(), or the read would run straight through and there would
    // be no waiting state to look at.
    store->reading.close();
    build();
    const QList<QWidget *> form{card->findChild<QLineEdit *>(s("grill-profile-name")),
                                card->findChild<QComboBox *>(),
                                card->findChild<AdaptiveSingleChoice *>(),
                                card->findChild<QPushButton *>(s("grill-profile-save"))};
    // A control that was not found would be a null pointer in the loops below, so the test stops
    // here.
    ASSERT_FALSE(form.contains(nullptr));
    // The task is kept and not run to its end, because it cannot finish until the gate opens.
    // Spinning the event loop lets the card react in the meantime.
    QCoro::Task<> reading = model->initialize();
    spinEventLoop();
    for (QWidget *part : form) {
        EXPECT_FALSE(part->isEnabled()) << part->objectName().toStdString() << " takes input while the grills are read";
    }
    // The name field comes first in the list, which also makes the cast at the end valid. Being
    // disabled, it drops these keys.
    QTest::keyClicks(form.front(), s("Kettle"));

    store->reading.open();
    runTask(std::move(reading));
    for (QWidget *part : form) {
        EXPECT_TRUE(part->isEnabled()) << part->objectName().toStdString();
    }
    // The stored name stands in the field, with nothing left of the typed "Kettle".
    EXPECT_EQ(static_cast<QLineEdit *>(form.front())->text(), s("Patio"));
}

TEST_F(GrillProfileCardTest, TheFirstGrillIsPrimaryAndAnotherStartsAsAnEmptyKamado)
{
    open();
    typeName(s("Patio"));
    // The store is empty, so this grill becomes primary although the form did not ask for it, and
    // the model then selects it under the first counted id.
    runTask(card->saveForm());
    ASSERT_EQ(store->profiles.size(), 1u);
    EXPECT_TRUE(store->profiles[0].isPrimary());
    EXPECT_EQ(model->selectedId(), s("grill-1"));

    QTest::mouseClick(card->findChild<QPushButton *>(s("grill-profile-new")), Qt::LeftButton);
    EXPECT_EQ(model->selectedId(), std::nullopt);
    EXPECT_EQ(card->findChild<QLineEdit *>(s("grill-profile-name"))->text(), QString());
    // The type control carries the model's revision in its name, so it has to be looked up with
    // the value that holds after the click.
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("grill-profile-type-%1").arg(model->revision())));
    typeName(s("Kettle"));
    runTask(card->saveForm());
    ASSERT_EQ(store->profiles.size(), 2u);
    // Nothing but the name was entered, so type and zones are the defaults of a new form. The
    // store already holds a grill, so this one is not primary.
    EXPECT_EQ(store->profiles[1].type(), GrillType::Kamado);
    EXPECT_EQ(store->profiles[1].cookingZones(), 1);
    EXPECT_FALSE(store->profiles[1].isPrimary());
}

TEST_F(GrillProfileCardTest, TwelveGrillsDisableAddingWithTheNote)
{
    // The count comes from the repository's own limit, so the store is exactly full, with the
    // first grill as primary.
    for (int i = 0; i < GrillProfileRepository::maximumProfiles; ++i) {
        store->profiles.emplace_back(QStringLiteral("g%1").arg(i), QStringLiteral("Grill %1").arg(i), GrillType::Gas, 1,
                                     i == 0, QDateTime::currentDateTimeUtc());
    }
    open();

    EXPECT_FALSE(card->findChild<QPushButton *>(s("grill-profile-new"))->isEnabled());
    EXPECT_TRUE(card->findChild<QLabel *>(s("grill-profile-limit"))->isVisible());
    // The model refuses by itself as well, so the limit does not depend on the disabled button.
    EXPECT_EQ(model->startNew(), GrillProfileResult::LimitReached);
}

// Every write the store refuses ends in the card's failure text, with the
// store's failure kept and the grills listed as they were.
TEST_F(GrillProfileCardTest, EachRefusedWriteShowsTheFailureText)
{
    const struct
    {
        const char *name;
        // The actions capture the fixture and read card and model when they run, so each one works
        // on the pair built for its own round.
        std::function<void()> act;
    } cases[] = {
        {"save", [this] { runTask(card->saveForm()); }},
        {"make primary",
         [this] {
             QTest::mouseClick(card->findChild<QPushButton *>(s("grill-profile-set-primary-g1")), Qt::LeftButton);
             // The click returns no task to wait for, so the event loop is run to let the write
             // fail and the card update.
             spinEventLoop();
         }},
        {"delete", [this] { EXPECT_EQ(runTask(model->clear()), GrillProfileResult::Failed); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_shared<MemoryGrillProfiles>();
        store->profiles.emplace_back(s("g0"), s("Kettle"), GrillType::Charcoal, 1, true, QDateTime::currentDateTimeUtc());
        store->profiles.emplace_back(s("g1"), s("Patio"), GrillType::Gas, 2, false, QDateTime::currentDateTimeUtc());
        open();
        model->selectProfile(s("g1"));
        // Set after loading and selecting, so that the action under test is the write that fails.
        store->failSave = true;

        c.act();

        auto *failed = card->findChild<QLabel *>(s("grill-profile-failed"));
        // In later rounds the host is already on screen, and host.show() does not by itself show a
        // card added since. isVisibleTo(card) looks only at the chain from the label up to the
        // card, so it holds in each round.
        EXPECT_TRUE(failed->isVisibleTo(card));
        EXPECT_EQ(failed->text(), s("The grill profile could not be saved safely. Previous data was preserved."));
        EXPECT_EQ(model->failure(), (Failure{FailureKind::State, s("disk full")}));
        EXPECT_EQ(model->profiles().size(), 2u);
        // The card was built on the model, so it goes first. The next round then starts with a
        // fresh pair over a fresh store.
        delete card;
        delete model;
    }
}

TEST_F(GrillProfileCardTest, RefusesABlankNameAndKeepsTheFormWhenTheStoreFails)
{
    open();
    typeName(s("   "));
    runTask(card->saveForm());
    auto *nameError = card->findChild<QLabel *>(s("grill-profile-name-error"));
    EXPECT_TRUE(nameError->isVisible());
    EXPECT_EQ(nameError->text(), s("Enter a name between 1 and 60 characters."));
    // The name is refused before the store is asked, so nothing was written and the message is the
    // field's own, not the failure text.
    EXPECT_TRUE(store->profiles.empty());

    store->failSave = true;
    typeName(s("Patio"));
    runTask(card->saveForm());
    auto *failed = card->findChild<QLabel *>(s("grill-profile-failed"));
    EXPECT_TRUE(failed->isVisible());
    EXPECT_EQ(failed->text(), s("The grill profile could not be saved safely. Previous data was preserved."));
    EXPECT_EQ(model->failure(), (Failure{FailureKind::State, s("disk full")}));
    // The name typed before the failure is still in the field, so the save can be tried again
    // without typing it anew.
    EXPECT_EQ(card->findChild<QLineEdit *>(s("grill-profile-name"))->text(), s("Patio"));
}

} // namespace
