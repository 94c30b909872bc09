/*
 * Drives the event conflicts section through a real widget page, with fake sync objects behind its
 * view model. Most tests start in showSection, which fills the fakes, loads the model and lays the
 * section out. From there they push new lists or errors through the repository, or click buttons
 * found by object name, and read back labels, button states and geometry. The path through a
 * decision is review button, comparison dialog, confirmation dialog, then a write to the
 * repository. The page is the parent of the model and the section and the root of each lookup,
 * dialogs included.
 */
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "support/utf8.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/planner/view_models/grill_event_conflicts_view_model.h"
#include "ui/planner/widgets/grill_event_conflicts_dialogs.h"
#include "ui/planner/widgets/grill_event_conflicts_section.h"

#include "fake_grill_event_sync.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class GrillEventConflictsSectionTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(); }

    // The section on a 1000-wide page over `conflicts`, with nothing able to sync.
    GrillEventConflictsSection *showSection(std::vector<GrillEventConflict> conflicts, bool deliver = true)
    {
        // The fakes have to be set up before load(), because the repository may deliver its list
        // during that call. With deliver set to false the model stays in its loading state until
        // the test calls deliver or fail itself.
        repository->conflicts = std::move(conflicts);
        repository->deliverAtOnce = deliver;
        // With no sync possible, a stored choice ends as saved for retry, which is the message the
        // resolution test expects.
        lifecycle->syncPossible = false;
        model = new GrillEventConflictsViewModel(repository, lifecycle, &page);
        model->load();
        // The layout is installed on the page itself, and a widget takes only one layout, so a
        // test calls showSection once.
        auto *layout = new QVBoxLayout(&page);
        auto *section = new GrillEventConflictsSection(model, &page);
        layout->addWidget(section);
        page.resize(1000, 900);
        page.show();
        // Layout and show events have to be processed before a test reads geometry or clicks.
        spinEventLoop();
        return section;
    }

    QPushButton *button(const QString &name) { return page.findChild<QPushButton *>(name); }
    QDialog *dialog(const QString &name) { return page.findChild<QDialog *>(name); }

    // The text must match a label in full, so a partial sentence is not found. Visibility is
    // judged relative to root: a label hidden by itself or by a parent below root does not count,
    // while a hidden root makes no difference. Root must not be null.
    static bool showsText(const QWidget *root, const QString &text)
    {
        for (const QLabel *label : root->findChildren<QLabel *>()) {
            if (label->isVisibleTo(root) && label->text() == text) {
                return true;
            }
        }
        return false;
    }

    void click(const QString &name)
    {
        QPushButton *target = button(name);
        // A fatal assertion leaves only this helper, and the calling test goes on. That is why
        // tests assert separately on the dialogs they need next.
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
        // Runs what the click has queued, so that the caller sees its outcome.
        spinEventLoop();
    }

    // Declared first and so destroyed last: the fixture lets go of its two fakes before the page
    // deletes the model and the section.
    QWidget page;
    std::shared_ptr<FakeGrillEventSyncRepository> repository = std::make_shared<FakeGrillEventSyncRepository>();
    std::shared_ptr<FakeGrillEventSyncLifecycle> lifecycle = std::make_shared<FakeGrillEventSyncLifecycle>();
    GrillEventConflictsViewModel *model = nullptr;
};

TEST_F(GrillEventConflictsSectionTest, ShowsWhileLoadingAndFailedAndHidesWhenReadyWithNone)
{
    GrillEventConflictsSection *section = showSection({}, false);
    EXPECT_TRUE(section->isVisible());

    // The checks follow directly, without spinning the event loop, so the section has to update
    // itself during the call.
    repository->fail(std::make_exception_ptr(StateError(s("read failed"))));
    EXPECT_TRUE(section->isVisible());
    EXPECT_TRUE(showsText(section, s("Event conflicts could not be loaded.")));

    // An empty list after a failure hides the section again, and a later conflict brings it back,
    // all over the same watch.
    repository->deliver({});
    EXPECT_FALSE(section->isVisible());

    repository->deliver({conflictOf(s("e1"), s("Ribs night"))});
    EXPECT_TRUE(section->isVisible());
}

TEST_F(GrillEventConflictsSectionTest, WithoutAViewModelTakesNoSpace)
{
    auto *layout = new QVBoxLayout(&page);
    auto *section = new GrillEventConflictsSection(nullptr, &page);
    layout->addWidget(section);
    page.show();
    // The page is shown, and a plain child would be shown with it, so this holds only if the
    // section hides itself.
    EXPECT_FALSE(section->isVisible());
}

TEST_F(GrillEventConflictsSectionTest, CountsOneOrManyAndNamesEachCard)
{
    GrillEventConflictsSection *section = showSection({conflictOf(s("e1"), s("Ribs night"))});
    EXPECT_TRUE(showsText(section, s("Event versions need a decision")));
    EXPECT_TRUE(showsText(section, s("One grill event was also changed on another device. Review both versions "
                                     "before sync can continue.")));
    EXPECT_TRUE(showsText(section, s("Ribs night has a local version and another-device version.")));

    // Neither side holds an event here, so there is no name to show and the card puts the deleted
    // wording in its place. As the third conflict it also moves the sentence from "One grill
    // event" to the counted form.
    GrillEventConflict deletedBothSides{s("e3"), std::nullopt, std::nullopt, true, 4, conflictTime(12, 0)};
    repository->deliver({conflictOf(s("e1"), s("Ribs night")), conflictOf(s("e2"), s("Garden party")),
                         deletedBothSides});
    spinEventLoop();
    EXPECT_TRUE(showsText(section, s("3 grill events were also changed on another device. Review each pair before "
                                     "sync can continue.")));
    EXPECT_TRUE(showsText(section, s("Deleted on this side has a local version and another-device version.")));
    EXPECT_NE(button(s("grill-event-conflict-review-e3")), nullptr);
}

TEST_F(GrillEventConflictsSectionTest, TheButtonGoesUnderTheTextWhenNarrowOrScaledUp)
{
    GrillEventConflictsSection *section = showSection({conflictOf(s("e1"), s("Ribs night"))});
    QPushButton *review = button(s("grill-event-conflict-review-e1"));
    // The button's direct parent must be the card, since the geometry below is measured in the
    // card's coordinates.
    auto *card = qobject_cast<GrillEventConflictCard *>(review->parentWidget());
    ASSERT_NE(card, nullptr);
    // Beside means that the button starts in the right half of the card and in its upper half. On
    // a card 560 wide its left edge must lie beyond 280. The event loop runs first so that a
    // pending layout change is included.
    const auto besideText = [&] {
        spinEventLoop();
        return review->geometry().left() > card->width() / 2 && review->geometry().top() < card->height() / 2;
    };
    EXPECT_TRUE(besideText());

    // The card still has the wide page to itself, so here the text scale alone moves the button
    // down.
    section->setTextScale(1.5);
    EXPECT_FALSE(besideText());

    // A scale of 1.3 does not force stacking by itself, which leaves the width to decide: 559
    // stacks and 560 is the first width that fits side by side.
    section->setTextScale(1.3);
    card->setFixedWidth(559);
    EXPECT_FALSE(besideText());
    card->setFixedWidth(560);
    EXPECT_TRUE(besideText());
}

TEST_F(GrillEventConflictsSectionTest, EveryReviewButtonWaitsWhileOneResolutionRuns)
{
    showSection({conflictOf(s("e1"), s("Ribs night")), conflictOf(s("e2"), s("Garden party"))});
    // The closed gate holds the resolution inside the repository, which keeps the model in its
    // resolving state while the buttons are checked.
    repository->gate.close();

    click(s("grill-event-conflict-review-e1"));
    ASSERT_NE(dialog(s("grill-event-conflict-comparison")), nullptr);
    click(s("grill-event-conflict-keep-local"));
    ASSERT_NE(dialog(s("grill-event-conflict-confirmation")), nullptr);
    click(s("grill-event-conflict-confirm"));

    // The choice is recorded before the gate holds it, so it can be read while the resolution is
    // still running.
    EXPECT_EQ(repository->resolutions, QStringList{s("local:e1")});
    // Only the card being resolved changes its caption, but both buttons are disabled because the
    // model runs one resolution at a time.
    EXPECT_EQ(button(s("grill-event-conflict-review-e1"))->text(), s("Applying choice…"));
    EXPECT_EQ(button(s("grill-event-conflict-review-e2"))->text(), s("Review versions"));
    EXPECT_FALSE(button(s("grill-event-conflict-review-e1"))->isEnabled());
    EXPECT_FALSE(button(s("grill-event-conflict-review-e2"))->isEnabled());

    // Lets the held resolution finish. Both conflicts are still listed, so both buttons must come
    // back.
    repository->gate.open();
    spinEventLoop();
    EXPECT_TRUE(button(s("grill-event-conflict-review-e1"))->isEnabled());
    EXPECT_TRUE(button(s("grill-event-conflict-review-e2"))->isEnabled());
    ASSERT_NE(MessageBar::current(&page), nullptr);
    EXPECT_EQ(MessageBar::current(&page)->text(),
              s("Your choice was saved locally. Sync will retry when the service is available."));
}

TEST_F(GrillEventConflictsSectionTest, CancellingEitherDialogChangesNothing)
{
    showSection({conflictOf(s("e1"), s("Ribs night"))});

    // The first round stops at the comparison and the second goes on to the confirmation, so each
    // cancel button is tried. Lookup by name returns the first match, so a comparison left over
    // from the first round could take the second round's clicks.
    click(s("grill-event-conflict-review-e1"));
    click(s("grill-event-conflict-comparison-cancel"));
    click(s("grill-event-conflict-review-e1"));
    click(s("grill-event-conflict-use-remote"));
    ASSERT_NE(dialog(s("grill-event-conflict-confirmation")), nullptr);
    EXPECT_TRUE(showsText(dialog(s("grill-event-conflict-confirmation")), s("Use the other-device event?")));
    click(s("grill-event-conflict-confirm-cancel"));

    EXPECT_TRUE(repository->resolutions.isEmpty());
    EXPECT_EQ(MessageBar::current(&page), nullptr);
}

TEST_F(GrillEventConflictsSectionTest, TheComparisonShowsBothVersions)
{
    GrillEventConflict remoteDeleted = conflictOf(s("e1"), s("Ribs night"));
    // A deletion on the other device needs both changes: no remote event, and the flag that says
    // why there is none.
    remoteDeleted.remote.reset();
    remoteDeleted.remoteDeleted = true;
    showSection({remoteDeleted});

    click(s("grill-event-conflict-review-e1"));

    QWidget *mine = page.findChild<QWidget *>(s("grill-event-conflict-local-version"));
    QWidget *theirs = page.findChild<QWidget *>(s("grill-event-conflict-remote-version"));
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_TRUE(showsText(mine, s("My version")));
    EXPECT_TRUE(showsText(mine, s("Ribs night")));
    EXPECT_TRUE(showsText(mine, s("3 recipes")));
    EXPECT_TRUE(showsText(mine, s("2 grill zones")));
    EXPECT_TRUE(showsText(mine, s("Grills: Kamado")));
    EXPECT_TRUE(showsText(theirs, s("Other device version")));
    EXPECT_TRUE(showsText(theirs, s("Deleted on this side")));
    // The name of the local event must not slip into the column of the deleted side.
    EXPECT_FALSE(showsText(theirs, s("Ribs night")));
    // Side by side in a dialog of the full 720.
    EXPECT_EQ(mine->y(), theirs->y());
    // The deleted side has less to say, yet both columns keep the same height.
    EXPECT_EQ(mine->height(), theirs->height());
    click(s("grill-event-conflict-comparison-cancel"));
}

} // namespace
