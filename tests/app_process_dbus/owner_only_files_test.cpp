#include "app_process_dbus/child_app.h"
#include "support/file_modes.h"
#include "support/temporary_home.h"
#include "support/utf8.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Started under umask 000, the app keeps what it causes to be written its
// owner's alone: a run that saves a picture of its window leaves nothing in
// its home (the picture, the database, the toolkit's and libraries' files)
// that anyone else may read, write or enter.
TEST(OwnerOnlyFiles, ARunUnderAnOpenUmaskLeavesNothingOthersMayReach)
{
    TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    const QString picture = home.filePath(s("window.png"));
    QProcess app;
    app.setChildProcessModifier([] { ::umask(0); });

    child_app::startPyrello(app, home, {s("--screenshot"), picture});
    ASSERT_TRUE(app.waitForFinished(child_app::processWaitMs));

    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(picture));
    QStringList reachable;
    const QDir root(home.filePath(QString()));
    QDirIterator entries(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if ((fileMode(path) & 077) != 0) {
            reachable << root.relativeFilePath(path) + u' ' + QString::number(fileMode(path), 8);
        }
    }
    EXPECT_EQ(reachable.join(u", ").toStdString(), "");
}
