/*
 * Tests the planner's pictogram widgets against one shared table, so a mark added to the table
 * goes through both tests. Each entry builds a mark inside a wrapper that counts how often the
 * picture is drawn and can also draw it into a painter without a window. The first test drives
 * theme, palette and state changes and reads the counter after each grab. The second compares
 * pictures drawn at two pixel ratios. The theme is application-wide state, so the fixture prepares
 * the UI before and after each test.
 */
#include "support/ui_test_setup.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/planner_marks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// A mark as the tests see it: how often it drew its picture, and the picture
// drawn into any painter.
class Probe
{
public:
    virtual ~Probe() = default;
    virtual QWidget *widget() = 0;
    virtual int paints() const = 0;
    virtual void paintInto(QPainter &painter, qreal side) const = 0;
};

// Inherits both the real mark and the probe, so one object is the widget under test and its own
// counter. Counting works because the mark calls its virtual paintPictogram when it needs a fresh
// picture, and that call lands here.
template<typename Mark>
class Counted final : public Mark, public Probe
{
public:
    using Mark::Mark;
    QWidget *widget() override { return this; }
    int paints() const override { return _paints; }
    void paintInto(QPainter &painter, qreal side) const override
    {
        // The qualified call skips the counting override, so drawing into a test image leaves
        // paints() as it was.
        painter.setRenderHint(QPainter::Antialiasing);
        Mark::paintPictogram(painter, QSizeF(side, side));
    }

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override
    {
        ++_paints;
        Mark::paintPictogram(painter, size);
    }

private:
    // Mutable because the overridden paint method is const.
    mutable int _paints = 0;
};

struct MarkCase
{
    const char *name;
    // The size is left open so that the same entry can build a mark at 48, 34 or 68 pixels.
    std::function<std::unique_ptr<Probe>(int size)> make;
    // Changes what the mark shows, for the marks with a state.
    std::function<void(QWidget *)> changeState;
};

template<typename Mark, typename... Args>
std::function<std::unique_ptr<Probe>(int)> maker(Args... args)
{
    // The arguments are captured by copy, since the factory outlives this call and is run several
    // times. Each run returns a new mark that the caller owns.
    return [=](int size) -> std::unique_ptr<Probe> { return std::make_unique<Counted<Mark>>(size, args...); };
}

const MarkCase marks[] = {
    {"conflict", maker<GrillEventConflictMark>(), nullptr},
    {"intervention", maker<GrillEventInterventionMark>(QColor(Qt::darkGreen)),
     [](QWidget *w) { static_cast<GrillEventInterventionMark *>(w)->setLineColor(Qt::darkRed); }},
    {"phase", maker<GrillPhaseMark>(GrillRunPhase::Cooking),
     [](QWidget *w) { static_cast<GrillPhaseMark *>(w)->setPhase(GrillRunPhase::Resting); }},
    {"run", maker<GrillRunMark>(), nullptr},
    {"schedule shift", maker<GrillScheduleShiftMark>(), nullptr},
    {"step check", maker<GrillStepCheckMark>(false),
     [](QWidget *w) { static_cast<GrillStepCheckMark *>(w)->setChecked(true); }},
    {"grill", maker<GrillMark>(), nullptr},
};

void applyTheme(AppThemePreference preference)
{
    ThemeManager::instance().setPreference(preference);
    ThemeManager::instance().applyToApplication();
    // Delivers what the theme change has posted before returning, so the caller can grab a mark
    // straight away.
    QCoreApplication::sendPostedEvents();
}

// How many pixels of two equally sized pictures differ visibly.
int differingPixels(const QImage &a, const QImage &b)
{
    // The loops take their bounds from the first picture alone, so the second must not be smaller.
    // A channel counts as different from 25 steps on: 100 against 124 passes, 100 against 125 does
    // not.
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24 ||
                std::abs(qBlue(p) - qBlue(q)) > 24 || std::abs(qAlpha(p) - qAlpha(q)) > 24) {
                ++count;
            }
        }
    }
    return count;
}

class PlannerMarksTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(); }
    void TearDown() override { prepareUiForTest(); }
};

TEST_F(PlannerMarksTest, EachMarkRedrawsOnlyWhenItsColoursOrItsStateChange)
{
    for (const MarkCase &c : marks) {
        SCOPED_TRACE(c.name);
        // The previous entry left the dark theme on, so each one goes back to light before its
        // mark is built.
        applyTheme(AppThemePreference::Light);
        const std::unique_ptr<Probe> probe = c.make(48);
        QWidget *mark = probe->widget();
        EXPECT_EQ(mark->size(), QSize(48, 48));
        // Decorative: no clicks, no focus, no name of its own.
        EXPECT_TRUE(mark->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(mark->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(mark->accessibleName().isEmpty());

        mark->show();
        // grab() renders at once, so the counter can be read without waiting for a paint event.
        mark->grab();
        ASSERT_EQ(probe->paints(), 1);

        // The same theme again, and a palette change that moves no colour.
        applyTheme(AppThemePreference::Light);
        // Sent straight to the mark, so it has to handle the event even though no colour has
        // changed.
        QEvent paletteChange(QEvent::PaletteChange);
        QCoreApplication::sendEvent(mark, &paletteChange);
        mark->grab();
        EXPECT_EQ(probe->paints(), 1);

        applyTheme(AppThemePreference::Dark);
        mark->grab();
        EXPECT_EQ(probe->paints(), 2);

        // The dark picture was the second, so a real change of state makes the third, and
        // repeating that state must add none.
        if (c.changeState) {
            c.changeState(mark);
            mark->grab();
            EXPECT_EQ(probe->paints(), 3);
            c.changeState(mark); // the same state again
            mark->grab();
            EXPECT_EQ(probe->paints(), 3);
        }
    }
}

TEST_F(PlannerMarksTest, EachMarkDrawnAtScaleTwoMatchesTheMarkOfTwiceItsSize)
{
    // Both images are 68 by 68 pixels, 4624 in all. The tolerance is an integer division, 4624 /
    // 100, so at most 46 pixels may differ.
    constexpr int side = 34;
    for (const MarkCase &c : marks) {
        SCOPED_TRACE(c.name);
        QImage scaled(2 * side, 2 * side, QImage::Format_ARGB32_Premultiplied);
        scaled.fill(Qt::transparent);
        // With a ratio of 2 the painter sees a surface of 34 by 34 units, although the image holds
        // 68 by 68 pixels.
        scaled.setDevicePixelRatio(2);
        {
            // The inner scope ends the painter before the image is changed or read again.
            QPainter painter(&scaled);
            c.make(side)->paintInto(painter, side);
        }
        QImage large(2 * side, 2 * side, QImage::Format_ARGB32_Premultiplied);
        large.fill(Qt::transparent);
        {
            QPainter painter(&large);
            c.make(2 * side)->paintInto(painter, 2 * side);
        }
        scaled.setDevicePixelRatio(1);
        EXPECT_NE(differingPixels(large, QImage(large.size(), large.format())), 0) << "draws nothing";
        // Lines that kept their width in pixels would differ along every stroke.
        EXPECT_LE(differingPixels(scaled, large), (2 * side) * (2 * side) / 100);
    }
}

} // namespace
