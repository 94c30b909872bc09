#pragma once

#include "data/local/pyrello_database.h"
#include "domain/models/recipe_collection.h"
#include "support/temporary_home.h"

#include <QProcess>
#include <QStringList>
#include <QTest>

#include <sqlite3.h>

#include <csignal>

// The built application run as a child process by these tests.
namespace child_app {

constexpr int processWaitMs = 60'000;

// The built executable in `home`, offscreen, on the test's private bus,
// without an account configuration.
inline void startPyrello(QProcess &process, const TemporaryHome &home, const QStringList &arguments,
                         QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.filePath(QString()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("PYRELLO_OIDC_ISSUER"), QString());
    environment.insert(QStringLiteral("PYRELLO_OIDC_CLIENT_ID"), QString());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(channels);
    process.start(QStringLiteral(PYRELLO_BINARY), arguments);
}

// Sends `signal` and waits for the end: the exit code of a normal exit, or
// -1 when the signal ended the process or it did not end in time (then killed).
inline int quitWith(QProcess &process, int signal)
{
    ::kill(pid_t(process.processId()), signal);
    if (!process.waitForFinished(processWaitMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The first column of the first row of `sql` in the database at `path`, or
// an empty string when it cannot be read. The connection is closed again.
inline QString firstValue(const QString &path, const char *sql, int flags = SQLITE_OPEN_READONLY)
{
    sqlite3 *db = nullptr;
    QString value;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// The database file of a run in `home`.
inline QString databaseIn(const TemporaryHome &home)
{
    return home.filePath(QStringLiteral("Documents/") + QLatin1String(PyrelloDatabase::fileName));
}

inline const QByteArray defaultCollectionCount = "SELECT count(*) FROM recipe_collections WHERE collection_id = '" +
                                                 kDefaultRecipeCollectionId.toUtf8() + "'";

// Starts the app on its library, kept open, and waits until a fresh start
// has made its first write: the default collection, committed to the file.
inline bool startUntilFirstWrite(QProcess &app, const TemporaryHome &home,
                                 QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
{
    startPyrello(app, home, {QStringLiteral("--content-probe"), QStringLiteral("--keep-open")}, channels);
    return app.waitForStarted(processWaitMs) &&
           QTest::qWaitFor([&] { return firstValue(databaseIn(home), defaultCollectionCount.constData()) == u"1"; },
                           processWaitMs);
}

} // namespace child_app
