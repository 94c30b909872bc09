/*
 * Operates the account erasure card and its dialog with clicks and key presses, and checks the
 * widgets, the view model's status and the calls recorded by a fake coordinator. The fixture owns
 * the coordinator, view model and window; openDialog() adds a card and opens its dialog, fill()
 * makes the choice and enters the word, and the confirm button starts the erasure. An exception
 * queued in `outcomes` makes a run fail, and a closed gate holds it in Working. Widgets are looked
 * up by object name, and settle() has to run after an action before its effects are checked, since
 * they may arrive through the event loop.
 */
#include "ui/settings/widgets/account_erasure_settings_card.h"

#include "data/services/auth/auth_gateway.h"
#include "ui/settings/view_models/account_erasure_view_model.h"

#include "support/fake_account_erasure_coordinator.h"
#include "support/fake_auth_gateway.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// processEvents() alone does not carry out deleteLater() requests here, so they are sent
// explicitly. The passes are repeated because handling one event can post another, but their
// number is fixed, so longer chains or timers are not waited for.
void settle()
{
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Searches all descendants of `root`, but not `root` itself, and returns null when no widget has
// both the name and the type. With the default type any widget of that name matches.
template<typename T = QWidget>
T *find(const QWidget &root, const char *key)
{
    return root.findChild<T *>(QString::fromLatin1(key));
}

// Visibility is judged relative to `root`, so the answer does not depend on whether `root` itself
// is on screen. A missing widget counts as not shown.
bool shown(const QWidget &root, const char *key)
{
    const QWidget *widget = find(root, key);
    return widget && widget->isVisibleTo(&root);
}

// A missing or hidden label gives an empty string, so comparing with an expected text also proves
// that the label is visible.
QString labelText(const QWidget &root, const char *key)
{
    const auto *label = find<QLabel>(root, key);
    return label && label->isVisibleTo(&root) ? label->text() : QString();
}

// Wraps the exception without throwing it, in the form in which the coordinator's `outcomes` list
// takes it.
std::exception_ptr serverFailure(AccountErasureServerFailureReason reason)
{
    return std::make_exception_ptr(AccountErasureServerException(reason, QStringLiteral("refused")));
}

class AccountErasureDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(QStringLiteral("en")); }
    void TearDown() override
    {
        // A test may end with the gate still closed and an erasure waiting there. It is released
        // and settled here, while the model and window still exist, because members are destroyed
        // only after TearDown().
        coordinator->gate.open();
        settle();
        prepareUiForTest(QStringLiteral("en"));
    }

    // A window with the card for `alice`, and the dialog the card opened.
    AccountErasureDialog *openDialog()
    {
        window.resize(900, 1000);
        // The window becomes the parent and thus the owner of the card. Each call adds another
        // card, so a test that opens the dialog repeatedly has to delete the previous one.
        card = new AccountErasureSettingsCard(&model, &window);
        card->setSession(alice);
        // The window has no layout, so the card needs its size and position set by hand.
        card->setGeometry(0, 0, 700, 300);
        window.show();
        settle();
        find<QPushButton>(*card, "account-erasure-open")->click();
        settle();
        // Null when the card did not open a dialog. The pointer is valid only until the dialog is
        // closed and settle() has deleted it.
        return find<AccountErasureDialog>(window, "account-erasure-dialog");
    }

    // Picks an option and enters `word` as an input method commits it.
    void fill(AccountErasureDialog &dialog, const char *option, const QString &word)
    {
        // A null option leaves the choice as it is: none in a new dialog, or the earlier one when
        // only the word is entered again.
        if (option) {
            QTest::mouseClick(find(dialog, option), Qt::LeftButton);
        }
        auto *field = find<QLineEdit>(dialog, "account-erasure-confirmation");
        field->clear();
        // The word goes in as one piece without key events, so letters such as Ö need no matching
        // key.
        field->insert(word);
        settle();
    }

    // The order of these members matters. The model is built from the coordinator, and the window,
    // declared after the model, is destroyed before it together with the card that holds a pointer
    // to the model.
    std::shared_ptr<FakeAccountErasureCoordinator> coordinator = std::make_shared<FakeAccountErasureCoordinator>();
    AccountErasureViewModel model{coordinator};
    QWidget window;
    AccountErasureSettingsCard *card = nullptr;
    AuthSession alice = sessionOf(QStringLiteral("alice"));
};

TEST_F(AccountErasureDialogTest, FinalActionUnlocksOnlyWithAChoiceAndTheExactWordOfTheLanguage)
{
    // Blanks around the word are accepted, as are a leading byte order mark and a trailing
    // no-break space, while wrong case, missing accents, extra letters and the other language's
    // word are not. The literal of the third row is split because the D and E of DELETE are hex
    // digits and would be read as part of the escape before them.
    const struct
    {
        const char *language;
        const char *option;
        const char *typed;
        bool enabled;
    } cases[] = {
        {"en", "account-erasure-keep", "DELETE", true},
        {"en", "account-erasure-erase-device", "  DELETE ", true},
        {"en", "account-erasure-keep", "\xEF\xBB\xBF" "DELETE\xC2\xA0", true},
        {"en", "account-erasure-keep", "delete", false},
        {"en", "account-erasure-keep", "Delete", false},
        {"en", "account-erasure-keep", "TÖRLÉS", false},
        {"en", "account-erasure-keep", "DELETED", false},
        {"en", nullptr, "DELETE", false},
        {"hu", "account-erasure-erase-device", "TÖRLÉS", true},
        {"hu", "account-erasure-keep", " TÖRLÉS ", true},
        {"hu", "account-erasure-keep", "törlés", false},
        {"hu", "account-erasure-keep", "TORLES", false},
        {"hu", "account-erasure-keep", "DELETE", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // The language is set before the dialog is opened, so the dialog is built with the word it
        // should expect.
        prepareUiForTest(QString::fromLatin1(c.language));
        AccountErasureDialog *dialog = openDialog();
        ASSERT_TRUE(dialog);
        // The table holds UTF-8 bytes. Reading them as Latin-1 would turn the Hungarian word into
        // different characters and fail the rows that should unlock.
        fill(*dialog, c.option, QString::fromUtf8(c.typed));

        EXPECT_EQ(find<QPushButton>(*dialog, "account-erasure-confirm")->isEnabled(), c.enabled);
        // What was typed stays as typed: nothing forces capitals.
        EXPECT_EQ(find<QLineEdit>(*dialog, "account-erasure-confirmation")->text(), QString::fromUtf8(c.typed));
        find<QPushButton>(*dialog, "account-erasure-cancel")->click();
        settle();
        // Cancelling has to delete the dialog, not just hide it, since a hidden one would still be
        // found by name.
        EXPECT_FALSE(find<AccountErasureDialog>(window, "account-erasure-dialog"));
        // Deleting the card also removes it from the shared window, so the next row starts without
        // leftovers.
        delete card;
    }
}

TEST_F(AccountErasureDialogTest, ReturnInTheWordFieldPressesTheFinalActionOnceItIsUnlocked)
{
    // Keeps the erasure from finishing, so the test sees only whether and how it was started.
    coordinator->gate.close();
    AccountErasureDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    auto *field = find<QLineEdit>(*dialog, "account-erasure-confirmation");
    // One letter short of DELETE, so a choice has been made and only the word keeps the action
    // locked.
    fill(*dialog, "account-erasure-erase-device", QStringLiteral("DELET"));
    field->setFocus();
    // In a QDialog, Return may trigger a default button. Here it must neither start the erasure
    // nor close the dialog.
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_TRUE(coordinator->calls.empty()) << "Return sent the erasure before the word was complete";
    EXPECT_TRUE(dialog->isVisible());

    // The cursor stands behind the inserted text, so this key turns DELET into DELETE and unlocks
    // the action.
    QTest::keyClicks(field, QStringLiteral("E"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    // Stops the test here if the count is wrong, because the next line reads the first element.
    ASSERT_EQ(coordinator->calls.size(), 1);
    EXPECT_EQ(coordinator->calls[0].disposition, DeviceLocalDataDisposition::Erase);
}

TEST_F(AccountErasureDialogTest, WhileWorkingNothingDismissesTheDialogAndEveryControlWaits)
{
    coordinator->gate.close();
    AccountErasureDialog *dialog = openDialog();
    fill(*dialog, "account-erasure-erase-device", QStringLiteral("DELETE"));
    find<QPushButton>(*dialog, "account-erasure-confirm")->click();
    settle();

    ASSERT_EQ(model.status(), AccountErasureStatus::Working);
    EXPECT_TRUE(shown(*dialog, "account-erasure-working"));
    for (const char *key : {"account-erasure-keep", "account-erasure-erase-device", "account-erasure-confirmation",
                            "account-erasure-cancel", "account-erasure-confirm"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(find(*dialog, key)->isEnabled());
    }
    // The card's own button is locked too, so no second dialog can be opened during the erasure.
    EXPECT_FALSE(find<QPushButton>(*card, "account-erasure-open")->isEnabled());

    // Escape, the scrim and a second press of the final action change nothing.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    // Calls reject() directly, because code can close a dialog this way without any key or mouse
    // event.
    dialog->reject();
    // click() does nothing on a disabled button, so the number of calls must stay at 1.
    find<QPushButton>(*dialog, "account-erasure-confirm")->click();
    settle();
    EXPECT_TRUE(find<AccountErasureDialog>(window, "account-erasure-dialog"));
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(coordinator->calls.size(), 1);
    EXPECT_EQ(coordinator->calls[0].disposition, DeviceLocalDataDisposition::Erase);
    EXPECT_EQ(coordinator->calls[0].session, alice);
    EXPECT_EQ(coordinator->calls[0].uiLocale, QStringLiteral("en"));

    // The same erasure then runs to its end, which shows that the ignored attempts did not disturb
    // it.
    coordinator->gate.open();
    settle();
    EXPECT_EQ(model.status(), AccountErasureStatus::Completed);
}

TEST_F(AccountErasureDialogTest, EachFailureShowsItsTextAndLeavesBothActionsForARetry)
{
    // Ten errors fall into five kinds, and errors of one kind share their text. Four of them, from
    // a missing configuration to a 403, give Authorization, for example. Each error is made by a
    // function, so it is created only when its row runs.
    const struct
    {
        const char *name;
        std::function<std::exception_ptr()> error;
        AccountErasureFailureKind kind;
        const char *english;
        const char *hungarian;
    } cases[] = {
        {"not configured", [] { return std::make_exception_ptr(AuthenticationNotConfigured()); },
         AccountErasureFailureKind::Authorization,
         "The fresh sign-in did not authorize deletion. Nothing was deleted; you can retry.",
         "A friss bejelentkezés nem engedélyezte a törlést. Semmi nem törlődött; újrapróbálhatod."},
        {"fresh sign-in refused",
         [] { return std::make_exception_ptr(AccountErasureAuthorizationFailed(QStringLiteral("no-user"))); },
         AccountErasureFailureKind::Authorization,
         "The fresh sign-in did not authorize deletion. Nothing was deleted; you can retry.",
         "A friss bejelentkezés nem engedélyezte a törlést. Semmi nem törlődött; újrapróbálhatod."},
        {"401", [] { return serverFailure(AccountErasureServerFailureReason::Unauthenticated); },
         AccountErasureFailureKind::Authorization,
         "The fresh sign-in did not authorize deletion. Nothing was deleted; you can retry.",
         "A friss bejelentkezés nem engedélyezte a törlést. Semmi nem törlődött; újrapróbálhatod."},
        {"403", [] { return serverFailure(AccountErasureServerFailureReason::Forbidden); },
         AccountErasureFailureKind::Authorization,
         "The fresh sign-in did not authorize deletion. Nothing was deleted; you can retry.",
         "A friss bejelentkezés nem engedélyezte a törlést. Semmi nem törlődött; újrapróbálhatod."},
        {"another account signed in", [] { return serverFailure(AccountErasureServerFailureReason::AccountChanged); },
         AccountErasureFailureKind::AccountChanged,
         "The signed-in account changed, so deletion stopped before another account could be touched.",
         "Közben megváltozott a bejelentkezett fiók, ezért a törlés leállt, mielőtt másik fiókot érinthetett volna."},
        {"session changed", [] { return std::make_exception_ptr(AccountErasureSessionChanged()); },
         AccountErasureFailureKind::AccountChanged,
         "The signed-in account changed, so deletion stopped before another account could be touched.",
         "Közben megváltozott a bejelentkezett fiók, ezért a törlés leállt, mielőtt másik fiókot érinthetett volna."},
        {"503, time-out or network", [] { return serverFailure(AccountErasureServerFailureReason::Unavailable); },
         AccountErasureFailureKind::Unavailable,
         "Account deletion is temporarily unavailable. Nothing was removed from this device; try again later.",
         "A fióktörlés átmenetileg nem elérhető. Erről az eszközről semmi nem törlődött; próbáld később."},
        {"device half", [] { return std::make_exception_ptr(AccountErasureLocalFinalizationFailed()); },
         AccountErasureFailureKind::LocalCleanup,
         "The primary account was deleted, but cleanup on this device did not finish. Do not uninstall the app; "
         "retry here to complete it.",
         "Az elsődleges fiók törlődött, de az eszköz takarítása nem fejeződött be. Ne távolítsd el az alkalmazást; "
         "itt próbáld újra a befejezéshez."},
        {"429 or unexpected answer", [] { return serverFailure(AccountErasureServerFailureReason::Protocol); },
         AccountErasureFailureKind::Failed,
         "The account could not be deleted safely. Review your connection and try again.",
         "A fiókot nem sikerült biztonságosan törölni. Ellenőrizd a kapcsolatot, majd próbáld újra."},
        {"identity provider error", [] { return std::make_exception_ptr(StateError(QStringLiteral("login_required"))); },
         AccountErasureFailureKind::Failed,
         "The account could not be deleted safely. Review your connection and try again.",
         "A fiókot nem sikerült biztonságosan törölni. Ellenőrizd a kapcsolatot, majd próbáld újra."},
    };
    // One dialog serves all rows, so each failure also has to leave it usable for the next row.
    AccountErasureDialog *dialog = openDialog();
    fill(*dialog, "account-erasure-keep", QStringLiteral("DELETE"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The error has to be queued before the click, since the run started by that click is the
        // one that should fail with it.
        coordinator->outcomes.push_back(c.error());
        find<QPushButton>(*dialog, "account-erasure-confirm")->click();
        settle();

        EXPECT_EQ(model.status(), AccountErasureStatus::Failed);
        EXPECT_EQ(model.failure(), c.kind);
        EXPECT_EQ(labelText(*dialog, "account-erasure-failure-text"), QString::fromUtf8(c.english));
        // The language changes while the failure is on display, so the open dialog has to
        // translate the text in place, without a new run.
        prepareUiForTest(QStringLiteral("hu"));
        EXPECT_EQ(labelText(*dialog, "account-erasure-failure-text"), QString::fromUtf8(c.hungarian));
        prepareUiForTest(QStringLiteral("en"));
        // The word is entered again after the language has been switched there and back. The null
        // option keeps the choice made before the loop.
        fill(*dialog, nullptr, QStringLiteral("DELETE"));
        EXPECT_FALSE(shown(*dialog, "account-erasure-working"));
        EXPECT_TRUE(find(*dialog, "account-erasure-cancel")->isEnabled());
        EXPECT_TRUE(find(*dialog, "account-erasure-confirm")->isEnabled());
    }

    // The retry after the device half failed runs the same erasure again, and
    // a new run clears the last failure while it works.
    coordinator->calls.clear();
    coordinator->outcomes.push_back(std::make_exception_ptr(AccountErasureLocalFinalizationFailed()));
    find<QPushButton>(*dialog, "account-erasure-confirm")->click();
    settle();
    // The gate is closed only for the retry, which stops it in Working, where the old failure must
    // already be gone. No error is queued for it, so it completes once the gate opens.
    coordinator->gate.close();
    find<QPushButton>(*dialog, "account-erasure-confirm")->click();
    settle();
    EXPECT_FALSE(model.failure().has_value());
    EXPECT_FALSE(shown(*dialog, "account-erasure-failure"));
    coordinator->gate.open();
    settle();
    ASSERT_EQ(coordinator->calls.size(), 2);
    // Keep was chosen only once, before the table rows, so the choice has survived all failures
    // and retries.
    EXPECT_EQ(coordinator->calls[1].disposition, DeviceLocalDataDisposition::Keep);
    EXPECT_EQ(coordinator->calls[1].session, alice);
    EXPECT_EQ(model.status(), AccountErasureStatus::Completed);
}

TEST_F(AccountErasureDialogTest, CompletionShowsOnePanelAndCloseEndsTheDialog)
{
    prepareUiForTest(QStringLiteral("hu"));
    AccountErasureDialog *dialog = openDialog();
    fill(*dialog, "account-erasure-keep", QStringLiteral("TÖRLÉS"));
    find<QPushButton>(*dialog, "account-erasure-confirm")->click();
    settle();

    ASSERT_EQ(model.status(), AccountErasureStatus::Completed);
    // The locale sent with the erasure follows the language of the interface, which was set before
    // the dialog opened.
    EXPECT_EQ(coordinator->calls.at(0).uiLocale, QStringLiteral("hu"));
    EXPECT_EQ(labelText(*dialog, "account-erasure-dialog-title"), QStringLiteral("Fiók törlése"));
    EXPECT_TRUE(shown(*dialog, "account-erasure-completed"));
    // During the work these controls were merely disabled; after completion they have to be out of
    // sight, leaving only the final panel.
    for (const char *key : {"account-erasure-keep", "account-erasure-confirmation", "account-erasure-confirm",
                            "account-erasure-cancel"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(shown(*dialog, key));
    }
    find<QPushButton>(*dialog, "account-erasure-close")->click();
    settle();
    EXPECT_FALSE(find<AccountErasureDialog>(window, "account-erasure-dialog"));

    // Another account signed in on the same screen starts from the form.
    card->setSession(sessionOf(QStringLiteral("bob")));
    find<QPushButton>(*card, "account-erasure-open")->click();
    settle();
    // The previous dialog has been deleted, so the old pointer must not be used and the new dialog
    // is looked up again.
    dialog = find<AccountErasureDialog>(window, "account-erasure-dialog");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(shown(*dialog, "account-erasure-completed"));
    EXPECT_TRUE(shown(*dialog, "account-erasure-confirmation"));
    EXPECT_EQ(labelText(*dialog, "account-erasure-dialog-title"), QStringLiteral("Végleg törlöd ezt a fiókot?"));
}

TEST_F(AccountErasureDialogTest, CardShowsOnlyForASessionWithErasureConfigured)
{
    // A widget without a parent starts out hidden, so the card passes the next check only if
    // setSession() shows it.
    AccountErasureSettingsCard shownCard(&model);
    shownCard.setSession(alice);
    EXPECT_FALSE(shownCard.isHidden());
    shownCard.setSession(std::nullopt);
    EXPECT_TRUE(shownCard.isHidden());

    auto disabled = std::make_shared<FakeAccountErasureCoordinator>();
    // Set before the view model and card are built, so both meet a coordinator without erasure
    // from the start.
    disabled->configured = false;
    AccountErasureViewModel disabledModel(disabled);
    AccountErasureSettingsCard hiddenCard(&disabledModel);
    hiddenCard.setSession(alice);
    EXPECT_TRUE(hiddenCard.isHidden());

    // Erasing through a view model that is not configured does nothing.
    runTask(disabledModel.erase(DeviceLocalDataDisposition::Keep, alice, QStringLiteral("en")));
    // The request ends without an exception, leaves the status at Idle and never reaches the
    // coordinator.
    EXPECT_EQ(disabledModel.status(), AccountErasureStatus::Idle);
    EXPECT_TRUE(disabled->calls.isEmpty());
}

} // namespace
