#include "core/async.h"
#include "ui/core/ui/picture_cache.h"

#include <QApplication>
#include <QLocale>
#include <QThreadPool>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Test discovery runs this binary outside CTest's environment. The tests
    // that run on an X server of their own (support/on_x_server.sh) are told
    // so by PYRELLO_TEST_PLATFORM.
    const QByteArray platform = qgetenv("PYRELLO_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    // A detached task that fails without a handler fails the running test.
    setUnhandledTaskErrorHandler([](std::exception_ptr error) {
        ADD_FAILURE() << "a detached task failed without a handler: " << describeTaskError(error).toStdString();
    });
    const int result = RUN_ALL_TESTS();
    PictureCache::shutDown();
    // The shared pool's threads end here, long before the leak checker looks
    // at every thread as the program exits: one still ending then would make
    // the checker itself fail.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
