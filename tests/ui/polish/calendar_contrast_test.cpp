// The date picker's calendar as painted, in both themes: the days that can be
// chosen and the weekdays' names at the AA ratio, the days that cannot be
// chosen dimmer than every one that can, the month's arrows in the scheme's
// colour, and the rest of its texts through the screens' contrast audit.

#include "contrast_audit.h"

#include "support/ui_test_setup.h"
#include "ui/core/themes/app_theme.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/planner/widgets/planner_controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace {

// One cell of the calendar as painted: its ink against the colour under it.
struct PaintedCell
{
    QString what;
    QColor ink;
    double ratio = 1;
};

// The cell's ground is its most frequent colour; its ink the pixel that
// stands out most from that.
PaintedCell measureCell(const QImage &image, const QRect &cell, const QString &what)
{
    QHash<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            ++counts[image.pixel(x, y) | 0xFF000000u];
        }
    }
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            ground = it.key();
            most = it.value();
        }
    }
    PaintedCell painted{what, QColor::fromRgb(ground), 1};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrastRatio(QColor::fromRgb(it.key()), QColor::fromRgb(ground));
        if (ratio > painted.ratio) {
            painted.ratio = ratio;
            painted.ink = QColor::fromRgb(it.key());
        }
    }
    return painted;
}

class CalendarContrast : public ::testing::TestWithParam<AppThemePreference>
{
protected:
    void SetUp() override { prepareUiForTest(); }
    void TearDown() override { ThemeManager::instance().setPreference(AppThemePreference::Light); }
};

TEST_P(CalendarContrast, ChoosableDaysReadAtAaAndTheOthersLookDisabled)
{
    const QDate selected(2026, 12, 20);
    const QDate first(2026, 12, 17);
    QWidget window;
    window.resize(900, 800);
    window.show();
    ThemeManager::instance().setPreference(GetParam());
    auto picking = chooseDate(&window, selected, first, first.addDays(730));
    QCalendarWidget *calendar = nullptr;
    for (int i = 0; i < 50 && !calendar; ++i) {
        QCoreApplication::processEvents();
        calendar = window.findChild<QCalendarWidget *>(QStringLiteral("planner-date-picker-calendar"));
    }
    ASSERT_NE(calendar, nullptr);
    QCoreApplication::processEvents();
    auto *view = calendar->findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(view, nullptr);
    const QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = view->viewport()->devicePixelRatioF();
    const auto cellRect = [&](int row, int column) {
        const QRect logical = view->visualRect(view->model()->index(row, column));
        return QRect((logical.topLeft() * dpr), (logical.size() * dpr)).adjusted(1, 1, -1, -1);
    };

    // Row 0 holds the weekdays' names, the rows below the days in reading
    // order: last month's tail, December, January's head.
    for (int column = 0; column < 7; ++column) {
        const PaintedCell name = measureCell(image, cellRect(0, column), QStringLiteral("weekday %1").arg(column));
        EXPECT_GE(name.ratio, 4.5) << name.what.toStdString() << " ink " << name.ink.name().toStdString();
    }
    QList<PaintedCell> choosable;
    QList<PaintedCell> disabled;
    int month = 11;
    for (int row = 1; row < view->model()->rowCount(); ++row) {
        for (int column = 0; column < 7; ++column) {
            const int day = view->model()->index(row, column).data().toInt();
            if (day == 1) {
                ++month;
            }
            const QDate date = month == 13 ? QDate(2027, 1, day) : QDate(2026, month, day);
            if (date == selected || date == QDate::currentDate()) {
                continue; // marked on a ground of their own
            }
            const PaintedCell cell = measureCell(image, cellRect(row, column), date.toString(Qt::ISODate));
            (date >= first ? choosable : disabled) << cell;
        }
    }
    ASSERT_GT(choosable.size(), 20);
    ASSERT_GT(disabled.size(), 10);
    double dimmestChoosable = 21;
    for (const PaintedCell &cell : choosable) {
        EXPECT_GE(cell.ratio, 4.5) << cell.what.toStdString() << " ink " << cell.ink.name().toStdString();
        dimmestChoosable = std::min(dimmestChoosable, cell.ratio);
    }
    for (const PaintedCell &cell : disabled) {
        EXPECT_LT(cell.ratio, dimmestChoosable) << cell.what.toStdString() << " is no dimmer than a choosable day";
    }

    // The month's arrows in the variant tone of the scheme, at 3:1; the one
    // towards the months before the first day that can be chosen is
    // disabled, and dimmer.
    const ColorScheme &c = appTheme().colors;
    const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto arrow = [&](const char *name) -> std::optional<std::pair<PaintedCell, bool>> {
        auto *button = calendar->findChild<QToolButton *>(QLatin1String(name));
        if (!button) {
            return std::nullopt;
        }
        const QRect place(button->mapTo(&window, QPoint(0, 0)) * dpr, button->size() * dpr);
        return std::pair{measureCell(whole, place.adjusted(2, 2, -2, -2), QLatin1String(name)), button->isEnabled()};
    };
    const auto back = arrow("qt_calendar_prevmonth");
    const auto on = arrow("qt_calendar_nextmonth");
    ASSERT_TRUE(back && on);
    ASSERT_TRUE(on->second);
    EXPECT_GE(on->first.ratio, 3.0);
    EXPECT_LT(contrastRatio(on->first.ink, c.onSurfaceVariant), 1.3)
        << "drawn in " << on->first.ink.name().toStdString() << ", not the scheme's "
        << c.onSurfaceVariant.name().toStdString();
    EXPECT_FALSE(back->second);
    EXPECT_LT(back->first.ratio, on->first.ratio);

    if (const QString shots = qEnvironmentVariable("PYRELLO_POLISH_SHOTS"); !shots.isEmpty()) {
        window.grab().save(QDir(shots).filePath(QStringLiteral("date_picker_%1.png")
                                                    .arg(GetParam() == AppThemePreference::Dark ? "dark" : "light")));
    }

    // The month and year, and the picker's other texts.
    for (const PaintedContrast &text : auditContrast(&window)) {
        if (text.uniformBackground) {
            EXPECT_TRUE(text.passes()) << describe(text).toStdString();
        }
    }

    if (auto *dialog = window.findChild<QDialog *>(QStringLiteral("planner-date-picker"))) {
        dialog->reject();
    }
    for (int i = 0; i < 50 && !picking.isReady(); ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(picking.isReady());
}

// The picker over a dialog (the timing plan sheet, the grill event editor)
// in the dark theme, where no shadow shows: its edge stands out from the
// dialog behind it, which its scrim dims, at the 3:1 a component's boundary
// needs. Each row across its straight left side is read from the dimmed
// dialog well clear of the edge to inside the picker.
TEST(DatePickerEdge, ShowsOverTheDimmedDialogBehindItInTheDarkTheme)
{
    prepareUiForTest();
    QWidget window;
    window.resize(900, 800);
    window.show();
    ThemeManager::instance().setPreference(AppThemePreference::Dark);
    AwaitedDialog<ModalOverlay> dialog(new ModalOverlay(&window, ModalOverlay::Placement::Centered, 640));
    auto *form = new QLabel(QStringLiteral("Serving time"), dialog->body());
    form->setAlignment(Qt::AlignTop);
    form->setFixedHeight(640);
    dialog->bodyLayout()->addWidget(form);
    auto opening = dialog.open();
    auto picking = chooseDate(dialog->body(), QDate(2026, 12, 20), QDate(2026, 12, 17), QDate(2028, 12, 17));
    ModalOverlay *picker = nullptr;
    for (int i = 0; i < 50 && !picker; ++i) {
        QCoreApplication::processEvents();
        picker = window.findChild<ModalOverlay *>(QStringLiteral("planner-date-picker"));
    }
    ASSERT_NE(picker, nullptr);
    QCoreApplication::processEvents();

    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = window.devicePixelRatioF();
    const QRect panel(picker->panel()->mapTo(&window, QPoint(0, 0)), picker->panel()->size());
    const QRect behind(dialog->panel()->mapTo(&window, QPoint(0, 0)), dialog->panel()->size());
    ASSERT_LT(behind.left() + 24, panel.left()) << "the picker does not stand over the dialog";
    ASSERT_TRUE(behind.contains(panel)) << "the picker does not stand over the dialog";
    double weakest = 21;
    for (int y = panel.top() + 40; y < panel.bottom() - 40; y += 20) {
        const auto at = [&](int x) { return QColor::fromRgb(image.pixel(QPoint(x, y) * dpr)); };
        const QColor dimmed = at(panel.left() - 24);
        double edge = 1;
        for (int x = panel.left() - 3; x <= panel.left() + 2; ++x) {
            edge = std::max(edge, contrastRatio(at(x), dimmed));
        }
        weakest = std::min(weakest, edge);
    }
    EXPECT_GE(weakest, 3.0) << "the picker's edge against the dimmed dialog behind it";
    if (const QString shots = qEnvironmentVariable("PYRELLO_POLISH_SHOTS"); !shots.isEmpty()) {
        window.grab().save(QDir(shots).filePath(QStringLiteral("date_picker_over_a_dialog_dark.png")));
    }

    picker->reject();
    dialog->reject();
    for (int i = 0; i < 50 && !(picking.isReady() && opening.isReady()); ++i) {
        QCoreApplication::processEvents();
    }
    ThemeManager::instance().setPreference(AppThemePreference::Light);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, CalendarContrast,
                         ::testing::Values(AppThemePreference::Light, AppThemePreference::Dark),
                         [](const ::testing::TestParamInfo<AppThemePreference> &info) {
                             return info.param == AppThemePreference::Light ? "Light" : "Dark";
                         });

} // namespace
