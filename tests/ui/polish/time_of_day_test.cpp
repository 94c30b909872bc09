// A time of day is written one way for each clock and language, by the one
// helper every screen calls; no screen writes one by itself.

#include "l10n/app_localizations.h"
#include "l10n/time_of_day.h"
#include "ui/planner/widgets/planner_controls.h"
#include "ui/settings/widgets/sync_devices_settings_card.h"

#include "support/ui_test_setup.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(TimeOfDay, EachClockWritesTheTimeInBothLanguages)
{
    using time_of_day::Clock;
    struct Case
    {
        const char *language;
        QTime time;
        Clock clock;
        const char *expected;
    };
    const Case cases[] = {
        {"en", QTime(20, 0), Clock::TwentyFourHour, "20:00"},
        {"en", QTime(8, 5), Clock::TwentyFourHour, "08:05"},
        {"hu", QTime(20, 0), Clock::TwentyFourHour, "20:00"},
        {"hu", QTime(0, 30), Clock::TwentyFourHour, "00:30"},
        {"en", QTime(20, 0), Clock::TwelveHour, "8:00 PM"},
        {"en", QTime(0, 30), Clock::TwelveHour, "12:30 AM"},
        {"hu", QTime(20, 0), Clock::TwelveHour, "8:00 DU."},
        {"en", QTime(11, 3), Clock::Language, "11:03 AM"},
        {"hu", QTime(11, 3), Clock::Language, "11:03"},
        {"hu", QTime(20, 0), Clock::Language, "20:00"},
    };
    for (const Case &c : cases) {
        prepareUiForTest(QString::fromLatin1(c.language));
        const QString written = time_of_day::format(c.time, c.clock);
        EXPECT_EQ(written.toUpper().replace(QChar(0x202F), u' '), QString::fromUtf8(c.expected).toUpper())
            << c.language << " " << c.time.toString().toStdString() << " clock " << int(c.clock);
    }
    prepareUiForTest();
}

// The places that show a time through their own functions agree with the
// helper: the planner's and the sync devices' 24-hour times, in both languages.
TEST(TimeOfDay, ThePlacesThatShowATimeWriteItThroughTheHelper)
{
    const QDateTime evening(QDate(2030, 6, 14), QTime(20, 0), Qt::LocalTime);
    for (const char *language : {"en", "hu"}) {
        prepareUiForTest(QString::fromLatin1(language));
        EXPECT_EQ(plannerTime(evening), QStringLiteral("20:00")) << language;
        EXPECT_TRUE(plannerDateTime(evening).endsWith(QStringLiteral(" · 20:00"))) << language;
        EXPECT_TRUE(syncDeviceTime(evening, true).endsWith(QStringLiteral("20:00"))) << language;
        EXPECT_TRUE(syncDeviceTime(evening, false).endsWith(time_of_day::format(evening, time_of_day::Clock::TwelveHour)))
            << language;
    }
    prepareUiForTest();
}

// No source of the screens writes a time of day by itself: a text made with
// an hours-and-minutes pattern, or with the locale's time formats, is made
// only in the helper.
TEST(TimeOfDay, NoScreenFormatsATimeByItself)
{
    const QRegularExpression ownFormat(
        QStringLiteral(R"(toString\([^;]*"[^"\n]*\b(HH|hh|H|h):mm|timeFormat\(|toString\([^;]*time\(\)[^;]*Format)"));
    QStringList found;
    QDirIterator sources(QStringLiteral(PYRELLO_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                         QDir::Files, QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString path = sources.next();
        if (path.endsWith(QStringLiteral("/l10n/time_of_day.cpp")) || path.contains(QStringLiteral("/data/"))) {
            continue; // the helper, and the stored and sent forms (UTC, ISO)
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = ownFormat.globalMatch(text); match.hasNext();) {
            found << path.mid(path.indexOf(QStringLiteral("/src/")) + 1) + QStringLiteral(": ") + match.next().captured();
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
