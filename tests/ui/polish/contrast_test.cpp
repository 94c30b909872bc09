// The text contrast of every screen in both themes, measured on the painted
// window against WCAG 2.1 AA: 4.5:1 for body text, 3:1 for large text and
// icons. With PYRELLO_CONTRAST_REPORT naming a file (%theme in it stands for
// the theme's name), every measurement is written there as a table; with PYRELLO_POLISH_SHOTS naming a folder, each
// page is saved there as it was measured.

#include "contrast_audit.h"
#include "whole_application.h"

#include "ui/core/themes/app_theme.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/chip.h"
#include "ui/core/widgets/tabular_label.h"
#include "ui/settings/view_models/app_settings_view_model.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(ContrastRatio, FollowsTheWcagFormula)
{
    struct Case
    {
        QColor first;
        QColor second;
        double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::white, 1.0},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54}, // the lightest grey that passes on white
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {QColor(0x95, 0x95, 0x95), Qt::white, 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first.name().toStdString());
        EXPECT_NEAR(contrastRatio(c.first, c.second), c.ratio, 0.02);
        EXPECT_NEAR(contrastRatio(c.second, c.first), c.ratio, 0.02);
    }
}

TEST(ContrastRatio, LargeTextIsEighteenPointOrFourteenPointBold)
{
    struct Case
    {
        int pixels;
        QFont::Weight weight;
        bool large;
    };
    const Case cases[] = {
        {24, QFont::Normal, true}, {23, QFont::Normal, false}, {19, QFont::Bold, true},
        {19, QFont::DemiBold, false}, {16, QFont::Bold, false},
    };
    for (const Case &c : cases) {
        QFont font = AppTheme::baseFont();
        font.setPixelSize(c.pixels);
        font.setWeight(c.weight);
        EXPECT_EQ(isLargeText(font), c.large) << c.pixels << " px, weight " << c.weight;
    }
}

// The audit reads what was painted: a grey label passes on white and fails
// once its parent paints a darker grey under it.
TEST(ContrastAudit, MeasuresALabelAgainstWhatIsPaintedUnderIt)
{
    QWidget window;
    window.resize(320, 120);
    window.setStyleSheet(QStringLiteral("QWidget#page { background: #ffffff; }"
                                        " QLabel { color: #767676; font-size: 14px; }"));
    auto *page = new QWidget(&window);
    page->setObjectName(QStringLiteral("page"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setGeometry(window.rect());
    auto *label = new QLabel(QStringLiteral("Resting – 10 min"), page);
    label->setObjectName(QStringLiteral("resting"));
    label->setGeometry(10, 10, 300, 40);
    window.show();

    QList<PaintedContrast> measured = auditContrast(&window);
    ASSERT_EQ(measured.size(), 1);
    EXPECT_EQ(measured.first().widget, QStringLiteral("QLabel#resting"));
    EXPECT_EQ(measured.first().background, QColor(Qt::white));
    EXPECT_TRUE(measured.first().passes()) << describe(measured.first()).toStdString();

    window.setStyleSheet(window.styleSheet().replace(QStringLiteral("#ffffff"), QStringLiteral("#eeeeee")));
    measured = auditContrast(&window);
    ASSERT_EQ(measured.size(), 1);
    EXPECT_FALSE(measured.first().passes()) << describe(measured.first()).toStdString();
}

// Text in the disabled role is read like any other unless it labels a
// control that is switched off: a tag or a note shown disabled is measured,
// a disabled button, chip or card and what they hold are not.
TEST(ContrastAudit, MeasuresDisabledTextUnlessItBelongsToAnInactiveControl)
{
    QWidget window;
    window.resize(600, 320);
    auto *column = new QVBoxLayout(&window);
    const auto add = [&](QWidget *widget, const char *name) {
        widget->setObjectName(QLatin1String(name));
        widget->setEnabled(false);
        column->addWidget(widget);
        return widget;
    };
    add(new QLabel(QStringLiteral("Rests for ten minutes")), "note");
    auto *tag = new Chip(QStringLiteral("Sauces and dips"));
    tag->setCheckable(false);
    tag->setAccessibleRole(QAccessible::StaticText);
    add(tag, "tag");
    add(new QPushButton(QStringLiteral("Clear checked items")), "button");
    add(new Chip(QStringLiteral("Poultry")), "filter");
    auto *card = add(new ClickableWidget, "card");
    card->setMinimumHeight(40);
    auto *cardTitle = new QLabel(QStringLiteral("Saturday grill"), card);
    cardTitle->setObjectName(QStringLiteral("card-title"));
    cardTitle->setGeometry(8, 8, 200, 24);
    window.show();

    QStringList measured;
    for (const PaintedContrast &contrast : auditContrast(&window)) {
        measured << contrast.widget;
    }
    struct Case
    {
        const char *widget;
        bool measured;
    };
    const Case cases[] = {
        {"QLabel#note", true},  {"Chip#tag", true},           {"QPushButton#button", false},
        {"Chip#filter", false}, {"QLabel#card-title", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(measured.contains(QLatin1String(c.widget)), c.measured) << c.widget;
    }
}

// The colour pairs the kit paints text in by itself (recipe cards, the
// navigation's labels, chips, message bar), in both themes.
TEST(ThemeContrast, TextRolesKeepTheirRatiosOnTheSurfacesTheyArePaintedOn)
{
    for (const AppThemePreference brightness : {AppThemePreference::Light, AppThemePreference::Dark}) {
        ThemeManager::instance().setPreference(brightness);
        const AppTheme &theme = appTheme();
        const ColorScheme &c = theme.colors;
        struct Pair
        {
            const char *name;
            QColor text;
            QColor under;
        };
        const Pair pairs[] = {
            {"on-surface on surface", c.onSurface, c.surface},
            {"on-surface on a card", c.onSurface, c.surfaceContainerLow},
            {"on-surface-variant on surface", c.onSurfaceVariant, c.surface},
            {"on-surface-variant on a card", c.onSurfaceVariant, c.surfaceContainerLow},
            {"placeholder in a field", c.onSurfaceVariant, c.surfaceContainerHighest},
            {"primary on surface", c.primary, c.surface},
            {"primary on a card", c.primary, c.surfaceContainerLow},
            {"error on surface", c.error, c.surface},
            {"filled button", c.onPrimary, c.primary},
            {"tonal button", c.onSecondaryContainer, c.secondaryContainer},
            {"selected chip", c.onPrimaryContainer, c.primaryContainer},
            {"error card", c.onErrorContainer, c.errorContainer},
            {"message bar", c.onInverseSurface, c.inverseSurface},
            {"message bar action", c.inversePrimary, c.inverseSurface},
            {"upcoming timer text on a card", TabularLabel::toneColor(TabularLabel::Tone::TertiaryText),
             c.surfaceContainerLow},
        };
        for (const Pair &pair : pairs) {
            EXPECT_GE(contrastRatio(pair.text, pair.under), 4.5)
                << pair.name << (theme.isDark() ? " (dark)" : " (light)");
        }
    }
    ThemeManager::instance().setPreference(AppThemePreference::Light);
}

void writeReport(QTextStream &out, const QString &theme, const QString &location, const QList<PaintedContrast> &found)
{
    for (const PaintedContrast &c : found) {
        out << "| " << theme << " | " << location << " | " << c.widget << " | " << c.sample.left(30) << " | "
            << c.foreground.name() << " | " << c.background.name() << " | " << QString::number(c.ratio, 'f', 2)
            << " | " << QString::number(c.required(), 'f', 1) << " | "
            << (c.passes() ? "ok" : (c.uniformBackground ? "LOW" : "low over picture")) << " |\n";
    }
}

// Every screen of the whole application, in each theme, at the default width
// and a narrow one: no text drawn on a plain background falls under its AA
// ratio. Text over a picture is left to the screens that darken it.
class ScreenContrast : public ::testing::TestWithParam<ThemeMode>
{
};

TEST_P(ScreenContrast, EveryScreenMeetsTheAaRatios)
{
    // Texts whose colours the screens' descriptions fix by value: they stay
    // as they are (the notes list their ratios).
    const QStringList fixedByValue{
        // a coach tip's kind, in the accent (tertiary) colour over the tertiary-container wash
        QStringLiteral("QLabel#recipe-coach-tip-kind"),
    };
    const QString themeName = GetParam() == ThemeMode::Light ? QStringLiteral("light") : QStringLiteral("dark");

    WholeApplication app;
    ASSERT_TRUE(app.start());
    app.setTheme(GetParam());

    const QString shots = qEnvironmentVariable("PYRELLO_POLISH_SHOTS"); // a folder for the pages as audited
    QFile reportFile(qEnvironmentVariable("PYRELLO_CONTRAST_REPORT").replace(QStringLiteral("%theme"), themeName));
    QTextStream report;
    if (!reportFile.fileName().isEmpty() && reportFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        report.setDevice(&reportFile);
        report << "| theme | screen | widget | text | colour | under it | ratio | needs | |\n"
                  "|---|---|---|---|---|---|---|---|---|\n";
    }

    for (const QSize size : {QSize(1280, 2400), QSize(700, 2400)}) {
        app.resize(size);
        for (const QString &location : app.locations()) {
            SCOPED_TRACE((location + QLatin1Char(' ') + QString::number(size.width())).toStdString());
            ASSERT_TRUE(app.open(location));
            const QList<PaintedContrast> found = auditContrast(app.window());
            if (!shots.isEmpty()) {
                QString name = location.mid(1).replace(QLatin1Char('/'), QLatin1Char('_'));
                app.window()->grab().save(QDir(shots).filePath(
                    QStringLiteral("%1_%2_%3.png").arg(name.left(40), themeName).arg(size.width())));
            }
            EXPECT_GT(found.size(), 3); // the screen has painted its texts
            if (report.device()) {
                writeReport(report, themeName + QLatin1Char(' ') + QString::number(size.width()), location, found);
            }
            for (const PaintedContrast &contrast : found) {
                if (contrast.uniformBackground && !fixedByValue.contains(contrast.widget)) {
                    EXPECT_TRUE(contrast.passes()) << describe(contrast).toStdString();
                }
            }
        }
    }
    app.shutDown();
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ScreenContrast, ::testing::Values(ThemeMode::Light, ThemeMode::Dark),
                         [](const ::testing::TestParamInfo<ThemeMode> &info) {
                             return info.param == ThemeMode::Light ? "Light" : "Dark";
                         });

} // namespace
