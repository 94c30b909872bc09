/*
 * Plays key presses and mouse clicks into dialogs while an event loop runs, and checks that the
 * answer given there reaches the code awaiting it. A test passes playInsideLoop a list of steps,
 * each with a name, a condition to wait for and an action, followed by the condition that ends the
 * play; the returned string is empty on success and is otherwise printed with the failure. Where a
 * test opens the dialog through a coroutine of its own, the result lands in an optional that the
 * end condition watches.
 */
#include "core/clock.h"
#include "data/notifications/fake_notification_facility.h"
#include "data/repositories/sqlite_timing_plan_repository.h"
#include "data/services/notifications/local_cook_timer_notification_service.h"
#include "data/timing/store_fixture.h"
#include "support/fake_auth_gateway.h"
#include "support/temporary_home.h"
#include "support/ui_test_setup.h"
#include "support/utf8.h"
#include "support/window_driver.h"
#include "input_in_loop.h"
#include "ui/cook_log/widgets/dialog_image_picker.h"
#include "ui/planner/view_models/timing_plan_sheet_view_model.h"
#include "ui/planner/widgets/grill_event_editor_dialog.h"
#include "ui/planner/widgets/planner_controls.h"
#include "ui/planner/widgets/timing_plan_sheet.h"
#include "ui/settings/view_models/account_export_view_model.h"
#include "ui/settings/widgets/account_export_settings_card.h"
#include "ui/settings/widgets/native_account_export_file_saver.h"
#include "support/unowned.h"

#include <QCalendarWidget>
#include <QDir>
#include <QImage>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using window_driver::shown;
using namespace input_in_loop;

// How a person ends a picker.
enum class Confirm { clickOk, pressReturn };

std::function<void()> confirmPicker(Confirm how)
{
    return how == Confirm::clickOk ? clickOn(s("planner-picker-ok")) : pressKey(Qt::Key_Return);
}

// The last line of a serving button: the date or time it shows.
QString shownValue(const QString &key)
{
    // A text of two lines, a label and then 18:30, yields 18:30. A missing button gives an empty
    // string, because qobject_cast passes null through.
    auto *button = qobject_cast<QPushButton *>(shown(key));
    return button ? button->text().section(QLatin1Char('\n'), -1) : QString();
}

// Supplies what a timing plan sheet depends on, over the store set up by the base class, together
// with an active host window for the dialogs.
class PickerInLoopTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        prepareUiForTest();
        plans = std::make_shared<SqliteTimingPlanRepository>(database);
        // The service gets facility without owning it. That holds because facility is declared
        // before notifications and members are destroyed in reverse order.
        notifications = std::make_shared<LocalCookTimerNotificationService>(unowned(facility), clock);
        host.resize(1100, 860);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    // The morning of the day after today, so the date picker's range holds it.
    static QDateTime morning() { return QDateTime(QDate::currentDate().addDays(1), QTime(8, 0), Qt::LocalTime); }

    FakeNotificationFacility facility;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(morning().toUTC());
    std::shared_ptr<SqliteTimingPlanRepository> plans;
    std::shared_ptr<LocalCookTimerNotificationService> notifications;
    QWidget host;
};

// The time the picker's field holds now, as the sheet shows times.
QString pickedTime()
{
    // Empty while the picker is not shown, which the steps use as the sign to keep waiting.
    auto *edit = qobject_cast<QTimeEdit *>(shown(s("planner-time-picker-edit")));
    return edit ? edit->time().toString(s("HH:mm")) : QString();
}

QString pickedDate()
{
    auto *calendar = qobject_cast<QCalendarWidget *>(shown(s("planner-date-picker-calendar")));
    return calendar ? plannerFullDate(calendar->selectedDate()) : QString();
}

// Keyboard and mouse only, driven from inside a running loop: the serving
// time and date chosen in the sheet's pickers are what the sheet then shows.
TEST_F(PickerInLoopTest, TheTimingPlanSheetShowsWhatItsPickersChose)
{
    // One way through a picker: the sheet button that opens it, the widget that must get the
    // focus, the input that changes it and the key or click that confirms.
    struct Case
    {
        const char *name;
        const char *button;
        const char *picker;
        std::function<void()> change;
        QString (*picked)();
        Confirm confirm;
    };
    const Case cases[] = {
        {"time typed, OK clicked", "timing-plan-time", "planner-time-picker-edit", typeText(s("19")), pickedTime,
         Confirm::clickOk},
        {"time stepped up, Return", "timing-plan-time", "planner-time-picker-edit", pressKey(Qt::Key_Up), pickedTime,
         Confirm::pressReturn},
        {"date moved on, OK clicked", "timing-plan-date", "planner-date-picker-calendar", pressKey(Qt::Key_Right),
         pickedDate, Confirm::clickOk},
        {"date moved on, Return", "timing-plan-date", "planner-date-picker-calendar", pressKey(Qt::Key_Right),
         pickedDate, Confirm::pressReturn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *sheet = new TimingPlanSheet(&host, s("recipe-1"), LocalizedText({{s("en"), s("Ribs")}}, s("en")),
                                          TimingPlanSheetViewModel::Dependencies{plans, notifications, clock});
        // open() returns at once, unlike exec(), so the steps can be played afterwards.
        sheet->open();
        const QString before = shownValue(s(c.button));
        // Filled by the condition of the third step, before the picker is confirmed; the end
        // condition then needs the picker gone and the sheet showing this same text.
        QString chosen;
        const QString stuck = playInsideLoop(
            {
                {"the sheet loads", [sheet] { return !sheet->viewModel()->isLoading(); }, clickOn(s(c.button))},
                {"the picker takes the focus", focusedOn(s(c.picker)), c.change},
                {"the picker shows the change", [&] { return !(chosen = c.picked()).isEmpty(); },
                 confirmPicker(c.confirm)},
            },
            [&] { return !shown(s(c.picker)) && shownValue(s(c.button)) == chosen; });
        EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString() << ": the sheet shows "
                                     << shownValue(s(c.button)).toStdString() << ", chosen "
                                     << chosen.toStdString();
        // Without this, a picker that ignored the input and a sheet that kept its old value would
        // still agree.
        EXPECT_NE(chosen, before);
        sheet->reject();
        sheet->deleteLater();
        // deleteLater only posts an event, and no loop is running here to deliver it. Forcing it
        // removes the old sheet before the next case looks up buttons by the same names.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The grill event editor returns the time its own picker chose when saved
// with the keyboard.
TEST_F(PickerInLoopTest, TheGrillEventEditorReturnsThePickedTime)
{
    GrillEventEditorInput in;
    for (const char *id : {"r1", "r2"}) {
        in.plans.push_back(TimingPlan(TimingPlan::Fields{s(id), LocalizedText({{s("en"), s(id)}}, s("en")),
                                                         morning().toUTC(), 10, 10, 15, 15, 30, 30, 5, 5, 10, false,
                                                         morning().toUTC()}));
        in.selectedRecipeIds << s(id);
    }
    in.initialName = s("Sunday");
    in.initialServingAt = morning().toUTC();
    in.confirmKey = s("grill-event-create-confirm");

    // The outer optional is empty until the coroutine has finished, the inner one when the editor
    // ended without a result.
    std::optional<std::optional<GrillEventEditorResult>> outcome;
    // The lambda captures nothing and takes what it needs as parameters: these are copied into the
    // coroutine frame, while captures would vanish with the temporary closure once the coroutine
    // is suspended.
    auto editing = [](QWidget *context, GrillEventEditorInput input,
                      std::optional<std::optional<GrillEventEditorResult>> *into) -> QCoro::Task<> {
        auto opening = showGrillEventEditor(context, std::move(input));
        *into = co_await std::move(opening);
    }(&host, in, &outcome);
    QString chosen;
    // The time must first appear in the picker, then on the editor's button, before the event is
    // confirmed; a failure names the stage where it got lost.
    const QString stuck = playInsideLoop(
        {
            {"the editor shows", showing(s("grill-event-time")), clickOn(s("grill-event-time"))},
            {"the picker takes the focus", focusedOn(s("planner-time-picker-edit")), typeText(s("19"))},
            {"the picker shows the change", [&] { return !(chosen = pickedTime()).isEmpty(); },
             pressKey(Qt::Key_Return)},
            {"the editor shows the time", [&] { return shownValue(s("grill-event-time")) == chosen; },
             clickOn(s("grill-event-create-confirm"))},
        },
        [&] { return outcome.has_value(); });
    EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString() << ": the editor shows "
                                 << shownValue(s("grill-event-time")).toStdString() << ", chosen "
                                 << chosen.toStdString();
    ASSERT_TRUE(outcome && *outcome);
    // The result is in UTC while the picker shows local time, so it is converted before comparing.
    EXPECT_EQ((*outcome)->servingAtUtc.toLocalTime().time().toString(s("HH:mm")), chosen);
}

// Saves through the real save dialog, as the settings card's export does.
class SavingExportCoordinator final : public AccountExportCoordinator
{
public:
    // Ignores the session and the options. It suspends while the save dialog is open and then
    // passes the saver's status on unchanged, so the view model sees what the user answered.
    QCoro::Task<AccountExportResult> create(AuthSession, bool, QString) override
    {
        auto saving = saver.save([](QIODevice &out) { out.write("PK-archive"); }, s("pyrello-account-export.zip"));
        const AccountExportSaveResult saved = co_await std::move(saving);
        co_return AccountExportResult{saved.status, s("incomplete")};
    }

    NativeAccountExportFileSaver saver;
};

class ExportSaveInLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        // A native dialog has no Qt widgets to find or type into. The attribute is
        // application-wide and stays set for later tests.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        card.resize(700, 600);
        card.show();
        card.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    }

    bool buttonsEnabled() const
    {
        return card.findChild<QPushButton *>(s("account-export-complete"))->isEnabled()
               && card.findChild<QPushButton *>(s("account-export-offline"))->isEnabled();
    }

    QTemporaryDir dir;
    std::shared_ptr<SavingExportCoordinator> coordinator = std::make_shared<SavingExportCoordinator>();
    AccountExportViewModel viewModel{coordinator};
    // Holds a pointer to viewModel and is declared after it, so the card is destroyed first.
    AccountExportSettingsCard card{&viewModel, [] { return std::optional(sessionOf(s("ada"))); }};
};

// The save dialog's answer reaches the export: the file is written after
// Save, nothing after Escape, and either way the buttons work again.
TEST_F(ExportSaveInLoopTest, TheSaveDialogsAnswerEndsTheExport)
{
    struct Case
    {
        const char *name;
        bool save;
        AccountExportStatus status;
    };
    const Case cases[] = {
        {"saved with Return", true, AccountExportStatus::Saved},
        {"dismissed with Escape", false, AccountExportStatus::Dismissed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives saved-with-Return.zip and dismissed-with-Escape.zip, so the file saved in the
        // first case cannot be mistaken for one from the second.
        const QString path = dir.filePath(QString::fromUtf8(c.name).replace(u' ', u'-') + s(".zip"));
        // Looked up on each use, since each case opens its own dialog; null until a Qt file dialog
        // is shown. fileNameEdit is the name Qt gives the field.
        const auto fileName = [] { return shown<QFileDialog>(QString(), true) ? shown<QLineEdit>(s("fileNameEdit")) : nullptr; };
        // The view model is shared by both cases: the second starts with Saved from the first, so
        // its end condition cannot be met before Escape is handled.
        const QString stuck = playInsideLoop(
            {
                {"the card shows", always(), clickOn(s("account-export-offline"))},
                {"the save dialog shows", [&] { return fileName() && fileName()->hasFocus(); },
                 [&] {
                     QLineEdit *field = fileName();
                     // The field opens with a suggested name, which the typed path has to replace.
                     field->selectAll();
                     QTest::keyClicks(field, path);
                 }},
                {"the path is typed", [&] { return fileName()->text() == path; },
                 pressKey(c.save ? Qt::Key_Return : Qt::Key_Escape)},
            },
            [&] { return viewModel.status() == c.status && buttonsEnabled(); });
        EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString() << ": status " << int(viewModel.status());
        EXPECT_EQ(QFile::exists(path), c.save);
        EXPECT_TRUE(buttonsEnabled());
    }
}

} // namespace

namespace {

// Opens the photo dialog from inside a running loop, notes the folder it
// shows, and answers it: a path typed and Return, or Escape when `path` is
// empty. The folder shown, and what the picker returned.
std::pair<QString, std::optional<QString>> pickPhoto(DialogImagePicker &picker, const QString &path)
{
    std::optional<std::optional<QString>> picked;
    auto picking = [](DialogImagePicker *from, std::optional<std::optional<QString>> *into) -> QCoro::Task<> {
        auto asking = from->pickImage();
        *into = co_await std::move(asking);
    }(&picker, &picked);
    QString folder;
    const auto fileName = [] { return shown<QFileDialog>(QString(), true) ? shown<QLineEdit>(s("fileNameEdit")) : nullptr; };
    // With an empty path the first step types nothing, and the second needs the name field to be
    // empty before it presses Escape.
    const QString stuck = playInsideLoop(
        {
            {"the file dialog shows",
             [&] {
                 auto *dialog = shown<QFileDialog>(QString(), true);
                 folder = dialog ? dialog->directory().absolutePath() : QString();
                 return dialog && fileName() && fileName()->hasFocus();
             },
             [&] { QTest::keyClicks(fileName(), path); }},
            {"the path is typed", [&] { return fileName()->text() == path; },
             pressKey(path.isEmpty() ? Qt::Key_Escape : Qt::Key_Return)},
        },
        [&] { return picked.has_value(); });
    EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString();
    // Turns an unfinished coroutine into no choice; the check above has then already failed with
    // the step it stuck at.
    return {folder, picked.value_or(std::nullopt)};
}

// The photo dialog opens in the home folder while there is no Pictures
// folder, then in Pictures, and after a choice in the folder of that choice.
TEST(PhotoDialogTest, OpensInPicturesOrTheFolderLastUsed)
{
    prepareUiForTest();
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    // Only the path is worked out here; the folder must not exist during the first call.
    const QString pictures = QDir(home.filePath(s("Pictures"))).absolutePath();
    const QString grill = QDir(home.filePath(s("Grill"))).absolutePath();
    ASSERT_TRUE(QDir().mkpath(grill));
    const QString photo = grill + s("/ribs.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    ASSERT_TRUE(image.save(photo));
    // One picker serves the three calls, since the last one expects it to open where the second
    // made its choice.
    DialogImagePicker picker;

    EXPECT_EQ(pickPhoto(picker, QString()).first, QDir(home.filePath(s("."))).absolutePath());
    ASSERT_TRUE(QDir().mkpath(pictures));
    // The first dialog was dismissed, so it must not count as a folder used: with Pictures now
    // present, that is where this one opens.
    const auto [firstFolder, chosen] = pickPhoto(picker, photo);
    EXPECT_EQ(firstFolder, pictures);
    EXPECT_EQ(chosen, std::optional(photo));
    EXPECT_EQ(pickPhoto(picker, QString()).first, grill);
}

// The save dialog's file type reads in the interface's language.
TEST(ExportSaveDialogTest, NamesTheFileTypeInTheInterfacesLanguage)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    for (const auto &[language, filter] :
         {std::pair{s("en"), s("ZIP archive (*.zip)")}, std::pair{s("hu"), s("ZIP-archívum (*.zip)")}}) {
        SCOPED_TRACE(language.toStdString());
        prepareUiForTest(language);
        NativeAccountExportFileSaver saver;
        std::optional<AccountExportSaveResult> saved;
        auto saving = [](NativeAccountExportFileSaver *by, std::optional<AccountExportSaveResult> *into) -> QCoro::Task<> {
            auto asking = by->save([](QIODevice &out) { out.write("PK"); }, s("export.zip"));
            *into = co_await std::move(asking);
        }(&saver, &saved);
        QStringList offered;
        // Escape goes to the widget with the focus, so the step waits until that widget lies
        // inside the dialog. The filters are noted in the same check, while the dialog exists.
        const QString stuck = playInsideLoop({{"the save dialog shows",
                                               [&] {
                                                   auto *dialog = shown<QFileDialog>(QString(), true);
                                                   offered = dialog ? dialog->nameFilters() : QStringList();
                                                   return dialog && QApplication::focusWidget()
                                                          && dialog->isAncestorOf(QApplication::focusWidget());
                                               },
                                               pressKey(Qt::Key_Escape)}},
                                             [&] { return saved.has_value(); });
        EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString();
        EXPECT_EQ(offered, QStringList{filter});
    }
    // Puts back the default language, so that Hungarian does not leak into later tests of the same
    // process.
    prepareUiForTest();
}

} // namespace
