// A start on a home where the app already runs opens no second window: it
// hands what it was asked to open to the running app, which brings its
// window forward there, and ends.
#include "app/composition_root.h"
#include "app/launch_options.h"
#include "app/pyrello_app.h"
#include "app/running_app.h"
#include "app_process_dbus/child_app.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/recipe_repository.h"
#include "data/services/notifications/notification_agent_protocol.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "support/task_helpers.h"
#include "support/temporary_home.h"
#include "support/ui_test_setup.h"

#include <QDir>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace child_app;

struct SecondStartOutcome
{
    bool ended = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the built app with `arguments` in `home` while the event loop runs
// (the running app may be this process) and waits for its end.
SecondStartOutcome startAgain(const TemporaryHome &home, const QStringList &arguments)
{
    QProcess second;
    startPyrello(second, home, arguments, QProcess::SeparateChannels);
    SecondStartOutcome outcome;
    outcome.ended = second.waitForStarted(processWaitMs)
                    && QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, processWaitMs);
    if (!outcome.ended) {
        second.kill();
        second.waitForFinished();
    }
    outcome.exitCode = second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    outcome.out = QString::fromLocal8Bit(second.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(second.readAllStandardError());
    return outcome;
}

} // namespace

// Both runs are the built app: the second, started as the benchmarks' probe
// (which prints "first-frame" once a window of its own has painted), prints
// nothing and ends with 0 once the running app has taken the place it asked
// for; a place the running app does not know is refused, and said so.
TEST(SecondStart, EndsWithoutAWindowOnceTheRunningAppTookWhatItAsked)
{
    TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    QProcess first;
    ASSERT_TRUE(startUntilFirstWrite(first, home));

    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *err; // "" when nothing is said
    };
    const QList<Case> cases{
        {{"--first-frame-probe", "--route", "/planner"}, 0, ""},
        {{"--first-frame-probe"}, 0, ""},
        {{"--first-frame-probe", "--route", "/nowhere"}, 2, "no place at /nowhere"},
        {{"--first-frame-probe", "--notification-payload=not-ours"}, 2, "not a notification of this app"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const SecondStartOutcome second = startAgain(home, c.arguments);
        ASSERT_TRUE(second.ended) << "the second start went on running";
        EXPECT_EQ(second.exitCode, c.exitCode) << second.err.toStdString();
        EXPECT_EQ(second.out, QString()) << "a second window painted";
        EXPECT_TRUE(c.err[0] == 0 ? second.err.isEmpty() : second.err.contains(QLatin1String(c.err)))
            << second.err.toStdString();
        EXPECT_EQ(first.state(), QProcess::Running);
    }
    EXPECT_EQ(quitWith(first, SIGTERM), 0);
}

// The running app is this process here, so its window can be read: what a
// second start asks for opens in it.
TEST(SecondStart, OpensTheAskedRouteInTheRunningWindow)
{
    TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    prepareUiForTest();
    CompositionRoot root;
    runTask(root.start(LaunchOptions()));
    running_app::Listener listener(
        QDir(home.filePath(QStringLiteral("Documents"))).filePath(QLatin1String(PyrelloDatabase::fileName)));
    ASSERT_TRUE(listener.isListening());
    listener.start([&root](const running_app::Request &request) {
        return root.app()->bringForward(request.route, request.notificationPayload);
    });
    ASSERT_EQ(root.app()->router().location(), routes::discover);

    const SecondStartOutcome second = startAgain(home, {QStringLiteral("--route"), routes::shoppingList});
    ASSERT_TRUE(second.ended);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(root.app()->router().location(), routes::shoppingList);
    EXPECT_TRUE(root.app()->window()->isVisible());

    // The notification agent starts the app with a selected notification
    // when it finds none on the bus (one still starting): a probe alert of
    // the running cook opens the cook in the running window.
    const auto recipes = root.registry().get<RecipeRepository>();
    const QList<RecipeSummary> summaries = runTask(recipes->fetchRecipeSummaries());
    ASSERT_FALSE(summaries.isEmpty());
    const std::optional<RecipeDetail> recipe = runTask(recipes->fetchRecipeById(summaries.front().id));
    ASSERT_TRUE(recipe.has_value());
    const ActiveCookSession cook = runTask(root.registry().get<CookSessionRepository>()->start(*recipe, false));
    const SecondStartOutcome selected = startAgain(
        home, {notification_agent_protocol::payloadOption + QStringLiteral("=probe-target:") + cook.sessionId()});
    ASSERT_TRUE(selected.ended);
    EXPECT_EQ(selected.exitCode, 0) << selected.err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return root.app()->router().location() == routes::cook; }, processWaitMs))
        << root.app()->router().location().toStdString();
    runTask(root.shutDown());
}

// What travels between the two starts is read strictly: anything but a
// request of the app's own shape is no request.
TEST(SecondStart, ReadsOnlyRequestsOfItsOwnShape)
{
    using running_app::Request;
    const Request routeAndPayload{QStringLiteral("/cook"), QStringLiteral("cook-session:1")};
    EXPECT_EQ(running_app::decode(running_app::encode(routeAndPayload)), routeAndPayload);
    EXPECT_EQ(running_app::decode(running_app::encode(Request{})), Request{});
    for (const QByteArray &message : {
             QByteArray(R"({"route":"cook"})"),
             QByteArray(R"({"route":42})"),
             QByteArray(R"({"program":"/bin/sh"})"),
             QByteArray(R"(["/cook"])"),
             QByteArray("/cook"),
             QByteArray(R"({"route":"/)") + QByteArray(4096, 'a') + QByteArray(R"("})"),
         }) {
        EXPECT_EQ(running_app::decode(message), std::nullopt) << message.left(40).toStdString();
    }
}
