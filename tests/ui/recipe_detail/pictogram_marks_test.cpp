/*
 * Paints the pictograms into off-screen images and compares chosen pixels with the colours of the
 * current theme. The static paint functions take a painter, a size and a set of colours, so most
 * checks need no widget. Sample points are given as fractions of a square image, and colours are
 * compared with a small tolerance because edges are antialiased. One test uses a live widget to
 * count its repaints and read its accessibility data.
 */
#include "support/ui_test_setup.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/recipe_guidance_mark.h"
#include "ui/core/widgets/shopping_check_mark.h"
#include "ui/core/widgets/shopping_list_mark.h"
#include "ui/core/widgets/timing_plan_mark.h"
#include "ui/recipe_detail/widgets/cook_preflight_mark.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// Both the size that render() paints at and the factor at() multiplies by, so an image handed to
// at() or onCircle() must be exactly this wide and high.
constexpr int side = 96;

QImage render(const std::function<void(QPainter &, qreal)> &paint)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Starting from transparent makes an alpha of 0 mean that
    // nothing was painted there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, side);
    // Finishes painting before the image is handed out, while the painter is still in scope.
    painter.end();
    return image;
}

// The pixel at the fractions (x, y) of the side.
QColor at(const QImage &image, qreal x, qreal y)
{
    // Fractions are cut down to whole pixels: 0.815 gives 78.24 and so column 78. They must stay
    // below 1, as 1.0 would give 96, one past the last pixel. fromRgba keeps the alpha, which the
    // transparency checks need.
    return QColor::fromRgba(image.pixel(int(x * side), int(y * side)));
}

// The pixel on the circle of `radius` around the centre at `degrees`,
// counted clockwise from the right with y pointing down.
QColor onCircle(const QImage &image, qreal radius, qreal degrees)
{
    // At radius 0.425 and 160 degrees the point is about (0.101, 0.645), which is pixel (9, 61):
    // on the left, a little below the centre. Negative angles lie above the centre.
    const qreal a = degrees * std::numbers::pi / 180;
    return at(image, 0.5 + radius * std::cos(a), 0.5 + radius * std::sin(a));
}

// Allows a difference of 6 out of 255 in each channel. Alpha counts too, so an unpainted pixel
// does not pass for an opaque colour.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6 && std::abs(a.alpha() - b.alpha()) <= 6;
}

class PictogramMarksTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(); }
    void TearDown() override { prepareUiForTest(); }
};

TEST_F(PictogramMarksTest, GuidanceMarksDrawTheirOwnSymbolOnTheOpenRing)
{
    const RecipeGuidanceMark::Colors colors = RecipeGuidanceMark::themeColors();
    auto mark = [&colors](std::optional<RecipeEquipmentIcon> icon, std::optional<RecipeCoachTipKind> kind) {
        return render([&](QPainter &painter, qreal s) { RecipeGuidanceMark::paintMark(painter, s, icon, kind, colors); });
    };

    QList<QImage> images;
    // Casts every number from 0 to Wrap, and below to Timing, so both enums must be contiguous
    // with these as their last values. An enumerator added after them would not be tested.
    for (int i = 0; i <= int(RecipeEquipmentIcon::Wrap); ++i) {
        images.append(mark(RecipeEquipmentIcon(i), std::nullopt));
    }
    for (int i = 0; i <= int(RecipeCoachTipKind::Timing); ++i) {
        images.append(mark(std::nullopt, RecipeCoachTipKind(i)));
    }
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage &image = images[i];
        EXPECT_EQ(at(image, 0.01, 0.01).alpha(), 0) << i;            // outside the rounded tile
        EXPECT_TRUE(near(onCircle(image, 0.425, 0), colors.line)) << i;   // the ring on the right
        EXPECT_TRUE(near(onCircle(image, 0.425, 160), colors.tile)) << i; // open on the left
        EXPECT_TRUE(near(at(image, 0.815, 0.30), colors.accent)) << i;  // the ember
        // Compares each image with all earlier ones, which covers every pair once, including
        // equipment symbols against tip symbols.
        for (qsizetype j = 0; j < i; ++j) {
            EXPECT_NE(image, images[j]) << i << " draws like " << j;
        }
    }
    // With both, the equipment symbol is drawn.
    EXPECT_EQ(mark(RecipeEquipmentIcon::Grill, RecipeCoachTipKind::Safety), images[int(RecipeEquipmentIcon::Grill)]);
}

TEST_F(PictogramMarksTest, GuidanceMarkRepaintsOnlyWhenItsColoursChange)
{
    RecipeGuidanceMark mark(RecipeEquipmentIcon::Thermometer, std::nullopt, QStringLiteral("Thermometer"), 48);
    mark.show();
    mark.grab();
    // The first grab paints once and sets the baseline for the counts below.
    ASSERT_EQ(mark.paintCount(), 1);

    ThemeManager::instance().setPreference(AppThemePreference::Light); // the same colours
    // Delivers a theme change that may still be queued, so the next grab would show a repaint if
    // one had been requested.
    QCoreApplication::sendPostedEvents();
    mark.grab();
    // Still one after a second grab, so the picture already painted is used again while the
    // colours stay the same.
    EXPECT_EQ(mark.paintCount(), 1);

    ThemeManager::instance().setPreference(AppThemePreference::Dark);
    QCoreApplication::sendPostedEvents();
    mark.grab();
    EXPECT_EQ(mark.paintCount(), 2);
    EXPECT_EQ(mark.colors().line, AppTheme::dark().colors.primary);

    // One image for assistive technology, named by its label.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&mark);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Graphic);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Thermometer"));
    EXPECT_EQ(accessible->childCount(), 0);
}

TEST_F(PictogramMarksTest, TimingPlanDialIsOpenAtNineOClock)
{
    const TimingPlanMark::Colors colors = TimingPlanMark::themeColors();
    for (const int size : {28, 58}) {
        // Painted at twice the size with the painter scaled to match, so the mark lays itself out
        // for 28 or 58 while the image has 56 or 116 pixels a side.
        QImage image(size * 2, size * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(2, 2);
        TimingPlanMark::paintMark(painter, size, colors);
        painter.end();
        // Brought to the common side length because the sampling helpers assume it.
        const QImage scaled = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_TRUE(near(onCircle(scaled, 0.41, -20), colors.line)) << size;   // the ring
        // A limit of 40 instead of 0 leaves room for ring colour that smooth scaling spreads into
        // the gap.
        EXPECT_LT(onCircle(scaled, 0.43, 200).alpha(), 40) << size;          // the gap on the left
        EXPECT_TRUE(near(at(scaled, 0.47, 0.40), colors.flame)) << size;     // the fire
        EXPECT_TRUE(near(at(scaled, 0.25, 0.6), colors.fill)) << size;      // the disc
    }
}

TEST_F(PictogramMarksTest, ShoppingBasketIsMutedInTheOutlineColour)
{
    const ColorScheme &scheme = appTheme().colors;
    for (const bool muted : {false, true}) {
        const ShoppingListMark::Colors colors = ShoppingListMark::themeColors(muted);
        const QImage image =
            render([&colors](QPainter &painter, qreal s) { ShoppingListMark::paintMark(painter, s, colors); });
        // Muting changes the line colour alone. The accent checked next stays tertiary in both
        // states.
        EXPECT_TRUE(near(at(image, 0.5, 0.84), muted ? scheme.outline : scheme.primary)) << muted;
        EXPECT_TRUE(near(at(image, 0.83, 0.2), scheme.tertiary)) << muted;
    }
    // The widget's second argument must lead to the same muted colours as themeColors(true), which
    // can be checked without painting.
    const ShoppingListMark mark(30, true);
    EXPECT_EQ(mark.colors().line, scheme.outline);
}

TEST_F(PictogramMarksTest, PreflightShieldCarriesItsChecklistAndFlame)
{
    const ColorScheme &scheme = appTheme().colors;
    for (const bool muted : {false, true}) {
        const CookPreflightMark::Colors colors = CookPreflightMark::themeColors(muted);
        const QImage image =
            render([&colors](QPainter &painter, qreal s) { CookPreflightMark::paintMark(painter, s, colors); });
        const QColor line = muted ? scheme.outline : scheme.primary;
        EXPECT_TRUE(near(at(image, 0.16, 0.45), line)) << muted;  // the shield's left side
        EXPECT_TRUE(near(at(image, 0.5, 0.91), line)) << muted;   // its point
        EXPECT_TRUE(near(at(image, 0.35, 0.39), line)) << muted;  // the first checklist line
        // Row 43, six pixels below the line sampled in row 37. The low alpha shows that the
        // shield's inside is left see-through.
        EXPECT_LT(at(image, 0.35, 0.45).alpha(), 40) << muted;    // between the lines
        EXPECT_TRUE(near(at(image, 0.5, 0.75), scheme.tertiary)) << muted; // the flame
    }
}

TEST_F(PictogramMarksTest, CheckMarkFillsAndTicksOnlyWhenChecked)
{
    const ColorScheme &scheme = appTheme().colors;
    const ShoppingCheckMark::Colors colors = ShoppingCheckMark::themeColors();
    const auto paint = [&colors](bool checked) {
        return render([&](QPainter &painter, qreal s) { ShoppingCheckMark::paintMark(painter, s, checked, colors); });
    };
    const QImage checked = paint(true);
    const QImage unchecked = paint(false);

    EXPECT_TRUE(near(at(checked, 0.5, 0.02), scheme.primary));   // the ring
    EXPECT_TRUE(near(at(unchecked, 0.5, 0.02), scheme.primary));
    EXPECT_TRUE(near(at(checked, 0.25, 0.25), scheme.primary));  // filled
    // The same colour is expected at the tick's position below, so together the two samples show
    // an unchecked disc with no tick on it.
    EXPECT_TRUE(near(at(unchecked, 0.25, 0.25), scheme.surfaceContainerHighest));
    EXPECT_TRUE(near(at(checked, 0.44, 0.65), scheme.surfaceContainer)); // the tick
    EXPECT_TRUE(near(at(unchecked, 0.44, 0.65), scheme.surfaceContainerHighest));
}

} // namespace
