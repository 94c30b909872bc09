/*
 * Exercises the kit's small widgets one at a time: chips, segmented button, error message, message
 * bar, card frame, parchment, navigation tiles and clamped label. Behaviour is tested with
 * simulated mouse and key events while signal spies count what is reported. Looks are tested by
 * drawing a widget into a transparent image and reading chosen pixels against the current theme.
 * Theme and language live in shared singletons, so tests that depend on a particular theme set it
 * before they draw.
 */
#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/chip.h"
#include "ui/core/widgets/clamped_label.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/parchment_background.h"
#include "ui/core/widgets/segmented_button.h"
#include "ui/core/widgets/state_message.h"
#include "ui/motion/motion.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "support/ui_test_setup.h"

#include <gtest/gtest.h>

namespace {

QImage renderChildren(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves out the window's own background, so pixels
    // the widget does not paint keep alpha 0 from the fill above.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

class KitTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(); }
};

} // namespace

TEST_F(KitTest, ClickableControlsActivateByMouseAndKeyboardOnlyWhenEnabled)
{
    Chip chip(QStringLiteral("Grill"));
    // No layout surrounds the chip, so it is given its natural size by hand before it is clicked.
    chip.resize(chip.sizeHint());
    chip.show();
    QSignalSpy clicked(&chip, &ClickableWidget::clicked);

    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(chip.isChecked());

    // The key toggles as the mouse does: the click checked the chip, and Space unchecks it.
    QTest::keyClick(&chip, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_FALSE(chip.isChecked());

    // A press that is released outside is no click.
    QTest::mousePress(&chip, Qt::LeftButton, {}, QPoint(5, 5));
    // 20 pixels past the right edge, at the same height as the press.
    QTest::mouseRelease(&chip, Qt::LeftButton, {}, QPoint(chip.width() + 20, 5));
    EXPECT_EQ(clicked.count(), 2);

    // From here the same click that worked at the start must leave the count at 2.
    chip.setEnabled(false);
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);
}

TEST_F(KitTest, ClickableControlsAreAccessibleButtons)
{
    Chip chip(QStringLiteral("Füstölt"));
    QSignalSpy clicked(&chip, &ClickableWidget::clicked);
    // Qt keeps the interface in its own cache, so the test does not delete it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&chip);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Füstölt"));
    ASSERT_NE(accessible->actionInterface(), nullptr);
    // Pressing through accessibility has to do what a click does: one signal, and the chip becomes
    // checked.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(accessible->state().checked);
}

TEST_F(KitTest, ChipKeepsItsSizeWhenChecked)
{
    Chip chip(QStringLiteral("Sertés"));
    // Taken while unchecked. A hint that changed with the state would make neighbouring chips
    // shift whenever one was picked.
    const QSize before = chip.sizeHint();
    chip.setChecked(true);
    EXPECT_EQ(chip.sizeHint(), before);
}

TEST_F(KitTest, ChoiceChipReportsAClickAndLeavesTheChoiceToItsOwner)
{
    Chip chip(Chip::Kind::Choice, QStringLiteral("Sertés"));
    // Made without a parent; setAvatar must put it inside the chip, as checked below.
    auto *avatar = new QWidget;
    chip.setAvatar(avatar);
    chip.resize(chip.sizeHint());
    chip.show();
    QSignalSpy clicked(&chip, &ClickableWidget::clicked);

    QTest::mouseClick(&chip, Qt::LeftButton);
    QTest::keyClick(&chip, Qt::Key_Space);

    // Two activations give two signals, yet the chip stays unchecked: whoever listens has to call
    // setChecked.
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_FALSE(chip.isChecked());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&chip)->role(), QAccessible::RadioButton);
    // The avatar leads, centred in the chip's height; checking never resizes.
    EXPECT_EQ(avatar->parentWidget(), &chip);
    EXPECT_EQ(avatar->geometry().center().y(), chip.rect().center().y());
    chip.setChecked(true);
    // The chip was sized from its unchecked hint, so this compares the checked size with the
    // unchecked one.
    EXPECT_EQ(chip.sizeHint(), chip.size());
}

TEST_F(KitTest, SegmentedButtonKeepsOneSelectionAndReportsOnlyChanges)
{
    SegmentedButton button;
    for (const char *label : {"System", "Light", "Dark"}) {
        button.addSegment(QString::fromLatin1(label));
    }
    button.resize(button.sizeHint());
    button.show();
    // Starts listening once the segments are in, when the first is already selected without a
    // click.
    QSignalSpy changed(&button, &SegmentedButton::selectionChanged);
    EXPECT_EQ(button.selectedIndex(), 0);

    QTest::mouseClick(button.segment(2), Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    // The signal's first argument is the index of the new segment.
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(button.selectedIndex(), 2);

    // Picking the selected segment again changes nothing and never empties.
    QTest::mouseClick(button.segment(2), Qt::LeftButton);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(button.segment(2)->isChecked());
    EXPECT_FALSE(button.segment(0)->isChecked());

    // Setting the index from code moves the selection but emits nothing, so the count stays at 1.
    // A caller that relies on the signal hears of user choices here, not of its own.
    button.setSelectedIndex(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(button.segment(1)->isChecked());
    EXPECT_FALSE(button.segment(2)->isChecked());
}

TEST_F(KitTest, ErrorMessageRetriesAndRelabelsItsRetryInPlace)
{
    StateMessage error(StateMessage::Kind::Error);
    error.setMessage(QStringLiteral("Could not load."));
    QSignalSpy retried(&error, &StateMessage::actionTriggered);
    EXPECT_EQ(error.actionButton()->text(), QStringLiteral("Retry"));

    Localization::instance().setLocale(AppLocale(QStringLiteral("hu")));
    // Delivers the events posted by the language change, after which the button must have its new
    // text.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(error.actionButton()->text(), QStringLiteral("Újrapróbálás"));

    // Clicked after the relabelling, to show that the button still triggers the action.
    QTest::mouseClick(error.actionButton(), Qt::LeftButton);
    EXPECT_EQ(retried.count(), 1);
}

TEST_F(KitTest, MessageBarFloatsAtTheBottomCentreAndReplacesTheShownOne)
{
    QWidget host;
    host.resize(900, 600);
    host.show();

    MessageBar *first = MessageBar::showMessage(&host, QStringLiteral("Saved."), QString(), 0);
    EXPECT_EQ(MessageBar::current(&host), first);
    const QRect area = first->geometry();
    // Centres are whole numbers, so odd and even widths may differ by one pixel.
    EXPECT_NEAR(area.center().x(), host.width() / 2, 1);
    // In a host 600 high, the bar's bottom edge must lie between 561 and 600.
    EXPECT_GT(area.bottom(), host.height() - 40);
    EXPECT_LE(area.bottom(), host.height());

    // The first bar is still current when this one is asked for, and current() must name the new
    // one straight away.
    MessageBar *second = MessageBar::showMessage(&host, QStringLiteral("Removed."), QStringLiteral("Undo"), 0);
    QSignalSpy undone(second, &MessageBar::actionTriggered);
    EXPECT_EQ(MessageBar::current(&host), second);
    EXPECT_EQ(second->text(), QStringLiteral("Removed."));

    // Following the host's size.
    host.resize(500, 400);
    // Half of the new width of 500. The bar must follow the resize without being shown again.
    EXPECT_NEAR(second->geometry().center().x(), 250, 1);
    EXPECT_LE(second->width(), 500);

    QTest::mouseClick(second->actionButton(), Qt::LeftButton);
    EXPECT_EQ(undone.count(), 1);
    // Using the action also dismisses the bar: current() is null at once, before any event loop
    // turns.
    EXPECT_EQ(MessageBar::current(&host), nullptr);
}

TEST_F(KitTest, CardsPaintTheirThemeColour)
{
    for (const auto preference : {AppThemePreference::Light, AppThemePreference::Dark}) {
        ThemeManager::instance().setPreference(preference);
        // Made anew after each change of theme, so this tests painting from the start and not a
        // live switch.
        CardFrame card;
        card.resize(300, 160);
        const QImage image = renderChildren(card);
        // The point (150, 80) is the middle of the 300 by 160 card, well away from its edges.
        EXPECT_EQ(QColor(image.pixel(150, 80)).rgb(), appTheme().colors.surfaceContainerLow.rgb());
        // Rounded: the very corner stays clear of the body.
        EXPECT_LT(qAlpha(image.pixel(4, 3)), 255);
    }
}

// The parchment is composed off the user-interface thread: the screen shows
// its surface until the composition of its size and theme arrives, never one
// of the other theme, even when the theme changed while one was under way.
TEST_F(KitTest, TheParchmentShowsOnlyACompositionOfTheCurrentTheme)
{
    QWidget screen;
    screen.resize(320, 200);
    ParchmentBackground::install(&screen, {.dark = 0.5, .light = 0.5});
    auto settled = [&screen] {
        renderChildren(screen); // asks for the composition it lacks
        // Each pass waits up to five seconds for the idle signal and then looks again, so work
        // that ended between the two does not leave the test hanging.
        while (PictureCache::shared().isBusy()) {
            QSignalSpy(&PictureCache::shared(), &PictureCache::idle).wait(5000);
        }
        // Lets events that are still waiting reach the screen before it is drawn again.
        QCoreApplication::processEvents();
        return renderChildren(screen);
    };
    // How many pixels differ from the surface, and their mean lightness.
    auto fromSurface = [](const QImage &image) {
        // rgb() sets alpha to opaque, so the comparison below is about colour alone.
        const QRgb surface = appTheme().colors.surface.rgb();
        int differing = 0;
        int lightness = 0;
        int count = 0;
        // Reads every fourth pixel both ways: 320 by 200 gives 80 * 50 = 4000 samples. The image
        // must not be empty, because the lightness is divided by their count.
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                const QColor c = image.pixelColor(x, y);
                differing += c.rgb() != surface;
                lightness += c.lightness();
                ++count;
            }
        }
        return std::pair(differing, lightness / count);
    };

    ThemeManager::instance().setPreference(AppThemePreference::Light);
    renderChildren(screen); // asks for the light composition
    // Switched without waiting, so the light composition may still be under way. The next drawing
    // must then be the plain dark surface.
    ThemeManager::instance().setPreference(AppThemePreference::Dark);
    const auto [plainDiffering, plainLightness] = fromSurface(renderChildren(screen));
    // Two bounds together tell the pictures apart: over 100 of the 4000 samples must differ from
    // the surface, and the mean lightness must fall on the dark side of 170.
    const auto [darkDiffering, darkLightness] = fromSurface(settled());
    ThemeManager::instance().setPreference(AppThemePreference::Light);
    const auto [lightDiffering, lightLightness] = fromSurface(settled());

    EXPECT_EQ(plainDiffering, 0); // the surface, while it is composed
    EXPECT_GT(darkDiffering, 100); // then the picture over the dark surface…
    EXPECT_LT(darkLightness, 170);
    EXPECT_GT(lightDiffering, 100); // …and over the light one
    EXPECT_GT(lightLightness, 170);
}

TEST_F(KitTest, ACardInsideAnotherWidgetKeepsItsPaddingWhenShown)
{
    QWidget host;
    auto *card = new CardFrame(&host);
    // Taken before showing, since Qt polishes widgets when they are first shown, and that could
    // reset margins set earlier.
    const QMargins margins = card->contentsMargins();

    host.show();

    // Strictly more than the theme's padding, so the card must add something of its own on the
    // left.
    EXPECT_GT(margins.left(), appTheme().metrics.cardPadding);
    EXPECT_EQ(card->contentsMargins(), margins);
}

TEST_F(KitTest, BrandTileIsSizePlusTenAndTakesThePrimaryContainerWhenSelected)
{
    for (const auto preference : {AppThemePreference::Light, AppThemePreference::Dark}) {
        ThemeManager::instance().setPreference(preference);
        BrandNavigationIcon tile(QStringLiteral("cook"), false, 34);
        // 34 + 10 = 44 on each side.
        EXPECT_EQ(tile.size(), QSize(44, 44));
        // Between the border and the picture lies the fill only.
        EXPECT_EQ(qAlpha(renderChildren(tile).pixel(2, 22)), 0);

        tile.setSelected(true);
        // Read straight after the call, with no event loop turn, so the selection must already be
        // complete and not part-way through an animation.
        EXPECT_DOUBLE_EQ(tile.selectionProgress(), 1.0);
        EXPECT_EQ(QColor(renderChildren(tile).pixel(2, 22)).rgb(), appTheme().colors.primaryContainer.rgb());
        EXPECT_EQ(tile.size(), QSize(44, 44));
    }
}

TEST_F(KitTest, BrandTilesShowTheirBuiltInPictures)
{
    for (const char *name : {"discover", "planner", "cook", "collection", "settings"}) {
        SCOPED_TRACE(name);
        const QImage source(BrandNavigationIcon::picturePath(QString::fromLatin1(name)));
        // A path that does not load gives a null image, whose size of 0 would leave no pixel to
        // compare.
        ASSERT_FALSE(source.isNull());
        BrandNavigationIcon tile(QString::fromLatin1(name), false, 34);
        const QImage image = renderChildren(tile);
        // The picture's corner (not a placeholder fill) shows just inside the clip.
        const QColor expected = source.pixelColor(source.width() / 2, 3 * source.height() / 128);
        const QColor shown = image.pixelColor(22, 6);
        // Scaling blends neighbouring pixels, so the red channel may be up to 40 off.
        EXPECT_NEAR(shown.red(), expected.red(), 40);
        EXPECT_NE(shown.rgb(), appTheme().colors.surfaceContainerHighest.rgb());
    }
}

// A clamped label shows user and server texts (an event's name, its notes),
// whole in its tool tip: markup in them is read as written, never rendered.
TEST_F(KitTest, AClampedLabelsToolTipReadsItsTextAsWritten)
{
    ClampedLabel label(1);
    const QString texts[] = {
        QStringLiteral("<b>Brisket</b>"),
        QStringLiteral("<img src=\"/etc/passwd\">Ribs"),
        QStringLiteral("<a href=\"https://example.org\">link</a>"),
        QStringLiteral("<qt>x</qt>"),
        QStringLiteral("Wings &amp; <3"),
        QStringLiteral("two  spaces\nand a second line"),
        QStringLiteral("Plain brisket"),
    };
    // One label takes all the texts in turn, so each must fully replace the one before. The entity
    // has to stay "&amp;" and the double space and line break have to survive.
    for (const QString &text : texts) {
        label.setFullText(text);
        EXPECT_EQ(toolTipAsShown(label), text);
        // Qt's automatic format would guess from the content and could render tags; plain text
        // rules that out for the label itself.
        EXPECT_EQ(label.textFormat(), Qt::PlainText);
    }
    // Clearing the text must clear the tool tip too, leaving no empty markup behind.
    label.setFullText(QString());
    EXPECT_TRUE(label.toolTip().isEmpty());
}
