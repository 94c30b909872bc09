#include "data/local/pyrello_database.h"
#include "support/task_helpers.h"
#include "support/temporary_home.h"
#include "support/ui_test_setup.h"
#include "support/utf8.h"
#include "support/window_driver.h"
#include "ui/cook_log/widgets/dialog_image_picker.h"
#include "ui/settings/widgets/native_account_export_file_saver.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The record locks (SQLite's) this process holds on `files`, as the kernel
// lists them: "READ 1073741824 1073741824 pyrello_local_state.sqlite, …".
std::string locksOfThisProcessOn(const QStringList &files)
{
    QHash<QString, QString> nameByFile; // "08:01:1234" to a file's name
    for (const QString &file : files) {
        struct stat info = {};
        if (::stat(QFile::encodeName(file).constData(), &info) == 0) {
            nameByFile.insert(QString::asprintf("%02x:%02x:%lu", major(info.st_dev), minor(info.st_dev),
                                                static_cast<unsigned long>(info.st_ino)),
                              QFileInfo(file).fileName());
        }
    }
    QFile table(s("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly)) {
        return "/proc/locks unreadable";
    }
    const QString pid = QString::number(::getpid());
    QStringList held;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
        // "1: POSIX ADVISORY READ 4242 08:01:1234 128 128"; a waiter's line has "->" second.
        if (fields.size() < 8 || fields.at(1) != u"POSIX" || fields.at(4) != pid) {
            continue;
        }
        if (const auto name = nameByFile.constFind(fields.at(5)); name != nameByFile.constEnd()) {
            held << fields.at(3) + u' ' + fields.at(6) + u' ' + fields.at(7) + u' ' + *name;
        }
    }
    held.sort();
    return held.join(u", ").toStdString();
}

// The folder a file dialog lists, once every entry of it has been looked at
// (its type and icon found): the dialog has done all it does to a folder.
bool listedWhole(QFileDialog *dialog, const QString &folder, const QStringList &names)
{
    auto *model = dialog->findChild<QFileSystemModel *>();
    if (!model || dialog->directory().absolutePath() != folder) {
        return false;
    }
    for (const QString &name : names) {
        const QModelIndex entry = model->index(QDir(folder).filePath(name));
        if (!entry.isValid() || model->type(entry).isEmpty()) {
            return false;
        }
    }
    return true;
}

struct ListingDialog
{
    const char *what;
    // Opens the dialog; `done` is set once it has answered.
    std::function<QCoro::Task<>(bool *done)> open;
};

} // namespace

// A file dialog that lists the folder of the open database — the save dialog
// of the account export, the photo dialog — reads nothing of the database's
// files: SQLite's record locks belong to the process, and closing any
// descriptor of a file drops every one of them, after which another process
// takes the file for unused and removes its journal under the running app.
TEST(FileDialogOverTheDatabase, LeavesTheDatabasesLocksInPlace)
{
    prepareUiForTest();
    TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    const QString documents = QDir(home.filePath(s("Documents"))).absolutePath();
    const QString file = QDir(documents).filePath(QLatin1String(PyrelloDatabase::fileName));
    const QStringList databaseFiles{file, file + s("-wal"), file + s("-shm")};
    QStringList names;
    for (const QString &path : databaseFiles) {
        names << QFileInfo(path).fileName();
    }
    NativeAccountExportFileSaver saver;
    DialogImagePicker picker;
    const ListingDialog cases[] = {
        {"the account export's save dialog",
         [&saver](bool *done) {
             return [](NativeAccountExportFileSaver *from, bool *answered) -> QCoro::Task<> {
                 auto saving = from->save([](QIODevice &) {}, s("pyrello-account-export.zip"));
                 co_await std::move(saving);
                 *answered = true;
             }(&saver, done);
         }},
        {"the photo dialog",
         [&picker](bool *done) {
             return [](DialogImagePicker *from, bool *answered) -> QCoro::Task<> {
                 auto picking = from->pickImage();
                 co_await std::move(picking);
                 *answered = true;
             }(&picker, done);
         }},
    };
    for (const ListingDialog &c : cases) {
        SCOPED_TRACE(c.what);
        auto database = std::make_shared<PyrelloDatabase>();
        ASSERT_EQ(database->filePath(), file);
        runTask(database->customStatement("INSERT OR REPLACE INTO app_metadata (account_scope, key, value) "
                                          "VALUES ('anonymous', 'k', 'v')",
                                          {}, TableId::AppMetadata));
        const std::string locksBefore = locksOfThisProcessOn(databaseFiles);
        ASSERT_FALSE(locksBefore.empty());
        bool done = false;

        auto answering = c.open(&done);
        QFileDialog *dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = window_driver::shown<QFileDialog>(QString(), true)); }));
        dialog->setDirectory(documents); // where the photo dialog is taken by its person
        ASSERT_TRUE(QTest::qWaitFor([&] { return listedWhole(dialog, documents, names); }));

        EXPECT_EQ(locksOfThisProcessOn(databaseFiles), locksBefore);
        dialog->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
        runTask(database->close());
    }
}
