// Every field with a length limit takes typing and pasting the same way: what
// does not fit is refused where it was put in, and the counter counts what
// the field holds.

#include "core/clock.h"
#include "data/cook_log/cook_log_store_fixture.h"
#include "data/repositories/sqlite_cook_log_photo_repository.h"
#include "data/repositories/sqlite_grill_profile_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"
#include "ui/collection/widgets/create_recipe_collection_dialog.h"
#include "ui/cook/widgets/cook_dialogs.h"
#include "ui/cook_log/cook_log_detail_screen.h"
#include "ui/planner/widgets/grill_event_editor_dialog.h"
#include "ui/profile/profile_fixture.h"
#include "ui/settings/view_models/grill_profile_view_model.h"
#include "ui/settings/widgets/grill_profile_settings_card.h"
#include "ui/settings/widgets/profile_settings_card.h"
#include "ui/shopping/widgets/manual_shopping_item_dialog.h"

#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "support/utf8.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the same two tests over each limited text field of the application, inside the widget that
// really holds it. SetUp prepares the store, shows the window, lets the case's open function put
// its widget there and waits until the field can be found by object name. The tests then fill the
// field through Field, send key events to it and compare its text, cursor and counter with values
// worked out from the case's TextLimit. TearDown deletes the widgets while the models and the
// store they were built over still exist.
class TextLimitFieldsTest;

// One row of the table at the end of the file. The field and counter strings are object names,
// looked up below the test's window. The open function takes the fixture while the fixture is
// parameterised by this struct, hence the forward declaration above.
struct LimitedFieldCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters googletest accepts there.
    const char *name;
    std::function<void(TextLimitFieldsTest &)> open; // shows the field in the test's window
    const char *field;
    const char *counter; // nullptr: the field has none
    TextLimit limit;
};

// Found by googletest through argument-dependent lookup, so a failing case is printed by its name
// instead of as the raw bytes of the struct.
void PrintTo(const LimitedFieldCase &c, std::ostream *out)
{
    *out << c.name;
}

// A field of either kind, read and moved as a person sees it.
class Field
{
public:
    // The widget must be one of the two kinds: the cast that matches sets its pointer, the other
    // stays null, and each method picks its branch by whether _line is set.
    explicit Field(QWidget *widget)
        : _line(qobject_cast<QLineEdit *>(widget))
        , _plain(qobject_cast<QPlainTextEdit *>(widget))
    {
    }

    // The two pointer types have no common type of their own, so one branch is cast to QWidget and
    // the other converts to it.
    QWidget *widget() const { return _line ? static_cast<QWidget *>(_line) : _plain; }
    QString text() const { return _line ? _line->text() : _plain->toPlainText(); }
    void setText(const QString &text) const
    {
        if (_line) {
            _line->setText(text);
        } else {
            _plain->setPlainText(text);
        }
    }
    int cursor() const { return _line ? _line->cursorPosition() : _plain->textCursor().position(); }
    void moveCursor(int position) const
    {
        if (_line) {
            _line->setCursorPosition(position);
            return;
        }
        // textCursor() returns a copy, so moving it changes nothing in the editor until
        // setTextCursor() hands it back.
        QTextCursor cursor = _plain->textCursor();
        cursor.setPosition(position);
        _plain->setTextCursor(cursor);
    }

private:
    QLineEdit *_line = nullptr;
    QPlainTextEdit *_plain = nullptr;
};

// Each field in its own real widget, over a real database where it needs a store.
class TextLimitFieldsTest : public CookLogStoreTest, public ::testing::WithParamInterface<LimitedFieldCase>
{
public:
    using CookLogStoreTest::addEntry;
    using CookLogStoreTest::database;
    using CookLogStoreTest::log;

    // The base fixture goes first because some cases use its database and log while opening. A
    // failed wait at the end is a fatal failure, so the test body is skipped and does not run on a
    // null field.
    void SetUp() override
    {
        CookLogStoreTest::SetUp();
        prepareUiForTest(QStringLiteral("en"));
        window.resize(1100, 900);
        window.show();
        GetParam().open(*this);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<QWidget *>(QLatin1String(GetParam().field)); }));
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order, so the models below would go before the window,
        // while the settings cards hold raw pointers to them. Deleting the widgets here avoids
        // that. Only direct children are listed, since each deletes its own descendants.
        qDeleteAll(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        spinEventLoop();
        CookLogStoreTest::TearDown();
    }

    Field field() const { return Field(window.findChild<QWidget *>(QLatin1String(GetParam().field))); }
    // Without a counter this and counterFor() both return a default QString, so the tests'
    // comparison holds for such a case without a branch.
    QString counter() const
    {
        return GetParam().counter ? window.findChild<QLabel *>(QLatin1String(GetParam().counter))->text() : QString();
    }
    QString counterFor(qsizetype length) const
    {
        return GetParam().counter ? QStringLiteral("%1/%2").arg(length).arg(GetParam().limit.maximum) : QString();
    }
    // Distinct letters, so a test sees where a character went.
    static QString letters(qsizetype length)
    {
        QString text;
        for (qsizetype i = 0; i < length; ++i) {
            // The alphabet starts again after 26 letters, so letters(28) ends in "zab". A shorter
            // result is a prefix of a longer one, and each letter is one UTF-16 unit and one code
            // point, so the length is the same in either unit.
            text += QChar(char16_t(u'a' + i % 26));
        }
        return text;
    }

    QWidget window;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2030, 6, 14), QTime(9, 0), Qt::UTC));
    ProfileFixture profiles;
    // Kept by the fixture because the cards get only a raw pointer and outlive the open function
    // that creates them.
    std::unique_ptr<ProfileViewModel> profileModel;
    std::unique_ptr<GrillProfileViewModel> grillModel;
};

TEST_P(TextLimitFieldsTest, TypingIntoAFullFieldAddsNothingAndLeavesTheCursor)
{
    const qsizetype maximum = GetParam().limit.maximum;
    const QString full = letters(maximum);
    const Field f = field();
    f.setText(full);

    // With a limit of 48 the positions are 24 and 48. The middle one catches a field that accepts
    // the new letter and cuts the last one off instead.
    for (const int position : {int(maximum / 2), int(maximum)}) {
        SCOPED_TRACE(position);
        f.moveCursor(position);

        QTest::keyClicks(f.widget(), QStringLiteral("XY"));

        EXPECT_EQ(f.text().toStdString(), full.toStdString());
        EXPECT_EQ(f.cursor(), position);
        EXPECT_EQ(counter().toStdString(), counterFor(maximum).toStdString());
    }
}

TEST_P(TextLimitFieldsTest, APasteKeepsTheWholeCharactersThatFitWhereItWasPut)
{
    const TextLimit limit = GetParam().limit;
    // Room for three units: one flame of two, or three flames counted as characters.
    const QString start = letters(limit.maximum / 2);
    // Continues the letters where start stops. With a limit of 48 units, start has 24 letters and
    // end 21, which makes 45; with 100 code points they have 50 and 47, which makes 97.
    const QString end = letters(limit.maximum - 3).mid(start.size());
    const QString kept = limit.unit == TextLengthUnit::CodePoints ? s("🔥🔥🔥") : s("🔥");
    const Field f = field();
    f.setText(start + end);
    f.moveCursor(int(start.size()));
    // Four flames are one more than fits even when counted as code points, so part of the paste is
    // refused in every case.
    QGuiApplication::clipboard()->setText(s("🔥🔥🔥🔥"));

    QTest::keyClick(f.widget(), Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(f.text().toStdString(), (start + kept + end).toStdString());
    // Cursor positions count UTF-16 units whatever the limit counts: three kept flames move the
    // cursor by six, although they add three to a code point counter.
    EXPECT_EQ(f.cursor(), start.size() + kept.size());
    EXPECT_EQ(counter().toStdString(), counterFor(limit.lengthOf(start + kept + end)).toStdString());

    // No whole flame fits now: a second paste adds nothing.
    QTest::keyClick(f.widget(), Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(f.text().toStdString(), (start + kept + end).toStdString());
    EXPECT_EQ(f.cursor(), start.size() + kept.size());

    // A letter fits where a flame did not, or none does; undoing puts back
    // nothing that was refused and leaves the cursor at the edit.
    const QString typed = limit.unit == TextLengthUnit::CodePoints ? QString() : s("X");
    // At 47 of 48 units X takes the last place and Y is refused; at 100 of 100 code points both
    // are refused, so typed is empty.
    QTest::keyClicks(f.widget(), s("XY"));
    QTest::keyClick(f.widget(), Qt::Key_Z, Qt::ControlModifier);

    // Undo may take the typed letter back or leave it, and both are accepted. Where typed is empty
    // the two alternatives are the same text, so the pasted flames must still be there.
    EXPECT_TRUE(f.text() == start + kept + typed + end || f.text() == start + kept + end) << f.text().toStdString();
    EXPECT_TRUE(f.cursor() == start.size() + kept.size() + typed.size() || f.cursor() == start.size() + kept.size())
        << f.cursor();
}

constexpr TextLimit units(qsizetype maximum)
{
    return TextLimit{maximum, TextLengthUnit::Utf16Units};
}

GrillEventEditorInput eventWithAStation()
{
    GrillEventEditorInput in;
    in.initialName = s("Sunday");
    in.initialServingAt = QDateTime(QDate(2030, 6, 14), QTime(18, 0), Qt::UTC);
    in.initialPreparationCapacity = 1;
    // The station's key matches the 1 in the object name that the EventStation case looks for.
    in.initialPreparationStationNames = {{1, s("Prep")}};
    in.confirmKey = s("grill-event-create-confirm");
    return in;
}

// The window is passed as the dialog's first argument, so that SetUp can find the field below it
// and TearDown can delete the dialog. open() returns at once, where a blocking exec() would keep
// SetUp from going on.
template<typename Dialog, typename... Arguments>
void openDialog(TextLimitFieldsTest &test, Arguments &&...arguments)
{
    auto *dialog = new Dialog(&test.window, std::forward<Arguments>(arguments)...);
    dialog->open();
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TextLimitFieldsTest,
    ::testing::Values(
        LimitedFieldCase{"ShoppingItem",
                         [](TextLimitFieldsTest &t) { openDialog<ManualShoppingItemDialog>(t, QString(), false); },
                         "shopping-manual-input", "shopping-manual-counter", units(500)},
        LimitedFieldCase{
            "FolderName",
            [](TextLimitFieldsTest &t) { openDialog<CreateRecipeCollectionDialog>(t, nullptr, std::nullopt); },
            "collection-name-field", "collection-name-counter", units(48)},
        LimitedFieldCase{"EventName",
                         [](TextLimitFieldsTest &t) { openDialog<GrillEventEditorDialog>(t, eventWithAStation()); },
                         "grill-event-name", "grill-event-name-counter", units(60)},
        LimitedFieldCase{"EventStation",
                         [](TextLimitFieldsTest &t) { openDialog<GrillEventEditorDialog>(t, eventWithAStation()); },
                         "grill-event-preparation-station-1-name", nullptr, units(40)},
        LimitedFieldCase{"GrillName",
                         [](TextLimitFieldsTest &t) {
                             t.grillModel = std::make_unique<GrillProfileViewModel>(
                                 std::make_shared<SqliteGrillProfileRepository>(t.database), t.clock,
                                 std::make_shared<CountingUuids>());
                             // Finished before the card is built, so the card starts from an
                             // initialised model.
                             runTask(t.grillModel->initialize());
                             (new GrillProfileSettingsCard(t.grillModel.get(), &t.window))->show();
                         },
                         "grill-profile-name", "grill-profile-name-counter", units(60)},
        LimitedFieldCase{"TimerLabel", [](TextLimitFieldsTest &t) { openDialog<AddTimerDialog>(t, AddTimerRequest{}); },
                         "cook-timer-label", "cook-timer-label-counter", units(48)},
        LimitedFieldCase{"DisplayName",
                         [](TextLimitFieldsTest &t) {
                             t.profiles.cache(s("Ada"));
                             t.profileModel = t.profiles.make();
                             (new ProfileSettingsCard(t.profileModel.get(), &t.window))->show();
                             // Here the card is already shown when the model initialises. Running
                             // the task to its end keeps the loading from overlapping with the
                             // text a test puts in.
                             runTask(t.profileModel->initialize());
                         },
                         "profile-display-name", "profile-display-name-counter",
                         TextLimit{100, TextLengthUnit::CodePoints}},
        LimitedFieldCase{
            "CookLogNotes",
            [](TextLimitFieldsTest &t) {
                // The entry has to be stored before the screen is built for the same id.
                t.addEntry(s("log-1"));
                (new CookLogDetailScreen(
                     s("log-1"),
                     CookLogDetailDependencies{t.log, std::make_shared<SqliteCookLogPhotoRepository>(t.database),
                                               nullptr, DisabledTemperatureProbeHistoryRepository::instance()},
                     &t.window))
                    ->show();
                // A failure here leaves only this lambda; SetUp goes on to its own wait for the
                // notes field.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return t.window.findChild<QWidget *>(QStringLiteral("cook-log-edit-reflection")); }));
                QTest::mouseClick(t.window.findChild<QWidget *>(QStringLiteral("cook-log-edit-reflection")),
                                                                Qt::LeftButton);
            },
            "cook-log-notes-field", "cook-log-notes-counter", units(2000)}),
    [](const ::testing::TestParamInfo<LimitedFieldCase> &info) { return std::string(info.param.name); });

} // namespace
