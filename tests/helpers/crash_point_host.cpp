// Runs one piece of work over a database file and holds still inside it at a
// named point, so a test can end the process there with SIGKILL and look at
// what the next start finds.
//
//   pull DATABASE API_BASE_URL NETWORK_MODULE   one favorites sync as "alice"
//   erase DATABASE                              alice's account erasure (the
//                                               server half answers at once;
//                                               the cooking history is kept)
//
// PYRELLO_TEST_PAUSE_AT="<insert|update|delete> <table> <n>": at the n-th row
// of that kind written to that table (inside its transaction, before the
// commit) the host prints "paused" and waits for good. Without it the work
// runs to its end and the host prints "done".
#include "helpers/crash_point_work.h"

#include "core/async.h"

#include <QCoreApplication>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct PausePoint
{
    int operation = 0;
    std::string table;
    int count = 0;
};

PausePoint pausePoint;
std::atomic<int> seen{0};

int operationCode(const std::string &name)
{
    if (name == "insert") {
        return SQLITE_INSERT;
    }
    if (name == "update") {
        return SQLITE_UPDATE;
    }
    return name == "delete" ? SQLITE_DELETE : 0;
}

void onRowWritten(void *, int operation, const char *, const char *table, sqlite3_int64)
{
    if (operation != pausePoint.operation || pausePoint.table != table || ++seen != pausePoint.count) {
        return;
    }
    std::fputs("paused\n", stdout);
    std::fflush(stdout);
    for (;;) {
        pause(); // the test ends the process here
    }
}

int watchConnection(sqlite3 *database, const char **, const sqlite3_api_routines *)
{
    sqlite3_update_hook(database, onRowWritten, nullptr);
    return SQLITE_OK;
}

void readPausePoint()
{
    const QList<QByteArray> parts = qgetenv("PYRELLO_TEST_PAUSE_AT").split(' ');
    if (parts.size() != 3) {
        return;
    }
    pausePoint = {operationCode(parts[0].toStdString()), parts[1].toStdString(), parts[2].toInt()};
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchConnection));
}

QCoro::Task<> run(QStringList arguments)
{
    auto database = std::make_shared<PyrelloDatabase>(arguments.value(2));
    if (arguments.value(1) == u"pull") {
        co_await crash_point::pullFavorites(database, QUrl(arguments.value(3)), arguments.value(4));
    } else {
        co_await crash_point::eraseAlice(database, std::make_shared<crash_point::ConfirmingServerApi>(),
                                         arguments.value(2) + QStringLiteral(".photos"));
    }
    co_await database->close();
    std::fputs("done\n", stdout);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3 || (arguments[1] == u"pull" && arguments.size() != 5)) {
        std::fputs("usage: pull DATABASE API_BASE_URL NETWORK_MODULE | erase DATABASE\n", stderr);
        return 2;
    }
    readPausePoint();
    // Bounded: a host nobody ends stops by itself.
    QTimer::singleShot(60'000, &app, [] { std::_Exit(3); });
    QTimer::singleShot(0, &app, [arguments] {
        detach(run(arguments), [](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &failure) {
                std::fprintf(stderr, "failed: %s\n", failure.what());
            } catch (...) {
                std::fputs("failed\n", stderr);
            }
            QCoreApplication::exit(1);
        });
    });
    const int status = app.exec();
    return status;
}
