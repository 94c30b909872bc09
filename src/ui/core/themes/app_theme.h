#pragma once

#include "ui/core/themes/color_scheme.h"

#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QString>

enum class ThemeBrightness { Light, Dark };

// The type scale. Labels pick a style with setTextStyle() (the style sheet
// keys on it); custom-painted widgets ask AppTheme::font().
enum class TextStyle {
    DisplaySmall,
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelMedium,
    LabelSmall,
};

// Shapes, sizes and durations of the kit's components, the same for both
// brightnesses. Lengths are logical pixels.
struct ThemeMetrics
{
    // cards
    qreal cardRadius = 24;
    int cardElevation = 1;
    QColor shadowColor; // 0x3B2118 at 16 %
    QMargins cardShadowMargins{3, 2, 3, 4};
    int cardPadding = 20;

    // chips
    qreal chipRadius = 14;
    int chipPaddingHorizontal = 8;
    int chipPaddingVertical = 6;
    int chipHeight = 32;

    // input fields
    qreal inputRadius = 18;
    int inputHeight = 44;

    // buttons
    int buttonHeight = 40;
    qreal buttonRadius = 20;

    // navigation bar and rail
    int navigationBarHeight = 82;
    qreal indicatorAlpha = 0.65;
    int extendedRailWidth = 248;
    int compactRailWidth = 104;

    // brand tile (BrandNavigationIcon)
    int brandTilePadding = 3;
    qreal brandTileRadius = 11;
    qreal brandTileBorderWidth = 1;
    qreal brandTileImageRadius = 7;
    qreal brandTileBorderOpacity = 0.5;
    int brandTileAnimationMs = 220;

    // state layers (hover, focus, pressed) over a content colour
    qreal hoverOpacity = 0.08;
    qreal focusOpacity = 0.10;
    qreal pressedOpacity = 0.10;
    qreal disabledContentOpacity = 0.38;
    qreal disabledContainerOpacity = 0.12;
    qreal focusRingWidth = 2;

    // spacing scale
    int spaceXs = 4;
    int spaceS = 8;
    int spaceM = 12;
    int spaceL = 16;
    int spaceXl = 24;
    int spaceXxl = 32;

    // floating message bar
    int messageBarMaxWidth = 560;
    int messageBarMargin = 16;
    qreal messageBarRadius = 8;
    int messageBarDurationMs = 4000;
    int messageBarAnimationMs = 200;
};

// One of the application's two visual themes: the brand colour scheme plus
// the component metrics. Applied through Fusion, a QPalette and one
// generated style sheet (ThemeManager).
struct AppTheme
{
    ThemeBrightness brightness = ThemeBrightness::Light;
    ColorScheme colors;
    ThemeMetrics metrics;

    static AppTheme light();
    static AppTheme dark();
    static AppTheme theme(ThemeBrightness brightness);

    bool isDark() const { return brightness == ThemeBrightness::Dark; }

    // The font of a text style, based on the application font's family.
    QFont font(TextStyle style) const;

    // The application font: Inter where it is installed, else the desktop's
    // own family, at the body size.
    static QFont baseFont();

    QPalette palette() const;
    QString styleSheet() const;
};

// The name used in the style sheet, e.g. "titleLarge".
QString textStyleName(TextStyle style);

// Marks a label (or any widget the style sheet fonts) with a text style and
// re-polishes it.
void setTextStyle(class QWidget *widget, TextStyle style);

// The colour role a styled label is drawn in.
enum class TextTone { Normal, Variant, Primary, Error };
void setTextTone(class QWidget *widget, TextTone tone);

// Bold or italic over a widget's text style (the style sheet's fonts win
// over QWidget::setFont, so the emphasis is a style sheet rule as well).
enum class TextEmphasis { Bold, Italic };
void setTextEmphasis(class QWidget *widget, TextEmphasis emphasis);
