/*
 * Works the cook dialogs as a person would, by typing and clicking, and checks the answers they
 * return. Each ask function opens its dialog under `host` and returns a task; the test finds the
 * widgets by object name, fills them in and awaits the task last. A refused entry shows an error
 * and keeps the dialog open, so a test must save something valid or cancel before it runs the
 * task. Cancelling gives std::nullopt.
 */
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "ui/cook/widgets/cook_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class CookDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        host.resize(900, 700);
        // A child widget's isVisible() is true only while its ancestors are shown too, so the
        // checks on the error labels depend on this.
        host.show();
    }

    // Searches all descendants of `host` by type and object name, so a dialog's widgets are found
    // only while the dialog is a child of `host`. A miss is reported with the name and gives null.
    template<typename T = QWidget>
    T *find(const char *name)
    {
        T *widget = host.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Replaces the field's text by typing, as a person would.
    void type(const char *field, const QString &text)
    {
        auto *edit = find<QLineEdit>(field);
        edit->clear();
        // Key events go through the field's own input rules, which drop characters that are not
        // allowed; setText would bypass a validator.
        QTest::keyClicks(edit, text);
    }

    QWidget host;
};

TEST_F(CookDialogsTest, TargetDialogReadsACommaAndRefusesWhatIsNotATargetUntilFixed)
{
    auto answer = TemperatureEntryDialog::askTarget(&host, std::nullopt);
    auto *error = find<QLabel>("cook-probe-target-error");

    // Two decimal signs, two values above the limit and an empty field. The dialog must survive
    // each refusal, since the next value is typed into the same one.
    for (const char *refused : {"6,8.5", "150.5", "150.1", ""}) {
        type("cook-probe-target-value", QString::fromLatin1(refused));
        QTest::mouseClick(find<QPushButton>("cook-probe-target-save"), Qt::LeftButton);
        EXPECT_TRUE(error->isVisible()) << refused;
        EXPECT_EQ(error->text(), QStringLiteral("Enter a number from 0 to 150\u00a0°C."));
        ASSERT_NE(host.findChild<TemperatureEntryDialog *>(), nullptr) << refused;
    }
    // Neither a minus sign nor a letter can be typed.
    type("cook-probe-target-value", QStringLiteral("-6e8,5"));
    EXPECT_EQ(find<QLineEdit>("cook-probe-target-value")->text(), QStringLiteral("68,5"));
    // Return saves as the button does, and the comma is read as a decimal point, so "68,5" comes
    // back as 68.5.
    QTest::keyClick(find<QLineEdit>("cook-probe-target-value"), Qt::Key_Return);

    EXPECT_EQ(runTask(std::move(answer)), 68.5);
}

TEST_F(CookDialogsTest, EditingATargetStartsFromItWithAPointInEveryLanguage)
{
    // Replaces the language set up in SetUp, and does so before the dialog is opened. Hungarian
    // would write 68,0, yet the field must start with 68.0.
    prepareUiForTest(QStringLiteral("hu"));
    auto answer = TemperatureEntryDialog::askTarget(&host, 68.0);
    EXPECT_EQ(find<QLineEdit>("cook-probe-target-value")->text(), QStringLiteral("68.0"));
    EXPECT_EQ(find<QPushButton>("cook-probe-target-save")->text(), QStringLiteral("Cél élesítése"));
    QTest::mouseClick(find<QPushButton>("cook-probe-target-cancel"), Qt::LeftButton);
    EXPECT_EQ(runTask(std::move(answer)), std::nullopt);
}

TEST_F(CookDialogsTest, ManualReadingTakesTheFullRangeOnly)
{
    auto answer = TemperatureEntryDialog::askManualReading(&host);
    auto *error = find<QLabel>("cook-probe-manual-error");
    // Just below the range, just above it, and a lone minus sign, which can be typed here because
    // readings may be negative but is not a number by itself.
    for (const char *refused : {"-50.1", "351", "-"}) {
        type("cook-probe-manual-value", QString::fromLatin1(refused));
        QTest::mouseClick(find<QPushButton>("cook-probe-manual-save"), Qt::LeftButton);
        EXPECT_TRUE(error->isVisible()) << refused;
    }
    EXPECT_EQ(error->text(), QStringLiteral("Enter a number between -50 and 350\u00a0°C."));
    type("cook-probe-manual-value", QStringLiteral("-50"));
    QTest::mouseClick(find<QPushButton>("cook-probe-manual-save"), Qt::LeftButton);
    EXPECT_EQ(runTask(std::move(answer)), -50.0);
}

TEST_F(CookDialogsTest, TimerDialogNamesEachRefusedFieldAndReturnsATrimmedDraft)
{
    auto answer = AddTimerDialog::ask(&host, AddTimerRequest{});
    auto *labelError = find<QLabel>("cook-timer-label-error");
    auto *minutesError = find<QLabel>("cook-timer-minutes-error");
    // An empty request starts with 5 minutes and the cursor in the name field; a request that
    // brings a label, as in the last test, starts in the minutes.
    EXPECT_EQ(find<QLineEdit>("cook-timer-minutes")->text(), QStringLiteral("5"));
    EXPECT_EQ(host.focusWidget(), find<QLineEdit>("cook-timer-label"));

    // Both fields are wrong at once: the spaces trim to nothing and 1441 is one over the limit. A
    // single click must show both errors.
    type("cook-timer-label", QStringLiteral("   "));
    type("cook-timer-minutes", QStringLiteral("1441"));
    QTest::mouseClick(find<QPushButton>("cook-timer-create"), Qt::LeftButton);
    EXPECT_TRUE(labelError->isVisible());
    EXPECT_EQ(labelError->text(), QStringLiteral("Give the timer a name."));
    EXPECT_TRUE(minutesError->isVisible());
    EXPECT_EQ(minutesError->text(), QStringLiteral("Enter a whole number from 1 to 1440."));

    // 15 characters and 60 more make 75, of which the field keeps the first 48.
    type("cook-timer-label", QStringLiteral(" Rest the meat ") + QString(60, u'x'));
    EXPECT_EQ(find<QLineEdit>("cook-timer-label")->text().size(), 48);
    // With a good label and 0 minutes, the label's error must go away while the one for the
    // minutes stays.
    type("cook-timer-label", QStringLiteral("  Rest the meat "));
    type("cook-timer-minutes", QStringLiteral("0"));
    QTest::mouseClick(find<QPushButton>("cook-timer-create"), Qt::LeftButton);
    EXPECT_FALSE(labelError->isVisible());
    EXPECT_TRUE(minutesError->isVisible());

    type("cook-timer-minutes", QStringLiteral("1440"));
    QTest::keyClick(find<QLineEdit>("cook-timer-minutes"), Qt::Key_Return);
    EXPECT_EQ(runTask(std::move(answer)), (TimerDraft{QStringLiteral("Rest the meat"), 1440min}));
}

TEST_F(CookDialogsTest, TimerDialogPrefillsWithinRangeAndShowsItsHelpFirst)
{
    // 5000 minutes is lowered to 1440 and not refused, so the dialog opens with a value that could
    // be saved as it stands.
    auto answer = AddTimerDialog::ask(&host, AddTimerRequest{QStringLiteral("Check core temperature"), 5000,
                                                             QStringLiteral("The trend can change.")});
    EXPECT_EQ(find<QLineEdit>("cook-timer-minutes")->text(), QStringLiteral("1440"));
    EXPECT_EQ(find<QLabel>("cook-timer-help")->text(), QStringLiteral("The trend can change."));
    EXPECT_EQ(host.focusWidget(), find<QLineEdit>("cook-timer-minutes"));
    QTest::mouseClick(find<QPushButton>("cook-timer-cancel"), Qt::LeftButton);
    EXPECT_EQ(runTask(std::move(answer)), std::nullopt);
}

} // namespace
