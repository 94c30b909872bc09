#include "app/composition_root.h"
#include "app/pyrello_app.h"
#include "data/local/collection_tables.h"
#include "data/local/pyrello_database.h"
#include "domain/models/recipe_collection.h"
#include "routing/cook_log_detail_location.h"
#include "routing/grill_event_timeline_location.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/settings/view_models/app_settings_view_model.h"

#include "data/faults_mounts/small_file_system.h"
#include "support/damaged_index.h"
#include "support/task_helpers.h"
#include "support/temporary_home.h"
#include "support/ui_test_setup.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMainWindow>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>

namespace {

// A recipe of the built-in catalog, and an event and a cook log the file would hold.
const QString catalogRecipe = QStringLiteral("cec43eda-095b-5254-815b-ac50af160c18");
const QString eventId = QStringLiteral("event-1");
const QString logId = QStringLiteral("log-1");

// Every screen that shows the device's saved data, by its location and the
// object name of its page.
struct Screen
{
    QString location;
    const char *page;
};

const std::vector<Screen> &screens()
{
    static const std::vector<Screen> all{
        {routes::collection, "collection-screen"},
        {routes::settings, "settings-screen"},
        {routes::planner, "planner-screen"},
        {routes::shoppingList, "shopping-list-screen"},
        {grillEventTimelineLocation(eventId), "grill-event-timeline-screen"},
        {cookLogDetailLocation(logId), "cook-log-detail-screen"},
        {routes::cook, "cook-screen"},
        {routes::discover, "library-screen"},
        {recipeDetailLocation(catalogRecipe), "recipe-detail-screen"},
    };
    return all;
}

// Controls that would write the saved data, and counts and lists read from it.
const char *const writers[] = {
    "collection-new-folder",       "collection-count",
    "collection-delete-folder",    "collection-folder-strip",
    "grill-profile-settings-card", "planner-entry-cards",
    "shopping-add-manual",         "shopping-clear-all",
    "recipe-detail-favorite",      "recipe-detail-save-to-folder",
    "recipe-detail-start-cook",    "recipe-detail-plan-timing",
    "recipe-detail-add-shopping",
};
const char *const writerPrefixes[] = {"favorite-toggle-", "organize-recipe-"};

// What a screen shows that it must not beside the cause: a control that
// would write, or a failure text of its own ("…-error", "…-failed").
bool isForbidden(const QString &name)
{
    if (name.endsWith(u"-error") || name.endsWith(u"-failed") || name.endsWith(u"-failure")) {
        return true;
    }
    for (const char *writer : writers) {
        if (name == QLatin1String(writer)) {
            return true;
        }
    }
    for (const char *prefix : writerPrefixes) {
        if (name.startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    return false;
}

void runSql(const QString &path, const char *sql)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

// A file a start of the app left, with one favorite folder.
void writeOwnFile(const QString &path)
{
    PyrelloDatabase earlier(path);
    runTask(earlier.insert(RecipeCollectionsCompanion{
        .accountScope = QStringLiteral("anonymous"), .collectionId = kDefaultRecipeCollectionId,
            .name = QStringLiteral("Favorites"),
                                   .iconKey = QStringLiteral("favorites"), .isDefault = true,
                                                             .createdAtUtc = QDateTime::currentDateTimeUtc(),
                                                             .updatedAtUtc = QDateTime::currentDateTimeUtc()}));
    runTask(earlier.close());
}

// Another program's connection, holding the file's write lock while this lives.
class Holder
{
public:
    explicit Holder(const QString &path)
    {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &_connection), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(_connection, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(_connection);
    }
    ~Holder()
    {
        sqlite3_exec(_connection, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(_connection);
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

private:
    sqlite3 *_connection = nullptr;
};

// What a case leaves in place while the app runs (a lock, a mount).
using Keep = std::shared_ptr<void>;

struct Case
{
    const char *name;
    // Makes the database file at `path`; false when this machine cannot (the case is skipped).
    std::function<bool(const QString &path, Keep &keep)> make;
    const char *english;
    const char *hungarian;
};

const char *const damagedEnglish =
    "The saved data on this device is damaged and was left unchanged. Nothing can be read from it or saved to it.";
const char *const damagedHungarian = "Az eszközön mentett adatok megsérültek, és változatlanok maradtak. Semmit sem "
                                     "lehet belőlük beolvasni vagy beléjük menteni.";

const Case cases[] = {
    {"NewerVersion",
     [](const QString &path, Keep &) {
         runSql(path, "CREATE TABLE later_table (x INTEGER); PRAGMA user_version = 99;");
         return true;
     },
     "The saved data on this device comes from a newer version of Pyrello and was left unchanged. Update Pyrello to "
     "use it.",
     "Az eszközön mentett adatok a Pyrello egy újabb verziójából származnak, és változatlanok maradtak. A "
     "használatukhoz frissítsd a Pyrellót."},
    {"DamagedIndex",
     [](const QString &path, Keep &) {
         writeOwnFile(path);
         QString error;
         EXPECT_TRUE(damageIndexEntry(path, QStringLiteral("sqlite_autoindex_recipe_collections_1"),
                                                           kDefaultRecipeCollectionId.toUtf8(), &error))
                     << error.toStdString();
         return true;
     },
     damagedEnglish, damagedHungarian},
    {"RandomBytes",
     [](const QString &path, Keep &) {
         QFile file(path);
         EXPECT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(QByteArray(4096, '\x5a'));
         return true;
     },
     damagedEnglish, damagedHungarian},
    {"AnotherProgramsDatabase",
     [](const QString &path, Keep &) {
         runSql(path, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);");
         return true;
     },
     "The file where Pyrello keeps the saved data on this device belongs to another program and was left unchanged. "
     "Nothing can be read from it or saved to it.",
     "Az a fájl, amelyben a Pyrello ezen az eszközön az adatait tárolja, egy másik programé, és változatlan maradt. "
     "Semmit sem lehet belőle beolvasni vagy bele menteni."},
    {"ReadOnly",
     [](const QString &path, Keep &keep) {
         writeOwnFile(path);
         // The mode bits stop no super-user: the file is mounted read-only.
         auto mounts = std::make_shared<SmallFileSystem>(64 * 1024);
         if (!mounts->isMounted() || !mounts->makeFileReadOnly(path)) {
             return false;
         }
         keep = mounts;
         return true;
     },
     "The saved data on this device cannot be opened for reading and writing. Check that its place in Documents is a "
     "file Pyrello may read and write.",
     "Az eszközön mentett adatokat nem lehet olvasásra és írásra megnyitni. Ellenőrizd, hogy a helyükön, a "
     "Dokumentumok mappában olyan fájl van, amelyet a Pyrello olvashat és írhat."},
    {"HeldByAnotherProgram",
     [](const QString &path, Keep &keep) {
         writeOwnFile(path);
         keep = std::make_shared<Holder>(path);
         return true;
     },
     "The saved data on this device is in use by another program. Close that program and start Pyrello again.",
     "Az eszközön mentett adatokat egy másik program használja. Zárd be azt a programot, és indítsd újra a "
     "Pyrellót."},
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class LocalDataFailureTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_home.isValid());
        prepareUiForTest();
        ASSERT_TRUE(QDir().mkpath(_home.filePath(QStringLiteral("Documents"))));
        if (!GetParam().make(databasePath(), _keep)) {
            GTEST_SKIP() << "mounting needs the mount namespace ctest runs this in (tests/CMakeLists.txt)";
        }
    }

    void TearDown() override
    {
        if (_root.app()) {
            runTask(_root.shutDown());
        }
        _keep.reset();
        prepareUiForTest();
    }

    QString databasePath() const { return _home.filePath(QStringLiteral("Documents/pyrello_local_state.sqlite")); }

    // Lets the app run until `condition` holds. A file another program holds
    // makes the first write wait SQLite's busy time-out first.
    static bool settleUntil(const std::function<bool()> &condition)
    {
        const QDeadlineTimer deadline(30000);
        while (!condition() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return condition();
    }

    QWidget *shownPage(const char *name) const
    {
        for (QWidget *page : _root.app()->window()->findChildren<QWidget *>(QString::fromLatin1(name))) {
            if (page->isVisible()) {
                return page;
            }
        }
        return nullptr;
    }

    // The texts of the page's labels that show `text`, and the names of what it
    // shows that it must not.
    static QStringList shownTexts(QWidget *page, const QString &text)
    {
        QStringList found;
        for (const QLabel *label : page->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == text) {
                found.append(label->objectName());
            }
        }
        return found;
    }

    // Every text the window shows, for a failure's message.
    QString windowTexts() const
    {
        QStringList texts;
        for (const QLabel *label : _root.app()->window()->findChildren<QLabel *>()) {
            if (label->isVisible() && !label->text().isEmpty()) {
                texts.append(label->objectName() + QStringLiteral(": ") + label->text());
            }
        }
        return texts.join(u'\n');
    }

    static QStringList forbiddenShown(QWidget *page)
    {
        QStringList found;
        for (const QWidget *widget : page->findChildren<QWidget *>()) {
            if (widget->isVisible() && isForbidden(widget->objectName())) {
                found.append(widget->objectName());
            }
        }
        return found;
    }

    TemporaryHome _home;
    Keep _keep;
    CompositionRoot _root;
};

} // namespace

// A database file the app cannot use: every screen that shows the saved data
// names the one cause in the one text, from the moment it shows, and offers
// no control that would write and no failure text of its own beside it; in
// both languages.
TEST_P(LocalDataFailureTest, EveryScreenNamesTheCauseAloneAndOffersNothingToSave)
{
    LaunchOptions options;
    options.route = routes::collection;
    options.language = QStringLiteral("en");
    runTask(_root.start(options));
    ASSERT_NE(_root.app(), nullptr);
    const QString english = QString::fromUtf8(GetParam().english);

    // The first failure makes the cause known (for a held file, after one busy time-out).
    ASSERT_TRUE(settleUntil([&] {
        QWidget *page = shownPage("collection-screen");
        return page && shownTexts(page, english).size() == 1;
    })) << windowTexts().toStdString();

    for (const char *language : {"en", "hu"}) {
        SCOPED_TRACE(language);
        _root.registry().get<AppSettingsViewModel>()->setLocale(AppLocale(QString::fromLatin1(language)));
        QCoreApplication::sendPostedEvents(); // the relabelling
        const QString cause =
            QString::fromUtf8(std::string_view(language) == "en" ? GetParam().english : GetParam().hungarian);
        for (const Screen &screen : screens()) {
            SCOPED_TRACE(screen.location.toStdString());
            _root.app()->router().go(screen.location);
            QWidget *page = nullptr;
            ASSERT_TRUE(settleUntil([&] { return (page = shownPage(screen.page)) != nullptr; }));
            // Shown with the page, not after a load of its own.
            EXPECT_EQ(shownTexts(page, cause).size(), 1) << windowTexts().toStdString();
            EXPECT_EQ(forbiddenShown(page).join(u' ').toStdString(), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, LocalDataFailureTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) { return info.param.name; });
