// Numbers keep to their units at a line end, in the texts of both languages
// and in the formatters that build them.

#include "l10n/app_localizations.h"
#include "l10n/unit_text.h"
#include "ui/cook/view_models/cook_formatting.h"
#include "ui/planner/view_models/grill_event_timeline_view_model.h"
#include "ui/planner/widgets/planner_controls.h"

#include "support/ui_test_setup.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Held as a string rather than a character so it can serve both as replacement text in joined()
// and as a piece of the expected windows further down.
const QString nbsp(unit_text::noBreakSpace);

// "180_°C" with each _ a no-break space and each ^ a word joiner.
QString joined(const char *text)
{
    // The marks make invisible characters readable in the tables: "%1–^%2_min" becomes %1, a dash,
    // a word joiner, %2, a no-break space and min. An expected text therefore can't hold a literal
    // underscore or caret.
    return QString::fromUtf8(text).replace(QLatin1Char('_'), nbsp).replace(QLatin1Char('^'), unit_text::wordJoiner);
}

TEST(UnitText, JoinsANumberToTheUnitAfterIt)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // Placeholders count as numbers, and a unit after a leading space is joined too, as its number
    // may stand in front of the text. Hungarian endings still match ("perces", "perccel"), while
    // "minimum" does not pass for "min". A tight dash gains a word joiner after it; a spaced one
    // has both its spaces replaced instead.
    const Case cases[] = {
        {"Heat the grill to 180 °C.", "Heat the grill to 180_°C."},
        {"Rest for 25 min", "Rest for 25_min"},
        {"Hands-off window: %1–%2 min", "Hands-off window: %1–^%2_min"},
        {"0–1440 perc", "0–^1440_perc"},
        {"%1 h %2 min", "%1_h %2_min"},
        {"2 kg charcoal, 300 g salt", "2_kg charcoal, 300_g salt"},
        {"1 perc", "1_perc"},
        {"A tipp %1 perces szerkesztői időablakot jelöl.", "A tipp %1_perces szerkesztői időablakot jelöl."},
        {"5 perccel későbbre került", "5_perccel későbbre került"},
        {" °C-os kézi célhoz", "_°C-os kézi célhoz"},
        {" min manual heating", "_min manual heating"},
        {"2 óra 5 perc", "2_óra 5_perc"},
        {"19:00 – 20:30", "19:00_–_20:30"},
        {"%1 – %2", "%1_–_%2"},
        // Not units, or not after a number: left as they are.
        {"Step 2 of 5 steps", "Step 2 of 5 steps"},
        {"Preparation – minimum", "Preparation – minimum"},
        {"Grill-2–Zone", "Grill-2–Zone"},
        {"12 minimum", "12 minimum"},
        {"3 grills", "3 grills"},
        {"min 5", "min 5"},
        {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(unit_text::keepNumbersWithUnits(QString::fromUtf8(c.text)), joined(c.expected)) << c.text;
    }
    // These build a text from separate parts and must give the same joins as the rewriting above.
    EXPECT_EQ(unit_text::withUnit(QStringLiteral("63.5"), QStringLiteral("°C")), joined("63.5_°C"));
    EXPECT_EQ(unit_text::range(QStringLiteral("19:00"), QStringLiteral("20:30")), joined("19:00_–_20:30"));
    EXPECT_EQ(unit_text::tightRange(QStringLiteral("19:00"), QStringLiteral("20:30")), joined("19:00–^20:30"));
}

// The formatters of both languages give joined texts: what the screens show.
TEST(UnitText, FormattersOfBothLanguagesKeepNumbersWithTheirUnits)
{
    using namespace std::chrono_literals;
    const QDateTime start(QDate(2026, 6, 1), QTime(19, 0), QTimeZone::utc());
    // 26 hours is longer than any local day, so the two ends fall on different dates in whatever
    // zone the test runs.
    const QDateTime nextDay = start.addSecs(26 * 3600);
    struct Case
    {
        const char *language;
        // A function, not a finished text: it must run after the loop has set the case's language.
        std::function<QString()> format;
        const char *expected;
    };
    // Only the space inside each number and unit pair is joined. 125 minutes gives "2_h 5_min",
    // where a line may still end between the hours and the minutes.
    const Case cases[] = {
        {"en", [] { return formatCookTimerInterval(1min); }, "1_min"},
        {"hu", [] { return formatCookTimerInterval(1min); }, "1_perc"},
        {"en", [] { return formatCookTimerInterval(25min); }, "25_min"},
        {"en", [] { return formatCookTimerInterval(2h); }, "2_hours"},
        {"hu", [] { return formatCookTimerInterval(2h); }, "2_óra"},
        {"hu", [] { return formatCookTimerInterval(30s); }, "30_másodperc"},
        {"en", [] { return formatTimelineDuration(125min); }, "2_h 5_min"},
        {"hu", [] { return formatTimelineDuration(125min); }, "2_ó 5_p"},
        {"hu", [] { return formatTimelineDuration(40min); }, "40_p"},
    };
    for (const Case &c : cases) {
        prepareUiForTest(QString::fromLatin1(c.language));
        EXPECT_EQ(c.format(), joined(c.expected)) << c.language << " " << c.expected;
    }

    // Windows over two days and within one: the dash and both sides stay together.
    for (const char *language : {"en", "hu"}) {
        prepareUiForTest(QString::fromLatin1(language));
        // Both ends are built with plannerDateTime, so this pins the separator and not how a date
        // is worded.
        EXPECT_EQ(plannerDateTimeWindow(start, nextDay),
                  plannerDateTime(start) + nbsp + QStringLiteral("–") + nbsp + plannerDateTime(nextDay))
            << language;
        const QDateTime later = start.addSecs(90 * 60);
        EXPECT_EQ(plannerDateTimeWindow(start, later),
                  plannerDateTime(start) + QStringLiteral("–") + unit_text::wordJoiner
                      + plannerTime(later.toLocalTime()))
            << language;
    }
    prepareUiForTest();
}

// Laid out at every width from very narrow to one line, no line ends between
// a number and its unit: the layout honours the joined spaces.
TEST(UnitText, NoLineBreaksBetweenANumberAndItsUnit)
{
    prepareUiForTest(QStringLiteral("hu"));
    // Typed with ordinary spaces and bare dashes: the test adds no joins, so those it relies on
    // must come from localized().
    constexpr Tr reminder{"", "Ellenőrizd 15 perc múlva: a rács 180 °C, a hús 2 kg, %1 óra %2 perc, 10–20 perc, "
                              "19:00–20:30."};
    // The numbers go in after localized() has run, so "%1 óra" has to be joined while it is still
    // a placeholder.
    const QString text = localized(reminder).arg(1).arg(30);
    const QFont font;
    const QFontMetricsF metrics(font);
    for (qreal width = metrics.horizontalAdvance(QStringLiteral("W")); width < metrics.horizontalAdvance(text);
         width += 3) {
        QTextLayout layout(text, font);
        QTextOption option;
        // Breaks only between words; a mode that may break anywhere would split joined pieces at
        // the narrow widths.
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it is set before the line's
            // length is read.
            line.setLineWidth(width);
            lines.append(text.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        for (int i = 0; i + 1 < lines.size(); ++i) {
            // Trimming drops the space left at the line's end, no-break ones included, so the
            // number before it is found.
            const QString end = lines.at(i).trimmed();
            const QString next = lines.at(i + 1);
            // The emptiness check comes first because back() needs a character.
            const bool endsWithNumber = !end.isEmpty() && end.back().isDigit();
            const bool nextIsUnit = next.startsWith(QStringLiteral("perc")) || next.startsWith(QStringLiteral("°C"))
                                    || next.startsWith(QStringLiteral("kg")) || next.startsWith(QStringLiteral("óra"));
            // Catches "10–" at a line end with "20" starting the next.
            const bool splitsRange = end.endsWith(u'–') && !next.isEmpty() && next.front().isDigit();
            EXPECT_FALSE(endsWithNumber && nextIsUnit) << "at " << width << ": " << lines.join(u'|').toStdString();
            EXPECT_FALSE(splitsRange) << "at " << width << ": " << lines.join(u'|').toStdString();
        }
    }
    prepareUiForTest();
}

} // namespace
