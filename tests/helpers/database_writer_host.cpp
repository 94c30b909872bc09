// Holds a database file as the app does — its run lock and one connection —
// and acts on the lines it reads, printing a word when each is done:
//
//   write VALUE   stores VALUE under the key "probe" and prints "written"
//   look          opens and closes each of the database's files once, as a
//                 file dialog's look at them did, and prints "looked"
//
//   pyrello_test_database_writer_host DATABASE
//
// A test ends it with SIGKILL, as a crash would, and reads what the file kept.
#include "data/local/app_run_lock.h"
#include "data/local/pyrello_database.h"

#include <QCoreApplication>
#include <QFile>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

void say(const char *word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATABASE\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const AppRunLock runLock(file);
    PyrelloDatabase database(file);
    for (std::string line; std::getline(std::cin, line);) {
        if (line.rfind("write ", 0) == 0) {
            QCoro::waitFor(database.customStatement(
                "INSERT OR REPLACE INTO app_metadata (account_scope, key, value) VALUES ('anonymous', 'probe', ?)",
                {QString::fromStdString(line.substr(6))}, TableId::AppMetadata));
            say("written");
        } else if (line == "look") {
            for (const char *suffix : {"", "-wal", "-shm"}) {
                const int descriptor = ::open(QFile::encodeName(file + QLatin1String(suffix)).constData(), O_RDONLY);
                if (descriptor >= 0) {
                    ::close(descriptor);
                }
            }
            say("looked");
        }
    }
    QCoro::waitFor(database.close());
    return 0;
}
